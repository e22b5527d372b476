/*
 * Poses skeletons from the hero files, inline JSON or the shapes atlas, and compares bones,
 * vertices, bounds and hit tests with numbers worked out by hand. The setup data stays constant
 * while a Skeleton holds the current pose: a test changes local values, skins or attachments,
 * calls updateWorldTransform, which also applies the constraints, and then reads the world values.
 * Vertices and bounds are computed from those, so they follow a moved bone once that call has been
 * made. SkeletonBounds keeps polygons of its own and needs its update after it.
 */
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonBounds.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pl;
using skeletontest::Hero;
using skeletontest::ReadText;

namespace {

// Radians for one degree: multiplying turns degrees into radians, dividing turns an atan2 result
// back.
const float DEG = 3.14159265358979f / 180;

// Takes pointers to x, y pairs, so corners of a flat vertex array can be passed as v, v + 2 and so
// on.
float distance(const float* a, const float* b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), 1e-4);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), 1e-4);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-4);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-4);
}

} // namespace

TEST(Skeleton, WorldTransformsFollowTheBoneHierarchy) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    skeleton.updateWorldTransform();
    const Bone& arm = *skeleton.findBone("arm");
    // The arm sits at (20, 10) on the body bone, which stands unturned at (0, 50).
    EXPECT_FLOAT_EQ(arm.worldX, 20);
    EXPECT_FLOAT_EQ(arm.worldY, 60);
    EXPECT_NEAR(arm.getWorldRotationX(), 30, 1e-4);
    // The tip is 30 along the arm's own x axis, at about (45.98, 75) in the world. Taking it back
    // through worldToLocal checks that the two conversions are inverse to each other.
    Vec2 tip = arm.localToWorld({30, 0});
    EXPECT_NEAR(tip.x, 20 + 30 * std::cos(30 * DEG), 1e-4);
    EXPECT_NEAR(tip.y, 60 + 30 * std::sin(30 * DEG), 1e-4);
    Vec2 back = arm.worldToLocal(tip);
    EXPECT_NEAR(back.x, 30, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    skeleton.x = 100;
    skeleton.scaleX = -1;
    // Position and scale of the skeleton reach the bones at the next update. The arm's 20 is
    // mirrored and then moved, 100 - 20 = 80, and its angle becomes 180 - 30 = 150. The reference
    // to the arm taken earlier reads the new values.
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(arm.worldX, 80) << "a flipped skeleton mirrors about its position";
    EXPECT_NEAR(arm.getWorldRotationX(), 150, 1e-4);
}

// The parent turns by 90 degrees and scales by (2, -2), which sends its x axis to (0, 2) and its y
// axis to (2, 0). Its determinant is 0 * 0 - 2 * 2 = -4, so it mirrors. The child at x 10 lands at
// (0, 20) in each mode; the modes differ in how much of the turn, scale and mirroring it takes
// over.
TEST(Skeleton, EachInheritanceModeTakesItsPartOfTheParent) {
    struct Case {
        const char* mode;
        float rotation, scale;
        bool reflected;
    } cases[] = {
        {"normal", 90, 2, true},
        {"onlyTranslation", 0, 1, false},
        {"noRotationOrReflection", 0, 2, false},
        {"noScale", 90, 1, true},
        {"noScaleOrReflection", 90, 1, false},
    };
    for (const Case& c : cases) {
        ReadText read(std::string(R"({"bones":[{"name":"root"},
            {"name":"p","parent":"root","rotation":90,"scaleX":2,"scaleY":-2},
            {"name":"c","parent":"p","x":10,"transform":")") +
                      c.mode + R"("}]})");
        ASSERT_TRUE(read.data) << read.error;
        Skeleton skeleton(*read.data);
        skeleton.updateWorldTransform();
        const Bone& child = *skeleton.findBone("c");
        EXPECT_NEAR(child.worldX, 0, 1e-4) << c.mode << ": position always comes from the parent";
        EXPECT_NEAR(child.worldY, 20, 1e-4) << c.mode;
        EXPECT_NEAR(child.getWorldRotationX(), c.rotation, 1e-3) << c.mode;
        EXPECT_NEAR(child.getWorldScaleX(), c.scale, 1e-4) << c.mode;
        // A negative determinant of the 2 x 2 part means the bone is mirrored, which rotation and
        // x scale alone would not show.
        EXPECT_EQ(child.a * child.d - child.b * child.c < 0, c.reflected) << c.mode;
    }
}

