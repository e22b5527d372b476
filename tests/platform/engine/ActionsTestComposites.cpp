/*
 * Checks how composite actions such as sequences, spawns, repeats, eases and speeds pass time to
 * their children, and how the action manager starts, pauses, stops and releases actions. A test
 * builds an action tree, hands it to a node with runAction, advances the clock with step and
 * compares the node's values at chosen frames. step takes a number of frames and, optionally, the
 * seconds each one lasts; without the second argument the expectations count 60 frames to a
 * second.
 */
#include "platform/engine/ActionManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "tests/platform/engine/ActionsTestSupport.h"

#include <deque>

using namespace pl;

namespace {

// A delay whose length is drawn anew each time it starts, here from a scripted list.
class ScriptedDelay : public DelayTime {
public:
    static ScriptedDelay* create(std::deque<float>* lengths) {
        auto* action = new ScriptedDelay();
        action->lengths = lengths;
        // The length of 0 only stands until the first start, so a composite that holds this action
        // cannot rely on a duration read at creation.
        return finishCreate(action, action->initWithDuration(0));
    }
    void startWithTarget(Node* node) override {
        // The new length is set before the base class starts, so that the run which begins here
        // already uses it. One entry is taken per start, and the list must not be empty, since
        // front on an empty deque is undefined.
        setDuration(lengths->front());
        lengths->pop_front();
        DelayTime::startWithTarget(node);
    }

private:
    // Borrowed from the test, which keeps the deque alive while the action can still start.
    // Because entries are removed as they are used, what is left in it belongs to later starts.
    std::deque<float>* lengths = nullptr;
};

// Counts its destruction.
class Probe : public ActionInstant {
public:
    static Probe* create(int* destroyed) {
        auto* action = new Probe();
        action->destroyed = destroyed;
        return finishCreate(action, true);
    }
    // Writes through a borrowed pointer, so the test's counter has to outlive the action.
    ~Probe() override { ++*destroyed; }

private:
    int* destroyed = nullptr;
};

} // namespace

TEST_F(ActionsTest, SequenceOfInstantAndIntervalActionsHitsExactValues) {
    std::vector<std::string> log;
    node->setPosition(9, 9);
    node->runAction(Sequence::create(
        Place::create(Vec2(0.1f, 0.2f)), MoveBy::create(0.5f, Vec2(100, 0)), Hide::create(),
        DelayTime::create(0.25f), Show::create(), MoveTo::create(0.25f, Vec2(-3.3f, 7.7f)),
        CallFunc::create([&] { log.push_back("called"); })));
    step(1);
    // Place has already acted in this frame, and the move has covered 1 of its 30 frames, which is
    // 100/30 from the placed position.
    expectValues(positionOf(*node), {0.1f + 100.0f / 30, 0.2f}, 1e-4f, "first frame");
    step(29);
    // Frame 30 ends the move at its exact target, and Hide runs in that same frame because it
    // takes no time.
    EXPECT_EQ(node->getPosition(), Vec2(0.1f, 0.2f) + Vec2(100, 0));
    EXPECT_FALSE(node->isVisible());
    // The delay of 0.25 s is 15 frames, so Show runs at frame 45. The last move needs 15 more, and
    // the call follows it at frame 60.
    step(15);
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(log.empty());
    step(15);
    EXPECT_EQ(node->getPosition(), Vec2(-3.3f, 7.7f));
    EXPECT_EQ(log, std::vector<std::string>{"called"});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, OneLongStepFinishesEveryChildItCrossesInOrder) {
    std::vector<std::string> log;
    // Builds a call that logs its name with the node's x at that moment. The cast to int cuts off
    // decimals, so a child that stopped at 9.99 would be logged as 9; the expected a@10 needs the
    // finished child to be at its end value before the next one runs.
    auto record = [&](const char* name) {
        return CallFunc::create([&log, name, this] {
            log.push_back(name + std::string("@") + std::to_string(int(node->getPositionX())));
        });
    };
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), record("a"),
                                     MoveBy::create(0.1f, Vec2(10, 0)), record("b"),
                                     MoveBy::create(0.1f, Vec2(10, 0))));
    // One step of 0.25 s finishes two moves of 0.1 s, runs the call after each, and leaves 0.05 s
    // for the third, which is half of it: 10 + 10 + 5 = 25.
    step(1, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"a@10", "b@20"}));
    EXPECT_NEAR(node->getPositionX(), 25, 1e-4);
    step(1, 0.1f);
    EXPECT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, TimeLeftOverInAChildGoesToTheNext) {
    node->runAction(Sequence::create(DelayTime::create(0.05f), MoveBy::create(1, Vec2(60, 0))));
    // The delay uses 0.05 s of the 0.1 s step. The other 0.05 s goes to the move at 60 units a
    // second, which gives 3.
    step(1, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 3, 1e-4);
}

