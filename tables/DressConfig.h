#pragma once

#include <string>

// One dress category of a character: which skeleton slots its items dress, where the item
// pictures lie and which categories it takes off. The "#"-lists hold one entry per slot, in the
// order of `slotNames`; picture paths are under "game/03_minigame/p001/". One block of rows.
struct DressConfig {
    std::string key;
    // Set for a category worn as a whole skin: item n is the skin "<prefix><n in two digits>".
    std::string skinPrefix;
    // "#"-list of the categories taken off when an item above 0 of this one is put on.
    std::string exclusiveCategories;
    std::string slotNames;
    // The attachment whose texture an item replaces when the slot's flag is "1".
    std::string attachmentNames;
    // "1" replaces the named attachment's texture, anything else the slot's texture.
    std::string attachmentFlags;
    // Fallback pictures.
    std::string defaultFiles;
    // Path formats of item n's picture, with "%03i" (or "%02i") for the number.
    std::string itemFileFormats;
    // Point text in the skeleton's space where a dropped item flies before it is put on.
    std::string dropPoint;

    static void InitData();
};
