/*
 * Checks two ways of changing a skeleton's look at run time: giving a slot an attachment made from
 * another texture, and writing pixels into the region an attachment has on the shared atlas page.
 * Tests act on a fresh `kid`, then inspect the slot through `shown` and the texture through
 * `loaded`. The first way concerns one node's slot; the second changes a page that other nodes use
 * too, so it also has to be undone.
 */
#include "framework/skeleton/KXSkeletonAnimation.h"

#include "platform/engine/Node.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/AttachmentTextureRegistry.h"
#include "tests/framework/skeleton/KXSkeletonFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using pl::Color4B;
using pl::Vec2;

namespace {

const Color4B RED(255, 0, 0, 255);
const Color4B GREEN(0, 255, 0, 255);
const Color4B MAGENTA(255, 0, 255, 255);
const Color4B CLEAR(0, 0, 0, 0);

class KXSkeletonTextures : public KXSkeletonFixture {
protected:
    void SetUp() override {
        KXSkeletonFixture::SetUp();
        kid = addKid(Vec2(30, 0));
    }
    // Gives null both for an empty slot and for an attachment that is not a region. The slot name
    // must be one the skeleton has, since the slot is dereferenced directly.
    const pl::RegionAttachment* shown(const char* slot) const {
        const pl::Attachment* attachment = kid->findSlot(slot)->getAttachment();
        return attachment && attachment->getType() == pl::AttachmentType::Region
                   ? static_cast<const pl::RegionAttachment*>(attachment)
                   : nullptr;
    }
    // Goes through the shared cache, which keeps its own reference: a texture held by the cache
    // alone counts 1, and a slot using it makes 2.
    static pl::Texture2D* loaded(const std::string& name) {
        return pl::TextureCache::getInstance().addImage(fixture(name));
    }
    KXSkeletonAnimation* kid = nullptr;
};

// Placement and size (10, 5, 64 x 32) come from the setup attachment, while the region takes
// patch.png's own 16 x 8 pixels, so the image is stretched over the part it replaces.
TEST_F(KXSkeletonTextures, ASlotTextureTakesTheSetupAttachmentsGeometry) {
    kid->setSlotTexture("body", fixture("patch.png").c_str(), "RGBA8888", false);
    const pl::RegionAttachment* made = shown("body");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "kxattachment");
    EXPECT_EQ(made->getRegion()->page->path, fixture("patch.png"));
    EXPECT_EQ(made->getRegion()->page->texture, loaded("patch.png"));
    EXPECT_EQ(loaded("patch.png")->getReferenceCount(), 2u);
    EXPECT_EQ(std::vector<float>({made->x, made->y, made->width, made->height}),
              std::vector<float>({10, 5, 64, 32}));
    EXPECT_EQ(made->regionWidth, 16);
    EXPECT_EQ(made->regionHeight, 8);
}

TEST_F(KXSkeletonTextures, FlippedSlotTextureCoversTheSameRectangleUpsideDown) {
    kid->setSlotTexture("body", fixture("patch.png").c_str(), "RGBA8888", false);
    // Copied by value, so the upright corners outlast the attachment replaced by the next call.
    std::array<float, 8> upright = shown("body")->getOffsets();
    kid->setSlotTexture("body", fixture("patch.png").c_str(), "RGBA8888", true);
    const pl::RegionAttachment* flipped = shown("body");
    EXPECT_EQ(flipped->regionOriginalHeight, -8);
    EXPECT_EQ(flipped->regionOffsetY, -8);
    std::array<float, 8> corners = flipped->getOffsets();
    // Bottom-left, top-left, top-right, bottom-right: the flipped corners swap top and bottom.
    for (int corner : {0, 1, 2, 3}) {
        // Flipping the lowest bit pairs 0 with 1 and 2 with 3. For corner 0, x is compared with
        // the upright x at index 0, but y with index 3, the top-left's.
        int mirrored = corner ^ 1;
        EXPECT_FLOAT_EQ(corners[size_t(corner * 2)], upright[size_t(corner * 2)]);
        EXPECT_FLOAT_EQ(corners[size_t(corner * 2 + 1)], upright[size_t(mirrored * 2 + 1)]);
    }
}

