/*
 * Draws sprites with the framework's shader programs and compares the captured pixels with the
 * same formulas worked out on the CPU. The colour helpers convert between bytes, RGB in 0 to 1 and
 * HSL, while pattern and blurOfDot supply a sharp test picture and its expected blur. A typical
 * test makes a sprite, which places it in the running scene, sets its mask or numbers, draws a
 * frame and reads single pixels with a small tolerance for rounding. Tests that draw several cases
 * empty the scene between them, so that no earlier sprite shows through.
 */
#include "framework/shaders/KXSpriteShader.h"
#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/engine/Scene.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Layer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

using Rgb = std::array<double, 3>;

// The colour conversions the HSL programs compute, written out again on the CPU.
Rgb toHsl(const Rgb& c) {
    // Each part comes out in 0 to 1, the hue as a fraction of a full turn. For kBase, 200, 80, 40,
    // the largest part is 0.784 and the smallest 0.157, so l = 0.471, s = 0.627 / 0.941 = 0.667
    // and h = 0.667 - 0.625 = 0.042, which is 15 degrees.
    double mn = std::min({c[0], c[1], c[2]});
    double mx = std::max({c[0], c[1], c[2]});
    double d = mx - mn;
    double l = (mx + mn) / 2;
    // Grey has no hue, and going on would divide by zero. White would also make the divisor 2 - mx
    // - mn zero, and it leaves here too.
    if (d == 0) {
        return {0, 0, l};
    }
    double s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    auto delta = [&](double v) { return ((mx - v) / 6 + d / 2) / d; };
    double h = c[0] == mx   ? delta(c[2]) - delta(c[1])
               : c[1] == mx ? 1.0 / 3 + delta(c[0]) - delta(c[2])
                            : 2.0 / 3 + delta(c[1]) - delta(c[0]);
    // The hue is a circle: a red with more blue than green comes out below 0 and is moved up by
    // one turn.
    h += h < 0 ? 1 : (h > 1 ? -1 : 0);
    return {h, s, l};
}

// Gives one channel from its place h on the hue circle. It climbs from f1 to f2 in the first
// sixth, stays at f2 up to one half, falls back to f1 by two thirds and rests there. Callers pass
// a hue shifted by up to a third either way, so one wrap is enough.
double hueToRgb(double f1, double f2, double h) {
    h += h < 0 ? 1 : (h > 1 ? -1 : 0);
    if (6 * h < 1) {
        return f1 + (f2 - f1) * 6 * h;
    }
    if (2 * h < 1) {
        return f2;
    }
    if (3 * h < 2) {
        return f1 + (f2 - f1) * (2.0 / 3 - h) * 6;
    }
    return f1;
}

// The inverse of toHsl: f2 is the largest channel and f1 the smallest, and the three channels read
// the same curve a third of a turn apart. For kBase f2 = 0.471 * 1.667 = 0.784 and f1 = 0.157, and
// green at h = 0.042 lies a quarter of the way up, at 0.314, which is the byte 80.
Rgb toRgb(const Rgb& hsl) {
    if (hsl[1] == 0) {
        return {hsl[2], hsl[2], hsl[2]};
    }
    double f2 = hsl[2] < 0.5 ? hsl[2] * (1 + hsl[1]) : hsl[2] + hsl[1] - hsl[1] * hsl[2];
    double f1 = 2 * hsl[2] - f2;
    return {hueToRgb(f1, f2, hsl[0] + 1.0 / 3), hueToRgb(f1, f2, hsl[0]),
            hueToRgb(f1, f2, hsl[0] - 1.0 / 3)};
}

Rgb unit(const pl::Color4B& c) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

pl::Color4B bytes(const Rgb& c, double alpha = 1) {
    // Clamped before the cast, since a value outside 0 to 255 would not survive the conversion to
    // a byte. It rounds to the nearest, so 0.299 gives 76.
    auto b = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return pl::Color4B(b(c[0]), b(c[1]), b(c[2]), b(alpha));
}

// The red of kBase lies above one half and its green and blue below, so the overlay case runs
// through both of its branches.
const pl::Color4B kBase(200, 80, 40, 255);
const pl::Color4B kBlend(30, 90, 220, 255);
const pl::Color4B kClear(0, 0, 0, 0);

