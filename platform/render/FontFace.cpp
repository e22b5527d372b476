/*
 * Loads fonts through FreeType and turns single characters into advances and coverage bitmaps.
 * `load` keeps two caches, faces by path and size and file contents by path, so several sizes of
 * one font share its bytes. Each face also holds those bytes itself, because FreeType reads from
 * them for as long as the face is open. `advance` and `render` load into the face's single glyph
 * slot, so each call overwrites the slot's previous glyph.
 */
#include "platform/render/FontFace.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <map>
#include <utility>

namespace pl {

namespace {

const char* const TAG = "pl.render";
// Far above any text of the game; larger sizes are refused rather than rendered huge.
constexpr int MAX_PIXEL_SIZE = 1024;

// Starts FreeType on first use. A failed start is remembered as null, and `load` then refuses
// every font.
FT_Library library() {
    static FT_Library shared = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            logPrint(LOG_ERROR, TAG, "FreeType does not start");
            return FT_Library(nullptr);
        }
        return made;
    }();
    return shared;
}

using FaceKey = std::pair<std::string, int>;

std::map<FaceKey, std::shared_ptr<FontFace>>& faces() {
    static std::map<FaceKey, std::shared_ptr<FontFace>> cache;
    return cache;
}

std::map<std::string, std::shared_ptr<std::vector<unsigned char>>>& fileBytes() {
    static std::map<std::string, std::shared_ptr<std::vector<unsigned char>>> cache;
    return cache;
}

void copyBitmap(const FT_Bitmap& bitmap, int left, int top, GlyphCoverage& out) {
    out.left = left;
    out.top = top;
    out.width = int(bitmap.width);
    out.rows = int(bitmap.rows);
    out.pixels.assign(std::size_t(out.width) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y) {
        // `pitch` is the distance between source rows and can exceed the width; the copy packs
        // rows without padding. One byte per pixel is assumed, as FT_RENDER_MODE_NORMAL produces.
        const unsigned char* row = bitmap.buffer + long(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.pixels.begin() + long(y) * out.width);
    }
}

} // namespace

std::shared_ptr<FontFace> FontFace::load(const std::string& file, int pixelSize) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty() || pixelSize <= 0 || pixelSize > MAX_PIXEL_SIZE || !library()) {
        logPrint(LOG_ERROR, TAG, "no font \"%s\" at size %d", file.c_str(), pixelSize);
        return nullptr;
    }
    auto found = faces().find({path, pixelSize});
    if (found != faces().end()) {
        return found->second;
    }
    // `bytes` refers to the map entry itself, so filling it also fills the cache.
    auto& bytes = fileBytes()[path];
    if (!bytes) {
        bytes = std::make_shared<std::vector<unsigned char>>(
            FileUtils::getInstance().getDataFromFile(path));
    }
    std::shared_ptr<FontFace> made(new FontFace());
    made->bytes = bytes;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library(), bytes->data(), FT_Long(bytes->size()), 0, &face) != 0 ||
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        // The face is null if opening failed, but open if only the charmap or size was refused.
        // `made->face` is still unset, so the destructor will not close it.
        if (face) {
            FT_Done_Face(face);
        }
        // Drops the cached bytes so that a later `load` reads the file again. The reference
        // `bytes` is invalid from here on; faces of other sizes keep their own share.
        fileBytes().erase(path);
        logPrint(LOG_ERROR, TAG, "\"%s\" is not a font FreeType can read", file.c_str());
        return nullptr;
    }
    made->face = face;
    // FreeType metrics are in 1/64 pixel: 1216 >> 6 is 19 pixels.
    made->lineHeight = int(face->size->metrics.height >> 6);
    made->ascender = int(face->size->metrics.ascender >> 6);
    faces()[{path, pixelSize}] = made;
    return made;
}

// Faces still held elsewhere stay usable, since each owns a share of its file's bytes.
void FontFace::purgeCache() {
    faces().clear();
    fileBytes().clear();
}

FontFace::~FontFace() {
    // The face closes here, before the member `bytes` it reads from is released.
    if (face) {
        FT_Done_Face(static_cast<FT_Face>(face));
    }
}

int FontFace::advance(char32_t code) const {
    auto* ftFace = static_cast<FT_Face>(face);
    FT_UInt index = FT_Get_Char_Index(ftFace, code);
    // Index 0 is FreeType's answer for a character the font does not map.
    if (index == 0 || FT_Load_Glyph(ftFace, index, FT_LOAD_DEFAULT) != 0) {
        return 0;
    }
    return int(ftFace->glyph->advance.x >> 6);
}

bool FontFace::render(char32_t code, int outline, GlyphCoverage& out) const {
    auto* ftFace = static_cast<FT_Face>(face);
    FT_UInt index = FT_Get_Char_Index(ftFace, code);
    // Embedded bitmaps are skipped because the stroker needs a vector outline.
    if (index == 0 || FT_Load_Glyph(ftFace, index, FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    if (outline <= 0) {
        if (FT_Render_Glyph(ftFace->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return false;
        }
        copyBitmap(ftFace->glyph->bitmap, ftFace->glyph->bitmap_left, ftFace->glyph->bitmap_top,
                   out);
        return true;
    }
    FT_Glyph glyph = nullptr;
    FT_Stroker stroker = nullptr;
    if (FT_Get_Glyph(ftFace->glyph, &glyph) != 0) {
        return false;
    }
    bool done = FT_Stroker_New(library(), &stroker) == 0;
    if (done) {
        // The radius is in 1/64 pixel, so an outline of 2 is passed as 128.
        FT_Stroker_Set(stroker, FT_Fixed(outline) * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // The 0 selects the outside border, so the bitmap is the glyph grown outward and filled.
        // The final 1 in both calls frees the glyph being replaced, leaving `glyph` as the only
        // one to release whichever call fails.
        done = FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
               FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
        FT_Stroker_Done(stroker);
    }
    if (done) {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        copyBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top, out);
    }
    FT_Done_Glyph(glyph);
    return done;
}

} // namespace pl
