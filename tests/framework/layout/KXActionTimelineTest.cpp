/*
 * Plays the timelines of layouts read from JSON and checks durations, named ranges, loops, plays
 * on other targets, edits of key frames and timelines nested in one another. A layout keeps one
 * timeline of its own, and a play runs a copy of it under a common tag, on the layout or on a
 * given target. Most tests load n2.json through loadN2, start a play, advance by whole frames with
 * step() and compare positions and opacities with the key frames described at loadN2. Stopping and
 * reference counts are checked on the same copies.
 */
#include "framework/layout/KXActionTimeline.h"
#include "framework/layout/KXLayerJson2x.h"
#include "framework/nodes/KXSprite.h"
#include "framework/nodes/KXSpriteImageView.h"
#include "tests/framework/layout/KXLayoutFixture.h"

#include "platform/engine/Scene.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/ValueFrames.h"

namespace {

class ActionTimeline : public KXLayoutFixture {
protected:
    // The layout N2 in the scene: "s" (key 7) moves 0 -> 120 over frames 0..60 and fades to 100
    // at frame 90, "t" (key 9) moves over frames 100..110; ranges "jump" 30..90, "late"
    // 100..110.
    KXLayerJson* loadN2() {
        KXLayerJson* layout = KXLayerJson::create("n2.json");
        // A file that cannot be read gives null, so callers assert the result before they use it.
        if (layout) {
            scene()->addChild(layout);
        }
        return layout;
    }
};

// Gathers the positions timeline by timeline, then frame by frame, and skips frames of other kinds
// such as opacity. For n2.json the order is "s" at 0 and 60, then "t" at 100 and 110, which the
// expected lists below rely on.
std::vector<pl::Vec2> positionKeys(const KXActionTimeline& timeline) {
    std::vector<pl::Vec2> keys;
    for (pl::Timeline* track : timeline.getTimelines()) {
        for (pl::Frame* frame : track->getFrames()) {
            if (auto* position = dynamic_cast<pl::PositionFrame*>(frame)) {
                keys.push_back(position->getPosition());
            }
        }
    }
    return keys;
}

} // namespace

TEST_F(ActionTimeline, DurationsFollowTheSpeedAndAnAbsentSpeedReadsAsOne) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getActionTimeline(), nullptr);
    // Null and the empty name both mean the whole timeline. At 60 frames a second 2 s are 120
    // frames, and "jump", frames 30 to 90, lasts 1 s. An unknown range has length 0.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 2);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(""), 2);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("jump"), 1);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("nothing"), 0);
    KXLayerJson* noSpeed = KXLayerJson::create("nospeed.json");
    ASSERT_NE(noSpeed, nullptr);
    EXPECT_FLOAT_EQ(noSpeed->getActionTimeline()->getTimeSpeed(), 1);
    EXPECT_FLOAT_EQ(noSpeed->getAnimationDuration(nullptr), 2);
    // Speed divides the length: at 2 the whole takes 1 s and "jump" half a second.
    layout->getActionTimeline()->setTimeSpeed(2);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 1);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("jump"), 0.5f);
}

