/*
 * Compares pixels drawn through the renderer with GL's blend formula worked out on the CPU. The
 * fixture helpers lay a destination square with blending off and a source square over it with the
 * function under test. The tests then read the screen back and compare it with blended() or with
 * fixed colours. One node type also switches the blend equation around its children, to check that
 * the change does not leak into what is drawn next.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

const pl::Color4B DESTINATION(200, 100, 50, 160);
const pl::Color4B SOURCE(60, 120, 180, 128);

// Models only the factors these tests use; a new blend function in the tables may need its factor
// added here first.
float factor(GLenum name, const pl::Color4F& src, const pl::Color4F& dst) {
    switch (name) {
    case GL_ZERO:
        return 0;
    case GL_ONE:
        return 1;
    case GL_SRC_ALPHA:
        return src.a;
    case GL_ONE_MINUS_SRC_ALPHA:
        return 1 - src.a;
    case GL_DST_ALPHA:
        return dst.a;
    default:
        return NAN;
    }
}

// GL's blend of one pixel: clamp(src * sf +/- dst * df), stored as round(v * 255).
pl::Color4B blended(const pl::Color4B& source, const pl::Color4B& destination,
                    const pl::BlendFunc& blend, GLenum equation) {
    pl::Color4F s(source), d(destination);
    float sf = factor(blend.src, s, d), df = factor(blend.dst, s, d);
    // Worked for red with {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}: 60 + 200 * 127/255 is 159.6, stored as
    // 160. Subtracting gives 60 - 99.6, which is clamped to 0. Alpha goes through the same factors
    // as the colours.
    auto mix = [&](float a, float b) {
        float v = equation == GL_FUNC_SUBTRACT ? a * sf - b * df : a * sf + b * df;
        return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    };
    return pl::Color4B(mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), mix(s.a, d.a));
}

// Draws its children with the blend equation set, then puts addition back.
class EquationNode : public pl::Node {
public:
    // Made with plain new, so it calls init() itself, and the caller must release its own
    // reference after adding the node to a parent.
    explicit EquationNode(GLenum mode) : mode(mode) { init(); }
    void visit(pl::Renderer* renderer, const pl::Mat4& parent, std::uint32_t flags) override {
        // The callbacks run when the renderer draws, after visit has returned, so they capture a
        // copy of the value and not the node.
        GLenum equation = mode;
        renderer->beginGroup(
            globalZOrder, [renderer, equation] { renderer->setBlendEquation(equation); },
            [renderer] { renderer->setBlendEquation(GL_FUNC_ADD); });
        // The children queue their commands between beginGroup and endGroup, which places them
        // between setting the equation and restoring it.
        pl::Node::visit(renderer, parent, flags);
        renderer->endGroup();
    }

private:
    GLenum mode;
};

} // namespace

class BlendTest : public RenderFixture {
protected:
    // A destination square replacing what is there.
    void addUnder(const pl::Vec2& at) {
        // With blending disabled the square's colour, alpha 160 included, lands as it is whatever
        // was there before, which gives the formula a known destination.
        pl::Sprite* under = pl::Sprite::createWithTexture(solidTexture(6, 6, DESTINATION));
        under->setBlendFunc(pl::BlendFunc::DISABLE);
        under->setPosition(at);
        scene()->addChild(under);
    }
    // A source square blended over what is there.
    void addOver(const pl::Vec2& at, const pl::BlendFunc& blend, pl::Node* parent) {
        pl::Sprite* over = pl::Sprite::createWithTexture(solidTexture(6, 6, SOURCE));
        over->setBlendFunc(blend);
        over->setPosition(at);
        parent->addChild(over);
    }
};

TEST_F(BlendTest, PaintingBlendFunctionsGiveGLsArithmetic) {
    const pl::BlendFunc cases[] = {
        {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
        {GL_ZERO, GL_SRC_ALPHA},
        {GL_DST_ALPHA, GL_ZERO},
        {GL_ONE, GL_ZERO},
    };
    // Squares 6 wide stand 10 apart, so neighbouring cases never overlap and a single frame can
    // test all five.
    int x = 5;
    for (const pl::BlendFunc& blend : cases) {
        addUnder(pl::Vec2(float(x), 10));
        addOver(pl::Vec2(float(x), 10), blend, scene());
        x += 10;
    }
    drawFrame();
    x = 5;
    for (const pl::BlendFunc& blend : cases) {
        EXPECT_TRUE(colorNear(screenPixel(x, 10), blended(SOURCE, DESTINATION, blend, GL_FUNC_ADD)))
            << "blend (0x" << std::hex << blend.src << ", 0x" << blend.dst << ")";
        x += 10;
    }
}

TEST_F(BlendTest, OpaqueEraserClearsAndHalfEraserHalves) {
    // The source colour is multiplied by zero and the destination by one minus the source alpha,
    // so only the alpha of the eraser matters.
    pl::BlendFunc eraser{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
    EXPECT_EQ(pl::Color4B(0, 0, 0, 0),
              blended(pl::Color4B(0, 0, 0, 255), DESTINATION, eraser, GL_FUNC_ADD));
    pl::Sprite* under = pl::Sprite::createWithTexture(solidTexture(6, 6, DESTINATION));
    under->setBlendFunc(pl::BlendFunc::DISABLE);
    under->setPosition(10, 10);
    scene()->addChild(under);
    pl::Sprite* opaque = pl::Sprite::createWithTexture(solidTexture(2, 6, pl::Color4B::BLACK));
    opaque->setBlendFunc(eraser);
    opaque->setPosition(8, 10);
    scene()->addChild(opaque);
    pl::Sprite* half = pl::Sprite::createWithTexture(solidTexture(2, 6, pl::Color4B(0, 0, 0, 128)));
    half->setBlendFunc(eraser);
    half->setPosition(12, 10);
    scene()->addChild(half);
    drawFrame();
    EXPECT_EQ(pl::Color4B(0, 0, 0, 0), screenPixel(8, 10));
    // An alpha of 128 keeps 127/255 of the destination: 200, 100, 50, 160 become 99.6, 49.8, 24.9,
    // 79.7, which round to these values.
    EXPECT_TRUE(colorNear(screenPixel(12, 10), pl::Color4B(100, 50, 25, 80)));
}

TEST_F(BlendTest, SubtractEquationIsRestoredToAddForTheNextNode) {
    addUnder({10, 10});
    addUnder({30, 10});
    auto* subtract = new EquationNode(GL_FUNC_SUBTRACT);
    scene()->addChild(subtract);
    // The scene holds its own reference now; this drops the one from new.
    subtract->release();
    addOver({10, 10}, pl::BlendFunc::ALPHA_PREMULTIPLIED, subtract);
    // Added after the subtracting node and outside it, so it draws with whatever equation that
    // node left behind. Green tells the two apart: adding gives 170, subtracting 70.
    addOver({30, 10}, pl::BlendFunc::ALPHA_PREMULTIPLIED, scene());
    drawFrame();
    pl::BlendFunc blend = pl::BlendFunc::ALPHA_PREMULTIPLIED;
    EXPECT_TRUE(
        colorNear(screenPixel(10, 10), blended(SOURCE, DESTINATION, blend, GL_FUNC_SUBTRACT)));
    EXPECT_TRUE(colorNear(screenPixel(30, 10), blended(SOURCE, DESTINATION, blend, GL_FUNC_ADD)));
    EXPECT_EQ(GLenum(GL_FUNC_ADD), renderer()->getBlendEquation());
}
