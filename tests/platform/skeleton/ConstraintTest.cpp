#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pl;
using skeletontest::ReadText;
using skeletontest::Shapes;

namespace {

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
        EXPECT_NEAR(b.worldX, 0, 1e-4) << c.file;
        EXPECT_NEAR(b.worldY, 10, 1e-4) << c.file;
        EXPECT_NEAR(b.getWorldRotationX(), c.bRotation, 1e-3) << c.file;
    }
}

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
