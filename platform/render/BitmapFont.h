#pragma once

#include "platform/base/RefPtr.h"

#include <map>
#include <memory>
#include <string>

namespace pl {

class Image;

// A bitmap font read from a text ".fnt" file and its page pictures (named in the file, next
// to it). Glyph rectangles are in page pixels, top row first; offsets are from the pen and the
// top of the line. Fonts are shared by full path until `purgeCache`. Engine thread only.
class BitmapFont {
public:
    struct Glyph {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int xOffset = 0;
        int yOffset = 0;
        int xAdvance = 0;
        int page = 0;
    };

    // Null and a log line when the file, a page picture or the "common" line is missing.
    static std::shared_ptr<BitmapFont> load(const std::string& file);
    static void purgeCache();
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    int getLineHeight() const { return lineHeight; }
    int getBase() const { return base; }
    // Null for a code point the font does not have.
    const Glyph* glyph(char32_t code) const;
    // Null for a page the file does not name.
    const Image* page(int index) const;

private:
    BitmapFont() = default;
    bool parse(const std::string& text, const std::string& folder);

    int lineHeight = 0;
    int base = 0;
    std::map<char32_t, Glyph> glyphs;
    std::map<int, RefPtr<Image>> pages;
};

} // namespace pl
