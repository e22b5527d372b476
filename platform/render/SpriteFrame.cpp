/*
 * Reads sprite sheets from property lists and keeps their frames by name. Loading resolves the
 * texture file, loads the texture, then turns each entry into a SpriteFrame according to the
 * sheet's format number. A frame retains its texture and the cache retains its frames, so a
 * texture stays alive as long as one of its frames does. removeUnusedSpriteFrames depends on these
 * reference counts to tell which sheets nobody else uses.
 */
#include "platform/render/SpriteFrame.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PropertyList.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <vector>

namespace pl {

namespace {

const char* const TAG = "pl.render";

// A missing key gives the shared null value, so nested lookups can be chained without testing each
// level. The result refers into the map, which must outlive it.
const Value& field(const ValueMap& map, const std::string& key) {
    auto found = map.find(key);
    return found == map.end() ? Value::Null : found->second;
}

// Keeps the trailing slash so that a file name can be appended: "ui/main.plist" gives "ui/", and a
// bare name gives an empty string.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

} // namespace

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // An untrimmed frame: no offset, and the original size equals the rectangle's.
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    if (!frame->init(texture, rect, rotated, offset, originalSize)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool SpriteFrame::init(Texture2D* frameTexture, const Rect& frameRect, bool isRotated,
                       const Vec2& frameOffset, const Size& frameOriginalSize) {
    // The texture is the one requirement; without it the frame is deleted by createWithTexture,
    // which returns null.
    if (!frameTexture) {
        logPrint(LOG_ERROR, TAG, "no sprite frame without a texture");
        return false;
    }
    retainAssign(texture, frameTexture);
    rect = frameRect;
    rotated = isRotated;
    offset = frameOffset;
    originalSize = frameOriginalSize;
    return true;
}

SpriteFrame::~SpriteFrame() {
    releaseAndClear(texture);
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

namespace {
// The variable exists for its initialiser, which registers the callback during static
// initialisation. The cache itself is created on first use.
const bool spriteFramesReset = ProcessReset::add(ProcessReset::CACHES, "sprite frames", [] {
    SpriteFrameCache::getInstance().removeSpriteFrames();
});
} // namespace

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    Value root = PropertyList::readFile(plist);
    // A reference into `root`, which therefore has to stay in scope while it is used.
    const ValueMap& metadata = field(root.asValueMap(), "metadata").asValueMap();
    std::string textureFile = field(metadata, "textureFileName").asString();
    if (textureFile.empty()) {
        std::size_t dot = plist.rfind('.');
        // With no texture named, the sheet's own name is used: "ui/main.plist" looks for
        // "ui/main.png".
        textureFile = plist.substr(0, dot) + ".png";
    } else {
        // A named texture is taken relative to the sheet's folder, so "main_hd.png" in
        // "ui/main.plist" becomes "ui/main_hd.png".
        textureFile = folderOf(plist) + textureFile;
    }
    // The other overload reads the list again and reports an unreadable one, so that case needs no
    // check here.
    return addSpriteFramesWithFile(plist, textureFile);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    Value root = PropertyList::readFile(plist);
    if (root.getType() != Value::Type::MAP) {
        logPrint(LOG_ERROR, TAG, "no sprite sheet in \"%s\"", plist.c_str());
        return false;
    }
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (!texture) {
        logPrint(LOG_ERROR, TAG, "no texture \"%s\" for the sprite sheet \"%s\"",
                 textureFile.c_str(), plist.c_str());
        return false;
    }
    const ValueMap& map = root.asValueMap();
    int format = field(field(map, "metadata").asValueMap(), "format").asInt();
    return addFrames(field(map, "frames").asValueMap(), format, texture);
}

bool SpriteFrameCache::addFrames(const ValueMap& entries, int format, Texture2D* texture) {
    // Checked before the loop, so an unsupported sheet adds no frames at all.
    if (format < 0 || format > 3) {
        logPrint(LOG_ERROR, TAG, "sprite sheet format %d is not supported", format);
        return false;
    }
    for (const auto& entry : entries) {
        if (SpriteFrame* frame = frameFromEntry(entry.second.asValueMap(), format, texture)) {
            addSpriteFrame(frame, entry.first);
        }
    }
    return true;
}

SpriteFrame* SpriteFrameCache::frameFromEntry(const ValueMap& entry, int format,
                                              Texture2D* texture) {
    auto text = [&entry](const char* key) { return field(entry, key).asString(); };
    auto number = [&entry](const char* key) { return field(entry, key).asFloat(); };
    switch (format) {
    case 0:
        // Format 0 stores separate numbers and has no rotation.
        return SpriteFrame::createWithTexture(
            texture, Rect(number("x"), number("y"), number("width"), number("height")), false,
            Vec2(number("offsetX"), number("offsetY")),
            Size(number("originalWidth"), number("originalHeight")));
    case 1:
    case 2:
        return SpriteFrame::createWithTexture(texture, PropertyList::rectFromString(text("frame")),
                                              field(entry, "rotated").asBool(),
                                              PropertyList::pointFromString(text("offset")),
                                              PropertyList::sizeFromString(text("sourceSize")));
    default:
        // The size comes from spriteSize and only the origin from textureRect. With spriteSize 60
        // by 40 at origin (10, 20), the rectangle is (10, 20, 60, 40) even when rotated; Sprite
        // swaps the spans when it computes texture coordinates.
        Size size = PropertyList::sizeFromString(text("spriteSize"));
        Vec2 origin = PropertyList::rectFromString(text("textureRect")).origin;
        return SpriteFrame::createWithTexture(
            texture, Rect(origin, size), field(entry, "textureRotated").asBool(),
            PropertyList::pointFromString(text("spriteOffset")),
            PropertyList::sizeFromString(text("spriteSourceSize")));
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // Null never enters the map, which lets the other methods use stored frames unchecked. An
    // existing name gets the new frame in place of the old.
    if (frame) {
        retainAssign(frames[name], frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames.find(name);
    return found == frames.end() ? nullptr : found->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto found = frames.find(name);
    if (found != frames.end()) {
        // Released before the erase, which invalidates the iterator.
        found->second->release();
        frames.erase(found);
    }
}

// Decides per texture, so a sheet is dropped or kept as a whole. The first pass gathers names and
// holders; removal waits for the second, since erasing would disturb the iteration over `frames`.
void SpriteFrameCache::removeUnusedSpriteFrames() {
    struct Sheet {
        std::vector<std::string> names;
        bool framesHeldElsewhere = false;
    };
    std::map<Texture2D*, Sheet> sheets;
    for (const auto& [name, frame] : frames) {
        Sheet& sheet = sheets[frame->getTexture()];
        sheet.names.push_back(name);
        // The cache accounts for one reference, so a higher count means somebody else holds the
        // frame.
        sheet.framesHeldElsewhere = sheet.framesHeldElsewhere || frame->getReferenceCount() > 1;
    }
    for (const auto& [texture, sheet] : sheets) {
        // Each frame holds the texture once and the texture cache may hold it once more. Three
        // frames of a cached texture make 4; a count of 5 means another user, such as a sprite
        // showing it, and the sheet stays.
        std::size_t ownHolders =
            sheet.names.size() + (TextureCache::getInstance().holds(texture) ? 1 : 0);
        if (sheet.framesHeldElsewhere || texture->getReferenceCount() > ownHolders) {
            continue;
        }
        for (const std::string& name : sheet.names) {
            removeSpriteFrameByName(name);
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& entry : frames) {
        // Gives up just the cache's reference; frames retained elsewhere live on.
        entry.second->release();
    }
    frames.clear();
}

} // namespace pl
