/*
 * Drives a drag of a room piece by real touches and checks the copy that stands in for it. The
 * fixture wires three touch callbacks of the bed to the scene's drag functions: touching makes the
 * copy, moving shifts it, and ending sends it home and reports through a callback. The bed's user
 * object links the piece to its copy, and the tests read it to tell whether a drag is under way.
 * The last two tests call the scene's functions directly to reach states that a single finger does
 * not produce.
 */
#include "core/flow/DragItemCopy.h"

#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "platform/engine/Touch.h"
#include "tests/core/flow/BaseSceneRun.h"

#include <gtest/gtest.h>

namespace {

// A piece of the room dragged as a copy, the way a scene wires the drag functions to a node.
class DragCopy : public BaseSceneRun {
protected:
    void SetUp() override {
        BaseTestScene* room = startScene();
        ASSERT_NE(room, nullptr);
        layout = room->getSceneLayout();
        bed = layout->getSubSprite("bed");
        ASSERT_NE(bed, nullptr);
        shadow = KXSprite::create("appIcon.png", true);
        // The shadow lies 40 below the bed and is registered under the bed's name with "_shadow"
        // added. The tests expect it to vanish and return together with the bed.
        shadow->setPosition(bed->getPosition() - pl::Vec2(0, 40));
        layout->addChild(shadow);
        layout->addSubNode("bed_shadow", shadow);
        bed->setMoveAble(true);
        bed->setOnTouchAble([room](pl::Node*, KXTouchEvent* event) {
            return room->touchAbleWithDragItem(event->sender, event, 1.5f, pl::Vec2(0, 40)) !=
                   nullptr;
        });
        // Returning false keeps the bed itself from following the finger; only the copy moves.
        bed->setOnWillMoveTo([room](pl::Node*, KXTouchEvent* event) {
            room->touchMoveWithDragItem(event->sender, event);
            return false;
        });
        bed->setOnTouchEnded([room, this](pl::Node*, KXTouchEvent* event) {
            room->touchEndedWithDragItem(event->sender, 0, [this] { ++returned; });
        });
    }
    // Null while no copy is out, and also if the user object is not a node.
    pl::Node* copy() const { return dynamic_cast<pl::Node*>(bed->getUserObject()); }

    KXLayerJson* layout = nullptr;
    KXSprite* bed = nullptr;
    KXSprite* shadow = nullptr;
    int returned = 0;
};

void expectNear(const pl::Vec2& actual, const pl::Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1) << what;
    EXPECT_NEAR(actual.y, expected.y, 1) << what;
}

TEST_F(DragCopy, ACopyFollowsTheFingerAndThePieceComesBackWithItsShadow) {
    pl::Vec2 home = worldPosition(bed);
    pl::Vec2 grip = centreOf(bed);
    double grabbed = game().seconds();
    game().touchDown(grip);
    game().wait(0.2);
    ASSERT_NE(copy(), nullptr);
    EXPECT_TRUE(heardSince("Common:005", grabbed));
    EXPECT_FALSE(bed->isVisible());
    EXPECT_FALSE(shadow->isVisible());
    // The copy hangs from the scene and not from the layout, so positions are compared in world
    // coordinates.
    EXPECT_EQ(copy()->getParent(), scene());
    expectNear(worldPosition(copy()), grip + pl::Vec2(0, 40), "under the finger, raised");
    EXPECT_NEAR(copy()->getScale(), 1.5f, 0.01f);

    // Ten moves of 20 with a frame after each: the finger ends 200 to the right, and the copy
    // there too, still raised by 40.
    for (int step = 1; step <= 10; ++step) {
        game().touchMove(grip + pl::Vec2(20.0f * step, 0));
        game().step();
    }
    expectNear(worldPosition(copy()), grip + pl::Vec2(200, 40), "moved with the finger");
    expectNear(worldPosition(bed), home, "the piece stays home");
    EXPECT_TRUE(screenshot("drag_copy"));

    game().touchUp(grip + pl::Vec2(200, 0));
    // The flight home has to end between 0.3 and 0.7 seconds after the release. The counter would
    // show 2 if the callback ran twice.
    game().wait(0.3);
    EXPECT_EQ(returned, 0) << "still flying home";
    game().wait(0.4);
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(copy(), nullptr);
    EXPECT_TRUE(bed->isVisible());
    EXPECT_TRUE(shadow->isVisible());
    expectNear(worldPosition(bed), home, "home");
    // Catches a copy that was unlinked from the bed but left behind in the scene.
    for (pl::Node* child : scene()->getChildren()) {
        EXPECT_NE(child->getLocalZOrder(), int(DragItemCopy::COPY_Z)) << "the copy is gone";
    }
}

TEST_F(DragCopy, APieceWhoseCopyIsOutGivesNoSecondCopy) {
    game().touchDown(centreOf(bed));
    game().step();
    ASSERT_NE(copy(), nullptr);
    // A second finger with its own id, built by hand, asks for the bed while the first still holds
    // it. The request gives null, yet a move through the same event still finds the existing copy.
    pl::Touch second(1, centreOf(bed));
    std::unique_ptr<KXTouchEvent> event = bed->newTouchEvent(&second);
    EXPECT_EQ(scene()->touchAbleWithDragItem(bed, event.get(), 1, pl::Vec2()), nullptr);
    EXPECT_EQ(scene()->touchMoveWithDragItem(bed, event.get()), copy());
    game().touchUp(centreOf(bed));
}

TEST_F(DragCopy, WithoutACopyMovingAndEndingDoNothing) {
    pl::Touch finger(0, centreOf(bed));
    std::unique_ptr<KXTouchEvent> event = bed->newTouchEvent(&finger);
    EXPECT_EQ(scene()->touchMoveWithDragItem(bed, event.get()), nullptr);
    int called = 0;
    scene()->touchEndedWithDragItem(bed, 0, [&called] { ++called; });
    // Leaves time for a delayed callback to show up before the counter is read.
    game().wait(0.6);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(bed->isVisible());
}

} // namespace
