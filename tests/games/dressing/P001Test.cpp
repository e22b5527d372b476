/*
 * Plays the first dress-up scene in challenge mode and in free mode, checking the model, the saved
 * outfit, the sounds and the particles after each action. The challenge runs once per row of a
 * table of themes and follows the game through the judge and the star dialog back to the map. The
 * free mode tests cover dressing by tap and drop, the changed flag the map reads, the effects and
 * the snapshot. Waits are part of the checks, since many of them look at a state that lasts a
 * short time. One test calls the grading function without starting the game.
 */
#include "games/dressing/P001.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVSnapshotLayer.h"
#include "platform/engine/FileUtils.h"
#include "tests/games/dressing/DressRun.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Four free pieces that each score for the theme.
struct ThemeOutfit {
    // Index into DressLayer::THEMES, which also supplies the name of the test and of its
    // screenshots.
    int theme;
    // Key of the sound that has to be heard once the challenge has begun.
    const char* voice;
    // Put on in this order. The menu category and the piece's own category differ: "dress" lists
    // both posy_dress and common_dress.
    std::vector<Piece> pieces;
};

// The voice keys do not run in step with the theme index: themes 1, 2 and 3 use 007, 006 and 005.
// The last row draws three of its four pieces from the common categories.
const ThemeOutfit THEME_OUTFITS[] = {
    {0,
     "P001:004",
     {{"dress", "posy_dress", 3},
      {"shoes", "posy_shoes", 3},
      {"crown", "posy_crown", 5},
      {"socks", "posy_socks", 1}}},
    {1,
     "P001:007",
     {{"dress", "posy_dress", 4},
      {"shoes", "posy_shoes", 2},
      {"crown", "posy_crown", 3},
      {"socks", "posy_socks", 2}}},
    {2,
     "P001:006",
     {{"dress", "posy_dress", 9},
      {"shoes", "posy_shoes", 7},
      {"crown", "posy_crown", 7},
      {"socks", "posy_socks", 4}}},
    {3,
     "P001:005",
     {{"dress", "common_dress", 1},
      {"shoes", "posy_shoes", 1},
      {"crown", "common_crown", 1},
      {"socks", "common_socks", 1}}},
};

// GoogleTest finds this function by the argument's type and prints the theme's name for a
// parameter instead of its raw bytes.
void PrintTo(const ThemeOutfit& outfit, std::ostream* out) {
    *out << DressLayer::THEMES[outfit.theme];
}

class P001Challenge : public DressRun, public testing::WithParamInterface<ThemeOutfit> {};

