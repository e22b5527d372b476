#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/render/RenderTypes.h"
#include "platform/timeline/Frame.h"

#include <cstdint>
#include <string>

namespace pl {

// How tweened values mix: `percent` of the way from `from` to `to`; colour channels and
// opacities round and stay within 0 to 255 when an easing overshoots.
Vec2 mixValue(const Vec2& from, const Vec2& to, float percent);
Color3B mixValue(const Color3B& from, const Color3B& to, float percent);
std::uint8_t mixValue(std::uint8_t from, std::uint8_t to, float percent);

// A key frame that sets one value on the node as playback enters it: `Kind::write(node,
// value)`, where Kind is the frame kind deriving from this.
template <typename Kind, typename Value> class ValueFrame : public Frame {
public:
    static Kind* create() { return autoreleased(new Kind()); }
    const Value& getValue() const { return value; }
    void setValue(const Value& next) { value = next; }

    void onEnter(Frame*, int) override {
        if (Node* node = getNode()) {
            Kind::write(*node, value);
        }
    }
    Frame* clone() const override {
        Kind* copy = cloneCommon<Kind>();
        copy->value = value;
        return copy;
    }

protected:
    explicit ValueFrame(const Value& initial = Value()) : value(initial) {}

    Value value;
};

// A value frame that also moves its value towards the next key frame's.
template <typename Kind, typename Value> class TweenFrame : public ValueFrame<Kind, Value> {
public:
    void tweenTo(const Frame& next, float percent) override {
        Node* node = this->getNode();
        auto* to = dynamic_cast<const Kind*>(&next);
        if (node && to) {
            Kind::write(*node, mixValue(this->value, to->value, percent));
        }
    }

protected:
    using ValueFrame<Kind, Value>::ValueFrame;
};

// Shows or hides the node.
class VisibleFrame : public ValueFrame<VisibleFrame, bool> {
public:
    bool isVisible() const { return value; }
    void setVisible(bool on) { value = on; }
    static void write(Node& node, bool visible);

private:
    friend ValueFrame;
    VisibleFrame() : ValueFrame(true) {}
};

// The node's local z order among its siblings.
class ZOrderFrame : public ValueFrame<ZOrderFrame, int> {
public:
    int getZOrder() const { return value; }
    void setZOrder(int z) { value = z; }
    static void write(Node& node, int z);

private:
    friend ValueFrame;
    ZOrderFrame() = default;
};

// The node's position, in its parent's space.
class PositionFrame : public TweenFrame<PositionFrame, Vec2> {
public:
    const Vec2& getPosition() const { return value; }
    void setPosition(const Vec2& position) { value = position; }
    static void write(Node& node, const Vec2& position);

private:
    friend ValueFrame;
    PositionFrame() = default;
};

// The node's x and y scale.
class ScaleFrame : public TweenFrame<ScaleFrame, Vec2> {
public:
    float getScaleX() const { return value.x; }
    float getScaleY() const { return value.y; }
    void setScale(float x, float y) { value = Vec2(x, y); }
    static void write(Node& node, const Vec2& scale);

private:
    friend ValueFrame;
    ScaleFrame() : TweenFrame(Vec2(1, 1)) {}
};

// The node's rotation, in degrees, of its x axis and of its y axis (equal values rotate it
// rigidly).
class RotationSkewFrame : public TweenFrame<RotationSkewFrame, Vec2> {
public:
    float getSkewX() const { return value.x; }
    float getSkewY() const { return value.y; }
    void setRotationSkew(float x, float y) { value = Vec2(x, y); }
    static void write(Node& node, const Vec2& skew);

private:
    friend ValueFrame;
    RotationSkewFrame() = default;
};

// The node's anchor point, as fractions of its content size.
class AnchorPointFrame : public TweenFrame<AnchorPointFrame, Vec2> {
public:
    const Vec2& getAnchorPoint() const { return value; }
    void setAnchorPoint(const Vec2& anchor) { value = anchor; }
    static void write(Node& node, const Vec2& anchor);

private:
    friend ValueFrame;
    AnchorPointFrame() = default;
};

// The node's colour.
class ColorFrame : public TweenFrame<ColorFrame, Color3B> {
public:
    const Color3B& getColor() const { return value; }
    void setColor(const Color3B& color) { value = color; }
    static void write(Node& node, const Color3B& color);

private:
    friend ValueFrame;
    ColorFrame() = default;
};

// The node's opacity.
class AlphaFrame : public TweenFrame<AlphaFrame, std::uint8_t> {
public:
    std::uint8_t getAlpha() const { return value; }
    void setAlpha(std::uint8_t alpha) { value = alpha; }
    static void write(Node& node, std::uint8_t alpha);

private:
    friend ValueFrame;
    AlphaFrame() : TweenFrame(255) {}
};

// The picture of a sprite node: a sprite frame of that name from the sprite-frame cache, or
// else the image file of that name through the texture cache, shown whole. Nodes that are not
// sprites, and names that are neither, are left as they are (the latter with a log line).
class TextureFrame : public ValueFrame<TextureFrame, std::string> {
public:
    const std::string& getTextureName() const { return value; }
    void setTextureName(const std::string& name) { value = name; }
    static void write(Node& node, const std::string& name);

protected:
    friend ValueFrame;
    TextureFrame() = default;
};

// The blend function of a sprite node; other nodes are left as they are.
class BlendFuncFrame : public ValueFrame<BlendFuncFrame, BlendFunc> {
public:
    const BlendFunc& getBlendFunc() const { return value; }
    void setBlendFunc(const BlendFunc& blend) { value = blend; }
    static void write(Node& node, const BlendFunc& blend);

private:
    friend ValueFrame;
    BlendFuncFrame() : ValueFrame(BlendFunc::ALPHA_PREMULTIPLIED) {}
};

// A named event: when playback reaches or passes its index, the owning action timeline's
// frame-event callback receives the frame. A jump into its span does not fire it.
class EventFrame : public Frame {
public:
    static EventFrame* create();
    const std::string& getEvent() const { return event; }
    void setEvent(const std::string& name) { event = name; }
    void onEnter(Frame* next, int reachedFrameIndex) override;
    Frame* clone() const override;

private:
    EventFrame() = default;

    std::string event;
};

} // namespace pl