TEST_F(ActionTimeline, AFileWithoutFramesHasNoTimelineAndPlaysNothing) {
    KXLayerJson* layout = KXLayerJson::create("noanim.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
    // Without a timeline each form of play returns null and leaves the layout as it is, so callers
    // must check the result before they use the copy.
    EXPECT_EQ(layout->playAllAnimation(true, true, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimation("jump", true, true, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimationFramesOnly("jump", true, true, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimationRelative(layout, "jump", true, true, nullptr), nullptr);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 0);
}

TEST_F(ActionTimeline, BuildingShowsFrameZeroAndBindsByAnimationKey) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    // Nothing has been played yet: building alone puts the nodes where frame 0 has them.
    EXPECT_EQ(layout->getSubNode("s")->getPosition(), pl::Vec2(0, 0));
    EXPECT_EQ(layout->getSubNode("t")->getPosition(), pl::Vec2(10, 10));
    KXActionTimeline* timeline = layout->getActionTimeline();
    EXPECT_EQ(timeline->getTag(), KXLayerJson::TIMELINE_ACTION_TAG);
    EXPECT_EQ(timeline->getTimelines(7).front()->getNode(), layout->getSubNode("s"));
    // No node carries key 8. Its timeline is kept all the same, with a null node, so code that
    // walks the timelines must allow for that.
    EXPECT_EQ(timeline->getTimelines(8).front()->getNode(), nullptr);
    // The unknown property has no frames.
    EXPECT_TRUE(timeline->getTimelines(7).back()->getFrames().empty());
    // Frame 0 is applied directly and leaves no action running.
    EXPECT_EQ(layout->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimeline, WholeTimelinePlaysEveryKeyFrame) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    int before = 0;
    // The last argument is called once with the copy, within this call and before a frame is
    // stepped.
    KXActionTimeline* copy =
        layout->playAllAnimation(false, false, nullptr, [&](KXActionTimeline*) { ++before; });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(before, 1);
    // The layout's own timeline is not the one that runs, so it can be copied again for the next
    // play.
    EXPECT_NE(copy, layout->getActionTimeline());
    EXPECT_EQ(copy->getTag(), KXLayerJson::TIMELINE_ACTION_TAG);
    pl::Node* s = layout->getSubNode("s");
    // Frame 60 is the second key of "s". The next 31 frames lead to 91, just past the fade key at
    // 90, and 20 more to 111, past the last key of "t" at 110.
    step(60);
    EXPECT_NEAR(s->getPositionX(), 120, 0.01f);
    step(31);
    EXPECT_EQ(s->getOpacity(), 100);
    step(20);
    EXPECT_NEAR(layout->getSubNode("t")->getPositionX(), 50, 0.01f);
}

TEST_F(ActionTimeline, NamedRangePlaysThenLeavesItsNode) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    int before = 0;
    // An empty name does not reach the callback here, although getAnimationDuration takes it for
    // the whole timeline.
    layout->playAnimation("", false, false, nullptr, [&](KXActionTimeline*) { ++before; });
    EXPECT_EQ(before, 0);
    // Clears whatever the call above may have left, so that the counts below concern "jump" alone.
    layout->stopAllAnimation();
    EXPECT_EQ(layout->getNumberOfRunningActions(), 0u);

    ASSERT_NE(layout->playAnimation("jump", false, false, nullptr, nullptr), nullptr);
    pl::Node* s = layout->getSubNode("s");
    // The play shows the range's first frame at once, before a step: frame 30 lies halfway between
    // 0 at frame 0 and 120 at frame 60, which gives 60.
    EXPECT_NEAR(s->getPositionX(), 60, 0.01f);
    step(30);
    EXPECT_NEAR(s->getPositionX(), 120, 0.01f);
    // At frame 60 the fade towards the key at 90 is still under way.
    EXPECT_NE(s->getOpacity(), 100);
    step(31);
    EXPECT_EQ(s->getOpacity(), 100);
    // The range does not loop, so its copy is gone from the layout soon after its last frame.
    step(2);
    EXPECT_EQ(layout->getNumberOfRunningActions(), 0u);
    // An unknown range still returns a copy, but one that is not playing; null is returned only
    // where there is no timeline or no name to work from.
    EXPECT_EQ(layout->playAnimation("unknown", false, false, nullptr, nullptr)->isPlaying(), false);
}

TEST_F(ActionTimeline, StopOthersStopsRunningCopiesAndTheAnimatedNodes) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    // The first flag is off, so plays add up: the second call leaves the first looping copy
    // running.
    layout->playAllAnimation(false, true, nullptr, nullptr);
    layout->playAllAnimation(false, true, nullptr, nullptr);
    EXPECT_EQ(layout->getNumberOfRunningActions(), 2u);
    pl::Node* s = layout->getSubNode("s");
    // This action runs on the animated node itself and not on the layout. A play that stops the
    // others must clear it too, or it would go on competing for the same node.
    s->runAction(pl::ActionTimeline::create());
    layout->playAnimation("jump", true, false, nullptr, nullptr);
    EXPECT_EQ(layout->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimeline, OnlyFormsKeepTheRangesTimelinesAndFrames) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    pl::Node* s = layout->getSubNode("s");
    pl::Node* t = layout->getSubNode("t");
    // Moves "s" away from its key positions, so a timeline that still drove it would show at once.
    s->setPosition(pl::Vec2(7, 7));
    KXActionTimeline* late = layout->playAnimationOnly("late", false, false, nullptr, nullptr);
    ASSERT_NE(late, nullptr);
    // Of key 7 only the timeline without frames stays.
    ASSERT_EQ(late->getTimelines(7).size(), 1u);
    EXPECT_TRUE(late->getTimelines(7).front()->getFrames().empty());
    // "late" spans frames 100 to 110, so ten steps bring "t" to its last key.
    step(10);
    EXPECT_EQ(s->getPosition(), pl::Vec2(7, 7));
    EXPECT_NEAR(t->getPositionX(), 50, 0.01f);

    // Frame 0 lies outside "jump": only the key at 60 is left, so frame 31 changes nothing.
    KXActionTimeline* frames =
        layout->playAnimationFramesOnly("jump", true, false, nullptr, nullptr);
    ASSERT_NE(frames, nullptr);
    step(1);
    EXPECT_EQ(s->getPosition(), pl::Vec2(7, 7));
    // One frame and 30 more lead from 30 to 61, past the remaining key at 60, which then places
    // the node.
    step(30);
    EXPECT_NEAR(s->getPositionX(), 120, 0.01f);
    // Null names no range to keep, so this form refuses it, whereas the duration query reads null
    // as the whole timeline.
    EXPECT_EQ(layout->playAnimationOnly(nullptr, false, false, nullptr, nullptr), nullptr);
}