TEST_F(ActionsTest, SequenceOfActionsThatTakeNoTimeEndsInItsFirstFrame) {
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++calls; }),
                                     MoveTo::create(0, Vec2(5, 5))));
    // With a total duration of 0 there is no progress to divide by, yet each child must still act
    // once and the sequence must end.
    step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    Spawn* spawn = Spawn::create(MoveBy::create(1, Vec2(100, 0)), FadeTo::create(0.5f, 0),
                                 RotateBy::create(2, 90));
    node->runAction(spawn);
    EXPECT_EQ(spawn->getDuration(), 2);
    // After 0.5 s the move is halfway, the fade has just ended and the rotation is a quarter done:
    // 90 * 0.5 / 2 = 22.5. The shorter children then keep their end values while the rotation goes
    // on.
    step(30);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getRotation(), 22.5f, 1e-3);
    step(90);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getRotation(), 90);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRestartsItsActionEachRun) {
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })),
        3));
    // 45 frames are 0.75 s, or one and a half runs of 0.5 s: x is 10 + 5, and only the first run
    // has reached its call.
    step(45);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
    EXPECT_EQ(calls, 1);
    step(45);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatOfTheForeverCountNeverEnds) {
    // This count is one below the largest 32-bit unsigned value, and Repeat treats it as endless
    // and not as a number of runs.
    Repeat* repeat = Repeat::create(MoveBy::create(0.1f, Vec2(1, 0)), 4294967294u);
    EXPECT_TRUE(repeat->isForever());
    node->runAction(repeat);
    step(600);
    // 600 frames are 10 s, or 100 runs of 0.1 s that each add 1. The rounding of many short runs
    // may add up, hence the wider tolerance.
    EXPECT_NEAR(node->getPositionX(), 100, 1e-2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatForeverCarriesTimeOverIntoTheNextRun) {
    node->runAction(RepeatForever::create(MoveBy::create(0.25f, Vec2(4, 0))));
    step(1, 0.35f);
    // 0.35 s is 1.4 runs of 0.25 s, and 1.4 * 4 = 5.6. Dropping the 0.1 s left after the first run
    // would give 4.
    EXPECT_NEAR(node->getPositionX(), 5.6f, 1e-4);
    step(9, 0.35f);
    // Ten steps make 3.5 s, or 14 runs, and 14 * 4 = 56, so no time is lost over repeated carries.
    EXPECT_NEAR(node->getPositionX(), 56, 1e-3);
}

TEST_F(ActionsTest, RepeatsOfActionsThatTakeNoTime) {
    int counted = 0;
    int endless = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++counted; }), 3));
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++endless; })));
    step(1);
    // A counted repeat of an instant action does all its runs in one frame. The endless one does a
    // single run per frame, since trying to use up the frame's time with runs of no length would
    // never finish.
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(endless, 1);
    step(4);
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(endless, 5);
}

TEST_F(ActionsTest, RandomDelayIsDrawnAgainEachTimeItStarts) {
    std::deque<float> lengths = {0.2f, 0.5f, 0.1f, 0.3f};
    int frame = 0;
    std::vector<int> calls;
    // Counts the frame before stepping, so that a call made during the step records the number of
    // the frame being run.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            step(1);
        }
    };
    Sequence* waitThenCall = Sequence::create(ScriptedDelay::create(&lengths),
                                              CallFunc::create([&] { calls.push_back(frame); }));
    // The test runs this sequence again after the Repeat has finished and let go of it, so it
    // holds a reference of its own until the end.
    waitThenCall->retain();
    node->runAction(Repeat::create(waitThenCall, 2));
    frames(60);
    // The first delay of 0.2 s is 12 frames and the second of 0.5 s is 30, so the calls fall on
    // frames 12 and 42.
    EXPECT_EQ(calls, (std::vector<int>{12, 42}));
    // The same sequence run twice more waits two further lengths.
    calls.clear();
    frame = 0;
    node->runAction(waitThenCall);
    frames(10);
    node->runAction(waitThenCall);
    frames(30);
    // The delay of 0.1 s ends at frame 6. The second run starts after frame 10 and waits 0.3 s, or
    // 18 frames, which gives 28.
    EXPECT_EQ(calls, (std::vector<int>{6, 28}));
    waitThenCall->release();
}

