/*
 * Loads a small 3D model and checks its meshes, bounding boxes, touch rays, drawing and animation.
 * The model is made of named meshes that can be hidden or offset on their own, and its box is the
 * union of the visible ones. A touch becomes a ray through the default camera and is tested
 * against that box after the node's transform has turned it into an oriented box. Animations are
 * read from a property list and run as timed actions that move mesh offsets.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/CompositeActions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Animation3D.h"
#include "platform/render/Bounds3D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite3D.h"
#include "platform/render/Texture2D.h"

namespace {

const std::string MODEL = GAME_FIXTURES_DIR "/nodes/cube.obj";
const std::string ANIMATIONS = GAME_FIXTURES_DIR "/nodes/cube_anim.plist";

// Compares axis by axis with a small tolerance, since the values come out of float arithmetic in
// transforms and loading.
void expectNear(const pl::Vec3& expected, const pl::Vec3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4);
    EXPECT_NEAR(expected.y, actual.y, 1e-4);
    EXPECT_NEAR(expected.z, actual.z, 1e-4);
}

} // namespace

class Sprite3DTest : public RenderFixture {
protected:
    // The touch test of a 3D sprite: a ray from a window point (frame pixels, y down) through
    // the default camera against the model's box carried into the world.
    static bool hits(pl::Sprite3D* sprite, const pl::Vec2& framePixel) {
        pl::Director& director = pl::Director::getInstance();
        pl::Vec2 view = pl::Camera::designToView(director.convertFramePointToDesign(framePixel));
        pl::Camera* camera = pl::Camera::getDefaultCamera();
        pl::Size window = director.getWinSize();
        // Depth 0 is the near plane and depth 1 the far plane, so the two points span the whole
        // depth seen through this pixel. Their difference gives the ray's direction and need not
        // have length one.
        pl::Vec3 nearPoint = camera->unproject(window, pl::Vec3(view.x, view.y, 0));
        pl::Vec3 farPoint = camera->unproject(window, pl::Vec3(view.x, view.y, 1));
        // The box is taken from the sprite on each call, so meshes hidden since the last test no
        // longer count. It starts in the model's own space and must be transformed before it can
        // meet a ray in world space.
        pl::OBB box(sprite->getAABB());
        box.transform(sprite->getNodeToWorldTransform());
        return pl::Ray(nearPoint, farPoint - nearPoint).intersects(box);
    }
};

TEST_F(Sprite3DTest, ModelHasNamedMeshesWithBoxesAndHiddenMeshesLeaveTheBox) {
    pl::Sprite3D* sprite = pl::Sprite3D::create(MODEL);
    ASSERT_NE(nullptr, sprite);
    ASSERT_EQ(2u, sprite->getMeshCount());
    pl::Mesh* body = sprite->getMeshByName("body");
    pl::Mesh* hat = sprite->getMeshByName("hat");
    ASSERT_TRUE(body && hat);
    // Six faces of two triangles with three corners each: shared corners are not merged.
    EXPECT_EQ(36u, body->getVertexCount());
    expectNear({-1, -1, -1}, body->getAABB().min);
    expectNear({1, 1, 1}, body->getAABB().max);
    expectNear({0.5f, 2, 0.5f}, hat->getAABB().max);
    ASSERT_NE(nullptr, body->getTexture());
    EXPECT_EQ(2, body->getTexture()->getPixelsWide());
    // The body spans y -1..1 and the hat reaches up to y 2, so the model is 3 high. Without the
    // hat it is 2.
    expectNear({2, 3, 2}, sprite->getAABB().getSize());
    hat->setVisible(false);
    expectNear({2, 2, 2}, sprite->getAABB().getSize());
    body->setVisible(false);
    EXPECT_TRUE(sprite->getAABB().isEmpty());
    // The ray runs straight through the origin, where the body was; an empty box must not count as
    // a point or as everything.
    EXPECT_FALSE(pl::Ray({0, 0, 10}, {0, 0, -1}).intersects(pl::OBB(sprite->getAABB())));
}

TEST_F(Sprite3DTest, BoxCornersComeInTheEdgeOrder) {
    pl::AABB box({0, 0, 0}, {2, 4, 6});
    pl::Vec3 corners[8];
    box.getCorners(corners);
    // The first four corners go round the face at the highest z, from the upper left down, right
    // and up. The last four go round the face at z 0, starting at the upper right.
    const pl::Vec3 expected[8] = {{0, 4, 6}, {0, 0, 6}, {2, 0, 6}, {2, 4, 6},
                                  {2, 4, 0}, {2, 0, 0}, {0, 0, 0}, {0, 4, 0}};
    for (int i = 0; i < 8; ++i) {
        expectNear(expected[i], corners[i]);
    }
    pl::OBB turned(box);
    // The product applies from right to left: scale first, then a quarter turn counter-clockwise,
    // then the move. Another order would move the box elsewhere.
    turned.transform(pl::Mat4::translation(10, 0, 0) * pl::Mat4::rotationZ(1.5707963f) *
                     pl::Mat4::scaling(2, 2, 1));
    pl::Vec3 obbCorners[8];
    turned.getCorners(obbCorners);
    // (0, 4, 6) scaled to (0, 8, 6), turned to (-8, 0, 6), moved to (2, 0, 6).
    expectNear({2, 0, 6}, obbCorners[0]);
    // Extents are half sizes along the box's own axes: 2 x 4 x 6 becomes 4 x 8 x 6 after scaling,
    // and half of that is (2, 4, 3). The turn does not change them.
    expectNear({2, 4, 3}, turned.extents);
    // The centre (1, 2, 3) ends at (6, 2, 3), and after the turn the box spans x 2..10 and y 0..4.
    // So y 2 is inside and y -1 is below it.
    EXPECT_TRUE(turned.containPoint({5, 2, 3}));
    EXPECT_FALSE(turned.containPoint({5, -1, 3}));
}

TEST_F(Sprite3DTest, RayHitsAndMissesThroughTheDefaultCameraAtAViewScaleOfTwo) {
    // 128 x 96 frame pixels for a 64 x 48 design: two pixels a design unit.
    ASSERT_TRUE(pl::RenderSystem::initHeadless(128, 96));
    pl::Director::getInstance().setDesignResolutionSize({64, 48});
    ASSERT_FLOAT_EQ(2, pl::Director::getInstance().getScaleX());
    pl::Sprite3D* sprite = pl::Sprite3D::create(MODEL);
    ASSERT_NE(nullptr, sprite);
    // The model's box (body and hat together) spans design x 35..45 and y 25..40.
    sprite->setPosition(40, 30);
    // The body's -1..1 becomes 35..45 in x, and the model's -1..2 becomes 25..40 in y.
    sprite->setScale(5);
    scene()->addChild(sprite);
    struct Probe {
        pl::Vec2 design; // y up
        bool hit;
    };
    const Probe probes[] = {
        {{40, 30}, true},  {{44, 34}, true}, {{36, 26}, true},  {{48, 30}, false},
        {{20, 30}, false}, {{38, 39}, true}, {{46, 39}, false}, {{40, 41}, false},
    };
    for (const Probe& p : probes) {
        // Frame pixels count downwards and there are two to a design unit, so design (40, 30)
        // becomes pixel (80, 36).
        pl::Vec2 framePixel(p.design.x * 2, (48 - p.design.y) * 2);
        EXPECT_EQ(p.hit, hits(sprite, framePixel)) << p.design.x << ", " << p.design.y;
    }
    // Hidden meshes are never hit.
    sprite->getMeshByName("body")->setVisible(false);
    sprite->getMeshByName("hat")->setVisible(false);
    // The same pixel as the first probe, which was a hit while the meshes were visible.
    EXPECT_FALSE(hits(sprite, {80, 36}));
}

TEST_F(Sprite3DTest, DrawsItsTexturedMeshesWhereTheNodeIs) {
    pl::Sprite3D* sprite = pl::Sprite3D::create(MODEL);
    ASSERT_NE(nullptr, sprite);
    sprite->setPosition(20, 20);
    // The body covers x 16..24, y 16..24 and the hat rises to y 28, so (20, 26) can be painted
    // only by the hat.
    sprite->setScale(4);
    scene()->addChild(sprite);
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(20, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(screenPixel(20, 26), {255, 0, 0, 255})); // the hat
    EXPECT_TRUE(colorNear(screenPixel(30, 20), {0, 0, 0, 255}));
    // Replaces the texture for the loaded model; the meshes keep their places, so the centre turns
    // from red to green.
    sprite->setTexture(GAME_FIXTURES_DIR "/nodes/cube_green.png");
    sprite->getMeshByName("hat")->setVisible(false);
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(20, 20), {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(screenPixel(20, 26), {0, 0, 0, 255}));
}

TEST_F(Sprite3DTest, AnimationIsATimedActionMovingTheMeshes) {
    pl::Sprite3D* sprite = pl::Sprite3D::create(MODEL);
    ASSERT_NE(nullptr, sprite);
    scene()->addChild(sprite);
    pl::Animation3D* animation = pl::Animation3D::create(ANIMATIONS, "lift");
    ASSERT_NE(nullptr, animation);
    EXPECT_FLOAT_EQ(1, animation->getDuration());
    // Without a name, create() picks the animation called lift.
    EXPECT_EQ("lift", pl::Animation3D::create(ANIMATIONS)->getName());
    pl::Mesh* hat = sprite->getMeshByName("hat");
    // Plays the second half of the one-second animation, starting at 0.5 and lasting 0.5, twice
    // over. One run takes 30 steps and lifts the hat from y 1 to 2.
    sprite->runAction(pl::Repeat::create(pl::Animate3D::create(animation, 0.5f, 0.5f), 2));
    // After 15 of 30 steps the hat is at 1 + 15 / 30 = 1.5, and after 29 at about 1.97. Step 36 is
    // the sixth of the second run, which started again from 1, so it gives 1.2.
    step(15);
    EXPECT_NEAR(1.5f, hat->getOffset().y, 0.05f);
    step(14);
    EXPECT_NEAR(1.97f, hat->getOffset().y, 0.05f);
    step(7);
    EXPECT_NEAR(1.2f, hat->getOffset().y, 0.05f);
    // Brings the total to 66 steps, past the 60 that both runs need. The action is gone, but the
    // hat keeps its last offset.
    step(30);
    EXPECT_EQ(0u, sprite->getNumberOfRunningActions());
    EXPECT_NEAR(2, hat->getOffset().y, 1e-4);
    expectNear({0, 0, 0}, sprite->getMeshByName("body")->getOffset());
}

TEST_F(Sprite3DTest, MissingModelsAndAnimationsGiveNullAndALogLine) {
    expectLog("empty.obj\"");
    expectLog("malformed property list");
    expectLog("no 3D animation \"\" in \"");
    EXPECT_EQ(nullptr, pl::Sprite3D::create("models/none.obj"));
    EXPECT_TRUE(pl::LogCapture::contains("no 3D model from \"models/none.obj\""));
    EXPECT_EQ(nullptr, pl::Sprite3D::create(GAME_FIXTURES_DIR "/nodes/empty.obj"));
    EXPECT_EQ(nullptr, pl::Animation3D::create(ANIMATIONS, "jump"));
    EXPECT_TRUE(pl::LogCapture::contains(std::string("no 3D animation \"jump\" in \"") +
                                         ANIMATIONS + "\""));
    // The model file exists but is not a property list, so it fails in parsing and not in finding
    // the file.
    EXPECT_EQ(nullptr, pl::Animation3D::create(MODEL));
    // A null animation gives a null action, so a failed load can be passed on and is caught here.
    EXPECT_EQ(nullptr, pl::Animate3D::create(nullptr));

    pl::Node* plain = pl::Node::create();
    scene()->addChild(plain);
    // Creating the action works, as the animation is valid. That the target is not a 3D sprite can
    // be noticed only once the action runs on the node, so the log is checked after some steps.
    plain->runAction(pl::Animate3D::create(pl::Animation3D::create(ANIMATIONS), 0, 0.1f));
    step(10);
    EXPECT_TRUE(pl::LogCapture::contains("a 3D animation needs a 3D sprite as its target"));
}
