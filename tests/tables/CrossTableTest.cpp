/*
 * Checks that the game's tables agree with each other: items with categories, models and dress
 * rows, and dialogues with sounds and models. Tables are joined by their text keys, so a wrong key
 * would show up only as a null lookup at run time. Tests that walk a whole table call its InitData
 * first, because reading mapdata directly does not load anything, whereas a Tem lookup does. The
 * exact counts pin the data, so adding or removing rows means changing them here.
 */
#include "tables/AnimeTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/DressConfig.h"
#include "tables/ModelConfig.h"
#include "tables/ScrollCategoryConfig.h"
#include "tables/ScrollItemsConfig.h"
#include "tables/SoundTemplate.h"
#include "tables/TableText.h"
#include "tests/tables/TableFixture.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {

using Items = ConfigDataTemplate<ScrollItemsConfig>;
using Categories = ConfigDataTemplate<ScrollCategoryConfig>;

// Item numbers of each category, from the item keys "<category>_<number>".
std::map<std::string, std::set<int>> itemNumbersByCategory() {
    // The loop below reads mapdata directly, so the table has to be loaded for the current
    // language first.
    ScrollItemsConfig::InitData();
    std::map<std::string, std::set<int>> numbers;
    for (const auto& [key, item] : Items::mapdata) {
        // The last underscore is the separator, since a category can contain one itself:
        // "posy_hair_12" is number 12 of "posy_hair".
        size_t underscore = key.rfind('_');
        numbers[key.substr(0, underscore)].insert(std::atoi(key.c_str() + underscore + 1));
    }
    return numbers;
}

class CrossTable : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Chosen after the base SetUp, so the tests read the Chinese block unless they switch the
        // language themselves.
        useLanguage(kChinese);
    }
};

TEST_F(CrossTable, ItemTableHas400RowsIn47Categories) {
    std::map<std::string, std::set<int>> numbers = itemNumbersByCategory();
    EXPECT_EQ(Items::mapdata.size(), 400u);
    EXPECT_EQ(numbers.size(), 47u);
    ScrollCategoryConfig::InitData();
    // There are 20 more category rows than categories with items;
    // CategoriesCountingZeroHaveNoItems accounts for them.
    EXPECT_EQ(Categories::mapdata.size(), 67u);
}

// A menu shows the items 1 to the count; item 0 exists only as a dress-up category's empty item,
// and numbers above 100 are the guests' hidden default dresses.
TEST_F(CrossTable, EveryItemCategoryHasACategoryRowWithAMatchingCount) {
    for (const auto& [category, numbers] : itemNumbersByCategory()) {
        const ScrollCategoryConfig* row = Categories::Tem(category);
        ASSERT_NE(row, nullptr) << category;
        // The count is text and may hold a "+"; atoi stops there, so "10+2" would be read as 10.
        int count = std::atoi(row->count.c_str());
        std::set<int> shown;
        for (int number : numbers) {
            if (number >= 1 && number <= 100) {
                shown.insert(number);
            }
        }
        // Together the two checks prove that the numbers run from 1 to the count without a gap: 1,
        // 2 and 4 would match a count of 3 in size, but their largest is 4.
        EXPECT_EQ(shown.size(), static_cast<size_t>(count)) << category;
        EXPECT_EQ(*shown.rbegin(), count) << category;
        // A category with an item 0 has nothing to drag for it, and its count is a plain number
        // without "+".
        if (numbers.count(0) != 0) {
            EXPECT_TRUE(Items::Tem(category + "_0")->dragFile.empty()) << category;
            EXPECT_EQ(row->count.find('+'), std::string::npos) << category;
        }
    }
}

