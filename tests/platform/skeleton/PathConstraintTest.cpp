/*
 * Tests path constraints from JSON to posed bones. pathSkeleton() builds a skeleton text around a
 * path and the constraint's settings, ReadText loads it, and updateWorldTransform() moves b1 and
 * b2 onto the path, where their world poses are compared with values worked out by hand. The later
 * tests cover what a single pose can't show: weighted path vertices that follow a bone, and
 * animation timelines that key the constraint. The rail slot hangs on the unmoved root, so
 * unweighted path coordinates are world coordinates.
 */
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace pl;
using skeletontest::ReadText;

namespace {

// Paths as exported: each point is its in handle, the point and its out handle.
// Straight up from (0, 0) to (0, 40), its handles at the thirds.
const char* const UPRIGHT = R"("vertexCount":6,"vertices":[0,-10, 0,0, 0,10, 0,30, 0,40, 0,50])";
// Up from (0, 0), over the top at (20, 20) and down to (40, 0): two mirrored curves.
const char* const ARCH = R"("vertexCount":9,
    "vertices":[0,-10, 0,0, 0,10, 10,20, 20,20, 30,20, 40,10, 40,0, 40,-10])";
// Straight along x from 0 to 30, its handles at 20 and 25: the curve runs fast, then slow.
const char* const UNEVEN = R"("vertexCount":6,"vertices":[-5,0, 0,0, 20,0, 25,0, 30,0, 35,0])";
// A closed square of side 30 from (0, 0), anticlockwise.
const char* const SQUARE = R"("closed":true,"vertexCount":12,"vertices":[0,10, 0,0, 10,0,
    20,0, 30,0, 30,10, 30,20, 30,30, 20,30, 10,30, 0,30, 0,20])";

