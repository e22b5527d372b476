/*
 * Checks which cached textures, sprite frames and fonts survive Director::purgeCachedData. What is
 * still in use must stay and the rest must go, so the tests put nodes in the scene, purge, and
 * look the names up again. A frame always runs before the purge, because objects waiting in the
 * release pool would otherwise still count as in use.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/BitmapFont.h"
#include "platform/render/Label.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <memory>

namespace {

pl::TextureCache& textures() {
    return pl::TextureCache::getInstance();
}

pl::SpriteFrameCache& frames() {
    return pl::SpriteFrameCache::getInstance();
}

const char* const DIGITS = GAME_FIXTURES_DIR "/nodes/digits.fnt";

} // namespace

class CachePurgeTest : public RenderFixture {
protected:
    // Lets the release pool drain first, as the game purges between frames.
    void purgeAfterAFrame() {
        step();
        pl::Director::getInstance().purgeCachedData();
    }
    void clearTheSceneAndPurge() {
        scene()->removeAllChildren();
        purgeAfterAFrame();
    }
};

TEST_F(CachePurgeTest, TexturesOnShowStayAndTheRestGo) {
    scene()->addChild(pl::Sprite::create("quad_2x2.png"));
    // Loaded into the cache only; no node uses it, so the purge must drop it.
    textures().addImage("sheet.png");
    purgeAfterAFrame();
    EXPECT_NE(nullptr, textures().getTextureForKey("quad_2x2.png"));
    EXPECT_EQ(nullptr, textures().getTextureForKey("sheet.png"));
    clearTheSceneAndPurge();
    EXPECT_EQ(0u, textures().getTextureCount());
}

// A running action holds its node; until the scene is cleaned up, the node keeps its texture.
TEST_F(CachePurgeTest, TexturesOfASceneLeftThroughAFadeGoOnceTheFadeHasHandedOver) {
    pl::Director& director = pl::Director::getInstance();
    pl::Scene* left = pl::Scene::create();
    pl::Sprite* spinning = pl::Sprite::create("sheet.png");
    spinning->runAction(pl::RepeatForever::create(pl::RotateBy::create(1, 360)));
    left->addChild(spinning);
    director.replaceScene(left);
    step(1);
    pl::Scene* next = pl::Scene::create();
    next->addChild(pl::Sprite::create("quad_2x2.png"));
    director.replaceSceneWithFade(0.5f, next);
    // Ten steps of 0.1 make one second, twice the length of the fade, so the new scene has taken
    // over before the purge.
    step(10, 0.1f);
    ASSERT_EQ(next, director.getRunningScene());
    purgeAfterAFrame();
    EXPECT_EQ(nullptr, textures().getTextureForKey("sheet.png"));
    // Only the 2 by 2 texture is left: 4 pixels of 4 bytes make 16.
    EXPECT_EQ(2u * 2 * 4, textures().getTotalBytes());
}

TEST_F(CachePurgeTest, ASheetWithOneFrameOnShowStaysWhole) {
    ASSERT_TRUE(frames().addSpriteFramesWithFile("sheet.plist"));
    scene()->addChild(pl::Sprite::createWithSpriteFrameName("red.png"));
    purgeAfterAFrame();
    // No node shows green.png, but it shares its sheet with red.png, which is in use, so the
    // sheet's frames are kept together.
    EXPECT_NE(nullptr, frames().getSpriteFrameByName("green.png"));
    EXPECT_NE(nullptr, textures().getTextureForKey("sheet.png"));

    clearTheSceneAndPurge();
    EXPECT_EQ(nullptr, frames().getSpriteFrameByName("red.png"));
    EXPECT_EQ(nullptr, frames().getSpriteFrameByName("green.png"));
    EXPECT_EQ(nullptr, textures().getTextureForKey("sheet.png"));
}

TEST_F(CachePurgeTest, ASheetWhoseTextureIsOnShowKeepsItsFrames) {
    ASSERT_TRUE(frames().addSpriteFramesWithFile("sheet.plist"));
    // This sprite uses the texture directly and no sprite frame, so the frames must survive on
    // account of the texture alone.
    scene()->addChild(pl::Sprite::create("sheet.png"));
    purgeAfterAFrame();
    EXPECT_NE(nullptr, frames().getSpriteFrameByName("red.png"));
}

TEST_F(CachePurgeTest, FontsGoFromTheCacheButLabelsKeepTheirs) {
    pl::Label* label = pl::Label::createWithBMFont(DIGITS, "1");
    ASSERT_NE(nullptr, label);
    scene()->addChild(label);
    // A weak pointer watches the font without keeping it alive, so it expires once the last real
    // owner lets go.
    std::weak_ptr<pl::BitmapFont> unheld = pl::BitmapFont::load(DIGITS);
    EXPECT_FALSE(unheld.expired());
    purgeAfterAFrame();
    // Setting new digits after the purge forces a fresh layout, which needs the font; the right
    // size shows that the label still has it.
    label->setString("010");
    EXPECT_EQ(pl::Size(13, 8), label->getContentSize());
    clearTheSceneAndPurge();
    // With the label gone and the cache purged, nothing holds the font any more.
    EXPECT_TRUE(unheld.expired());
}