// Follows one challenge from the mode icons to the stars on the map.
TEST_P(P001Challenge, FourPiecesOfTheThemeEarnThreeStars) {
    const ThemeOutfit& outfit = GetParam();
    std::string name = std::string("p001_") + DressLayer::THEMES[outfit.theme];
    DressLayer* dress = enterScene(1);
    ASSERT_NE(dress, nullptr);
    // Has to be set before the mode is chosen, because the challenge then shows the theme and says
    // it.
    dress->themeIndex = outfit.theme;
    game().wait(2);
    screenshot(name + "_1_modes");

    // Sounds are matched from this moment on, so one played during the entry cannot satisfy the
    // checks below.
    double chosen = game().seconds();
    chooseMode(true);
    EXPECT_TRUE(dress->isChallengeMode);
    EXPECT_TRUE(game().heardSound("P001:008", chosen)) << "the mode icon's sound";
    EXPECT_TRUE(game().heardSound("P001:009", chosen)) << "the mascot comes in";
    ASSERT_NE(dress->hintIcon, nullptr) << "the challenge shows its hint icon";
    EXPECT_EQ(dress->getSceneLayout()->getSubNode("mode_layer"), nullptr);
    game().wait(0.6);
    ASSERT_NE(dress->themePicture, nullptr) << "the theme bubble opens by itself";
    EXPECT_GT(dress->themePicture->getDisplayedOpacity(), 200);
    EXPECT_TRUE(game().heardSound(outfit.voice, chosen)) << "the theme is said";
    screenshot(name + "_2_theme");
    EXPECT_FALSE(dress->nextButton->isVisible()) << "nothing to judge before a change";

    for (const Piece& piece : outfit.pieces) {
        openCategory(piece.menuCategory);
        tapItem(piece.category, piece.number);
        EXPECT_EQ(dress->dressModel->getCategorySelectedIndex(piece.category), piece.number);
        // The file is read again after each piece, which shows that saving does not wait for the
        // next button or for leaving the scene.
        EXPECT_EQ(savedOutfit("posy")[piece.category].asInt(), piece.number)
            << piece.category << " is saved at once";
    }
    EXPECT_TRUE(dress->nextButton->isVisible()) << "a change brings the next button";
    EXPECT_TRUE(DataManager::isPosyDressChanged());
    screenshot(name + "_3_dressed");

    double ended = game().seconds();
    tapNode(dress->nextButton);
    game().wait(0.6);
    EXPECT_TRUE(game().heardSound("Common:015", ended));
    EXPECT_FALSE(dress->scrollMenu->isEnabled()) << "the menu leaves";
    // Together with the wait above this is 1.8 s after the tap. By then the judge has to stand at
    // its place, as judgeOf finds none that is still on the way.
    game().wait(1.2);
    pl::Node* grade = dress->getSceneLayout()->getSubNode("particle003");
    EXPECT_TRUE(grade->isVisible()) << "the three-star sparkles";
    EXPECT_FALSE(dress->getSceneLayout()->getSubNode("particle001")->isVisible());
    Model* judge = judgeOf(dress);
    ASSERT_NE(judge, nullptr) << "a judge walks in";
    EXPECT_NE(judge->modelKey, "posy") << "the mascot never judges herself";
    game().wait(2.5);
    screenshot(name + "_4_judge");
    EXPECT_TRUE(game().heardSound("Common:033", ended));

    ASSERT_TRUE(waitForStarDialog(3));
    game().wait(1.5);
    screenshot(name + "_5_stars");
    // Called while the dialog is still up, so that the star total is read before the map adds to
    // it.
    expectReturnToMap(1, 3);
}

INSTANTIATE_TEST_SUITE_P(Themes, P001Challenge, testing::ValuesIn(THEME_OUTFITS),
                         [](const testing::TestParamInfo<ThemeOutfit>& info) {
                             // GoogleTest allows just letters, digits and underscores in these
                             // names and needs them to be unique, so the theme names have to meet
                             // that too.
                             return std::string(DressLayer::THEMES[info.param.theme]);
                         });

class P001Run : public DressRun {
protected:
    // Free mode, the dress category open, a tap on the shared dress and its first effects.
    void putOnTheSharedDress() {
        chooseMode(false);
        openCategory("dress");
        KXSprite* icon = itemIcon("common_dress", 1);
        ASSERT_NE(icon, nullptr);
        tapNode(icon);
        // Much shorter than the wait in tapItem, so the tests can count the particle systems while
        // they are still playing.
        game().wait(0.2);
    }
};

