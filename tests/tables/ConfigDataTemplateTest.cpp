/*
 * Tests the table template's loading, lookups, grouping and release with a small table that counts
 * its own builds. A lookup or an explicit load makes the template call the row type's InitData,
 * whose callback fills the table for a language name. Because the template's state is static,
 * SetUp forgets the table and zeroes the counters before each test. The texts tell which language
 * block was entered and whether a repeated key replaced the first row.
 */
#include "tables/ConfigDataTemplate.h"
#include "tests/tables/TableFixture.h"

#include <string>
#include <vector>

namespace {

// A table of the shape the generated tables have: a Chinese block and another block, and one
// key entered twice so that the first entry must win.
struct CountedRow {
    std::string key;
    std::string text;

    // Counts runs of the fill callback, not calls of InitData, so a load that the template skips
    // leaves it unchanged.
    inline static int builds = 0;
    inline static std::vector<std::string> buildLanguages;

    static void InitData();
};

using CountedTable = ConfigDataTemplate<CountedRow>;

void CountedRow::InitData() {
    CountedTable::load([](const std::string& languageName) {
        ++builds;
        buildLanguages.push_back(languageName);
        std::string block = isChineseLanguageName(languageName) ? "zh" : "other";
        // "CommonX:001" shares its first letters with the group "Common" but not the colon, and
        // "P001:001:extra" extends a key that is itself a row. The last key repeats the second.
        for (const char* key : {"Common:button", "Common:001", "Common:Homepage", "CommonX:001",
                                "P001:001", "P001:001:extra", "Common:001"}) {
            // A key already in the table gets the suffix "-late", so a second entry that replaced
            // the first would show in the text.
            CountedTable::enter({key, block + (CountedTable::mapdata.count(key) ? "-late" : "")});
        }
    });
}

class TableTemplate : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Without this the rows and the loaded language of the previous test would remain, and the
        // build counts would depend on the order of the tests.
        forgetTable<CountedRow>();
        CountedRow::builds = 0;
        CountedRow::buildLanguages.clear();
    }

    static std::vector<std::string> keysOf(const std::vector<CountedRow*>& rows) {
        std::vector<std::string> keys;
        for (const CountedRow* row : rows) {
            keys.push_back(row->key);
        }
        return keys;
    }
};

TEST_F(TableTemplate, FirstLookupLoadsForTheCurrentLanguage) {
    useLanguage(kChinese);
    // Choosing a language builds nothing by itself; the lookup below does.
    EXPECT_EQ(CountedRow::builds, 0);
    ASSERT_NE(CountedTable::Tem("Common:button"), nullptr);
    EXPECT_EQ(CountedRow::builds, 1);
    EXPECT_TRUE(CountedTable::isInstance);
    EXPECT_EQ(CountedTable::lastLoadLanguage, "Chinese");
    EXPECT_EQ(CountedTable::Tem("Common:button")->text, "zh");
}

TEST_F(TableTemplate, LanguageChangeRebuildsOnceOnNextUse) {
    useLanguage(kChinese);
    CountedTable::Tem("Common:button");
    CountedTable::Tem("P001:001");
    useLanguage(kEnglish);
    EXPECT_EQ(CountedRow::builds, 1) << "a table nobody uses stays stale";
    EXPECT_EQ(CountedTable::Tem("Common:button")->text, "other");
    CountedTable::Lis("Common");
    CountedTable::Tem("P001:001");
    // Three uses after the change cause one rebuild between them, which with the first load makes
    // two.
    EXPECT_EQ(CountedRow::builds, 2);
    EXPECT_EQ(CountedRow::buildLanguages, (std::vector<std::string>{"Chinese", "English"}));
}

// English and French both fill the "other" block, yet the table is built again: what decides is
// the language name, not the content it leads to.
TEST_F(TableTemplate, NamesOfTheSameBlockStillRebuild) {
    useLanguage(kEnglish);
    CountedTable::Tem("Common:button");
    useLanguage(kFrench);
    EXPECT_EQ(CountedTable::Tem("Common:button")->text, "other");
    EXPECT_EQ(CountedRow::builds, 2);
}

// The reverse case: two different indices share the name "Default", so the table still counts as
// current.
TEST_F(TableTemplate, IndicesWithTheSameNameDoNotRebuild) {
    useLanguage(kDutch);
    CountedTable::Tem("Common:button");
    useLanguage(13);
    CountedTable::Tem("Common:button");
    EXPECT_EQ(CountedRow::builds, 1);
    EXPECT_EQ(CountedTable::lastLoadLanguage, "Default");
}

// Asking for an absent key must not insert it, as indexing a std::map would. The second lookup
// would find a row left by the first.
TEST_F(TableTemplate, MissingKeyGivesNullAndLeavesTheTableAsItWas) {
    CountedTable::Tem("Common:button");
    size_t rows = CountedTable::mapdata.size();
    EXPECT_EQ(CountedTable::Tem("P003:014"), nullptr);
    EXPECT_EQ(CountedTable::Tem("P003:014"), nullptr);
    EXPECT_EQ(CountedTable::mapdata.size(), rows);
    EXPECT_EQ(CountedTable::mapdata.count("P003:014"), 0u);
}

TEST_F(TableTemplate, KeyEnteredTwiceKeepsTheFirstRow) {
    EXPECT_EQ(CountedTable::Tem("Common:001")->text, "other");
    // Seven entries were made with six different keys.
    EXPECT_EQ(CountedTable::mapdata.size(), 6u);
}

TEST_F(TableTemplate, ListGivesTheGroupInByteWiseKeyOrder) {
    // Bytes compare as digits, then capitals, then small letters, so "0" comes before "H" and "H"
    // before "b". "CommonX:001" is absent because a group name has to end at a colon or at the end
    // of the key; for the same reason "Comm" finds nothing.
    std::vector<std::string> common = {"Common:001", "Common:Homepage", "Common:button"};
    EXPECT_EQ(keysOf(CountedTable::Lis("Common")), common);
    EXPECT_EQ(keysOf(CountedTable::Lis("Common:")), common);
    EXPECT_EQ(keysOf(CountedTable::Lis("P001:001")),
              (std::vector<std::string>{"P001:001", "P001:001:extra"}));
    EXPECT_TRUE(CountedTable::Lis("").empty());
    EXPECT_TRUE(CountedTable::Lis("Comm").empty());
}

// The result is a reference to one buffer, so a caller that needs a list beyond the next Lis call
// has to copy it. Here `first` ends up showing the second group.
TEST_F(TableTemplate, ListRefillsOneSharedBuffer) {
    std::vector<CountedRow*>& first = CountedTable::Lis("Common");
    std::vector<CountedRow*>& second = CountedTable::Lis("CommonX");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(keysOf(first), (std::vector<std::string>{"CommonX:001"}));
}

// Release empties the rows and the list buffer but leaves the marks of a finished load. An empty
// table with isInstance set is therefore a possible state, and isInstance alone does not prove
// that rows exist.
TEST_F(TableTemplate, ReleaseDestroysRowsButKeepsTheLoadedLanguage) {
    useLanguage(kChinese);
    CountedTable::Lis("Common");
    CountedTable::Release();
    EXPECT_TRUE(CountedTable::mapdata.empty());
    EXPECT_TRUE(CountedTable::arr.empty());
    EXPECT_TRUE(CountedTable::isInstance);
    EXPECT_EQ(CountedTable::lastLoadLanguage, "Chinese");
}

} // namespace
