/*
 * Dresses a character's skeleton from outfit items, each a category with an index, and keeps the
 * chosen set in outfit and in a plist file. restoreOutfit takes the saved map or the default table
 * and sends its pairs through changeDressUp, which either switches the skeleton's skin or lets
 * changeDressItem work out a picture per slot for applySlot to put on. slotInfos remembers what
 * each slot shows, so an unchanged picture is skipped; a skin change has to clear it before the
 * other items go on again.
 */
#include "core/components/Model.h"

#include "core/components/OwnSkeletonData.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PropertyList.h"
#include "platform/render/TextureCache.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/DressConfig.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const PICTURE_FOLDER = "game/03_minigame/p001/";
const char* const NO_PICTURE = "base/none.png";

struct DefaultItem {
    const char* modelKey;
    const char* category;
    int index;
};

// The mascot's hair comes first: a skin change re-dresses what was put on before it.
const DefaultItem DEFAULT_OUTFITS[] = {
    {"posy", "posy_hair", 1},         {"posy", "posy_dress", 1},
    {"wren", "guest_dress", 104},     {"fguest_a", "guest_dress", 101},
    {"fguest_b", "guest_dress", 102}, {"fguest_c", "guest_dress", 103}};

// The width in the format is a minimum: "%02i" turns 7 into "07" but leaves 104 as "104".
std::string numbered(const char* format, int index) {
    char text[16];
    std::snprintf(text, sizeof(text), format, index);
    return text;
}

// The item's picture formats with the index put in, one per slot.
std::vector<std::string> itemFiles(const DressConfig& row, int index) {
    // Spaces go first so that they don't end up in file names: "a_%02i.png # b_%02i.png" with
    // index 4 gives "a_04.png" and "b_04.png".
    std::string formats = row.itemFileFormats;
    formats.erase(std::remove(formats.begin(), formats.end(), ' '), formats.end());
    KXUtils::replaceAll(formats, "%03i", numbered("%03i", index).c_str());
    KXUtils::replaceAll(formats, "%02i", numbered("%02i", index).c_str());
    return HVUtils::split(formats, "#");
}

const std::string& entry(const std::vector<std::string>& list, std::size_t n) {
    // Static, because a reference to it is returned. A table list shorter than the slot list reads
    // as empty entries instead of running past its end.
    static const std::string none;
    return n < list.size() ? list[n] : none;
}

