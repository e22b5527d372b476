/*
 * Tests how a sprite moves between its placeholder and its real picture, from files and from
 * sprite frames. Pictures come from the shared texture cache, either at once or through a pending
 * request that holds a reference to the sprite until it is answered. Asynchronous tests therefore
 * check the state right after the request, let the cache answer, and check again. Pictures of
 * different sizes, 4 x 4 for a.png and 10 x 10 for b.png, show which one is in place.
 */
#include "framework/nodes/KXSprite.h"
#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/engine/Scene.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

namespace {

class KXSpriteTest : public KXNodesFixture {
protected:
    // A sprite in the running scene, lower-left anchored, that shows the placeholder; the
    // scene holds the only reference.
    KXSprite* lazy(const char* file) {
        KXSprite* sprite = KXSprite::spriteWithoutLoad(file);
        place(sprite, pl::Vec2(0, 0));
        // Running a frame drops the reference that creation left to the autorelease pool. The
        // tests that count references depend on this.
        step();
        return sprite;
    }
    static pl::Size sizeOf(const char* file) {
        // This goes through the shared cache, so asking for a size also leaves the file cached for
        // later loads.
        pl::Texture2D* texture = pl::TextureCache::getInstance().addImage(file);
        if (!texture) {
            ADD_FAILURE() << file << " is missing: build the asset pack first";
            return pl::Size::ZERO;
        }
        return texture->getContentSize();
    }
};

TEST_F(KXSpriteTest, LazySpriteShowsThePlaceholderUntilLoaded) {
    KXSprite* sprite = lazy("a.png");
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), sizeOf(KXSprite::PLACEHOLDER_FILE));
    EXPECT_EQ(sprite->getSpriteFileName(), "a.png");

    sprite->loadSpriteTexture(false);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), pl::TextureCache::getInstance().addImage("a.png"));
    // The anchor set while the placeholder was shown must survive the change of picture, and the
    // unload further down as well.
    EXPECT_EQ(sprite->getAnchorPoint(), pl::Vec2::ZERO);

    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), sizeOf(KXSprite::PLACEHOLDER_FILE));
    EXPECT_EQ(sprite->getAnchorPoint(), pl::Vec2::ZERO);
}

TEST_F(KXSpriteTest, AsyncLoadMarksLoadedAtOnceAndKeepsTheLook) {
    KXSprite* sprite = lazy("b.png");
    sprite->setOpacity(100);
    sprite->setColor(pl::Color3B(10, 20, 30));
    sprite->setFlippedX(true);
    sprite->setAnchorPoint(pl::Vec2(0.25f, 1));
    // The count is taken before the request, so the extra reference held while it is pending can
    // be told apart and seen to go away.
    unsigned int references = sprite->getReferenceCount();

    sprite->loadSpriteTexture(true);
    // Loaded here means that a load was asked for: the flag is already set while the placeholder's
    // size is still in place.
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), sizeOf(KXSprite::PLACEHOLDER_FILE));
    EXPECT_EQ(sprite->getReferenceCount(), references + 1);

    finishAsyncLoads();
    EXPECT_EQ(sprite->getContentSize(), pl::Size(10, 10));
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_EQ(sprite->getColor(), pl::Color3B(10, 20, 30));
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    EXPECT_EQ(sprite->getAnchorPoint(), pl::Vec2(0.25f, 1));
    EXPECT_EQ(sprite->getReferenceCount(), references);
}

TEST_F(KXSpriteTest, FailedLoadsLeaveTheSpriteUnloadedAndALaterLoadRetries) {
    for (bool async : {false, true}) {
        KXSprite* sprite = lazy("missing.png");
        // The log is emptied so that the second pass cannot succeed on the message left by the
        // first.
        pl::LogCapture::clear();
        sprite->loadSpriteTexture(async);
        // The synchronous pass has nothing to wait for, but running the same steps lets both ways
        // share their checks.
        finishAsyncLoads();
        EXPECT_FALSE(sprite->isSpriteLoaded()) << "async " << async;
        EXPECT_EQ(sprite->getContentSize(), sizeOf(KXSprite::PLACEHOLDER_FILE));
        EXPECT_TRUE(logged("missing.png"));

        // The failure must not block the sprite: with a valid name the next load works as usual.
        sprite->setSpriteFileName("a.png");
        sprite->loadSpriteTexture(async);
        finishAsyncLoads();
        EXPECT_TRUE(sprite->isSpriteLoaded());
        EXPECT_EQ(sprite->getContentSize(), pl::Size(4, 4)) << "async " << async;
    }
}

