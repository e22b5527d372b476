/*
 * Turns a string into one premultiplied RGBA picture and draws that picture as a single textured
 * quad. Setters that alter the text, font or layout store their value and call refresh, which
 * breaks the text into lines, paints them on a Canvas, keeps the pixels and sets the content size.
 * Painting needs a source with its font loaded, so refresh does nothing before that. The texture
 * is built later, in draw, when pixelsChanged says the pixels are newer. Node colour and opacity
 * go into the quad's corner colours and need no repaint.
 */
#include "platform/render/Label.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/BitmapFont.h"
#include "platform/render/FontFace.h"
#include "platform/render/Image.h"
#include "platform/render/QuadColor.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

namespace pl {

namespace {

const char* const TAG = "pl.render";
// The largest texture side every GL ES 2 device takes; bigger label pictures are cut.
constexpr int MAX_PICTURE_SIDE = 4096;
// With this cap the widest blur window is 2 * 16 + 1 = 33 pixels.
constexpr int MAX_SHADOW_BLUR = 16;

// The packaged copies come first; the installed fonts are the fallback.
const char* const CJK_FONTS[] = {"fonts/DroidSansFallbackFull.ttf",
                                 "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
const char* const LATIN_FONTS[] = {"fonts/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
// System font names that ask for a Latin face; every other name gets the CJK face.
const char* const LATIN_NAMES[] = {
    "arial",   "helvetica", "dejavu",      "sans-serif",         "verdana", "times", "courier",
    "georgia", "trebuchet", "marker felt", "american typewriter"};

// Malformed input never fails: a byte that cannot start or finish a sequence becomes U+FFFD and
// decoding resumes at the next byte. A three-byte character cut after two bytes therefore gives
// two U+FFFD.
std::u32string decodeUtf8(const std::string& bytes) {
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = lead < 0x80         ? 0
                    : (lead >> 5) == 6  ? 1
                    : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3
                                        : -1;
        // Keeps the payload bits of the lead byte; each following byte adds six more. E4 BD A0
        // starts as 4, becomes 0x13D and then 0x4F60.
        char32_t code = extra == 0   ? lead
                        : extra == 1 ? lead & 0x1F
                        : extra == 2 ? lead & 0x0F
                                     : lead & 0x07;
        // The sign of extra is tested first, since -1 cast to size_t would wrap. The second test
        // makes sure the last byte of the sequence lies inside the string before the loop reads
        // it.
        bool good = extra >= 0 && i + std::size_t(extra) < bytes.size();
        for (int k = 1; good && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
            good = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(good ? code : char32_t(0xFFFD));
        i += good ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

// Needs a count of at least one. When no file exists the last name is returned, so callers get a
// path in every case and must check the result of loading it.
std::string firstExisting(const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (FileUtils::getInstance().isFileExist(names[i])) {
            return names[i];
        }
    }
    return names[count - 1];
}

// Rounded; 0 for values that are not numbers or beyond any picture.
int wholePixels(float value) {
    // The range test comes before the conversion because lround's result must fit an int. Halves
    // round away from zero: 12.5 gives 13 and -2.5 gives -3.
    return std::isfinite(value) && std::fabs(value) < 1e6f ? int(std::lround(value)) : 0;
}

// A plain threshold, so everything from U+2E80 up counts, including Hangul, full-width
// punctuation, emoji and the U+FFFD that decodeUtf8 puts in for bad bytes. breakLines may start a
// new line before any of these.
bool isCjk(char32_t code) {
    return code >= 0x2E80;
}

// A line feed is left out on purpose: breakLines and faceCovers treat it separately.
bool isSpace(char32_t code) {
    return code == ' ' || code == '\t';
}

// Premultiplied "over" for one channel; adding 127 rounds the division to nearest. Top 100 with
// alpha 128 over 200 gives 100 + 100 = 200. The top value must not exceed topAlpha, nor the bottom
// one 255, or the sum could pass 255 and wrap in the cast.
std::uint8_t over(std::uint8_t top, std::uint8_t bottom, std::uint8_t topAlpha) {
    return std::uint8_t(top + (unsigned(bottom) * (255 - topAlpha) + 127) / 255);
}

} // namespace

// A premultiplied picture being painted, rows top first, with the coverage of the text and of
// its outline kept apart until they are combined.
struct Label::Canvas {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    std::vector<std::uint8_t> fill;
    std::vector<std::uint8_t> outline;

    Canvas(int w, int h)
        : width(w), height(h), rgba(std::size_t(w) * h * 4, 0), fill(std::size_t(w) * h, 0),
          outline(std::size_t(w) * h, 0) {}

    // The glyph's top is its height above the baseline, and rows count downwards: with baseline 20
    // and top 12 the first glyph row lands on row 8. Parts outside the canvas are dropped, so
    // callers may pass pens that lie beyond its edges.
    void addCoverage(std::vector<std::uint8_t>& layer, const GlyphCoverage& glyph, int penX,
                     int baseline) {
        for (int y = 0; y < glyph.rows; ++y) {
            int row = baseline - glyph.top + y;
            for (int x = 0; x < glyph.width && row >= 0 && row < height; ++x) {
                int column = penX + glyph.left + x;
                if (column < 0 || column >= width) {
                    continue;
                }
                std::uint8_t& at = layer[std::size_t(row) * width + column];
                // Taking the larger value instead of the sum keeps overlapping neighbours from
                // overflowing a byte or darkening where their soft edges meet.
                at = std::max(at, glyph.pixels[std::size_t(y) * glyph.width + x]);
            }
        }
    }

    // A box blur of `radius` pixels, along rows and then along columns.
    void blur(std::vector<std::uint8_t>& coverage, int radius) const {
        if (radius <= 0 || coverage.empty()) {
            return;
        }
        // Runs over `count` lines of `length` values; `step` is the distance between values in a
        // line and `stride` the distance between line starts. Swapping the two turns the row pass
        // into the column pass.
        auto pass = [&](int count, int length, std::size_t step, std::size_t stride) {
            // The results overwrite the source in place, so each line is copied first; otherwise
            // the running sum would subtract values that are already blurred.
            std::vector<std::uint8_t> line(static_cast<std::size_t>(length));
            for (int n = 0; n < count; ++n) {
                std::uint8_t* first = &coverage[std::size_t(n) * stride];
                for (int i = 0; i < length; ++i) {
                    line[std::size_t(i)] = first[std::size_t(i) * step];
                }
                // A running sum over the window [i - radius, i + radius], held in the line.
                unsigned sum = 0;
                // Starts with the first `radius` values only, because the loop below adds the
                // value at i + radius before it writes position i.
                for (int k = 0; k < std::min(radius, length); ++k) {
                    sum += line[std::size_t(k)];
                }
                for (int i = 0; i < length; ++i) {
                    if (i + radius < length) {
                        sum += line[std::size_t(i + radius)];
                    }
                    if (i - radius - 1 >= 0) {
                        sum -= line[std::size_t(i - radius - 1)];
                    }
                    first[std::size_t(i) * step] = std::uint8_t(sum / unsigned(2 * radius + 1));
                }
            }
        };
        pass(height, width, 1, std::size_t(width));
        pass(width, height, std::size_t(width), 1);
    }

    // Lays `coverage` (moved by dx, dy pixels) in `color` under what is painted already.
    void underlay(const std::vector<std::uint8_t>& coverage, const Color4B& color, int dx, int dy) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int sx = x - dx, sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                    continue;
                }
                // Coverage scales the colour's alpha, and that alpha then premultiplies the
                // channels. Coverage 128 with an opaque red of 200 gives alpha 128 and red 200 *
                // 128 / 255 = 100.
                unsigned a = unsigned(coverage[std::size_t(sy) * width + sx]) * color.a / 255;
                unsigned char* p = &rgba[(std::size_t(y) * width + x) * 4];
                std::uint8_t topAlpha = p[3];
                p[0] = over(p[0], std::uint8_t(color.r * a / 255), topAlpha);
                p[1] = over(p[1], std::uint8_t(color.g * a / 255), topAlpha);
                p[2] = over(p[2], std::uint8_t(color.b * a / 255), topAlpha);
                p[3] = over(p[3], std::uint8_t(a), topAlpha);
            }
        }
    }
};

