/*
 * Runs a test scene on a stepped clock and counts how often its no-operation callback fires. SetUp
 * shows the next button and then sets a 2 s callback that raises the shared counter. The tests
 * wait to just short of a due moment and then just past it, so a period that restarts at the wrong
 * time changes the count.
 */
#include "core/flow/NoOperationWatch.h"

#include "framework/widgets/KXButton.h"
#include "tests/core/flow/BaseSceneRun.h"

#include <gtest/gtest.h>

namespace {

// An idle prompt every 2 s on the stepped clock, as an activity sets one to remind the child.
class IdlePrompt : public BaseSceneRun {
protected:
    void SetUp() override {
        scene = startScene();
        ASSERT_NE(scene, nullptr);
        scene->showCommonButton(scene->nextButton, 0, eButtonActionTypeJump);
        // Gives the jump its frames first, so that the button can be touched before the 2 s begin
        // to count.
        game().step(2);
        scene->setNoOperationCallback(2, [this] { ++prompts; });
    }

    BaseTestScene* scene = nullptr;
    int prompts = 0;
    // A spot where no node takes touches: the room's pieces are pictures only.
    const pl::Vec2 emptyFloor{700, 500};
};

TEST_F(IdlePrompt, ComesEveryPeriodWhileTheChildDoesNothing) {
    game().wait(1.9);
    EXPECT_EQ(prompts, 0);
    game().wait(0.2);
    EXPECT_EQ(prompts, 1);
    game().wait(2);
    EXPECT_EQ(prompts, 2);
}

TEST_F(IdlePrompt, ATapOnEmptyScreenDoesNotPutItOff) {
    game().wait(1.5);
    // If this tap restarted the period, the prompt would come at 3.5 s; it is expected by 1.5 +
    // 0.6 = 2.1 s.
    game().tap(emptyFloor);
    game().wait(0.6);
    EXPECT_EQ(prompts, 1);
}

TEST_F(IdlePrompt, AFingerOnAButtonPausesItAndItsLiftStartsAFullPeriod) {
    game().wait(1);
    game().touchDown(centreOf(scene->nextButton));
    game().wait(2.5);
    EXPECT_EQ(prompts, 0) << "no prompt while the finger is on the button";
    game().touchUp(centreOf(scene->nextButton));
    EXPECT_EQ(scene->nextClicks, 1);
    game().wait(1.9);
    EXPECT_EQ(prompts, 0);
    game().wait(0.2);
    EXPECT_EQ(prompts, 1);
}

TEST_F(IdlePrompt, AQuickTapOnAButtonStartsAFullPeriod) {
    game().wait(1.5);
    tapNode(scene->nextButton);
    // 1.5 + 1.8 = 3.3 s is well past the first due time of 2 s, so a count of zero shows that the
    // tap started a new period.
    game().wait(1.8);
    EXPECT_EQ(prompts, 0);
    game().wait(0.3);
    EXPECT_EQ(prompts, 1);
}

TEST_F(IdlePrompt, AnEmptyCallbackStopsItAndANewOneReplacesIt) {
    game().wait(1);
    scene->setNoOperationCallback(2, nullptr);
    game().wait(3);
    EXPECT_EQ(prompts, 0);
    int others = 0;
    scene->setNoOperationCallback(1, [&others] { ++others; });
    game().wait(1.1);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(prompts, 0);
}

TEST_F(IdlePrompt, TheStarDialogEndsIt) {
    scene->showStarDialog(2, 0.5f);
    // Covers two full periods of 2 s.
    game().wait(5);
    EXPECT_EQ(prompts, 0);
}

} // namespace
