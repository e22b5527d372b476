#pragma once

#include "platform/engine/Node.h"
#include "platform/render/BitmapFont.h"
#include "platform/render/ProgramHolder.h"
#include "platform/render/RenderTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace pl {

class FontFace;
class Image;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// A TrueType font file (found through the search paths), its size in design units and the
// outline width in pixels (0 for none).
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;
};

// A node showing text: TrueType through FreeType, a "system" font by name (mapped to the fonts
// installed with the game: a CJK face and a Latin one), or a bitmap font. The text is drawn
// into one premultiplied texture whenever the text or a setting changes; the content size is
// the dimensions when set, else the size of the text (plus the outline on every side). Lines
// break at "\n" and, with a width, between words or between CJK characters. The anchor is the
// centre. The text colour is the ink's own colour; the node colour and opacity tint all of it.
class Label : public Node, public ProgramHolder {
public:
    static Label* create();
    // Null and a log line when the font cannot be loaded.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                int maxLineWidth = 0);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fontFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT,
                                   int maxLineWidth = 0, const Vec2& imageOffset = Vec2::ZERO);
    ~Label() override;

    bool init() override;

    // The installed font file a system font name stands for.
    static std::string systemFontFile(const std::string& fontName);

    // False and a log line (the label unchanged) when the font cannot be loaded.
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttfConfig; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return systemFontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return systemFontSize; }
    bool setBMFontFilePath(const std::string& fontFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return bmFontFile; }

    void setString(const std::string& text);
    const std::string& getString() const { return utf8Text; }
    // Zero for either means "as wide (high) as the text".
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions; }
    void setWidth(float width) { setDimensions(width, dimensions.height); }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth; }
    // On: a long line breaks at whatever character passes the width, not only between words.
    void setLineBreakWithoutSpace(bool on);
    bool isLineBreakWithoutSpace() const { return lineBreakWithoutSpace; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlignment; }
    void setAlignment(TextHAlignment h, TextVAlignment v);

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor; }
    // TrueType and system fonts: an outline `size` pixels wide (the current size when -1).
    void enableOutline(const Color4B& color, int size = -1);
    int getOutlineSize() const;
    const Color4B& getOutlineColor() const { return outlineColor; }
    // A shadow of the text's shape moved by `offset` (y up) under it, softened by a box blur of
    // `blurRadius` pixels (at most 16); it stays inside the label's picture.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    bool isShadowEnabled() const { return shadowEnabled; }
    // Drops outline and shadow.
    void disableEffect();

    void setBlendFunc(const BlendFunc& blend) { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }
    // The text's picture; null until the label has drawn text once.
    Texture2D* getTexture() const { return texture; }
    std::size_t getStringNumLines() const { return lineCount; }

    bool isOpacityModifyRGB() const override { return true; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    enum class Source { NONE, TRUE_TYPE, SYSTEM, BITMAP };
    struct Line {
        std::u32string text;
        int width = 0;
    };
    struct Canvas;

    Label() = default;
    // A new label whose font `loadFont` sets, or null when it cannot.
    template <typename Load>
    static Label* createLoaded(Load loadFont, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth);
    void refresh();
    bool faceCovers(const FontFace& candidate) const;
    std::shared_ptr<FontFace> chooseSystemFace() const;
    int advanceOf(char32_t code) const;
    std::vector<Line> breakLines(int maxWidth) const;
    int padding() const;
    void paintTrueType(const std::vector<Line>& lines, Canvas& canvas) const;
    void paintBitmap(const std::vector<Line>& lines, Canvas& canvas) const;
    void blitGlyph(const Image& page, const BitmapFont::Glyph& glyph, int penX, int lineTop,
                   Canvas& canvas) const;
    int lineStartX(const Line& line, int canvasWidth) const;
    int firstLineTop(std::size_t lines, int canvasHeight) const;
    int lineHeight() const;
    void onDisplayedColorOrOpacityChanged() override;
    void updateQuad();

    Source source = Source::NONE;
    std::string utf8Text;
    std::u32string text;
    TTFConfig ttfConfig;
    std::string systemFontName;
    float systemFontSize = 12;
    std::string bmFontFile;
    Vec2 imageOffset;
    std::shared_ptr<FontFace> face;
    std::shared_ptr<BitmapFont> bitmapFont;
    Size dimensions;
    float maxLineWidth = 0;
    bool lineBreakWithoutSpace = false;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    Color4B textColor = Color4B::WHITE;
    Color4B outlineColor = Color4B::BLACK;
    int systemOutlineSize = 0;
    bool shadowEnabled = false;
    Color4B shadowColor = Color4B::BLACK;
    Size shadowOffset;
    int shadowBlur = 0;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    std::vector<unsigned char> pixels;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    bool pixelsChanged = false;
    std::size_t lineCount = 0;
    Texture2D* texture = nullptr;
    V3F_C4B_T2F_Quad quad{};
};

} // namespace pl
