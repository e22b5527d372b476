/*
 * Pins the contents of the sound table: files, play modes, delays, loops and the lists of excluded
 * keys. SoundRows loads the table for Chinese before each test, and the tests then look up single
 * rows or walk the whole of mapdata. The table is static state shared by the tests, so the ones
 * that switch language rely on the next SetUp to choose Chinese again. The fixed totals have to
 * change together with the data, since a single added row alters several of them.
 */
#include "tables/SoundTemplate.h"

#include "tables/ConfigDataTemplate.h"
#include "tables/TableText.h"
#include "tests/tables/TableFixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

using SoundTable = ConfigDataTemplate<SoundTemplate>;

class SoundRows : public TableFixture {
protected:
    // The language is set between the base set-up and the load because the table remembers which
    // language it was loaded for. Tests that walk mapdata do no loading of their own and depend on
    // this call.
    void SetUp() override {
        TableFixture::SetUp();
        useLanguage(kChinese);
        SoundTemplate::InitData();
    }

    // A missing key records a failure and yields a default row instead of dereferencing null, so
    // the remaining cases of a loop still run. The fallback is static because the function returns
    // a reference that must outlive the call.
    static const SoundTemplate& row(const std::string& key) {
        static const SoundTemplate missing;
        const SoundTemplate* found = SoundTable::Tem(key);
        EXPECT_NE(found, nullptr) << key;
        return found != nullptr ? *found : missing;
    }
};

// One expected row. Several files are joined with ':' and several excluded keys with ','. Volume
// has no field here because the loop expects 1.0 for every case.
struct SoundCase {
    const char* key;
    const char* files;
    const char* playMode;
    float delay;
    float duration;
    bool loop;
    const char* exclusiveKeys;
};

