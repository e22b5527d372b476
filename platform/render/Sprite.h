#pragma once

#include "platform/engine/Flippable.h"
#include "platform/engine/Node.h"
#include "platform/render/ProgramHolder.h"
#include "platform/render/RenderTypes.h"

#include <string>

namespace pl {

class SpriteFrame;
class Texture2D;

// A node that shows a rectangle of a texture. Texture row 0 (the top of a picture decoded from
// a file) lands on the top edge of the quad. The content size is the rectangle's (untrimmed)
// size, one unit per texture pixel; the anchor defaults to the centre.
//
// Setting a texture also sets the blend function to its default: (ONE, ONE_MINUS_SRC_ALPHA) for
// premultiplied textures, (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) otherwise; and opacity-modifies-
// colour to the texture's premultiplied flag, so with a premultiplied texture the colour sent
// to GL is (r, g, b) * opacity with alpha opacity.
class Sprite : public Node, public Flippable, public ProgramHolder {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null and a log line when the frame cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture; }
    // In texture pixels from the top-left corner; the content size becomes the rectangle's.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect; }
    bool isTextureRectRotated() const { return rectRotated; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Mirrors the picture inside the quad; the flip actions reach it through `Flippable`.
    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;
    bool isFlippedX() const override { return flippedX; }
    bool isFlippedY() const override { return flippedY; }

    void setBlendFunc(const BlendFunc& blend) { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }

    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB; }

    // The quad in node space, as it is queued (and as an immediate draw sends it).
    const V3F_C4B_T2F_Quad& getQuad() const { return quad; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    Sprite() = default;
    void onDisplayedColorOrOpacityChanged() override;
    void updateColor();
    void updateQuadVertices();
    void updateQuadTexCoords();

    Texture2D* texture = nullptr;
    SpriteFrame* frame = nullptr;
    Rect rect;
    bool rectRotated = false;
    Vec2 frameOffset;
    bool flippedX = false;
    bool flippedY = false;
    bool opacityModifyRGB = false;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad quad{};
};

} // namespace pl