TEST_F(CrossTable, CategoriesCountingZeroHaveNoItems) {
    std::map<std::string, std::set<int>> numbers = itemNumbersByCategory();
    ScrollCategoryConfig::InitData();
    int empty = 0;
    for (const auto& [key, category] : Categories::mapdata) {
        // Compared as text, so only a plain "0" marks an empty category. The other rows must have
        // at least one item, which checks the link in both directions.
        if (category->count == "0") {
            ++empty;
            EXPECT_EQ(numbers.count(key), 0u) << key;
        } else {
            EXPECT_EQ(numbers.count(key), 1u) << key;
        }
    }
    EXPECT_EQ(empty, 67 - 47);
}

TEST_F(CrossTable, EveryModelKeyIsACharacter) {
    ScrollItemsConfig::InitData();
    int characterItems = 0;
    for (const auto& [key, item] : Items::mapdata) {
        // Either sign selects the item, so both must be present: a model key on another kind of
        // node fails the first check, and a character node whose key has no model fails the
        // second.
        if (item->nodeKind == 2 || !item->modelKey.empty()) {
            ++characterItems;
            EXPECT_EQ(item->nodeKind, 2) << key;
            EXPECT_NE(ConfigDataTemplate<ModelConfig>::Tem(item->modelKey), nullptr) << key;
        }
    }
    // 54 items in all; the sum also notices a character item that lost both signs and was passed
    // over by the loop.
    EXPECT_EQ(characterItems, 6 + 16 + 16 + 16);
}

// Dress-up pieces are the images dragged onto a character: no picture of their own to place.
TEST_F(CrossTable, EveryDressUpCategoryHasADressRowAndBack) {
    std::set<std::string> dressUp;
    ScrollItemsConfig::InitData();
    for (const auto& [key, item] : Items::mapdata) {
        // All three conditions are needed: a plain node, no picture of its own, and an image to
        // drag. The category is then cut from the key at the last underscore.
        if (item->nodeKind == 0 && item->pictureFile.empty() && !item->dragFile.empty()) {
            dressUp.insert(key.substr(0, key.rfind('_')));
        }
    }
    DressConfig::InitData();
    std::set<std::string> dressRows;
    for (const auto& [key, row] : ConfigDataTemplate<DressConfig>::mapdata) {
        dressRows.insert(key);
    }
    // Comparing the sets finds a missing dress row as well as a dress row without items.
    EXPECT_EQ(dressUp, dressRows);
    EXPECT_EQ(dressRows.size(), 18u);
}

TEST_F(CrossTable, DressListsHoldOneEntryPerSlot) {
    DressConfig::InitData();
    for (const auto& [key, row] : ConfigDataTemplate<DressConfig>::mapdata) {
        auto entries = [](const std::string& list) {
            // An empty list counts as zero entries here, whatever splitText makes of an empty
            // text.
            return list.empty() ? 0 : splitText(list, '#').size();
        };
        // The slot names set the length that the parallel lists must have, because an entry
        // belongs to the slot at the same position.
        size_t slots = entries(row->slotNames);
        EXPECT_EQ(entries(row->attachmentNames), slots) << key;
        EXPECT_EQ(entries(row->defaultFiles), slots) << key;
        EXPECT_EQ(entries(row->itemFileFormats), slots) << key;
        // The guests' row holds two flags per slot, so three slots would need six flags; the other
        // rows hold one.
        EXPECT_EQ(entries(row->attachmentFlags), key == "guest_dress" ? 2 * slots : slots) << key;
        // Both sides are truth values: the prefix is empty in all rows but "posy_hair", where it
        // must be filled.
        EXPECT_EQ(row->skinPrefix.empty(), key != "posy_hair") << key;
    }
}

