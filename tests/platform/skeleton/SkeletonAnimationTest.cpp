/*
 * Tests the scene node that plays and draws a skeleton. The fixture starts a headless renderer of
 * 100 by 100 pixels, and each test makes a node from the shared Hero data or from fixture files,
 * moves time on with step() or update(), and then checks tracks, listener calls, bounds or pixels
 * read back from the screen framebuffer. Textures reach the atlas pages by one of two ways, the
 * registry filled by heroOnShow() or the texture cache, and the drawing tests cover both.
 */
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLContext.h"
#include "platform/render/GLProgram.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/AttachmentTextureRegistry.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/platform/skeleton/SkeletonFixture.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pl;
using skeletontest::fixture;
using skeletontest::Hero;

namespace {

// Used for the render surface and the design resolution alike, so one scene unit is one pixel and
// the pixel tests can use scene coordinates.
const int FRAME = 100;
const Color4B RED(255, 0, 0, 255);
const Color4B BLUE(0, 0, 255, 255);
const Color4B BLACK(0, 0, 0, 255);

// A node that writes down what its two hooks hear.
class RecordingNode : public SkeletonAnimation {
public:
    static RecordingNode* create(const SkeletonData* data) {
        auto* node = new RecordingNode();
        node->initWithData(data);
        node->autorelease();
        return node;
    }
    // Both hooks note the event and then pass it to the base class. The listener test relies on
    // this, as it expects the hooks and the node's listeners to hear from the same node.
    void onAnimationStateEvent(const AnimationStateEvent& event) override {
        stateEvents.push_back(int(event.type));
        SkeletonAnimation::onAnimationStateEvent(event);
    }
    void onTrackEntryEvent(const AnimationStateEvent& event,
                           const AnimationStateListener& listener) override {
        entryEvents.push_back(int(event.type));
        SkeletonAnimation::onTrackEntryEvent(event, listener);
    }
    std::vector<int> stateEvents, entryEvents;
};

// The caller owns the one reference the new texture starts with and has to release it. The tests
// also count on that 1 when they check who else holds the texture.
Texture2D* solidTexture(const Color4B& color) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 16 * 16; ++i) {
        bytes.insert(bytes.end(), {color.r, color.g, color.b, color.a});
    }
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), 16, 16, true);
    return texture;
}

} // namespace

class SkeletonAnimationTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // A fatal failure in SetUp() makes gtest skip the test body, so no test draws without a
        // renderer.
        ASSERT_TRUE(RenderSystem::initHeadless(FRAME, FRAME));
        Director::getInstance().setDesignResolutionSize({float(FRAME), float(FRAME)});
    }
    // Binds the screen framebuffer first, since drawing may have left another one bound, and
    // leaves it bound. OpenGL counts y from the bottom, as the scene does here. A read that fails
    // leaves all four bytes 0, which differs from BLACK through its alpha.
    Color4B pixel(int x, int y) const {
        unsigned char p[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, RenderSystem::getContext()->getScreenFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    // The hero in its blue skin at x 30 in the scene, its two pages drawn from the textures.
    SkeletonAnimation* heroOnShow(Texture2D* firstPage, Texture2D* secondPage) {
        // The textures must be registered before the node is created, as that is when its atlas
        // looks for its pages. The registry is cleared straight after, even if creation failed, so
        // that no entry reaches a later test. Callers have to check for null.
        AttachmentTextureRegistry::getInstance().add(fixture("hero.png"), firstPage);
        AttachmentTextureRegistry::getInstance().add(fixture("hero2.png"), secondPage);
        auto* node =
            SkeletonAnimation::createWithJsonFile(fixture("hero.json"), fixture("hero.atlas"));
        AttachmentTextureRegistry::getInstance().clear();
        if (node) {
            node->setSkin("blue");
            // At x 30 the body region, -22 to 42 in skeleton space, covers 8 to 72 on screen and
            // 39 to 71 in height. That is why (60, 60) lies inside it while (5, 60) and (80, 60)
            // lie outside.
            node->setPosition(30, 0);
            scene()->addChild(node);
        }
        return node;
    }
    // Nodes made with createWithData() borrow this data and don't own it, so it has to outlive
    // them.
    Hero hero;
};

TEST_F(SkeletonAnimationTest, RunningNodeAdvancesByFrameTimeTimesItsTimeScale) {
    auto* node = SkeletonAnimation::createWithData(hero.data.get());
    ASSERT_TRUE(node);
    // Kept alive past its removal from the scene, so its track can still be read.
    node->retain();
    EXPECT_FALSE(node->ownsSkeletonData());
    scene()->addChild(node);
    TrackEntry* entry = node->setAnimation(0, "idle", true);
    node->setTimeScale(0.5f);
    // Thirty frames make 0.5 seconds, halved by the time scale to 0.25.
    step(30, 1.0f / 60);
    EXPECT_NEAR(entry->getTrackTime(), 0.25f, 1e-4);
    EXPECT_NEAR(node->findBone("arm")->rotation, 30 + 22.5f, 1e-2);
    node->setTimeScale(-1);
    // update() is called directly here, for one step of exactly 0.1 seconds: 0.25 - 0.1 = 0.15.
    node->update(0.1f);
    EXPECT_NEAR(entry->getTrackTime(), 0.15f, 1e-4) << "negative time scale plays backwards";
    node->removeFromParentAndCleanup(true);
    step(5);
    EXPECT_NEAR(entry->getTrackTime(), 0.15f, 1e-4) << "no step once out of the scene";
    node->release();
}

TEST_F(SkeletonAnimationTest, ListenersAndHooksHearTheStateAndTheirEntries) {
    auto* node = RecordingNode::create(hero.data.get());
    std::vector<std::pair<int, int>> completes;
    std::vector<std::string> keys;
    int starts = 0, entryHeard = 0;
    node->setStartListener([&](int) { ++starts; });
    node->setCompleteListener([&](int track, int loops) { completes.emplace_back(track, loops); });
    node->setEventListener(
        [&](int, const SkeletonEvent& event) { keys.push_back(event.stringValue.value_or("-")); });
    // Replaces the listener set above. The factor 10 shows which one ran: the first would have
    // recorded {1, 2}, this one records {1, 20}.
    node->setCompleteListener(
        [&](int track, int loops) { completes.emplace_back(track, loops * 10); });
    TrackEntry* entry = node->setAnimation(1, "idle", true);
    // The entry exists only once setAnimation() has returned, so its own listener misses the Start
    // event that the node's start listener hears.
    node->setTrackEntryListener(entry, [&](const AnimationStateEvent&) { ++entryHeard; });
    // One long step passes the end of the loop twice but reports a single completion, with a loop
    // count of 2.
    node->update(2.1f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, (std::vector<std::pair<int, int>>{{1, 20}})) << "the newer listener only";
    EXPECT_EQ(keys, (std::vector<std::string>{"L", "-"})) << "one step reports each key once";
    EXPECT_EQ(entryHeard, 3) << "two keys and the completion, after the listener was set";
    // The entry hook runs only for entries that have a listener, so it too counts 3 and has no
    // Start.
    EXPECT_EQ(node->entryEvents.size(), 3u);
    EXPECT_EQ(node->stateEvents.front(), int(AnimationEventType::Start));
}

TEST_F(SkeletonAnimationTest, BoundingBoxIsTheSkeletonsScaledAndMoved) {
    auto* node = SkeletonAnimation::createWithData(hero.data.get());
    // An empty name takes the attachment off its slot. With hand and cape gone, only the body is
    // left to measure.
    node->setAttachment("hand", "");
    node->setAttachment("cape", "");
    node->updateWorldTransform();
    // Position and scale are set after the world transform and still count, since the box is taken
    // from skeleton space into the parent's when asked for. The negative y scale swaps bottom and
    // top: 50 - 71 = -21 becomes the lower edge and 50 - 39 = 11 the upper.
    node->setPosition(100, 50);
    node->setScale(2, -1);
    Rect box = node->getBoundingBox();
    // The body region spans (-22, 39) to (42, 71) in skeleton space.
    EXPECT_NEAR(box.getMinX(), 100 - 44, 1e-3);
    EXPECT_NEAR(box.size.width, 128, 1e-3);
    EXPECT_NEAR(box.getMinY(), 50 - 71, 1e-3);
    EXPECT_NEAR(box.size.height, 32, 1e-3);
    node->setAttachment("body", "");
    node->updateWorldTransform();
    // With nothing to measure, the box is empty and sits at the node's position.
    EXPECT_EQ(node->getBoundingBox(), Rect(100, 50, 0, 0));
}

TEST_F(SkeletonAnimationTest, CreationFromFilesFailsSafely) {
    // The messages are announced ahead of the calls that log them.
    expectLog("none.atlas: cannot read atlas file");
    expectLog("skeleton node: no skeleton data");
    expectLog("skeleton json: cannot read skeleton file");
    expectLog("none.json: cannot read skeleton file");
    EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(fixture("hero.json"), fixture("none.atlas")),
              nullptr);
    EXPECT_TRUE(LogCapture::contains("atlas: cannot read " + fixture("none.atlas")));
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(fixture("none.json"), *hero.atlas), nullptr);
    // A node that loads its own file owns the resulting data, unlike one given finished data. The
    // atlas passed in still belongs to the fixture.
    auto* owning = SkeletonAnimation::createWithJsonFile(fixture("hero38.json"), *hero.atlas);
    ASSERT_TRUE(owning);
    EXPECT_TRUE(owning->ownsSkeletonData());
    EXPECT_TRUE(owning->getSkeletonData().findAnimation("jump"));
}