class KXSpriteShaderTest : public KXNodesFixture {
protected:
    // A shader sprite of the texture, lower-left corner at `at`, in the running scene.
    template <typename Shader>
    Shader* shaderSprite(pl::Texture2D* texture, const pl::Vec2& at = pl::Vec2::ZERO) {
        Shader* sprite = KXSprite::pooled<Shader>(
            new Shader(), [texture](Shader* s) { return s->initWithTexture(texture); });
        place(sprite, at);
        return sprite;
    }
    // Black and opaque, with white texels where `white(column, row)` (row 0 on top).
    static pl::Texture2D* pattern(int size, const std::function<bool(int, int)>& white) {
        std::vector<unsigned char> data;
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                unsigned char v = white(column, row) ? 255 : 0;
                data.insert(data.end(), {v, v, v, 255});
            }
        }
        auto* texture = new pl::Texture2D();
        texture->initWithData(data.data(), size, size, true);
        // Nearest-texel sampling keeps the edge between black and white sharp. With smoothing, the
        // pixels would no longer match blurOfDot, which picks whole texels.
        texture->setAliasTexParameters();
        texture->autorelease();
        return texture;
    }
    // What a blur of a white texel at (8, 8) of a 16-texel picture gives at screen pixel (x, y)
    // with radius `r` and step `s`, sampling nearest texels clamped to the edge.
    static double blurOfDot(int x, int y, double r, double s) {
        double sum = 0;
        double weights = 0;
        // Samples that fall outside the picture read its edge texel, such as 0 for a position of
        // -0.83.
        auto texel = [](double at) { return std::clamp(int(std::floor(at)), 0, 15); };
        // Offsets start one step inside the radius, where the weight is above zero. For r = 5 and
        // s = 5/3 they are -3.33, -1.67, 0, 1.67 and 3.33. The 1e-9 keeps rounding from letting in
        // a sixth offset at 5, whose weight would be about zero.
        for (double dx = -r + s; dx < r - 1e-9; dx += s) {
            for (double dy = -r + s; dy < r - 1e-9; dy += s) {
                // The weight falls off in a straight line along both axes. For r = 5 one axis adds
                // up to 1.67 + 3.33 + 5 + 3.33 + 1.67 = 15, which makes 225 for the square.
                double weight = (r - std::abs(dx)) * (r - std::abs(dy));
                // Screen rows count from the bottom and texture rows from the top, hence 15 - y:
                // the dot in row 8 shows at screen row 7. The 0.5 puts the sample at the pixel's
                // centre.
                bool white = texel(x + 0.5 + dx) == 8 && texel(15 - y + 0.5 + dy) == 8;
                sum += white ? weight : 0;
                weights += weight;
            }
        }
        return sum / weights;
    }
};

TEST_F(KXSpriteShaderTest, GrayTurnsPureRedIntoItsLuminance) {
    auto* gray = KXSprite::pooled<KXSpriteShaderGray>(new KXSpriteShaderGray(), [this](auto* s) {
        return s->initWithTexture(solidTexture(4, 4, pl::Color4B(255, 0, 0, 255)));
    });
    place(gray, pl::Vec2(10, 0));

    ScreenInk ink = drawAndCapture();
    // Pure red leaves just the red weight of the luminance, 0.299, in all three channels. The
    // pixel lies inside the sprite, which covers 10 to 14 across and 0 to 4 up.
    EXPECT_TRUE(colorNear(ink.at(12, 2), bytes({0.299, 0.299, 0.299})));
    EXPECT_TRUE(gray->isGrayEnabled());
    EXPECT_EQ(gray->getGLProgram(), KXSpriteShaderGray::getShader());
}

TEST_F(KXSpriteShaderTest, MaskBlendsFollowTheirFormulas) {
    Rgb b = unit(kBase);
    Rgb m = unit(kBlend);
    // Applies a formula channel by channel, with x from the base picture and y from the mask. For
    // multiply, red is 200/255 * 30/255 = 0.092, which is the byte 24.
    auto each = [&](const std::function<double(double, double)>& f) {
        return Rgb{f(b[0], m[0]), f(b[1], m[1]), f(b[2], m[2])};
    };
    struct Case {
        const char* name;
        std::function<KXSpriteShader*(pl::Texture2D*)> make;
        pl::Color4B expected;
    };
    const Case cases[] = {
        {"screen", [this](auto* t) { return shaderSprite<KXSpriteShaderScreen>(t); },
         bytes(each([](double x, double y) { return 1 - (1 - x) * (1 - y); }))},
        {"multiply", [this](auto* t) { return shaderSprite<KXSpriteShaderMultiply>(t); },
         bytes(each([](double x, double y) { return x * y; }))},
        {"overlay", [this](auto* t) { return shaderSprite<KXSpriteShaderOverlay>(t); },
         bytes(each(
             [](double x, double y) { return x < 0.5 ? 2 * x * y : 1 - 2 * (1 - x) * (1 - y); }))},
    };
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        KXSpriteShader* sprite = c.make(solidTexture(8, 8, kBase));
        sprite->setMaskTexture(solidTexture(8, 8, kBlend));
        EXPECT_TRUE(colorNear(drawAndCapture().at(4, 4), c.expected, 2)) << c.name;
    }
}

