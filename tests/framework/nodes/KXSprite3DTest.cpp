/*
 * Exercises the 3D sprite against the toy model: loading, hit tests, debug lines, animations,
 * cloning and rectangles. Hits are tested in two ways, by asking the sprite directly about a
 * design point and by sending a finger through the event dispatcher from a frame pixel. The
 * expected numbers follow from the toy's two boxes, scaled and moved by the node. Animation tests
 * advance time with fixed steps and read the flag mesh's offset.
 */
#include "framework/nodes/KXSprite3D.h"
#include "framework/nodes/DrawNode3D.h"
#include "tests/framework/nodes/KXSprite3DFixture.h"

#include "platform/engine/CompositeActions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture2D.h"

#include <cmath>
#include <vector>

namespace {

void expectNear(const pl::Vec3& expected, const pl::Vec3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3);
    EXPECT_NEAR(expected.y, actual.y, 1e-3);
    EXPECT_NEAR(expected.z, actual.z, 1e-3);
}

// Asks the sprite's hit test without the dispatcher, so the answer does not depend on listeners or
// on the sprite being in a scene.
bool touches(KXSprite3D* sprite, const pl::Vec2& designPoint) {
    pl::Touch touch(1, designPoint);
    return sprite->containsTouchLocation(&touch);
}

int childCount(pl::Node* node) {
    return int(node->getChildren().size());
}

} // namespace

using KXSprite3DTest = KXSprite3DFixture;

TEST_F(KXSprite3DTest, CreateLoadsTheModelAndSizesTheNodeByItsBox) {
    KXSprite3D* toy = KXSprite3D::create(toyModel(), nullptr);
    ASSERT_NE(nullptr, toy);
    EXPECT_EQ(toyModel(), toy->getModelFileName());
    EXPECT_EQ("", toy->getModelTextureFileName());
    // The body starts at x -1 and the flag ends at x 4, which gives width 5; y from -1 to 1 gives
    // height 2.
    EXPECT_EQ(pl::Size(5, 2), toy->getContentSize());
    EXPECT_EQ(KXBase::KXSprite3DType, KXBase::nodeKXInstanceType(toy));
    EXPECT_EQ(nullptr, toy->getCamera3d());

    EXPECT_EQ(nullptr, KXSprite3D::create(fixture("none.obj"), nullptr));
    EXPECT_TRUE(pl::LogCapture::contains("no 3D model from \"" + fixture("none.obj") + "\""));
}

TEST_F(KXSprite3DTest, CreateWithATextureFileTexturesEveryMeshAndKeepsTheName) {
    KXSprite3D* toy = KXSprite3D::create(toyModel(), fixture("toy_blue.png"), nullptr);
    ASSERT_NE(nullptr, toy);
    EXPECT_EQ(fixture("toy_blue.png"), toy->getModelTextureFileName());
    for (pl::Mesh* mesh : toy->getMeshes()) {
        ASSERT_NE(nullptr, mesh->getTexture());
        EXPECT_EQ(2, mesh->getTexture()->getPixelsWide());
    }
}

// The toy at (50, 50) scaled by 10: its box (body and flag) covers x 40..90 and y 40..60.
// A finger is put down at the frame pixel showing each design point; the window reports frame
// pixels, so at a view scale other than 1 touches and the unprojection must agree on units.
TEST_F(KXSprite3DTest, FingerHitsTheModelThroughTheDefaultCameraAtAnyViewScale) {
    struct Case {
        pl::Vec2 design;
        bool hit;
    };
    // The points probe the edges: (41, 59) is just inside the body's corner, (85, 50) lies on the
    // flag at x 70..90, and (92, 50) and (50, 62) are 2 units outside the box.
    const std::vector<Case> cases = {
        {{50, 50}, true},  {{41, 59}, true},  {{85, 50}, true},
        {{92, 50}, false}, {{50, 62}, false}, {{25, 25}, false},
    };
    for (float scale : {1.0f, 2.0f, 0.5f}) {
        // The scale is set before the toy is added, so that the finger and the sprite's ray both
        // work with the new frame size.
        setViewScale(scale);
        KXSprite3D* toy = addToy({50, 50}, 10);
        ASSERT_NE(nullptr, toy);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " at (" << c.design.x << ", "
                                            << c.design.y << ")");
            EXPECT_EQ(c.hit, fingerTakes(toy, framePixelOf(c.design)));
        }
        // Without this the toy of the previous pass would stay at the same place and could take
        // the next finger.
        toy->removeFromParent();
    }
}

