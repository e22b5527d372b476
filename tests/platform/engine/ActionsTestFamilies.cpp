/*
 * Steps a scene frame by frame and checks what actions do to a node's position, scale, rotation,
 * colour and visibility. Two tables hold the plain cases, one for actions that take time and one
 * for instant ones; a loop runs each row on a fresh node and compares what a reader returns with
 * the expected numbers. The other tests cover what a row cannot express: exact end values, zero
 * durations, actions running together, subclasses, removal during a run and refused arguments.
 * Frame counts assume 60 frames a second, so an action of 1 second must be done after 60 steps.
 */
#include "platform/engine/Actions.h"
#include "platform/engine/Flippable.h"
#include "tests/platform/engine/ActionsTestSupport.h"

#include <cmath>

using namespace pl;

namespace {

// An action from a start state, checked after a number of frames counted from the run.
struct TweenCase {
    std::string name;
    std::function<void(Node&)> start;
    // A factory and not a ready action, so that the action is made only after its subject has been
    // put into the start state.
    std::function<Action*()> make;
    Reader read;
    // Frame numbers count from the run and must rise, since the loop steps the difference between
    // neighbours. The last one must reach the action's duration, because the loop then expects no
    // action to be left running.
    std::vector<std::pair<int, std::vector<float>>> checkpoints;
};

void noStart(Node&) {}

// Worked rows: the double jump at frame 15 is a quarter through, which is the middle of its first
// arc, hence x 25 and the full height 40. Rotating from 350 to 10 goes up by 20 and ends on 370,
// not 10; from 0 to 270 it goes down to -90. Tinting blue 250 by 10 would give 260 and is held at
// 255. Each of the two blinks lasts 30 frames and is hidden first, so frame 10 is hidden and frame
// 20 shown.
std::vector<TweenCase> tweenTable() {
    return {
        {"move to",
         [](Node& n) { n.setPosition(0, 0); },
         [] { return MoveTo::create(1, Vec2(100, 50)); },
         positionOf,
         {{30, {50, 25}}, {60, {100, 50}}}},
        {"move by",
         [](Node& n) { n.setPosition(10, 10); },
         [] { return MoveBy::create(2, Vec2(-40, 80)); },
         positionOf,
         {{60, {-10, 50}}, {120, {-30, 90}}}},
        {"jump by: two arcs of 40",
         noStart,
         [] { return JumpBy::create(1, Vec2(100, 0), 40, 2); },
         positionOf,
         {{15, {25, 40}}, {30, {50, 0}}, {60, {100, 0}}}},
        {"jump to",
         noStart,
         [] { return JumpTo::create(1, Vec2(50, 50), 10, 1); },
         positionOf,
         {{30, {25, 35}}, {60, {50, 50}}}},
        {"bezier by: offsets from the start",
         [](Node& n) { n.setPosition(10, 10); },
         [] {
             // The end point comes first, then the two control points. Half way the weights are
             // 1/8 for the end and 3/8 for each control point, giving the offset (50, 75) and,
             // from (10, 10), the position (60, 85).
             return BezierBy::create(1, {{100, 0}, {0, 100}, {100, 100}});
         },
         positionOf,
         {{30, {60, 85}}, {60, {110, 10}}}},
        {"bezier to: absolute points",
         [](Node& n) { n.setPosition(10, 10); },
         [] {
             // The same curve as the row before with the start (10, 10) already added to each
             // point, so both rows expect the same checkpoints.
             return BezierTo::create(1, {{110, 10}, {10, 110}, {110, 110}});
         },
         positionOf,
         {{30, {60, 85}}, {60, {110, 10}}}},
        {"cardinal spline by: steps to its first point at once",
         noStart,
         [] {
             // The points are offsets from the start, and the first is not taken as zero: the node
             // drops to y -10 at once. Frame 15 is the middle of the first of two segments. With
             // the end point doubled, y is (10 - 90 - 90 - 90) / 16 = -16.25, a dip below the
             // straight line between the points.
             return CardinalSplineBy::create(1, {{0, -10}, {100, -10}, {100, 90}}, 0);
         },
         positionOf,
         {{1, {1.83f, -10.054f}}, {15, {50, -16.25f}}, {60, {100, 90}}}},
        {"cardinal spline to",
         [](Node& n) { n.setPosition(50, 50); },
         [] {
             // The node already stands on the first point, so there is no jump here, and half way
             // it is at the midpoint, x 100.
             return CardinalSplineTo::create(1, {{50, 50}, {150, 50}}, 1);
         },
         positionOf,
         {{30, {100, 50}}, {60, {150, 50}}}},
        {"scale to one value",
         noStart,
         [] { return ScaleTo::create(1, 2); },
         scaleOf,
         {{30, {1.5f, 1.5f}}, {60, {2, 2}}}},
        {"scale to two values",
         noStart,
         [] { return ScaleTo::create(1, 3, 0.5f); },
         scaleOf,
         {{30, {2, 0.75f}}, {60, {3, 0.5f}}}},
        {"scale by multiplies",
         [](Node& n) { n.setScale(3); },
         [] { return ScaleBy::create(1, 2); },
         scaleOf,
         {{30, {4.5f, 4.5f}}, {60, {6, 6}}}},
        {"rotate to",
         noStart,
         [] { return RotateTo::create(1, 90); },
         rotationOf,
         {{30, {45, 45}}, {60, {90, 90}}}},
        {"rotate to takes the shorter way up",
         [](Node& n) { n.setRotation(350); },
         [] { return RotateTo::create(1, 10); },
         rotationOf,
         {{30, {360, 360}}, {60, {370, 370}}}},
        {"rotate to takes the shorter way down",
         noStart,
         [] { return RotateTo::create(1, 270); },
         rotationOf,
         {{30, {-45, -45}}, {60, {-90, -90}}}},
        {"rotate to, both parts",
         noStart,
         [] { return RotateTo::create(1, 30, 60); },
         rotationOf,
         {{30, {15, 30}}, {60, {30, 60}}}},
        {"rotate by turns the full angle",
         [](Node& n) { n.setRotation(10); },
         [] { return RotateBy::create(1, 720); },
         rotationOf,
         {{30, {370, 370}}, {60, {730, 730}}}},
        {"rotate by, both parts",
         noStart,
         [] { return RotateBy::create(1, 90, -90); },
         rotationOf,
         {{30, {45, -45}}, {60, {90, -90}}}},
        {"skew to",
         noStart,
         [] { return SkewTo::create(1, 20, -10); },
         skewOf,
         {{30, {10, -5}}, {60, {20, -10}}}},
        {"skew by",
         [](Node& n) {
             // Starting from 5 and not 0 tells a relative skew from an absolute one: 5 + 10 / 2 =
             // 10 half way and 15 at the end.
             n.setSkewX(5);
             n.setSkewY(5);
         },
         [] { return SkewBy::create(1, 10, 10); },
         skewOf,
         {{30, {10, 10}}, {60, {15, 15}}}},
        {"fade to",
         noStart,
         [] { return FadeTo::create(1, 55); },
         opacityOf,
         {{30, {155}}, {60, {55}}}},
        {"fade out",
         [](Node& n) { n.setOpacity(200); },
         [] { return FadeOut::create(1); },
         opacityOf,
         {{30, {100}}, {60, {0}}}},
        {"fade in",
         [](Node& n) { n.setOpacity(0); },
         [] { return FadeIn::create(0.5f); },
         opacityOf,
         {{10, {85}}, {30, {255}}}},
        {"tint to",
         [](Node& n) { n.setColor(Color3B(100, 0, 50)); },
         [] { return TintTo::create(1, Color3B(200, 100, 250)); },
         colorOf,
         {{30, {150, 50, 150}}, {60, {200, 100, 250}}}},
        {"tint by holds channels within 0..255",
         [](Node& n) { n.setColor(Color3B(200, 200, 250)); },
         [] { return TintBy::create(1, -100, 50, 10); },
         colorOf,
         {{30, {150, 225, 255}}, {60, {100, 250, 255}}}},
        {"blink twice, visible again at the end",
         noStart,
         [] { return Blink::create(1, 2); },
         visibilityOf,
         {{10, {0}}, {20, {1}}, {40, {0}}, {50, {1}}, {60, {1}}}},
        {"blink from hidden ends hidden",
         [](Node& n) { n.setVisible(false); },
         [] { return Blink::create(1, 2); },
         visibilityOf,
         {{20, {1}}, {60, {0}}}},
    };
}

} // namespace

