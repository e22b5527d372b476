#include "platform/engine/Scene.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentTextureRegistry.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"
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

// Slots tinted red with a blue dark colour: a texel c shows c * red + (1 - c) * blue. From the
// left, at x 9, 24, 39 and 54: grey texels, white texels, grey without a dark colour, and grey
// at half alpha.
TEST_F(SkeletonDrawTest, DarkColoursFillWhatTheTexelsLeaveDark) {
    ASSERT_TRUE(show("two-color-38.json", 24, 24));
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(9, 24), Color4B(128, 0, 127, 255), 2));
    EXPECT_TRUE(colorNear(screenPixel(24, 24), Color4B(255, 0, 0, 255), 2));
    EXPECT_TRUE(colorNear(screenPixel(39, 24), Color4B(128, 0, 0, 255), 2));
    EXPECT_TRUE(colorNear(screenPixel(54, 24), Color4B(64, 0, 64, 255), 2));
}

// A page of half-transparent grey, premultiplied or not, tints alike.
TEST_F(SkeletonDrawTest, TwoColourTintingHoldsForPremultipliedAndStraightPages) {
    for (bool premultiplied : {true, false}) {
        Color4B texel = premultiplied ? Color4B(64, 64, 64, 128) : Color4B(128, 128, 128, 128);
        AttachmentTextureRegistry::getInstance().add(skeletontest::fixture("shapes.png"),
                                                     solidTexture(16, 8, texel, premultiplied));
        SkeletonAnimation* node = show("two-color-38.json", 24, 24);
        AttachmentTextureRegistry::getInstance().clear();
        ASSERT_TRUE(node);
        drawFrame();
        Color4B shown = screenPixel(9, 24);
        // The colour only: the framebuffer's alpha follows each blend function.
        EXPECT_TRUE(colorNear(shown, Color4B(64, 0, 64, shown.a), 2)) << premultiplied;
        node->removeFromParentAndCleanup(true);
    }
}

// The shapes atlas asks for "filter: Nearest,Linear" and "repeat: x".
TEST_F(SkeletonDrawTest, PageTexturesSampleAsTheirPagesSay) {
    SkeletonAnimation* node = show("two-color-38.json", 24, 24);
    ASSERT_TRUE(node);
    drawFrame();
    const SkeletonData& data = node->getSkeletonData();
    auto lit = static_cast<const RegionAttachment*>(
        data.defaultSkin->getAttachment(data.findSlot("lit")->index, "lit"));
    ASSERT_TRUE(lit && lit->getRegion());
    auto* texture = dynamic_cast<Texture2D*>(lit->getRegion()->page->texture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}