const DressConfig* dressRow(const std::string& category) {
    const DressConfig* row = ConfigDataTemplate<DressConfig>::Tem(category);
    if (!row) {
        CORE_LOG(pl::LOG_WARN, "no dress category %s", category.c_str());
    }
    return row;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first, or the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

void Model::changeDressUp(const std::string& category, int index, bool save) {
    // A dress can be swapped but not taken off: "posy_dress" with index 0 changes nothing, while
    // "posy_hair" with 0 goes through.
    if (endsWith(category, "dress") && index <= 0) {
        return;
    }
    const DressConfig* row = dressRow(category);
    if (!row) {
        return;
    }
    if (row->skinPrefix.size() < 3) {
        if (row->exclusiveCategories.size() > 2 && index > 0) {
            // Excluded categories come off before the new item goes on, so a slot that both use
            // ends up with the new item's picture.
            for (const std::string& exclusive : HVUtils::split(row->exclusiveCategories, "#")) {
                outfit.erase(exclusive);
                changeDressItem(exclusive, 0);
            }
        }
        changeDressItem(category, index);
    } else if (index != getCategorySelectedIndex(category)) {
        // The new skin undoes the pictures of every other category: they go on again.
        skeleton->setSkin(nullptr);
        skeleton->setToSetupPose();
        skeleton->setSkin(row->skinPrefix + numbered("%02i", index));
        // With the old records kept, changeDressItem would find the same paths as before and skip
        // the slots that the skin change has just reset.
        slotInfos.clear();
        pl::ValueMap others = outfit;
        others.erase(category);
        refreshWithDataMap(others);
    }
    // emplace leaves an existing entry alone, so the old index has to be erased first.
    outfit.erase(category);
    outfit.emplace(category, pl::Value(index));
    // Set after the nested changeDressUp calls above, which store their own categories here.
    lastChangedCategory = category;
    if (save) {
        saveDataToFile();
    }
    // Textures of items no longer worn go.
    pl::Director::getInstance().purgeCachedData();
}

void Model::changeDressItem(const std::string& category, int index) {
    const DressConfig* row = dressRow(category);
    if (!row) {
        return;
    }
    std::vector<std::string> files = itemFiles(*row, index);
    std::vector<std::string> slots = HVUtils::split(row->slotNames, "#");
    std::vector<std::string> attachments = HVUtils::split(row->attachmentNames, "#");
    std::vector<std::string> flags = HVUtils::split(row->attachmentFlags, "#");
    std::vector<std::string> defaults = HVUtils::split(row->defaultFiles, "#");
    // Slots from this position on are not in the row but still show a picture of this category;
    // the loop below sends them to their fallback.
    const std::size_t named = slots.size();
    for (const auto& [slot, info] : slotInfos) {
        if (!info.isFallback && info.dressKey == category &&
            std::find(slots.begin(), slots.end(), slot) == slots.end()) {
            slots.push_back(slot);
        }
    }
    auto& fileUtils = pl::FileUtils::getInstance();
    for (std::size_t n = 0; n < slots.size(); ++n) {
        // A working copy: the stored record is replaced only when the slot's picture really
        // changes.
        SlotInfo info = slotInfos[slots[n]];
        if (n < named) {
            std::string shown = info.texturePath;
            info.attachmentName = entry(attachments, n);
            info.dressKey = category;
            info.texturePath = PICTURE_FOLDER + entry(files, n);
            info.useAttachmentTexture = entry(flags, n) == "1";
            // An attachment falls back to the row's default picture, a plain slot to NO_PICTURE.
            // The path is stored so that a later change can return to it without the row.
            info.fallbackPath =
                info.useAttachmentTexture ? PICTURE_FOLDER + entry(defaults, n) : NO_PICTURE;
            info.isFallback = !fileUtils.isFileExist(info.texturePath);
            if (info.isFallback) {
                info.texturePath = info.fallbackPath;
            }
            if (info.texturePath == shown) {
                continue;
            }
        } else {
            info.texturePath = info.fallbackPath;
            info.isFallback = true;
        }
        slotInfos[slots[n]] = info;
        applySlot(slots[n], info);
    }
}

// A plain slot gets a whole texture from the cache; an attachment slot has its picture put into
// the texture page that holds the attachment.
void Model::applySlot(const std::string& slot, const SlotInfo& info) {
    if (!info.useAttachmentTexture) {
        pl::Texture2D* texture = pl::TextureCache::getInstance().addImage(info.texturePath);
        skeleton->setSlotTexture(slot.c_str(), texture, false);
        return;
    }
    // The picture goes into this character's own copy of the page, never the shared one.
    if (!skeletonData->ownPageOf(*skeleton, slot, info.attachmentName)) {
        return;
    }
    skeleton->setSlotAttachmentTexture(slot.c_str(), info.attachmentName.c_str(),
                                       info.texturePath.c_str());
}

// Returns 0 for a category that isn't worn. A stored index below 1 is erased on the way, so this
// lookup can change outfit and invalidate an iterator to that entry.
int Model::getCategorySelectedIndex(const std::string& category) {
    auto found = outfit.find(category);
    if (found == outfit.end()) {
        return 0;
    }
    int index = found->second.asInt();
    if (index < 1) {
        outfit.erase(found);
    }
    return index;
}

// The map is taken by value because changeDressUp erases and inserts in outfit, which would break
// a loop running over outfit itself. Nothing is saved here.
void Model::refreshWithDataMap(pl::ValueMap map) {
    for (const auto& [category, index] : map) {
        changeDressUp(category, index.asInt(), false);
    }
}

void Model::showWithDefaultConfig() {
    for (const DefaultItem& item : DEFAULT_OUTFITS) {
        if (modelKey == item.modelKey) {
            changeDressUp(item.category, item.index, false);
        }
    }
}

std::string Model::outfitFilePath() const {
    return pl::FileUtils::getInstance().getWritablePath() + "dress_" + modelKey + ".plist";
}

bool Model::saveDataToFile() const {
    if (!pl::PropertyList::writeFile(pl::Value(outfit), outfitFilePath())) {
        CORE_LOG(pl::LOG_WARN, "cannot write %s", outfitFilePath().c_str());
        return false;
    }
    return true;
}

// The defaults serve when loading is not wanted, the file is absent or its content is not a map. A
// saved empty map counts as valid and puts nothing on.
void Model::restoreOutfit(bool loadSaved) {
    std::string path = outfitFilePath();
    if (!loadSaved || !pl::FileUtils::getInstance().isFileExist(path)) {
        showWithDefaultConfig();
        return;
    }
    pl::Value saved = pl::PropertyList::readFile(path);
    if (saved.getType() != pl::Value::Type::MAP) {
        CORE_LOG(pl::LOG_WARN, "damaged outfit file %s, default outfit instead", path.c_str());
        showWithDefaultConfig();
        return;
    }
    refreshWithDataMap(saved.asValueMap());
}
