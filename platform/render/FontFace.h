#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pl {

// The coverage (0 to 255 per pixel) of one glyph, rows top first. `left` is the distance from
// the pen to the bitmap's left edge and `top` from the baseline up to its top row, in pixels.
struct GlyphCoverage {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> pixels;
};

// One TrueType face at one pixel size, read through FreeType. Faces are shared by
// (full path, size) and live until `purgeCache`. Engine thread only.
class FontFace {
public:
    // Null and a log line when the file is missing or not a font FreeType can read.
    static std::shared_ptr<FontFace> load(const std::string& file, int pixelSize);
    static void purgeCache();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Baseline to baseline, and baseline up to the top of the line, in pixels.
    int getLineHeight() const { return lineHeight; }
    int getAscender() const { return ascender; }
    // The pen advance in pixels; 0 for a code point the face cannot map or load.
    int advance(char32_t code) const;
    // The filled glyph, or with `outline` > 0 its outline stroked that many pixels wide on
    // either side of the contour. False when the face has no such glyph.
    bool render(char32_t code, int outline, GlyphCoverage& out) const;

private:
    FontFace() = default;

    std::shared_ptr<std::vector<unsigned char>> bytes;
    void* face = nullptr;
    int lineHeight = 0;
    int ascender = 0;
};

} // namespace pl