TEST_F(KXSpriteTest, OnlyTheLatestAsyncRequestIsShown) {
    KXSprite* sprite = lazy("a.png");
    sizeOf("b.png"); // cached: its answer may come first
    unsigned int references = sprite->getReferenceCount();
    sprite->loadSpriteTexture("a.png", true, true);
    // The second request replaces the first, whichever is answered first. The outdated answer must
    // neither change the picture nor keep its reference.
    sprite->loadSpriteTexture("b.png", true, true);
    finishAsyncLoads();
    EXPECT_EQ(sprite->getContentSize(), pl::Size(10, 10));
    EXPECT_EQ(sprite->getSpriteFileName(), "b.png");

    // The same two files in the opposite order show that the last request decides, not the file
    // that happens to be answered last.
    sprite->loadSpriteTexture("b.png", true, true);
    sprite->loadSpriteTexture("a.png", true, true);
    finishAsyncLoads();
    EXPECT_EQ(sprite->getContentSize(), pl::Size(4, 4));
    EXPECT_EQ(sprite->getReferenceCount(), references);
}

TEST_F(KXSpriteTest, AsyncAnswerAfterAnUnloadIsDropped) {
    KXSprite* sprite = lazy("b.png");
    sprite->loadSpriteTexture(true);
    // The unload comes while the request is pending. The answer still arrives in the next step and
    // must not bring the picture back.
    sprite->unloadSpriteTexture();
    finishAsyncLoads();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), sizeOf(KXSprite::PLACEHOLDER_FILE));
}

TEST_F(KXSpriteTest, AsyncLoadKeepsARemovedSpriteAliveUntilTheAnswer) {
    KXSprite* sprite = lazy("b.png");
    sprite->retain();
    // The test and the scene hold one reference each and the request adds a third. Removal drops
    // the scene's, leaving 2, and the answer drops the request's, leaving the test's own.
    sprite->loadSpriteTexture(true);
    sprite->removeFromParent();
    EXPECT_EQ(sprite->getReferenceCount(), 2u);
    finishAsyncLoads();
    EXPECT_EQ(sprite->getReferenceCount(), 1u);
    sprite->release();
}

TEST_F(KXSpriteTest, SelectedAndDisabledVariantsSwapBySuffix) {
    // Each case prepares a sprite, switches it to another picture and switches it back, with the
    // name expected in between.
    struct Case {
        const char* name;
        std::function<void(KXSprite*)> setUp;
        std::function<void(KXSprite*)> swap;
        std::function<void(KXSprite*)> back;
        const char* swapped;
    };
    const Case cases[] = {
        {"pressed suffix", [](KXSprite* s) { s->setSelectedSpriteSuffix("_", "s", false); },
         [](KXSprite* s) { s->setEffect(true); }, [](KXSprite* s) { s->setEffect(false); },
         "a_s.png"},
        {"pressed file",
         [](KXSprite* s) {
             // No suffix is involved here: pressing and releasing go by two full file names.
             s->setSelectedFileName("b.png");
             s->setNormalFileName("a.png");
         },
         [](KXSprite* s) { s->setEffect(true); }, [](KXSprite* s) { s->setEffect(false); },
         "b.png"},
        {"disabled suffix", [](KXSprite* s) { s->setDisabledSpriteSuffix("_", "d"); },
         [](KXSprite* s) { s->setEnabled(false, false); },
         [](KXSprite* s) { s->setEnabled(true, false); }, "a_d.png"},
    };
    for (const Case& c : cases) {
        // A new sprite for each case keeps the suffixes and names of one case out of the next.
        KXSprite* sprite = KXSprite::create("a.png", true);
        ASSERT_NE(sprite, nullptr);
        c.setUp(sprite);
        c.swap(sprite);
        EXPECT_EQ(sprite->getSpriteFileName(), c.swapped) << c.name;
        EXPECT_EQ(sprite->getContentSize(), sizeOf(c.swapped)) << c.name;
        c.back(sprite);
        EXPECT_EQ(sprite->getSpriteFileName(), "a.png") << c.name;
        EXPECT_EQ(sprite->getContentSize(), pl::Size(4, 4)) << c.name;
    }
}

TEST_F(KXSpriteTest, AddingASuffixTheNameHasLoadsNothing) {
    KXSprite* sprite = KXSprite::create("a_s.png", true);
    // The sprite is unloaded first because a loaded one would look the same whether or not the
    // call loaded anything. The name already ends in _s, so it must not grow to a_s_s.png.
    sprite->unloadSpriteTexture();
    sprite->loadSpriteTextureAddSuffix("_", "s", false);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getSpriteFileName(), "a_s.png");
}