TEST_F(KXSpriteShaderTest, HslBlendsShowThePlainTextureWhereTheMaskIsTransparent) {
    Rgb base = toHsl(unit(kBase));
    Rgb blend = toHsl(unit(kBlend));
    struct Case {
        const char* name;
        std::function<KXSpriteShader*(pl::Texture2D*)> make;
        Rgb hsl;
    };
    // Each case takes the parts it is named after from the mask and the rest from the base; color
    // takes both hue and saturation.
    const Case cases[] = {
        {"hue",
         [this](auto* t) { return shaderSprite<KXSpriteShaderHue>(t); },
         {blend[0], base[1], base[2]}},
        {"saturation",
         [this](auto* t) { return shaderSprite<KXSpriteShaderSaturation>(t); },
         {base[0], blend[1], base[2]}},
        {"luminosity",
         [this](auto* t) { return shaderSprite<KXSpriteShaderLuminosity>(t); },
         {base[0], base[1], blend[2]}},
        {"color",
         [this](auto* t) { return shaderSprite<KXSpriteShaderColor>(t); },
         {blend[0], blend[1], base[2]}},
    };
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        KXSpriteShader* sprite = c.make(solidTexture(8, 8, kBase));
        // Top half of the picture (the upper screen rows) transparent, bottom half the blend.
        sprite->setMaskTexture(
            rowsTexture(8, {kClear, kClear, kClear, kClear, kBlend, kBlend, kBlend, kBlend}));
        ScreenInk ink = drawAndCapture();
        // Rows 6 and 1 lie well inside the two halves, away from the border between them at row 4.
        EXPECT_TRUE(colorNear(ink.at(4, 6), kBase, 1)) << c.name;
        EXPECT_TRUE(colorNear(ink.at(4, 1), bytes(toRgb(c.hsl)), 2)) << c.name;
    }
}

TEST_F(KXSpriteShaderTest, MaskBlendWithoutAMaskTextureStillDraws) {
    expectLog("no texture: file \"missing.png\" not found");
    auto* sprite = shaderSprite<KXSpriteShaderHue>(solidTexture(8, 8, kBase));
    // The lookup fails, and the sprite has to accept the result and still draw.
    sprite->setMaskTexture(pl::TextureCache::getInstance().addImage("missing.png"));
    EXPECT_EQ(sprite->getMaskTexture(), nullptr);
    // The sprite stands in for its missing mask: its hue is its own.
    EXPECT_TRUE(colorNear(drawAndCapture().at(4, 4), kBase, 2));
}

TEST_F(KXSpriteShaderTest, ColorHslRecoloursWithTheMaskColourAndScales) {
    auto* sprite = shaderSprite<KXSpriteShaderColorHSL>(solidTexture(8, 8, kBase));
    sprite->setMaskColor(pl::Color3B(kBlend.r, kBlend.g, kBlend.b));
    sprite->setSaturationScale(0.5f);
    sprite->setLuminosityScale(1.2f);
    Rgb base = toHsl(unit(kBase));
    Rgb mask = toHsl(unit(kBlend));
    // The hue is the mask's alone, while saturation and luminosity are products of both colours
    // and the scale: 0.76 * 0.667 * 0.5 = 0.253 and 0.471 * 0.490 * 1.2 = 0.277.
    Rgb hsl{mask[0], mask[1] * base[1] * 0.5, base[2] * mask[2] * 1.2};
    EXPECT_TRUE(colorNear(drawAndCapture().at(4, 4), bytes(toRgb(hsl)), 2));
}

