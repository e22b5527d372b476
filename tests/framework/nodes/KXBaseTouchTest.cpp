/*
 * Plays simulated finger gestures against a test node and checks which hooks it reports, in what
 * order, and where it ends up. Most cases are rows of a script table: run() turns each step into a
 * fixture call, the node logs its hooks in a list, and that list must match the row exactly. The
 * later tests send touches directly to check node flags, the pressed look and the contents of the
 * event records. The moving touch id is static in KXBase, so it is reset before each test and must
 * be back at -1 after each script.
 */
#include "framework/nodes/KXBase.h"

#include "platform/base/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/support/PlatformFixture.h"

#include <functional>
#include <string>
#include <vector>

using pl::Vec2;

namespace {

pl::EventDispatcher& dispatcher() {
    return *pl::Director::getInstance().getEventDispatcher();
}

// Searches the touches the dispatcher currently holds as down and returns nullptr when the finger
// is not among them. The result goes straight into endThisTouch, so a script must have that finger
// down when it reaches an EndFromCode step.
pl::Touch* touchDownWithId(int id) {
    for (pl::Touch* touch : dispatcher().getTouchesDown()) {
        if (touch->getID() == id) {
            return touch;
        }
    }
    return nullptr;
}

enum class Op { Down, Move, Up, Cancel, Wait, Tick, EndFromCode, Mark };

// One scripted action. Only the touch operations read the point, only Wait reads ms, and the id
// matters for touches and EndFromCode. The defaults let the builders below leave out trailing
// fields.
struct Step {
    Op op;
    Vec2 at;
    int id = 1;
    int ms = 0;
};

Step down(float x, float y, int id = 1) {
    return {Op::Down, Vec2(x, y), id};
}
Step move(float x, float y, int id = 1) {
    return {Op::Move, Vec2(x, y), id};
}
Step up(float x, float y, int id = 1) {
    return {Op::Up, Vec2(x, y), id};
}
Step cancel(float x, float y) {
    return {Op::Cancel, Vec2(x, y)};
}
Step wait(int ms) {
    // The 1 only fills the id slot, because the fields are initialised by position and ms comes
    // last.
    return {Op::Wait, Vec2(), 1, ms};
}
Step tick() {
    return {Op::Tick, Vec2()};
}
Step endFromCode(int id = 1) {
    return {Op::EndFromCode, Vec2(), id};
}
// Writes "-" into the hook list, to show on which side of a step the hooks came.
Step mark() {
    return {Op::Mark, Vec2()};
}

// One table row. The hooks must match in full, so an extra hook fails the row just as a missing
// one does, and "-" entries count too. The position is compared after the last step.
struct Script {
    std::string name;
    std::function<void(KXTestNode*)> setup;
    std::vector<Step> steps;
    std::vector<std::string> hooks;
    Vec2 finalPosition;
};

using Hooks = std::vector<std::string>;

void clickable(KXTestNode* node) {
    node->setClickAble(true);
}
void movable(KXTestNode* node) {
    node->setMoveAble(true);
}
void clickableAndMovable(KXTestNode* node) {
    node->setClickAble(true);
    node->setMoveAble(true);
}
void withDoubleClick(KXTestNode* node) {
    // Neither callback does anything; having them set is what matters. It makes the node clickable
    // without setClickAble, and the double-click one turns a second tap within 250 ms into a
    // double click.
    node->setOnClick([](pl::Node*, KXTouchEvent*) {});
    node->setOnDoubleClick([](pl::Node*, KXTouchEvent*) {});
}

// The node covers 100 to 300 on both axes, so the usual touch at (150, 150) lands 50 points inside
// its lower left corner.
const Vec2 HOME(100, 100);

// The node sits at (100, 100) with a 200 x 200 content rectangle directly in the scene, so
// world and parent-space points are the same.
std::vector<Script> scripts() {
    return {
        {"a tap drifting 14 px on both axes is a click",
         clickable,
         {down(150, 150), move(164, 164), up(164, 164)},
         {"touchAble", "click", "touchEnded"},
         HOME},
        {"15 px in x is no click, even after coming back",
         clickable,
         {down(150, 150), move(165, 150), move(150, 150), up(150, 150)},
         {"touchAble", "touchEnded"},
         HOME},
        {"15 px in y is no click",
         clickable,
         {down(150, 150), move(150, 135), up(150, 150)},
         {"touchAble", "touchEnded"},
         HOME},
        {"taps 250 ms apart with a double-click callback: click then double click",
         withDoubleClick,
         {down(150, 150), up(150, 150), wait(250), down(150, 150), up(150, 150)},
         {"touchAble", "click", "touchEnded", "touchAble", "dblClick", "touchEnded"},
         HOME},
        {"taps 251 ms apart: two clicks",
         withDoubleClick,
         {down(150, 150), up(150, 150), wait(251), down(150, 150), up(150, 150)},
         {"touchAble", "click", "touchEnded", "touchAble", "click", "touchEnded"},
         HOME},
        {"without a double-click callback quick taps are clicks",
         clickable,
         {down(150, 150), up(150, 150), wait(100), down(150, 150), up(150, 150)},
         {"touchAble", "click", "touchEnded", "touchAble", "click", "touchEnded"},
         HOME},
        {"a third quick tap is again a double click",
         withDoubleClick,
         {down(150, 150), up(150, 150), wait(100), down(150, 150), up(150, 150), wait(100),
          down(150, 150), up(150, 150)},
         {"touchAble", "click", "touchEnded", "touchAble", "dblClick", "touchEnded", "touchAble",
          "dblClick", "touchEnded"},
         HOME},
        {"a clickable movable node dragged reports move end, no click",
         clickableAndMovable,
         {down(150, 150), move(200, 150), up(200, 150)},
         {"touchAble", "willMove", "moving", "moveEnded", "touchEnded"},
         Vec2(150, 100)},
        {"a clickable movable node tapped reports a click, no move end",
         clickableAndMovable,
         {down(150, 150), move(155, 150), up(155, 150)},
         {"touchAble", "willMove", "moving", "click", "touchEnded"},
         Vec2(105, 100)},
        {"an only movable node reports move end for a tap",
         movable,
         {down(150, 150), up(150, 150)},
         {"touchAble", "moveEnded", "touchEnded"},
         HOME},
        {"absolute dragging follows the offset from the start",
         [](KXTestNode* node) {
             node->setMoveAble(true);
             // The last move is at (160, 190), which is 10 right and 40 up from the start at (150,
             // 150), so the node ends at (100 + 10, 100 + 40) = (110, 140).
             node->setRelativeMove(false);
         },
         {down(150, 150), move(180, 170), move(160, 190), up(160, 190)},
         {"touchAble", "willMove", "moving", "willMove", "moving", "moveEnded", "touchEnded"},
         Vec2(110, 140)},
        {"axis locks keep the locked axis",
         [](KXTestNode* node) {
             node->setMoveAble(true);
             // The finger travels (40, 100), but only the 40 in x is applied, giving (140, 100).
             node->setVerticalMove(false);
         },
         {down(150, 150), move(190, 250), up(190, 250)},
         {"touchAble", "willMove", "moving", "moveEnded", "touchEnded"},
         Vec2(140, 100)},
        {"both axes locked: moving events without will-move, the node stays",
         [](KXTestNode* node) {
             node->setMoveAble(true);
             // The finger still travels (40, 100), yet no new place is proposed, so will-move is
             // skipped while moving and move end are still reported.
             node->setHorizontalMove(false);
             node->setVerticalMove(false);
         },
         {down(150, 150), move(190, 250), up(190, 250)},
         {"touchAble", "moving", "moveEnded", "touchEnded"},
         HOME},
        {"moveAbleRect (100, 200, 0, 300) keeps x at 100 and y within 200..500",
         [](KXTestNode* node) {
             node->setMoveAble(true);
             // A width of 0 pins x to 100, and y may run from 200 to 200 + 300 = 500. The first
             // move asks for (200, 200) and gets (100, 200); the second asks for y = 650 and is
             // held at 500.
             node->setMoveAbleRect(pl::Rect(100, 200, 0, 300));
         },
         {down(150, 150), move(250, 250), move(250, 700), up(250, 700)},
         {"touchAble", "willMove", "moving", "willMove", "moving", "moveEnded", "touchEnded"},
         Vec2(100, 500)},
        {"a will-move veto leaves the node and sends no moving event",
         [](KXTestNode* node) {
             // Setting this callback is enough to make the node movable, so setMoveAble is not
             // called. Returning false drops the step and its moving hook, but the gesture still
             // finishes with a move end.
             node->setOnWillMoveTo([](pl::Node*, KXTouchEvent*) { return false; });
         },
         {down(150, 150), move(200, 200), up(200, 200)},
         {"touchAble", "willMove", "moveEnded", "touchEnded"},
         HOME},
        {"a will-move rewrite to (0, 0) places the node there",
         [](KXTestNode* node) {
             node->setOnWillMoveTo([](pl::Node*, KXTouchEvent* event) {
                 // The node is placed at whatever point the event holds once the callback returns
                 // true. Left alone, the (50, 50) drag would have put it at (150, 150).
                 event->point = Vec2(0, 0);
                 return true;
             });
         },
         {down(150, 150), move(200, 200), up(200, 200)},
         {"touchAble", "willMove", "moving", "moveEnded", "touchEnded"},
         Vec2(0, 0)},
        {"endThisTouch inside a click: the scheduled end reports nothing more",
         [](KXTestNode* node) {
             node->setOnClick([](pl::Node* self, KXTouchEvent* event) {
                 // The end is requested while the finger's own release is already being handled,
                 // so touchEnded follows from the release itself. The two ticks give the scheduled
                 // end time to run, and the mark proves it added nothing. The second tap shows
                 // that the node accepts touches again.
                 KXBase::convertToKXBase(self)->endThisTouch(event->touch);
             });
         },
         {down(150, 150), up(150, 150), tick(), tick(), mark(), down(150, 150), up(150, 150)},
         {"touchAble", "click", "touchEnded", "-", "touchAble", "click", "touchEnded"},
         HOME},
        {"endThisTouch mid-drag ends on the next tick and ignores the finger after it",
         movable,
         {down(150, 150), move(170, 150), endFromCode(), move(190, 150), mark(), tick(), mark(),
          move(210, 150), up(210, 150)},
         {"touchAble", "willMove", "moving", "-", "moveEnded", "touchEnded", "-"},
         Vec2(120, 100)},
        {"a finger left from a touch ended from code does not end the next touch",
         clickable,
         {down(150, 150, 1), endFromCode(1), tick(), down(160, 160, 2), up(150, 150, 1), mark(),
          up(160, 160, 2)},
         {"touchAble", "click", "touchEnded", "touchAble", "-", "click", "touchEnded"},
         HOME},
        {"endThisTouch inside the touch-able callback: the touch stays claimed, silent",
         [](KXTestNode* node) {
             node->setClickAble(true);
             node->setOnTouchAble([](pl::Node* self, KXTouchEvent* event) {
                 // The request comes before the touch has been accepted. Returning true still
                 // claims it, but the 40 point move, the tick and the release leave no hook
                 // behind, not even touchEnded.
                 KXBase::convertToKXBase(self)->endThisTouch(event->touch);
                 return true;
             });
         },
         {down(150, 150), move(190, 150), tick(), up(190, 150)},
         {"touchAble"},
         HOME},
        {"a cancelled touch still reports its click",
         clickable,
         {down(150, 150), cancel(150, 150)},
         {"touchAble", "cancelled", "click", "touchEnded"},
         HOME},
        {"a disabled node refuses touches",
         [](KXTestNode* node) {
             node->setClickAble(true);
             // The node is clickable, so the empty hook list comes from the disabled state alone:
             // the touch is turned down before the touch-able hook is asked.
             node->setEnabled(false, false);
         },
         {down(150, 150), up(150, 150)},
         {},
         HOME},
        {"a refusing touch-able callback ends the touch there",
         [](KXTestNode* node) {
             node->setClickAble(true);
             // Unlike a disabled node, this one is asked, so touchAble is logged. After the
             // refusal neither a click nor touchEnded follows.
             node->setOnTouchAble([](pl::Node*, KXTouchEvent*) { return false; });
         },
         {down(150, 150), up(150, 150)},
         {"touchAble"},
         HOME},
        {"a world-space hit rectangle with a hollow one hits only on the ring",
         [](KXTestNode* node) {
             node->setClickAble(true);
             // The outer rectangle spans 100 to 300 and the hollow one 150 to 250. A touch at
             // (200, 200) falls in the hole, (120, 120) is on the ring and (310, 310) is outside
             // both, so only the middle tap leaves hooks between the marks.
             node->setCustomizeTouchRect(pl::Rect(100, 100, 200, 200), false);
             node->setCustomizeHollowTouchRect(pl::Rect(150, 150, 100, 100));
         },
         {down(200, 200), up(200, 200), mark(), down(120, 120), up(120, 120), mark(),
          down(310, 310), up(310, 310)},
         {"-", "touchAble", "click", "touchEnded", "-"},
         HOME},
        {"a node-space hit rectangle moves with the node",
         [](KXTestNode* node) {
             node->setClickAble(true);
             // With the node at (100, 100) this covers 100 to 120 in the world. The tap at (150,
             // 150) misses although it is inside the content rectangle, and (110, 110) hits.
             node->setCustomizeTouchRect(pl::Rect(0, 0, 20, 20), true);
         },
         {down(150, 150), up(150, 150), mark(), down(110, 110), up(110, 110)},
         {"-", "touchAble", "click", "touchEnded"},
         HOME},
    };
}

class KXTouch : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // A static value outlives the test that set it. Without this reset, a test that stopped in
        // the middle of a drag could influence the next one.
        KXBase::globalMovingTouchId = -1;
    }

    KXTestNode* addNode(const Vec2& at, const pl::Size& size = pl::Size(200, 200)) {
        KXTestNode* node = KXTestNode::create(size);
        node->setPosition(at);
        scene()->addChild(node);
        return node;
    }

    // Plays the steps strictly in order on one node. Touch steps go through the fixture and may
    // reach any node in the scene, while EndFromCode and Mark act on the given node directly.
    void run(KXTestNode* node, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.op) {
            case Op::Down:
                touchDown(step.id, step.at);
                break;
            case Op::Move:
                touchMove(step.id, step.at);
                break;
            case Op::Up:
                touchUp(step.id, step.at);
                break;
            case Op::Cancel:
                touchCancel(step.id, step.at);
                break;
            case Op::Wait:
                // The clock counts microseconds, so 251 ms becomes 251000. The cast comes before
                // the multiplication so that the product is computed in 64 bits.
                pl::Clock::advance(std::int64_t(step.ms) * 1000);
                break;
            case Op::Tick:
                // The loop variable has the same name as the fixture's method and hides it, so
                // this-> is required here.
                this->step();
                break;
            case Op::EndFromCode:
                // This only asks for the end, which comes with a later tick. In the mid-drag
                // script the move to (190, 150) after this call gives no hook and leaves the node
                // at x = 120, and moveEnded and touchEnded appear only once the tick has run.
                node->endThisTouch(touchDownWithId(step.id));
                break;
            case Op::Mark:
                node->hooks.push_back("-");
                break;
            }
        }
    }
};

} // namespace