// A slot holds one reference to its current texture and gives it up on replacement: `first` goes
// from 2 to 1 while `second` goes from 1 to 2. Clearing leaves the slot empty and does not bring
// the setup attachment back.
TEST_F(KXSkeletonTextures, ASecondSlotTextureReleasesTheFirst) {
    pl::Texture2D* first = loaded("patch.png");
    pl::Texture2D* second = loaded("dress.png");
    kid->setSlotTexture("body", first, false);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(pl::AttachmentTextureRegistry::getInstance().find("_slotTextureKey_"), nullptr);
    kid->setSlotTexture("body", second, false);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(shown("body")->getRegion()->page->texture, second);
    kid->clearSlotTexture("body");
    EXPECT_EQ(kid->findSlot("body")->getAttachment(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

// Tried from two starting points, because a failed call must keep whatever is shown: first the
// data's own attachment, then a slot texture.
TEST_F(KXSkeletonTextures, AMissingImageChangesNothing) {
    expectLog("none.png\" not found");
    kid->setSlotTexture("body", fixture("none.png").c_str(), "RGBA8888", false);
    EXPECT_EQ(shown("body")->getName(), "body");
    kid->setSlotTexture("body", loaded("patch.png"), false);
    const pl::RegionAttachment* before = shown("body");
    // Cleared so that the count of 2 below covers just the missing file and the null texture.
    pl::LogCapture::clear();
    kid->setSlotTexture("body", fixture("none.png").c_str(), "RGBA8888", false);
    kid->setSlotTexture("body", static_cast<pl::Texture2D*>(nullptr), false);
    EXPECT_EQ(shown("body"), before);
    EXPECT_EQ(before->getRegion()->page->texture, loaded("patch.png"));
    EXPECT_TRUE(logged("none.png"));
    EXPECT_EQ(frameworkLog().size(), 2u);
    // An unknown slot must not take a reference: the 2 are still the cache's and the body slot's.
    kid->setSlotTexture("none", loaded("patch.png"), false);
    EXPECT_EQ(loaded("patch.png")->getReferenceCount(), 2u);
}

// A node bound to a slot texture follows the texture that replaces it, and nothing is left
// pointing at the one that went.
TEST_F(KXSkeletonTextures, ANodeOnAReplacedSlotTextureFollowsTheNewOne) {
    kid->setSlotTexture("badge", loaded("patch.png"), false);
    pl::Node* follower = pl::Node::create();
    kid->addChild(follower);
    ASSERT_TRUE(kid->bindNodeToSlotAttachment(follower, "badge", true, true, Vec2::ZERO, 0, 1));
    // Replaced after the binding was made, so the heights below show the follower moving with the
    // new attachment.
    kid->setSlotTexture("badge", loaded("dress.png"), false);
    kid->playAnimation("jump", false, 0);
    step(60);
    EXPECT_NEAR(follower->getPosition().y, 150, 1);
    kid->clearSlotTexture("badge");
    step(30);
    EXPECT_NEAR(follower->getPosition().y, 100, 1);
    kid->removeFromParent();
}

TEST_F(KXSkeletonTextures, AnImageNameTooLongForTheAtlasTextIsRefused) {
    pl::Texture2D* texture = loaded("patch.png");
    std::string longName(480, 'n');
    // Registering the texture lets the 480-character name be found without a file, so the refusal
    // comes from its length and not from a missing image.
    pl::AttachmentTextureRegistry::getInstance().add(longName, texture);
    kid->setSlotTexture("body", longName.c_str(), "RGBA8888", false);
    pl::AttachmentTextureRegistry::getInstance().remove(longName);
    EXPECT_EQ(shown("body")->getName(), "body");
    EXPECT_TRUE(logged("name too long"));
    EXPECT_EQ(texture->getReferenceCount(), 1u);
}

// With no setup attachment to copy, the first texture gives its own 16 x 8. The second finds that
// attachment shown and keeps its height of 8, although dress.png is 16 pixels high.
TEST_F(KXSkeletonTextures, WithoutASetupAttachmentTheShownOneGivesTheGeometry) {
    kid->setSlotTexture("badge", loaded("patch.png"), false);
    EXPECT_EQ(shown("badge")->width, 16);
    EXPECT_EQ(shown("badge")->height, 8);
    kid->setSlotTexture("badge", loaded("dress.png"), false);
    EXPECT_EQ(shown("badge")->height, 8);
    EXPECT_EQ(shown("badge")->regionHeight, 16);
}

// Clearing empties the slot but leaves the skeleton data alone: the attachment can still be looked
// up, and the setup pose puts it back.
TEST_F(KXSkeletonTextures, ClearingADataAttachmentOnlyDetachesIt) {
    kid->clearSlotTexture("hand");
    EXPECT_EQ(kid->findSlot("hand")->getAttachment(), nullptr);
    EXPECT_NE(kid->getAttachment("hand", "hand"), nullptr);
    kid->setSlotsToSetupPose();
    EXPECT_EQ(shown("hand")->getName(), "hand");
}

// A null image makes the region transparent, and a null attachment name still reaches the hand and
// the cape here. The cast picks the image overload, as a bare nullptr would fit the file name
// overload too. The red pixel checks that a neighbouring area stays untouched.
TEST_F(KXSkeletonTextures, AttachmentPixelsGoIntoTheSharedPage) {
    pl::Texture2D* page = loaded("kid.png");
    EXPECT_TRUE(kid->setSlotAttachmentTexture("hand", "hand", fixture("dress.png").c_str()));
    EXPECT_EQ(texturePixel(page, 70, 5), MAGENTA);
    EXPECT_EQ(texturePixel(page, 10, 10), RED);
    EXPECT_TRUE(
        kid->setSlotAttachmentTexture("hand", nullptr, static_cast<const pl::Image*>(nullptr)));
    EXPECT_EQ(texturePixel(page, 70, 5), CLEAR);
    EXPECT_TRUE(
        kid->setSlotAttachmentTexture("cape", nullptr, static_cast<const pl::Image*>(nullptr)));
    EXPECT_EQ(texturePixel(page, 100, 5), CLEAR);
    EXPECT_EQ(texturePixel(page, 10, 10), RED);
}

TEST_F(KXSkeletonTextures, RestoringPutsTheWrittenRegionsBackAsThePageFileHoldsThem) {
    pl::Texture2D* page = loaded("kid.png");
    Color4B handBefore = texturePixel(page, 70, 5);
    Color4B capeBefore = texturePixel(page, 100, 5);
    EXPECT_EQ(handBefore, GREEN);
    // The hand is written twice before the restore, so green afterwards proves that the page
    // file's pixels return and not the dress written in between.
    ASSERT_TRUE(kid->setSlotAttachmentTexture("hand", "hand", fixture("dress.png").c_str()));
    ASSERT_TRUE(
        kid->setSlotAttachmentTexture("hand", nullptr, static_cast<const pl::Image*>(nullptr)));
    ASSERT_TRUE(
        kid->setSlotAttachmentTexture("cape", nullptr, static_cast<const pl::Image*>(nullptr)));
    kid->restoreSlotAttachmentTextures();
    EXPECT_EQ(texturePixel(page, 70, 5), handBefore);
    EXPECT_EQ(texturePixel(page, 100, 5), capeBefore);
    EXPECT_EQ(texturePixel(page, 10, 10), RED);
    // What another node wrote is that node's to restore.
    KXSkeletonAnimation* other = addKid(Vec2(90, 0));
    ASSERT_TRUE(
        other->setSlotAttachmentTexture("hand", nullptr, static_cast<const pl::Image*>(nullptr)));
    // Must do nothing: the first restore already settled kid's own writes to the hand, so the
    // transparent pixels stay until `other` restores them.
    kid->restoreSlotAttachmentTextures();
    EXPECT_EQ(texturePixel(page, 70, 5), CLEAR);
    other->restoreSlotAttachmentTextures();
    EXPECT_EQ(texturePixel(page, 70, 5), handBefore);
}

TEST_F(KXSkeletonTextures, AttachmentPixelsThatDoNotFitAreRefused) {
    expectLog("no image file \"");
    pl::Texture2D* page = loaded("kid.png");
    auto* raw = new pl::Image();
    std::vector<unsigned char> bytes(16 * 16 * 4, 255);
    // Given the opposite alpha mode of the page, with one byte for each of the four channels.
    raw->initWithRawData(bytes.data(), 16, 16, !page->hasPremultipliedAlpha());
    std::string patchFile = fixture("patch.png");
    // Points into `patchFile`, which therefore has to outlive the calls below.
    const char* patch = patchFile.c_str();
    EXPECT_FALSE(kid->setSlotAttachmentTexture("hand", "hand", patch));
    EXPECT_TRUE(logged("does not fit"));
    EXPECT_FALSE(kid->setSlotAttachmentTexture("hand", "hand", raw));
    EXPECT_FALSE(kid->setSlotAttachmentTexture("hand", fixture("none.png").c_str()));
    EXPECT_FALSE(kid->setSlotAttachmentTexture("hitbox", patch));
    EXPECT_FALSE(kid->setSlotAttachmentTexture("none", patch));
    EXPECT_EQ(texturePixel(page, 70, 5), GREEN);
    raw->release();
}

} // namespace