TEST(Skeleton, SetupPoseResetsBonesSlotsOrBoth) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    Bone& arm = *skeleton.findBone("arm");
    Slot& hand = *skeleton.findSlot("hand");
    // Kept from before the first change, so that the resets can be checked to bring back this very
    // attachment.
    const Attachment* handAttachment = hand.getAttachment();
    ASSERT_TRUE(handAttachment);
    // Changes bone and slot state together, so each reset can be checked for what it restores and
    // for what it leaves alone.
    auto disturb = [&] {
        arm.rotation = 5;
        arm.x = 1;
        hand.color.a = 0.25f;
        hand.setAttachment(nullptr);
        std::swap(skeleton.getDrawOrder()[0], skeleton.getDrawOrder()[3]);
    };
    disturb();
    skeleton.setBonesToSetupPose();
    EXPECT_FLOAT_EQ(arm.rotation, 30);
    EXPECT_FLOAT_EQ(arm.x, 20);
    EXPECT_FLOAT_EQ(hand.color.a, 0.25f) << "slots keep their state";
    EXPECT_EQ(hand.getAttachment(), nullptr);

    disturb();
    skeleton.setSlotsToSetupPose();
    EXPECT_FLOAT_EQ(arm.rotation, 5) << "bones keep their state";
    EXPECT_FLOAT_EQ(hand.color.a, 1);
    // The setup colour of the hand is not plain white, so this tells a reset to the slot's own
    // colour from a reset to white.
    EXPECT_FLOAT_EQ(hand.color.g, 128.f / 255);
    EXPECT_EQ(hand.getAttachment(), handAttachment);
    EXPECT_EQ(skeleton.getDrawOrder()[0], skeleton.findSlot("body"));

    disturb();
    skeleton.setToSetupPose();
    EXPECT_FLOAT_EQ(arm.rotation, 30);
    EXPECT_EQ(hand.getAttachment(), handAttachment);
}

TEST(Skeleton, SkinsSwitchFallBackToTheDefaultAndClear) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    const Skin* blue = hero.data->findSkin("blue");
    const Skin* base = hero.data->defaultSkin;
    int hand = hero.data->findSlot("hand")->index;
    int cape = hero.data->findSlot("cape")->index;
    // Without a skin the setup names resolve in the default skin.
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment(), base->getAttachment(hand, "hand"));

    // An unknown name gives false and leaves the current skin as it was, here none.
    EXPECT_FALSE(skeleton.setSkin("purple"));
    EXPECT_EQ(skeleton.getSkin(), nullptr);
    ASSERT_TRUE(skeleton.setSkin("blue"));
    EXPECT_EQ(skeleton.getSkin(), blue);
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment(), blue->getAttachment(hand, "hand"))
        << "a skin set on no skin attaches the setup names at once";
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment(), blue->getAttachment(hand, "hand"));
    EXPECT_EQ(skeleton.findSlot("cape")->getAttachment(), blue->getAttachment(cape, "cape"));
    // Asks by slot and attachment name through the skeleton, which looks in the worn skin first
    // and in the default skin next. Asking the blue skin directly would not take that second step.
    EXPECT_EQ(skeleton.getAttachment("body", "body"),
              base->getAttachment(hero.data->findSlot("body")->index, "body"))
        << "the default skin fills in what the skin lacks";

    // The scenes' whole-skin change: clear, setup pose, new skin.
    skeleton.setSkin(nullptr);
    // The reset looks up the setup names again, now with no skin worn, so the blue hand gives way
    // to the default one.
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment(), base->getAttachment(hand, "hand"));
    skeleton.setSkin(blue);
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment(), blue->getAttachment(hand, "hand"));
    skeleton.setSkin(base);
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment(), base->getAttachment(hand, "hand"))
        << "slots showing the old skin's attachment take the new skin's of that name";
}