TEST_F(KXTouch, GestureScriptsGiveTheExactHookSequence) {
    for (const Script& script : scripts()) {
        // The rows share the same expectations, so the script's name is what tells which one
        // failed.
        SCOPED_TRACE(script.name);
        // Each script gets a new node, so neither hooks nor the time of an earlier tap carry over
        // from the row before.
        KXTestNode* node = addNode(HOME);
        script.setup(node);
        run(node, script.steps);
        EXPECT_EQ(node->hooks, script.hooks);
        EXPECT_EQ(node->getPosition(), script.finalPosition);
        // Whatever way the gesture ended, the node must have let go of its touch and of the shared
        // moving id, or later touches could be refused.
        EXPECT_FALSE(node->isTouching());
        EXPECT_EQ(KXBase::globalMovingTouchId, -1);
        // The next node is placed at the same spot, so a leftover one would lie under the same
        // touches.
        node->removeFromParent();
    }
}

// Clickable stays on while either click callback is left and goes off when the last one is
// cleared. The move-ended callback switches movable on and off in the same way.
TEST_F(KXTouch, SettingAndClearingClickCallbacksDecidesClickable) {
    KXTestNode* node = addNode(HOME);
    withDoubleClick(node);
    node->setOnClick(nullptr);
    EXPECT_TRUE(node->isClickAble());
    node->setOnDoubleClick(nullptr);
    EXPECT_FALSE(node->isClickAble());
    node->setOnMoveEnded([](pl::Node*, KXTouchEvent*) {});
    EXPECT_TRUE(node->isMoveAble());
    node->setOnMoveEnded(nullptr);
    EXPECT_FALSE(node->isMoveAble());
}