TEST_F(KXSprite3DTest, OwnCameraDecidesTheRayAndIsHeldByReference) {
    // Looking down -z from 200 above the screen's centre with a field of 60 degrees: a view
    // point half way to the right edge sees x = 50 + 0.5 * 200 tan(30 degrees) on the plane z = 0.
    pl::Camera* camera =
        pl::Camera::create(pl::Mat4::perspective(60, 1, 1, 1000),
                           pl::Mat4::lookAt({50, 50, 200}, {50, 50, 0}, {0, 1, 0}));
    // The test's own reference keeps the camera alive after the sprite lets go of it, so its count
    // can still be read.
    camera->retain();
    // This comes to about 107.7, outside the 100-unit design width. At scale 3 the body there
    // covers x 104.7..110.7, so the default view at x 75 misses it and the perspective ray through
    // the same point hits.
    float seenX = 50 + 0.5f * 200 * std::tan(3.14159265f / 6);
    KXSprite3D* toy = addToy({seenX, 50}, 3);
    ASSERT_NE(nullptr, toy);
    EXPECT_FALSE(touches(toy, {75, 50}));

    int before = camera->getReferenceCount();
    toy->setCamera3d(camera);
    // Setting the camera it already has must leave the count one above the start, neither adding a
    // second reference nor dropping the first.
    toy->setCamera3d(camera);
    EXPECT_EQ(before + 1, camera->getReferenceCount());
    EXPECT_EQ(camera, toy->getCamera3d());
    EXPECT_TRUE(touches(toy, {75, 50}));
    EXPECT_FALSE(touches(toy, {seenX, 50}));

    toy->setCamera3d(nullptr);
    EXPECT_EQ(before, camera->getReferenceCount());
    camera->release();
}

TEST_F(KXSprite3DTest, WithoutCameraAndRunningSceneNothingIsHit) {
    KXSprite3D* toy = KXSprite3D::create(toyModel(), nullptr);
    ASSERT_NE(nullptr, toy);
    // The toy has no parent, so this reference keeps it alive through the director's reset until
    // the release at the end.
    toy->retain();
    EXPECT_TRUE(touches(toy, {0, 0}));
    // The reset takes away the running scene. With no camera of its own the sprite then has no ray
    // to test, and it must report a miss until a camera is set explicitly.
    pl::Director::getInstance().reset();
    EXPECT_FALSE(touches(toy, {0, 0}));
    toy->setCamera3d(pl::Camera::getDefaultCamera());
    EXPECT_TRUE(touches(toy, {0, 0}));
    toy->release();
}

TEST_F(KXSprite3DTest, HiddenMeshesAreNotHitUntilACustomBoxIsSet) {
    KXSprite3D* toy = addToy({50, 50}, 10);
    ASSERT_NE(nullptr, toy);
    toy->getMeshByName("flag")->setVisible(false);
    EXPECT_FALSE(touches(toy, {85, 50}));
    EXPECT_TRUE(touches(toy, {50, 50}));
    // The touch box is in the model's own units, so with the flag hidden its maximum is the body's
    // (1, 1, 1), not scaled by 10.
    expectNear({1, 1, 1}, toy->getTouchAABB().max);

    toy->getMeshByName("body")->setVisible(false);
    // With both meshes hidden nothing is left to enclose, and an empty box must be missed by the
    // direct test and by a real finger alike.
    EXPECT_TRUE(toy->getTouchAABB().isEmpty());
    EXPECT_FALSE(touches(toy, {50, 50}));
    EXPECT_FALSE(fingerTakes(toy, framePixelOf({50, 50})));

    // A custom box replaces the one computed from visible meshes. It is also in model units:
    // design x 65 is 1.5 in the model, between body and flag, and counts as a hit although both
    // meshes are still hidden.
    toy->setCustomizeTouchAABB(pl::AABB({-1, -1, -1}, {4, 1, 1}));
    EXPECT_TRUE(toy->isCustomizeTouchAABBEnabled());
    EXPECT_TRUE(touches(toy, {65, 50}));
    EXPECT_TRUE(fingerTakes(toy, framePixelOf({50, 50})));

    toy->cancelCustomizeTouchAABB();
    EXPECT_FALSE(touches(toy, {65, 50}));
}