// An empty name empties the slot and counts as success, while an unknown attachment or slot gives
// false.
TEST(Skeleton, AttachmentsAreSetByName) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    EXPECT_TRUE(skeleton.setAttachment("hand", ""));
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment(), nullptr);
    EXPECT_FALSE(skeleton.setAttachment("hand", "missing"));
    EXPECT_FALSE(skeleton.setAttachment("nobody", "hand"));
    EXPECT_TRUE(skeleton.setAttachment("hand", "hand"));
    EXPECT_EQ(skeleton.findSlot("hand")->getAttachment()->getName(), "hand");
}

TEST(Skeleton, RegionCornersSitOnTheirBone) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    skeleton.updateWorldTransform();
    const Slot& body = *skeleton.findSlot("body");
    // Four corners as x, y pairs, in the order bottom-left, top-left, top-right, bottom-right, so
    // v[0] and v[4] belong to opposite corners.
    float v[8];
    static_cast<const RegionAttachment*>(body.getAttachment())
        ->computeWorldVertices(body.getBone(), v);
    // 64 x 32 centred at (10, 5) on the body bone at (0, 50).
    EXPECT_FLOAT_EQ(v[0], -22);
    EXPECT_FLOAT_EQ(v[1], 39);
    EXPECT_FLOAT_EQ(v[4], 42);
    EXPECT_FLOAT_EQ(v[5], 71);

    const Slot& hand = *skeleton.findSlot("hand");
    static_cast<const RegionAttachment*>(hand.getAttachment())
        ->computeWorldVertices(hand.getBone(), v);
    // The middle between opposite corners is the centre whatever the rotation, so position is
    // checked apart from angle and size.
    EXPECT_NEAR((v[0] + v[4]) / 2, 20, 1e-4) << "centred on the arm bone";
    EXPECT_NEAR((v[1] + v[5]) / 2, 60, 1e-4);
    EXPECT_NEAR(distance(v, v + 2), 8, 1e-4) << "height 8";
    EXPECT_NEAR(distance(v, v + 6), 32, 1e-4) << "width 16 at scale 2";
    // Turned 90 degrees on a bone at 30: the bottom edge runs at 120 degrees.
    EXPECT_NEAR(std::atan2(v[7] - v[1], v[6] - v[0]) / DEG, 120, 1e-3);
}

TEST(Skeleton, WeightedMeshVerticesBlendTheirBones) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    skeleton.updateWorldTransform();
    const Slot& cape = *skeleton.findSlot("cape");
    std::vector<float> v;
    static_cast<const MeshAttachment*>(cape.getAttachment())->computeWorldVertices(cape, v);
    // Four vertices of two coordinates, however many bones pull at each of them.
    ASSERT_EQ(v.size(), 8u);
    // The first vertex hangs on the body bone alone with full weight, so no blending is involved.
    EXPECT_FLOAT_EQ(v[0], -10);
    EXPECT_FLOAT_EQ(v[1], 10);
    // Half of (10, 0) on the body bone, half of (10, -20) on the arm at (20, 60) turned 30.
    float c = std::cos(30 * DEG), s = std::sin(30 * DEG);
    // Bone by bone: (10, 50) from the body and about (38.66, 47.68) from the arm, which average to
    // about (24.33, 48.84).
    EXPECT_NEAR(v[4], 0.5f * 10 + 0.5f * (10 * c + 20 * s + 20), 1e-4);
    EXPECT_NEAR(v[5], 0.5f * 50 + 0.5f * (10 * s - 20 * c + 60), 1e-4);

    Slot& slot = *skeleton.findSlot("cape");
    // For a weighted mesh the deform array holds an x, y pair for each influence, not for each
    // vertex: 6 influences make 12 floats. The first pair belongs to the one influence of vertex
    // 0, so an x offset of 4 at full weight moves -10 to -6.
    slot.deform.assign(12, 0.f);
    slot.deform[0] = 4;
    // The const reference and the one just written through name the same slot, so the new offsets
    // are seen here.
    static_cast<const MeshAttachment*>(cape.getAttachment())->computeWorldVertices(cape, v);
    EXPECT_FLOAT_EQ(v[0], -6) << "deform offsets move weighted vertices";
}