TEST_F(ActionTimeline, RelativePlayMovesTheTargetByTheRangesPositions) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    pl::Node* target = pl::Node::create();
    target->setPosition(pl::Vec2(200, 100));
    scene()->addChild(target);
    KXActionTimeline* copy = layout->playAnimationRelative(target, "jump", false, false, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAnimationTarget(), target);
    EXPECT_EQ(target->getNumberOfRunningActions(), 1u);
    // After 30 frames the play is at frame 60, where the key says (120, 0). That is added to the
    // start (200, 100) and gives (320, 100). The key's own value counts, not the way covered since
    // frame 30, which would give 260.
    step(30);
    EXPECT_NEAR(target->getPositionX(), 320, 0.01f);
    EXPECT_NEAR(target->getPositionY(), 100, 0.01f);
    // The layout's own nodes and timeline stay as they were.
    EXPECT_EQ(layout->getSubNode("s")->getPosition(), pl::Vec2(0, 0));
    EXPECT_EQ(positionKeys(*layout->getActionTimeline()).front(), pl::Vec2(0, 0));
}

TEST_F(ActionTimeline, TargetPlayDrivesTheTargetWithTheRemainingTimelines) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    pl::Node* target = pl::Node::create();
    scene()->addChild(target);
    // With a target given, the copy drives that node in place of the nodes bound to the timelines.
    // Only the timelines and frames of the range are left in it, so those of "s" do not interfere.
    layout->playAnimationFramesOnly("late", false, false, target, nullptr);
    step(10);
    // Unlike the relative play, the keys are taken as they stand: the target ends at (50, 20), and
    // "t" itself stays at x 10.
    EXPECT_NEAR(target->getPositionX(), 50, 0.01f);
    EXPECT_NEAR(target->getPositionY(), 20, 0.01f);
    EXPECT_NEAR(layout->getSubNode("t")->getPositionX(), 10, 0.01f);
}

TEST_F(ActionTimeline, StopAllAnimationReachesCopiesRunningOnOtherTargets) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    pl::Node* first = pl::Node::create();
    pl::Node* second = pl::Node::create();
    scene()->addChild(first);
    scene()->addChild(second);
    // Three looping copies run on three different nodes, one of them the layout. The layout has to
    // remember the other two to be able to stop them.
    layout->playAnimationFramesOnly("late", false, true, first, nullptr);
    layout->playAnimationRelative(second, "jump", false, true, nullptr);
    layout->playAllAnimation(false, true, nullptr, nullptr);
    // A target taken off the stage stays valid while the layout may still stop it.
    second->retain();
    // Removal without cleanup leaves the node's actions in place, so there is still a copy to stop
    // on it.
    second->removeFromParentAndCleanup(false);
    second->release();
    step(5);
    layout->stopAllAnimation();
    EXPECT_EQ(first->getActionByTag(KXLayerJson::TIMELINE_ACTION_TAG), nullptr);
    EXPECT_EQ(second->getActionByTag(KXLayerJson::TIMELINE_ACTION_TAG), nullptr);
    EXPECT_EQ(layout->getActionByTag(KXLayerJson::TIMELINE_ACTION_TAG), nullptr);
    // Looking up the tag shows only that the action is gone from the node; the unchanged position
    // after five more frames shows that nothing else drives it.
    pl::Vec2 stopped = first->getPosition();
    step(5);
    EXPECT_EQ(first->getPosition(), stopped);
}