TEST_F(ActionsTest, SpeedScalesStepsAndMayBeChangedWhileRunning) {
    Speed* speed = Speed::create(MoveBy::create(1, Vec2(100, 0)), 1);
    speed->setTag(100);
    node->runAction(speed);
    step(15);
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    // The new speed applies from here on without touching the progress made: 15 frames at speed 1
    // gave 25, and 15 at speed 2 add 50.
    static_cast<Speed*>(node->getActionByTag(100))->setSpeed(2);
    step(15);
    EXPECT_NEAR(node->getPositionX(), 75, 1e-3);
    EXPECT_EQ(speed->getSpeed(), 2);
    // The last 25 units take 7.5 frames at speed 2, so the eighth frame ends the move, and the
    // overshoot must not carry x past 100.
    step(8);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, TargetedActionMovesAnotherNode) {
    Node* other = Node::create();
    scene()->addChild(other);
    node->runAction(
        Sequence::create(TargetedAction::create(other, MoveTo::create(0.5f, Vec2(8, 9))),
                         MoveTo::create(0.5f, Vec2(1, 1))));
    step(30);
    EXPECT_EQ(other->getPosition(), Vec2(8, 9));
    // The sequence runs on node, but its first child moves only other, so node has not left its
    // start yet.
    expectValues(positionOf(*node), {0, 0}, 1e-6f, "waiting for its turn");
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(1, 1));
}

namespace {

// One row of the reverse test. make builds a new action at each call, since actions are reference
// counted objects with running state, and read picks the node values to compare.
struct ReverseCase {
    std::string name;
    std::function<FiniteTimeAction*()> make;
    Reader read;
};

std::vector<ReverseCase> reverseTable() {
    // Joins position, scale, rotation, skew, opacity and color into one list, so a row also fails
    // when its action disturbs a value it has no business changing.
    auto all = [](const Node& n) {
        std::vector<float> v = positionOf(n);
        for (const Reader& r : {Reader(scaleOf), Reader(rotationOf), Reader(skewOf),
                                Reader(opacityOf), Reader(colorOf)}) {
            for (float x : r(n)) {
                v.push_back(x);
            }
        }
        return v;
    };
    return {
        {"move by", [] { return MoveBy::create(0.5f, Vec2(30, -20)); }, all},
        {"jump by", [] { return JumpBy::create(0.5f, Vec2(30, 0), 20, 2); }, all},
        {"bezier by",
         [] {
             return BezierBy::create(0.5f, {{40, 0}, {0, 30}, {40, 30}});
         },
         all},
        {"cardinal spline by",
         [] {
             return CardinalSplineBy::create(0.5f, {{0, 0}, {20, 10}, {40, -5}}, 0);
         },
         all},
        {"scale by", [] { return ScaleBy::create(0.5f, 2, 4); }, all},
        {"rotate by", [] { return RotateBy::create(0.5f, 400, 30); }, all},
        {"skew by", [] { return SkewBy::create(0.5f, 10, -20); }, all},
        {"tint by", [] { return TintBy::create(0.5f, -100, -50, -10); }, all},
        {"fade out then in", [] { return FadeOut::create(0.5f); }, all},
        {"sequence",
         [] {
             return Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), ScaleBy::create(0.25f, 2));
         },
         all},
        {"spawn",
         [] {
             return Spawn::create(MoveBy::create(0.25f, Vec2(10, 0)), RotateBy::create(0.5f, 45));
         },
         all},
        {"repeat", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(3, 4)), 3); }, all},
        {"ease", [] { return EaseBackOut::create(MoveBy::create(0.5f, Vec2(10, 20))); }, all},
    };
}

} // namespace

TEST_F(ActionsTest, ReverseBringsTheNodeBackToItsStart) {
    for (const ReverseCase& c : reverseTable()) {
        Node* subject = Node::create();
        scene()->addChild(subject);
        subject->setPosition(5, 5);
        // Starting at 200 leaves room for the tint row, which lowers the channels to 100, 150 and
        // 190; clamping at 0 would lose the amount that the reverse has to add back.
        subject->setColor(Color3B(200, 200, 200));
        std::vector<float> before = c.read(*subject);
        FiniteTimeAction* forward = c.make();
        // The reverse is made before forward has run, so it can depend only on the action's own
        // settings and not on the node.
        FiniteTimeAction* back = forward->reverse();
        ASSERT_NE(back, nullptr) << c.name;
        subject->runAction(Sequence::create(forward, back));
        // The longest row, the repeat, takes 0.3 s each way, or 36 frames, and rows of 0.5 s each
        // way take 60; the extra frame absorbs rounding in the summed time.
        step(61);
        EXPECT_EQ(subject->getNumberOfRunningActions(), 0u) << c.name;
        expectValues(c.read(*subject), before, 0.01f, c.name);
        subject->removeFromParent();
    }
}

