#pragma once

#include "platform/engine/Node.h"
#include "platform/render/RenderTypes.h"

namespace pl {

// A plain layer: its content size is the window size in design units, and it ignores its
// anchor point for positioning, so its lower-left corner sits at its position (the anchor,
// (0.5, 0.5), still centres rotation and scale). Draws nothing itself.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

// A layer filled with one colour. Vertex colours are sent premultiplied with the blend
// (ONE, ONE_MINUS_SRC_ALPHA), so the alpha written to a render texture is the layer's
// opacity, as it should be for a picture composited later.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    // The size of the window.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void changeWidth(float width) { setContentSize(Size(width, contentSize.height)); }
    void changeHeight(float height) { setContentSize(Size(contentSize.width, height)); }
    void setBlendFunc(const BlendFunc& blend) { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    LayerColor() = default;
    void onDisplayedColorOrOpacityChanged() override;
    virtual void updateColor();
    // The displayed colour times `opacity`, premultiplied.
    Color4B premultiplied(const Color3B& color, float opacity) const;

    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad quad{};
};

// A layer shaded from a start colour to an end colour along a direction (by default (0, -1):
// start at the top, end at the bottom).
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool initWithColors(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const { return startColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return endColor; }
    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t getStartOpacity() const { return startOpacity; }
    void setEndOpacity(std::uint8_t opacity);
    std::uint8_t getEndOpacity() const { return endOpacity; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return direction; }

protected:
    LayerGradient() = default;
    void updateColor() override;

    Color3B startColor;
    Color3B endColor;
    std::uint8_t startOpacity = 255;
    std::uint8_t endOpacity = 255;
    Vec2 direction{0, -1};
};

} // namespace pl