Label* Label::create() {
    auto* label = new Label();
    label->init();
    label->autorelease();
    return label;
}

template <typename Load>
Label* Label::createLoaded(Load loadFont, const std::string& text, TextHAlignment hAlignment,
                           int maxLineWidth) {
    auto* label = new Label();
    label->init();
    // The font is set before the text so that setString has a face to measure with. On failure the
    // label is not yet in the autorelease pool, so it is deleted directly.
    if (!loadFont(label)) {
        delete label;
        return nullptr;
    }
    // Both fields are written without their setters, since the setString call that follows
    // repaints with them anyway.
    label->hAlignment = hAlignment;
    label->maxLineWidth = float(maxLineWidth);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text,
                            TextHAlignment hAlignment, int maxLineWidth) {
    return createLoaded([&](Label* label) { return label->setTTFConfig(config); }, text, hAlignment,
                        maxLineWidth);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    Label* label = createWithTTF(TTFConfig{fontFile, fontSize, 0}, text, hAlignment);
    if (label) {
        // Written directly because setDimensions repaints right after; the text has already been
        // painted once at its natural size by the call above.
        label->vAlignment = vAlignment;
        label->setDimensions(dimensions.width, dimensions.height);
    }
    return label;
}

// Fills the fields directly so that the text is painted only once, by setSystemFontName at the
// end. The decoded text must be in place by then, because the face is chosen by whether it covers
// that text.
Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = create();
    label->hAlignment = hAlignment;
    label->vAlignment = vAlignment;
    label->dimensions = dimensions;
    label->systemFontSize = fontSize;
    label->utf8Text = text;
    label->text = decodeUtf8(text);
    label->setSystemFontName(fontName);
    return label;
}

