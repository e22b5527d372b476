/*
 * Runs clones of one template timeline on a holder node and checks what a child sprite shows after
 * a counted number of ticks. At speed 1 a tick moves playback by one frame, and x is twice the
 * frame number up to frame 60, which is how the expected positions are worked out. Starting or
 * pausing at a frame applies that frame at once, while further progress needs ticks. The holder
 * drops a copy once it is done, so looking it up by tag shows whether a run has ended. Some tests
 * drive the template directly, without running it on a node.
 */
#include "platform/timeline/ValueFrames.h"
#include "tests/platform/timeline/TimelineTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Shared by all copies made through runCopy, so that the holder can look one up or stop them all
// together.
constexpr int LAYOUT_TAG = 32019;

class ActionTimelinePlayback : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        holder = addNode();
        // The action runs on the holder while the tracks drive this child, so running and being
        // moved are checked on separate nodes.
        sprite = addNode(holder);
        // The layout timeline of a small screen: x from 0 to 120 over frames 0 to 60, opacity
        // 100 from frame 90, with ranges inside it.
        pl::AlphaFrame* alpha = pl::AlphaFrame::create();
        // The only opacity key. Before frame 90 nothing writes opacity, so the sprite keeps its
        // 255.
        alpha->setFrameIndex(90);
        alpha->setAlpha(100);
        layout =
            timelineOf(120, {xTrack(7, sprite, {{0, 0}, {60, 120}}), track(7, sprite, {alpha})});
        // Starts halfway through the x tween, at 120 * 30 / 60 = 60, and ends exactly on the
        // opacity key.
        layout->addRange({"jump", 30, 90});
        // Lies past the last key of both tracks but still inside the 120 frames.
        layout->addRange({"late", 100, 110});
        // No test runs the template on a node, so no action list keeps it alive. This reference is
        // given back in TearDown.
        layout->retain();
    }
    void TearDown() override {
        layout->release();
        // Balances the one retain that runCopy took for each copy, whether or not the holder has
        // already let go of it.
        for (pl::ActionTimeline* copy : copies) {
            copy->release();
        }
        TimelineTest::TearDown();
    }

    // A copy of the layout timeline running on the holder, as a layout plays one; kept alive
    // for the test to look at after the holder let go of it.
    pl::ActionTimeline* runCopy() {
        pl::ActionTimeline* copy = layout->clone();
        // Retained before it runs, since the holder drops a finished copy and tests read its state
        // afterwards.
        copy->retain();
        copies.push_back(copy);
        // Has to be set on each copy, because clone does not carry the tag over.
        copy->setTag(LAYOUT_TAG);
        holder->runAction(copy);
        return copy;
    }

    pl::Node* holder = nullptr;
    pl::Node* sprite = nullptr;
    pl::ActionTimeline* layout = nullptr;
    std::vector<pl::ActionTimeline*> copies;
};

TEST_F(ActionTimelinePlayback, WholeTimelineTweensThenFinishesAndLeavesItsNode) {
    pl::ActionTimeline* copy = runCopy();
    copy->gotoFrameAndPlay(0, false);
    // Frame 0 is already applied here, with no tick in between.
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 0);
    step(30);
    EXPECT_EQ(copy->getCurrentFrame(), 30);
    EXPECT_NEAR(sprite->getPositionX(), 60, 1e-3);
    // Reaches frame 90: x has been held at its last key since frame 60, and the opacity key has
    // just been met. The copy plays on because the end is at 120, not at the last key.
    step(60);
    EXPECT_NEAR(sprite->getPositionX(), 120, 1e-3);
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_TRUE(copy->isPlaying());
    step(30);
    EXPECT_EQ(holder->getActionByTag(LAYOUT_TAG), nullptr);
}

TEST_F(ActionTimelinePlayback, NamedRangePlaysFromItsStartToItsEnd) {
    pl::ActionTimeline* copy = runCopy();
    ASSERT_TRUE(copy->play("jump", false));
    // Frame 30 shows as soon as play returns.
    EXPECT_NEAR(sprite->getPositionX(), 60, 1e-3);
    step(30);
    EXPECT_NEAR(sprite->getPositionX(), 120, 1e-3);
    EXPECT_EQ(sprite->getOpacity(), 255);
    // 30 + 30 + 29 = 89, one frame short of the opacity key. The next tick lands on 90, which
    // applies the key and ends the run in the same step.
    step(29);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(holder->getActionByTag(LAYOUT_TAG), copy);
    step(1);
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
}

