/*
 * Builds the dress-category table by expanding compact per-category rows into the "#"-joined lists
 * that readers index by slot. Each list gets one piece per slot name, in the same order, so piece
 * n of every list describes slot n. The hair category is built apart because it has no slots. The
 * rows are entered when the table is first used and again after the language name changes, though
 * their content does not depend on the language.
 */
#include "tables/DressConfig.h"

#include "tables/ConfigDataTemplate.h"
#include "tables/TableText.h"

namespace {

using DressTable = ConfigDataTemplate<DressConfig>;

// A null folder or word stands for the slot's own name.
struct DressRow {
    // Only attachmentFolder and itemWord may be null. The default and item folders go straight
    // into std::string, which must not be given a null pointer.
    const char* key;
    const char* exclusiveCategories;
    const char* slotNames;
    const char* dropPoint;
    // Folders of the attachment names, default pictures and item pictures.
    const char* attachmentFolder;
    const char* defaultFolder;
    const char* itemFolder;
    // Word that begins an item picture's file name.
    const char* itemWord;
};

// Exclusions are written on both sides: common_wings names common_hat and common_hat names
// common_wings. An entry on one side only would take the other category off in one order of
// dressing but not in the reverse.
const DressRow kSlotRows[] = {
    {"common_acc", "", "acc", "{0, 510}", "common", "common", "common", nullptr},
    {"common_dress", "posy_dress#guest_dress", "arml#armlq#armr#armrq#body#bodydi#skirt#skirtdi",
     "{0, 304}", "posy/dress", "common/dress", "common/dress", "cloth"},
    {"posy_dress", "common_dress",
     "arml#armldi#armlq#armr#armrdi#armrq#body#bodydi#bozi#mao#maodi#skirt#skirtdi#skirtq",
     "{0, 304}", "posy/dress", "posy/dress", "posy/dress", "cloth"},
    {"guest_dress", "common_dress", "arml#armr#body#bodydi#mao#maodi#skirt", "{0, 304}", nullptr,
     "guest/dress", "guest/dress", "cloth"},
    {"common_shoes", "posy_shoes#guest_shoes", "shoesl#shoesr", "{0, 20}", "posy/shoes",
     "common/shoes", "common/shoes", "shoes"},
    {"posy_shoes", "common_shoes", "shoesl#shoesr", "{0, 20}", "posy/shoes", "posy/shoes",
     "posy/shoes", "shoes"},
    {"guest_shoes", "common_shoes", "shoesl#shoesr", "{0, 20}", "guest/shoes", "guest/shoes",
     "guest/shoes", "shoes"},
    {"common_socks", "posy_socks#guest_socks", "socksl#socksr", "{0, 20}", "posy/socks",
     "common/socks", "common/socks", "socks"},
    {"posy_socks", "common_socks", "socksl#socksr", "{0, 20}", "posy/socks", "posy/socks",
     "posy/socks", "socks"},
    {"guest_socks", "common_socks", "socksl#socksr", "{0, 20}", "guest/socks", "guest/socks",
     "guest/socks", "socks"},
    {"common_crown", "posy_crown#guest_crown", "crown", "{0, 620}", "posy", "common", "common",
     nullptr},
    {"posy_crown", "common_crown", "crown", "{0, 620}", "posy", "posy", "posy", nullptr},
    {"guest_crown", "common_crown", "crown", "{0, 620}", "guest", "guest", "guest", nullptr},
    {"common_wings", "common_cappa#common_hat", "wings", "{0, 445}", "common", "common", "common",
     nullptr},
    {"common_mask", "", "mask", "{0, 620}", "common", "common", "common", nullptr},
    {"common_cappa", "common_wings#common_hat",
     "cappacl#cappacr#cappadi#cappal#cappaldi#cappar#cappardi", "{0, 445}", nullptr, "common/cappa",
     "common/cappa", "cappa"},
    {"common_hat", "common_wings#common_cappa", "hatbo#hatdi#hats#toudi", "{0, 445}", nullptr,
     "common/hat", "common/hat", "hat"}};

// Only null is replaced; an empty text is kept as it is.
std::string orSlot(const char* text, const std::string& slot) {
    return text != nullptr ? text : slot;
}

// For posy_shoes, slot "shoesl" gives "posy/shoes/shoesl/clothes000", without extension; for
// guest_dress, whose folder is null, slot "mao" gives just "mao".
std::string attachmentName(const DressRow& source, const std::string& slot) {
    if (source.attachmentFolder == nullptr) {
        return slot;
    }
    return std::string(source.attachmentFolder) + "/" + slot + "/clothes000";
}

DressConfig slotRow(const DressRow& source) {
    DressConfig row;
    row.key = source.key;
    row.exclusiveCategories = source.exclusiveCategories;
    row.slotNames = source.slotNames;
    row.dropPoint = source.dropPoint;
    std::vector<std::string> attachments, flags, defaults, formats;
    // Each pass adds exactly one piece to all four lists; skipping one for a slot would shift the
    // later slots of that list.
    for (const std::string& slot : splitText(source.slotNames, '#')) {
        attachments.push_back(attachmentName(source, slot));
        flags.push_back("1");
        defaults.push_back(std::string(source.defaultFolder) + "/" + slot + "/clothes000.png");
        // The "%03i" stays in the stored text for the reader to fill in: item 5 of posy_shoes
        // becomes "posy/shoes/shoesl/shoes005_shoesl.png". Folders, words and slot names therefore
        // must not contain a percent sign.
        formats.push_back(std::string(source.itemFolder) + "/" + slot + "/" +
                          orSlot(source.itemWord, slot) + "%03i_" + slot + ".png");
    }
    // The guest dress carries a flag list twice as long as its slots; readers use the first
    // seven only.
    if (row.key == "guest_dress") {
        // Seven slots give fourteen flags; this has to happen before the flags are joined.
        flags.resize(2 * flags.size(), "1");
    }
    row.attachmentNames = joinText(attachments, "#");
    row.attachmentFlags = joinText(flags, "#");
    row.defaultFiles = joinText(defaults, "#");
    row.itemFileFormats = joinText(formats, "#");
    return row;
}

// The mascot's hair is worn as a whole skin ("posy01", "posy02", ...), with no slots.
DressConfig hairRow() {
    DressConfig row;
    row.key = "posy_hair";
    // The slot lists and exclusiveCategories stay empty, so putting on hair takes nothing off.
    row.skinPrefix = "posy";
    row.dropPoint = "{0, 635}";
    return row;
}

} // namespace

void DressConfig::InitData() {
    DressTable::load([](const std::string&) {
        DressTable::enter(hairRow());
        for (const DressRow& source : kSlotRows) {
            DressTable::enter(slotRow(source));
        }
    });
}
