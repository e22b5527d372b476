/*
 * Pins down when scheduled callbacks run, what elapsed time they receive and how pausing affects
 * them. The first group drives a local Scheduler by calling update with chosen time steps, so it
 * needs neither a director nor a scene. The second group goes through the fixture and the
 * director's scheduler, to cover what nodes add: pausing outside a scene, resuming on entry and
 * forgetting state on destruction or reset. Timers are identified by a target address together
 * with a key.
 */
#include "platform/engine/Scheduler.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

using namespace pl;

namespace {

class SchedulerRules : public testing::Test {
protected:
    Scheduler scheduler;
    // Its address alone matters, as the identity of a target; the value is not used.
    int target = 0;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(SchedulerRules, AOneShotScheduledDuringATickRunsOnTheNextTick) {
    int fired = 0;
    // The numbers after the target are interval, repeat count and delay, followed by the paused
    // flag and the key. The shorter overload used further down leaves out repeat and delay.
    scheduler.schedule(
        [&](float) {
            scheduler.schedule([&](float) { ++fired; }, &target, 0, 0, 0, false, "inner");
        },
        &target, 0, 0, 0, false, "outer");
    scheduler.update(0.1f);
    EXPECT_EQ(fired, 0);
    // The inner timer is registered straight away but is not run by the tick that created it;
    // otherwise a callback that reschedules itself could keep a tick from ending.
    EXPECT_TRUE(scheduler.isScheduled("inner", &target));
    scheduler.update(0.1f);
    EXPECT_EQ(fired, 1);
    scheduler.update(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(scheduler.isScheduled("inner", &target));
}

TEST_F(SchedulerRules, RepeatCountsExtraRunsAfterTheFirst) {
    struct Case {
        unsigned int repeat;
        int expectedRuns;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}, Case{Scheduler::REPEAT_FOREVER, 20}}) {
        // A fresh scheduler per case keeps a timer left from the previous case from counting as
        // well.
        Scheduler local;
        int runs = 0;
        local.schedule([&](float) { ++runs; }, &target, 0, c.repeat, 0, false, "k");
        for (int i = 0; i < 20; ++i) {
            local.update(0.016f);
        }
        EXPECT_EQ(runs, c.expectedRuns) << "repeat " << c.repeat;
    }
}

TEST_F(SchedulerRules, DelayAndIntervalAreHonouredAndElapsedIsPassed) {
    std::vector<float> elapsed;
    // The delay of 0.5 governs the first call and the interval of 0.25 the second, and each
    // receives the time it waited. Repeat 1 allows two calls, so the rest of the 1.25 seconds adds
    // none. Steps of 0.125 are exact in binary, so the sums meet these limits without rounding.
    scheduler.schedule([&](float dt) { elapsed.push_back(dt); }, &target, 0.25f, 1, 0.5f, false,
                       "k");
    for (int i = 0; i < 10; ++i) {
        scheduler.update(0.125f);
    }
    ASSERT_EQ(elapsed.size(), 2u);
    EXPECT_FLOAT_EQ(elapsed[0], 0.5f);
    EXPECT_FLOAT_EQ(elapsed[1], 0.25f);
}

TEST_F(SchedulerRules, ADelayShorterThanTheIntervalTimesTheFirstCall) {
    std::vector<float> elapsed;
    scheduler.schedule([&](float dt) { elapsed.push_back(dt); }, &target, 2.0f, 1, 0.25f, false,
                       "k");
    // These ticks cover 0.5 seconds, past the delay of 0.25 but far short of the interval of 2.
    for (int i = 0; i < 4; ++i) {
        scheduler.update(0.125f);
    }
    ASSERT_EQ(elapsed.size(), 1u);
    EXPECT_FLOAT_EQ(elapsed[0], 0.25f);
    // Two more seconds bring the total to 2.5, beyond the second call due about 2.25.
    for (int i = 0; i < 16; ++i) {
        scheduler.update(0.125f);
    }
    EXPECT_EQ(elapsed.size(), 2u) << "then the interval";
}

TEST_F(SchedulerRules, ACallbackCanUnscheduleItselfAndOthers) {
    int selfRuns = 0, otherRuns = 0;
    scheduler.schedule(
        [&](float) {
            ++selfRuns;
            // The timer is removed while its own callback is running, so the scheduler has to keep
            // the callable alive until it returns.
            scheduler.unschedule("self", &target);
            // "other" comes later in the same tick, and its count of 0 shows that the removal
            // takes effect immediately.
            scheduler.unschedule("other", &target);
        },
        &target, 0, false, "self");
    scheduler.schedule([&](float) { ++otherRuns; }, &target, 0, false, "other");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(otherRuns, 0);
}

TEST_F(SchedulerRules, SchedulingTheSameKeyAgainKeepsOneTimer) {
    int runs = 0;
    scheduler.schedule([&](float) { runs += 1; }, &target, 0, false, "k");
    scheduler.schedule([&](float) { runs += 10; }, &target, 0, false, "k");
    scheduler.update(0.1f);
    // A result of 11 would mean two timers and 1 would mean the old callback was kept; 10 shows
    // that the new one took its place.
    EXPECT_EQ(runs, 10);
}

TEST_F(SchedulerRules, UpdatesThenSystemThenTimersWithinATick) {
    int other = 0;
    // Registered in nearly the reverse of the expected order, so the result comes from the kind of
    // callback and its priority. Lower priorities run first.
    scheduler.schedule([&](float) { calls.push_back("timer"); }, &target, 0, false, "t");
    scheduler.scheduleSystemUpdate(&other, [&](float) { calls.push_back("system"); });
    scheduler.scheduleUpdate(&other, 5, false, [&](float) { calls.push_back("update5"); });
    scheduler.scheduleUpdate(&target, -1, false, [&](float) { calls.push_back("update-1"); });
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"update-1", "update5", "system", "timer"}));
}