TEST(Skeleton, BoundsCoverRegionsAndMeshesShown) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    skeleton.setAttachment("hand", "");
    skeleton.setAttachment("cape", "");
    skeleton.updateWorldTransform();
    // The body region alone. The hitbox is still attached and reaches down to y 30, so a lower
    // edge at 39 also shows that bounding boxes do not count.
    expectRect(skeleton.getBounds(), Rect(-22, 39, 64, 32));
    skeleton.setAttachment("cape", "cape");
    // An attachment change needs no new world transform, as no bone has moved. The cape's first
    // vertex lies at y 10 and pulls the lower edge down.
    Rect withCape = skeleton.getBounds();
    EXPECT_FLOAT_EQ(withCape.getMinY(), 10);

    skeleton.setAttachment("body", "");
    skeleton.setAttachment("cape", "");
    skeleton.x = 5;
    skeleton.y = 7;
    skeleton.updateWorldTransform();
    // With no region or mesh shown the bounds shrink to an empty rectangle at the skeleton's
    // position instead of staying at the origin.
    EXPECT_EQ(skeleton.getBounds(), Rect(5, 7, 0, 0));
}

TEST(SkeletonBounds, BoundingBoxesHitByPointInPolygon) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    skeleton.updateWorldTransform();
    SkeletonBounds bounds;
    // Takes the polygons of the current pose. Later questions are answered from them, so they have
    // to be taken again whenever the skeleton moves or an attachment changes.
    bounds.update(skeleton);
    ASSERT_EQ(bounds.getPolygons().size(), 1u);
    expectRect(bounds.getBox(), Rect(-20, 30, 40, 40));
    EXPECT_TRUE(bounds.containsPoint({0, 50}));
    EXPECT_FALSE(bounds.containsPoint({25, 50}));
    EXPECT_TRUE(bounds.slotContainsPoint("hitbox", {10, 60}));
    // The point lies inside the hitbox, but the body slot shows a region and so has no polygon to
    // hit.
    EXPECT_FALSE(bounds.slotContainsPoint("body", {10, 60}));

    skeleton.x = 100;
    skeleton.updateWorldTransform();
    bounds.update(skeleton);
    EXPECT_FALSE(bounds.containsPoint({0, 50})) << "the polygons follow the current pose";
    // The box moved by 100 now spans x 80 to 120.
    EXPECT_TRUE(bounds.containsPoint({100, 50}));

    skeleton.setAttachment("hitbox", "");
    bounds.update(skeleton);
    EXPECT_TRUE(bounds.getPolygons().empty());
    EXPECT_FALSE(bounds.containsPoint({100, 50}));
}

TEST(SkeletonBounds, ConcavePolygonsLeaveTheirNotchOut) {
    // An L whose missing quarter is x 10 to 20, y 10 to 20. The point (15, 15) lies within the
    // surrounding square but in that quarter, so a test of the box alone would get it wrong. An
    // empty polygon contains nothing.
    const std::vector<float> ell = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};
    EXPECT_TRUE(SkeletonBounds::polygonContainsPoint(ell, {5, 15}));
    EXPECT_TRUE(SkeletonBounds::polygonContainsPoint(ell, {15, 5}));
    EXPECT_FALSE(SkeletonBounds::polygonContainsPoint(ell, {15, 15}));
    EXPECT_FALSE(SkeletonBounds::polygonContainsPoint(ell, {-1, 5}));
    EXPECT_FALSE(SkeletonBounds::polygonContainsPoint({}, {0, 0}));
}

