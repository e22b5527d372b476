#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

using namespace pl;
using skeletontest::Shapes;

namespace {

// Each fixture states the bounds its setup pose has, worked out by hand, as an export states
// the editor's: width and height, and from 3.8 the lower-left corner.
struct Case {
    const char* file;
    // The skin shown when the bounds were taken; empty for none.
    const char* skin;
};

const Case CASES[] = {
    {"ik-order-38.json", ""},       {"ik-order-37.json", ""},      {"ik-order-34.json", ""},
    {"skin-bone-38.json", "party"}, {"path-straight-38.json", ""}, {"path-curve-38.json", ""},
};

} // namespace

TEST(SkeletonSetupBounds, MatchTheBoundsEachFileStates) {
    for (const Case& c : CASES) {
        Shapes shapes(c.file);
        ASSERT_TRUE(shapes.data) << c.file;
        const SkeletonData& data = *shapes.data;
        Skeleton skeleton(data);
        if (*c.skin) {
            ASSERT_TRUE(skeleton.setSkin(c.skin)) << c.file;
        }
        skeleton.setSlotsToSetupPose();
        skeleton.updateWorldTransform();
        Rect bounds = skeleton.getBounds();
        EXPECT_NEAR(bounds.size.width, data.width, 1e-3) << c.file;
        EXPECT_NEAR(bounds.size.height, data.height, 1e-3) << c.file;
        if (data.version.compare(0, 3, "3.8") == 0) {
            EXPECT_NEAR(bounds.getMinX(), data.x, 1e-3) << c.file;
            EXPECT_NEAR(bounds.getMinY(), data.y, 1e-3) << c.file;
        }
    }
}