// Dresses by tap and by drop, reads the saved file, then leaves and returns to see the same outfit
// on the mascot.
TEST_F(P001Run, FreeModeDressesByTapAndDropAndKeepsTheOutfit) {
    DressLayer* dress = enterScene(1);
    ASSERT_NE(dress, nullptr);
    chooseMode(false);
    EXPECT_FALSE(dress->isChallengeMode);
    EXPECT_EQ(dress->hintIcon, nullptr) << "no theme to hint at";
    EXPECT_EQ(dress->ideaBubble, nullptr);

    openCategory("dress");
    tapItem("common_dress", 1);
    openCategory("shoes");
    Model* posy = dress->dressModel;
    dragItemTo("posy_shoes", 3, centreOf(posy));
    EXPECT_EQ(posy->getCategorySelectedIndex("posy_shoes"), 3) << "dropped on the mascot";
    EXPECT_EQ(itemIcon("posy_shoes", 3)->getUserRef(), nullptr) << "the dragged copy is gone";
    // A point in world space away from the mascot, so the drop must leave shoes 3 on and send the
    // copy back.
    dragItemTo("posy_shoes", 4, pl::Vec2(250, 400));
    game().wait(0.3);
    EXPECT_EQ(posy->getCategorySelectedIndex("posy_shoes"), 3)
        << "a drop beside her dresses nothing";
    EXPECT_EQ(itemIcon("posy_shoes", 4)->getUserRef(), nullptr) << "the copy flew back";
    screenshot("p001_free_dressed");

    pl::ValueMap saved = savedOutfit("posy");
    EXPECT_EQ(saved["common_dress"].asInt(), 1);
    EXPECT_EQ(saved["posy_shoes"].asInt(), 3);
    // The key itself must be absent, not merely zero. count is used because looking the key up
    // with square brackets would insert it.
    EXPECT_EQ(saved.count("posy_dress"), 0u) << "the mascot's own dress came off";
    EXPECT_TRUE(DataManager::isPosyDressChanged());
    EXPECT_FALSE(dress->nextButton->isVisible()) << "free mode never ends by itself";

    double quiet = game().seconds();
    game().wait(15.5);
    EXPECT_TRUE(game().heardSound("P001:003", quiet)) << "the idle prompt after 15 s";

    // The pointer is replaced, since the scene behind the old one was left for the map. The posy
    // pointer from before must not be used from here on either.
    dress = enterAgain(1);
    ASSERT_NE(dress, nullptr);
    chooseMode(false);
    EXPECT_EQ(dress->dressModel->getCategorySelectedIndex("common_dress"), 1);
    EXPECT_EQ(dress->dressModel->getCategorySelectedIndex("posy_shoes"), 3);
    // A marked item is recorded as its category and a three-digit number, here "common_dress_001".
    EXPECT_EQ(dress->scrollMenu->selections["dress"], std::vector<std::string>{"common_dress_001"})
        << "the shared dress is marked";
    EXPECT_TRUE(dress->scrollMenu->selections["shoes"].empty())
        << "the mascot's own pieces are never marked";
}

// The main map dresses the mascot again when she comes back changed: taking a piece off and a
// change made faster than its effects count too.
TEST_F(P001Run, EveryChangeOfTheOutfitTellsTheMap) {
    DressLayer* dress = enterScene(1);
    ASSERT_NE(dress, nullptr);
    chooseMode(false);
    openCategory("socks");
    tapItem("common_socks", 1);
    ASSERT_TRUE(DataManager::isPosyDressChanged());

    // Cleared first, so that finding it set again proves that the next tap did it.
    DataManager::setPosyDressIsChanged(false);
    // A second tap on a piece that is being worn takes it off, which leaves index 0.
    tapItem("common_socks", 1);
    EXPECT_EQ(dress->dressModel->getCategorySelectedIndex("common_socks"), 0) << "taken off";
    EXPECT_TRUE(DataManager::isPosyDressChanged()) << "taking off is a change";

    // Tapped directly because tapItem waits 1.1 s, which would outlast the one-second limit on
    // effects. The next tap comes 0.4 s later and falls inside it.
    tapNode(itemIcon("common_socks", 2));
    game().wait(0.4);
    int sparkles = particlesPlaying("particles/head.plist");
    ASSERT_GT(sparkles, 0);
    DataManager::setPosyDressIsChanged(false);
    tapNode(itemIcon("common_socks", 1));
    game().wait(0.4);
    EXPECT_EQ(dress->dressModel->getCategorySelectedIndex("common_socks"), 1);
    // At most as many as before, rather than equal, because some of the first sparkles may have
    // ended by now.
    EXPECT_LE(particlesPlaying("particles/head.plist"), sparkles) << "the effects wait a second";
    EXPECT_TRUE(DataManager::isPosyDressChanged());
}