Label* Label::createWithBMFont(const std::string& fontFile, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth,
                               const Vec2& imageOffset) {
    return createLoaded(
        [&](Label* label) { return label->setBMFontFilePath(fontFile, imageOffset); }, text,
        hAlignment, maxLineWidth);
}

Label::~Label() {
    releaseAndClear(texture);
}

bool Label::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

std::string Label::systemFontFile(const std::string& fontName) {
    std::string lower = fontName;
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // a non-ASCII name can have where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* latin : LATIN_NAMES) {
        // Matches any part of the name, so "Arial Bold" and "Helvetica-Light" both get the Latin
        // face.
        if (lower.find(latin) != std::string::npos) {
            return firstExisting(LATIN_FONTS, std::size(LATIN_FONTS));
        }
    }
    return firstExisting(CJK_FONTS, std::size(CJK_FONTS));
}

// Loads before it stores anything, which leaves the old font, config and picture untouched on
// failure. The size is rounded to whole pixels for the face, while the stored config keeps the
// value as given.
bool Label::setTTFConfig(const TTFConfig& config) {
    std::shared_ptr<FontFace> loaded =
        FontFace::load(config.fontFilePath, wholePixels(config.fontSize));
    if (!loaded) {
        return false;
    }
    face = loaded;
    ttfConfig = config;
    source = Source::TRUE_TYPE;
    refresh();
    return true;
}

void Label::setSystemFontName(const std::string& fontName) {
    systemFontName = fontName;
    face = chooseSystemFace();
    // When no face could be loaded the source becomes NONE; refresh then returns early and the
    // previous picture stays as it was.
    source = face ? Source::SYSTEM : Source::NONE;
    refresh();
}

