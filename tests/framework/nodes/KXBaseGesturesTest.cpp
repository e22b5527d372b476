/*
 * Checks zooming, turning and dragging a KXBase node with one or two fingers, and how a gesture
 * ends when a finger lifts, is replaced or is cancelled. The fixture centres one large node in the
 * scene and sends numbered touches to it. A gesture belongs to the pair of fingers that began it:
 * the first moves of the second finger only measure distance and angle, and later moves change the
 * node by the difference.
 */
#include "framework/nodes/KXBase.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/support/PlatformFixture.h"

#include <cmath>
#include <string>
#include <vector>

using pl::Vec2;

namespace {

// The node is 1000 x 600 around CENTRE, so FIRST stays on it at every scale and rotation.
const Vec2 CENTRE(500, 300);
// FIRST is 200 from CENTRE. At scale 0.5 half the width is still 250, and when the node is turned
// half the height is 300, so the finger stays on it.
const Vec2 FIRST(300, 300);

// Degrees run counter-clockwise from the positive x axis, with y pointing up.
Vec2 atAngle(const Vec2& from, float radius, float degrees) {
    float radians = degrees * float(M_PI) / 180;
    return from + Vec2(std::cos(radians), std::sin(radians)) * radius;
}

class KXGestures : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        KXBase::globalMovingTouchId = -1;
        node = KXTestNode::create(pl::Size(1000, 600));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(CENTRE);
        scene()->addChild(node);
    }

    // The first finger on the node, the second landing at `second` and moved there twice, so
    // the distance and the angle are both measured.
    void twoFingersDown(const Vec2& second) {
        touchDown(1, FIRST);
        touchDown(2, second);
        // These moves go nowhere on purpose: they give the gesture its starting values without
        // changing the node.
        touchMove(2, second);
        touchMove(2, second);
    }

    KXTestNode* node = nullptr;
};

struct ZoomCase {
    std::string name;
    Vec2 startScale;
    float spreadPerStep; // change of the finger distance each step
    int steps;
    Vec2 expectedScale;
};

struct RotationCase {
    std::string name;
    float startRotation;
    float fromDegrees;
    float toDegrees;
    float expectedRotation;
};

} // namespace

TEST_F(KXGestures, SecondFingerZoomsByTheChangeOfDistance) {
    // The factor is 1 + 2 * change / window width: 1 + 2 * 136.3 / 1363 = 1.2. The limits 0.5 and
    // 2 apply to the size of each axis, with its sign kept. In the last case 1 - 1500 / 1363 is
    // about -0.1, which would mirror the node if it were not held at 0.5.
    const std::vector<ZoomCase> cases = {
        {"136.3 apart in a window 1363 wide scales 1 to 1.2", Vec2(1, 1), 136.3f, 1,
         Vec2(1.2f, 1.2f)},
        {"spreading stops at the largest scale", Vec2(1, 1), 136.3f, 8, Vec2(2, 2)},
        {"pinching stops at the smallest scale", Vec2(1, 1), -136.3f, 8, Vec2(0.5f, 0.5f)},
        {"a mirrored node keeps its sign within the limits", Vec2(-1, 1), 136.3f, 8, Vec2(-2, 2)},
        {"a mirrored node pinched stays mirrored", Vec2(-1, -1), -136.3f, 8, Vec2(-0.5f, -0.5f)},
        {"each axis is limited alone", Vec2(1, 2), 136.3f, 1, Vec2(1.2f, 2)},
        {"a pinch of more than half the window keeps the scale positive", Vec2(1, 1), -750, 1,
         Vec2(0.5f, 0.5f)},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        node->setZoomAble(true, false);
        node->setScale(c.startScale.x, c.startScale.y);
        // Starting at 1200 leaves room for the longest pinch, 1200 - 8 * 136.3 = 109.6. The second
        // finger need not be on the node, which ends at x 1000 while this finger starts at 1500.
        float distance = 1200;
        twoFingersDown(FIRST + Vec2(distance, 0));
        for (int i = 0; i < c.steps; ++i) {
            distance += c.spreadPerStep;
            touchMove(2, FIRST + Vec2(distance, 0));
        }
        EXPECT_NEAR(node->getScaleX(), c.expectedScale.x, 1e-5);
        EXPECT_NEAR(node->getScaleY(), c.expectedScale.y, 1e-5);
        // Both fingers lift, so the next case starts a new gesture on the same node.
        touchUp(2, FIRST + Vec2(distance, 0));
        touchUp(1, FIRST);
    }
}

