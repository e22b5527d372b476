/*
 * Drives a sprite's picture from timeline keys, with a headless renderer so that real textures can
 * load. A key's name may stand for a cached sprite frame or for a picture file, and the fixture
 * prepares one of each. Tests jump between two keys and compare what the sprite shows; a missing
 * picture and a node that is no sprite must change nothing.
 */
#include "platform/engine/FileUtils.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/timeline/ValueFrames.h"
#include "tests/platform/timeline/TimelineTestSupport.h"

#include <cstdlib>
#include <string>

namespace {

class TextureFrames : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        // The final 0 keeps a value already set in the environment. It has to come before
        // `initHeadless`, as the graphics library reads it while setting up.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        ASSERT_TRUE(pl::RenderSystem::initHeadless(8, 8));
        pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/render");
        picture = pl::FileUtils::getInstance().fullPathForFilename("quad_2x2.png");
        sheet = pl::TextureCache::getInstance().addImage("sheet.png");
        ASSERT_NE(sheet, nullptr);
        // A 1x1 cut of the sheet under the name "f1.png", smaller than the 2x2 picture, so the two
        // kinds of key give different sizes.
        pl::SpriteFrameCache::getInstance().addSpriteFrame(
            pl::SpriteFrame::createWithTexture(sheet, pl::Rect(0, 0, 1, 1)), "f1.png");
        sprite = pl::Sprite::create();
        scene()->addChild(sprite);
    }

    // The first key relies on the default index, the second sits at frame 10. At frame 5 the first
    // still holds.
    pl::ActionTimeline* texturesAt(pl::Node* node, const std::string& first,
                                   const std::string& second) {
        pl::TextureFrame* a = pl::TextureFrame::create();
        a->setTextureName(first);
        pl::TextureFrame* b = pl::TextureFrame::create();
        b->setFrameIndex(10);
        b->setTextureName(second);
        return timelineOf(20, {track(1, node, {a, b})});
    }

    std::string picture;
    pl::Texture2D* sheet = nullptr;
    pl::Sprite* sprite = nullptr;
};

TEST_F(TextureFrames, ShowSpriteFramesByNameAndPictureFilesWhole) {
    pl::ActionTimeline* timeline = texturesAt(sprite, "f1.png", picture);
    timeline->gotoFrameAndPause(5);
    EXPECT_TRUE(sprite->isFrameDisplayed(
        pl::SpriteFrameCache::getInstance().getSpriteFrameByName("f1.png")));
    timeline->gotoFrameAndPause(10);
    EXPECT_EQ(sprite->getTexture(), pl::TextureCache::getInstance().getTextureForKey(picture));
    // The sprite must take the whole 2x2 file and drop the 1x1 rectangle of the frame shown
    // before.
    EXPECT_EQ(sprite->getTextureRect().size, pl::Size(2, 2));
    EXPECT_EQ(sprite->getContentSize(), pl::Size(2, 2));
}

// Two lines are logged: the loader's is declared here, while the frame's own is looked up with
// `contains` below, which marks it as examined. Without either, the check in `TearDown` would fail
// the test.
TEST_F(TextureFrames, AMissingPictureLeavesTheSpriteWithALogLine) {
    expectLog("no texture: file \"no_such_picture.png\" not found");
    pl::ActionTimeline* timeline = texturesAt(sprite, picture, "no_such_picture.png");
    timeline->gotoFrameAndPause(0);
    pl::Texture2D* shown = sprite->getTexture();
    timeline->gotoFrameAndPause(10);
    EXPECT_EQ(sprite->getTexture(), shown);
    EXPECT_TRUE(pl::LogCapture::contains("texture frame: no picture \"no_such_picture.png\""));
}

// A plain node has no texture to set, so its size must still be zero after both keys.
TEST_F(TextureFrames, NodesThatAreNotSpritesAreLeftAlone) {
    pl::Node* node = addNode();
    texturesAt(node, picture, "f1.png")->gotoFrameAndPause(10);
    EXPECT_EQ(node->getContentSize(), pl::Size(0, 0));
}

} // namespace