TEST(Skeleton, OneBoneIkPointsAtItsTargetByItsMix) {
    for (float mix : {1.f, 0.5f}) {
        ReadText read(R"({"bones":[{"name":"root"},{"name":"a","parent":"root","length":10},
            {"name":"t","parent":"root","x":0,"y":10}],
            "ik":[{"name":"aim","bones":["a"],"target":"t","mix":)" +
                      std::to_string(mix) + "}]}");
        ASSERT_TRUE(read.data) << read.error;
        Skeleton skeleton(*read.data);
        skeleton.updateWorldTransform();
        // The target stands straight above the bone at (0, 10), so full mix turns it to 90 degrees
        // and half mix to 45.
        EXPECT_NEAR(skeleton.findBone("a")->getWorldRotationX(), 90 * mix, 1e-3);
        // The constraint leaves the local rotation alone, so the next update starts from the same
        // pose and the turn does not add up.
        EXPECT_FLOAT_EQ(skeleton.findBone("a")->rotation, 0) << "the local pose stays";
    }
}

// The target (12, 8) is about 14.42 away, within the 20 the two bones span together, so it can be
// reached exactly. Two elbow positions do so, about (9.84, -1.76) and (2.16, 9.76), and
// bendPositive picks one. The hand bone sits at the tip of the lower one and shows where the chain
// ends.
TEST(Skeleton, TwoBoneIkReachesTheTargetBendingEitherWay) {
    for (const char* bend : {"true", "false"}) {
        ReadText read(
            std::string(R"({"bones":[{"name":"root"},{"name":"upper","parent":"root","length":10},
            {"name":"lower","parent":"upper","x":10,"length":10},
            {"name":"hand","parent":"lower","x":10},
            {"name":"t","parent":"root","x":12,"y":8}],
            "ik":[{"name":"reach","bones":["upper","lower"],"target":"t","bendPositive":)") +
            bend + "}]}");
        ASSERT_TRUE(read.data) << read.error;
        Skeleton skeleton(*read.data);
        skeleton.updateWorldTransform();
        const Bone& hand = *skeleton.findBone("hand");
        EXPECT_NEAR(hand.worldX, 12, 1e-3) << bend << ": children follow the moved bones";
        EXPECT_NEAR(hand.worldY, 8, 1e-3) << bend;
        const Bone& lower = *skeleton.findBone("lower");
        // The cross product of the elbow and the target, both seen from the root at the origin.
        // Its sign tells on which side of the line to the target the elbow lies: about 99.9 for
        // the first position and -99.9 for the second.
        float side = (lower.worldX * 8 - lower.worldY * 12);
        EXPECT_EQ(side > 0, std::string(bend) == "true") << "the elbow bends to its side";
    }
}

TEST(Skeleton, TransformConstraintMovesBonesOntoTheTarget) {
    ReadText read(R"({"bones":[{"name":"root"},{"name":"b","parent":"root","x":5},
        {"name":"t","parent":"root","x":30,"y":40,"rotation":60,"scaleX":3}],
        "transform":[{"name":"follow","bones":["b"],"target":"t","rotation":10,"translateMix":0.5,
          "scaleMix":1,"shearMix":0}]})");
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    skeleton.updateWorldTransform();
    const Bone& bone = *skeleton.findBone("b");
    // The target's 60 degrees plus the constraint's offset of 10. The text gives no rotate mix, so
    // the full turn applies.
    EXPECT_NEAR(bone.getWorldRotationX(), 70, 1e-3);
    // Half way from (5, 0) to (30, 40).
    EXPECT_NEAR(bone.worldX, 17.5f, 1e-3);
    EXPECT_NEAR(bone.worldY, 20, 1e-3);
    EXPECT_NEAR(bone.getWorldScaleX(), 3, 1e-4);
    // The mix is changed on the skeleton's own constraint and takes effect at the next update. The
    // bone then returns to 0, so the 70 degrees of the earlier update have left nothing behind.
    skeleton.findTransformConstraint("follow")->rotateMix = 0;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(bone.getWorldRotationX(), 0, 1e-3);
}

TEST(Skeleton, WeightsOnBonesTheSkeletonLacksAreLeftOut) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    Skeleton skeleton(*hero.data);
    skeleton.updateWorldTransform();
    BoundingBoxAttachment made("made");
    // One vertex with two influences, on bone 1 and bone 9, while the hero has four bones. The
    // attachment is built by hand because the JSON reader drops a list with such an index.
    made.bones = {2, 1, 9};
    made.vertices = {5, 5, 1, 7, 7, 1};
    made.worldVerticesLength = 2;
    std::vector<float> v;
    made.computeWorldVertices(*skeleton.findSlot("body"), v);
    ASSERT_EQ(v.size(), 2u);
    // The body at (0, 50) carries the point (5, 5) to (5, 55). The second influence adds nothing,
    // and its absence does not rescale the first.
    EXPECT_FLOAT_EQ(v[0], 5);
    EXPECT_FLOAT_EQ(v[1], 55);
}

