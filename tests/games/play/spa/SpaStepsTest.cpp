/*
 * Tests the spa's shared helpers directly on the foot of a running bath scene: putPicture, which
 * writes a picture into a slot's region, and playNextReaction, which steps through the foot's
 * click animations using a turn counter the caller keeps.
 */
#include "games/play/spa/SpaSteps.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "games/play/spa/P009.h"
#include "tests/games/play/spa/SpaRun.h"

#include <gtest/gtest.h>

namespace {

class SpaStepsTest : public SpaRun {
protected:
    void SetUp() override { ASSERT_TRUE(startAt(9)); }
    KXSkeletonAnimation* foot() const { return bath()->getLeg(); }
};

TEST_F(SpaStepsTest, TheBarePictureClearsANailRegionOfAnySize) {
    for (int toe = 1; toe <= SpaSteps::TOE_COUNT; ++toe) {
        // Clearing has to work for both feet at each toe, whatever the size of the nail's region.
        EXPECT_TRUE(SpaSteps::putPicture(foot(), SpaSteps::leftToenail(toe), nullptr,
                                         SpaSteps::NO_PICTURE));
        EXPECT_TRUE(SpaSteps::putPicture(foot(), SpaSteps::rightToenail(toe), nullptr,
                                         SpaSteps::NO_PICTURE));
    }
}

TEST_F(SpaStepsTest, APolishOfTheNailsSizeIsWrittenAndAnotherPictureIsRefused) {
    EXPECT_TRUE(SpaSteps::putPicture(foot(), "lzj03", nullptr,
                                     "game/03_minigame/p009/nail/zj03/007_zj03.png"));
    // Declared because TearDown checks the log and an undeclared warning would fail the test.
    expectLog("game/03_minigame/p009/drop.png does not fit the slot lzj03");
    EXPECT_FALSE(SpaSteps::putPicture(foot(), "lzj03", nullptr, "game/03_minigame/p009/drop.png"));
}

TEST_F(SpaStepsTest, TheFootReactsInTurnOnlyWhileItStandsIdle) {
    // One before the first reaction, so that the first call moves it to 0.
    int turn = -1;
    game().wait(0.5);
    ASSERT_EQ(foot()->getAnimationName(0), "aniIdle");
    EXPECT_TRUE(SpaSteps::playNextReaction(foot(), turn));
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(foot()->getAnimationName(0), "aniClick");
    // A refused call leaves the turn alone, so no reaction is skipped.
    EXPECT_FALSE(SpaSteps::playNextReaction(foot(), turn)) << "busy";
    EXPECT_EQ(turn, 0);
    // The last of the turns 0 to 2; the next call must wrap to 0.
    turn = 2;
    ASSERT_TRUE(game().waitUntil("the idle foot",
                                 [this] { return foot()->getAnimationName(0) == "aniIdle"; }));
    EXPECT_TRUE(SpaSteps::playNextReaction(foot(), turn));
    EXPECT_EQ(turn, 0) << "after the third, the first again";
}

} // namespace
