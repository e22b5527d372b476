/*
 * Checks whole frames: the director draws the running scene, a screenshot file has its rows the
 * right way up, and a fade leads from one scene to the next through black. The tests fill scenes
 * with plain colours, step the director and compare single pixels.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/TransitionFade.h"

#include <memory>

namespace {

// Images are reference counted, so the unique_ptr gives back its one reference with release() and
// does not delete the object itself.
struct ImageDeleter {
    void operator()(pl::Image* image) const { image->release(); }
};

pl::Scene* coloredScene(const pl::Color4B& color) {
    pl::Scene* scene = pl::Scene::create();
    scene->addChild(pl::LayerColor::create(color));
    return scene;
}

} // namespace

using RenderSystemTest = RenderFixture;

TEST_F(RenderSystemTest, FramesDrawTheRunningSceneThroughTheDirector) {
    scene()->addChild(pl::LayerColor::create(pl::Color4B(0, 0, 255, 255)));
    step(1);
    EXPECT_EQ(pl::Color4B(0, 0, 255, 255), screenPixel(5, 5));
    EXPECT_EQ(pl::Size(FRAME_WIDTH, FRAME_HEIGHT), pl::Director::getInstance().getFrameSize());
}

TEST_F(RenderSystemTest, ScreenshotIsWrittenTopRowFirst) {
    pl::Sprite* sprite =
        pl::Sprite::createWithTexture(solidTexture(4, 4, pl::Color4B(255, 0, 0, 255)));
    sprite->setAnchorPoint(pl::Vec2::ZERO);
    // Screen y counts from the bottom, so this puts the red square into the top left corner.
    sprite->setPosition(0, FRAME_HEIGHT - 4);
    scene()->addChild(sprite);
    drawFrame();
    std::string path = writableFolder() + "shot.png";
    ASSERT_TRUE(pl::RenderSystem::saveScreenshot(path));
    std::unique_ptr<pl::Image, ImageDeleter> shot(new pl::Image());
    ASSERT_TRUE(shot->initWithImageFile(path, false));
    EXPECT_EQ(FRAME_WIDTH, shot->getWidth());
    EXPECT_EQ(FRAME_HEIGHT, shot->getHeight());
    EXPECT_EQ(pl::Color4B(255, 0, 0, 255), shot->getPixel(1, 1));
    // Row 1 from the bottom of the screen is row FRAME_HEIGHT - 2 of the file. A file written
    // bottom row first would show red here and black at (1, 1).
    EXPECT_EQ(screenPixel(1, 1), shot->getPixel(1, FRAME_HEIGHT - 2));
    EXPECT_EQ(pl::Color4B(0, 0, 0, 255), shot->getPixel(1, FRAME_HEIGHT - 2));
}

TEST_F(RenderSystemTest, FadeGoesThroughBlackToTheNextScene) {
    pl::Director& director = pl::Director::getInstance();
    pl::Scene* first = coloredScene(pl::Color4B(255, 0, 0, 255));
    director.replaceScene(first);
    step(1);
    pl::Scene* second = coloredScene(pl::Color4B(0, 0, 255, 255));
    director.replaceSceneWithFade(1.0f, second);
    step(1);
    // While the fade lasts, the running scene is the transition itself, which stands in for both
    // scenes.
    auto* fade = dynamic_cast<pl::TransitionFade*>(director.getRunningScene());
    ASSERT_NE(nullptr, fade);
    bool sawCovered = false;
    for (int frame = 0; frame < 9; ++frame) {
        step(1, 0.1f);
        // Once the fade has ended the pointer may no longer be valid, so it is compared here but
        // not followed.
        if (director.getRunningScene() != fade) {
            break;
        }
        // The scene shows through by what the cover leaves: a cover opacity of 102 gives 1 - 0.4 =
        // 0.6, so the channel should read 153. The stronger channel tells which scene is under the
        // cover.
        float uncovered = 1 - fade->getCoverOpacity() / 255.f;
        pl::Color4B pixel = screenPixel(10, 10);
        bool firstHalf = pixel.r > pixel.b;
        int shown = firstHalf ? pixel.r : pixel.b;
        EXPECT_NEAR(255 * uncovered, shown, 3) << "frame " << frame;
        sawCovered = sawCovered || fade->getCoverOpacity() > 200;
    }
    // The pixel check above would also hold for a cover that stayed thin, so a nearly full one
    // must have been seen.
    EXPECT_TRUE(sawCovered);
    step(3, 0.1f);
    // After the fade the second scene runs itself, no longer inside the transition.
    EXPECT_EQ(second, director.getRunningScene());
    EXPECT_EQ(pl::Color4B(0, 0, 255, 255), screenPixel(10, 10));
}
