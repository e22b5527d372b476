/*
 * Draws small textures through sprites and reads the screen back to check placement, flips,
 * rotation, texture rects, blending and sheet frames. Most tests follow one path: make a texture,
 * put a sprite with it into the scene, call drawFrame, then compare screenPixel with a colour, so
 * a changed property is visible only after another drawFrame. Screen y grows upwards while texture
 * rows and rects count from the top, so the first row is expected at the highest y. The remaining
 * tests check creation: which calls give a sprite, with what size, and which give null and a log
 * line.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/InstantActions.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

namespace {

// Doubles as the background colour: expectBox compares the pixels around a box with it exactly,
// alpha included.
const pl::Color4B BLACK(0, 0, 0, 255);
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);

// With the upper bounds excluded, x1 - x0 is the width: 16 to 24 means the eight columns 16..23.
struct Box {
    int x0, y0, x1, y1; // screen pixels, GL order, x1 and y1 excluded
};

} // namespace

class SpriteTest : public RenderFixture {
protected:
    // Every pixel of the box has the colour; the pixels just outside its edges are background.
    void expectBox(const Box& box, const pl::Color4B& color) const {
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                // The fatal assertion leaves expectBox at the first wrong pixel, so one misplaced
                // sprite doesn't report a failure for each pixel. It returns from this helper
                // alone; the calling test goes on with its next case.
                ASSERT_TRUE(colorNear(screenPixel(x, y), color)) << "at " << x << ", " << y;
            }
        }
        // One pixel beyond the middle of each edge is enough to catch a box that is too large. x1
        // and y1 are excluded from the box, so they are themselves the first pixels outside, while
        // the lower edges need the - 1.
        int midX = (box.x0 + box.x1) / 2, midY = (box.y0 + box.y1) / 2;
        EXPECT_EQ(BLACK, screenPixel(box.x0 - 1, midY));
        EXPECT_EQ(BLACK, screenPixel(box.x1, midY));
        EXPECT_EQ(BLACK, screenPixel(midX, box.y0 - 1));
        EXPECT_EQ(BLACK, screenPixel(midX, box.y1));
    }

    pl::Sprite* addSprite(pl::Texture2D* texture) {
        pl::Sprite* sprite = pl::Sprite::createWithTexture(texture);
        scene()->addChild(sprite);
        return sprite;
    }
};

// One sprite serves all cases, so each case sets position, anchor, scale and rotation anew and
// nothing is left from the one before. The boxes follow from the 8 x 4 size: a centred anchor at
// (20, 10) gives x 20 - 4 to 20 + 4 and y 10 - 2 to 10 + 2. In the last case the clockwise turn
// about the lower-left corner points the 8 long side down from y 20 to 12 and the 4 long side
// right from x 20 to 24.
TEST_F(SpriteTest, LandsWherePositionAnchorScaleAndRotationPutIt) {
    struct Case {
        const char* name;
        pl::Vec2 position;
        pl::Vec2 anchor;
        float scale;
        float rotation;
        Box box;
    };
    // An 8 x 4 sprite.
    const Case cases[] = {
        {"centred anchor", {20, 10}, {0.5f, 0.5f}, 1, 0, {16, 8, 24, 12}},
        {"lower-left anchor", {20, 10}, {0, 0}, 1, 0, {20, 10, 28, 14}},
        {"upper-right anchor", {40, 30}, {1, 1}, 1, 0, {32, 26, 40, 30}},
        {"scaled twice", {32, 24}, {0.5f, 0.5f}, 2, 0, {24, 20, 40, 28}},
        {"quarter turn", {32, 24}, {0.5f, 0.5f}, 1, 90, {30, 20, 34, 28}},
        {"quarter turn about a corner", {20, 20}, {0, 0}, 1, 90, {20, 12, 24, 20}},
    };
    pl::Sprite* sprite = addSprite(solidTexture(8, 4, RED));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setPosition(c.position);
        sprite->setAnchorPoint(c.anchor);
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        drawFrame();
        expectBox(c.box, RED);
    }
}

TEST_F(SpriteTest, TopTextureRowIsTheTopEdgeAndFlipsMirrorIt) {
    // 4 x 4: rows top first red, red, blue, blue; then green columns for x.
    pl::Sprite* sprite = addSprite(rowsTexture(4, {RED, RED, BLUE, BLUE}));
    // Centred here, the 4 x 4 sprite covers x 30..33 and y 22..25, so y 25 shows the first texture
    // row and y 22 the last.
    sprite->setPosition(32, 24);
    drawFrame();
    EXPECT_EQ(RED, screenPixel(31, 25));
    EXPECT_EQ(BLUE, screenPixel(31, 22));
    sprite->setFlippedY(true);
    drawFrame();
    EXPECT_EQ(BLUE, screenPixel(31, 25));
    EXPECT_EQ(RED, screenPixel(31, 22));
    EXPECT_TRUE(sprite->isFlippedY());

    // The flip is undone first, otherwise it would swap the two ends that the rotation check tells
    // apart.
    sprite->setFlippedY(false);
    sprite->setRotation(90);
    drawFrame();
    // A clockwise quarter turn puts the top edge on the right.
    EXPECT_EQ(RED, screenPixel(33, 24));
    EXPECT_EQ(BLUE, screenPixel(30, 24));
}

TEST_F(SpriteTest, FlipXMirrorsColumns) {
    // Two RGBA texels side by side, red then green.
    std::vector<unsigned char> bytes = {255, 0, 0, 255, 0, 255, 0, 255};
    auto* texture = new pl::Texture2D();
    ASSERT_TRUE(texture->initWithData(bytes.data(), 2, 1, true));
    // Nearest filtering keeps the two enlarged texels pure, so that exact colour comparison works.
    texture->setAliasTexParameters();
    texture->autorelease();
    pl::Sprite* sprite = addSprite(texture);
    sprite->setPosition(32, 24);
    // The 2 x 1 texture becomes 8 x 4 pixels: x 28..31 shows the left texel and x 32..35 the right
    // one. The pixels read at 29 and 34 lie inside their halves, mirrored about the centre.
    sprite->setScale(4);
    drawFrame();
    EXPECT_EQ(RED, screenPixel(29, 24));
    EXPECT_EQ(GREEN, screenPixel(34, 24));
    sprite->runAction(pl::FlipX::create(true));
    // The action gets a tick before the flag is read; the test doesn't expect runAction itself to
    // have flipped the sprite.
    step(1);
    EXPECT_TRUE(sprite->isFlippedX()) << "the flip action reaches the sprite";
    drawFrame();
    EXPECT_EQ(GREEN, screenPixel(29, 24));
    EXPECT_EQ(RED, screenPixel(34, 24));
}

TEST_F(SpriteTest, RotatedRectShowsThePictureTurnedBackUpright) {
    // A 4 x 2 picture, top row red and bottom row blue, stored turned clockwise in a 2 x 4
    // texture: its top row became the right column.
    std::vector<unsigned char> bytes;
    for (int y = 0; y < 4; ++y) {
        // Each stored row is blue then red, so the left column is blue and the right one red.
        bytes.insert(bytes.end(), {0, 0, 255, 255, 255, 0, 0, 255});
    }
    auto* texture = new pl::Texture2D();
    ASSERT_TRUE(texture->initWithData(bytes.data(), 2, 4, true));
    texture->setAliasTexParameters();
    texture->autorelease();
    // The rect gives the size of the upright picture, 4 x 2, although the texture stores it as 2
    // wide and 4 high; the last argument marks it as rotated. Content size must follow the upright
    // form.
    pl::Sprite* sprite = pl::Sprite::createWithTexture(texture, pl::Rect(0, 0, 4, 2), true);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(pl::Size(4, 2), sprite->getContentSize());
    sprite->setPosition(32, 24);
    sprite->setScale(2);
    scene()->addChild(sprite);
    drawFrame();
    // Scaled twice, the picture covers x 28..35 and y 22..25, with two pixels to a texel. Reading
    // the whole width at y 25 and y 22 shows that the former columns have become full rows.
    for (int x = 28; x < 36; ++x) {
        EXPECT_EQ(RED, screenPixel(x, 25)) << x;
        EXPECT_EQ(BLUE, screenPixel(x, 22)) << x;
    }
}

TEST_F(SpriteTest, TextureRectShowsThatPartAndSetsTheContentSize) {
    pl::Texture2D* texture = rowsTexture(4, {RED, RED, BLUE, BLUE});
    // The rect starts at row 2 from the top and is two rows high, so it takes just the blue half.
    pl::Sprite* sprite = pl::Sprite::createWithTexture(texture, pl::Rect(0, 2, 4, 2));
    ASSERT_NE(nullptr, sprite);
    scene()->addChild(sprite);
    EXPECT_EQ(pl::Size(4, 2), sprite->getContentSize());
    sprite->setPosition(32, 24);
    drawFrame();
    EXPECT_EQ(BLUE, screenPixel(31, 24));
    EXPECT_EQ(BLUE, screenPixel(31, 23));
    // The 2 high sprite covers y 23 and 24. A sprite that still drew the whole texture would reach
    // y 25.
    EXPECT_EQ(BLACK, screenPixel(31, 25));
}

// The texture's premultiplied flag decides both the blend function and whether opacity is
// multiplied into the vertex colour. With opacity 102, which is 0.4 of 255, the tint (255, 128, 0)
// becomes (102, 51, 0) in the premultiplied quad and stays as it is in the straight one, where the
// blend applies the alpha.
TEST_F(SpriteTest, OpacityModifiesColourForPremultipliedTextures) {
    pl::Sprite* premultiplied = pl::Sprite::createWithTexture(solidTexture(2, 2, RED, true));
    pl::Sprite* straight = pl::Sprite::createWithTexture(solidTexture(2, 2, RED, false));
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
    EXPECT_EQ(pl::BlendFunc::ALPHA_PREMULTIPLIED, premultiplied->getBlendFunc());
    EXPECT_FALSE(straight->isOpacityModifyRGB());
    EXPECT_EQ(pl::BlendFunc::ALPHA_NON_PREMULTIPLIED, straight->getBlendFunc());
    for (pl::Sprite* sprite : {premultiplied, straight}) {
        sprite->setColor(pl::Color3B(255, 128, 0));
        sprite->setOpacity(102);
    }
    EXPECT_EQ(pl::Color4B(102, 51, 0, 102), premultiplied->getQuad().tl.colors);
    EXPECT_EQ(pl::Color4B(255, 128, 0, 102), straight->getQuad().br.colors);

    // Both blend to the same colour over opaque black: 40 % of the tinted red. The straight
    // blend also scales the destination alpha: 0.4 * 0.4 + 1 * 0.6 = 0.76.
    premultiplied->setPosition(10, 10);
    straight->setPosition(30, 10);
    scene()->addChild(premultiplied);
    scene()->addChild(straight);
    drawFrame();
    // Green is 0 although the tint has 128, because the tint multiplies a pure red texel. The
    // tolerance of 2 leaves room for rounding in the blend.
    EXPECT_TRUE(colorNear(screenPixel(10, 10), pl::Color4B(102, 0, 0, 255), 2));
    EXPECT_TRUE(colorNear(screenPixel(30, 10), pl::Color4B(102, 0, 0, 194), 2));
}

TEST_F(SpriteTest, EveryInitFormMakesASprite) {
    // The sheet has to be loaded before the table is built, since its last row looks up a frame by
    // name.
    ASSERT_TRUE(pl::SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    pl::Texture2D* texture = solidTexture(4, 2, RED);
    pl::SpriteFrame* frame = pl::SpriteFrame::createWithTexture(texture, pl::Rect(1, 0, 2, 2));
    struct Case {
        const char* name;
        pl::Sprite* sprite;
        pl::Size size;
    };
    const Case cases[] = {
        {"nothing", pl::Sprite::create(), pl::Size(0, 0)},
        {"file", pl::Sprite::create("quad_2x2.png"), pl::Size(2, 2)},
        {"file and rect", pl::Sprite::create("sheet.png", pl::Rect(2, 0, 2, 1)), pl::Size(2, 1)},
        {"texture", pl::Sprite::createWithTexture(texture), pl::Size(4, 2)},
        {"texture and rect", pl::Sprite::createWithTexture(texture, pl::Rect(0, 0, 1, 1)),
         pl::Size(1, 1)},
        {"frame", pl::Sprite::createWithSpriteFrame(frame), pl::Size(2, 2)},
        {"frame name", pl::Sprite::createWithSpriteFrameName("green.png"), pl::Size(2, 2)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.sprite) << c.name;
        EXPECT_EQ(c.size, c.sprite->getContentSize()) << c.name;
        EXPECT_EQ(pl::Vec2(0.5f, 0.5f), c.sprite->getAnchorPoint()) << c.name;
    }
    // Index 5 is the "frame" row, the one made from this very frame object; a row inserted above
    // it shifts the index.
    EXPECT_TRUE(cases[5].sprite->isFrameDisplayed(frame));
}

TEST_F(SpriteTest, MissingFilesAndFramesGiveNullAndALogLine) {
    expectLog("no texture: file \"missing.png\" not found");
    expectLog("image data is neither PNG nor JPEG");
    expectLog("cannot decode the image \"");
    expectLog("no sprite from a null texture");
    expectLog("no sprite from a null sprite frame");
    EXPECT_EQ(nullptr, pl::Sprite::create("missing.png"));
    // This failure accounts for two of the expected lines, one about the image data and one about
    // decoding it.
    EXPECT_EQ(nullptr, pl::Sprite::create("not_an_image.png", pl::Rect(0, 0, 1, 1)));
    EXPECT_EQ(nullptr, pl::Sprite::createWithTexture(nullptr));
    EXPECT_EQ(nullptr, pl::Sprite::createWithSpriteFrame(nullptr));
    // Clearing the log first means that the line found below comes from the lookup by name.
    pl::LogCapture::clear();
    EXPECT_EQ(nullptr, pl::Sprite::createWithSpriteFrameName("nowhere.png"));
    EXPECT_TRUE(pl::LogCapture::contains("no sprite frame named \"nowhere.png\""));
}

TEST_F(SpriteTest, SheetFramesShowTheirPartOfTheTexture) {
    expectLog("cannot read missing.plist");
    expectLog("no sprite sheet in \"missing.plist\"");
    auto& frames = pl::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet_v3.plist"));
    EXPECT_FALSE(frames.addSpriteFramesWithFile("missing.plist"));
    EXPECT_EQ(pl::Rect(2, 0, 2, 2), frames.getSpriteFrameByName("green.png")->getRect());
    struct Case {
        const char* frame;
        pl::Color4B color;
    };
    const Case cases[] = {{"red.png", RED}, {"green.png", GREEN}, {"v3_green.png", GREEN}};
    for (const Case& c : cases) {
        pl::Sprite* sprite = pl::Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(nullptr, sprite) << c.frame;
        // Frames lie side by side in one sheet texture, so linear filtering could mix a
        // neighbouring frame's colour into the edge pixels read below.
        sprite->getTexture()->setAliasTexParameters();
        sprite->setPosition(32, 24);
        sprite->setScale(4);
        // The sprite of the previous case stands at the same place and has to go before the next
        // is drawn.
        scene()->removeAllChildren();
        scene()->addChild(sprite);
        drawFrame();
        // A 2 x 2 frame scaled 4 times covers x 28..35 and y 20..27, so these are its opposite
        // corners. A rect that is off by a texel would show another colour at one of them.
        EXPECT_EQ(c.color, screenPixel(28, 20)) << c.frame;
        EXPECT_EQ(c.color, screenPixel(35, 27)) << c.frame;
    }
    frames.removeSpriteFrameByName("red.png");
    EXPECT_EQ(nullptr, frames.getSpriteFrameByName("red.png"));
}

TEST_F(SpriteTest, ProgramDefaultsToTheStandardOneWithoutModelViewStep) {
    pl::Sprite* sprite = pl::Sprite::createWithTexture(solidTexture(2, 2, RED));
    EXPECT_EQ(pl::GLProgramCache::getInstance().getGLProgram(
                  pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP),
              sprite->getGLProgram());
    pl::GLProgram* other =
        pl::GLProgramCache::getInstance().getGLProgram(pl::GLProgram::POSITION_TEXTURE_COLOR);
    // Swapping the program must not move the sprite: it still has to cover x 31..32 and y 23..24,
    // where the pixel is read after drawing.
    sprite->setGLProgram(other);
    EXPECT_EQ(other, sprite->getGLProgram());
    sprite->setPosition(32, 24);
    scene()->addChild(sprite);
    drawFrame();
    EXPECT_EQ(RED, screenPixel(32, 24));
}
