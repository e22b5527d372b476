/*
 * Applies key frame values to nodes. The frame templates call a kind's static write both when
 * playback enters a frame and, for tweened kinds, with a value blended by mixValue, so each kind
 * has one place that touches the node. Event frames write nothing and call back through the owning
 * action timeline instead.
 */
#include "platform/timeline/ValueFrames.h"

#include "platform/base/Log.h"
#include "platform/engine/Node.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>

namespace pl {

// Not clamped, so an easing can overshoot: from 0 to 10 at 1.1 gives 11.
Vec2 mixValue(const Vec2& from, const Vec2& to, float percent) {
    return from + (to - from) * percent;
}

std::uint8_t mixValue(std::uint8_t from, std::uint8_t to, float percent) {
    float value = std::round(float(from) + (float(to) - float(from)) * percent);
    // Clamped before the cast, since converting an out-of-range float is undefined. From 200 to
    // 250 at 1.2 gives 260, held at 255.
    return std::uint8_t(std::clamp(value, 0.0f, 255.0f));
}

Color3B mixValue(const Color3B& from, const Color3B& to, float percent) {
    return Color3B(mixValue(from.r, to.r, percent), mixValue(from.g, to.g, percent),
                   mixValue(from.b, to.b, percent));
}

void VisibleFrame::write(Node& node, bool visible) {
    node.setVisible(visible);
}

void ZOrderFrame::write(Node& node, int z) {
    node.setLocalZOrder(z);
}

void PositionFrame::write(Node& node, const Vec2& position) {
    node.setPosition(position);
}

void ScaleFrame::write(Node& node, const Vec2& scale) {
    node.setScaleX(scale.x);
    node.setScaleY(scale.y);
}

void RotationSkewFrame::write(Node& node, const Vec2& skew) {
    node.setRotationSkewX(skew.x);
    node.setRotationSkewY(skew.y);
}

void AnchorPointFrame::write(Node& node, const Vec2& anchor) {
    node.setAnchorPoint(anchor);
}

void ColorFrame::write(Node& node, const Color3B& color) {
    node.setColor(color);
}

void AlphaFrame::write(Node& node, std::uint8_t alpha) {
    node.setOpacity(alpha);
}

void TextureFrame::write(Node& node, const std::string& name) {
    auto* sprite = dynamic_cast<Sprite*>(&node);
    if (!sprite || name.empty()) {
        return;
    }
    // The sprite-frame cache is asked first, so a name known there never reaches the image loader.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
        sprite->setSpriteFrame(frame);
        return;
    }
    Texture2D* texture = TextureCache::getInstance().addImage(name);
    if (!texture) {
        logPrint(LOG_WARN, TIMELINE_TAG, "texture frame: no picture \"%s\"", name.c_str());
        return;
    }
    sprite->setTexture(texture);
    // The sprite may have been showing part of a larger texture, so the rectangle is reset to
    // cover the whole new one.
    sprite->setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

void BlendFuncFrame::write(Node& node, const BlendFunc& blend) {
    if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        sprite->setBlendFunc(blend);
    }
}

EventFrame* EventFrame::create() {
    return autoreleased(new EventFrame());
}

void EventFrame::onEnter(Frame*, int reachedFrameIndex) {
    ActionTimeline* owner = getOwner();
    // Passing a key reports the key's own index, a jump reports its target. An event at 10
    // therefore fires when passed or on a jump to 10, but not on a jump to 12.
    if (!owner || reachedFrameIndex != getFrameIndex()) {
        return;
    }
    // A copy: the callback may replace itself.
    if (auto callback = owner->getFrameEventCallback()) {
        callback(this);
    }
}

Frame* EventFrame::clone() const {
    EventFrame* copy = cloneCommon<EventFrame>();
    copy->event = event;
    return copy;
}

} // namespace pl
