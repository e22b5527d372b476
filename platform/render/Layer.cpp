/*
 * Builds full-window container nodes and two kinds of coloured rectangle on top of them, one plain
 * and one with a gradient. The factories run an init step and return null if it fails. Size
 * changes move the quad's corners, while changes of colour or opacity go through updateColor,
 * which writes premultiplied corner colours. Drawing then just hands the finished quad to the
 * renderer.
 */
#include "platform/render/Layer.h"

#include "platform/engine/Director.h"
#include "platform/render/Renderer.h"

#include <cmath>

namespace pl {

namespace {

// Takes over a freshly allocated node. It joins the autorelease pool only after init succeeds, so
// a failed one can be deleted at once.
template <typename T, typename Init> T* made(T* node, Init init) {
    if (!init(node)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Clamps before rounding so the cast cannot wrap. std::fmax returns the other argument for a NaN,
// which makes that 0.
std::uint8_t channel(float value) {
    return std::uint8_t(std::lround(std::fmin(std::fmax(value, 0.f), 255.f)));
}

} // namespace

Layer* Layer::create() {
    return made(new Layer(), [](Layer* layer) { return layer->init(); });
}

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

LayerColor* LayerColor::create() {
    return made(new LayerColor(), [](LayerColor* layer) { return layer->init(); });
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size window = Director::getInstance().getWinSize();
    return create(color, window.width, window.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return made(new LayerColor(),
                [&](LayerColor* layer) { return layer->initWithColor(color, width, height); });
}

bool LayerColor::init() {
    Size window = Director::getInstance().getWinSize();
    return initWithColor(Color4B::TRANSPARENT, window.width, window.height);
}

// Layer::init sizes the layer to the window, so the requested size has to be set after it. The
// real and displayed colours are assigned directly, which is why updateColor is called by hand at
// the end.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    realColor = displayedColor = Color3B(color.r, color.g, color.b);
    realOpacity = displayedOpacity = color.a;
    quad.tl.texCoords = {0, 0};
    quad.bl.texCoords = {0, 1};
    quad.tr.texCoords = {1, 0};
    quad.br.texCoords = {1, 1};
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    quad.bl.vertices = Vec3(0, 0, 0);
    quad.br.vertices = Vec3(size.width, 0, 0);
    quad.tl.vertices = Vec3(0, size.height, 0);
    quad.tr.vertices = Vec3(size.width, size.height, 0);
}

void LayerColor::onDisplayedColorOrOpacityChanged() {
    updateColor();
}

// Combines a colour with the displayed tint and opacity, then multiplies the channels by the
// resulting alpha. White at opacity 255 under a white tint with displayed opacity 128 gives 128 in
// all four channels.
Color4B LayerColor::premultiplied(const Color3B& color, float opacity) const {
    float alpha = opacity * displayedOpacity / 255.f;
    auto tint = [&](std::uint8_t own, std::uint8_t shown) {
        return channel(own * (shown / 255.f) * alpha / 255.f);
    };
    return Color4B(tint(color.r, displayedColor.r), tint(color.g, displayedColor.g),
                   tint(color.b, displayedColor.b), channel(alpha));
}

void LayerColor::updateColor() {
    // White at full opacity is neutral here, so the result is the displayed colour itself,
    // premultiplied.
    Color4B color = premultiplied(Color3B::WHITE, 255);
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (renderer && contentSize.width > 0 && contentSize.height > 0) {
        // The white texture leaves the corner colours as they are, and the renderer blends between
        // the corners.
        renderer->addQuads(globalZOrder, renderer->getWhiteTexture(), nullptr, blendFunc, &quad, 1,
                           transform);
    }
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return made(new LayerGradient(),
                [&](LayerGradient* layer) { return layer->initWithColors(start, end, vector); });
}

// The gradient's values are stored before initWithColor, so they are in place when it asks for the
// corner colours. The white, opaque base colour leaves them untinted.
bool LayerGradient::initWithColors(const Color4B& start, const Color4B& end, const Vec2& vector) {
    startColor = Color3B(start.r, start.g, start.b);
    endColor = Color3B(end.r, end.g, end.b);
    startOpacity = start.a;
    endOpacity = end.a;
    direction = vector;
    Size window = Director::getInstance().getWinSize();
    return initWithColor(Color4B(255, 255, 255, 255), window.width, window.height);
}

void LayerGradient::setStartColor(const Color3B& color) {
    startColor = color;
    updateColor();
}

void LayerGradient::setEndColor(const Color3B& color) {
    endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(std::uint8_t opacity) {
    startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(std::uint8_t opacity) {
    endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    direction = vector;
    updateColor();
}

// Each corner takes the colour at its place along the direction: the corner furthest against
// the direction has the start colour, the one furthest along it the end colour.
void LayerGradient::updateColor() {
    float length = std::fabs(direction.x) + std::fabs(direction.y);
    // Dividing by |x| + |y| keeps the products with the corner signs within -1 to 1, and so t
    // within 0 to 1. A zero vector would divide by zero and falls back to top-to-bottom.
    Vec2 unit = length > 0 ? direction / length : Vec2(0, -1);
    auto at = [&](float cornerX, float cornerY) {
        // For (0, -1) the top corners get t = 0 and the bottom ones t = 1. For (1, 1) the unit is
        // (0.5, 0.5): bottom left is 0, top right 1, and the other two 0.5.
        float t = 0.5f + 0.5f * (cornerX * unit.x + cornerY * unit.y);
        Color3B mixed(channel(startColor.r + (endColor.r - startColor.r) * t),
                      channel(startColor.g + (endColor.g - startColor.g) * t),
                      channel(startColor.b + (endColor.b - startColor.b) * t));
        // Opacity is mixed with the same t, and premultiplying comes after the mixing because the
        // start and end colours are stored unmultiplied.
        return premultiplied(mixed, startOpacity + (endOpacity - startOpacity) * t);
    };
    quad.tl.colors = at(-1, 1);
    quad.bl.colors = at(-1, -1);
    quad.tr.colors = at(1, 1);
    quad.br.colors = at(1, -1);
}

} // namespace pl
