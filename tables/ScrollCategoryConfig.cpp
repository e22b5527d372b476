/*
 * Fills the table of menu categories from a fixed array and works out which items a category's
 * menu shows. Loading turns each array entry into one ScrollCategoryConfig and hands it to the
 * shared config table in array order; a filled row can then be asked for its items. That list is
 * not stored but rebuilt on each call from the row's count text and icon prefix. The counts here
 * and the item rows built in tables/ScrollItemsConfig.cpp describe the same items, so they have to
 * be changed together.
 */
#include "tables/ScrollCategoryConfig.h"

#include "tables/ConfigDataTemplate.h"
#include "tables/TableText.h"

#include <cstdlib>

namespace {

using CategoryTable = ConfigDataTemplate<ScrollCategoryConfig>;

// Item 0 takes this one picture in whichever category shows it, so the menu needs no 000.png in
// the icon folders.
const char* const kCancelIcon = "game/01_common/ui/cancel.png";
// Copied into the extraValue of each row. It is not a column of kRows, so a category with a value
// of its own would first need a new column.
const float kExtraValue = 30;

// One line of kRows. The lines are filled by position, and the three flags stand side by side: two
// of them swapped would still compile.
struct CategoryRow {
    const char* key;
    const char* label;
    // The leading number has to match the highest item the menu may show. guest_dress says 6
    // although it also has rows 101 to 104, and p011_role says 17 because its 16 characters start
    // at item 2. "0" means no items.
    const char* count;
    // Set for p003_role, p005_particle, p005_npc and p011_role, which all set clickCancel as well.
    bool multiSelect;
    bool clickCancel;
    bool removeOnDrag;
    // Empty where a category has no icon here. It must not be null, because InitData assigns it to
    // a std::string.
    const char* categoryIcon;
    // Joined to the number without a separator, so a folder needs its closing slash. It is left
    // empty only in rows whose count is "0"; with items, the icon would become a bare "001.png".
    const char* iconPrefix;
};

// The first eight rows are the dress-up scenes' category column: no items of their own.
const CategoryRow kRows[] = {
    {"acc", "项链", "0", false, true, false, "game/03_minigame/p001/ui/acc.png", ""},
    {"hair", "头发", "0", false, false, false, "game/03_minigame/p001/ui/hair.png", ""},
    {"dress", "裙子", "0", false, false, false, "game/03_minigame/p001/ui/dress.png", ""},
    {"socks", "袜子", "0", false, true, false, "game/03_minigame/p001/ui/socks.png", ""},
    {"shoes", "鞋子", "0", false, true, false, "game/03_minigame/p001/ui/shoes.png", ""},
    {"mask", "面具", "0", false, true, false, "game/03_minigame/p001/ui/mask.png", ""},
    {"wings", "翅膀(翅膀、帽子、披肩)", "0", false, true, false,
     "game/03_minigame/p001/ui/wings.png", ""},
    {"crown", "皇冠", "0", false, true, false, "game/03_minigame/p001/ui/crown.png", ""},
    {"common_acc", "公用项链", "10", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/acc/"},
    {"common_hair", "公用头发", "0", false, false, false, "", ""},
    {"common_dress", "公用裙子", "8", false, false, false, "",
     "game/03_minigame/p001/ui/common_icon/dress/"},
    {"common_socks", "公用袜子", "6", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/socks/"},
    {"common_shoes", "公用鞋子", "8", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/shoes/"},
    {"common_mask", "公用面具", "10", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/mask/"},
    {"common_wings", "公用翅膀", "7", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/wings/"},
    {"common_crown", "公用皇冠", "8", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/crown/"},
    {"common_cappa", "公用披肩", "2", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/cappa/"},
    {"common_hat", "公用帽子", "1", false, true, false, "",
     "game/03_minigame/p001/ui/common_icon/hat/"},
    {"posy_acc", "蜜糖项链", "0", false, true, false, "", "game/03_minigame/p001/ui/icon/acc/"},
    {"posy_hair", "蜜糖头发", "15", false, false, false, "", "game/03_minigame/p001/ui/icon/hair/"},
    {"posy_dress", "蜜糖裙子", "10", false, false, false, "",
     "game/03_minigame/p001/ui/icon/dress/"},
    {"posy_socks", "蜜糖袜子", "7", false, true, false, "", "game/03_minigame/p001/ui/icon/socks/"},
    {"posy_shoes", "蜜糖鞋子", "9", false, true, false, "", "game/03_minigame/p001/ui/icon/shoes/"},
    {"posy_mask", "蜜糖面具", "0", false, true, false, "", "game/03_minigame/p001/ui/icon/mask/"},
    {"posy_wings", "蜜糖翅膀", "0", false, true, false, "", "game/03_minigame/p001/ui/icon/wings/"},
    {"posy_crown", "蜜糖皇冠", "7", false, true, false, "", "game/03_minigame/p001/ui/icon/crown/"},
    {"posy_cappa", "蜜糖披肩", "0", false, true, false, "", ""},
    {"posy_hat", "蜜糖帽子", "0", false, true, false, "", ""},
    {"guest_acc", "蜜糖项链", "0", false, true, false, "",
     "game/03_minigame/p001/ui/guest_icon/acc/"},
    {"guest_hair", "客人头发", "0", false, false, false, "",
     "game/03_minigame/p001/ui/guest_icon/hair/"},
    {"guest_dress", "客人裙子", "6", false, false, false, "",
     "game/03_minigame/p001/ui/guest_icon/dress/"},
    {"guest_socks", "客人袜子", "5", false, true, false, "",
     "game/03_minigame/p001/ui/guest_icon/socks/"},
    {"guest_shoes", "客人鞋子", "6", false, true, false, "",
     "game/03_minigame/p001/ui/guest_icon/shoes/"},
    {"guest_mask", "客人面具", "0", false, true, false, "",
     "game/03_minigame/p001/ui/guest_icon/mask/"},
    {"guest_wings", "客人翅膀", "0", false, true, false, "",
     "game/03_minigame/p001/ui/guest_icon/wings/"},
    {"guest_crown", "客人皇冠", "5", false, true, false, "",
     "game/03_minigame/p001/ui/guest_icon/crown/"},
    {"guest_cappa", "客人披肩", "0", false, true, false, "", ""},
    {"guest_hat", "客人表情", "0", false, true, false, "", ""},
    {"beauty_face", "p003美美鬼脸", "7", false, false, false,
     "game/03_minigame/p003/icon/beauty_face.png", "game/03_minigame/p003/icon/beauty_face/"},
    {"funny_face", "p003鬼脸图案", "7", false, false, false,
     "game/03_minigame/p003/icon/funny_face.png", "game/03_minigame/p003/icon/funny_face/"},
    {"p003_deco", "p003鬼脸装饰", "21+1", false, false, false,
     "game/03_minigame/p003/icon/deco.png", "game/03_minigame/p003/icon/deco/"},
    {"p003_role", "p003角色选择", "6", true, true, false, "", "game/03_minigame/p003/icon/role/"},
    {"p005_bed", "房间装饰床", "5", false, true, false, "game/03_minigame/p005/icon/bed.png",
     "game/03_minigame/p005/icon/bed/"},
    {"p005_sofa", "房间装饰沙发", "5", false, true, false, "game/03_minigame/p005/icon/sofa.png",
     "game/03_minigame/p005/icon/sofa/"},
    {"p005_window", "房间装饰窗户", "5", false, true, false,
     "game/03_minigame/p005/icon/window.png", "game/03_minigame/p005/icon/window/"},
    {"p005_carpet", "房间装饰地毯", "5", false, true, false,
     "game/03_minigame/p005/icon/carpet.png", "game/03_minigame/p005/icon/carpet/"},
    {"p005_mirror", "房间装饰镜子", "5", false, true, false,
     "game/03_minigame/p005/icon/mirror.png", "game/03_minigame/p005/icon/mirror/"},
    {"p005_bg", "房间装饰背景", "6", false, false, false, "game/03_minigame/p005/icon/bg.png",
     "game/03_minigame/p005/icon/bg/"},
    {"p005_toys", "房间装饰娃娃", "6", false, true, false, "game/03_minigame/p005/icon/toys.png",
     "game/03_minigame/p005/icon/toys/"},
    {"p005_light", "房间装饰灯", "5", false, true, false, "game/03_minigame/p005/icon/light.png",
     "game/03_minigame/p005/icon/light/"},
    {"p005_particle", "房间装饰粒子", "4", true, true, false,
     "game/03_minigame/p005/icon/particle.png", "game/03_minigame/p005/icon/particle/"},
    {"p005_npc", "装饰房间的客人和宠物", "16", true, true, false,
     "game/03_minigame/p005/icon/npc.png", "game/03_minigame/p005/icon/npc/"},
    {"p006_muju", "松饼制作的模具", "6", false, false, false, "",
     "game/03_minigame/p006/icon/muju/"},
    {"p006_deco", "松饼制作的小装饰", "17+1", false, false, false, "",
     "game/03_minigame/p006/icon/deco/"},
    {"p009_anklet", "脚链", "8", false, true, false, "game/03_minigame/p009/anklet.png",
     "game/03_minigame/p009/anklet_icon/"},
    {"p009_nail", "指甲", "10", false, true, false, "game/03_minigame/p009/nail.png",
     "game/03_minigame/p009/nail_icon/"},
    {"p011_role", "选角色", "17", true, true, false, "game/03_minigame/p011/icon/guest.png",
     "game/03_minigame/p011/icon/role/"},
    {"p011_face_posy", "蜜糖表情", "5", false, true, false, "game/03_minigame/p011/icon/posy.png",
     "game/03_minigame/p011/icon/posyface/"},
    {"p011_face_guest", "客人表情", "5", false, true, false, "game/03_minigame/p011/icon/guest.png",
     "game/03_minigame/p011/icon/guestface/"},
    {"p011_face_pet", "宠物表情", "4", false, true, false, "game/03_minigame/p011/icon/pets.png",
     "game/03_minigame/p011/icon/petsface/"},
    {"p011_frame", "相框", "7", false, false, false, "game/03_minigame/p011/icon/frame.png",
     "game/03_minigame/p011/icon/frame/"},
    {"p011_stamp", "贴纸", "20+1", false, false, false, "game/03_minigame/p011/icon/stamp.png",
     "game/03_minigame/p011/icon/stamp/"},
    {"p007_candy", "糖果碎", "8", false, false, false, "game/03_minigame/p007/icon/candy.png",
     "game/03_minigame/p007/icon/candy/"},
    {"p007_deco", "装饰", "16", false, false, false, "game/03_minigame/p007/icon/deco.png",
     "game/03_minigame/p007/icon/deco/"},
    {"p007_flag", "人偶旗", "7", false, false, false, "game/03_minigame/p007/icon/flag.png",
     "game/03_minigame/p007/icon/flag/"},
    {"p007_cup", "底座", "9", false, false, false, "game/03_minigame/p007/icon/cup.png",
     "game/03_minigame/p007/icon/cup/"},
    {"common_eat", "吃东西的人和动物", "16", false, false, true, "game/03_minigame/eat/ui/001.png",
     "game/03_minigame/eat/ui/"},
};

// Looks at the last two characters only: "17+1" asks for the cancel item, while "17", "17+10" and
// an empty text do not.
bool endsWithCancelItem(const std::string& count) {
    // The length test has to come first. On a shorter text size() - 2 would wrap round to a huge
    // position and compare would throw std::out_of_range.
    return count.size() >= 2 && count.compare(count.size() - 2, 2, "+1") == 0;
}

} // namespace

// Uses only this row's count and iconPrefix, not the table. For p006_deco, count "17+1", it
// returns 18 items: 0 with the cancel picture, then 1 to 17 with 001.png to 017.png from the deco
// folder.
std::vector<ScrollCategoryItem> ScrollCategoryConfig::menuItems() const {
    std::vector<ScrollCategoryItem> items;
    // atoi stops at the plus sign, so "21+1" gives 21 and the suffix is not added to it. A text
    // without digits gives 0, and the loop then adds no numbered item.
    int last = std::atoi(count.c_str());
    // The suffix only moves the start from 1 to 0; the end is the count itself, inclusive. For "0"
    // the start is already past the end and the list stays empty.
    for (int number = endsWithCancelItem(count) ? 0 : 1; number <= last; ++number) {
        items.push_back(
            {number, number == 0 ? kCancelIcon : iconPrefix + threeDigits(number) + ".png"});
    }
    return items;
}

// The callback ignores its string argument, so it enters the same rows whatever it is called with.
// kRows has static lifetime, which is why the lambda needs no capture.
void ScrollCategoryConfig::InitData() {
    CategoryTable::load([](const std::string&) {
        for (const CategoryRow& source : kRows) {
            // A new object for each line, because the one before has been moved from. A field not
            // assigned below silently keeps its default from the header.
            ScrollCategoryConfig row;
            row.key = source.key;
            row.label = source.label;
            row.count = source.count;
            row.multiSelect = source.multiSelect;
            row.clickCancel = source.clickCancel;
            row.removeOnDrag = source.removeOnDrag;
            row.categoryIcon = source.categoryIcon;
            row.iconPrefix = source.iconPrefix;
            row.extraValue = kExtraValue;
            // The row is given away here and must not be read afterwards. kRows itself is
            // untouched, since the assignments above copied its texts.
            CategoryTable::enter(std::move(row));
        }
    });
}