// The sprite is moved off the track's values first, so that a frame applied by mistake would show.
// With no run started the copy counts as done, and the next tick takes it off the holder.
TEST_F(ActionTimelinePlayback, UnknownRangePlaysNothingAndTheCopyGoesAtOnce) {
    sprite->setPosition(5, 5);
    pl::ActionTimeline* copy = runCopy();
    EXPECT_FALSE(copy->play("nope", false));
    step();
    EXPECT_EQ(sprite->getPosition(), pl::Vec2(5, 5));
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
}

// Frame 100 is past the keys at 60 and 90, so the start of the range already shows the last value
// of each track.
TEST_F(ActionTimelinePlayback, RangeAfterTheLastKeyFramesShowsTheirValues) {
    runCopy()->play("late", false);
    EXPECT_NEAR(sprite->getPositionX(), 120, 1e-3);
    EXPECT_EQ(sprite->getOpacity(), 100);
}

TEST_F(ActionTimelinePlayback, PlaysBetweenGivenFrames) {
    pl::ActionTimeline* copy = runCopy();
    // Frames 10, 15 and 20 give x 20, 30 and 40. The tick that reaches the end frame also removes
    // the copy, with no extra tick needed.
    copy->gotoFrameAndPlay(10, 20, false);
    EXPECT_NEAR(sprite->getPositionX(), 20, 1e-3);
    step(5);
    EXPECT_NEAR(sprite->getPositionX(), 30, 1e-3);
    step(5);
    EXPECT_NEAR(sprite->getPositionX(), 40, 1e-3);
    EXPECT_TRUE(copy->isDone());
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimelinePlayback, FramesOutsideTheDurationAreHeldInside) {
    pl::ActionTimeline* copy = runCopy();
    // The start is raised to 0 and the end lowered to the duration of 120.
    copy->gotoFrameAndPlay(-10, 500, false);
    EXPECT_EQ(copy->getStartFrame(), 0);
    EXPECT_EQ(copy->getEndFrame(), 120);
    // An end before the start is raised to the start, giving a run of a single frame. The two are
    // not swapped.
    copy->gotoFrameAndPlay(50, 20, false);
    EXPECT_EQ(copy->getStartFrame(), 50);
    EXPECT_EQ(copy->getEndFrame(), 50);
}

TEST_F(ActionTimelinePlayback, PositionsMadeRelativeToANodeMoveItFromWhereItStands) {
    pl::ActionTimeline* fly = timelineOf(30, {xTrack(1, sprite, {{0, 0}, {30, 50}})});
    sprite->setPosition(200, 100);
    // Adds the sprite's place to each key, so (0, 0) and (50, 0) become (200, 100) and (250, 100).
    // Done before playback starts, so the first frame shown is where the sprite already stands and
    // it does not jump.
    fly->offsetPositionFrames(sprite->getPosition());
    sprite->runAction(fly);
    fly->gotoFrameAndPlay(0, false);
    EXPECT_EQ(sprite->getPosition(), pl::Vec2(200, 100));
    step(30);
    EXPECT_NEAR(sprite->getPositionX(), 250, 1e-3);
    EXPECT_NEAR(sprite->getPositionY(), 100, 1e-3);
}

TEST_F(ActionTimelinePlayback, PausedTimelineShowsItsFrameAndStaysUntilResumed) {
    pl::ActionTimeline* copy = runCopy();
    copy->gotoFrameAndPlay(0, false);
    step(15);
    copy->pause();
    // These ticks do not count: the frame stays at 15 and x at 30. A run that is paused is not
    // done, so the holder keeps it, and after resuming 15 + 15 = 30 gives x 60.
    step(30);
    EXPECT_NEAR(sprite->getPositionX(), 30, 1e-3);
    EXPECT_EQ(holder->getActionByTag(LAYOUT_TAG), copy);
    copy->resume();
    step(15);
    EXPECT_NEAR(sprite->getPositionX(), 60, 1e-3);
}

TEST_F(ActionTimelinePlayback, PauseAtAFrameOfAFreshCopyAppliesItAndEndsTheCopy) {
    pl::ActionTimeline* copy = runCopy();
    // This copy was never played, so unlike a paused run it counts as done. Frame 45 is applied at
    // once as x 90, and the next tick removes the copy without touching that value.
    copy->gotoFrameAndPause(45);
    EXPECT_NEAR(sprite->getPositionX(), 90, 1e-3);
    step();
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(sprite->getPositionX(), 90, 1e-3);
}