// A face is loaded for one pixel size, so a new size means choosing the face again. This also
// switches a label that used another kind of font to the system font.
void Label::setSystemFontSize(float size) {
    systemFontSize = size;
    setSystemFontName(systemFontName);
}

// A positive advance is taken as the sign that the face has the character. Line feeds and spaces
// are skipped because they leave no ink. Empty text is covered by every face, so the named one
// wins then.
bool Label::faceCovers(const FontFace& candidate) const {
    return std::all_of(text.begin(), text.end(), [&](char32_t code) {
        return code == '\n' || isSpace(code) || candidate.advance(code) > 0;
    });
}

// The face the name maps to; when it lacks some of the text, the CJK face, or the Latin face
// when only that one has it all (the CJK face has no Latin letters or digits).
std::shared_ptr<FontFace> Label::chooseSystemFace() const {
    int size = wholePixels(systemFontSize);
    std::shared_ptr<FontFace> named = FontFace::load(systemFontFile(systemFontName), size);
    if (named && faceCovers(*named)) {
        return named;
    }
    std::shared_ptr<FontFace> cjk =
        FontFace::load(firstExisting(CJK_FONTS, std::size(CJK_FONTS)), size);
    if (cjk && faceCovers(*cjk)) {
        return cjk;
    }
    std::shared_ptr<FontFace> latin =
        FontFace::load(firstExisting(LATIN_FONTS, std::size(LATIN_FONTS)), size);
    if (latin && faceCovers(*latin)) {
        return latin;
    }
    // No face has all the characters, so the text will be shown with gaps in one of them. The
    // result is null when neither the CJK nor the named face loads.
    return cjk ? cjk : named;
}

bool Label::setBMFontFilePath(const std::string& fontFile, const Vec2& offset) {
    std::shared_ptr<BitmapFont> loaded = BitmapFont::load(fontFile);
    if (!loaded) {
        return false;
    }
    bitmapFont = loaded;
    bmFontFile = fontFile;
    imageOffset = offset;
    source = Source::BITMAP;
    refresh();
    return true;
}

void Label::setString(const std::string& value) {
    // An unchanged string skips the repaint. Empty text goes through even so, since a new label
    // already holds an empty string and still needs its first layout.
    if (value == utf8Text && !text.empty()) {
        return;
    }
    utf8Text = value;
    text = decodeUtf8(value);
    // The choice of system face depends on which characters the text has, so new text can bring a
    // different face.
    if (source == Source::SYSTEM) {
        face = chooseSystemFace();
    }
    refresh();
}

void Label::setDimensions(float width, float height) {
    // With 0 as the first argument std::max also turns a NaN into 0, because the comparison with
    // NaN is false.
    dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    refresh();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth = std::max(0.f, width);
    refresh();
}

void Label::setLineBreakWithoutSpace(bool on) {
    lineBreakWithoutSpace = on;
    refresh();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    setAlignment(alignment, vAlignment);
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    setAlignment(hAlignment, alignment);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment = h;
    vAlignment = v;
    refresh();
}

void Label::setTextColor(const Color4B& color) {
    textColor = color;
    refresh();
}

// A negative size changes the colour alone. The size is stored for both TrueType and system fonts,
// and getOutlineSize picks the one for the current source; a later setTTFConfig replaces the
// TrueType value with that of its config.
void Label::enableOutline(const Color4B& color, int size) {
    outlineColor = color;
    if (size >= 0) {
        ttfConfig.outlineSize = size;
        systemOutlineSize = size;
    }
    refresh();
}

int Label::getOutlineSize() const {
    switch (source) {
    case Source::TRUE_TYPE:
        return ttfConfig.outlineSize;
    case Source::SYSTEM:
        return systemOutlineSize;
    default:
        return 0;
    }
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled = true;
    shadowColor = color;
    shadowOffset = offset;
    shadowBlur = std::clamp(blurRadius, 0, MAX_SHADOW_BLUR);
    refresh();
}

