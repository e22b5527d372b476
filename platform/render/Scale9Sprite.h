#pragma once

#include "platform/engine/Node.h"
#include "platform/render/ProgramHolder.h"
#include "platform/render/RenderTypes.h"

#include <string>
#include <vector>

namespace pl {

class GLProgramState;
class SpriteFrame;
class Texture2D;

// A nine-slice sprite: a rectangle of a texture cut by its cap insets into corners, edges and
// a centre; drawn at any content size, the corners keep their size, the edges stretch along
// their length and the centre both ways. When the content size is smaller than the corners
// together, the corners shrink in proportion. With nine-slice off the whole rectangle stretches
// to the content size.
//
// Cap insets are a rectangle in the source picture's pixels from its top-left corner: its
// origin is the left and top inset, its size the centre's size; a zero rectangle means a centre
// of one third each way. Setting a source (init, or a reload of an existing sprite) makes the
// content size the source's original size and resets the cap insets to those given; position,
// scale, tag, name, children and the nine-slice switch are kept. The anchor is the centre.
// A trimmed sprite-sheet frame shows its trimmed rectangle, whose size is then the original.
class Scale9Sprite : public Node, public ProgramHolder {
public:
    enum class State { NORMAL, GRAY };

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect,
                                const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame,
                                               const Rect& capInsets = Rect::ZERO);
    // Null and a log line when the frame cache has no such frame.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect::ZERO);
    ~Scale9Sprite() override;

    bool init() override;
    // False and a log line (the sprite unchanged) when the file cannot be loaded.
    bool initWithFile(const std::string& file, const Rect& capInsets = Rect::ZERO);
    bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    // A rectangle of the texture in texture pixels; `rotated` as sprite sheets store it.
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                         const Rect& capInsets = Rect::ZERO);
    bool setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets; }
    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return scale9Enabled; }
    void setContentSize(const Size& size) override;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The size of the source picture, whatever the content size.
    const Size& getOriginalSize() const { return originalSize; }
    Texture2D* getTexture() const { return texture; }
    const Rect& getTextureRect() const { return rect; }

    void setBlendFunc(const BlendFunc& blend) { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }
    // Grey draws the picture in shades of grey (its luminance), keeping alpha, whatever program
    // the sprite has of its own.
    void setState(State state);
    State getState() const { return state; }

    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB; }

    // The quads as they are queued, in node space.
    const std::vector<V3F_C4B_T2F_Quad>& getQuads() const { return quads; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    Scale9Sprite() = default;
    void onDisplayedColorOrOpacityChanged() override;
    Rect effectiveInsets() const;
    void rebuild();
    void addSlice(const Rect& source, const Rect& target);
    Tex2F texCoord(float pictureX, float pictureY) const;

    Texture2D* texture = nullptr;
    Rect rect;
    bool rotated = false;
    Size originalSize;
    Rect capInsets;
    bool scale9Enabled = true;
    State state = State::NORMAL;
    GLProgramState* grayState = nullptr;
    bool opacityModifyRGB = true;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<V3F_C4B_T2F_Quad> quads;
};

} // namespace pl