TEST_F(ActionTimeline, CopyTargetsAreLetGoWhenTheirCopiesEndOrTheLayoutIsCleanedUp) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    pl::Node* target = pl::Node::create();
    scene()->addChild(target);
    // Lets a frame pass before the count is read, so that the reference from creation is not
    // mistaken for a lasting one.
    step();
    unsigned int held = target->getReferenceCount();
    layout->playAnimationFramesOnly("late", false, false, target, nullptr);
    EXPECT_GT(target->getReferenceCount(), held);
    // "late" takes 10 frames, so after 20 the copy has ended.
    step(20);
    EXPECT_EQ(target->getActionByTag(KXLayerJson::TIMELINE_ACTION_TAG), nullptr);
    // The next play drops the target whose copy has ended before it takes the new one.
    pl::Node* other = pl::Node::create();
    scene()->addChild(other);
    // This copy loops, so its target must stay held while the ended one is let go.
    layout->playAnimationFramesOnly("late", false, true, other, nullptr);
    EXPECT_EQ(target->getReferenceCount(), held);
    // A copy target that is the layout's own parent would otherwise keep both alive.
    layout->playAnimationFramesOnly("late", false, true, scene(), nullptr);
    // Read while the layout holds the scene as a target. Removal with cleanup must give back
    // exactly one reference.
    unsigned int sceneHeld = scene()->getReferenceCount();
    layout->removeFromParentAndCleanup(true);
    EXPECT_EQ(scene()->getReferenceCount(), sceneHeld - 1);
}

TEST_F(ActionTimeline, TextureFramesLoadFrameworkSpritesThroughTheirOwnLoading) {
    KXLayerJson* layout = KXLayerJson::create("texframe.json");
    ASSERT_NE(layout, nullptr);
    scene()->addChild(layout);
    KXSprite* pic = layout->getSubSprite("pic");
    KXSpriteImageView* view = layout->getSubImageView("view");
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(view, nullptr);
    layout->playAllAnimation(true, false, nullptr, nullptr);
    step(12);
    // Compares only the end of the name, so a folder in front does not matter. The size is tested
    // first because the unsigned subtraction would wrap for a shorter text.
    auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(endsWith(pic->getSpriteFileName(), "img/c.png")) << pic->getSpriteFileName();
    EXPECT_TRUE(pic->isSpriteLoaded());
    EXPECT_EQ(pic->getContentSize(), pl::Size(32, 8));
    EXPECT_TRUE(endsWith(view->getSpriteFileName(), "img/d.png")) << view->getSpriteFileName();
    EXPECT_EQ(view->getContentSize(), pl::Size(8, 8));
}