void Label::disableEffect() {
    ttfConfig.outlineSize = 0;
    systemOutlineSize = 0;
    shadowEnabled = false;
    refresh();
}

int Label::lineHeight() const {
    if (source == Source::BITMAP) {
        return bitmapFont->getLineHeight();
    }
    return face ? face->getLineHeight() : 0;
}

// Does not check for a missing face: it is reached through breakLines, which refresh calls only
// once a source and its font are there.
int Label::advanceOf(char32_t code) const {
    if (source == Source::BITMAP) {
        const BitmapFont::Glyph* glyph = bitmapFont->glyph(code);
        return glyph ? glyph->xAdvance : 0;
    }
    return face->advance(code);
}

// The margin left on every side for the outline. Bitmap fonts have none, and the line placement,
// the width limit and the picture size all have to use this same value.
int Label::padding() const {
    return source == Source::BITMAP ? 0 : std::max(0, getOutlineSize());
}

// Greedy breaking: a line that would pass `maxWidth` breaks before a CJK character, or with
// breaking without spaces on before the character that does not fit, or else after its last
// space; a word with no space before it on its line stays whole and passes the width.
std::vector<Label::Line> Label::breakLines(int maxWidth) const {
    std::vector<Line> lines(1);
    // Index just past the last space or CJK character on the current line, or npos when it has
    // none. It refers to the last line only, so it is reset whenever a new line starts.
    std::size_t breakAt = std::u32string::npos;
    for (char32_t code : text) {
        Line& line = lines.back();
        if (code == '\n') {
            lines.emplace_back();
            breakAt = std::u32string::npos;
            continue;
        }
        int advance = advanceOf(code);
        bool breakable = isCjk(code) || lineBreakWithoutSpace || breakAt != std::u32string::npos;
        // A character wider than the limit still goes on an empty line, which prevents empty lines
        // from piling up. Spaces never cause a break; they hang over the edge and are trimmed if
        // the line breaks later.
        bool overflows = breakable && maxWidth > 0 && !line.text.empty() &&
                         line.width + advance > maxWidth && !isSpace(code);
        if (overflows) {
            // Breaking before the current character moves nothing, so the cut is at the end of the
            // line. Otherwise the unfinished word after breakAt moves down with it.
            std::size_t cut = isCjk(code) || lineBreakWithoutSpace ? line.text.size() : breakAt;
            Line next;
            next.text = line.text.substr(cut);
            line.text.erase(cut);
            while (!line.text.empty() && isSpace(line.text.back())) {
                line.text.pop_back();
            }
            // Measured anew because the cut and the trimmed spaces both changed the text;
            // alignment relies on the width matching what is left.
            line.width = 0;
            for (char32_t kept : line.text) {
                line.width += advanceOf(kept);
            }
            for (char32_t moved : next.text) {
                next.width += advanceOf(moved);
            }
            // Adding to the vector may move its elements, so `line` must not be used after this;
            // the code below fetches the last line again.
            lines.push_back(next);
            breakAt = std::u32string::npos;
        }
        Line& current = lines.back();
        current.text.push_back(code);
        current.width += advance;
        if (isSpace(code) || isCjk(code)) {
            breakAt = current.text.size();
        }
    }
    return lines;
}

// Alignment shares out the room left between the paddings. With a canvas of 100, padding 2 and a
// line of 60 the room is 36, so a centred line starts at 20 and a right-aligned one at 38. The
// room is negative for a line that is too wide, and the part outside the canvas is clipped when
// painted.
int Label::lineStartX(const Line& line, int canvasWidth) const {
    int room = canvasWidth - 2 * padding() - line.width;
    switch (hAlignment) {
    case TextHAlignment::CENTER:
        return padding() + room / 2;
    case TextHAlignment::RIGHT:
        return padding() + room;
    default:
        return padding();
    }
}