TEST_F(KXTouch, OneNodeOnceRefusesASecondFingerOnAnotherNode) {
    for (bool oneNodeOnce : {true, false}) {
        SCOPED_TRACE(oneNodeOnce);
        KXTestNode* first = addNode(Vec2(100, 100));
        KXTestNode* second = addNode(Vec2(500, 100));
        first->setClickAble(true);
        second->setClickAble(true);
        // Only the second node carries the flag. It must look at the finger already held on the
        // first node and refuse its own touch when the flag is true.
        second->setTouchOneNodeOnce(oneNodeOnce);
        touchDown(1, Vec2(150, 150));
        touchDown(2, Vec2(550, 150));
        EXPECT_EQ(second->isTouching(), !oneNodeOnce);
        // Both fingers are lifted before the nodes are removed, so the second pass starts with no
        // touch down.
        touchUp(2, Vec2(550, 150));
        touchUp(1, Vec2(150, 150));
        first->removeFromParent();
        second->removeFromParent();
    }
}

TEST_F(KXTouch, HiddenAncestorRefusesUnlessInvisibleTouchAble) {
    pl::Node* parent = pl::Node::create();
    scene()->addChild(parent);
    KXTestNode* node = KXTestNode::create();
    node->setPosition(HOME);
    parent->addChild(node);
    node->setClickAble(true);
    // Only the parent is hidden; the node's own visible flag is untouched, so the refusal has to
    // come from checking its ancestors.
    parent->setVisible(false);
    touchDown(1, Vec2(150, 150));
    EXPECT_FALSE(node->isTouching());
    // The refused finger is still down for the dispatcher and must be lifted before id 1 can be
    // pressed again.
    touchUp(1, Vec2(150, 150));
    node->setInvisibleTouchAble(true);
    touchDown(1, Vec2(150, 150));
    EXPECT_TRUE(node->isTouching());
    touchUp(1, Vec2(150, 150));
}

