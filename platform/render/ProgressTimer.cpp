/*
 * Draws a rectangular part of a sprite as one quad, and supplies the tween that animates how large
 * that part is. The setters only clamp and store values; the geometry is worked out afresh on each
 * draw, so a change shows the next time the node is drawn. A draw turns the stored values into an
 * area of the unit square, interpolates the sprite's own quad at that area's corners, recolours
 * the result and hands it to the renderer. The tween reaches the timer through the same percentage
 * getter and setter, so its values are clamped too.
 */
#include "platform/render/ProgressTimer.h"

#include "platform/base/Log.h"
#include "platform/render/QuadColor.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

const char* const TAG = "pl.render";

float unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

V3F_C4B_T2F mix(const V3F_C4B_T2F& a, const V3F_C4B_T2F& b, float t) {
    // Starting from a copy of a means the colours are a's and are not blended; draw overwrites
    // them afterwards.
    V3F_C4B_T2F mixed = a;
    mixed.vertices = Vec3(a.vertices.x + (b.vertices.x - a.vertices.x) * t,
                          a.vertices.y + (b.vertices.y - a.vertices.y) * t,
                          a.vertices.z + (b.vertices.z - a.vertices.z) * t);
    mixed.texCoords = {a.texCoords.u + (b.texCoords.u - a.texCoords.u) * t,
                       a.texCoords.v + (b.texCoords.v - a.texCoords.v) * t};
    return mixed;
}

// The point (u, v) of the quad's unit square, (0, 0) at its lower-left corner, with the
// texture coordinates found there.
V3F_C4B_T2F pointOf(const V3F_C4B_T2F_Quad& quad, float u, float v) {
    // Interpolates along the bottom and top edges by u, then between those two points by v. This
    // follows the corners as they stand, so a flipped or rotated texture region needs no special
    // case.
    return mix(mix(quad.bl, quad.br, u), mix(quad.tl, quad.tr, u), v);
}

std::uint8_t times(std::uint8_t a, std::uint8_t b) {
    // Adding 127 rounds to the nearest value instead of down: 255 times 255 gives 255, and 200
    // times 128 gives 25727 / 255 = 100.
    return std::uint8_t((unsigned(a) * b + 127) / 255);
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return pl::create<ProgressTimer>(&ProgressTimer::initWithSprite, sprite);
}

bool ProgressTimer::initWithSprite(Sprite* shown) {
    if (!shown) {
        logPrint(LOG_ERROR, TAG, "no progress timer without a sprite");
        return false;
    }
    if (!Node::init()) {
        return false;
    }
    sprite = shown;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(shown->getContentSize());
    return true;
}

void ProgressTimer::setPercentage(float percent) {
    // The clamp below would let a NaN through, because its comparisons with the limits are all
    // false.
    if (!std::isfinite(percent)) {
        logPrint(LOG_WARN, TAG, "progress timer: percentage %f ignored", double(percent));
        return;
    }
    percentage = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(const Vec2& point) {
    midpoint = Vec2(unit(point.x), unit(point.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    changeRate = Vec2(unit(rate.x), unit(rate.y));
}

Rect ProgressTimer::getShownArea() const {
    float shown = percentage / 100;
    // With percentage 25, rate (1, 0) and midpoint (0.5, 0), width is 0.25 and height stays 1. The
    // left edge is then 0.5 * 0.75 = 0.375, so the bar covers 0.375 to 0.625 and grows evenly both
    // ways.
    float width = 1 - changeRate.x + changeRate.x * shown;
    float height = 1 - changeRate.y + changeRate.y * shown;
    return Rect(midpoint.x * (1 - width), midpoint.y * (1 - height), width, height);
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    Rect area = getShownArea();
    if (!renderer || !sprite->getTexture() || area.size.width <= 0 || area.size.height <= 0) {
        return;
    }
    const V3F_C4B_T2F_Quad& whole = sprite->getQuad();
    V3F_C4B_T2F_Quad part{};
    part.bl = pointOf(whole, area.getMinX(), area.getMinY());
    part.br = pointOf(whole, area.getMaxX(), area.getMinY());
    part.tl = pointOf(whole, area.getMinX(), area.getMaxY());
    part.tr = pointOf(whole, area.getMaxX(), area.getMaxY());
    const Color3B& own = sprite->getColor();
    Color3B tint(times(own.r, displayedColor.r), times(own.g, displayedColor.g),
                 times(own.b, displayedColor.b));
    Color4B color = quadColor(tint, times(sprite->getOpacity(), displayedOpacity),
                              sprite->isOpacityModifyRGB());
    part.bl.colors = part.br.colors = part.tl.colors = part.tr.colors = color;
    renderer->addQuads(globalZOrder, sprite->getTexture(), sprite->getGLProgramState(),
                       sprite->getBlendFunc(), &part, 1, transform);
}

// --- ProgressTo

ProgressTo* ProgressTo::create(float seconds, float percent) {
    return make<ProgressTo>(seconds, percent);
}

void ProgressTo::startWithTarget(Node* node) {
    if (!dynamic_cast<ProgressTimer*>(node)) {
        logPrint(LOG_WARN, ACTIONS_TAG, "progress action on a node that is no progress timer");
    }
    NodeTween::startWithTarget(node);
}

NodeTween::Values ProgressTo::read(const Node& node) const {
    const auto* timer = dynamic_cast<const ProgressTimer*>(&node);
    // The percentage travels in the first of the three tween values; the other two stay 0 and
    // write ignores them.
    return {timer ? timer->getPercentage() : 0, 0, 0};
}

void ProgressTo::write(Node& node, const Values& values) const {
    if (auto* timer = dynamic_cast<ProgressTimer*>(&node)) {
        timer->setPercentage(values[0]);
    }
}

} // namespace pl