// Counts pixel rows down from the top of the picture. Two lines of 30 in a canvas of 100 without
// padding leave 40, so the block starts at 20 when centred and at 40 at the bottom.
int Label::firstLineTop(std::size_t lines, int canvasHeight) const {
    int room = canvasHeight - int(lines) * lineHeight() - 2 * padding();
    switch (vAlignment) {
    case TextVAlignment::CENTER:
        return padding() + room / 2;
    case TextVAlignment::BOTTOM:
        return padding() + room;
    default:
        return padding();
    }
}

// First gathers the coverage of all glyphs, then colours the layers from front to back: text,
// outline, shadow. The order matters because underlay only ever paints beneath what is there.
void Label::paintTrueType(const std::vector<Line>& lines, Canvas& canvas) const {
    int outline = getOutlineSize();
    int top = firstLineTop(lines.size(), canvas.height);
    for (const Line& line : lines) {
        int pen = lineStartX(line, canvas.width);
        int baseline = top + face->getAscender();
        for (char32_t code : line.text) {
            GlyphCoverage glyph;
            if (face->render(code, 0, glyph)) {
                canvas.addCoverage(canvas.fill, glyph, pen, baseline);
            }
            if (outline > 0 && face->render(code, outline, glyph)) {
                canvas.addCoverage(canvas.outline, glyph, pen, baseline);
            }
            pen += face->advance(code);
        }
        top += lineHeight();
    }
    canvas.underlay(canvas.fill, textColor, 0, 0);
    if (outline > 0) {
        canvas.underlay(canvas.outline, outlineColor, 0, 0);
    }
    if (shadowEnabled) {
        // The shadow follows the outline's shape when there is one. It works on a copy because
        // blur overwrites its input.
        std::vector<std::uint8_t> shape = outline > 0 ? canvas.outline : canvas.fill;
        canvas.blur(shape, shadowBlur);
        canvas.underlay(shape, shadowColor, wholePixels(shadowOffset.width),
                        -wholePixels(shadowOffset.height));
    }
}

// Copies a glyph's pixels from its page over the canvas, with the pen at `penX` and the top of
// the line at `lineTop`; only the part inside the canvas is visited.
void Label::blitGlyph(const Image& page, const BitmapFont::Glyph& glyph, int penX, int lineTop,
                      Canvas& canvas) const {
    int left = penX + glyph.xOffset, top = lineTop + glyph.yOffset;
    // Clips before the loop: a glyph starting at -3 is read from its fourth column on. Empty
    // ranges come out with x1 <= x0 or y1 <= y0, so nothing is visited.
    int x0 = std::max(0, -left), y0 = std::max(0, -top);
    int x1 = std::min(glyph.width, canvas.width - left);
    int y1 = std::min(glyph.height, canvas.height - top);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Color4B texel =
                page.getPixel(glyph.x + int(imageOffset.x) + x, glyph.y + int(imageOffset.y) + y);
            unsigned char* p = &canvas.rgba[(std::size_t(top + y) * canvas.width + left + x) * 4];
            // Unlike underlay, each glyph goes on top of what is there. The texels keep the
            // colours of the font's page; textColor, outline and shadow play no part for bitmap
            // fonts.
            p[0] = over(texel.r, p[0], texel.a);
            p[1] = over(texel.g, p[1], texel.a);
            p[2] = over(texel.b, p[2], texel.a);
            p[3] = over(texel.a, p[3], texel.a);
        }
    }
}

void Label::paintBitmap(const std::vector<Line>& lines, Canvas& canvas) const {
    int top = firstLineTop(lines.size(), canvas.height);
    for (const Line& line : lines) {
        int pen = lineStartX(line, canvas.width);
        for (char32_t code : line.text) {
            const BitmapFont::Glyph* glyph = bitmapFont->glyph(code);
            // A character without a glyph is skipped and takes no room; one whose page is missing
            // is not drawn but still moves the pen.
            const Image* page = glyph ? bitmapFont->page(glyph->page) : nullptr;
            if (page) {
                blitGlyph(*page, *glyph, pen, top, canvas);
            }
            pen += glyph ? glyph->xAdvance : 0;
        }
        top += lineHeight();
    }
}