TEST_F(CrossTable, EveryDialogueVoiceIsASoundAndEveryGuestACharacter) {
    for (int language : {kChinese, kEnglish}) {
        // The table is loaded again after the switch, so the voices and guests of both language
        // blocks are checked, not one block twice.
        useLanguage(language);
        AnimeTemplate::InitData();
        ASSERT_EQ(ConfigDataTemplate<AnimeTemplate>::mapdata.size(), 18u);
        for (const auto& [key, row] : ConfigDataTemplate<AnimeTemplate>::mapdata) {
            EXPECT_NE(ConfigDataTemplate<SoundTemplate>::Tem(row->mascotVoice), nullptr) << key;
            EXPECT_NE(ConfigDataTemplate<SoundTemplate>::Tem(row->guestVoice), nullptr) << key;
            const ModelConfig* guest = ConfigDataTemplate<ModelConfig>::Tem(row->guestModel);
            ASSERT_NE(guest, nullptr) << key;
            // A dialogue guest has to be a person, and the next check keeps "posy" out of that
            // role.
            EXPECT_FALSE(guest->isAnimal) << key;
            EXPECT_NE(row->guestModel, "posy") << key;
        }
    }
}

TEST_F(CrossTable, CharacterTableHoldsPeopleAndPets) {
    ModelConfig::InitData();
    int pets = 0;
    for (const auto& [key, row] : ConfigDataTemplate<ModelConfig>::mapdata) {
        pets += row->isAnimal ? 1 : 0;
        // Holds in both directions: an animal has no portrait, and a row that is not an animal has
        // one.
        EXPECT_EQ(row->portraitFile.empty(), row->isAnimal) << key;
    }
    EXPECT_EQ(ConfigDataTemplate<ModelConfig>::mapdata.size(), 17u);
    // With 17 rows in all, 7 are people.
    EXPECT_EQ(pets, 10);
}

TEST_F(CrossTable, LocksAndScoresBelongToTheirItems) {
    ScrollItemsConfig::InitData();
    std::map<int, int> perLock;
    for (const auto& [key, item] : Items::mapdata) {
        ++perLock[item->lockKind];
        // Lock kind 3 needs a positive number as its parameter; the other kinds keep the text "0",
        // not an empty one.
        if (item->lockKind == 3) {
            EXPECT_GT(std::atoi(item->lockParam.c_str()), 0) << key;
        } else {
            EXPECT_EQ(item->lockParam, "0") << key;
        }
        // Scores count as present when one of the four differs from zero. Such an item must be a
        // plain node without a picture, though an item of that form may have no scores.
        bool scores = item->themeScores != std::array<int, 4>{};
        if (scores) {
            EXPECT_TRUE(item->pictureFile.empty() && item->nodeKind == 0) << key;
        }
    }
    // The unlocked kind 0 is left with 321 items. Comparing whole maps also fails on a lock kind
    // that is not listed, such as 1 or 2.
    EXPECT_EQ(perLock, (std::map<int, int>{{0, 400 - 73 - 4 - 2}, {3, 73}, {4, 4}, {5, 2}}));
}

TEST_F(CrossTable, DressEntriesFollowTheirSlot) {
    const DressConfig* dress = ConfigDataTemplate<DressConfig>::Tem("common_dress");
    ASSERT_NE(dress, nullptr);
    auto entry = [](const std::string& list, size_t index) {
        // A position past the end throws and fails the test instead of reading outside the list.
        return splitText(list, '#').at(index);
    };
    EXPECT_EQ(entry(dress->slotNames, 1), "armlq");
    EXPECT_EQ(entry(dress->attachmentNames, 1), "posy/dress/armlq/clothes000");
    EXPECT_EQ(entry(dress->defaultFiles, 1), "common/dress/armlq/clothes000.png");
    // The format takes the item number padded to three digits, so item 12 of this slot is
    // "common/dress/armlq/cloth012_armlq.png".
    EXPECT_EQ(entry(dress->itemFileFormats, 1), "common/dress/armlq/cloth%03i_armlq.png");
    // A second position, further down the list, shows that the order holds beyond the first slots.
    EXPECT_EQ(entry(dress->itemFileFormats, 7), "common/dress/skirtdi/cloth%03i_skirtdi.png");
}

} // namespace