TEST_F(KXSprite3DTest, DebugDrawingAddsOneNodeThatFollowsTheTouchBox) {
    KXSprite3D* toy = addToy({50, 50}, 10);
    ASSERT_NE(nullptr, toy);
    int plainChildren = childCount(toy);
    toy->setDebugDrawEnabled(true);
    // Enabling twice must not add a second line node; the child count below grows by one.
    toy->setDebugDrawEnabled(true);
    DrawNode3D* lines = toy->getDebugDrawNode();
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(plainChildren + 1, childCount(toy));
    EXPECT_EQ(toy, lines->getParent());

    // The lines are checked after a frame has run. A box has 12 edges with 2 vertices each, hence
    // 24.
    step();
    ASSERT_EQ(24, lines->getVertexCount());
    pl::Vec3 corners[8];
    pl::AABB({-1, -1, -1}, {4, 1, 1}).getCorners(corners);
    expectNear(corners[0], lines->getVertices()[0].vertices);
    expectNear(corners[7], lines->getVertices()[17].vertices);
    EXPECT_EQ(pl::Color4B(0, 255, 0, 255), lines->getVertices()[5].colors);

    toy->getMeshByName("flag")->setVisible(false);
    step();
    ASSERT_EQ(24, lines->getVertexCount());
    // With the flag hidden the box shrinks to the body. Its first vertex is then (-1, 1, 1), and 2
    // along x leads to the maximum corner.
    expectNear({1, 1, 1}, lines->getVertices()[0].vertices + pl::Vec3(2, 0, 0));

    toy->setDebugDrawEnabled(false);
    EXPECT_FALSE(toy->isDebugDrawEnabled());
    EXPECT_EQ(nullptr, toy->getDebugDrawNode());
    EXPECT_EQ(plainChildren, childCount(toy));
    // One more frame runs after the removal, to show that updating the sprite does not need the
    // line node.
    step();
}

TEST_F(KXSprite3DTest, PlayAnimationRepeatsByCountOrForever) {
    KXSprite3D* toy = addToy({50, 50}, 10);
    ASSERT_NE(nullptr, toy);
    pl::Mesh* flag = toy->getMeshByName("flag");

    auto* counted =
        dynamic_cast<pl::Repeat*>(toy->playAnimation(toyAnimations(), "raise", 0, 1, 3, true));
    ASSERT_NE(nullptr, counted);
    EXPECT_FALSE(counted->isForever());
    // Three half seconds are 1.5 s, the middle of the second pass, so the flag is at half of its 4
    // units.
    step(3, 0.5f);
    expectNear({0, 2, 0}, flag->getOffset());
    // The total is now 3.5 s, past the three passes of 1 s. The action is gone and the flag stays
    // at its final offset.
    step(4, 0.5f);
    EXPECT_EQ(0, toy->getNumberOfRunningActions());
    expectNear({0, 4, 0}, flag->getOffset());

    // A count of 0 means endless repetition: after 3.5 s the action still runs, half way through
    // its fourth pass.
    auto* endless =
        dynamic_cast<pl::Repeat*>(toy->playAnimation(toyAnimations(), "raise", 0, 1, 0, true));
    ASSERT_NE(nullptr, endless);
    EXPECT_TRUE(endless->isForever());
    step(7, 0.5f);
    EXPECT_EQ(1, toy->getNumberOfRunningActions());
    expectNear({0, 2, 0}, flag->getOffset());
}