TEST_F(KXGestures, SecondFingerTurnsTheNodeWithTheFingers) {
    // Node rotation counts clockwise and finger angles the other way, so the result is start - (to
    // - from), brought into one turn: 10 - 20 = -10 becomes 350, and 350 + 30 = 380 becomes 20.
    // The negative x axis has its own case because a signed angle such as atan2 jumps from 180 to
    // -180 there.
    const std::vector<RotationCase> cases = {
        {"30 degrees counter-clockwise lowers the rotation by 30", 50, 10, 40, 20},
        {"a rotation of 10 turned by 20 gives 350", 10, 100, 120, 350},
        {"turning clockwise past 360 wraps to the start", 350, 200, 170, 20},
        {"through the negative x axis", 0, 170, 180, 350},
        {"through the negative y axis", 0, 260, 270, 350},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        node->setRotateAble(true, false);
        node->setRotation(c.startRotation);
        twoFingersDown(atAngle(FIRST, 200, c.fromDegrees));
        EXPECT_FLOAT_EQ(node->getRotation(), c.startRotation) << "the first moves only measure";
        touchMove(2, atAngle(FIRST, 200, c.toDegrees));
        EXPECT_NEAR(node->getRotation(), c.expectedRotation, 1e-3);
        EXPECT_EQ(node->getScaleX(), 1) << "rotation alone does not zoom";
        touchUp(2, atAngle(FIRST, 200, c.toDegrees));
        touchUp(1, FIRST);
    }
}

TEST_F(KXGestures, FingersOnOnePointLeaveTheRotation) {
    node->setRotateAble(true, false);
    node->setRotation(40);
    twoFingersDown(FIRST + Vec2(100, 100));
    // With both fingers on one point there is no direction between them, so the rotation must be
    // left alone.
    touchMove(2, FIRST);
    EXPECT_FLOAT_EQ(node->getRotation(), 40);
    // Moving apart again must not bring a NaN in from the moment without direction.
    touchMove(2, FIRST + Vec2(0, 100));
    EXPECT_TRUE(std::isfinite(node->getRotation()));
}

TEST_F(KXGestures, ReplacedSecondFingerStartsNoNewGestureAndTheTouchIsNoClick) {
    node->setZoomAble(true, false);
    node->setOnMoveEnded([](pl::Node*, KXTouchEvent*) {});
    twoFingersDown(FIRST + Vec2(200, 0));
    touchMove(2, FIRST + Vec2(336.3f, 0));
    EXPECT_NEAR(node->getScaleX(), 1.2f, 1e-5);
    touchUp(2, FIRST + Vec2(336.3f, 0));
    EXPECT_FALSE(node->isTwoFingerActive());
    // Finger 1 is still down, but a gesture whose second finger has lifted is not taken up by
    // another one: the spread from 200 to 500 leaves the scale at 1.2.
    touchDown(3, FIRST + Vec2(200, 0));
    touchMove(3, FIRST + Vec2(300, 0));
    touchMove(3, FIRST + Vec2(500, 0));
    EXPECT_NEAR(node->getScaleX(), 1.2f, 1e-5);
    touchUp(3, FIRST + Vec2(500, 0));
    // Cleared here so that the list shows what lifting the first finger reports: the end of a move
    // and of the touch, but no click after a gesture.
    node->hooks.clear();
    touchUp(1, FIRST);
    EXPECT_EQ(node->hooks, std::vector<std::string>({"moveEnded", "touchEnded"}));
}

