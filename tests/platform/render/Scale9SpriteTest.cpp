/*
 * Stretches a 6 x 6 picture with four coloured corners as a nine-slice sprite and probes screen
 * pixels to see which part landed where. The helpers build the picture as a plain or a turned
 * texture, and the fixture places it as a 30 x 20 sprite in the scene, where drawFrame() paints it
 * for the probes. Each corner has its own colour, so a swapped, turned or scaled slice shows up as
 * a wrong colour. Further tests change the size, tint, state or source of the same sprite.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"

#include <functional>
#include <vector>

namespace {

const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);
const pl::Color4B WHITE(255, 255, 255, 255);
const pl::Color4B GREY(128, 128, 128, 255);

// The picture: 6 x 6 pixels, rows top first, 2 x 2 corners red (top left), green (top right),
// blue (bottom left) and white (bottom right) around grey edges and centre.
pl::Color4B cornerPixel(int x, int y) {
    // The columns and rows fall into three bands of two: 0..1, 2..3 and 4..5. A pixel in the
    // middle band on either axis matches no corner and becomes grey.
    bool left = x < 2, right = x >= 4, top = y < 2, bottom = y >= 4;
    return top && left       ? RED
           : top && right    ? GREEN
           : bottom && left  ? BLUE
           : bottom && right ? WHITE
                             : GREY;
}

// The picture as a texture, or turned clockwise as sprite sheets store rotated frames: the
// picture's top-left pixel at the texture's top right.
pl::Texture2D* cornersTexture(bool rotated = false) {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // For the turned copy, texel (5, 0) at the top right takes picture pixel (0, 0), which
            // is red, and texel (0, 0) takes (0, 5), which is blue.
            pl::Color4B c = rotated ? cornerPixel(y, 5 - x) : cornerPixel(x, y);
            bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
        }
    }
    auto* texture = new pl::Texture2D();
    texture->initWithData(bytes.data(), 6, 6, true);
    // Picks the nearest texel instead of mixing neighbours, so the corner colours stay sharp where
    // a stretched slice meets them.
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

} // namespace

class Scale9SpriteTest : public RenderFixture {
protected:
    // A 30 x 20 nine-slice with its lower-left corner at (10, 10) on the screen.
    pl::Scale9Sprite* addStretched(bool fromRotatedFrame = false) {
        pl::Scale9Sprite* sprite = pl::Scale9Sprite::create();
        // The insets give the middle slice as a rectangle: it starts at (2, 2) and is 2 x 2, which
        // leaves 6 - 2 - 2 = 2 pixels for the borders on the far sides.
        const pl::Rect rect(0, 0, 6, 6), insets(2, 2, 2, 2);
        // Both ways must give the same upright picture; with the frame, the sprite has to undo the
        // quarter turn in its texture coordinates.
        if (fromRotatedFrame) {
            EXPECT_TRUE(sprite->initWithSpriteFrame(
                pl::SpriteFrame::createWithTexture(cornersTexture(true), rect, true, pl::Vec2::ZERO,
                                                   rect.size),
                insets));
        } else {
            EXPECT_TRUE(sprite->initWithTexture(cornersTexture(), rect, false, insets));
        }
        sprite->setAnchorPoint(pl::Vec2::ZERO);
        sprite->setPosition(10, 10);
        // The corners stay 2 x 2, so the middle slice grows to 26 x 16. On the screen the sprite
        // spans x 10..39 and y 10..29.
        sprite->setContentSize(pl::Size(30, 20));
        scene()->addChild(sprite);
        return sprite;
    }
};

TEST_F(Scale9SpriteTest, StretchingKeepsTheCornersAndStretchesEdgesAndCentre) {
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "from a rotated frame" : "from a texture");
        // Removes the sprite of the previous round, which would otherwise lie under the new one
        // and could hide a missing slice.
        scene()->removeAllChildren();
        pl::Scale9Sprite* sprite = addStretched(rotated);
        EXPECT_EQ(pl::Size(6, 6), sprite->getOriginalSize());
        EXPECT_EQ(9u, sprite->getQuads().size());
        drawFrame();
        struct Probe {
            int x, y;
            pl::Color4B color;
        };
        // The points sit on both sides of the slice borders. (11, 11) is the last blue pixel and
        // (12, 12) the first grey one, (37, 27) is the last grey before the green corner, and the
        // final two lie just outside the sprite.
        const Probe probes[] = {
            {10, 10, BLUE},          {11, 11, BLUE},
            {38, 10, WHITE},         {39, 11, WHITE},
            {10, 28, RED},           {11, 29, RED},
            {38, 29, GREEN},         {12, 12, GREY},
            {37, 27, GREY},          {25, 20, GREY},
            {25, 10, GREY},          {10, 20, GREY},
            {9, 10, {0, 0, 0, 255}}, {40, 29, {0, 0, 0, 255}},
        };
        for (const Probe& p : probes) {
            EXPECT_TRUE(colorNear(screenPixel(p.x, p.y), p.color)) << p.x << ", " << p.y;
        }
    }
}

TEST_F(Scale9SpriteTest, WithNineSliceOffTheWholePictureStretches) {
    pl::Scale9Sprite* sprite = addStretched();
    // Turning slicing off rebuilds the sprite as a single quad of the same content size.
    sprite->setScale9Enabled(false);
    EXPECT_EQ(1u, sprite->getQuads().size());
    drawFrame();
    // Each source pixel now covers 5 x 3.33 screen pixels: the blue corner reaches x 19.
    EXPECT_TRUE(colorNear(screenPixel(18, 11), BLUE));
    EXPECT_TRUE(colorNear(screenPixel(38, 28), GREEN));
    EXPECT_TRUE(colorNear(screenPixel(25, 20), GREY));
}

TEST_F(Scale9SpriteTest, ASizeBelowTheCornersShrinksThemInProportion) {
    pl::Scale9Sprite* sprite = addStretched();
    // Two corners need 2 + 2 = 4 pixels on each axis but get 2, so each shrinks by half to one
    // pixel and the middle slice vanishes. Blue is then at (10, 10), green at (11, 11), and (12,
    // 12) is already outside.
    sprite->setContentSize(pl::Size(2, 2));
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(10, 10), BLUE));
    EXPECT_TRUE(colorNear(screenPixel(11, 11), GREEN));
    EXPECT_TRUE(colorNear(screenPixel(12, 12), {0, 0, 0, 255}));
}

TEST_F(Scale9SpriteTest, ColourOpacityAndGreyTintThePicture) {
    pl::Scale9Sprite* sprite = addStretched();
    sprite->setColor(pl::Color3B(0, 255, 255));
    drawFrame();
    // The probe is in the white corner, where the tint shows unchanged: 255 times 0, 1 and 1.
    EXPECT_TRUE(colorNear(screenPixel(38, 10), {0, 255, 255, 255}));
    sprite->setColor(pl::Color3B::WHITE);
    sprite->setOpacity(128);
    drawFrame();
    // White at opacity 128 over the black screen leaves 255 * 128 / 255 = 128 in each channel. The
    // colour was reset to white first so that the earlier tint does not mix in.
    EXPECT_TRUE(colorNear(screenPixel(38, 10), {128, 128, 128, 255}));
    sprite->setOpacity(255);
    sprite->setState(pl::Scale9Sprite::State::GRAY);
    drawFrame();
    // Red at the top left becomes its luminance, 0.299 of full.
    EXPECT_TRUE(colorNear(screenPixel(10, 29), {76, 76, 76, 255}, 2));
    // Going back to normal must bring the red back, so the grey state may not alter the texture or
    // the stored colour.
    sprite->setState(pl::Scale9Sprite::State::NORMAL);
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(10, 29), RED));
}

TEST_F(Scale9SpriteTest, ReloadingAFileKeepsPlacementAndTakesTheNewSize) {
    expectLog("no texture: file \"none.png\" not found");
    pl::Scale9Sprite* sprite = addStretched();
    // Slicing off and the position are kept across a reload, while the additive blend, the cap
    // insets and the content size set earlier are replaced by those of the new picture.
    sprite->setScale9Enabled(false);
    sprite->setBlendFunc(pl::BlendFunc::ADDITIVE);
    ASSERT_TRUE(sprite->initWithFile(fixture("quad_2x2.png")));
    EXPECT_EQ(pl::Size(2, 2), sprite->getContentSize());
    EXPECT_EQ(pl::Size(2, 2), sprite->getOriginalSize());
    EXPECT_EQ(pl::Vec2(10, 10), sprite->getPosition());
    EXPECT_FALSE(sprite->isScale9Enabled());
    EXPECT_EQ(pl::BlendFunc::ALPHA_PREMULTIPLIED, sprite->getBlendFunc());
    EXPECT_EQ(pl::Rect::ZERO, sprite->getCapInsets());

    // A failed reload returns false and leaves the sprite with its 2 x 2 picture size, whereas the
    // static create functions below give null.
    EXPECT_FALSE(sprite->initWithFile("none.png"));
    EXPECT_EQ(pl::Size(2, 2), sprite->getContentSize());
    EXPECT_EQ(nullptr, pl::Scale9Sprite::create("none.png"));
    EXPECT_EQ(nullptr, pl::Scale9Sprite::createWithSpriteFrameName("none"));
    EXPECT_TRUE(pl::LogCapture::contains("no sprite frame named \"none\""));
}