// Bones b1 and b2 (on b1's tip), 10 long, on the path the rail slot shows.
std::string pathSkeleton(const std::string& path, const std::string& constraint,
                         const std::string& more = "") {
    // Only the constraint text gets its comma added here: path must be bare members, and more must
    // bring its own leading comma, as it follows the closed skins at the top level. Left alone, b1
    // lies at (0, 0) and b2 at (10, 0), both turned to 0 degrees. The order of the bones matters
    // too, since weighted vertices name them by index: root is 0 and mover is 3.
    return R"({"bones":[{"name":"root"},{"name":"b1","parent":"root","length":10},
        {"name":"b2","parent":"b1","x":10,"length":10},{"name":"mover","parent":"root","x":10}],
        "slots":[{"name":"rail","bone":"root","attachment":"rail"}],
        "path":[{"name":"ride","bones":["b1","b2"],"target":"rail")" +
           (constraint.empty() ? "" : "," + constraint) +
           R"(}],
        "skins":{"default":{"rail":{"rail":{"type":"path",)" +
           path + "}}}}" + more + "}";
}

// A bone's expected world position and the direction of its x axis in degrees.
struct Pose {
    float x, y, rotation;
};

// Angles are compared as plain numbers without wrapping, so an expected rotation has to be written
// the way getWorldRotationX() gives it: -90 and not 270.
void expectPose(const Bone& bone, const Pose& pose, const std::string& what) {
    EXPECT_NEAR(bone.worldX, pose.x, 2e-3) << what << ": " << bone.getData().name;
    EXPECT_NEAR(bone.worldY, pose.y, 2e-3) << what << ": " << bone.getData().name;
    EXPECT_NEAR(bone.getWorldRotationX(), pose.rotation, 2e-2)
        << what << ": " << bone.getData().name;
}

} // namespace

TEST(PathConstraint, PlacesAndTurnsItsBonesAsItsModesSay) {
    // Unless a case says otherwise, the position is a share of the path's length and each bone
    // sits its predecessor's length further on. In the first case b1 is at 5 and b2 at 5 + 10 + 5
    // = 20. With half mixes b2 ends midway between its own (10, 0) and its path point (0, 20), so
    // at (5, 10). Chained bones point at the next bone's place instead of along the tangent, and
    // the last one aims at a further point, here (40, 0). The closed square is 120 round, so 130
    // means 10, and -15 means 105, on the side going down.
    struct Case {
        const char* what;
        const char* path;
        std::string constraint;
        Pose b1, b2;
    } cases[] = {
        {"fixed position, spacing added to the bone length",
         UPRIGHT,
         R"("positionMode":"fixed","position":5,"spacing":5)",
         {0, 5, 90},
         {0, 20, 90}},
        {"percent position, fixed spacing",
         UPRIGHT,
         R"("position":0.25,"spacingMode":"fixed","spacing":12)",
         {0, 10, 90},
         {0, 22, 90}},
        {"percent spacing",
         UPRIGHT,
         R"("spacingMode":"percent","spacing":0.5)",
         {0, 0, 90},
         {0, 20, 90}},
        {"before the start of an open path",
         UPRIGHT,
         R"("positionMode":"fixed","position":-5)",
         {0, -5, 90},
         {0, 5, 90}},
        {"past the end of an open path",
         UPRIGHT,
         R"("positionMode":"fixed","position":35)",
         {0, 35, 90},
         {0, 45, 90}},
        {"half mixes, from the bones' own pose",
         UPRIGHT,
         R"("positionMode":"fixed","position":5,"spacing":5,"rotateMix":0.5,"translateMix":0.5)",
         {0, 2.5f, 45},
         {5, 10, 45}},
        {"rotation offset", UPRIGHT, R"("rotation":10)", {0, 0, 100}, {0, 10, 100}},
        {"tangents of a curved path",
         ARCH,
         R"("spacingMode":"percent","spacing":0.5)",
         {0, 0, 90},
         {20, 20, 0}},
        {"chained",
         ARCH,
         R"("spacingMode":"percent","spacing":0.5,"rotateMode":"chain")",
         {0, 0, 45},
         {20, 20, -45}},
        {"constant speed measures along the curve",
         UNEVEN,
         R"("position":0.5)",
         {15, 0, 0},
         {25, 0, 0}},
        {"closed paths go round again",
         SQUARE,
         R"("positionMode":"fixed","position":130)",
         {10, 0, 0},
         {20, 0, 0}},
        {"closed paths go round backwards",
         SQUARE,
         R"("positionMode":"fixed","position":-15)",
         {0, 15, -90},
         {0, 5, -90}},
    };
    for (const Case& c : cases) {
        ReadText read(pathSkeleton(c.path, c.constraint));
        // Fatal, because the skeleton below is built from read.data.
        ASSERT_TRUE(read.data) << c.what << ": " << read.error;
        Skeleton skeleton(*read.data);
        skeleton.updateWorldTransform();
        expectPose(*skeleton.findBone("b1"), c.b1, c.what);
        expectPose(*skeleton.findBone("b2"), c.b2, c.what);
    }
}

// With constant speed the same position gives x = 15, as the table above expects. Here 0.5 goes
// straight into the curve, whose handles at 20 and 25 pull the middle towards the far end.
TEST(PathConstraint, WithoutConstantSpeedEachCurveTakesItsShareByItsParameter) {
    ReadText read(
        pathSkeleton(std::string(UNEVEN) + R"(,"constantSpeed":false)", R"("position":0.5)"));
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    skeleton.updateWorldTransform();
    // Half way through the curve's parameter: (0 + 3 * 20 + 3 * 25 + 30) / 8.
    EXPECT_NEAR(skeleton.findBone("b1")->worldX, 20.625f, 1e-3);
}

TEST(PathConstraint, ChainScaleStretchesEachBoneToTheNext) {
    ReadText read(
        pathSkeleton(ARCH, R"("spacingMode":"percent","spacing":0.5,"rotateMode":"chainScale")"));
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    skeleton.updateWorldTransform();
    // From (0, 0) to (20, 20), and from there to (40, 0): 20 * sqrt(2) each, for bones of 10.
    EXPECT_NEAR(skeleton.findBone("b1")->getWorldScaleX(), 2 * std::sqrt(2.f), 1e-3);
    EXPECT_NEAR(skeleton.findBone("b2")->getWorldScaleX(), 2 * std::sqrt(2.f), 1e-3);
    // Only the x axis is stretched to reach the next bone; the width stays as it was.
    EXPECT_NEAR(skeleton.findBone("b1")->getWorldScaleY(), 1, 1e-4);
}

// The rail's vertices weighted on the mover bone (at x 10) alone, or half on it and half on
// the root.
TEST(PathConstraint, WeightedPathsFollowTheirBones) {
    for (float moverWeight : {1.f, 0.5f}) {
        std::string vertices;
        for (int y : {-10, 0, 10, 30, 40, 50}) {
            std::string at = "0, " + std::to_string(y);
            // A weighted vertex lists its number of bones, then for each one the index, the
            // position relative to that bone and the weight. The heights are UPRIGHT's. On the
            // mover alone the path stands at x = 10; shared with the root it stands at 0.5 * 0 +
            // 0.5 * 10 = 5.
            vertices += (vertices.empty() ? "" : ", ") +
                        (moverWeight == 1 ? "1, 3, " + at + ", 1"
                                          : "2, 0, " + at + ", 0.5, 3, " + at + ", 0.5");
        }
        ReadText read(pathSkeleton(R"("vertexCount":6,"vertices":[)" + vertices + "]",
                                   R"("positionMode":"fixed","position":5)"));
        ASSERT_TRUE(read.data) << read.error;
        Skeleton skeleton(*read.data);
        skeleton.updateWorldTransform();
        EXPECT_NEAR(skeleton.findBone("b1")->worldX, 10 * moverWeight, 1e-3) << moverWeight;
        EXPECT_NEAR(skeleton.findBone("b1")->worldY, 5, 1e-3) << moverWeight;
        // Raising the mover by 8 lifts the path by its weighted share, so b1 goes from 5 to 13 or
        // to 9. The new value takes effect only with the next updateWorldTransform().
        skeleton.findBone("mover")->y = 8;
        skeleton.updateWorldTransform();
        EXPECT_NEAR(skeleton.findBone("b1")->worldY, 5 + 8 * moverWeight, 1e-3) << moverWeight;
    }
}

TEST(PathConstraint, TimelinesKeyPositionSpacingAndMixes) {
    ReadText read(pathSkeleton(UPRIGHT, R"("spacingMode":"percent")",
                               R"(,"animations":{"slide":{"paths":{"ride":{
            "position":[{"time":0},{"time":1,"position":1}],
            "spacing":[{"time":0},{"time":1,"spacing":0.5}],
            "mix":[{"time":0,"rotateMix":0}]}}}})"));
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    AnimationState state(std::make_shared<AnimationStateData>(*read.data));
    state.setAnimation(0, "slide", false);
    // The order counts: update() moves the track's time, apply() writes the keyed values into the
    // skeleton, and updateWorldTransform() then solves the constraint with them.
    state.update(0.5f);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
    const PathConstraint& ride = *skeleton.findPathConstraint("ride");
    EXPECT_NEAR(ride.position, 0.5f, 1e-5);
    EXPECT_NEAR(ride.spacing, 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(ride.translateMix, 1) << "an unkeyed mix is 1";
    // Halfway, the position is 0.5 * 40 = 20 and the percent spacing adds 0.25 * 40 = 10, which
    // puts b2 at 30. The rotations stay 0 because the rotate mix is keyed to 0.
    expectPose(*skeleton.findBone("b1"), {0, 20, 0}, "half way");
    expectPose(*skeleton.findBone("b2"), {0, 30, 0}, "half way");

    // Resetting the bones also puts the constraint back to its setup values, seen here through the
    // reference taken before.
    skeleton.setBonesToSetupPose();
    EXPECT_FLOAT_EQ(ride.position, 0);
    EXPECT_FLOAT_EQ(ride.rotateMix, 1);
}
