/*
 * Builds the table of items for the scroll menus, with their files, size, offset, lock and theme
 * scores. Compact tables are first expanded into numbered rows in a local map; a second pass then
 * looks rows up by key and writes locks and scores into them, so it has to run after the rows
 * exist. The finished map is moved into the shared config table. What ties the steps together is
 * the item key, which the price and score tables must spell exactly as the expanded rows do.
 */
#include "tables/ScrollItemsConfig.h"

#include "tables/ConfigDataTemplate.h"
#include "tables/TableText.h"

#include <map>

namespace {

using ItemTable = ConfigDataTemplate<ScrollItemsConfig>;
using RowsByKey = std::map<std::string, ScrollItemsConfig>;

// Ends with a slash because the folders of the dress-up table are appended to it directly.
const char* const kPiecesFolder = "game/03_minigame/p001/ui/";
const char* const kDragOffset = "{-30, 30}";
const char* const kNoOffset = "{0, 0}";

// The number is not padded: item 7 of common_acc is "common_acc_7", while its picture is 007.png.
// The lock and score tables rely on this spelling.
std::string itemKey(const std::string& category, int number) {
    return category + "_" + std::to_string(number);
}

// Nothing is put between folder and number, so the folder has to end with a slash.
std::string picture(const std::string& folder, int number) {
    return folder + threeDigits(number) + ".png";
}

// The start of each row built here; the other builders fill in more fields. lockKind is not set,
// so a row that no lock table names keeps the struct's default kind.
ScrollItemsConfig freeItem(const std::string& category, int number) {
    ScrollItemsConfig row;
    row.key = itemKey(category, number);
    row.lockParam = "0";
    return row;
}

// emplace keeps the row already present when a key comes twice: the first one added wins and the
// later one is dropped without notice.
void add(RowsByKey& rows, ScrollItemsConfig row) {
    // The key is copied out first because the row is moved in the same call; a key still inside
    // the row could be emptied before it is used.
    std::string key = row.key;
    rows.emplace(std::move(key), std::move(row));
}

// Dress-up pieces; item 0, where present, is the empty item that takes the piece off.
struct DressUpCategory {
    const char* key;
    bool hasEmptyItem;
    // Inclusive. It has to equal the category's count in tables/ScrollCategoryConfig.cpp, or the
    // menu lists items without a row or leaves rows unshown.
    int last;
    // Under kPiecesFolder.
    const char* folder;
};

// A line gives as many rows as its last number, plus one for the empty item: common_acc gives 11,
// common_acc_0 to common_acc_10. guest_dress is not listed, because its file numbers do not follow
// its item numbers; addGuestDresses builds it.
const DressUpCategory kDressUpCategories[] = {{"common_acc", true, 10, "common_icon/acc/"},
                                              {"posy_hair", true, 15, "icon/hair/"},
                                              {"common_dress", true, 8, "common_icon/dress/"},
                                              {"posy_dress", false, 10, "icon/dress/"},
                                              {"common_shoes", true, 8, "common_icon/shoes/"},
                                              {"posy_shoes", false, 9, "icon/shoes/"},
                                              {"guest_shoes", false, 6, "guest_icon/shoes/"},
                                              {"common_crown", true, 8, "common_icon/crown/"},
                                              {"posy_crown", false, 7, "icon/crown/"},
                                              {"guest_crown", false, 5, "guest_icon/crown/"},
                                              {"common_wings", true, 7, "common_icon/wings/"},
                                              {"common_hat", false, 1, "common_icon/hat/"},
                                              {"common_cappa", false, 2, "common_icon/cappa/"},
                                              {"common_mask", true, 10, "common_icon/mask/"},
                                              {"common_socks", true, 6, "common_icon/socks/"},
                                              {"posy_socks", false, 7, "icon/socks/"},
                                              {"guest_socks", false, 5, "guest_icon/socks/"}};

// The caller passes the finished file path, so the file number may differ from the item number, as
// it does for the guest dresses. pictureFile is left at its default.
ScrollItemsConfig dressUpPiece(const std::string& category, int number,
                               const std::string& dragFile) {
    ScrollItemsConfig row = freeItem(category, number);
    row.scale = 1.2f;
    row.offset = kDragOffset;
    row.dragFile = dragFile;
    return row;
}

void addDressUpPieces(RowsByKey& rows) {
    for (const DressUpCategory& category : kDressUpCategories) {
        if (category.hasEmptyItem) {
            // The empty item keeps the struct's defaults for drag file, scale and offset.
            add(rows, freeItem(category.key, 0));
        }
        std::string folder = std::string(kPiecesFolder) + category.folder;
        for (int number = 1; number <= category.last; ++number) {
            add(rows, dressUpPiece(category.key, number, picture(folder, number)));
        }
    }
}

// Item 1 is the mascot's dress 11, items 2 to 6 the guest dresses 1 to 5, and 101 to 104 the
// guests' default dresses, which no menu shows.
void addGuestDresses(RowsByKey& rows) {
    std::string folder = std::string(kPiecesFolder) + "guest_icon/dress/";
    add(rows, dressUpPiece("guest_dress", 1, std::string(kPiecesFolder) + "icon/dress/011.png"));
    for (int number = 2; number <= 6; ++number) {
        // The files run one behind the items: item 2 takes 001.png and item 6 takes 005.png.
        add(rows, dressUpPiece("guest_dress", number, picture(folder, number - 1)));
    }
    for (int number = 101; number <= 104; ++number) {
        // These rows get no drag file, but they have to exist: kThemeScores gives each of them a
        // score and finds them by key.
        add(rows, freeItem("guest_dress", number));
    }
}

// Pictures a scene puts in place; a null picture folder means the drag folder.
struct PictureCategory {
    const char* key;
    int last;
    float scale;
    const char* offset;
    // Must not be null: it is turned into a std::string for each row and is also the fallback for
    // pictureFolder.
    const char* dragFolder;
    const char* pictureFolder;
};

const PictureCategory kPictureCategories[] = {
    {"beauty_face", 7, 1, kNoOffset, "game/03_minigame/p003/pen/beauty_face/",
     "game/03_minigame/p003/beauty_face/"},
    {"funny_face", 7, 1, kNoOffset, "game/03_minigame/p003/pen/funny_face/",
     "game/03_minigame/p003/funny_face/"},
    {"p003_deco", 21, 1, kDragOffset, "game/03_minigame/p003/icon/deco/",
     "game/03_minigame/p003/deco/"},
    {"p005_bed", 5, 1.2f, kDragOffset, "game/03_minigame/p005/icon/bed/",
     "game/03_minigame/p005/bed/"},
    {"p005_sofa", 5, 1.2f, kDragOffset, "game/03_minigame/p005/icon/sofa/",
     "game/03_minigame/p005/sofa/"},
    {"p005_window", 5, 1.2f, kDragOffset, "game/03_minigame/p005/icon/window/",
     "game/03_minigame/p005/window/"},
    {"p005_carpet", 5, 1.2f, kDragOffset, "game/03_minigame/p005/icon/carpet/",
     "game/03_minigame/p005/carpet/"},
    {"p005_mirror", 5, 1.2f, kDragOffset, "game/03_minigame/p005/icon/mirror/",
     "game/03_minigame/p005/mirror/"},
    {"p005_bg", 6, 1.2f, kDragOffset, "game/03_minigame/p005/icon/bg/",
     "game/03_minigame/p005/bg/"},
    {"p005_toys", 6, 1.2f, kDragOffset, "game/03_minigame/p005/icon/toys/",
     "game/03_minigame/p005/toys/"},
    {"p005_light", 5, 1.2f, kDragOffset, "game/03_minigame/p005/icon/light/",
     "game/03_minigame/p005/light/"},
    {"p005_particle", 4, 1.2f, kDragOffset, "game/03_minigame/p005/icon/particle/", nullptr},
    {"p006_muju", 6, 1.2f, kDragOffset, "game/03_minigame/p006/icon/muju/",
     "game/03_minigame/p006/muju/"},
    {"p006_deco", 17, 1, kDragOffset, "game/03_minigame/p006/icon/deco/",
     "game/03_minigame/p006/deco/"},
    {"p009_anklet", 8, 1.2f, kDragOffset, "game/03_minigame/p009/anklet_icon/",
     "game/03_minigame/p009/anklet/"},
    {"p009_nail", 10, 1.2f, kDragOffset, "game/03_minigame/p009/nail_icon/",
     "game/03_minigame/p009/nail/"},
    {"p011_face_posy", 5, 1, kDragOffset, "game/03_minigame/p011/icon/posyface/", nullptr},
    {"p011_face_guest", 5, 1, kDragOffset, "game/03_minigame/p011/icon/guestface/", nullptr},
    {"p011_face_pet", 4, 1, kDragOffset, "game/03_minigame/p011/icon/petsface/", nullptr},
    {"p011_frame", 7, 1, kDragOffset, "game/03_minigame/p011/icon/frame/",
     "game/03_minigame/p011/frame/"},
    {"p011_stamp", 20, 1, kDragOffset, "game/03_minigame/p011/icon/stamp/",
     "game/03_minigame/p011/stamp/"},
    {"p007_candy", 8, 1.2f, kDragOffset, "game/03_minigame/p007/icon/candy/",
     "game/03_minigame/p007/candy/"},
    {"p007_deco", 16, 1.2f, kDragOffset, "game/03_minigame/p007/icon/deco/",
     "game/03_minigame/p007/deco/"},
    {"p007_flag", 7, 1.2f, kDragOffset, "game/03_minigame/p007/icon/flag/",
     "game/03_minigame/p007/flag/"},
    {"p007_cup", 9, 1.2f, kDragOffset, "game/03_minigame/p007/icon/cup/",
     "game/03_minigame/p007/cup/"}};

// Expands each line into rows 1 to last. For p005_bed, item 3 becomes p005_bed_3 with scale 1.2,
// drag file icon/bed/003.png and picture file bed/003.png, both under the p005 folder; applyLocks
// later gives it its price of 4.
void addPictures(RowsByKey& rows) {
    for (const PictureCategory& category : kPictureCategories) {
        // Chosen before a string is made, because building a std::string from a null pointer is
        // undefined. p005_particle and the three p011_face categories take the fallback, so both
        // files of their rows are the same.
        const char* pictureFolder =
            category.pictureFolder != nullptr ? category.pictureFolder : category.dragFolder;
        // Starts at 1 also for p003_deco, p006_deco and p011_stamp, whose menus show a cancel item
        // 0; that item gets no row here.
        for (int number = 1; number <= category.last; ++number) {
            ScrollItemsConfig row = freeItem(category.key, number);
            row.scale = category.scale;
            row.offset = category.offset;
            row.dragFile = picture(category.dragFolder, number);
            row.pictureFile = picture(pictureFolder, number);
            add(rows, row);
        }
    }
}

// The six people, then the ten pets, in the order the character menus list them.
const char* const kCharacters[] = {
    "fguest_a",   "fguest_b", "fguest_c",  "wren",    "mguest_a", "mguest_b", "fox",   "squirrel",
    "pomeranian", "pug",      "spottydog", "penguin", "chicken",  "cat",      "sheep", "rabbit"};
// Splits kCharacters: indices 0 to 5 are people, 6 to 15 pets. Another person has to go in before
// the pets and raises both counts; the item numbers after it shift, and the category counts and
// the fixed indices in personSkeleton need to follow.
const int kPeopleCount = 6;
// Written by hand, not taken from the array; a value above the real length would read past its
// end.
const int kCharacterCount = 16;

// The number is the item's place in its menu, the index its place in kCharacters counted from 0.
// They are separate because the distance differs: one for most callers, two for p011_role. The
// index is not checked and must be 0 to 15. The file may be empty and serves as both drag and
// picture file.
ScrollItemsConfig character(const std::string& category, int number, int characterIndex,
                            float scale, const std::string& file) {
    ScrollItemsConfig row = freeItem(category, number);
    row.nodeKind = 2;
    row.modelKey = kCharacters[characterIndex];
    row.animation = "aniIdle";
    row.scale = scale;
    row.offset = kNoOffset;
    row.dragFile = file;
    row.pictureFile = file;
    return row;
}

// Pets are drawn larger than people where a scene shows both at their own size.
float characterScale(int characterIndex) {
    // Index 5, mguest_b, gives 0.4 and index 6, fox, gives 0.7. p005_npc does not use this and
    // sets 0.4 for people and pets alike.
    return characterIndex < kPeopleCount ? 0.4f : 0.7f;
}

// The first three people share the file the caller passes, index 3 is wren, and 4 and 5 share the
// mguest file. Higher indices would get the mguest file too, so callers must keep pets out, as
// addCharacters does with kPeopleCount.
std::string personSkeleton(int characterIndex, const std::string& guestFile) {
    if (characterIndex < 3) {
        return guestFile;
    }
    return characterIndex == 3 ? "game/skeleton/wren/wren" : "game/skeleton/mguest/mguest";
}

void addCharacters(RowsByKey& rows) {
    for (int index = 0; index < kPeopleCount; ++index) {
        add(rows, character("p003_role", index + 1, index, 0.4f,
                            personSkeleton(index, "game/skeleton/p001/fguest")));
    }
    for (int index = 0; index < kCharacterCount; ++index) {
        // For a pet the name in kCharacters is also the file name: index 6 gives
        // game/skeleton/p008/fox, in row p005_npc_7. Renaming a pet there changes this path as
        // well.
        std::string file = index < kPeopleCount
                               ? personSkeleton(index, "game/skeleton/p001/fguest/fguest")
                               : std::string("game/skeleton/p008/") + kCharacters[index];
        add(rows, character("p005_npc", index + 1, index, 0.4f, file));
    }
    // Item 1 of the photo booth stands for a photo from the device, which the booth handles.
    ScrollItemsConfig devicePhoto = freeItem("p011_role", 1);
    devicePhoto.scale = 0.4f;
    devicePhoto.offset = kNoOffset;
    add(rows, devicePhoto);
    for (int index = 0; index < kCharacterCount; ++index) {
        // Shifted by two because item 1 is the photo: fguest_a is p011_role_2 and rabbit is
        // p011_role_17, the last of the 17 items its category counts. Both calls pass an empty
        // file, so modelKey alone names the character.
        add(rows, character("p011_role", index + 2, index, characterScale(index), ""));
        add(rows, character("common_eat", index + 1, index, characterScale(index), ""));
    }
}

// One price for a group of items. A category takes several lines when its prices differ, as
// common_dress does with 4, 6 and 8.
struct StarPrice {
    const char* category;
    // Item numbers separated by blanks.
    const char* items;
    // Text, because it goes unchanged into lockParam.
    const char* price;
};

// An item belongs in one line only and not in the gift or achievement lists as well: lock
// overwrites, so the last entry applied would win.
const StarPrice kStarPrices[] = {
    {"common_acc", "3 4 9 10", "4"},  {"posy_hair", "3 7 11", "4"},
    {"common_dress", "3", "4"},       {"common_dress", "4", "6"},
    {"common_dress", "5 6 8", "8"},   {"posy_dress", "6", "8"},
    {"common_shoes", "2 3 6 8", "4"}, {"common_crown", "3 4 6 7 8", "4"},
    {"posy_crown", "2", "4"},         {"common_wings", "1 2 3", "4"},
    {"common_wings", "6", "5"},       {"common_wings", "7", "6"},
    {"common_cappa", "1", "3"},       {"common_mask", "3 4 8 9", "4"},
    {"common_mask", "10", "5"},       {"common_socks", "3 4 5", "4"},
    {"common_socks", "6", "5"},       {"beauty_face", "7", "3"},
    {"funny_face", "7", "3"},         {"p003_deco", "20 21", "3"},
    {"p005_bed", "3", "4"},           {"p005_sofa", "3", "3"},
    {"p005_window", "3", "3"},        {"p005_carpet", "3", "3"},
    {"p005_mirror", "3", "3"},        {"p005_bg", "4", "4"},
    {"p005_toys", "3", "3"},          {"p005_light", "3", "3"},
    {"p005_particle", "3", "3"},      {"p006_muju", "6", "3"},
    {"p006_deco", "16", "3"},         {"p006_deco", "17", "5"},
    {"p009_anklet", "8", "6"},        {"p009_nail", "9 10", "3"},
    {"p011_face_posy", "5", "3"},     {"p011_face_guest", "5", "3"},
    {"p011_face_pet", "4", "3"},      {"p011_frame", "7", "3"},
    {"p011_stamp", "19 20", "3"},     {"p007_candy", "3 6", "3"},
    {"p007_deco", "3 7 11 14", "3"},  {"p007_flag", "3 6", "3"},
    {"p007_cup", "3 6", "5"}};

// These three numbers are written to lockKind. Only this kind carries a price in lockParam; the
// other two store "0".
const int kBoughtWithStars = 3;
const int kDailyGift = 4;
const int kAchievement = 5;

// Full item keys, handed to lock as they stand, unlike the split category and numbers of
// kStarPrices.
const char* const kDailyGiftItems[] = {"common_acc_7", "common_shoes_7", "common_wings_4",
                                       "common_mask_7"};
const char* const kAchievementItems[] = {"common_dress_7", "common_crown_5"};

// Replaces both lock fields of a row. When rowToChange returns null nothing is written, so a
// mistyped key in the tables leaves the intended item without its lock.
void lock(RowsByKey& rows, const std::string& key, int kind, const std::string& param) {
    if (ScrollItemsConfig* row = rowToChange(rows, key)) {
        row->lockKind = kind;
        row->lockParam = param;
    }
}

void applyLocks(RowsByKey& rows) {
    for (const StarPrice& price : kStarPrices) {
        // "p003_deco" with "20 21" and price "3" locks p003_deco_20 and p003_deco_21, each with
        // kind 3 and param "3".
        for (const std::string& number : splitText(price.items, ' ')) {
            lock(rows, std::string(price.category) + "_" + number, kBoughtWithStars, price.price);
        }
    }
    for (const char* key : kDailyGiftItems) {
        lock(rows, key, kDailyGift, "0");
    }
    for (const char* key : kAchievementItems) {
        lock(rows, key, kAchievement, "0");
    }
}

// Rows of a category not listed, such as posy_hair, keep the struct's default scores.
struct ThemeScores {
    const char* category;
    // Blank-separated "item:themes", the themes in which the item scores 1 written as digits
    // (0 animal, 1 black, 2 candy, 3 princess): "9:03" scores item 9 in animal and princess.
    const char* scores;
};

const ThemeScores kThemeScores[] = {
    {"common_acc", "1:3 2:2 3:3 4:3 5:1 6:3 7:1 8:3 9:03 10:1"},
    {"common_dress", "1:3 2:3 3:2 4:3 5:0 6:1 7:2 8:1"},
    {"posy_dress", "2:3 3:0 4:1 5:3 6:1 7:0 8:13 9:2 10:0"},
    {"guest_dress", "1:3 2:3 3:23 4:2 5:3 6:0 101:3 102:3 103:3 104:3"},
    {"common_shoes", "1:2 2:2 3:1 4:1 5:0 6:3 7:3 8:0"},
    {"posy_shoes", "1:3 2:1 3:0 4:0 5:1 6:0 7:2 8:0 9:1"},
    {"guest_shoes", "1:3 2:3 3:2 4:3 5:3 6:0"},
    {"common_crown", "1:23 2:2 3:1 4:2 5:3 6:1 7:3 8:0"},
    {"posy_crown", "1:3 2:03 3:1 4:1 5:0 6:0 7:2"},
    {"guest_crown", "1:3 2:03 3:23 4:3 5:2"},
    {"common_wings", "1:23 2:2 3:03 4:1 5:03 6:3 7:3"},
    {"common_hat", "1:1"},
    {"common_cappa", "1:3 2:3"},
    {"common_mask", "1:3 2:1 3:0 4:0 5:1 6:3 7:1 8:02 9:0 10:0"},
    {"common_socks", "1:3 2:2 3:0 4:1 5:3 6:1"},
    {"posy_socks", "1:0 2:1 3:1 4:2 5:3 6:03 7:0"},
    {"guest_socks", "1:3 2:3 3:3 4:2 5:0"},
};

void applyThemeScores(RowsByKey& rows) {
    for (const ThemeScores& category : kThemeScores) {
        for (const std::string& entry : splitText(category.scores, ' ')) {
            // Each entry needs its item number before the colon: the first part completes the row
            // key and the last part holds the themes.
            std::vector<std::string> itemAndThemes = splitText(entry, ':');
            ScrollItemsConfig* row =
                rowToChange(rows, std::string(category.category) + "_" + itemAndThemes[0]);
            // Read one character at a time, so "03" means themes 0 and 3, not the number 3: "9:03"
            // sets themeScores[0] and themeScores[3] of common_acc_9 to 1.
            for (char theme : itemAndThemes.back()) {
                // The row may be null when the key was not found. The range test keeps the index
                // below within 0 to 3, so a stray character is skipped instead of writing
                // elsewhere.
                if (row != nullptr && theme >= '0' && theme <= '3') {
                    row->themeScores[theme - '0'] = 1;
                }
            }
        }
    }
}

// The four adders use different categories, so their order among themselves does not matter. The
// locks and scores change rows by key and have to come after them; they write different fields and
// could trade places.
RowsByKey buildRows() {
    RowsByKey rows;
    addDressUpPieces(rows);
    addGuestDresses(rows);
    addPictures(rows);
    addCharacters(rows);
    applyLocks(rows);
    applyThemeScores(rows);
    return rows;
}

} // namespace

// Rows are entered in the map's order, by key as text and not by number: common_acc_10 comes
// before common_acc_2. The callback ignores its argument and builds the whole map anew each time
// it runs.
void ScrollItemsConfig::InitData() {
    ItemTable::load([](const std::string&) {
        // The temporary map lives until the loop ends and nothing else refers to it, so its rows
        // can be moved out; the keys are const, but each row carries its own copy.
        for (auto& entry : buildRows()) {
            ItemTable::enter(std::move(entry.second));
        }
    });
}
