/*
 * Builds the sound table in layers: allKeys names the rows, fileByRule gives each a default path,
 * and the constant tables then replace files, play mode, timing and looping for the keys they
 * list. applyExclusions finally writes the lists of sounds that block one another. The layers look
 * rows up by key and create none, so buildRows has to make the rows first. InitData hands the
 * finished rows to the shared table, and hasSoundKey loads that table before asking it. No step
 * writes the volume, so it stays at its default of 1.
 */
#include "tables/SoundTemplate.h"

#include "tables/ConfigDataTemplate.h"
#include "tables/TableText.h"

#include <map>

namespace {

using SoundTable = ConfigDataTemplate<SoundTemplate>;

// The keys group + ":" + number in three digits, for every number of the ranges.
std::vector<std::string> numberedKeys(const std::string& group,
                                      const std::vector<NumberRange>& ranges) {
    // The keys come out in the order of the ranges, and exclusionList keeps that order in the text
    // it builds.
    std::vector<std::string> keys;
    for (const NumberRange& range : ranges) {
        // Both ends count, so {15, 15} is the single number 15, and a range whose first is above
        // its last adds nothing.
        for (int number = range.first; number <= range.last; ++number) {
            // "P003" with {{1, 13}, {15, 15}} gives "P003:001" to "P003:013" and then "P003:015",
            // with no "P003:014".
            keys.push_back(group + ":" + threeDigits(number));
        }
    }
    return keys;
}

// The complete set of keys. A key used in one of the tables below must also be listed here,
// because rowToChange only logs an error for an unknown key and the setting is dropped. The gaps
// in the ranges are numbers without a row, such as "P006:013" and "P010:005".
std::vector<std::string> allKeys() {
    std::vector<std::string> keys = {"Common:button", "Common:button1", "Common:camera",
                                     "Common:close",  "Common:popup",   "Common:Homepage"};
    // Appends to the local list through the reference, so it serves both the numbered groups and
    // the hand-written names.
    auto add = [&keys](const std::vector<std::string>& more) {
        keys.insert(keys.end(), more.begin(), more.end());
    };
    add(numberedKeys("Common", {{1, 65}}));
    add({"Title:Voice_001", "Title:Voice_002", "Title:Voice_003"});
    add(numberedKeys("BGM", {{1, 5}}));
    add(numberedKeys("Home", {{1, 3}}));
    add(numberedKeys("P001", {{1, 9}}));
    add(numberedKeys("P002", {{1, 10}}));
    add(numberedKeys("P003", {{1, 13}, {15, 15}}));
    add(numberedKeys("P004", {{1, 12}}));
    add(numberedKeys("P005", {{1, 9}}));
    add(numberedKeys("P006", {{1, 12}, {14, 17}}));
    add(numberedKeys("P007", {{1, 13}, {16, 21}, {23, 23}}));
    add(numberedKeys("P008", {{1, 15}}));
    add(numberedKeys("P009", {{1, 9}, {11, 15}}));
    add(numberedKeys("P010", {{1, 4}, {6, 15}}));
    add(numberedKeys("P011", {{1, 12}}));
    add(numberedKeys("P012", {{1, 2}}));
    return keys;
}

// One replacement for the path that fileByRule gave a row. Different keys may share a file:
// "P001:009" and "P003:013" both play "Common_021". Several names give the row a choice of files,
// and empty names leave it with an empty path, as for "P001:001".
struct ListedFiles {
    const char* key;
    // File names without folder and extension, joined by ":".
    const char* names;
};

// The rows whose files do not follow the rule "sound/<group>_<number>.mp3".
const ListedFiles kListedFiles[] = {
    {"Common:button", "button"},
    {"Common:button1", "button1"},
    {"Common:camera", "camera"},
    {"Common:close", "close"},
    {"Common:popup", "popup"},
    {"Common:Homepage", "homepage"},
    {"Common:006", "Common_001"},
    {"Common:010", "POsy_048"},
    {"Common:022", "Common_007"},
    {"Common:023", "Common_003"},
    {"Common:028", "Animal_001"},
    {"Common:029", "Animal_002"},
    {"Common:035", "POsy_051"},
    {"Common:036", "POsy_052"},
    {"Common:037", "POsy_039"},
    {"Common:038", "Otherprincess_012"},
    {"Common:039", "Otherprincess_013"},
    {"Common:040", "Otherprincess_014"},
    {"Common:041", "Wrenprincess_011"},
    {"Common:042", "Wrenprincess_012"},
    {"Common:043", "Wrenprincess_013"},
    {"Common:044", "Prince_014"},
    {"Common:045", "Prince_015"},
    {"Common:046", "Prince_016"},
    {"Common:047", "POsy_049"},
    {"Common:048", "POsy_043:POsy_047:POsy_048"},
    {"Common:049", "Otherprincess_008:Otherprincess_009"},
    {"Common:050", "Wrenprincess_007:Wrenprincess_010:Wrenprincess_012"},
    {"Common:051", "Prince_003:Prince_006:Prince_007:Prince_008:Prince_009:Prince_010"},
    {"Common:053", "POsy_016"},
    {"Common:054", "POsy_020"},
    {"Common:062", "POsy_050"},
    {"Common:063", "Wrenprincess_008"},
    {"Common:064", "Otherprincess_010"},
    {"Common:065", "Prince_011"},
    {"Title:Voice_001", "Voice_001"},
    {"Title:Voice_002", "Voice_002"},
    {"Title:Voice_003", "Voice_003"},
    {"BGM:001", "BGM_002"},
    {"BGM:002", "BGM_003"},
    {"BGM:003", "BGM_004"},
    {"BGM:004", "BGM_005"},
    {"BGM:005", "BGM_006"},
    {"Home:001", "POsy_017:POsy_018:POsy_023:POsy_032:POsy_016"},
    {"Home:002", "POsy_010:POsy_043:POsy_047:POsy_048"},
    {"Home:003", "POsy_006"},
    {"P001:001", ""},
    {"P001:002", "POsy_047:POsy_048:POsy_007:POsy_043:POsy_005:POsy_006"},
    {"P001:003", "POsy_005:POsy_047:POsy_048:POsy_007"},
    {"P001:004", "POsy_001"},
    {"P001:005", "POsy_002"},
    {"P001:006", "POsy_003"},
    {"P001:007", "POsy_004"},
    {"P001:008", "Common_052"},
    {"P001:009", "Common_021"},
    {"P002:001", "Otherprincess_016"},
    {"P002:002", "Otherprincess_017"},
    {"P002:003", "Otherprincess_018"},
    {"P002:004", "Otherprincess_019"},
    {"P002:005",
     "Otherprincess_008:Otherprincess_009:Otherprincess_020:Otherprincess_021:Otherprincess_022"},
    {"P002:006", "Wrenprincess_007:Wrenprincess_010:Wrenprincess_012"},
    {"P002:007", "Wrenprincess_014"},
    {"P002:008", "Wrenprincess_015"},
    {"P002:009", "Wrenprincess_016"},
    {"P002:010", "Wrenprincess_017"},
    {"P003:001", "Otherprincess_001"},
    {"P003:002", "POsy_008"},
    {"P003:003", "Prince_001"},
    {"P003:004", "POsy_009"},
    {"P003:005", "POsy_010"},
    {"P003:006", "POsy_011"},
    {"P003:009", "POsy_016:POsy_048:POsy_042"},
    {"P003:010", "Otherprincess_007:Otherprincess_008:Otherprincess_009"},
    {"P003:011", "Wrenprincess_005:Wrenprincess_006:Wrenprincess_007:Wrenprincess_010"},
    {"P003:012", "Prince_006:Prince_007:Prince_008:Prince_009:Prince_010:Prince_013"},
    {"P003:013", "Common_021"},
    {"P003:015", "P004_010"},
    {"P004:001", "Wrenprincess_001"},
    {"P004:002", "POsy_012"},
    {"P004:003", "Prince_002"},
    {"P004:004", "POsy_013"},
    {"P004:005", "POsy_014"},
    {"P004:006", "POsy_014:POsy_015"},
    {"P004:007", "POsy_015"},
    {"P004:008", "POsy_044:POsy_045"},
    {"P005:001", "Otherprincess_006"},
    {"P005:002", "POsy_008"},
    {"P005:003", "POsy_016"},
    {"P005:004", "Otherprincess_004"},
    {"P005:005", "POsy_017"},
    {"P005:006", "POsy_016:POsy_047:POsy_048:POsy_042:POsy_021"},
    {"P005:007", "Otherprincess_006:Otherprincess_008:Otherprincess_009"},
    {"P005:008", "Wrenprincess_007:Wrenprincess_010:Wrenprincess_012"},
    {"P005:009", "Prince_006:Prince_007:Prince_008:Prince_009:Prince_010"},
    {"P006:001", "Prince_003"},
    {"P006:002", "POsy_019"},
    {"P006:003", "POsy_018"},
    {"P006:004", "Otherprincess_002"},
    {"P006:005", "POsy_018"},
    {"P006:014", "POsy_022"},
    {"P006:015", "POsy_021"},
    {"P007:001", "Otherprincess_005"},
    {"P007:002", "POsy_008"},
    {"P007:003", "POsy_023"},
    {"P007:004", "Otherprincess_002"},
    {"P007:006", "POsy_024"},
    {"P007:012", "POsy_025"},
    {"P007:017", "POsy_026"},
    {"P007:018", "POsy_022"},
    {"P007:020", "P007_020_1:P007_020_2"},
    {"P008:001", "Prince_004"},
    {"P008:002", "POsy_027"},
    {"P008:003", "POsy_028"},
    {"P008:004", "Wrenprincess_002"},
    {"P008:005", "POsy_028:POsy_029"},
    {"P008:006", "POsy_044:POsy_045:POsy_046"},
    {"P008:007", "POsy_029"},
    {"P008:008", "POsy_030"},
    {"P008:009", "POsy_031"},
    {"P009:001", "Otherprincess_003"},
    {"P009:002", "POsy_008"},
    {"P009:003", "POsy_032"},
    {"P009:004", "Wrenprincess_003"},
    {"P009:005", "POsy_032"},
    {"P009:006", "POsy_033"},
    {"P009:007", "POsy_034"},
    {"P009:008", "POsy_021"},
    {"P010:001", "POsy_035"},
    {"P010:002", "Prince_006"},
    {"P010:003", "Wrenprincess_004"},
    {"P010:004", "POsy_036"},
    {"P010:006", "POsy_021"},
    {"P010:007", "Common_034"},
    {"P010:008", "POsy_040"},
    {"P010:009", "POsy_044"},
    {"P010:010", "POsy_035"},
    {"P010:011", "POsy_036:POsy_044"},
    {"P010:012", "POsy_037"},
    {"P010:013", "POsy_038"},
    {"P011:001", "POsy_016"},
    {"P011:002", "Prince_005"},
    {"P011:003", "Wrenprincess_005"},
    {"P011:004", "POsy_041"},
    {"P011:005", "POsy_016"},
    {"P011:006", "POsy_041:POsy_043"},
    {"P011:007", "POsy_042"},
    {"P011:008", "POsy_021"},
    {"P011:009", "Common_003"},
    {"P011:010", "Otherprincess_004:Otherprincess_008:Otherprincess_009:Otherprincess_022"},
    {"P011:011", "Wrenprincess_005:Wrenprincess_007:Wrenprincess_010:Wrenprincess_012"},
    {"P011:012", "Prince_001:Prince_006:Prince_007:Prince_008:Prince_009:Prince_010"},
};

// Rows whose files play in turn. Each of them has several names in kListedFiles, since an order
// means nothing for a single file. Rows with several files that are absent here, such as
// "P001:003" and "P008:006", keep the default mode, random without repeating the last one.
const char* const kOrderKeys[] = {
    "Common:048", "Common:049", "Common:050", "Common:051", "Home:001", "Home:002",
    "P001:002",   "P002:005",   "P002:006",   "P003:009",   "P003:010", "P003:011",
    "P003:012",   "P004:006",   "P005:006",   "P005:007",   "P005:008", "P005:009",
    "P010:011",   "P011:006",   "P011:010",   "P011:011",   "P011:012"};

// Start delay and length limit of one row, in seconds. buildRows writes both fields together, so a
// 0 here sets the default again and means no delay or no limit.
struct Timing {
    const char* key;
    float delay;
    float duration;
};

// "P007:010" starts 0.4 seconds after the request, while "P007:020" starts at once and is stopped
// after 0.4 seconds, whichever of its two files was picked.
const Timing kTimings[] = {{"Common:031", 0.2f, 0}, {"P006:009", 0.2f, 0}, {"P006:012", 0.5f, 0},
                           {"P007:010", 0.4f, 0},   {"P007:020", 0, 0.4f}, {"P009:014", 0, 0.7f}};

// Rows that repeat; the others keep loop at false.
const char* const kLoopKeys[] = {"Common:019", "Common:060", "P006:011",
                                 "P006:016",   "P006:017",   "P008:010"};

// Sounds that must not overlap. Each carrier's list is its head key followed by the other keys
// of the group. Without explicit carriers every key of the group carries a list headed by itself.
struct ExclusionGroup {
    // The members in the order they take in the lists, where the head is moved to the front.
    std::vector<std::string> keys;
    // Pairs of the row that receives a list and the key that heads it. Once one pair is given,
    // only the rows named in pairs get a list, so a member without a pair still blocks others but
    // carries nothing itself.
    std::vector<std::pair<std::string, std::string>> carriers;
};

// No row receives a list from two groups. Keep it so, because applyExclusions assigns the text and
// a later group would replace the list of an earlier one. A group of one key, such as
// "Common:popup", makes a sound refuse to start while it is itself still sounding.
std::vector<ExclusionGroup> exclusionGroups() {
    return {
        {{"Common:popup"}, {}},
        {{"Common:004"}, {}},
        {{"Common:028"}, {}},
        {numberedKeys("Common", {{48, 51}}), {}},
        {{"Title:Voice_001", "Title:Voice_002", "Title:Voice_003"}, {}},
        {numberedKeys("Home", {{1, 3}}), {}},
        {numberedKeys("P001", {{2, 7}}), {}},
        {numberedKeys("P002", {{1, 10}}), {}},
        {numberedKeys("P003", {{1, 6}}), {}},
        {{"P003:007"}, {}},
        {{"P003:008"}, {}},
        {numberedKeys("P003", {{9, 12}}), {}},
        {numberedKeys("P004", {{1, 8}}), {}},
        {numberedKeys("P005", {{1, 9}}), {}},
        {numberedKeys("P006", {{1, 5}, {14, 15}}), {}},
        // The game's data gives "P007:004" and "P007:006" no list and hands "P007:005" the
        // list of "P007:006"; kept as shipped.
        {numberedKeys("P007", {{1, 4}, {6, 6}, {12, 12}, {17, 18}}),
         {{"P007:001", "P007:001"},
          {"P007:002", "P007:002"},
          {"P007:003", "P007:003"},
          {"P007:005", "P007:006"},
          {"P007:012", "P007:012"},
          {"P007:017", "P007:017"},
          {"P007:018", "P007:018"}}},
        {{"P007:020"}, {}},
        {numberedKeys("P008", {{1, 9}}), {}},
        {{"P008:012"}, {}},
        {{"P008:013"}, {}},
        {numberedKeys("P009", {{1, 8}}), {}},
        {{"P009:014"}, {}},
        {numberedKeys("P010", {{1, 4}, {6, 6}, {8, 13}}), {}},
        {numberedKeys("P011", {{1, 8}, {10, 12}}), {}},
    };
}

// For the keys "Common:048" to "Common:051" and the head "Common:049" the result is
// "Common:049,Common:048,Common:050,Common:051". The head goes in whether or not it is among the
// keys.
std::string exclusionList(const std::string& head, const std::vector<std::string>& keys) {
    std::vector<std::string> list = {head};
    for (const std::string& key : keys) {
        // The head already stands first, so it is skipped here to appear once.
        if (key != head) {
            list.push_back(key);
        }
    }
    return joinText(list, ",");
}

// "sound/" + name + ".mp3" for each name; an empty cell is one empty path.
std::string soundPaths(const std::string& names) {
    // splitText returns one empty part for an empty text, which the loop would turn into the path
    // "sound/.mp3"; returning early keeps the cell empty.
    if (names.empty()) {
        return "";
    }
    std::vector<std::string> paths;
    // "P007_020_1:P007_020_2" becomes "sound/P007_020_1.mp3:sound/P007_020_2.mp3", joined by the
    // same colon that separates the names.
    for (const std::string& name : splitText(names, ':')) {
        paths.push_back("sound/" + name + ".mp3");
    }
    return joinText(paths, ":");
}

// Cuts the key at its first colon: "P006:010" gives "sound/P006_010.mp3". The key must contain a
// colon, as all those from allKeys do.
std::string fileByRule(const std::string& key) {
    size_t colon = key.find(':');
    return "sound/" + key.substr(0, colon) + "_" + key.substr(colon + 1) + ".mp3";
}

using RowsByKey = std::map<std::string, SoundTemplate>;

// Writes exclusiveKeys for the carriers of each group. Rows outside the groups keep an empty list
// and are not held back by other sounds.
void applyExclusions(RowsByKey& rows) {
    for (const ExclusionGroup& group : exclusionGroups()) {
        // A copy, because the next step fills it in when the group names no carriers.
        std::vector<std::pair<std::string, std::string>> carriers = group.carriers;
        if (carriers.empty()) {
            for (const std::string& key : group.keys) {
                // Each member carries a list headed by itself, so the lists of a group hold the
                // same keys and differ only in their order.
                carriers.emplace_back(key, key);
            }
        }
        for (const auto& [carrier, head] : carriers) {
            // A carrier without a row is logged by rowToChange and skipped, and the rest of the
            // group still gets its lists.
            if (SoundTemplate* row = rowToChange(rows, carrier)) {
                row->exclusiveKeys = exclusionList(head, group.keys);
            }
        }
    }
}

// Creates the rows from allKeys and then lets each table overwrite its own fields. The tables
// touch different fields, so their order among themselves does not matter, but all of them must
// follow the first loop.
RowsByKey buildRows() {
    RowsByKey rows;
    for (const std::string& key : allKeys()) {
        SoundTemplate row;
        row.key = key;
        row.files = fileByRule(key);
        // emplace keeps the row already present, so a key listed twice in allKeys would still give
        // one row.
        rows.emplace(key, row);
    }
    for (const ListedFiles& listed : kListedFiles) {
        if (SoundTemplate* row = rowToChange(rows, listed.key)) {
            // Replaces the default path instead of adding to it; a row that also needs its own
            // numbered file must list that name as well.
            row->files = soundPaths(listed.names);
        }
    }
    for (const char* key : kOrderKeys) {
        if (SoundTemplate* row = rowToChange(rows, key)) {
            row->playMode = "Order";
        }
    }
    for (const Timing& timing : kTimings) {
        if (SoundTemplate* row = rowToChange(rows, timing.key)) {
            row->delay = timing.delay;
            row->duration = timing.duration;
        }
    }
    for (const char* key : kLoopKeys) {
        if (SoundTemplate* row = rowToChange(rows, key)) {
            row->loop = true;
        }
    }
    applyExclusions(rows);
    return rows;
}

} // namespace

// Both language blocks hold the same rows, so every language builds the one list.
void SoundTemplate::InitData() {
    // The loader passes a text that is ignored here, since the rows do not depend on it.
    SoundTable::load([](const std::string&) {
        for (auto& entry : buildRows()) {
            // The map was built for this call alone, so its rows can be moved out instead of
            // copied. They are entered in the sorted order of their keys, not in the order of
            // allKeys.
            SoundTable::enter(std::move(entry.second));
        }
    });
}

bool hasSoundKey(const std::string& key) {
    SoundTemplate::InitData();
    return SoundTable::mapdata.count(key) != 0;
}