TEST_F(ActionTimeline, PositionKeyFramesCanBeMoved) {
    KXLayerJson* layout = loadN2();
    ASSERT_NE(layout, nullptr);
    // The edits go to a clone, so the layout's own timeline keeps its keys. Named ranges are
    // copied along.
    KXActionTimeline* copy = layout->getActionTimeline()->clone();
    EXPECT_TRUE(copy->hasRange("jump"));
    copy->setPositionFrameOffset(pl::Vec2(1, 2));
    // The offset is added to each position key: (120, 0) becomes (121, 2) and (50, 20) becomes
    // (51, 22).
    EXPECT_EQ(positionKeys(*copy), (std::vector<pl::Vec2>{{1, 2}, {121, 2}, {1, 2}, {51, 22}}));
    // With a node's name only that node's keys move, and the offset adds to the earlier one: (1,
    // 2) for "t" goes back to (0, 0).
    copy->setPositionFrameOffset("t", pl::Vec2(-1, -2));
    copy->setKeyframePosition(1, pl::Vec2(9, 9));
    // Affects only the final key of the whole timeline: the last key of "s" keeps the (9, 9) set
    // just before.
    copy->setLastKeyframePosition(pl::Vec2(8, 8));
    EXPECT_EQ(positionKeys(*copy), (std::vector<pl::Vec2>{{1, 2}, {9, 9}, {0, 0}, {8, 8}}));
    layout->getSubNode("s")->setPosition(pl::Vec2(4, 5));
    // Without an argument the first key takes the position its node has at this moment, so the
    // node must be placed beforehand.
    copy->setFirstKeyframePosition();
    EXPECT_EQ(positionKeys(*copy).front(), pl::Vec2(4, 5));
}

TEST_F(ActionTimeline, InnerActionFrameStartsTheNestedRangeCutToTheOuterEnd) {
    KXLayerJson* outer = KXLayerJson::create("outer.json");
    ASSERT_NE(outer, nullptr);
    scene()->addChild(outer);
    KXLayerJson* nested = outer->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->getActionTimeline(), nullptr);
    pl::Node* spinner = nested->getSubNode("spinner");
    outer->playAllAnimation(false, false, nullptr, nullptr);
    // The inner action frame sits at outer frame 50: after 49 steps nothing runs on the nested
    // layout, and one more starts its copy.
    step(49);
    EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
    step(1);
    EXPECT_EQ(nested->getNumberOfRunningActions(), 1u);
    // Ten more frames reach outer frame 60. The nested play is cut to what the outer one had left,
    // so the spinner stays at 100 for the 20 frames after that.
    step(10);
    EXPECT_NEAR(spinner->getPositionX(), 100, 0.01f);
    step(20);
    EXPECT_NEAR(spinner->getPositionX(), 100, 0.01f);
}

TEST_F(ActionTimeline, LoopingOuterTimelineKeepsOneNestedCopy) {
    KXLayerJson* outer = KXLayerJson::create("outer.json");
    ASSERT_NE(outer, nullptr);
    scene()->addChild(outer);
    KXLayerJson* nested = outer->getSubLayerJson("nested");
    outer->playAllAnimation(false, true, nullptr, nullptr);
    for (int pass = 0; pass < 5; ++pass) {
        step(60);
        // Each pass enters the inner action frame again. Were the earlier copy left running, the
        // count would grow with the passes.
        EXPECT_LE(nested->getNumberOfRunningActions(), 1u) << pass;
    }
}

TEST_F(ActionTimeline, InnerActionFramesCloneAsTheirOwnKind) {
    KXInnerActionFrame* frame = KXInnerActionFrame::create();
    frame->setInnerActionType(pl::InnerActionFrame::NO_LOOP_ACTION);
    frame->setEnterWithName(true);
    frame->setAnimationName("spin");
    frame->setFrameIndex(50);
    // The clone has the derived type and carries the name, index and kind; losing the type would
    // lose the behaviour of this layout's nested plays.
    KXInnerActionFrame* copy = frame->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAnimationName(), "spin");
    EXPECT_EQ(copy->getFrameIndex(), 50);
    EXPECT_EQ(copy->getInnerActionType(), pl::InnerActionFrame::NO_LOOP_ACTION);
    rapidjson::Document doc;
    // A type that is not known falls back to a single frame, and a missing name to all animations.
    doc.Parse(R"({"FrameIndex": 4, "InnerActionType": "Other", "SingleFrameIndex": 3})");
    // The reader returns the base type, so the cast proves which kind it made.
    auto* read = dynamic_cast<KXInnerActionFrame*>(KXActionTimeline::readInnerActionFrame(doc));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getInnerActionType(), pl::InnerActionFrame::SINGLE_FRAME);
    EXPECT_EQ(read->getAnimationName(), pl::InnerActionFrame::ALL_ANIMATIONS);
    EXPECT_EQ(read->getSingleFrameIndex(), 3);
    EXPECT_EQ(read->getFrameIndex(), 4);
}