TEST_F(ActionsTest, EachIntervalActionFollowsItsPath) {
    for (const TweenCase& c : tweenTable()) {
        Node* subject = Node::create();
        scene()->addChild(subject);
        c.start(*subject);
        subject->runAction(c.make());
        int done = 0;
        for (const auto& [frames, expected] : c.checkpoints) {
            // Only the frames since the last checkpoint are run: for checkpoints 30 and 60 that is
            // 30 and then 30 again.
            step(frames - done);
            done = frames;
            // The tolerance covers float rounding as well as expected values that are themselves
            // rounded, such as 1.83 on the spline.
            expectValues(c.read(*subject), expected, 0.02f,
                         c.name + " after " + std::to_string(frames) + " frames");
        }
        EXPECT_EQ(subject->getNumberOfRunningActions(), 0u) << c.name << " has not finished";
        subject->removeFromParent();
    }
}

// Asks for equality at the end, not nearness. Adding the full delta to the start can miss the
// target by a rounding error in float, so uneven numbers are used here that would show such a
// miss. The three actions on one node change different values and do not disturb each other.
TEST_F(ActionsTest, IntervalActionsEndExactlyOnTheirEndValues) {
    node->setPosition(3.1f, 4.7f);
    node->runAction(MoveTo::create(0.7f, Vec2(123.3f, -7.9f)));
    Node* other = Node::create();
    scene()->addChild(other);
    other->setPosition(0.3f, 11.1f);
    // The first point, (17.7, 0.1), is the end of the curve and therefore the position expected
    // below.
    other->runAction(BezierTo::create(0.5f, {{17.7f, 0.1f}, {5.5f, 6.6f}, {1.9f, 2.3f}}));
    node->runAction(ScaleTo::create(0.3f, 0.35f));
    node->runAction(FadeTo::create(0.45f, 17));
    // 42 frames are 0.7 s, the longest of the four durations, so the shorter actions have been
    // over for some frames and must have left their end values alone.
    step(42);
    EXPECT_EQ(node->getPosition(), Vec2(123.3f, -7.9f));
    EXPECT_EQ(other->getPosition(), Vec2(17.7f, 0.1f));
    EXPECT_EQ(node->getScale(), 0.35f);
    EXPECT_EQ(node->getOpacity(), 17);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// 0.5 s are 30 frames. The delay must still run after 29 and be gone after the 30th, so the first
// frame after the run counts in full.
TEST_F(ActionsTest, DelayWaitsItsDurationCountedFromTheFirstFrame) {
    node->runAction(DelayTime::create(0.5f));
    step(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ZeroDurationActionsFinishInTheirFirstFrame) {
    node->runAction(MoveTo::create(0, Vec2(5, 6)));
    node->runAction(FadeOut::create(0));
    node->runAction(DelayTime::create(0));
    // A negative duration behaves like zero: the whole turn of 30 degrees happens in the first
    // frame.
    node->runAction(RotateBy::create(-1, 30));
    step(1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getRotation(), 30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Both actions write the same position. Half way the move contributes (50, 0) and the arc (0, 40),
// which must add up to (50, 40); an action that wrote its own absolute position would wipe out the
// other's share.
TEST_F(ActionsTest, ByMovesRunTogetherAddUp) {
    node->runAction(
        Spawn::create(MoveBy::create(1, Vec2(100, 0)), JumpBy::create(1, Vec2(0, 0), 40, 1)));
    step(30);
    expectValues(positionOf(*node), {50, 40}, 0.02f, "half way");
    step(30);
    expectValues(positionOf(*node), {100, 0}, 1e-4f, "end");
}

namespace {

// A throw along a parabola, made as a move-by subclass that places the target itself.
class Parabola : public MoveBy {
public:
    // The progress list belongs to the caller and must live as long as the action can still be
    // updated. The result of the base initialiser goes to finishCreate, so bad arguments are
    // handled there.
    static Parabola* create(float seconds, const Vec2& offset, std::vector<float>* seen) {
        auto* action = new Parabola();
        action->seen = seen;
        return finishCreate(action, action->initWithOffset(seconds, offset));
    }
    // Replaces the base class's step, relying on the start position and delta that the base keeps.
    // At t 0.5 with start (10, 0) and delta (60, 0), x is 10 + 30 = 40 and y is 100 * 0.5 * 0.5 =
    // 25.
    void update(float t) override {
        seen->push_back(t);
        getTarget()->setPosition(startPosition + delta * t + Vec2(0, 100 * t * (1 - t)));
        // Adds to the current rotation on purpose of counting: the final angle is 15 times the
        // number of updates.
        getTarget()->setRotation(getTarget()->getRotation() + 15);
    }

private:
    std::vector<float>* seen = nullptr;
};

} // namespace

// 0.1 s are 6 frames, so the progress runs from 1/6 to 1 and the action is not updated with 0 at
// the start. Six updates also turn the node by 6 * 15 = 90 degrees.
TEST_F(ActionsTest, MoveBySubclassSeesTheStartPositionAndEveryProgress) {
    std::vector<float> seen;
    node->setPosition(10, 0);
    node->runAction(Parabola::create(0.1f, Vec2(60, 0), &seen));
    step(3);
    expectValues(positionOf(*node), {40, 25}, 0.01f, "half way");
    step(5);
    // Eight frames were stepped but only six updates may be recorded: none follows the one with
    // progress 1. The assertion also guards the element accesses below.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_NEAR(seen[0], 1.0f / 6, 1e-5);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(70, 0));
    EXPECT_EQ(node->getRotation(), 90);
}

namespace {

// A node that can be mirrored, as sprites are.
class FlippableNode : public Node, public Flippable {
public:
    // Follows the create pattern of the nodes: initialise, then autorelease. The caller does not
    // own the result and has to add it to a parent or retain it to keep it.
    static FlippableNode* create() {
        auto* n = new FlippableNode();
        n->init();
        n->autorelease();
        return n;
    }
    void setFlippedX(bool on) override { flippedX = on; }
    void setFlippedY(bool on) override { flippedY = on; }
    bool isFlippedX() const override { return flippedX; }
    bool isFlippedY() const override { return flippedY; }

private:
    bool flippedX = false;
    bool flippedY = false;
};

// Needs no frame numbers, unlike the timed cases, because the effect is due after a single frame.
struct InstantCase {
    std::string name;
    std::function<void(Node&)> start;
    std::function<Action*()> make;
    Reader read;
    std::vector<float> expected;
};

// The cast to a reference throws std::bad_cast for any other kind of node, so this reader fits
// only subjects made by FlippableNode::create.
std::vector<float> flipsOf(const Node& n) {
    const auto& flip = dynamic_cast<const FlippableNode&>(n);
    return {flip.isFlippedX() ? 1.0f : 0.0f, flip.isFlippedY() ? 1.0f : 0.0f};
}

// The toggle is tried from both states, so an action that simply showed or hid the node would fail
// one of the rows. The last row starts mirrored and runs the reverse of a flip to true, which must
// set false and give {0, 0}.
std::vector<InstantCase> instantTable() {
    auto hidden = [](Node& n) { n.setVisible(false); };
    return {
        {"show", hidden, [] { return Show::create(); }, visibilityOf, {1}},
        {"hide", noStart, [] { return Hide::create(); }, visibilityOf, {0}},
        {"toggle from shown",
         noStart,
         [] { return ToggleVisibility::create(); },
         visibilityOf,
         {0}},
        {"toggle from hidden",
         hidden,
         [] { return ToggleVisibility::create(); },
         visibilityOf,
         {1}},
        {"place", noStart, [] { return Place::create(Vec2(7, 8)); }, positionOf, {7, 8}},
        {"flip x", noStart, [] { return FlipX::create(true); }, flipsOf, {1, 0}},
        {"flip y", noStart, [] { return FlipY::create(true); }, flipsOf, {0, 1}},
        {"flip x back",
         [](Node& n) { dynamic_cast<FlippableNode&>(n).setFlippedX(true); },
         [] { return FlipX::create(true)->reverse(); },
         flipsOf,
         {0, 0}},
    };
}

} // namespace

TEST_F(ActionsTest, EachInstantActionAppliesInItsFirstFrame) {
    for (const InstantCase& c : instantTable()) {
        // A flippable node serves the whole table, since the flip rows cast their subject to it.
        Node* subject = FlippableNode::create();
        scene()->addChild(subject);
        c.start(*subject);
        subject->runAction(c.make());
        step(1);
        // Tolerance 0, as nothing is interpolated here.
        expectValues(c.read(*subject), c.expected, 0, c.name);
        EXPECT_EQ(subject->getNumberOfRunningActions(), 0u) << c.name;
        subject->removeFromParent();
    }
}

// The fixture's node is a plain Node without the Flippable interface. The action must still
// finish, so that it does not stay on the node, and report the problem in the log.
TEST_F(ActionsTest, FlipOnANodeThatCannotBeFlippedLeavesItAndLogs) {
    node->runAction(FlipX::create(true));
    step(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(LogCapture::contains("flip on a node that cannot be flipped"));
}

TEST_F(ActionsTest, CallFunctionCallsOnceWithOrWithoutTheTarget) {
    int calls = 0;
    Node* seen = nullptr;
    node->runAction(CallFunc::create([&] { ++calls; }));
    // The lambda's parameter list selects the overload: one that takes a Node* cannot be turned
    // into a function without arguments.
    node->runAction(CallFunc::create([&](Node* n) { seen = n; }));
    // Three frames, so that a function called again in a later frame would show as a count above
    // 1.
    step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, node);
}

TEST_F(ActionsTest, RemoveSelfRemovesWithCleanUp) {
    // Keeps the node alive for the checks after its removal, since the scene gives up its
    // reference then. The release at the end balances it.
    node->retain();
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(RemoveSelf::create());
    step(1);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    step(1);
    // The move ran before the removal in the first frame and covered 100 / 60, about 1.67. The
    // second step must add nothing, because the removal stopped the move.
    EXPECT_NEAR(node->getPositionX(), 100.0f / 60, 1e-4);
    node->release();
}

TEST_F(ActionsTest, RemoveSelfWithoutCleanUpKeepsTheOtherActions) {
    node->retain();
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    node->runAction(RemoveSelf::create(false));
    step(1);
    EXPECT_EQ(node->getParent(), nullptr);
    // The one left is the move; the removal itself has finished.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene()->addChild(node);
    step(1);
    // The move covers 1 unit a frame. One frame before the removal and one after the return to the
    // scene make 2, so it resumes where it stood and does not start anew.
    EXPECT_NEAR(node->getPositionX(), 2, 1e-4);
    node->release();
}

namespace {

// An instant action written as the framework writes its own: only the apply step.
class SetTag : public ActionInstant {
public:
    static SetTag* create(int value) {
        auto* action = new SetTag();
        action->value = value;
        return finishCreate(action, true);
    }
    // Ignores the progress value: for an instant action the call itself is the effect.
    void update(float) override { getTarget()->setTag(value); }

private:
    int value = 0;
};

} // namespace

// A subclass that overrides neither clone nor reverse gets null from both, yet a sequence must
// still run it, so building a sequence may not depend on copies. The delay of 0.1 s ends in frame
// 6 and the tag is set in that same frame.
TEST_F(ActionsTest, InstantSubclassWithoutCopyOrReverseRunsInComposites) {
    SetTag* setTag = SetTag::create(42);
    EXPECT_EQ(setTag->clone(), nullptr);
    EXPECT_EQ(setTag->reverse(), nullptr);
    node->runAction(Sequence::create(DelayTime::create(0.1f), setTag));
    step(6);
    EXPECT_EQ(node->getTag(), 42);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, BlinkStoppedEarlyGivesBackTheVisibility) {
    node->runAction(Blink::create(1, 2));
    step(10);
    // Frame 10 lies in the hidden half of the first blink. Without this assertion the check after
    // the stop could pass although nothing had been hidden.
    ASSERT_FALSE(node->isVisible());
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

// Has no fixture, as no scene is needed, and so starts and stops the log capture itself.
TEST(ActionFactories, BadArgumentsGiveNull) {
    LogCapture::start();
    // A valid inner action, so that where it is passed on, a null result can only come from the
    // other argument.
    auto* move = MoveBy::create(1, Vec2(1, 1));
    // The factories return different types; the common base pointer lets them share one table.
    std::vector<std::pair<std::string, Ref*>> made = {
        {"move with no duration", MoveBy::create(NAN, Vec2(1, 1))},
        {"move to infinity", MoveTo::create(1, Vec2(INFINITY, 0))},
        {"delay of no number", DelayTime::create(NAN)},
        {"scale to no number", ScaleTo::create(1, NAN)},
        {"blink without blinks", Blink::create(1, 0)},
        {"negative jumps", JumpBy::create(1, Vec2(1, 1), 10, -1)},
        {"spline without points", CardinalSplineBy::create(1, {}, 0)},
        {"call without a function", CallFunc::create(std::function<void()>())},
        {"empty sequence", Sequence::create(std::vector<FiniteTimeAction*>{})},
        {"sequence with a null", Sequence::create({move, nullptr})},
        {"empty spawn", Spawn::create(std::vector<FiniteTimeAction*>{})},
        {"repeat of nothing", Repeat::create(nullptr, 2)},
        {"repeat no times", Repeat::create(move, 0)},
        {"forever of nothing", RepeatForever::create(nullptr)},
        {"speed of nothing", Speed::create(nullptr, 1)},
        {"infinite speed", Speed::create(move, INFINITY)},
        {"targeted without a node", TargetedAction::create(nullptr, move)},
        {"ease of nothing", EaseSineIn::create(nullptr)},
        {"ease in of rate 0", EaseIn::create(move, 0)},
        {"ease out of no rate", EaseOut::create(move, NAN)},
        {"elastic of period 0", EaseElasticOut::create(move, 0)},
    };
    for (const auto& [name, object] : made) {
        EXPECT_EQ(object, nullptr) << name;
    }
    // Each refusal must leave at least one log entry. More are allowed, hence the comparison with
    // "at least".
    EXPECT_GE(LogCapture::entries().size(), made.size());
    LogCapture::stop();
}