TEST_F(ActionTimelinePlayback, StoppingByTagEndsEveryCopy) {
    runCopy()->gotoFrameAndPlay(0, true);
    // A second copy under the same tag, driving the same sprite. Both loop, so neither would end
    // by itself, and one left running would still move x after the stop.
    runCopy()->play("jump", true);
    step(10);
    holder->stopAllActionsByTag(LAYOUT_TAG);
    float x = sprite->getPositionX();
    step(10);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), x);
}

TEST_F(ActionTimelinePlayback, TheTemplateIsUntouchedByItsCopies) {
    // Gives the template a known frame and state, so that anything leaking from the copy's 30
    // ticks would show.
    layout->gotoFrameAndPause(0);
    pl::ActionTimeline* copy = runCopy();
    copy->gotoFrameAndPlay(0, false);
    step(30);
    EXPECT_FALSE(layout->isPlaying());
    EXPECT_EQ(layout->getCurrentFrame(), 0);
}

// One speed with the number of ticks to run, the x then expected, and whether the holder has
// dropped the copy by then.
struct SpeedCase {
    float speed;
    int ticks;
    float x;
    bool done;
};

class TimelineSpeed : public ActionTimelinePlayback,
                      public testing::WithParamInterface<SpeedCase> {};

// The expected x is twice ticks * speed, held at frame 60. At 0.5, 15 ticks reach frame 7.5 and x
// 15, while 120 ticks reach frame 60 and end the run. Speed 0 stays on frame 0 and never finishes.
TEST_P(TimelineSpeed, ScalesTheFramesPerTick) {
    const SpeedCase& c = GetParam();
    pl::ActionTimeline* copy = runCopy();
    copy->setTimeSpeed(c.speed);
    copy->gotoFrameAndPlay(0, 60, false);
    step(c.ticks);
    EXPECT_NEAR(sprite->getPositionX(), c.x, 1e-2);
    EXPECT_EQ(holder->getActionByTag(LAYOUT_TAG) == nullptr, c.done);
}

// Half speed tweens between whole frames too.
INSTANTIATE_TEST_SUITE_P(Speeds, TimelineSpeed,
                         testing::Values(SpeedCase{1, 15, 30, false}, SpeedCase{2, 15, 60, false},
                                         SpeedCase{2, 30, 120, true},
                                         SpeedCase{0.5f, 15, 15, false},
                                         SpeedCase{0.5f, 120, 120, true},
                                         SpeedCase{0, 30, 0, false}));

TEST_F(ActionTimelinePlayback, NegativeOrNonNumericSpeedIsRefused) {
    expectLog("time speed -1 refused");
    expectLog("time speed nan refused");
    expectLog("time speed inf refused");
    // A value set beforehand shows that a refused call keeps the current speed instead of falling
    // back to the default. NaN matters as a case of its own, since a plain "less than 0"
    // comparison is false for it.
    layout->setTimeSpeed(2);
    for (float bad : {-1.0f, std::nanf(""), INFINITY}) {
        layout->setTimeSpeed(bad);
        EXPECT_FLOAT_EQ(layout->getTimeSpeed(), 2) << bad;
    }
    EXPECT_EQ(pl::ActionTimeline::create()->getTimeSpeed(), pl::ActionTimeline::DEFAULT_SPEED);
}

TEST_F(ActionTimelinePlayback, LoopWrapsCarryingTheTimeAndCallsTheLastFrameCallbackEachPass) {
    pl::ActionTimeline* copy = runCopy();
    int passes = 0;
    copy->setLastFrameCallback([&passes] { ++passes; });
    copy->gotoFrameAndPlay(0, 30, true);
    // A pass takes 30 frames, so 89 ticks complete two and the 90th completes the third. Five more
    // ticks reach frame 5 of the fourth pass, which is x 10.
    step(89);
    EXPECT_EQ(passes, 2);
    step(1);
    EXPECT_EQ(passes, 3);
    step(5);
    EXPECT_NEAR(sprite->getPositionX(), 10, 1e-3);
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(holder->getActionByTag(LAYOUT_TAG), copy);
}

TEST_F(ActionTimelinePlayback, LastFrameCallbackComesOnceForARunThatDoesNotLoop) {
    pl::ActionTimeline* copy = runCopy();
    std::vector<int> seen;
    // Records the frame the callback sees: the end of the range, 90. The run needs 60 ticks, and
    // the other 40 must not bring a second call.
    copy->setLastFrameCallback([&] { seen.push_back(copy->getCurrentFrame()); });
    copy->play("jump", false);
    step(100);
    EXPECT_EQ(seen, std::vector<int>{90});
}

