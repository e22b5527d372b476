/*
 * Checks in which order constraints are solved and what pose the IK constraints give. Skeletons
 * come from fixture files or from JSON text put together per case; updateWorldTransform solves the
 * constraints, and the world position, rotation or scale of a bone is compared with values worked
 * out by hand. The order tests also read the solving order by name, because a wrong order can
 * leave some bones where they should be. The last test adds an animation, which has to be applied
 * before the world transform.
 */
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace pl;
using skeletontest::ReadText;
using skeletontest::Shapes;

namespace {

// Lists the names in the order the skeleton solves them, which may differ from the order in the
// file.
std::vector<std::string> orderOf(const Skeleton& skeleton) {
    std::vector<std::string> names;
    for (const Constraint* constraint : skeleton.getConstraintOrder()) {
        names.push_back(constraint->getConstraintData().name);
    }
    return names;
}

} // namespace

// Bone a aims up at t1, bone b (on a's tip) aims at t2. Solved a first, b ends level at
// (0, 10); solved b first, a's turn afterwards carries b upright.
TEST(ConstraintOrder, DecidesThePoseOfChainedConstraints) {
    struct Case {
        const char* file;
        std::vector<std::string> order;
        float bRotation;
    } cases[] = {
        {"ik-order-38.json", {"aimA", "aimB"}, 0},  // 3.8 leaves out an order of 0
        {"ik-order-37.json", {"aimB", "aimA"}, 90}, // orders given, against the list
        {"ik-order-34.json", {"aimA", "aimB"}, 0},  // before 3.5: the higher chain first
    };
    for (const Case& c : cases) {
        Shapes shapes(c.file);
        ASSERT_TRUE(shapes.data) << c.file;
        Skeleton skeleton(*shapes.data);
        skeleton.updateWorldTransform();
        EXPECT_EQ(orderOf(skeleton), c.order) << c.file;
        const Bone& b = *skeleton.findBone("b");
        // Position cannot tell the two orders apart: b sits on a's tip and ends at (0, 10) either
        // way. Only the rotation, 0 or 90, shows which constraint ran first.
        EXPECT_NEAR(b.worldX, 0, 1e-4) << c.file;
        EXPECT_NEAR(b.worldY, 10, 1e-4) << c.file;
        EXPECT_NEAR(b.getWorldRotationX(), c.bRotation, 1e-3) << c.file;
    }
}

// The file lists path, transform and IK with orders 1, 0, 5 and 9, and none of that counts for
// this version. IK goes first, and within it the bone nearer the root: a is b's parent, so "high"
// comes before "deep" despite its larger order.
TEST(ConstraintOrder, OlderFilesSolveIkThenTransformsThenPathsWhateverTheyList) {
    ReadText read(R"({"skeleton":{"spine":"3.2.01"},"bones":[{"name":"root"},
        {"name":"a","parent":"root"},{"name":"b","parent":"a"},{"name":"t","parent":"root"}],
        "slots":[{"name":"s","bone":"root"}],
        "path":[{"name":"track","order":1,"bones":["b"],"target":"s"}],
        "transform":[{"name":"follow","order":0,"bones":["a"],"target":"t"}],
        "ik":[{"name":"deep","order":5,"bones":["b"],"target":"t"},
              {"name":"high","order":9,"bones":["a"],"target":"t"}]})");
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    EXPECT_EQ(orderOf(skeleton), (std::vector<std::string>{"high", "deep", "follow", "track"}));
}