TEST_F(ActionsTest, AbsoluteActionsHaveNoReverseAndCompositesFollowTheirChildren) {
    // An action with an absolute target does not know where the node was before it, so it returns
    // null.
    EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(Place::create(Vec2(1, 1))->reverse(), nullptr);
    // A single child without a reverse makes the whole sequence return null, and not a sequence
    // with that child left out.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2(1, 1)), FadeTo::create(1, 3))->reverse(),
              nullptr);
    EXPECT_NE(Sequence::create(MoveBy::create(1, Vec2(1, 1)), Show::create())->reverse(), nullptr);
}

TEST_F(ActionsTest, CloneRunsLikeTheOriginal) {
    Sequence* original = Sequence::create(
        Spawn::create(MoveTo::create(0.5f, Vec2(50, 0)), FadeTo::create(0.5f, 100)),
        Repeat::create(JumpBy::create(0.25f, Vec2(10, 0), 5, 1), 2),
        EaseSineIn::create(RotateBy::create(0.5f, 90)));
    Node* other = Node::create();
    scene()->addChild(other);
    node->runAction(original);
    // The clone is taken after the original was started but before any step, and has to run with
    // state of its own.
    other->runAction(original->clone());
    int done = 0;
    for (int frames : {10, 30, 40, 60}) {
        // The list holds frame totals, so only the difference is stepped: 10, 20, 10 and 20
        // frames. The stops fall inside the spawn, at its end, inside the jumps and at their end.
        step(frames - done);
        done = frames;
        std::vector<float> mine = positionOf(*node);
        mine.push_back(node->getOpacity());
        mine.push_back(node->getRotation());
        std::vector<float> theirs = positionOf(*other);
        theirs.push_back(other->getOpacity());
        theirs.push_back(other->getRotation());
        // The tolerance of 0 demands identical values, since both trees get the same steps.
        expectValues(theirs, mine, 0, "after " + std::to_string(frames) + " frames");
    }
}

TEST_F(ActionsTest, EaseGivesItsActionTheEasedProgress) {
    for (Ease kind : {Ease::SINE_OUT, Ease::BACK_IN, Ease::BOUNCE_OUT, Ease::EXPO_IN_OUT}) {
        Node* subject = Node::create();
        scene()->addChild(subject);
        subject->runAction(
            ActionEase::create(MoveBy::create(1, Vec2(100, 0)), EaseCurve::of(kind)));
        for (int frame = 1; frame <= 60; ++frame) {
            step(1);
            float t = float(frame * double(1.0f / 60));
            // The curve's value at t is the fraction of the move, and BACK_IN may take it below 0.
            // The last frame is held to the exact end value and not to the curve.
            float expected = frame == 60 ? 100 : 100 * EaseCurve::of(kind).at(t);
            ASSERT_NEAR(subject->getPositionX(), expected, 1e-3)
                << "kind " << int(kind) << " frame " << frame;
        }
        subject->removeFromParent();
    }
}

TEST_F(ActionsTest, EasedSequenceGoesBackAndForthBetweenItsChildren) {
    // This curve rises past the middle, falls back below it and rises again.
    EaseCurve curve = EaseCurve::cubicBezier(0.2f, 1.6f, 0.8f, -0.6f);
    node->runAction(ActionEase::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100))),
        curve));
    // These two flags prove that the curve really crosses back: progress must rise above 0.55 and
    // later fall below 0.45. Without that the loop could pass on a curve that only rises.
    bool wentBack = false;
    bool pastMiddle = false;
    for (int frame = 1; frame <= 60; ++frame) {
        step(1);
        float e = frame == 60 ? 1 : curve.at(float(frame * double(1.0f / 60)));
        pastMiddle = pastMiddle || e > 0.55f;
        wentBack = wentBack || (pastMiddle && e < 0.45f);
        // The children are equally long, so they meet at progress 0.5. At 0.4 the node is at (80,
        // 0), at 0.6 at (100, 20). Falling back below 0.5 must return the second child to its
        // start and reopen the first.
        Vec2 expected = e <= 0.5f ? Vec2(200 * e, 0) : Vec2(100, 200 * (e - 0.5f));
        ASSERT_NEAR(node->getPositionX(), expected.x, 1e-2) << "frame " << frame;
        ASSERT_NEAR(node->getPositionY(), expected.y, 1e-2) << "frame " << frame;
    }
    EXPECT_TRUE(wentBack);
}