TEST_F(KXTouch, PressedEffectTintsAndFadesUntilTheTouchEnds) {
    KXTestNode* node = addNode(HOME);
    node->setClickAble(true);
    touchDown(1, Vec2(150, 150));
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(node->getColor(), pl::Color3B::GRAY);
    // A drift of 40 points is beyond the 14 that still count as a click, so the look is restored
    // while the finger is still down.
    touchMove(1, Vec2(190, 150));
    EXPECT_EQ(node->getOpacity(), 255) << "a clickable node that is no click drops the effect";
    EXPECT_EQ(node->getColor(), pl::Color3B::WHITE);
    touchUp(1, Vec2(190, 150));

    // With a suffix set, the press also goes through the suffix hooks. The expected list shows the
    // suffix being removed before the click is reported, so a click callback sees the node in its
    // normal look.
    node->setSelectedSpriteSuffix("_", "s", false);
    node->noClickMoveEffect();
    touchDown(1, Vec2(150, 150));
    touchUp(1, Vec2(150, 150));
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->hooks, Hooks({"touchAble", "touchEnded", "touchAble", "addSuffix _s",
                                  "removeSuffix _", "click", "touchEnded"}));
}

TEST_F(KXTouch, SelectionAppliesThePressedLookAndCallsTheHook) {
    KXTestNode* node = addNode(HOME);
    // A selected file name travels through the same hook as a suffix, with "|" in the separator's
    // place. The look changes first and the selected or unselected hook follows, without any
    // touch.
    node->setSelectedFileName("btn_on.png");
    node->setIsSelected(true);
    EXPECT_TRUE(node->isSelected());
    EXPECT_EQ(node->getOpacity(), 200);
    node->setIsSelected(false);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->hooks,
              Hooks({"addSuffix |btn_on.png", "selected", "removeSuffix |", "unselected"}));
}

