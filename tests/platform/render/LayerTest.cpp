/*
 * Checks where plain, coloured and gradient layers lie and what colours they leave on the screen.
 * The plain layer is judged by its bounding box alone; the other two are added to the scene,
 * drawn, and sampled at single pixels, with y = 0 at the bottom row. After a property changes, the
 * frame has to be drawn again before a pixel is read.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Layer.h"

using LayerTest = RenderFixture;

TEST_F(LayerTest, PlainLayerFillsTheWindowAndIgnoresItsAnchorForPosition) {
    pl::Layer* layer = pl::Layer::create();
    EXPECT_EQ(pl::Director::getInstance().getWinSize(), layer->getContentSize());
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    layer->setPosition(10, 5);
    // With the anchor ignored, the position is the lower left corner, so the box starts at exactly
    // (10, 5).
    EXPECT_EQ(pl::Rect(10, 5, FRAME_WIDTH, FRAME_HEIGHT), layer->getBoundingBox());
}

TEST_F(LayerTest, ColourLayerCoversItsRectangleWithItsOpacity) {
    pl::LayerColor* layer = pl::LayerColor::create(pl::Color4B(255, 0, 0, 255), 20, 10);
    layer->setPosition(4, 6);
    scene()->addChild(layer);
    drawFrame();
    EXPECT_EQ(pl::Color4B(255, 0, 0, 255), screenPixel(4, 6));
    // The layer covers x 4 to 23 and y 6 to 15. This is its last corner pixel; the next two
    // samples lie one step outside it.
    EXPECT_EQ(pl::Color4B(255, 0, 0, 255), screenPixel(23, 15));
    EXPECT_EQ(pl::Color4B(0, 0, 0, 255), screenPixel(24, 15));
    EXPECT_EQ(pl::Color4B(0, 0, 0, 255), screenPixel(23, 16));
    layer->setOpacity(51);
    layer->setColor(pl::Color3B(0, 255, 0));
    drawFrame();
    // An opacity of 51 is 51 / 255 = 0.2, so green over black gives 255 * 0.2 = 51.
    EXPECT_TRUE(colorNear(screenPixel(10, 10), pl::Color4B(0, 51, 0, 255)));
    EXPECT_EQ(pl::BlendFunc::ALPHA_PREMULTIPLIED, layer->getBlendFunc());
}

TEST_F(LayerTest, GradientRunsFromStartAtTheTopToEndAtTheBottom) {
    pl::LayerGradient* layer =
        pl::LayerGradient::create(pl::Color4B(255, 0, 0, 255), pl::Color4B(0, 0, 255, 255));
    scene()->addChild(layer);
    drawFrame();
    pl::Color4B top = screenPixel(32, FRAME_HEIGHT - 1);
    pl::Color4B middle = screenPixel(32, FRAME_HEIGHT / 2);
    pl::Color4B bottom = screenPixel(32, 0);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
    // Halfway down, red and blue each have half their strength, about 128.
    EXPECT_TRUE(colorNear(middle, pl::Color4B(128, 0, 128, 255), 6));
    layer->setVector(pl::Vec2(1, 0));
    drawFrame();
    // The vector points towards the end colour, so with (1, 0) blue is at the right edge and red
    // at the left.
    EXPECT_GT(screenPixel(FRAME_WIDTH - 1, 24).b, 240);
    EXPECT_GT(screenPixel(0, 24).r, 240);
}