TEST_F(P001Run, AShortPathFileLeavesOutOnlyTheSparklesAlongIt) {
    // The search path is added once the game has started but before the room is entered, so the
    // scene loads the fixture's path file.
    DressLayer* dress = enterScene(1, [] {
        pl::FileUtils::getInstance().addSearchPath(
            std::string(GAME_FIXTURES_DIR) + "/dressing/one_path", true);
    });
    ASSERT_NE(dress, nullptr);
    // Declared before the dress is put on. The log check at teardown fails on a warning that no
    // test has declared.
    expectLog("fewer than two paths");
    // A fatal failure inside the helper returns from the helper alone, so this wrapper is needed
    // to stop the test as well.
    ASSERT_NO_FATAL_FAILURE(putOnTheSharedDress());
    EXPECT_EQ(dress->dressModel->getCategorySelectedIndex("common_dress"), 1);
    // With the full path file the same tap gives two of these, as the next test shows. The other
    // two effects do not depend on it.
    EXPECT_EQ(particlesPlaying("particles/change01.plist"), 0);
    EXPECT_EQ(particlesPlaying("particles/reborn003.plist"), 1);
    EXPECT_EQ(particlesPlaying("particles/change04.plist"), 1);
}

TEST_F(P001Run, ADressAlongTheFullPathFileSparklesTwice) {
    DressLayer* dress = enterScene(1);
    ASSERT_NE(dress, nullptr);
    ASSERT_NO_FATAL_FAILURE(putOnTheSharedDress());
    EXPECT_EQ(particlesPlaying("particles/change01.plist"), 2);
    EXPECT_EQ(particlesPlaying("particles/reborn003.plist"), 1);
}

// An outfit file from the device may name a piece the table lacks: it scores nothing.
TEST_F(P001Run, APieceTheTableLacksScoresNothing) {
    // The outfit is written between the start, which provides the folder, and the entry, where the
    // character is dressed from the file.
    DressLayer* dress = enterScene(1, [this] {
        saveOutfit("posy", {{"posy_hair", pl::Value(1)},
                            {"posy_dress", pl::Value(99)},
                            {"posy_socks", pl::Value(1)}});
    });
    ASSERT_NE(dress, nullptr);
    expectLog("no item row for posy_dress 99");
    allowLog("099");
    dress->themeIndex = 0;
    chooseMode(true);
    openCategory("shoes");
    // Shoes 3 and the saved socks 1 both belong to the first row of the theme table, which is
    // theme 0. The result is two stars, where the full set of four pieces earns three.
    tapItem("posy_shoes", 3);
    tapNode(dress->nextButton);
    ASSERT_TRUE(waitForStarDialog(2)) << "socks and shoes of the theme";
    expectReturnToMap(1, 2);
}

TEST_F(P001Run, SnapshotLeavesOutTheMenuAndTheStarBar) {
    DressLayer* dress = enterScene(1);
    ASSERT_NE(dress, nullptr);
    chooseMode(false);
    tapNode(dress->cameraButton);
    game().wait(1);
    EXPECT_FALSE(dress->scrollMenu->isVisible());
    EXPECT_FALSE(dress->starBar->isVisible());
    screenshot("p001_snapshot");
    // The close button belongs to the snapshot layer, so the camera tap and the wait have to come
    // first.
    tapNode(dress->snapshotLayer->getCloseButton());
    game().wait(1);
    EXPECT_TRUE(dress->scrollMenu->isVisible());
    EXPECT_TRUE(dress->starBar->isVisible());
}

TEST(DressLayerGrades, ScoresGiveOneToThreeStars) {
    // Both sides of each limit are covered: 0 and 1 give one star, 2 and 3 give two, and 4 gives
    // three. A score of 0 still earns a star, and 7 shows that a higher score does not go beyond
    // three.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}};
    for (const auto& [score, stars] : cases) {
        EXPECT_EQ(DressLayer::gradeOfScore(score), stars) << "score " << score;
    }
}

} // namespace