TEST_F(SchedulerRules, PausedTargetsWaitAndNewTimersOfThemStartPaused) {
    int runs = 0;
    // The target has no timers yet, so the paused state must be kept for the target itself. It
    // overrides the false passed to schedule below.
    scheduler.pauseTarget(&target);
    scheduler.schedule([&](float) { ++runs; }, &target, 0, false, "k");
    scheduler.update(0.1f);
    EXPECT_EQ(runs, 0);
    scheduler.resumeTarget(&target);
    scheduler.update(0.1f);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerRules, UnschedulingEverythingOfATargetForgetsItWasPaused) {
    int runs = 0;
    scheduler.pauseTarget(&target);
    scheduler.schedule([&](float) { ++runs; }, &target, 0, false, "old");
    scheduler.unscheduleAllForTarget(&target);
    EXPECT_FALSE(scheduler.isTargetPaused(&target));
    scheduler.schedule([&](float) { ++runs; }, &target, 0, false, "new");
    scheduler.update(0.1f);
    // A count of 2 would mean that the old timer had survived.
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerRules, TimeScaleStretchesTime) {
    std::vector<float> seen;
    scheduler.setTimeScale(2);
    scheduler.schedule([&](float dt) { seen.push_back(dt); }, &target, 0, false, "k");
    scheduler.update(0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f}));
}

class NodeSchedules : public PlatformFixture {};

TEST_F(NodeSchedules, ADestroyedNodeLeavesNoPausedStateForTheNextObjectAtItsAddress) {
    Node* gone = Node::create();
    scene()->addChild(gone);
    // Without cleanup the node's scheduler state is left in place, so destroying the node is what
    // has to clear it.
    gone->removeFromParentAndCleanup(false);
    void* address = gone;
    step(); // the release pool destroys it

    // The next object the allocator puts there may be a plain one, as the framework's touch
    // mixin is: it is never entered into a scene, so nothing would ever resume it.
    int runs = 0;
    // The address serves purely as a key here; the destroyed node is not accessed through it.
    Director::getInstance().getScheduler()->schedule([&](float) { ++runs; }, address, 0, 0, 0,
                                                     false, "end touch");
    step();
    EXPECT_EQ(runs, 1);
}

TEST_F(NodeSchedules, TheDirectorsResetForgetsPausedTargets) {
    Scheduler* scheduler = Director::getInstance().getScheduler();
    int plainObject = 0;
    scheduler->pauseTarget(&plainObject);
    Director::getInstance().reset();
    // The pointer was taken before the reset, so this also relies on reset keeping the same
    // scheduler object.
    EXPECT_FALSE(scheduler->isTargetPaused(&plainObject));
    int runs = 0;
    scheduler->schedule([&](float) { ++runs; }, &plainObject, 0, false, "k");
    Director::getInstance().runFrame(1.0f / 60);
    EXPECT_EQ(runs, 1);
}

TEST_F(NodeSchedules, ANodeOutOfTheSceneIsPausedAndResumesOnEntry) {
    Node* node = Node::create();
    // No parent owns the node yet, and the release pool would destroy it during the first step.
    node->retain();
    int runs = 0;
    node->schedule([&](float) { ++runs; }, 0, "tick");
    step(3);
    EXPECT_EQ(runs, 0);
    scene()->addChild(node);
    step(3);
    EXPECT_EQ(runs, 3);
    // Passing false keeps the timer, so it can go on counting when the node is added again; a
    // cleanup would remove it.
    node->removeFromParentAndCleanup(false);
    step(3);
    EXPECT_EQ(runs, 3);
    scene()->addChild(node);
    step(1);
    EXPECT_EQ(runs, 4);
    node->release();
}

TEST_F(NodeSchedules, NothingAdvancesWhileTheLoopIsStopped) {
    Node* node = Node::create();
    scene()->addChild(node);
    int runs = 0;
    node->schedule([&](float) { ++runs; }, 0, "tick");
    Director::getInstance().stopAnimation();
    step(5);
    EXPECT_EQ(runs, 0);
    Director::getInstance().startAnimation();
    step(1);
    // One run, not six: the frames that passed while stopped are not made up for.
    EXPECT_EQ(runs, 1);
}
