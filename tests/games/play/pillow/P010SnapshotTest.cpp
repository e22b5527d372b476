/*
 * Takes a snapshot at three moments of the pillow fight: while picking, during the fly-in of the
 * pillow and mid-fight. The tests check that the game goes on afterwards where it stopped, with
 * its buttons and star displays back in place. The pattern is to note positions, states or game
 * time, open the snapshot, wait where time matters, close it and compare. The mid-fight test reads
 * the time right before the taps on camera and close, because the fight stops and resumes at those
 * taps.
 */
#include "core/components/StarBar.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "games/play/pillow/NPC.h"
#include "tests/games/play/pillow/PillowFightRun.h"
#include "tests/support/NodeLookup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PillowSnapshot : public PillowFightRun {
protected:
    void expectButtonsBack() {
        for (KXButton* button : {scene()->homeButton, scene()->cameraButton}) {
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(button->isEnabled());
        }
    }
    void expectButtonsHidden() {
        for (KXButton* button : {scene()->homeButton, scene()->cameraButton}) {
            EXPECT_FALSE(button->isVisible());
        }
    }
    // Entry 0 is spot 1 and entry 3 is spot 4, so two calls can be compared as whole vectors.
    std::vector<int> states() const {
        std::vector<int> all;
        for (int spot = 1; spot <= 4; ++spot) {
            all.push_back(opponentAt(spot)->getNpcState());
        }
        return all;
    }
};

TEST_F(PillowSnapshot, ASnapshotWhilePickingGivesTheButtonsAndTheStarTotalBack) {
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(skipDialogue());
    ASSERT_TRUE(takeSnapshot());
    expectButtonsHidden();
    EXPECT_NE(scene()->starBar->getPosition(), scene()->starBar->getSavedPosition());
    ASSERT_TRUE(closeSnapshot());
    game().wait(1);
    expectButtonsBack();
    EXPECT_EQ(scene()->starBar->getPosition(), scene()->starBar->getSavedPosition());
    StarProgressBar* progress = scene()->getStarProgressBar();
    EXPECT_NE(progress->getPosition(), progress->getSavedPosition())
        << "the stars of the fight come with the pillow";

    ASSERT_TRUE(tapPillow(2));
    ASSERT_TRUE(game().waitUntil("the pillow's fly-in",
                                 [this] { return scene()->getPlayerPillow()->isEnabled(); }));
    ASSERT_TRUE(playTutorial()) << "the fight starts as ever";
    EXPECT_EQ(scene()->getHits(), 1);
}

TEST_F(PillowSnapshot, ASnapshotDuringTheTutorialHoldsItsPendingStepsTillItCloses) {
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(skipDialogue());
    ASSERT_TRUE(tapPillow(1));
    // 0.4 seconds catches the pillow in flight; the assertion on its position below makes sure it
    // had not landed before the snapshot opened.
    game().wait(0.4);
    KXSprite* player = scene()->getPlayerPillow();
    ASSERT_TRUE(takeSnapshot());
    pl::Vec2 midway = player->getPosition();
    ASSERT_NE(midway, player->getSavedPosition());
    // 6 seconds is far longer than the rest of the fly-in, which must take under 0.5 seconds once
    // the snapshot is closed.
    game().wait(6);
    EXPECT_EQ(player->getPosition(), midway) << "the fly-in stands still";
    ASSERT_TRUE(closeSnapshot());
    double closed = game().seconds();
    ASSERT_TRUE(game().waitUntil("the pillow's fly-in", [player] { return player->isEnabled(); }));
    double landed = game().seconds();
    EXPECT_LT(landed - closed, 0.5);
    // The reminder five seconds after the landing, a step of the scene, comes after all.
    game().wait(4.8);
    EXPECT_FALSE(game().heardSound("P010:010", landed));
    // 4.8 + 0.4 = 5.2, so the reminder is pinned between 4.8 and 5.2 seconds after the landing.
    game().wait(0.4);
    EXPECT_TRUE(game().heardSound("P010:010", landed));
    expectButtonsBack();
    StarProgressBar* progress = scene()->getStarProgressBar();
    EXPECT_EQ(progress->getPosition(), progress->getSavedPosition());
}

TEST_F(PillowSnapshot, ASnapshotMidFightFreezesTheFightWhichStillEndsAfterItsSixtySeconds) {
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(reachTutorial());
    ASSERT_TRUE(playTutorial());
    double started = game().seconds();
    game().wait(20);
    pl::Node* hand = layoutNode(*scene()->getSceneLayout(), "zhen");
    // The fight stops at the tap on the camera and goes on at the tap on close.
    double taken = game().seconds();
    ASSERT_TRUE(takeSnapshot());
    float rotation = hand->getRotation();
    std::vector<int> frozen = states();
    game().wait(30);
    EXPECT_EQ(states(), frozen) << "the opponents wait for the snapshot";
    EXPECT_FLOAT_EQ(hand->getRotation(), rotation);
    EXPECT_EQ(timeUpPicture(), nullptr);
    EXPECT_TRUE(scene()->isGameRunning());
    expectButtonsHidden();

    // Noted while frozen; a different value later shows that the cycle has given a spot a new
    // character.
    std::int64_t lastTurn = scene()->getLastNpcUpdateTime();
    // The time from the tap on the camera to the tap on close, which is what the clock must leave
    // out.
    double away = game().seconds() - taken;
    ASSERT_TRUE(closeSnapshot());
    expectButtonsBack();
    EXPECT_TRUE(game().waitUntil(
        "the cycle's restart",
        [this, lastTurn] { return scene()->getLastNpcUpdateTime() != lastTurn; }, 3.1));
    game().wait(1);
    StarProgressBar* progress = scene()->getStarProgressBar();
    EXPECT_EQ(progress->getPosition(), progress->getSavedPosition());

    // With 31 seconds away, the clock would end 60 + 31 = 91 seconds after the start.
    double end = started + 60 + away;

    // Waits to an absolute moment, so the time spent in the steps above does not add up. The sound
    // must be silent at end - 10.1 and heard at end - 9.9; the time-up picture is bracketed the
    // same way at end - 0.1 and end + 0.1.
    game().wait(end - 10.1 - game().seconds());
    EXPECT_FALSE(game().heardSound("Common:026", started));
    game().wait(0.2);
    EXPECT_TRUE(game().heardSound("Common:026", started)) << "ten seconds before the end";
    game().wait(end - 0.1 - game().seconds());
    EXPECT_EQ(timeUpPicture(), nullptr);
    game().wait(0.2);
    EXPECT_NE(timeUpPicture(), nullptr) << "sixty seconds of fighting, the snapshot not counted";
    EXPECT_FALSE(scene()->isGameRunning());
    // Counted from end + 0.1, so the star dialog must be up at end + 2.2.
    game().wait(2.1);
    EXPECT_TRUE(scene()->isStarDialogShown());
    EXPECT_TRUE(waitForReturnToMap());
}

} // namespace