// Lays the text out and paints it into `pixels`; the texture follows at the next draw.
void Label::refresh() {
    if (source == Source::NONE || (source != Source::BITMAP && !face)) {
        return;
    }
    int pad = padding();
    // A set width takes precedence over maxLineWidth, and zero in both means no limit.
    float widthLimit = dimensions.width > 0 ? dimensions.width : maxLineWidth;
    // Held within an int before converting; a billion pixels is as good as no limit.
    float limit = std::min(widthLimit, float(1 << 30));
    std::vector<Line> lines = breakLines(limit > 0 ? int(limit) - 2 * pad : 0);
    // breakLines returns one empty line for empty text; dropping it makes the size 0 unless
    // dimensions are set, and the line count 0.
    if (text.empty()) {
        lines.clear();
    }
    int textWidth = 0;
    for (const Line& line : lines) {
        textWidth = std::max(textWidth, line.width);
    }
    // Without a set width the picture is as wide as the longest line plus the padding on both
    // sides: 85 with an outline of 2 gives 89. Fractional dimensions are rounded up.
    float wide = dimensions.width > 0 ? std::ceil(dimensions.width)
                                      : (lines.empty() ? 0 : float(textWidth + 2 * pad));
    float high = dimensions.height > 0
                     ? std::ceil(dimensions.height)
                     : (lines.empty() ? 0 : float(int(lines.size()) * lineHeight() + 2 * pad));
    if (wide > MAX_PICTURE_SIDE || high > MAX_PICTURE_SIDE) {
        logPrint(LOG_WARN, TAG, "label picture %.0fx%.0f cut to %d pixels a side", wide, high,
                 MAX_PICTURE_SIDE);
    }
    int width = int(std::min(wide, float(MAX_PICTURE_SIDE)));
    int height = int(std::min(high, float(MAX_PICTURE_SIDE)));
    Canvas canvas(width, height);
    if (source == Source::BITMAP) {
        paintBitmap(lines, canvas);
    } else {
        paintTrueType(lines, canvas);
    }
    pixels = std::move(canvas.rgba);
    pixelsWide = width;
    pixelsHigh = height;
    // Only marks the pixels as new. Several setters called between two draws each repaint in
    // memory but cost a single texture upload.
    pixelsChanged = true;
    lineCount = lines.size();
    setContentSize(Size(float(width), float(height)));
    updateQuad();
}

void Label::updateQuad() {
    float w = float(pixelsWide), h = float(pixelsHigh);
    quad.bl.vertices = Vec3(0, 0, 0);
    quad.br.vertices = Vec3(w, 0, 0);
    quad.tl.vertices = Vec3(0, h, 0);
    quad.tr.vertices = Vec3(w, h, 0);
    // Pixel rows are stored top first while the node's y axis points up, so texture row 0 belongs
    // to the top corners; swapping them would turn the text upside down.
    quad.tl.texCoords = {0, 0};
    quad.bl.texCoords = {0, 1};
    quad.tr.texCoords = {1, 0};
    quad.br.texCoords = {1, 1};
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors =
        quadColor(displayedColor, displayedOpacity, true);
}

// Only the corner colours depend on the node's tint, so fading a label neither lays out the text
// again nor uploads a texture.
void Label::onDisplayedColorOrOpacityChanged() {
    updateQuad();
}

void Label::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!renderer || pixelsWide <= 0 || pixelsHigh <= 0) {
        return;
    }
    if (pixelsChanged) {
        releaseAndClear(texture);
        texture = new Texture2D();
        if (!texture->initWithData(pixels.data(), pixelsWide, pixelsHigh, true)) {
            // pixelsChanged stays true here, so the next draw tries the upload again.
            releaseAndClear(texture);
            return;
        }
        pixelsChanged = false;
    }
    renderer->addQuads(globalZOrder, texture, programState, blendFunc, &quad, 1, transform);
}

} // namespace pl