TEST_F(KXSpriteTest, SpriteFrameReloadsByItsNameKeepingTheLook) {
    expectLog("no sprite from a null sprite frame");
    expectLog("KXSprite: no sprite frame \"no such frame\", not loaded");
    ASSERT_TRUE(pl::SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    KXSprite* sprite = KXSprite::createWithSpriteFrameName("green.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFromSpriteFrame());
    EXPECT_EQ(sprite->getSpriteFileName(), "green.png");
    // The frame's size is remembered from the first load and compared after the reload.
    pl::Size frameSize = sprite->getContentSize();
    sprite->setAnchorPoint(pl::Vec2(1, 1));
    sprite->setFlippedY(true);

    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    // The frame is back without waiting for the texture cache, even with the asynchronous flag.
    // The anchor and the flip must outlast both the unload and the reload.
    sprite->loadSpriteTexture(true);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), frameSize);
    EXPECT_EQ(sprite->getAnchorPoint(), pl::Vec2(1, 1));
    EXPECT_TRUE(sprite->isFlippedY());

    // A sprite made from a frame looks its name up among the sprite frames, so an unknown name
    // leaves it unloaded.
    sprite->setSpriteFileName("no such frame");
    sprite->unloadSpriteTexture();
    sprite->loadSpriteTexture(false);
    EXPECT_FALSE(sprite->isSpriteLoaded());
}

TEST_F(KXSpriteTest, MissingFileGivesNoSprite) {
    expectLog("no texture: file \"missing.png\" not found");
    EXPECT_EQ(KXSprite::create("missing.png", true), nullptr);
    EXPECT_EQ(KXSprite::createWithSpriteFrameName("no frame"), nullptr);
    EXPECT_EQ(KXSprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(KXSpriteTest, UnpremultipliedLoadKeepsStraightColours) {
    // The texture cache keeps the first decoding of a file, so a file cached premultiplied stays
    // so; this file is loaded for the first time here.
    KXSprite* sprite = KXSprite::create("button.png", false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->getTexture()->hasPremultipliedAlpha());
    // Loading one file with straight colours must leave the cache's general setting on, or files
    // loaded later would be decoded differently.
    EXPECT_TRUE(pl::TextureCache::isPremultipliedAlphaEnabled());
}

TEST_F(KXSpriteTest, RectanglesFollowSizeAndTransform) {
    KXSprite* sprite = KXSprite::create("b.png", true);
    place(sprite, pl::Vec2(5, 6));
    sprite->setScale(2);
    // The node's own rectangle ignores the scale of 2, while the world rectangle and the scaled
    // size double 10 to 20.
    EXPECT_EQ(sprite->getContentRectInNode(), pl::Rect(0, 0, 10, 10));
    EXPECT_EQ(sprite->getContentRectInWorld(), pl::Rect(5, 6, 20, 20));
    EXPECT_EQ(sprite->getContentScaleSize(), pl::Size(20, 20));
}

TEST_F(KXSpriteTest, CloneCopiesTextureFileAndLook) {
    KXSprite* sprite = KXSprite::create("b.png", true);
    sprite->setColor(pl::Color3B(1, 2, 3));
    sprite->setOpacity(9);
    sprite->setFlippedY(true);
    // One child goes into the sprite and one into its protected node, so the counts below show
    // that both sets are cloned, each into its own place.
    sprite->addChild(KXSprite::create("a.png", true));
    sprite->getProtectedNode()->addChild(KXSprite::create("a.png", true));

    auto* copy = dynamic_cast<KXSprite*>(sprite->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), sprite->getTexture());
    EXPECT_EQ(copy->getSpriteFileName(), "b.png");
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getColor(), pl::Color3B(1, 2, 3));
    EXPECT_EQ(copy->getOpacity(), 9);
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
}

TEST_F(KXSpriteTest, DrawsItsPictureWithTheProtectedNodeAboveIt) {
    KXSprite* sprite = KXSprite::create("b.png", true);
    place(sprite, pl::Vec2(0, 0));
    KXSprite* guarded = KXSprite::create("a.png", true);
    guarded->setAnchorPoint(pl::Vec2::ZERO);
    sprite->getProtectedNode()->addChild(guarded);

    ScreenInk ink = drawAndCapture();
    // The 4 x 4 picture covers the lower-left corner of the 10 x 10 one. Pixel (1, 1) must show
    // the protected child's red, and (8, 8), outside it, the sprite's own white.
    EXPECT_TRUE(colorNear(ink.at(1, 1), pl::Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(ink.at(8, 8), pl::Color4B(255, 255, 255, 255)));
}

} // namespace