TEST_F(ActionsTest, EasedSpawnOfTheOlderLayoutsFrames) {
    node->runAction(EaseOf<Ease::QUAD_IN>::create(
        Spawn::create(MoveTo::create(1, Vec2(100, 0)), RotateTo::create(1, 90),
                      ScaleTo::create(1, 2, 3), FadeTo::create(1, 0))));
    step(30);
    // Halfway through, QUAD_IN gives 0.5 * 0.5 = 0.25, and the one value drives all the children:
    // x 25, rotation 22.5, scale 1.25 by 1.5.
    float e = 0.25f;
    expectValues(positionOf(*node), {100 * e, 0}, 1e-2f, "position");
    expectValues(rotationOf(*node), {90 * e, 90 * e}, 1e-2f, "rotation");
    expectValues(scaleOf(*node), {1 + e, 1 + 2 * e}, 1e-3f, "scale");
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    EXPECT_EQ(node->getOpacity(), 0);
}

// --- The action manager

TEST_F(ActionsTest, TagReplacesARunningAction) {
    Action* first = MoveBy::create(1, Vec2(100, 0));
    first->setTag(7);
    node->runAction(first);
    step(30);
    // Stopping leaves the node where the first move got to, x 50, and the second move then starts
    // from there, ending at (50, 60).
    node->stopActionByTag(7);
    Action* second = MoveBy::create(1, Vec2(0, 60));
    second->setTag(7);
    node->runAction(second);
    EXPECT_EQ(node->getActionByTag(7), second);
    step(60);
    expectValues(positionOf(*node), {50, 60}, 1e-3f, "end");
    EXPECT_EQ(node->getActionByTag(7), nullptr);
}

TEST_F(ActionsTest, StopByTagStopsEveryActionWithThatTag) {
    for (int i = 0; i < 2; ++i) {
        Action* move = MoveBy::create(1, Vec2(10, 0));
        move->setTag(3);
        node->runAction(move);
    }
    Action* other = FadeOut::create(1);
    node->runAction(other);
    node->stopActionByTag(3);
    // A tag that no action has changes nothing.
    node->stopActionByTag(99);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The fade was given no tag, so it still carries INVALID_TAG and a lookup by that value finds
    // it.
    EXPECT_EQ(node->getActionByTag(Action::INVALID_TAG), other);
}

TEST_F(ActionsTest, ActionsPauseOutOfTheSceneAndResumeWhenItEnters) {
    Node* loose = Node::create();
    loose->runAction(MoveBy::create(1, Vec2(60, 0)));
    step(30);
    // Running an action on a node outside the scene is accepted, but its time stands still.
    EXPECT_EQ(loose->getPositionX(), 0);
    scene()->addChild(loose);
    step(15);
    EXPECT_NEAR(loose->getPositionX(), 15, 1e-3);
    // Leaving the scene drops the parent's reference, so the test holds one until the node is
    // back.
    loose->retain();
    // Passing false keeps the actions, which pause at 15 of 60 frames and have 45 left when the
    // node enters again.
    loose->removeFromParentAndCleanup(false);
    step(30);
    EXPECT_NEAR(loose->getPositionX(), 15, 1e-3);
    scene()->addChild(loose);
    loose->release();
    step(45);
    EXPECT_EQ(loose->getPositionX(), 60);
    EXPECT_EQ(loose->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, FinishedAndStoppedActionsAreReleased) {
    int destroyed = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), Probe::create(&destroyed)));
    Probe* stopped = Probe::create(&destroyed);
    node->runAction(Sequence::create(DelayTime::create(5), stopped));
    // The delay of 0.1 s is 6 frames and the seventh is spare. The first probe must be gone by
    // now, while the one behind the 5 s delay has not been reached.
    step(7);
    EXPECT_EQ(destroyed, 1);
    node->stopAllActions();
    // The count is read after one more step, so the release need not happen inside stopAllActions
    // itself.
    step(1);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ActionsTest, RunningARunningActionAgainIsRefused) {
    expectLog("is already running");
    Action* move = MoveBy::create(1, Vec2(60, 0));
    Node* other = Node::create();
    scene()->addChild(other);
    node->runAction(move);
    // The refusal must leave the action with its first node, where it goes on undisturbed to x 30
    // after 30 frames.
    other->runAction(move);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(LogCapture::entries().size() > 0);
    step(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    node->stopAction(move);
    // Once stopped, the same action may run on another node and begins anew: 30 frames again give
    // 30.
    other->runAction(move);
    step(30);
    EXPECT_NEAR(other->getPositionX(), 30, 1e-3);
}

TEST_F(ActionsTest, RemovingItselfInASequenceStopsTheRest) {
    int calls = 0;
    // RemoveSelf takes the node out of its parent in the middle of a step, and the checks below
    // still need the node.
    node->retain();
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), RemoveSelf::create(),
                                     CallFunc::create([&] { ++calls; })));
    step(10);
    EXPECT_EQ(node->getParent(), nullptr);
    // The removal also stops the node's actions, so the sequence must not go on to its next child
    // in the same frame.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->release();
}

