/*
 * Reads a text atlas into pages and named regions, has a loader bring in the page textures and
 * works out where each region lies in texture coordinates. Creation runs strictly in that order
 * and stops at the first failure, returning null with a message. The parser fills the atlas
 * directly and keeps the current page and region, which decide how the next line is read. Pages
 * and regions are held by pointer, so links between them stay valid while the lists grow. The
 * atlas counts the pages it has loaded, and its destructor unloads just those, also after a failed
 * creation.
 */
#include "platform/skeleton/Atlas.h"

#include "platform/base/Log.h"
#include "platform/base/NumberConversion.h"
#include "platform/engine/FileUtils.h"

#include <cstdlib>
#include <utility>

namespace pl {

namespace {

const char* const TAG = "pl.skeleton";

// Carriage return is trimmed too, so text with Windows line ends parses the same although lines
// are split at the newline alone. Text of nothing but blanks becomes empty.
std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return std::string();
    }
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Splits "a, b, c" into numbers; false when a field is not a number.
bool parseNumbers(const std::string& text, std::vector<float>& out) {
    out.clear();
    size_t start = 0;
    // Uses <= so that a trailing comma leads to one more, empty field, which is then rejected.
    // Empty text fails the same way, so success means at least one number.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string field = trim(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        char* end = nullptr;
        float value = std::strtof(field.c_str(), &end);
        // The whole field must be used up, so "12px" fails. The empty field needs its own test,
        // because there strtof stops right at the terminator and would look successful.
        if (field.empty() || *end != '\0') {
            return false;
        }
        out.push_back(value);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// The numbers as ints; false when one lies beyond the int range.
bool toInts(const std::vector<float>& numbers, std::vector<int>& out) {
    out.clear();
    for (float number : numbers) {
        std::optional<int> whole = intWithin(number);
        if (!whole) {
            return false;
        }
        out.push_back(*whole);
    }
    return true;
}

// Looks `text` up in a table of names; false leaves `out` as it was.
template <typename T, size_t N>
bool parseName(const std::string& text, const std::pair<const char*, T> (&names)[N], T& out) {
    for (const auto& entry : names) {
        if (text == entry.first) {
            out = entry.second;
            return true;
        }
    }
    return false;
}

// Names must match exactly, including case.
const std::pair<const char*, AtlasFormat> FORMATS[] = {
    {"Alpha", AtlasFormat::Alpha},
    {"Intensity", AtlasFormat::Intensity},
    {"LuminanceAlpha", AtlasFormat::LuminanceAlpha},
    {"RGB565", AtlasFormat::RGB565},
    {"RGBA4444", AtlasFormat::RGBA4444},
    {"RGB888", AtlasFormat::RGB888},
    {"RGBA8888", AtlasFormat::RGBA8888}};

const std::pair<const char*, AtlasFilter> FILTERS[] = {
    {"Nearest", AtlasFilter::Nearest},
    {"Linear", AtlasFilter::Linear},
    {"MipMap", AtlasFilter::MipMap},
    {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
    {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
    {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
    {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear}};

} // namespace

// Reads the text line by line. A page starts at the first line of the text or at the first
// line after an empty one; its "key: value" lines follow until a line without a colon, which
// names a region; the region's own "key: value" lines follow it.
class Atlas::Parser {
public:
    Parser(Atlas& atlas, const std::string& directory) : atlas(atlas), directory(directory) {}

    bool parse(const std::string& text) {
        size_t start = 0;
        // Text that ends in a newline does not produce an extra empty line.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line =
                text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            ++lineNumber;
            if (!parseLine(line)) {
                return false;
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        // Text of blank lines only gets this far without an error, yet an atlas needs at least one
        // page.
        if (atlas.pages.empty()) {
            return fail("no page");
        }
        return true;
    }

    std::string error;

private:
    bool parseLine(const std::string& rawLine) {
        std::string line = trim(rawLine);
        // An empty line closes the page, so the next line with text names a new one. Several empty
        // lines in a row have no further effect.
        if (line.empty()) {
            page = nullptr;
            region = nullptr;
            return true;
        }
        size_t colon = line.find(':');
        // Tested before the colon is looked at, so a page name may contain one.
        if (!page) {
            startPage(line);
            return true;
        }
        if (colon == std::string::npos) {
            startRegion(line);
            return true;
        }
        std::string key = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // Once a region has begun, its page can take no more values: the lines up to the next
        // region name or empty line belong to the region.
        return region ? regionValue(key, value) : pageValue(key, value);
    }

    void startPage(const std::string& name) {
        auto next = std::make_unique<AtlasPage>();
        next->name = name;
        // The page name is relative to the atlas's directory. Directory "ui" or "ui/" with page
        // "a.png" gives "ui/a.png"; with no directory the name is used as it is.
        next->path = directory.empty()         ? name
                     : directory.back() == '/' ? directory + name
                                               : directory + "/" + name;
        page = next.get();
        region = nullptr;
        atlas.pages.push_back(std::move(next));
    }

    void startRegion(const std::string& name) {
        auto next = std::make_unique<AtlasRegion>();
        next->name = name;
        next->page = page;
        region = next.get();
        // The map only points to the region; the list on the next line owns it. A region whose
        // name was used before is still added to the list.
        atlas.regionsByName.emplace(name, region);
        atlas.regions.push_back(std::move(next));
    }

    bool pageValue(const std::string& key, const std::string& value) {
        std::vector<float> numbers;
        if (key == "size") {
            std::vector<int> size;
            // The checks run left to right, each on the output of the one before. A size of 0 or
            // less passes here and is dealt with when texture coordinates are computed.
            if (!parseNumbers(value, numbers) || !toInts(numbers, size) || size.size() != 2) {
                return fail("bad page size");
            }
            page->width = size[0];
            page->height = size[1];
        } else if (key == "format") {
            // An unknown format is only logged and parsing goes on, while a bad size or filter
            // rejects the whole atlas.
            if (!parseName(value, FORMATS, page->format)) {
                logPrint(LOG_WARN, TAG, "atlas: unknown page format \"%s\", RGBA8888 used",
                         value.c_str());
            }
        } else if (key == "filter") {
            // The value is a pair, minification first: "MipMapLinearLinear, Linear" sets the
            // minifying filter to the mipmapped one and the magnifying filter to Linear.
            size_t comma = value.find(',');
            if (comma == std::string::npos ||
                !parseName(trim(value.substr(0, comma)), FILTERS, page->minFilter) ||
                !parseName(trim(value.substr(comma + 1)), FILTERS, page->magFilter)) {
                return fail("bad page filter");
            }
        } else if (key == "repeat") {
            // The value names the repeating axes by letter: "x", "y" or "xy". A value with neither
            // letter, such as "none", clamps both.
            bool x = value.find('x') != std::string::npos;
            bool y = value.find('y') != std::string::npos;
            page->uWrap = x ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
            page->vWrap = y ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
        } else {
            logPrint(LOG_INFO, TAG, "atlas: page line \"%s\" skipped", key.c_str());
        }
        return true;
    }

    bool regionValue(const std::string& key, const std::string& value) {
        // Handled ahead of the number parsing below, since "true" and "false" are valid here.
        if (key == "rotate") {
            return regionRotation(value);
        }
        std::vector<float> numbers;
        if (!parseNumbers(value, numbers)) {
            return fail("bad region value \"" + key + "\"");
        }
        if (key == "index" || key == "split" || key == "pad") {
            std::vector<int> whole;
            if (!toInts(numbers, whole)) {
                return fail("region value \"" + key + "\" beyond the int range");
            }
            if (key == "index") {
                // There is a first element, because a successful parse yields at least one number.
                // Further numbers are ignored.
                region->index = whole[0];
            } else {
                (key == "split" ? region->splits : region->pads) = std::move(whole);
            }
            return true;
        }
        // What is left must be a pair. A key unknown to regionPair is therefore skipped only when
        // it carries exactly two numbers, and fails here otherwise.
        if (numbers.size() != 2) {
            return fail("region value \"" + key + "\" needs two numbers");
        }
        return regionPair(key, numbers[0], numbers[1]);
    }

    // Accepts a flag or an angle and keeps both fields in step: "true" and "90" leave the same
    // state, as do "false" and "0". Another angle is stored in degrees with the flag off.
    bool regionRotation(const std::string& value) {
        if (value == "true" || value == "false") {
            region->rotate = value == "true";
            region->degrees = region->rotate ? 90 : 0;
            return true;
        }
        std::vector<float> numbers;
        std::vector<int> degrees;
        if (!parseNumbers(value, numbers) || !toInts(numbers, degrees) || degrees.size() != 1) {
            return fail("bad region rotation");
        }
        region->degrees = degrees[0];
        region->rotate = region->degrees == 90;
        return true;
    }

    bool regionPair(const std::string& key, float first, float second) {
        if (key == "xy") {
            region->x = first;
            region->y = second;
        } else if (key == "size") {
            region->width = first;
            region->height = second;
        } else if (key == "orig") {
            region->originalWidth = first;
            region->originalHeight = second;
        } else if (key == "offset") {
            region->offsetX = first;
            region->offsetY = second;
        } else {
            logPrint(LOG_INFO, TAG, "atlas: region line \"%s\" skipped", key.c_str());
        }
        return true;
    }

    // Returns false so that a caller can report and give up in one statement. The line number
    // counts from 1 and includes empty lines, so it matches what a text editor shows.
    bool fail(const std::string& message) {
        error = "atlas line " + std::to_string(lineNumber) + ": " + message;
        return false;
    }

    Atlas& atlas;
    std::string directory;
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    int lineNumber = 0;
};

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path,
                                             std::shared_ptr<AtlasTextureLoader> loader,
                                             std::string* error) {
    std::string text = FileUtils::getInstance().getStringFromFile(path);
    // An empty file cannot be told from an unreadable one here, so both end with this error.
    if (text.empty()) {
        if (error) {
            *error = "cannot read atlas file " + path;
        }
        logPrint(LOG_WARN, TAG, "atlas: cannot read %s", path.c_str());
        return nullptr;
    }
    size_t slash = path.rfind('/');
    // "ui/hud.atlas" gives "ui", without the slash, which startPage adds again; a bare file name
    // gives an empty directory.
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return createFromText(text, directory, std::move(loader), error);
}

std::unique_ptr<Atlas> Atlas::createFromText(const std::string& text, const std::string& directory,
                                             std::shared_ptr<AtlasTextureLoader> loader,
                                             std::string* error) {
    std::unique_ptr<Atlas> atlas(new Atlas());
    atlas->loader = std::move(loader);
    Parser parser(*atlas, directory);
    std::string message;
    // On either failure the half-built atlas is destroyed on return, and its destructor unloads
    // the pages that were already loaded.
    if (!parser.parse(text)) {
        message = parser.error;
    } else if (atlas->loadTextures(message)) {
        atlas->computeTextureCoordinates();
        return atlas;
    }
    logPrint(LOG_WARN, TAG, "atlas: %s", message.c_str());
    if (error) {
        *error = message;
    }
    return nullptr;
}

Atlas::~Atlas() {
    // Loading goes through the pages in order and stops at the first failure, so the loaded ones
    // are the first `loadedPages`. The page that failed is not handed to unloadPage. Without a
    // loader there is nothing to unload.
    for (size_t i = 0; loader && i < loadedPages; ++i) {
        loader->unloadPage(*pages[i]);
    }
}

// The region belongs to the atlas, so the pointer must not be used after the atlas is gone.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    auto found = regionsByName.find(name);
    return found == regionsByName.end() ? nullptr : found->second;
}

bool Atlas::loadTextures(std::string& error) {
    // An atlas without a loader is valid: it still gets its regions and coordinates, just no
    // textures.
    if (!loader) {
        return true;
    }
    for (const auto& page : pages) {
        if (!loader->loadPage(*page)) {
            error = "cannot load page texture " + page->path;
            return false;
        }
        ++loadedPages;
    }
    return true;
}

void Atlas::computeTextureCoordinates() {
    for (const auto& region : regions) {
        // A region always has a page, as the parser starts one only while a page is open.
        const AtlasPage& page = *region->page;
        // Dividing by such a size would give useless coordinates, so the region keeps the ones it
        // was created with and the other regions go on.
        if (page.width <= 0 || page.height <= 0) {
            logPrint(LOG_WARN, TAG, "atlas: page %s has no size, region %s has no coordinates",
                     page.name.c_str(), region->name.c_str());
            continue;
        }
        // A region turned by 90 degrees lies on the page with its sides swapped. At x 20, y 40
        // with width 30 and height 10 it covers 10 by 30, so on a page of 100 by 200 u runs from
        // 0.2 to 0.3 and v from 0.2 to 0.35.
        float w = region->rotate ? region->height : region->width;
        float h = region->rotate ? region->width : region->height;
        region->u = region->x / page.width;
        region->v = region->y / page.height;
        region->u2 = (region->x + w) / page.width;
        region->v2 = (region->y + h) / page.height;
    }
}

} // namespace pl
