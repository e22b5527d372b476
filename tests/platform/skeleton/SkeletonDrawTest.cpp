#include "platform/engine/Scene.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "tests/platform/skeleton/SkeletonFixture.h"
#include "tests/support/render/RenderFixture.h"

#include <gtest/gtest.h>

using namespace pl;

namespace {

const Color4B BLACK(0, 0, 0, 255);
const Color4B WHITE(255, 255, 255, 255);
const Color4B GREY(128, 128, 128, 255);

} // namespace

class SkeletonDrawTest : public RenderFixture {
protected:
    // A node of a hand-made skeleton on the shapes atlas, in the scene at (x, y).
    SkeletonAnimation* show(const std::string& json, float x, float y) {
        auto* node = SkeletonAnimation::createWithJsonFile(skeletontest::fixture(json),
                                                           skeletontest::fixture("shapes.atlas"));
        if (!node) {
            ADD_FAILURE() << json;
            return nullptr;
        }
        node->setPosition(x, y);
        scene()->addChild(node);
        step(1);
        return node;
    }
};

// The white square (-10..10 both ways) clipped to the L of the mask, the grey one at x 20..40
// past the end slot whole; the node sits at (10, 14).
TEST_F(SkeletonDrawTest, ClippingShowsOnlyWhatLiesInsideTheMaskUpToItsEndSlot) {
    ASSERT_TRUE(show("clip-38.json", 10, 14));
    for (int frame = 0; frame < 2; ++frame) {
        drawFrame();
        EXPECT_TRUE(colorNear(screenPixel(12, 22), WHITE)) << "the L's upright";
        EXPECT_TRUE(colorNear(screenPixel(18, 16), WHITE)) << "the L's foot";
        EXPECT_TRUE(colorNear(screenPixel(18, 22), BLACK)) << "the notch of the L";
        EXPECT_TRUE(colorNear(screenPixel(5, 9), BLACK)) << "the square outside the mask";
        EXPECT_TRUE(colorNear(screenPixel(32, 6), GREY)) << "after the end slot";
        EXPECT_TRUE(colorNear(screenPixel(48, 22), GREY));
    }
}