// One bone of length 10 from the origin, aiming along x at a target 20 or 5 away.
TEST(IkConstraint, OneBoneStretchesOrCompressesToItsTarget) {
    // The scale is distance over length: 20 / 10 = 2, or 5 / 10 = 0.5. A mix of 0.5 goes half way
    // from 1, to 1.5. Stretch does not shorten and compress does not lengthen, so those cases stay
    // at 1; only uniform carries the scale over to y.
    struct Case {
        const char* flags;
        float targetX;
        float scaleX, scaleY;
    } cases[] = {
        {R"("stretch":true)", 20, 2, 1},
        {R"("stretch":true,"uniform":true)", 20, 2, 2},
        {R"("stretch":true,"mix":0.5)", 20, 1.5f, 1},
        {R"("stretch":true)", 5, 1, 1},
        {R"("compress":true)", 5, 0.5f, 1},
        {R"("compress":true)", 20, 1, 1},
        {R"("mix":1)", 20, 1, 1},
    };
    for (const Case& c : cases) {
        // The flags are pasted into the constraint as JSON members, so each case has to be valid
        // at that place, without a trailing comma.
        ReadText read(std::string(R"({"bones":[{"name":"root"},
            {"name":"a","parent":"root","length":10},
            {"name":"t","parent":"root","x":)") +
                      std::to_string(c.targetX) + R"(}],
            "ik":[{"name":"aim","bones":["a"],"target":"t",)" +
                      c.flags + "}]}");
        ASSERT_TRUE(read.data) << read.error;
        Skeleton skeleton(*read.data);
        skeleton.updateWorldTransform();
        const Bone& bone = *skeleton.findBone("a");
        EXPECT_NEAR(bone.getWorldScaleX(), c.scaleX, 1e-4) << c.flags << " to " << c.targetX;
        EXPECT_NEAR(bone.getWorldScaleY(), c.scaleY, 1e-4) << c.flags << " to " << c.targetX;
    }
}

// Upper and lower bones of 10 from the origin, the hand on the lower one's tip: full reach 20.
TEST(IkConstraint, TwoBonesSoftenNearFullReachAndStretchToTheTarget) {
    // Softening starts 4 short of the full reach, at 16. The target is 4 beyond that, and 4 * (1 -
    // e^(-4/4)) is about 2.53, so the hand stops near 18.53 and not at 20.
    float soft = 16 + 4 * (1 - std::exp(-1.f)); // softness 4, target at the full reach
    // With stretch the bones make up what is missing: 30 / 20 = 1.5 for the far target, and 20 /
    // 18.53, about 1.08, for the softened one. Half a mix gives 1 + 0.5 * 0.5 = 1.25, which puts
    // the hand at 25.
    struct Case {
        const char* flags;
        float targetX, targetY;
        float handX, handY;
        float upperScale;
    } cases[] = {
        {R"("mix":1)", 30, 0, 20, 0, 1},
        {R"("stretch":true)", 30, 0, 30, 0, 1.5f},
        {R"("softness":4)", 20, 0, soft, 0, 1},
        {R"("softness":4,"stretch":true)", 20, 0, 20, 0, 20 / soft},
        {R"("softness":4)", 12, 8, 12, 8, 1}, // 14.4 away: short of where softness begins
        {R"("stretch":true,"mix":0.5)", 30, 0, 25, 0, 1.25f},
    };
    for (const Case& c : cases) {
        ReadText read(std::string(R"({"bones":[{"name":"root"},
            {"name":"upper","parent":"root","length":10},
            {"name":"lower","parent":"upper","x":10,"length":10},
            {"name":"hand","parent":"lower","x":10},
            {"name":"t","parent":"root","x":)") +
                      std::to_string(c.targetX) + R"(,"y":)" + std::to_string(c.targetY) +
                      R"(}],"ik":[{"name":"reach","bones":["upper","lower"],"target":"t",)" +
                      c.flags + "}]}");
        ASSERT_TRUE(read.data) << read.error;
        Skeleton skeleton(*read.data);
        skeleton.updateWorldTransform();
        const Bone& hand = *skeleton.findBone("hand");
        EXPECT_NEAR(hand.worldX, c.handX, 1e-3) << c.flags;
        EXPECT_NEAR(hand.worldY, c.handY, 1e-3) << c.flags;
        // The stretch is seen on the upper bone, and the lower one inherits it, so the whole arm
        // of 20 grows by the same factor. The y scale stays 1, so the bones get longer but not
        // thicker.
        EXPECT_NEAR(skeleton.findBone("upper")->getWorldScaleX(), c.upperScale, 1e-4) << c.flags;
        EXPECT_NEAR(skeleton.findBone("upper")->getWorldScaleY(), 1, 1e-4) << c.flags;
    }
}

// The first key names no softness and counts as 0, so half way to 8 the constraint holds 4.
TEST(IkConstraint, SoftnessIsKeyedAndScaledWithTheSkeleton) {
    ReadText read(R"({"bones":[{"name":"root"},{"name":"upper","parent":"root","length":10},
        {"name":"lower","parent":"upper","x":10,"length":10},{"name":"hand","parent":"lower","x":10},
        {"name":"t","parent":"root","x":20}],
        "ik":[{"name":"reach","bones":["upper","lower"],"target":"t"}],
        "animations":{"soften":{"ik":{"reach":[{"time":0},{"time":1,"softness":8}]}}}})");
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    AnimationState state(std::make_shared<AnimationStateData>(*read.data));
    state.setAnimation(0, "soften", false);
    state.update(0.5f);
    state.apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.findIkConstraint("reach")->softness, 4);
    // Set after apply and before the world transform, which is where the scale takes effect. The
    // target moves out to 40 together with the bones, so it is still at the full reach and the
    // hand ends at about 37.06.
    skeleton.scaleX = skeleton.scaleY = 2;
    skeleton.updateWorldTransform();
    // At twice the size the softness is 8 of a reach of 40.
    EXPECT_NEAR(skeleton.findBone("hand")->worldX, 32 + 8 * (1 - std::exp(-1.f)), 1e-3);
}
