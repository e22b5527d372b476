/*
 * Plays spot the difference with taps and game time, and checks finds, misses, hints, clock and
 * stars. The clock hand is the main measure: it turns 6 degrees a second, so a miss of five
 * seconds adds 30 degrees, a find takes 60 back and 360 is the end. Touch areas, pieces and
 * circles share one numbering, where n is on the left and n plus the pair count is its twin on the
 * right. The helpers at the top turn those numbers into layout nodes and read what is visible.
 */
#include "games/play/difference/P004.h"

#include "core/components/StarBar.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVSnapshotLayer.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/ProgressTimer.h"
#include "platform/skeleton/JsonLookup.h"
#include "tests/games/play/difference/DifferenceRun.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>

namespace {

using SpotTheDifference = DifferenceRun;

// A node is seen when it and its whole chain of parents are visible. The walk ends after the root,
// so a null node counts as shown and callers must pass one that exists.
bool shown(pl::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

std::string three(int number) {
    char name[16];
    std::snprintf(name, sizeof(name), "%03d", number);
    return name;
}

// Pieces are named by three digits, so piece 7 is "007", while circles carry the bare number.
KXSprite* piece(P004* scene, int number) {
    return scene->getSceneLayout()->getSubSprite(three(number).c_str());
}

KXSprite* circle(P004* scene, int number) {
    return scene->getSceneLayout()->getSubSprite(("circle" + std::to_string(number)).c_str());
}

// A world point on the left picture that no touch area covers.
pl::Vec2 plainSpot(P004* scene) {
    pl::Rect left = scene->getSceneLayout()->getSubSprite("leftpic")->getContentRectInWorld();
    return pl::Vec2(left.getMidX(), left.getMinY() + 40);
}

// What a child sees of a piece: its picture, or nothing for a hidden piece or an empty slot.
std::string look(KXSprite* piece) {
    return shown(piece) && piece->getSpriteFileName() != "base/none.png"
               ? piece->getSpriteFileName()
               : std::string();
}

float hand(P004* scene) {
    return scene->getClockHand()->getRotation();
}

// Searches depth first and tests an object's own name before its members, so the outermost match
// on a branch wins. The result points into the document and holds until that part of it is
// changed.
rapidjson::Value* nodeNamed(rapidjson::Value& node, const char* name) {
    if (node.IsObject()) {
        auto found = node.FindMember("Name");
        if (found != node.MemberEnd() && found->value.IsString() &&
            std::string(found->value.GetString()) == name) {
            return &node;
        }
        for (auto& member : node.GetObject()) {
            if (rapidjson::Value* inner = nodeNamed(member.value, name)) {
                return inner;
            }
        }
    } else if (node.IsArray()) {
        for (auto& item : node.GetArray()) {
            if (rapidjson::Value* inner = nodeNamed(item, name)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// Keeps the first 2 x `pairs` touch areas of a layout file's "touchlayer".
bool keepTouchAreas(rapidjson::Document& layout, int pairs) {
    rapidjson::Value* touchLayer = nodeNamed(layout, "touchlayer");
    if (!touchLayer || !touchLayer->HasMember("Children")) {
        return false;
    }
    rapidjson::Value& children = (*touchLayer)["Children"];
    // Areas are dropped from the end, so four pairs keep the first eight children. A layer that
    // already has fewer is left as it is.
    while (int(children.Size()) > 2 * pairs) {
        children.PopBack();
    }
    return true;
}

} // namespace

TEST_F(SpotTheDifference, FindingAllFiveWithoutHintsEarnsThreeStarsAndReturnsToTheMap) {
    P004* scene = startGame();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getLevel(), 1);
    EXPECT_TRUE(screenshot("difference_start"));
    std::vector<int> pairs = differences();
    ASSERT_EQ(pairs.size(), 5u);
    int found = 0;
    // The pause after each tap adds up to 1.1 seconds, enough for the circles to become fully
    // opaque before the next find. Both the tapped side and its twin must be circled.
    for (int n : pairs) {
        double tapped = game().seconds();
        tapAt(areaCentre(n));
        EXPECT_EQ(scene->getFoundCount(), ++found);
        game().wait(0.9);
        EXPECT_TRUE(shown(circle(scene, n)));
        EXPECT_TRUE(shown(circle(scene, n + scene->getPairCount())));
        EXPECT_EQ(circle(scene, n)->getOpacity(), 255);
        EXPECT_TRUE(heardSince("P004:010", tapped));
        EXPECT_TRUE(
            shown(scene->getSceneLayout()->getSubSprite(("star" + three(found) + "_s").c_str())))
            << "the found-count row lights star " << found;
        game().wait(0.2);
    }
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->isEnabled());
    EXPECT_TRUE(screenshot("difference_all_found"));
    // The star event is read while the dialog is up. The map is waited for afterwards, as the
    // scene leaves by itself.
    EXPECT_EQ(waitForStarDialog(), 3);
    EXPECT_EQ(MainEvents::getStarEvent().game, GameNumber(4));
    game().wait(2);
    EXPECT_TRUE(screenshot("difference_three_stars"));
    EXPECT_TRUE(waitForMainMap());
}

TEST_F(SpotTheDifference, TimeUpEndsTheGameOnceWithOneStarAndALateHintFindsNothing) {
    P004* scene = startGame();
    ASSERT_NE(scene, nullptr);
    double started = game().seconds();
    // Waits for the hand to reach or pass an angle. The limit of 70 seconds is longer than the
    // whole 60-second game.
    auto handAt = [this, scene](float degrees) {
        return game().waitUntil(
            "the hand at " + std::to_string(degrees),
            [scene, degrees] { return hand(scene) >= degrees; }, 70);
    };
    // 294 degrees is 49 seconds, one tick before the last ten seconds begin. The bar has then lost
    // 49 times 1.67 percent and stands near 18.3.
    ASSERT_TRUE(handAt(294));
    EXPECT_FALSE(heardSince("Common:026", started)) << "no tick sound before the last ten seconds";
    EXPECT_TRUE(heardSince("P004:006", started)) << "the idle prompt";
    EXPECT_NEAR(scene->getTimeBar()->getPercentage(), 100 - 49 * 1.6666666, 0.01);
    ASSERT_TRUE(handAt(300));
    // The window of 0.02 seconds ties the sound to the tick that has just happened.
    EXPECT_TRUE(game().heardSound("Common:026", game().seconds() - 0.02));
    // 354 degrees is second 59. The hint half a second later costs a hint at once, but its
    // particles are still flying when the time runs out.
    ASSERT_TRUE(handAt(354));
    // A hint whose particles arrive after the time is up.
    game().wait(0.5);
    tapNode(scene->getSceneLayout()->getSubSprite("hint"));
    EXPECT_EQ(scene->getHintsUsed(), 1);
    ASSERT_TRUE(game().waitUntil(
        "time up", [scene] { return scene->isGameOver(); }, 1));
    // The hand goes back to the top at the end, so a full turn reads as zero here.
    EXPECT_EQ(hand(scene), 0);
    EXPECT_FALSE(scene->getSceneLayout()->getSubSprite("hint")->isEnabled());
    game().wait(0.4);
    EXPECT_TRUE(screenshot("difference_time_up"));
    game().wait(1);
    EXPECT_EQ(scene->getFoundCount(), 0) << "the hint arrived after the end";
    EXPECT_TRUE(game().heardSound("Common:025"));
    EXPECT_EQ(scene->getStarProgressBar()->getLitCount(), 1) << "time up gives one star";
    // About 1.4 seconds after the end the dialog is still to come, and it must follow within
    // another 1.5.
    EXPECT_FALSE(scene->isStarDialogShown());
    EXPECT_EQ(waitForStarDialog(1.5), 1);
    game().wait(3);
    // A second ending would have left a new star count here.
    EXPECT_EQ(MainEvents::getStarEvent().stars, 0) << "no second event after the one delivered";
    EXPECT_EQ(scene->getFoundCount(), 0);
    EXPECT_TRUE(waitForMainMap());
}

// Five finds end the game, so the finds before, the hints and the closing taps add up to five. One
// hint leaves two stars whether it comes early or late, and three hints leave one.
struct HintCase {
    const char* what;
    // Finds made by tapping before the hints, the hints, then taps for the rest.
    int findsBefore;
    int hints;
    int stars;
};

TEST_F(SpotTheDifference, HintsFindDifferencesAndCostStars) {
    for (HintCase hints :
         {HintCase{"one hint before the fourth find", 0, 1, 2},
          HintCase{"one hint after the fourth find", 4, 1, 2}, HintCase{"three hints", 1, 3, 1}}) {
        SCOPED_TRACE(hints.what);
        P004* scene = startGame();
        ASSERT_NE(scene, nullptr);
        // Found areas stay in the list of differences and are marked by user tag 1, so they have
        // to be filtered out here.
        auto unfound = [this, scene] {
            std::vector<int> left;
            for (int n : differences()) {
                if (scene->getSceneLayout()
                        ->getSubLayer(("touch" + std::to_string(n)).c_str())
                        ->getUserTag() != 1) {
                    left.push_back(n);
                }
            }
            return left;
        };
        // Needs a difference still to find, as it takes the first of the list. The pause lets the
        // find finish before the next action.
        auto findByTap = [&] {
            tapAt(areaCentre(unfound().front()));
            game().wait(1.1);
        };
        for (int i = 0; i < hints.findsBefore; ++i) {
            findByTap();
        }
        KXSprite* button = scene->getSceneLayout()->getSubSprite("hint");
        // The button's picture runs one ahead of the count: after the first hint it shows
        // hint_2.png.
        for (int used = 1; used <= hints.hints; ++used) {
            std::vector<int> before = unfound();
            int found = scene->getFoundCount();
            tapNode(button);
            EXPECT_EQ(scene->getHintsUsed(), used);
            EXPECT_EQ(button->getSpriteFileName(),
                      "game/03_minigame/p004/hint_" + std::to_string(used + 1) + ".png");
            EXPECT_NE(std::find(before.begin(), before.end(), scene->getHintTarget()), before.end())
                << "the hint goes to a difference not yet found";
            EXPECT_TRUE(game().heardSound("P004:011"));
            // While the particles fly, a tap on the hinted difference does nothing.
            tapAt(areaCentre(scene->getHintTarget() + scene->getPairCount()));
            EXPECT_EQ(scene->getFoundCount(), found);
            game().wait(1.1);
            EXPECT_EQ(scene->getFoundCount(), found + 1) << "the hint found it";
            game().wait(0.5);
        }
        // One tap and three hints make four finds. A fourth hint that worked would raise this to
        // five and end the game.
        if (hints.hints == 3) {
            EXPECT_TRUE(screenshot("difference_hints_used"));
            tapNode(button);
            game().wait(1.2);
            EXPECT_EQ(scene->getHintsUsed(), 3) << "a fourth hint does nothing";
            EXPECT_EQ(scene->getFoundCount(), 4);
        }
        // Skipped when the hint was already the fifth find, as in the case with four finds before
        // it.
        while (!scene->isGameOver()) {
            findByTap();
        }
        EXPECT_EQ(waitForStarDialog(), hints.stars);
    }
}

// The waits up to the second miss add up to half a second, less than one tick of the clock, so any
// change of the hand there comes from a tap.
TEST_F(SpotTheDifference, AMissCostsFiveSecondsOncePerSecondAndTapsBesideThePicturesNothing) {
    P004* scene = startGame();
    ASSERT_NE(scene, nullptr);
    KXLayerJson* layout = scene->getSceneLayout();
    // Between the two pictures: inside the touch layer, outside both pictures.
    pl::Rect left = layout->getSubSprite("leftpic")->getContentRectInWorld();
    pl::Rect right = layout->getSubSprite("rightpic")->getContentRectInWorld();
    float before = hand(scene);
    float bar = scene->getTimeBar()->getPercentage();
    double tapped = game().seconds();
    // Halfway between the right edge of one picture and the left edge of the other.
    tapAt(pl::Vec2((left.getMaxX() + right.getMinX()) / 2, left.getMidY()));
    game().step();
    EXPECT_EQ(hand(scene), before);
    EXPECT_FALSE(heardSince("P004:009", tapped));

    // Comes one frame after the tap in the gap. Had that one counted as a miss, this one would
    // fall inside its second and cost nothing.
    tapAt(plainSpot(scene));
    EXPECT_EQ(hand(scene), before + 30) << "the tap beside the pictures left the throttle alone";
    EXPECT_NEAR(scene->getTimeBar()->getPercentage(), bar - 8.333333, 1e-3);
    EXPECT_TRUE(heardSince("P004:009", tapped));
    game().wait(0.1);
    EXPECT_TRUE(screenshot("difference_miss"));
    game().wait(0.4);
    tapAt(plainSpot(scene));
    EXPECT_EQ(hand(scene), before + 30) << "a second miss within the second does nothing";

    // By now 1.1 seconds have passed since the miss that counted. The hand stands below 60
    // degrees, so taking 60 back stops at zero.
    game().wait(0.6);
    int n = differences().front();
    tapAt(areaCentre(n));
    EXPECT_EQ(scene->getFoundCount(), 1);
    EXPECT_EQ(hand(scene), 0) << "ten seconds back, not below the start";
    game().wait(1.1);
    float found = hand(scene);
    // The twin of a found area is tapped, which must count neither as a find nor as a miss.
    tapAt(areaCentre(n + scene->getPairCount()));
    EXPECT_EQ(scene->getFoundCount(), 1) << "a found difference gains nothing";
    EXPECT_EQ(hand(scene), found) << "and costs nothing";
}

TEST_F(SpotTheDifference, TheClockGivesTenSecondsBackAndAMissAtTheEndStopsTheGame) {
    P004* scene = startGame();
    ASSERT_NE(scene, nullptr);
    // 40 degrees less the 60 of a find would be -20, so the hand must stop at 0.
    scene->getClockHand()->setRotation(40);
    tapAt(areaCentre(differences()[0]));
    EXPECT_EQ(hand(scene), 0);
    EXPECT_EQ(scene->getTimeBar()->getPercentage(), 100) << "the bar holds at 100 %";
    game().wait(1.1);

    // 340 and 30 make 370, held at 360. The miss itself does not end the game; the next tick does,
    // which is why the wait is just over a second.
    scene->getClockHand()->setRotation(340);
    tapAt(plainSpot(scene));
    EXPECT_EQ(hand(scene), 360);
    EXPECT_FALSE(scene->isGameOver());
    ASSERT_TRUE(game().waitUntil(
        "the next tick", [scene] { return scene->isGameOver(); }, 1.05));
    EXPECT_EQ(waitForStarDialog(3), 1);
}

TEST_F(SpotTheDifference, PairsThatAreNotDifferencesLookAlikeOnBothSides) {
    P004* scene = startGame(4);
    ASSERT_NE(scene, nullptr);
    int pairs = scene->getPairCount();
    ASSERT_EQ(pairs, 8);
    std::vector<int> chosen = differences();
    ASSERT_EQ(chosen.size(), 5u);
    ASSERT_EQ(scene->getDifferenceAreas().size(), 10u);
    for (int n = 1; n <= pairs; ++n) {
        // A hidden piece and an empty slot both look like nothing, so they count as alike. Eight
        // pairs with five chosen leave three that must match.
        bool differs = look(piece(scene, n)) != look(piece(scene, n + pairs));
        bool isChosen = std::find(chosen.begin(), chosen.end(), n) != chosen.end();
        EXPECT_EQ(differs, isChosen) << "pair " << n;
    }
    EXPECT_TRUE(screenshot("difference_level_4"));
    // A tap on a pair made alike is a miss.
    for (int n = 1; n <= pairs; ++n) {
        if (std::find(chosen.begin(), chosen.end(), n) == chosen.end()) {
            float before = hand(scene);
            tapAt(areaCentre(n));
            EXPECT_EQ(hand(scene), before + 30);
            EXPECT_EQ(scene->getFoundCount(), 0);
            // One such pair is enough, and another miss within the same second would not count.
            break;
        }
    }
}

// The level stored before, the level that must then be played, and the one stored on leaving.
// Level 5 wraps round to 1, while 0, 9 and -3 are no levels and lead to level 1.
struct LevelCase {
    int stored;
    int played;
    int storedAfter;
};

TEST_F(SpotTheDifference, EachVisitPlaysTheStoredLevelAndStoresTheNext) {
    for (LevelCase level : {LevelCase{0, 1, 2}, LevelCase{2, 2, 3}, LevelCase{5, 5, 1},
                            LevelCase{9, 1, 2}, LevelCase{-3, 1, 2}}) {
        SCOPED_TRACE("stored " + std::to_string(level.stored));
        // Each round starts a fresh game with its own stored value, so no round builds on the one
        // before.
        ASSERT_NE(startScene(4, level.stored), nullptr);
        ASSERT_NE(scene(), nullptr);
        EXPECT_EQ(scene()->getLevel(), level.played);
        EXPECT_EQ(scene()->getSceneLayout()->getJsonFileName(),
                  "game/json/p004_different" + three(level.played) + ".json");
        leaveForLevelMenu();
        EXPECT_EQ(storedLevel(), level.storedAfter);
    }
}

TEST_F(SpotTheDifference, TheSnapshotStopsTheClockUntilItCloses) {
    P004* scene = startGame();
    ASSERT_NE(scene, nullptr);
    game().wait(0.5);
    tapNode(scene->cameraButton);
    game().wait(0.7);
    ASSERT_TRUE(scene->snapshotLayer->isVisible());
    EXPECT_FALSE(scene->getStarProgressBar()->isVisible());
    // Three seconds of running clock would add 18 degrees, so an equal reading shows that it
    // stands still.
    float stopped = hand(scene);
    game().wait(3);
    EXPECT_EQ(hand(scene), stopped);
    tapNode(scene->snapshotLayer->getCloseButton());
    game().wait(0.2);
    EXPECT_TRUE(scene->getStarProgressBar()->isVisible());
    game().wait(2);
    // Two ticks of 6 degrees fall in the 2.2 seconds since closing. The time spent in the snapshot
    // is not made up.
    EXPECT_EQ(hand(scene), stopped + 12);
}

TEST_F(SpotTheDifference, ALevelWithFewerThanFivePairsSendsTheChildBackToTheMap) {
    // Level 2 of the pack with its last two pairs taken out: four pairs.
    std::string folder = scratchFolder();
    rapidjson::Document layout;
    std::string error;
    // Read by its full path in the build folder, since no game has been started yet.
    ASSERT_TRUE(pl::jsonParse(
        layout,
        pl::FileUtils::getInstance().getStringFromFile(std::string(GAME_BINARY_DIR) +
                                                       "/assets/game/json/p004_different002.json"),
        error))
        << error;
    ASSERT_TRUE(keepTouchAreas(layout, 4));
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    layout.Accept(writer);
    std::filesystem::create_directories(folder + "game/json");
    // Has the same relative path as the pack's file, so the search path finds this one first. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before the game starts.
    std::ofstream(folder + "game/json/p004_different002.json") << text.GetString();

    // Declared before the start, because these lines are logged while the scene is being set up,
    // and an undeclared warning or error fails the test.
    expectLog("level 2 has 4 pairs, fewer than 5");
    expectLog("scene 4 did not initialise");
    expectLog("level 2 cannot be played; back to the main map");
    ASSERT_NE(startScene(4, 2, folder), nullptr);
    EXPECT_TRUE(waitForMainMap());
}