// Pages take the textures registered under their paths: red for the first, blue for the
// second, which the blue skin's linked cape draws from.
TEST_F(SkeletonAnimationTest, DrawsRegionsAndMeshesWithTheNodeColour) {
    Texture2D* red = solidTexture(RED);
    Texture2D* blue = solidTexture(BLUE);
    SkeletonAnimation* node = heroOnShow(red, blue);
    ASSERT_TRUE(node);
    EXPECT_EQ(red->getReferenceCount(), 2u) << "the page holds the registered texture";
    node->setAttachment("hand", "");
    step(1);
    RenderSystem::drawScene(scene());
    EXPECT_EQ(pixel(60, 60), RED) << "the body region";
    EXPECT_EQ(pixel(30, 20), Color4B(0x10, 0x20, 0xff, 0xff))
        << "the cape mesh, its dark colour 102030 filling the channels the texel leaves dark";
    EXPECT_EQ(pixel(5, 60), BLACK);
    EXPECT_EQ(pixel(80, 60), BLACK);

    // Half opacity over black gives 255 * 128 / 255 = 128. Magenta lets red and blue through
    // unchanged, so both attachments keep their hue and only lose brightness.
    node->setOpacity(128);
    node->setColor(Color3B(255, 0, 255));
    RenderSystem::drawScene(scene());
    Color4B tinted = pixel(60, 60);
    EXPECT_NEAR(tinted.r, 128, 2);
    EXPECT_EQ(tinted.g, 0);
    EXPECT_EQ(pixel(30, 20).b, 128 + 0) << "blue times magenta stays blue, half covered";

    node->removeFromParentAndCleanup(true);
    step(2);
    // The remaining reference is the test's own, released below.
    EXPECT_EQ(red->getReferenceCount(), 1u) << "the node's atlas gave the texture back";
    red->release();
    blue->release();
}

TEST_F(SkeletonAnimationTest, AProgramOfItsOwnDrawsEveryAttachment) {
    Texture2D* red = solidTexture(RED);
    // Both pages share the red texture, so the body and the cape have to change in the same way
    // under the new program.
    SkeletonAnimation* node = heroOnShow(red, red);
    ASSERT_TRUE(node);
    GLProgram* swap = GLProgram::createWithFilenames(GAME_FIXTURES_DIR "/render/swap_red_blue.vsh",
                                                     GAME_FIXTURES_DIR "/render/swap_red_blue.fsh");
    ASSERT_TRUE(swap && swap->isLinked());
    node->setGLProgram(swap);
    step(1);
    RenderSystem::drawScene(scene());
    EXPECT_EQ(pixel(60, 60), BLUE) << "the body region";
    // Exactly blue: the cape's dark colour, which the node's usual drawing adds, doesn't show with
    // a program of the node's own.
    EXPECT_EQ(pixel(30, 20), BLUE) << "the cape mesh";
    // Null brings back the usual program.
    node->setGLProgram(nullptr);
    RenderSystem::drawScene(scene());
    EXPECT_EQ(pixel(60, 60), RED);
    red->release();
}

TEST_F(SkeletonAnimationTest, PagesComeFromTheTextureCacheAndTakeItsSize) {
    // Nothing is registered this time, so the pages are loaded as files and stay in the cache
    // under their full paths.
    auto* node = SkeletonAnimation::createWithJsonFile(fixture("hero.json"), fixture("hero.atlas"));
    ASSERT_TRUE(node);
    const SkeletonData& data = node->getSkeletonData();
    // The cast is unchecked and relies on the fixture having a mesh here; a missing attachment
    // stays null and is caught by the assertion below.
    auto cape = static_cast<const MeshAttachment*>(
        data.findSkin("blue")->getAttachment(data.findSlot("cape")->index, "cape"));
    ASSERT_TRUE(cape && cape->getRegion());
    EXPECT_EQ(cape->getRegion()->page->width, 32) << "the second page has no size line";
    // The right edge of the region is its pixel edge divided by the page width, so u2 comes out as
    // 1 only if the texture's width was used.
    EXPECT_FLOAT_EQ(cape->getRegion()->u2, 1);
    EXPECT_TRUE(TextureCache::getInstance().getTextureForKey(fixture("hero2.png")));
    node->setAttachment("hand", "");
    node->setAttachment("cape", "");
    node->setPosition(30, 0);
    scene()->addChild(node);
    step(1);
    RenderSystem::drawScene(scene());
    EXPECT_EQ(pixel(60, 60), Color4B(0, 255, 0, 255)) << "the body drawn from hero.png";
}
