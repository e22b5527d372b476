/*
 * Builds the character table from two sources: a full row for each person and a bare key for each
 * pet, whose remaining values are shared or derived from the key. Both kinds idle and start on
 * "aniIdle" and use one animation list for idling and tapping. The language name is ignored, but a
 * change of it still rebuilds the rows, so row pointers held from before become invalid.
 */
#include "tables/ModelConfig.h"

#include "tables/ConfigDataTemplate.h"

namespace {

using ModelTable = ConfigDataTemplate<ModelConfig>;

struct PersonRow {
    const char* key;
    const char* portraitFile;
    const char* skeletonFile;
    const char* skin;
    const char* bubbleScale;
    const char* bubblePosition;
    // Both the idle-time and the tap animations.
    const char* animations;
    const char* sizeRect;
};

const char* const kGuestAnimations = "aniNod#aniSalute#aniSmile#aniClick#aniShock";

// The five lettered guests share two skeletons and differ by skin, so their skin must be set; posy
// and wren have skeletons of their own and leave it empty. The negative x scale of posy mirrors
// the bubble, and its x position lies on the opposite side from the guests'.
const PersonRow kPeople[] = {
    {"posy", "game/01_common/ui/posy.png", "game/skeleton/p001/posy", "", "{-0.7, 0.7}",
     "{82, 638}", "aniHair#aniLookdown#aniLookup#aniNod#aniSalute#aniSmile#aniWow", "0,0,180,730"},
    {"fguest_a", "game/01_common/ui/Farrowdale.png", "game/skeleton/p003/fguest/fguest", "fguesta",
     "{0.7, 0.7}", "{-143, 606}", kGuestAnimations, "0,0,180,730"},
    {"fguest_b", "game/01_common/ui/Brackenmoor.png", "game/skeleton/p003/fguest/fguest", "fguestb",
     "{0.7, 0.7}", "{-143, 606}", kGuestAnimations, "0,0,180,730"},
    {"fguest_c", "game/01_common/ui/Thistlecombe.png", "game/skeleton/p003/fguest/fguest",
     "fguestc", "{0.7, 0.7}", "{-143, 606}", kGuestAnimations, "0,0,180,730"},
    {"mguest_a", "game/01_common/ui/Marrowfield.png", "game/skeleton/p003/mguest/mguest", "mguesta",
     "{0.7, 0.7}", "{-143, 606}", kGuestAnimations, "0,0,180,730"},
    {"mguest_b", "game/01_common/ui/Ashcombe.png", "game/skeleton/p003/mguest/mguest", "mguestb",
     "{0.7, 0.7}", "{-143, 606}", kGuestAnimations, "0,0,180,730"},
    {"wren", "game/01_common/ui/Wren.png", "game/skeleton/p003/wren/wren", "", "{0.7, 0.7}",
     "{-143, 606}", kGuestAnimations, "0,0,180,790"}};

// Each name is both the table key and the skeleton's file name, so renaming one changes the path
// that is loaded.
const char* const kPets[] = {"cat", "chicken", "fox",       "penguin",  "pomeranian",
                             "pug", "rabbit",  "spottydog", "squirrel", "sheep"};

ModelConfig person(const PersonRow& source) {
    ModelConfig row;
    row.key = source.key;
    row.portraitFile = source.portraitFile;
    row.skeletonFile = source.skeletonFile;
    row.skin = source.skin;
    row.idleAnimation = "aniIdle";
    // Longer than 2 characters, so it is played looped at creation.
    row.startAnimation = "aniIdle";
    row.bubbleScale = source.bubbleScale;
    row.bubblePosition = source.bubblePosition;
    // At 100 or more the bubble stays open, so 101 means no closing by time.
    row.bubbleShowTime = 101;
    row.bubblePause = 8;
    row.autoAnimations = source.animations;
    row.clickAnimations = source.animations;
    row.sizeRect = source.sizeRect;
    return row;
}

// Pets have no name card and no idea bubble.
ModelConfig pet(const std::string& key) {
    ModelConfig row;
    row.key = key;
    row.isAnimal = true;
    // "cat" gives "game/skeleton/p008/cat"; the extensions are appended later.
    row.skeletonFile = "game/skeleton/p008/" + key;
    row.idleAnimation = "aniIdle";
    row.startAnimation = "aniIdle";
    row.autoAnimations = "aniClick#aniHappy#aniHungry#aniWalk";
    row.clickAnimations = row.autoAnimations;
    // 125 wide and 168 high, starting 65 left of the origin.
    row.sizeRect = "-65,0,125,168";
    return row;
}

} // namespace

void ModelConfig::InitData() {
    ModelTable::load([](const std::string&) {
        for (const PersonRow& source : kPeople) {
            ModelTable::enter(person(source));
        }
        for (const char* key : kPets) {
            ModelTable::enter(pet(key));
        }
    });
}
