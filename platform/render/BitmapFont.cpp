/*
 * Reads text bitmap fonts line by line and shares the results through a cache. load resolves the
 * name to a full path, answers from the cache when it can, and otherwise has parse fill in the
 * metrics, page pictures and glyph table. Callers then look up a glyph by code point and use its
 * page number to get the picture it is cut from.
 */
#include "platform/render/BitmapFont.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Image.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace pl {

namespace {

const char* const TAG = "pl.render";

std::map<std::string, std::shared_ptr<BitmapFont>>& fonts() {
    static std::map<std::string, std::shared_ptr<BitmapFont>> cache;
    return cache;
}

// The value of `key=` in a line, quotes removed; "" when absent.
std::string field(const std::string& line, const std::string& key) {
    // The leading space keeps a key from matching the tail of a longer one.
    std::string wanted = " " + key + "=";
    std::size_t at = line.find(wanted);
    if (at == std::string::npos) {
        return "";
    }
    at += wanted.size();
    if (at < line.size() && line[at] == '"') {
        std::size_t end = line.find('"', at + 1);
        // Quoted values may contain spaces; without a closing quote the rest of the line is taken.
        return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    }
    std::size_t end = line.find_first_of(" \t\r", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Held within a million either way, so that broken files cannot overflow the layout sums.
int number(const std::string& line, const std::string& key) {
    // An absent or non-numeric field gives 0.
    long value = std::strtol(field(line, key).c_str(), nullptr, 10);
    return int(std::clamp(value, -1000000L, 1000000L));
}

bool startsWith(const std::string& line, const char* word) {
    // The trailing space matters: without it a "chars count=" line would be read as a "char" line.
    std::string prefix = std::string(word) + " ";
    return line.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        logPrint(LOG_ERROR, TAG, "no bitmap font \"%s\"", file.c_str());
        return nullptr;
    }
    auto found = fonts().find(path);
    if (found != fonts().end()) {
        return found->second;
    }
    std::shared_ptr<BitmapFont> made(new BitmapFont());
    // Without a slash, npos + 1 wraps to 0 and the folder is empty.
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if (!made->parse(FileUtils::getInstance().getStringFromFile(path), folder)) {
        logPrint(LOG_ERROR, TAG, "\"%s\" is not a bitmap font", file.c_str());
        return nullptr;
    }
    // Stored after a successful parse, so a failed load is tried afresh next time.
    fonts()[path] = made;
    return made;
}

void BitmapFont::purgeCache() {
    // Drops the cache's share; fonts still held by callers live on.
    fonts().clear();
}

// Defined here, where Image is a complete type, because it destroys the page references.
BitmapFont::~BitmapFont() = default;

bool BitmapFont::parse(const std::string& text, const std::string& folder) {
    std::istringstream lines(text);
    std::string line;
    bool common = false;
    while (std::getline(lines, line)) {
        if (startsWith(line, "common")) {
            lineHeight = number(line, "lineHeight");
            base = number(line, "base");
            // A missing or zero lineHeight makes the whole file fail at the end of parse.
            common = lineHeight > 0;
        } else if (startsWith(line, "page")) {
            // Glyph pixels are copied as they are into premultiplied label pictures.
            Image* image =
                create<Image>(&Image::initWithImageFile, folder + field(line, "file"), true);
            if (!image) {
                return false;
            }
            // Indexing creates an empty slot for a new id, so a filled one means a repeated page.
            RefPtr<Image>& page = pages[number(line, "id")];
            if (page) {
                logPrint(LOG_WARN, TAG, "bitmap font: page %d named twice, the last one kept",
                         number(line, "id"));
            }
            page = image;
        } else if (startsWith(line, "char")) {
            // The values follow the order of Glyph's fields; keep both in step.
            Glyph g{number(line, "x"),        number(line, "y"),       number(line, "width"),
                    number(line, "height"),   number(line, "xoffset"), number(line, "yoffset"),
                    number(line, "xadvance"), number(line, "page")};
            // A repeated id replaces the earlier glyph.
            glyphs[char32_t(number(line, "id"))] = g;
        }
    }
    return common && !pages.empty();
}

const BitmapFont::Glyph* BitmapFont::glyph(char32_t code) const {
    auto found = glyphs.find(code);
    return found == glyphs.end() ? nullptr : &found->second;
}

const Image* BitmapFont::page(int index) const {
    auto found = pages.find(index);
    return found == pages.end() ? nullptr : found->second;
}

} // namespace pl