TEST_F(SoundRows, RepresentativeRows) {
    const SoundCase cases[] = {
        {"Common:button", "sound/button.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"Common:Homepage", "sound/homepage.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"Common:popup", "sound/popup.mp3", "NoRepetitionRandom", 0, 0, false, "Common:popup"},
        {"Common:014", "sound/Common_014.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"Common:006", "sound/Common_001.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"Common:001", "sound/Common_001.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"Common:019", "sound/Common_019.mp3", "NoRepetitionRandom", 0, 0, true, ""},
        {"Common:031", "sound/Common_031.mp3", "NoRepetitionRandom", 0.2f, 0, false, ""},
        {"Common:049", "sound/Otherprincess_008.mp3:sound/Otherprincess_009.mp3", "Order", 0, 0,
         false, "Common:049,Common:048,Common:050,Common:051"},
        {"Title:Voice_002", "sound/Voice_002.mp3", "NoRepetitionRandom", 0, 0, false,
         "Title:Voice_002,Title:Voice_001,Title:Voice_003"},
        {"BGM:001", "sound/BGM_002.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"BGM:005", "sound/BGM_006.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"Home:001",
         "sound/POsy_017.mp3:sound/POsy_018.mp3:sound/POsy_023.mp3:sound/POsy_032.mp3:"
         "sound/POsy_016.mp3",
         "Order", 0, 0, false, "Home:001,Home:002,Home:003"},
        {"P001:001", "", "NoRepetitionRandom", 0, 0, false, ""},
        {"P001:003", "sound/POsy_005.mp3:sound/POsy_047.mp3:sound/POsy_048.mp3:sound/POsy_007.mp3",
         "NoRepetitionRandom", 0, 0, false,
         "P001:003,P001:002,P001:004,P001:005,P001:006,P001:007"},
        {"P001:008", "sound/Common_052.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"P003:015", "sound/P004_010.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"P006:011", "sound/P006_011.mp3", "NoRepetitionRandom", 0, 0, true, ""},
        {"P006:012", "sound/P006_012.mp3", "NoRepetitionRandom", 0.5f, 0, false, ""},
        {"P006:014", "sound/POsy_022.mp3", "NoRepetitionRandom", 0, 0, false,
         "P006:014,P006:001,P006:002,P006:003,P006:004,P006:005,P006:015"},
        {"P007:010", "sound/P007_010.mp3", "NoRepetitionRandom", 0.4f, 0, false, ""},
        {"P007:020", "sound/P007_020_1.mp3:sound/P007_020_2.mp3", "NoRepetitionRandom", 0, 0.4f,
         false, "P007:020"},
        {"P008:010", "sound/P008_010.mp3", "NoRepetitionRandom", 0, 0, true, ""},
        {"P009:014", "sound/P009_014.mp3", "NoRepetitionRandom", 0, 0.7f, false, "P009:014"},
        {"P010:008", "sound/POsy_040.mp3", "NoRepetitionRandom", 0, 0, false,
         "P010:008,P010:001,P010:002,P010:003,P010:004,P010:006,P010:009,P010:010,P010:011,"
         "P010:012,P010:013"},
        {"P010:014", "sound/P010_014.mp3", "NoRepetitionRandom", 0, 0, false, ""},
        {"P011:012",
         "sound/Prince_001.mp3:sound/Prince_006.mp3:sound/Prince_007.mp3:sound/Prince_008.mp3:"
         "sound/Prince_009.mp3:sound/Prince_010.mp3",
         "Order", 0, 0, false,
         "P011:012,P011:001,P011:002,P011:003,P011:004,P011:005,P011:006,P011:007,P011:008,"
         "P011:010,P011:011"},
        {"P012:002", "sound/P012_002.mp3", "NoRepetitionRandom", 0, 0, false, ""},
    };
    for (const SoundCase& expected : cases) {
        const SoundTemplate& sound = row(expected.key);
        EXPECT_EQ(sound.key, expected.key);
        EXPECT_EQ(sound.files, expected.files) << expected.key;
        EXPECT_EQ(sound.playMode, expected.playMode) << expected.key;
        EXPECT_FLOAT_EQ(sound.delay, expected.delay) << expected.key;
        EXPECT_FLOAT_EQ(sound.duration, expected.duration) << expected.key;
        EXPECT_EQ(sound.loop, expected.loop) << expected.key;
        EXPECT_EQ(sound.exclusiveKeys, expected.exclusiveKeys) << expected.key;
        EXPECT_FLOAT_EQ(sound.volume, 1.0f) << expected.key;
    }
}

// The shipped data gives "P007:004" and "P007:006" no list and hands "P007:005" the list of
// "P007:006".
TEST_F(SoundRows, DialogueGroupOfActivitySevenKeepsItsShippedLists) {
    EXPECT_EQ(row("P007:004").exclusiveKeys, "");
    EXPECT_EQ(row("P007:006").exclusiveKeys, "");
    // This list starts with "P007:006" and does not contain "P007:005" itself, which is why the
    // check of first keys further down leaves this row out.
    EXPECT_EQ(row("P007:005").exclusiveKeys,
              "P007:006,P007:001,P007:002,P007:003,P007:004,P007:012,P007:017,P007:018");
    EXPECT_EQ(row("P007:012").exclusiveKeys,
              "P007:012,P007:001,P007:002,P007:003,P007:004,P007:006,P007:017,P007:018");
}

TEST_F(SoundRows, HoldsEveryGroupWithItsGaps) {
    std::map<std::string, int> perGroup;
    for (const auto& [key, sound] : SoundTable::mapdata) {
        // The group is the text before the colon, so "Common:button" counts under "Common". The
        // map starts a new group at zero.
        ++perGroup[key.substr(0, key.find(':'))];
    }
    // The sixteen groups add up to 229 rows, the total that other tests here use. Comparing whole
    // maps also catches a group that is new or gone.
    std::map<std::string, int> expected = {{"Common", 71}, {"Title", 3}, {"BGM", 5},   {"Home", 3},
                                           {"P001", 9},    {"P002", 10}, {"P003", 14}, {"P004", 12},
                                           {"P005", 9},    {"P006", 16}, {"P007", 20}, {"P008", 15},
                                           {"P009", 14},   {"P010", 14}, {"P011", 12}, {"P012", 2}};
    EXPECT_EQ(perGroup, expected);
    for (const char* gap : {"P003:014", "P006:013", "P007:014", "P007:015", "P007:022", "P009:010",
                            "P010:005", "Common:066", "P012:003"}) {
        EXPECT_EQ(SoundTable::Tem(gap), nullptr) << gap;
    }
}

TEST_F(SoundRows, PlayModesMatchTheirFileCounts) {
    int orderRows = 0;
    int randomMultiFileRows = 0;
    int singleFileRows = 0;
    for (const auto& [key, sound] : SoundTable::mapdata) {
        // Files are counted by splitting at ':'. A row with an empty file text, such as
        // "P001:001", ends up in the single-file count below, because that branch takes whatever
        // is neither "Order" nor longer than one file.
        size_t files = splitText(sound->files, ':').size();
        if (sound->playMode == "Order") {
            ++orderRows;
            EXPECT_GE(files, 2u) << key;
        } else if (files > 1) {
            ++randomMultiFileRows;
        } else {
            ++singleFileRows;
        }
    }
    EXPECT_EQ(orderRows, 23);
    EXPECT_EQ(randomMultiFileRows, 5);
    // The 28 are the 23 ordered rows and the 5 random rows with several files, which leaves 201.
    EXPECT_EQ(singleFileRows, 229 - 28);
}

TEST_F(SoundRows, EveryExcludedKeyExistsAndEveryListBeginsWithAGroupKey) {
    for (const auto& [key, sound] : SoundTable::mapdata) {
        // A row without a list has no first key to compare, and front() needs a non-empty vector.
        if (sound->exclusiveKeys.empty()) {
            continue;
        }
        std::vector<std::string> listed = splitText(sound->exclusiveKeys, ',');
        for (const std::string& excluded : listed) {
            // count() looks a key up without inserting it, so the table does not change while the
            // loop walks it.
            EXPECT_EQ(SoundTable::mapdata.count(excluded), 1u) << key << " excludes " << excluded;
        }
        // Each other list begins with the key of its own row, so a sound with a list also names
        // itself.
        if (key != "P007:005") {
            EXPECT_EQ(listed.front(), key);
        }
    }
}

TEST_F(SoundRows, FilesByRuleAreTheOnlyUnlistedOnes) {
    int byRule = 0;
    for (const auto& [key, sound] : SoundTable::mapdata) {
        std::string group = key.substr(0, key.find(':'));
        // Builds the path a key would give by itself: "P006:011" becomes "sound/P006_011.mp3",
        // where the +1 steps over the colon. "Common:006" does not match, since it plays
        // "sound/Common_001.mp3". A key without a colon would make substr throw, so the walk needs
        // the colon in every key.
        if (sound->files == "sound/" + group + "_" + key.substr(group.size() + 1) + ".mp3") {
            ++byRule;
        }
    }
    EXPECT_EQ(byRule, 78);
}

TEST_F(SoundRows, CommonGroupListsInByteWiseOrder) {
    std::vector<std::string> keys;
    for (const SoundTemplate* sound : SoundTable::Lis("Common")) {
        keys.push_back(sound->key);
    }
    // This must be an ASSERT, because keys[64] and begin() + 65 below would run past the end of a
    // shorter list.
    ASSERT_EQ(keys.size(), 71u);
    EXPECT_EQ(keys.front(), "Common:001");
    EXPECT_EQ(keys[64], "Common:065");
    // Byte order puts digits before capitals and capitals before small letters. The 65 numbered
    // keys therefore come first, then "Homepage", then the five small-letter names, 71 in all.
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 65, keys.end()),
              (std::vector<std::string>{"Common:Homepage", "Common:button", "Common:button1",
                                        "Common:camera", "Common:close", "Common:popup"}));
}