TEST_F(KXGestures, FirstFingerLiftedFirstLetsTheNextTouchDrag) {
    node->setZoomAble(true, false);
    node->setMoveAble(true);
    twoFingersDown(FIRST + Vec2(200, 0));
    touchUp(1, FIRST);
    EXPECT_FALSE(node->isTwoFingerActive());
    // Finger 2 is still down, yet it must not keep the node from taking finger 3 for a drag.
    touchDown(3, Vec2(400, 400));
    touchMove(3, Vec2(450, 400));
    EXPECT_EQ(node->getPosition(), CENTRE + Vec2(50, 0));
    touchUp(3, Vec2(450, 400));
    touchUp(2, FIRST + Vec2(200, 0));
}

TEST_F(KXGestures, RemovingTheListenersEndsAHalfFinishedGesture) {
    node->setZoomAble(true, false);
    node->setMoveAble(true);
    twoFingersDown(FIRST + Vec2(200, 0));
    node->touchesEnded({}, nullptr);
    EXPECT_TRUE(node->isTwoFingerActive()) << "an end without touches ends nothing";
    // Removing and adding the listeners in the middle of a gesture must reset the node's touch
    // state and the shared id, or the drag by finger 3 below would be refused.
    node->removeTouchEventListener();
    node->autoAddTouchEventListener();
    EXPECT_FALSE(node->isTwoFingerActive());
    EXPECT_FALSE(node->isTouching());
    EXPECT_EQ(KXBase::globalMovingTouchId, -1);
    touchUp(2, FIRST + Vec2(200, 0));
    touchUp(1, FIRST);
    touchDown(3, Vec2(400, 400));
    touchMove(3, Vec2(450, 420));
    EXPECT_EQ(node->getPosition(), CENTRE + Vec2(50, 20));
    touchUp(3, Vec2(450, 420));
}

TEST_F(KXGestures, GestureAtFingersCentreReanchorsWithoutMovingTheNode) {
    node->setAnchorPoint(Vec2(0, 0));
    node->setPosition(Vec2(100, 50));
    node->setZoomAble(true, true);
    pl::Rect before = node->getContentRectInWorld();
    touchDown(1, Vec2(200, 150));
    touchDown(2, Vec2(600, 350));
    // The fingers' centre is (400, 250), which is (300, 200) inside a node starting at (100, 50).
    // Anchor and position change together when the second finger lands, so the picture stays where
    // it was.
    EXPECT_EQ(node->getAnchorPoint(), Vec2(300.0f / 1000, 200.0f / 600));
    EXPECT_EQ(node->getPosition(), Vec2(400, 250));
    pl::Rect after = node->getContentRectInWorld();
    EXPECT_NEAR(after.getMinX(), before.getMinX(), 1e-3);
    EXPECT_NEAR(after.getMinY(), before.getMinY(), 1e-3);
    touchMove(2, Vec2(600, 350));
    touchMove(2, Vec2(800, 450));
    // The fingers' centre has moved on to (500, 300), but the zoom is still about the point fixed
    // when the gesture began.
    Vec2 centre = node->convertToWorldSpace(Vec2(300, 200));
    EXPECT_NEAR(centre.x, 400, 1e-3) << "the zoom keeps the point between the fingers in place";
    EXPECT_NEAR(centre.y, 250, 1e-3);
    touchUp(2, Vec2(800, 450));
    touchUp(1, Vec2(200, 150));
}

TEST_F(KXGestures, CancelledSecondFingerEndsTheGestureWithALogLine) {
    node->setZoomAble(true, false);
    twoFingersDown(FIRST + Vec2(200, 0));
    touchCancel(2, FIRST + Vec2(200, 0));
    EXPECT_FALSE(node->isTwoFingerActive());
    EXPECT_TRUE(pl::LogCapture::contains("touchesCancelled: touches cancelled"));
    touchUp(1, FIRST);
}