TEST_F(ActionTimelinePlayback, LastFrameCallbackCanStartTheNextRun) {
    pl::ActionTimeline* copy = runCopy();
    int runs = 0;
    // Only the first call starts a new run. Without the counter the second run would start a
    // third, and the copy would never leave the holder.
    copy->setLastFrameCallback([&] {
        if (++runs == 1) {
            copy->gotoFrameAndPlay(0, 10, false);
        }
    });
    copy->play("jump", false);
    // The 60th tick ends "jump", and the callback restarts at frame 0 within it. The copy is
    // therefore playing again when the holder decides whether to drop it.
    step(60);
    EXPECT_NEAR(sprite->getPositionX(), 0, 1e-3);
    EXPECT_EQ(holder->getActionByTag(LAYOUT_TAG), copy);
    step(10);
    EXPECT_NEAR(sprite->getPositionX(), 20, 1e-3);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimelinePlayback, CloneCopiesContentButNeitherTagNorPlayback) {
    layout->setTag(LAYOUT_TAG);
    layout->setTimeSpeed(2);
    layout->addTimeline(xTrack(3, sprite, {{0, 1}}));
    // Leaves the template in the middle of a run, so that a clone taking over its frame or playing
    // state would be noticed.
    layout->gotoFrameAndPlay(40, false);
    pl::ActionTimeline* copy = layout->clone();
    EXPECT_EQ(copy->getTag(), pl::Action::INVALID_TAG);
    EXPECT_EQ(copy->getDuration(), 120);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 2);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->getCurrentFrame(), 0);
    ASSERT_TRUE(copy->hasRange("jump"));
    EXPECT_EQ(copy->getRange("jump")->endFrame, 90);
    // In action-tag order: tag 3 before the two timelines of tag 7.
    ASSERT_EQ(copy->getTimelines().size(), 3u);
    EXPECT_EQ(copy->getTimelines()[0]->getActionTag(), 3);
    // Index 0 is the position track, since the fixture passed it before the opacity track with the
    // same tag.
    const pl::Timeline* original = layout->getTimelines(7)[0];
    const pl::Timeline* cloned = copy->getTimelines(7)[0];
    EXPECT_NE(cloned, original);
    // The clone drives the same node as the original but belongs to the copy. Its key frames are
    // new objects with equal values.
    EXPECT_EQ(cloned->getNode(), sprite);
    EXPECT_EQ(cloned->getOwner(), copy);
    ASSERT_EQ(cloned->getFrames().size(), 2u);
    EXPECT_NE(cloned->getFrames()[1], original->getFrames()[1]);
    auto* end = dynamic_cast<const pl::PositionFrame*>(cloned->getFrames()[1]);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->getFrameIndex(), 60);
    EXPECT_EQ(end->getPosition(), pl::Vec2(120, 0));
}

TEST_F(ActionTimelinePlayback, BindingPutsEveryTimelineOfATagOnANode) {
    pl::Node* other = addNode(holder);
    // Moves both tracks of tag 7 at once. The sprite is then driven by nothing and stays at 0,
    // while the other node gets x 60 at frame 30.
    layout->bindNode(7, other);
    layout->gotoFrameAndPause(30);
    EXPECT_NEAR(other->getPositionX(), 60, 1e-3);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 0);
    EXPECT_TRUE(layout->hasTimelines(7));
    EXPECT_FALSE(layout->hasTimelines(8));
    // Binding a tag that has no tracks changes nothing and creates none.
    layout->bindNode(8, sprite);
    EXPECT_TRUE(layout->getTimelines(8).empty());
}

TEST_F(ActionTimelinePlayback, RemovedTimelinesStopDrivingTheirNodes) {
    pl::Timeline* position = layout->getTimelines(7)[0];
    layout->removeTimeline(position);
    EXPECT_EQ(position->getOwner(), nullptr);
    // The opacity track is still there under tag 7, but its first key is at 90, so frame 30 leaves
    // the sprite alone.
    EXPECT_EQ(layout->getTimelines(7).size(), 1u);
    layout->gotoFrameAndPause(30);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 0);
}

TEST_F(ActionTimelinePlayback, ANodeTakenOutOfTheTreeStaysValidForItsTimelines) {
    pl::ActionTimeline* copy = runCopy();
    copy->gotoFrameAndPlay(0, false);
    // The copy runs on the holder, so detaching the sprite does not stop it. The track goes on
    // writing to the sprite and reaches x 60 at frame 30.
    sprite->removeFromParent();
    step(30);
    EXPECT_NEAR(sprite->getPositionX(), 60, 1e-3);
}

} // namespace
