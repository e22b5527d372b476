#include "games/dressing/P001.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "tests/games/dressing/DressRun.h"

#include <string>
#include <vector>

namespace {

// A piece of the menu: the menu category that lists it, its own category and number.
struct Piece {
    const char* menuCategory;
    const char* category;
    int number;
};

// Four free pieces that each score for the theme.
struct ThemeOutfit {
    int theme;
    const char* voice;
    std::vector<Piece> pieces;
};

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

class P001Challenge : public DressRun, public testing::WithParamInterface<ThemeOutfit> {};

TEST_P(P001Challenge, FourPiecesOfTheThemeEarnThreeStars) {
    const ThemeOutfit& outfit = GetParam();
    std::string name = std::string("p001_") + DressLayer::THEMES[outfit.theme];
    DressLayer* dress = enterScene(1);
    ASSERT_NE(dress, nullptr);
    dress->themeIndex = outfit.theme;
    game().wait(2);
    screenshot(name + "_1_modes");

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
    expectReturnToMap(1, 3);
}

INSTANTIATE_TEST_SUITE_P(Themes, P001Challenge, testing::ValuesIn(THEME_OUTFITS),
                         [](const testing::TestParamInfo<ThemeOutfit>& info) {
                             return std::string(DressLayer::THEMES[info.param.theme]);
                         });

} // namespace