TEST_F(KXSpriteShaderTest, QuickBlurWeighsItsTwentyFiveSamples) {
    auto* texture = pattern(16, [](int column, int row) { return column == 8 && row == 8; });
    shaderSprite<KXSpriteShaderBlurQuick>(texture);
    ScreenInk ink = drawAndCapture();
    // Straight on the dot the middle sample alone counts: 5 x 5 / 225.
    EXPECT_NEAR(ink.at(8, 7).r, 255.0 * 25 / 225, 1);
    for (int y = 2; y < 14; ++y) {
        for (int x = 2; x < 14; ++x) {
            // A radius of 5 in steps of 5/3 gives five offsets on each axis, the 25 samples of the
            // name.
            double expected = 255 * blurOfDot(x, y, 5, 5.0 / 3);
            ASSERT_NEAR(ink.at(x, y).r, expected, 1.5) << x << ", " << y;
            // The picture is opaque throughout, so the weighted mean of the alpha has to stay
            // full, including where samples are clamped to the edge.
            ASSERT_EQ(ink.at(x, y).a, 255);
        }
    }
}

TEST_F(KXSpriteShaderTest, BlurTakesItsRadiusAndSampleNumber) {
    auto* texture = pattern(16, [](int column, int row) { return column == 8 && row == 8; });
    auto* blur = shaderSprite<KXSpriteShaderBlur>(texture);
    // These defaults give a step of 5 / 3, the same as the quick blur has.
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3);
    // Radius 2 and sample number 2 make a step of 1, so three offsets on each axis with weights 1,
    // 2, 1. The centre then counts 4 of 16, which on the dot is a value near 64.
    blur->setBlurRadius(2);
    blur->setBlurSampleNum(2);
    ScreenInk ink = drawAndCapture();
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) {
            ASSERT_NEAR(ink.at(x, y).r, 255 * blurOfDot(x, y, 2, 1), 1.5) << x << ", " << y;
        }
    }
}

TEST_F(KXSpriteShaderTest, SettersOutsideTheirRangesKeepTheValue) {
    auto* blur = shaderSprite<KXSpriteShaderBlur>(solidTexture(4, 4, kBase));
    // Values out of range are ignored and not clamped: the defaults 3, 5 and 12 are still there
    // afterwards.
    blur->setBlurSampleNum(1);
    blur->setBlurRadius(-1);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5);
    auto* mosaic = shaderSprite<KXSpriteShaderMosaic>(solidTexture(4, 4, kBase));
    mosaic->setMosaic(0);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12);
}

TEST_F(KXSpriteShaderTest, MosaicBlocksAverageTheirTexels) {
    const int block = 4;
    // White in each third column against blocks of 4, so the number of white texels changes from
    // block to block and a block shifted by one texel would show.
    auto white = [](int column) { return column % 3 == 0; };
    auto* mosaic = shaderSprite<KXSpriteShaderMosaic>(
        pattern(24, [&](int column, int) { return white(column); }), pl::Vec2(0.5f, 0.5f));
    mosaic->setMosaic(block);
    ScreenInk ink = drawAndCapture();
    for (int x = 1; x < 23; ++x) {
        // Window-aligned blocks; each samples the texel centres to the left of its start.
        int start = x - x % block;
        int whites = 0;
        for (int i = 0; i < block; ++i) {
            // The block at 4 reads columns 3, 2, 1 and 0, of which 3 and 0 are white, so it is
            // half bright. The block at 0 reads column 0 four times because of the clamp and is
            // fully white.
            whites += white(std::clamp(start - 1 - i, 0, 23)) ? 1 : 0;
        }
        ASSERT_NEAR(ink.at(x, 10).r, 255.0 * whites / block, 1.5) << x;
        // Another pixel of the same block, one row lower, has to match exactly, as a block is one
        // flat colour.
        ASSERT_EQ(ink.at(x, 10).r, ink.at(start, 9).r) << x;
    }
}

TEST_F(KXSpriteShaderTest, OneProgramPerName) {
    auto* first = shaderSprite<KXSpriteShaderBlur>(solidTexture(4, 4, kBase));
    auto* second = shaderSprite<KXSpriteShaderBlur>(solidTexture(4, 4, kBase));
    // Two sprites of one class share a program, and both the lookup by name and the class's own
    // getter return it. An unknown name gives null and does not create anything.
    EXPECT_EQ(first->getGLProgram(), second->getGLProgram());
    EXPECT_EQ(KXSpriteShader::getShader("blur"), first->getGLProgram());
    EXPECT_EQ(KXSpriteShaderBlur::getShader(), first->getGLProgram());
    EXPECT_EQ(KXSpriteShader::getShader("never added"), nullptr);
}