// Copies each row into text, so the result stays valid when the table is loaded again and two
// loads compare by content and not by pointer. A new field of SoundTemplate goes unnoticed by the
// language comparison until it is added here.
std::map<std::string, std::string> describeTable() {
    std::map<std::string, std::string> rows;
    for (const auto& [key, sound] : SoundTable::mapdata) {
        rows[key] = sound->files + "|" + sound->playMode + "|" + std::to_string(sound->duration) +
                    "|" + std::to_string(sound->delay) + "|" + std::to_string(sound->loop) + "|" +
                    sound->exclusiveKeys + "|" + std::to_string(sound->volume);
    }
    return rows;
}

TEST_F(SoundRows, BothLanguagesHoldTheSameRows) {
    // The snapshot has to be taken before InitData loads the English rows into the same static
    // table.
    std::map<std::string, std::string> chinese = describeTable();
    useLanguage(kEnglish);
    SoundTemplate::InitData();
    EXPECT_EQ(SoundTable::lastLoadLanguage, "English");
    EXPECT_EQ(describeTable(), chinese);
}

TEST_F(SoundRows, KeyTestMatchesWholeKeysOnlyAndNeverEntersOne) {
    EXPECT_TRUE(hasSoundKey("Common:button"));
    EXPECT_FALSE(hasSoundKey(""));
    EXPECT_FALSE(hasSoundKey("Common"));
    EXPECT_FALSE(hasSoundKey("Common:"));
    EXPECT_FALSE(hasSoundKey("common:button"));
    // Tem runs first on purpose: a failed lookup that left an empty entry behind would make the
    // key test below true and raise the size above 229.
    EXPECT_EQ(SoundTable::Tem("P010:005"), nullptr);
    EXPECT_FALSE(hasSoundKey("P010:005"));
    EXPECT_EQ(SoundTable::mapdata.size(), 229u);
}

TEST_F(SoundRows, KeyTestLoadsTheTableForTheCurrentLanguage) {
    useLanguage(kFrench);
    // SetUp loaded the table for Chinese and nothing here calls InitData, so the key test itself
    // has to bring about the load for French.
    EXPECT_TRUE(hasSoundKey("BGM:001"));
    EXPECT_EQ(SoundTable::lastLoadLanguage, "French");
}

} // namespace