TEST_F(KXTouch, RecordsCarryDeltasDurationAndLargestDrift) {
    KXTestNode* node = addNode(HOME);
    std::vector<KXTouchEvent> records;
    // The record is copied at each callback, so later changes to the event cannot alter what was
    // kept.
    auto keep = [&records](pl::Node*, KXTouchEvent* event) { records.push_back(*event); };
    // This callback must return whether the touch is accepted, so it cannot share the lambda
    // above.
    node->setOnTouchAble([&records](pl::Node*, KXTouchEvent* event) {
        records.push_back(*event);
        return true;
    });
    node->setOnMoving(keep);
    node->setOnTouchEnded(keep);
    touchDown(1, Vec2(150, 150));
    pl::Clock::advance(40'000);
    touchMove(1, Vec2(150, 210));
    touchMove(1, Vec2(150, 150));
    touchMove(1, Vec2(120, 150));
    touchUp(1, Vec2(120, 150));
    // One record from touch-able, three from the moves and one from the end.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].deltaFromStartWorld, Vec2(0, 0));
    EXPECT_EQ(records[0].maxDeltaWorld, Vec2(0, 0));
    EXPECT_EQ(records[0].duration, 0);
    EXPECT_EQ(records[0].sender, node);
    EXPECT_EQ(records[1].deltaFromLast, Vec2(0, 60));
    EXPECT_EQ(records[1].duration, 40);
    // Index 3 is the third move, at (120, 150). Its offset from the start is (-30, 0), while the
    // maximum keeps the largest distance per axis without sign: 30 in x, and 60 in y from the
    // first move, although the finger has since come back.
    const KXTouchEvent& last = records[3];
    EXPECT_EQ(last.deltaFromStartWorld, Vec2(-30, 0));
    EXPECT_EQ(last.maxDeltaWorld, Vec2(30, 60));
    EXPECT_FALSE(last.isDragOutLeft(20, 50, 10)) << "the 60 point excursion up still counts";
    EXPECT_FALSE(last.isClick());
}

TEST_F(KXTouch, TurnPointFollowsChangesOfDirection) {
    KXTestNode* node = addNode(HOME, pl::Size(1000, 600));
    KXTouchEvent seen;
    node->setOnMoving([&seen](pl::Node*, KXTouchEvent* event) { seen = *event; });
    touchDown(1, Vec2(150, 150));
    touchMove(1, Vec2(200, 150));
    touchMove(1, Vec2(260, 150));
    EXPECT_TRUE(node->isMovingRight());
    EXPECT_EQ(seen.deltaFromTurn, Vec2(110, 0)) << "no turn yet: measured from the start";
    // Going left makes 260 the turn point, and the next move keeps it: 200 - 260 = -60, where
    // measuring from the previous point would give only -30.
    touchMove(1, Vec2(230, 150));
    touchMove(1, Vec2(200, 150));
    EXPECT_FALSE(node->isMovingRight());
    EXPECT_EQ(seen.deltaFromTurn, Vec2(-60, 0)) << "the turn was at 260";
    touchUp(1, Vec2(200, 150));
}