TEST_F(KXSpriteShaderTest, ProgramThatDoesNotCompileIsNeitherCachedNorReturned) {
    expectLog("GL program failed: fragment");
    EXPECT_EQ(KXSpriteShader::addShader("broken", "void main() { not glsl }"), nullptr);
    // Asked for again by name, since a failed program left in the cache would be handed out to
    // later callers.
    EXPECT_EQ(KXSpriteShader::getShader("broken"), nullptr);
    EXPECT_TRUE(logged("broken"));
}

TEST_F(KXSpriteShaderTest, BlendSpriteLeavesAddForItsSibling) {
    struct Case {
        const char* name;
        std::function<void(KXSpriteBlendEquation*)> mode;
        std::uint8_t inside;
    };
    // A 60 grey picture over a 100 grey background, blended (ONE, ONE).
    const Case cases[] = {
        {"add", [](auto* s) { s->setBlendGlFuncAdd(); }, 160},
        {"subtract", [](auto* s) { s->setBlendGlFuncSubtract(); }, 0},
        {"reverse subtract", [](auto* s) { s->setBlendGlFuncReverseSutract(); }, 40},
    };
    const pl::Color4B grey(60, 60, 60, 255);
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        // Added first, so that it lies beneath the sprites and supplies the 100 they blend with.
        scene()->addChild(pl::LayerColor::create(pl::Color4B(100, 100, 100, 255)));
        KXSpriteBlendEquation* blended = KXSpriteBlendEquation::create("grey60.png");
        ASSERT_NE(blended, nullptr);
        c.mode(blended);
        blended->setBlendFunc({GL_ONE, GL_ONE});
        place(blended, pl::Vec2(0, 0));
        KXSprite* child = KXSprite::createWithTexture(solidTexture(8, 8, grey), nullptr);
        child->setAnchorPoint(pl::Vec2::ZERO);
        child->setPosition(20, 0);
        child->setBlendFunc({GL_ONE, GL_ONE});
        // A plain framework sprite inside the blended one is drawn with the parent's equation, so
        // its pixel is expected to match the parent's.
        blended->addChild(child);
        KXSprite* sibling = KXSprite::createWithTexture(solidTexture(8, 8, grey), nullptr);
        sibling->setBlendFunc({GL_ONE, GL_ONE});
        place(sibling, pl::Vec2(40, 0));

        ScreenInk ink = drawAndCapture();
        EXPECT_NEAR(ink.at(4, 4).r, c.inside, 1) << c.name;
        EXPECT_NEAR(ink.at(24, 4).r, c.inside, 1) << c.name << " (child)";
        // The sibling is drawn after the blended sprite and sets no equation itself. It comes out
        // at 160 only if add has been put back by then.
        EXPECT_NEAR(ink.at(44, 4).r, 160, 1) << c.name << " (sibling)";
        EXPECT_EQ(renderer()->getBlendEquation(), GLenum(GL_FUNC_ADD));
    }
}

TEST_F(KXSpriteShaderTest, BlendSpriteOfAMissingFileIsNull) {
    EXPECT_EQ(KXSpriteBlendEquation::create("missing.png"), nullptr);
    EXPECT_TRUE(logged("missing.png"));
}

TEST_F(KXSpriteShaderTest, GreyStateReachesFrameworkAndPlainSpriteChildren) {
    const pl::Color4B red(255, 0, 0, 255);
    KXSprite* parent = KXSprite::createWithTexture(solidTexture(8, 8, red), nullptr);
    place(parent, pl::Vec2(0, 0));
    pl::Sprite* plain = pl::Sprite::createWithTexture(solidTexture(8, 8, red));
    plain->setAnchorPoint(pl::Vec2::ZERO);
    plain->setPosition(20, 0);
    parent->addChild(plain);

    // The second argument carries the state on to the children, here a platform sprite that is not
    // a KXSprite.
    parent->setGrayEnabled(true, true);
    ScreenInk ink = drawAndCapture();
    EXPECT_TRUE(colorNear(ink.at(4, 4), bytes({0.299, 0.299, 0.299})));
    EXPECT_TRUE(colorNear(ink.at(24, 4), bytes({0.299, 0.299, 0.299})));

    // Switching off has to reach the child as well, and the second frame shows that both sprites
    // get their own colour back.
    parent->setGrayEnabled(false, true);
    ink = drawAndCapture();
    EXPECT_TRUE(colorNear(ink.at(4, 4), red));
    EXPECT_TRUE(colorNear(ink.at(24, 4), red));
    EXPECT_FALSE(parent->isGrayEnabled());
}

} // namespace