TEST_F(KXSprite3DTest, PlayAnimationStopsOthersOnlyWhenAsked) {
    KXSprite3D* toy = addToy({50, 50}, 10);
    ASSERT_NE(nullptr, toy);
    pl::Action* raise = toy->playAnimation(toyAnimations(), "raise", 0, 1, 0, false);
    ASSERT_NE(nullptr, raise);
    // From 1 s of "wave" for 1 s: the flag moves from x 1 to x 2.
    pl::Action* wave = toy->playAnimation(toyAnimations(), "wave", 1, 1, 1, false);
    ASSERT_NE(nullptr, wave);
    EXPECT_EQ(2, toy->getNumberOfRunningActions());
    // The last argument stops what is running, so the two actions from before give way to this
    // one.
    EXPECT_NE(nullptr, toy->playAnimation(toyAnimations(), "wave", 1, 1, 1, true));
    EXPECT_EQ(1, toy->getNumberOfRunningActions());
    // Half a second from the 1 s mark is 1.5 s of "wave", so x is 1.5. The y of 0 shows that
    // "raise" no longer moves the flag.
    step(2, 0.25f);
    expectNear({1.5f, 0, 0}, toy->getMeshByName("flag")->getOffset());
}

TEST_F(KXSprite3DTest, PlayAnimationWithoutSuchAnAnimationGivesNull) {
    expectLog("no 3D animation \"fly\" in \"");
    expectLog("malformed property list");
    expectLog("no 3D animation \"\" in \"");
    KXSprite3D* toy = addToy({50, 50}, 10);
    ASSERT_NE(nullptr, toy);
    toy->playAnimation(toyAnimations(), "raise", 0, 1, 0, false);
    // Stopping other actions is asked for here too, but a failed lookup must leave "raise"
    // running, as the count of 1 at the end shows.
    EXPECT_EQ(nullptr, toy->playAnimation(toyAnimations(), "fly", 0, 1, 1, true));
    // The model file carries no animations of its own.
    EXPECT_EQ(nullptr, toy->playAnimation(0, 1, 1, true));
    EXPECT_EQ(1, toy->getNumberOfRunningActions());
}

TEST_F(KXSprite3DTest, CloneKeepsModelTextureAndLookButNotTheCamera) {
    KXSprite3D* toy =
        KXSprite3D::create(toyModel(), fixture("toy_blue.png"), pl::Camera::getDefaultCamera());
    ASSERT_NE(nullptr, toy);
    toy->setOpacity(120);
    toy->setColor(pl::Color3B(10, 20, 30));
    // Setting a click handler is what makes the toy clickable here; the copy is expected to be
    // clickable as well.
    toy->setOnClick([](pl::Node*, KXTouchEvent*) {});
    auto* copy = dynamic_cast<KXSprite3D*>(toy->clone(true, false));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(toyModel(), copy->getModelFileName());
    EXPECT_EQ(fixture("toy_blue.png"), copy->getModelTextureFileName());
    // The pointers are equal, so both sprites share one texture.
    EXPECT_EQ(toy->getMeshByIndex(0)->getTexture(), copy->getMeshByIndex(0)->getTexture());
    EXPECT_EQ(nullptr, copy->getCamera3d());
    EXPECT_EQ(120, copy->getOpacity());
    EXPECT_EQ(pl::Color3B(10, 20, 30), copy->getColor());
    EXPECT_TRUE(copy->isClickAble());
}

TEST_F(KXSprite3DTest, ContentRectsComeFromTheBoundingBox) {
    KXSprite3D* toy = KXSprite3D::create(toyModel(), nullptr);
    ASSERT_NE(nullptr, toy);
    toy->setPosition({5, 6});
    toy->setScale(2);
    // The position is the lower-left corner, and 5 x 2 scaled by 2 gives 10 x 4. Without a parent,
    // world and parent coordinates are the same.
    EXPECT_EQ(pl::Rect(5, 6, 10, 4), toy->getContentRectInWorld());
    EXPECT_EQ(pl::Size(10, 4), toy->getContentScaleSize());

    pl::Node* parent = pl::Node::create();
    parent->setPosition({20, 30});
    parent->addChild(toy);
    scene()->addChild(parent);
    // The parent's (20, 30) is added to (5, 6). The rectangle in the node's own space ignores
    // position and scale and stays 5 x 2.
    EXPECT_EQ(pl::Rect(25, 36, 10, 4), toy->getContentRectInWorld());
    EXPECT_EQ(pl::Rect(0, 0, 5, 2), toy->getContentRectInNode());
}