// A run-time slot texture drawn upside down has a negative uncropped height and vertical
// offset: it covers the same rectangle with its top and bottom corners swapped.
TEST(Skeleton, NegativeOriginalHeightAndOffsetFlipTheRegionInPlace) {
    RegionAttachment upright("upright"), flipped("flipped");
    for (RegionAttachment* region : {&upright, &flipped}) {
        region->x = 3;
        region->y = 4;
        region->scaleX = 1.5f;
        region->width = 64;
        region->height = 32;
        region->regionWidth = region->regionOriginalWidth = 64;
        region->regionHeight = region->regionOriginalHeight = 32;
    }
    // Just these two values differ between the regions; width, height and position stay the same.
    flipped.regionOriginalHeight = -32;
    flipped.regionOffsetY = -32;
    // The corner offsets are worked out here from the fields, so this has to follow the last
    // change to them and come before getOffsets.
    upright.updateOffset();
    flipped.updateOffset();
    const auto& a = upright.getOffsets();
    const auto& b = flipped.getOffsets();
    // Bottom-left, top-left, top-right, bottom-right: each flipped corner is the upright one
    // across the horizontal middle.
    const int across[4] = {1, 0, 3, 2};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(b[size_t(corner * 2)], a[size_t(across[corner] * 2)]) << corner;
        EXPECT_FLOAT_EQ(b[size_t(corner * 2 + 1)], a[size_t(across[corner] * 2 + 1)]) << corner;
    }
    // Comparing the regions with each other would miss an error they share, so the upright one is
    // also held to fixed numbers: y 4 with half of 32 on either side gives -12 and 20.
    EXPECT_FLOAT_EQ(a[1], 4 - 16);
    EXPECT_FLOAT_EQ(a[3], 4 + 16);
}

// The hat bone and the lift constraint come with skins: party brings both, plain the hat only.
TEST(Skeleton, SkinBonesAndConstraintsActOnlyWhileTheirSkinIsWorn) {
    skeletontest::Shapes shapes("skin-bone-38.json");
    ASSERT_TRUE(shapes.data);
    Skeleton skeleton(*shapes.data);
    const Bone& hat = *skeleton.findBone("hat");
    const Constraint& lift = *skeleton.findTransformConstraint("lift");
    // The rows run in order on one skeleton, so each also tests the change from the skin before
    // it: party to plain must switch the lift off, and the last row must undo what the first skins
    // switched on.
    struct Case {
        const char* skin;
        bool hatActive, liftActive;
        Rect bounds;
    } cases[] = {
        {"", false, false, Rect(-10, 0, 20, 20)},
        {"party", true, true, Rect(-10, 0, 20, 50)},
        {"plain", true, false, Rect(-10, 0, 20, 30)},
        {"", false, false, Rect(-10, 0, 20, 20)},
    };
    for (const Case& c : cases) {
        if (*c.skin) {
            ASSERT_TRUE(skeleton.setSkin(c.skin));
        } else {
            skeleton.setSkin(nullptr);
        }
        // The bounds depend on where the bones are, so the world transform has to follow the skin
        // change.
        skeleton.updateWorldTransform();
        EXPECT_EQ(hat.isActive(), c.hatActive) << c.skin;
        EXPECT_EQ(lift.isActive(), c.liftActive) << c.skin;
        // The square below fills y 0 to 20. With plain the hat raises the top to 30, and with
        // party the lift carries it on to 50.
        expectRect(skeleton.getBounds(), c.bounds);
    }
    // The last row took the skin off, so it has to be put on again before the hat's position means
    // anything.
    skeleton.setSkin("party");
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(hat.worldY, 40) << "the lift moves the hat onto the anchor";
}
