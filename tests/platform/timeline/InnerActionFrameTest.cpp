/*
 * Plays an outer timeline whose key sits on a node with its own timeline, and checks which copy of
 * that inner timeline starts, over which frames, and when it leaves. The fixture builds the outer
 * root, the nested layout and the child its timeline moves; `innerKey` makes the key and
 * `playOuter` puts it in a running outer timeline. Tests then step the director and look at the
 * actions on the nested layout and at the child's x. Since x equals the nested frame number, a
 * position shows directly which nested frame was applied.
 */
#include "platform/timeline/InnerActionFrame.h"
#include "tests/platform/timeline/TimelineTestSupport.h"

#include <string>

namespace {

constexpr int LAYOUT_TAG = 32019;

// A nested layout: a node holding a timeline of its own, which drives its child "inner".
class NestedLayout : public pl::Node, public pl::TimelineHolder {
public:
    // The creating reference goes to the autorelease pool, so the pointer lasts only if something
    // else takes hold of the layout; `SetUp` adds it to `outerRoot` at once.
    static NestedLayout* create() {
        auto* layout = new NestedLayout();
        layout->autorelease();
        return layout;
    }
    // Gives back the reference that `setActionTimeline` took.
    ~NestedLayout() override { pl::releaseAndClear(timeline); }
    pl::ActionTimeline* getActionTimeline() const override { return timeline; }
    // Null is accepted and leaves the layout without a timeline, which
    // `NodesWithoutATimelineAreLeftAlone` relies on.
    void setActionTimeline(pl::ActionTimeline* value) { pl::retainAssign(timeline, value); }

private:
    pl::ActionTimeline* timeline = nullptr;
};

class InnerAction : public TimelineTest {
protected:
    // The base class must run first, because `addNode` without a parent hangs the node in the
    // scene it creates.
    void SetUp() override {
        TimelineTest::SetUp();
        outerRoot = addNode();
        nested = NestedLayout::create();
        outerRoot->addChild(nested);
        inner = addNode(nested);
        // 30 frames moving "inner" one unit per frame, with the range "spin" over all of it
        // and "tail" over its last ten frames.
        pl::ActionTimeline* own = timelineOf(30, {xTrack(1, inner, {{0, 0}, {30, 30}})});
        own->addRange({"spin", 0, 30});
        own->addRange({"tail", 20, 30});
        nested->setActionTimeline(own);
    }

    // A key that picks its frames by range name. A test that wants the key's own start and end
    // must switch `setEnterWithName` off again.
    pl::InnerActionFrame* innerKey(int index, pl::InnerActionFrame::InnerActionType type,
                                   const std::string& name) {
        pl::InnerActionFrame* frame = pl::InnerActionFrame::create();
        frame->setFrameIndex(index);
        frame->setInnerActionType(type);
        frame->setEnterWithName(true);
        frame->setAnimationName(name);
        return frame;
    }

    // The outer layout's copy, `duration` frames long, with `frame` on the nested layout (or
    // on `node`).
    pl::ActionTimeline* playOuter(int duration, pl::InnerActionFrame* frame, bool loop = false,
                                  pl::Node* node = nullptr, int tag = LAYOUT_TAG) {
        // The node defaults to the nested layout; passing another puts the key on a node of a
        // different kind.
        pl::ActionTimeline* outer = timelineOf(duration, {track(5, node ? node : nested, {frame})});
        outer->setTag(tag);
        // By the time this returns, a key at frame 0 has already taken effect, so tests may look
        // for the nested copy without a step.
        outerRoot->runAction(outer);
        outer->gotoFrameAndPlay(0, loop);
        return outer;
    }