TEST_F(ActionsTest, CallThatStopsEveryActionDuringAStepIsSafe) {
    Node* other = Node::create();
    scene()->addChild(other);
    other->runAction(MoveBy::create(1, Vec2(10, 0)));
    // This call empties the manager while it is walking its actions. The move added after it must
    // not be stepped in that frame, so x stays 0.
    node->runAction(
        CallFunc::create([] { Director::getInstance().getActionManager()->removeAllActions(); }));
    node->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPositionX(), 0);
}

// The step grows the manager's lists of targets and of this node's actions under itself; the
// running action goes on, and the new ones start at once but are first stepped next tick.
TEST_F(ActionsTest, ActionsRunFromAStepOnManyNodesStartAtOnceAndStepNextTick) {
    std::vector<Node*> others;
    auto runEverywhere = CallFunc::create([&] {
        for (int i = 0; i < 64; ++i) {
            Node* other = Node::create();
            scene()->addChild(other);
            other->runAction(MoveBy::create(1, Vec2(60, 0)));
            // The scene owns these nodes; the list only borrows them for the checks.
            others.push_back(other);
        }
        node->runAction(MoveBy::create(1, Vec2(0, 60)));
    });
    node->runAction(Sequence::create(runEverywhere, MoveBy::create(1, Vec2(60, 0))));
    step();
    ASSERT_EQ(others.size(), 64u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    for (Node* other : others) {
        EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(other->getPositionX(), 0);
    }
    // The call takes no time, so the first frame goes to the sequence's own move: 60 units in 60
    // frames is 1.
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4);
    EXPECT_EQ(node->getPositionY(), 0);
    // The new actions need these 60 frames in full. The sequence, a frame ahead, ends one earlier
    // and must hold x at 60.
    step(60);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 60, 1e-3);
    EXPECT_NEAR(others.back()->getPositionX(), 60, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EndlessChildrenRunInsideSequencesAndSpawns) {
    Node* other = Node::create();
    scene()->addChild(other);
    node->runAction(Sequence::create(DelayTime::create(0.1f),
                                     RepeatForever::create(MoveBy::create(0.1f, Vec2(1, 0)))));
    other->runAction(Spawn::create(RepeatForever::create(RotateBy::create(1, 360)),
                                   MoveBy::create(1, Vec2(10, 0))));
    step(120);
    // 120 frames are 2 s. The delay takes 0.1 s, and the remaining 1.9 s hold 19 runs that each
    // add 1.
    EXPECT_NEAR(node->getPositionX(), 19, 1e-3);
    // Two full turns add up to 720, so the rotation is not wrapped at 360.
    EXPECT_NEAR(other->getRotation(), 720, 1e-2);
    EXPECT_EQ(other->getPositionX(), 10);
    // An endless child keeps its sequence or spawn running, even after the move beside it has
    // ended.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatInsideASequenceHonoursItsRedrawnLengths) {
    std::deque<float> lengths = {0.2f, 0.5f};
    int frame = 0;
    int calledAt = 0;
    node->runAction(Sequence::create(Repeat::create(ScriptedDelay::create(&lengths), 2),
                                     CallFunc::create([&] { calledAt = frame; })));
    while (frame < 60) {
        ++frame;
        step(1);
    }
    // The two delays last 12 and 30 frames. The sequence has to wait for the lengths drawn at each
    // start, not for the 0 known at creation, before it makes the call at frame 42.
    EXPECT_EQ(calledAt, 42);
}
