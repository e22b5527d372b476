/*
 * Checks how a category's count text and icon prefix become the items of its menu, and which table
 * rows carry flags. The CategoryMenuItems tests build a category by hand, so no table or language
 * takes part. The CategoryMenu tests choose a language first and then read the shipped rows
 * through ConfigDataTemplate.
 */
#include "tables/ConfigDataTemplate.h"
#include "tables/ScrollCategoryConfig.h"
#include "tests/tables/TableFixture.h"

namespace {

using CategoryMenu = TableFixture;

TEST(CategoryMenuItems, CountEndingInPlusOneAddsTheCancelItem) {
    ScrollCategoryConfig category;
    // 21 numbered items plus the cancel item make 22. Cancel comes first as number 0, so index and
    // number agree, and item 21 pads its number to three digits for "021.png".
    category.count = "21+1";
    category.iconPrefix = "game/03_minigame/p003/icon/deco/";
    std::vector<ScrollCategoryItem> items = category.menuItems();
    ASSERT_EQ(items.size(), 22u);
    EXPECT_EQ(items.front().number, 0);
    EXPECT_EQ(items.front().icon, "game/01_common/ui/cancel.png");
    EXPECT_EQ(items[1].icon, "game/03_minigame/p003/icon/deco/001.png");
    EXPECT_EQ(items.back().number, 21);
    EXPECT_EQ(items.back().icon, "game/03_minigame/p003/icon/deco/021.png");
}

TEST(CategoryMenuItems, CountsWithoutItemsGiveNone) {
    for (const char* count : {"0", "", "-3", "none"}) {
        ScrollCategoryConfig category;
        category.count = count;
        EXPECT_TRUE(category.menuItems().empty()) << count;
    }
    ScrollCategoryConfig onlyCancel;
    // With zero numbered items the "+1" still counts, which leaves the cancel item alone.
    onlyCancel.count = "0+1";
    ASSERT_EQ(onlyCancel.menuItems().size(), 1u);
    EXPECT_EQ(onlyCancel.menuItems()[0].icon, "game/01_common/ui/cancel.png");
}

TEST_F(CategoryMenu, TableCategoriesGiveTheirMenus) {
    useLanguage(kChinese);
    std::vector<ScrollCategoryItem> stamps =
        ConfigDataTemplate<ScrollCategoryConfig>::Tem("p011_stamp")->menuItems();
    ASSERT_EQ(stamps.size(), 21u);
    EXPECT_EQ(stamps[0].icon, "game/01_common/ui/cancel.png");
    EXPECT_EQ(stamps[20].icon, "game/03_minigame/p011/icon/stamp/020.png");
    std::vector<ScrollCategoryItem> hats =
        ConfigDataTemplate<ScrollCategoryConfig>::Tem("common_hat")->menuItems();
    // A count without "+1" has no cancel item, so the first number is 1.
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(hats[0].number, 1);
    EXPECT_EQ(hats[0].icon, "game/03_minigame/p001/ui/common_icon/hat/001.png");
    EXPECT_TRUE(ConfigDataTemplate<ScrollCategoryConfig>::Tem("hair")->menuItems().empty());
}

TEST_F(CategoryMenu, FlagsBelongToTheirFewCategories) {
    useLanguage(kChinese);
    // The loop reads mapdata directly, so the rows must be loaded beforehand.
    ScrollCategoryConfig::InitData();
    std::set<std::string> multiSelect, removeOnDrag;
    for (const auto& [key, row] : ConfigDataTemplate<ScrollCategoryConfig>::mapdata) {
        if (row->multiSelect) {
            multiSelect.insert(key);
        }
        if (row->removeOnDrag) {
            removeOnDrag.insert(key);
        }
        EXPECT_FLOAT_EQ(row->extraValue, 30) << key;
    }
    EXPECT_EQ(multiSelect,
              (std::set<std::string>{"p003_role", "p005_particle", "p005_npc", "p011_role"}));
    EXPECT_EQ(removeOnDrag, (std::set<std::string>{"common_eat"}));
}

} // namespace