    pl::Node* outerRoot = nullptr;
    NestedLayout* nested = nullptr;
    pl::Node* inner = nullptr;
};

// The key at frame 50 of 60 leaves ten outer frames, so "spin" (0 to 30) is cut to end at 10. The
// x of 99 is a marker: it survives the first 49 steps and drops to 0 when frame 50 applies the
// nested start.
TEST_F(InnerAction, PlaysTheNestedRangeCutToWhatIsLeftOfTheOuterTimeline) {
    inner->setPosition(99, 0);
    playOuter(60, innerKey(50, pl::InnerActionFrame::NO_LOOP_ACTION, "spin"));
    step(49);
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(inner->getPositionX(), 99);
    step(1);
    ASSERT_EQ(nested->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(inner->getPositionX(), 0);
    // The key has no tag of its own here, so the copy is looked up under the outer timeline's tag.
    auto* copy = dynamic_cast<pl::ActionTimeline*>(nested->getActionByTag(LAYOUT_TAG));
    ASSERT_NE(copy, nullptr);
    // What runs must be a copy, not the layout's own timeline, which stays as it was for the next
    // start.
    EXPECT_NE(copy, nested->getActionTimeline());
    EXPECT_EQ(copy->getEndFrame(), 10);
    step(10);
    EXPECT_NEAR(inner->getPositionX(), 10, 1e-3);
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(outerRoot->getNumberOfRunningActions(), 0u);
}

// An outer length of 100 leaves room for all 30 nested frames, so the end frames are not cut.
TEST_F(InnerAction, AllAnimationsAndNamedRangesChooseTheNestedFrames) {
    struct Case {
        std::string name;
        int start, end;
    };
    for (const Case& c :
         {Case{pl::InnerActionFrame::ALL_ANIMATIONS, 0, 30}, Case{"tail", 20, 30}}) {
        playOuter(100, innerKey(0, pl::InnerActionFrame::NO_LOOP_ACTION, c.name));
        auto* copy = dynamic_cast<pl::ActionTimeline*>(nested->getActionByTag(LAYOUT_TAG));
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(copy->getStartFrame(), c.start) << c.name;
        EXPECT_EQ(copy->getEndFrame(), c.end) << c.name;
        EXPECT_FALSE(copy->isLooping());
        // Both nodes are emptied, since a copy left over from one case would be found by tag in
        // the next.
        outerRoot->stopAllActions();
        nested->stopAllActions();
    }
}

// With the name switched off, the frames 5 to 15 come from the key itself, and none of the nested
// ranges covers exactly that span.
TEST_F(InnerAction, FramesWithoutANameUseTheirOwnStartAndEnd) {
    pl::InnerActionFrame* frame = innerKey(0, pl::InnerActionFrame::LOOP_ACTION, "");
    frame->setEnterWithName(false);
    frame->setStartFrameIndex(5);
    frame->setEndFrameIndex(15);
    playOuter(100, frame);
    auto* copy = dynamic_cast<pl::ActionTimeline*>(nested->getActionByTag(LAYOUT_TAG));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getStartFrame(), 5);
    EXPECT_EQ(copy->getEndFrame(), 15);
    EXPECT_TRUE(copy->isLooping());
}

// Nested frame 20 puts the child at x = 20 straight away. One step later the action is gone, but
// the position must stay.
TEST_F(InnerAction, SingleFrameShowsThatFrameAndLeaves) {
    pl::InnerActionFrame* frame = innerKey(0, pl::InnerActionFrame::SINGLE_FRAME, "");
    frame->setSingleFrameIndex(20);
    playOuter(60, frame);
    EXPECT_NEAR(inner->getPositionX(), 20, 1e-3);
    step();
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(inner->getPositionX(), 20, 1e-3);
}

// "spni" matches neither "spin" nor "tail". Stepping through all 60 frames shows that nothing
// starts later either.
TEST_F(InnerAction, AnUnknownAnimationNameStartsNothing) {
    playOuter(60, innerKey(0, pl::InnerActionFrame::LOOP_ACTION, "spni"));
    step(60);
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
}

// 200 steps cover ten lengths of the 20-frame outer timeline, so the key at frame 0 comes round
// again and again. Copies must not pile up, and this has to hold even when the outer timeline has
// no valid tag to find the earlier copy by.
TEST_F(InnerAction, LoopingOuterTimelineKeepsOneNestedCopy) {
    for (int tag : {LAYOUT_TAG, pl::Action::INVALID_TAG}) {
        playOuter(20, innerKey(0, pl::InnerActionFrame::LOOP_ACTION, "spin"), true, nullptr, tag);
        step(200);
        EXPECT_EQ(nested->getNumberOfRunningActions(), 1u) << "outer tag " << tag;
        outerRoot->stopAllActions();
        nested->stopAllActions();
    }
}

// A tag set on the key takes the place of the outer timeline's tag, and cloning the key must carry
// it along.
TEST_F(InnerAction, NestedCopiesCarryTheTagSetForThem) {
    pl::InnerActionFrame* frame = innerKey(0, pl::InnerActionFrame::LOOP_ACTION, "spin");
    frame->setInnerActionTag(77);
    playOuter(60, frame);
    EXPECT_NE(nested->getActionByTag(77), nullptr);
    EXPECT_EQ(frame->clone()->getInnerActionTag(), 77);
}

// The first tick lands on frame 40 and the second on 55, so frame 50 is crossed without ever being
// the current frame.
TEST_F(InnerAction, AFramePassedOverInALongTickStillStartsTheNestedCopy) {
    playOuter(60, innerKey(50, pl::InnerActionFrame::NO_LOOP_ACTION, "spin"));
    step(1, 40.0f / 60);
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
    step(1, 15.0f / 60);
    EXPECT_EQ(nested->getNumberOfRunningActions(), 1u);
}

// Built by hand because `playOuter` would start it playing; here the key's frame is reached in a
// paused timeline.
TEST_F(InnerAction, APausedOuterTimelineStartsNoNestedCopy) {
    pl::ActionTimeline* outer = timelineOf(
        60, {track(5, nested, {innerKey(0, pl::InnerActionFrame::LOOP_ACTION, "spin")})});
    outer->gotoFrameAndPause(0);
    step();
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
}

// Two ways to have no timeline: `inner` is a plain node that cannot hold one, and `nested` can but
// has been given null.
TEST_F(InnerAction, NodesWithoutATimelineAreLeftAlone) {
    playOuter(60, innerKey(0, pl::InnerActionFrame::LOOP_ACTION, "spin"), false, inner);
    EXPECT_EQ(inner->getNumberOfRunningActions(), 0u);
    nested->setActionTimeline(nullptr);
    playOuter(60, innerKey(0, pl::InnerActionFrame::LOOP_ACTION, "spin"));
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
}

// The numbers all differ, so a clone that mixed up two fields would show.
TEST_F(InnerAction, CloneKeepsTheKindFieldsAndCommonProperties) {
    pl::InnerActionFrame* frame = innerKey(12, pl::InnerActionFrame::NO_LOOP_ACTION, "tail");
    frame->setStartFrameIndex(3);
    frame->setEndFrameIndex(4);
    frame->setSingleFrameIndex(5);
    frame->setTweenType(7);
    pl::InnerActionFrame* copy = frame->clone();
    EXPECT_EQ(copy->getFrameIndex(), 12);
    EXPECT_EQ(copy->getTweenType(), 7);
    EXPECT_EQ(copy->getInnerActionType(), pl::InnerActionFrame::NO_LOOP_ACTION);
    EXPECT_EQ(copy->getAnimationName(), "tail");
    EXPECT_TRUE(copy->isEnterWithName());
    EXPECT_EQ(copy->getStartFrameIndex(), 3);
    EXPECT_EQ(copy->getEndFrameIndex(), 4);
    EXPECT_EQ(copy->getSingleFrameIndex(), 5);
}

} // namespace
