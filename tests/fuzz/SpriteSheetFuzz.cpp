// Sprite sheets: frame plists of either format and the sheet picture they name.
#include "platform/engine/PropertyList.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "tests/fuzz/support/FuzzSupport.h"

// Feeds one input to the sprite frame cache as a plist with a known picture beside it, then builds
// a sprite from each frame name the input lists.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startGraphics();
    fuzz::InputScope scope;
    std::string sheet = fuzz::writeInput(data, size, "sheet.plist", {"render/sheet.png"});
    pl::SpriteFrameCache& frames = pl::SpriteFrameCache::getInstance();
    if (!frames.addSpriteFramesWithFile(sheet)) {
        return 0;
    }
    // The same bytes are parsed again only to learn the frame names.
    pl::Value root = pl::PropertyList::parse(fuzz::text(data, size));
    for (const auto& entry : fuzz::dictionary(root, "frames")) {
        pl::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName(entry.first));
    }
    return 0;
}
