/*
 * Loads the game's tables and follows the file names in their rows into the generated pack.
 * Sounds, icons and pictures need only exist; character skeletons are parsed and searched for the
 * animations and skin their row names. The dress check joins three tables: a dress row gives slots
 * and file formats, the model table gives the skeletons that wear it, and the item table gives the
 * numbers to fill in. Each resulting picture must match its atlas region in size. A table's
 * InitData has to run before its mapdata is read.
 */
#include "tables/ConfigDataTemplate.h"
#include "tables/DressConfig.h"
#include "tables/ModelConfig.h"
#include "tables/ScrollCategoryConfig.h"
#include "tables/ScrollItemsConfig.h"
#include "tables/SoundTemplate.h"
#include "tests/tables/TableFixture.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The generated asset pack checked against the game's own tables: every file a table row names
// is in the pack, every character skeleton has what its row plays, and every dress picture is
// exactly the size of the atlas region it is copied into.
namespace {

using Size = std::pair<int, int>;

std::string packPath(const std::string& relative) {
    return std::string(GAME_BINARY_DIR) + "/assets/" + relative;
}

bool inPack(const std::string& relative) {
    return std::ifstream(packPath(relative)).good();
}

// A file that cannot be opened reads as an empty string, which pngSize reports as (0, 0) and
// PackSkeleton as not parsed.
std::string readPackFile(const std::string& relative) {
    std::ifstream in(packPath(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty parts in the middle are kept, but a trailing separator adds none: "a##b" gives "a", "",
// "b", while "a#" gives just "a". Empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// Width and height from a PNG's IHDR chunk; (0, 0) for anything else.
Size pngSize(const std::string& relative) {
    std::string data = readPackFile(relative);
    // 24 bytes reach the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20. The size test comes first so the later reads stay in
    // range.
    if (data.size() < 24 || data.compare(1, 3, "PNG") != 0 || data.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    // PNG stores numbers high byte first: 00 00 02 80 is 2 * 256 + 128 = 640. The casts keep bytes
    // above 127 from turning negative.
    auto word = [&data](size_t at) {
        return (static_cast<unsigned char>(data[at]) << 24) |
               (static_cast<unsigned char>(data[at + 1]) << 16) |
               (static_cast<unsigned char>(data[at + 2]) << 8) |
               static_cast<unsigned char>(data[at + 3]);
    };
    return {static_cast<int>(word(16)), static_cast<int>(word(20))};
}

// Region name -> size, from an atlas text (a region is a line followed by indented fields).
std::map<std::string, Size> atlasRegions(const std::string& relative) {
    std::map<std::string, Size> regions;
    std::string current;
    for (const std::string& line : split(readPackFile(relative), '\n')) {
        // A page's file name also passes this test, but only an indented size line is recorded,
        // and by then a region name has replaced it.
        if (!line.empty() && line[0] != ' ' && line.find(':') == std::string::npos) {
            current = line;
        } else if (line.rfind("  size:", 0) == 0) {
            Size size;
            std::sscanf(line.c_str(), "  size: %d, %d", &size.first, &size.second);
            regions[current] = size;
        }
    }
    return regions;
}

// A character skeleton as the checks need it: its animations, skins and, for the default skin,
// the atlas size of each slot's attachments.
struct PackSkeleton {
    rapidjson::Document json;
    std::map<std::string, Size> regions;

    explicit PackSkeleton(const std::string& base) {
        // Text that does not parse leaves no object behind, so parsed() must be checked before the
        // has... lookups, which rapidjson allows only on objects.
        json.Parse(readPackFile(base + ".json").c_str());
        regions = atlasRegions(base + ".atlas");
    }
    bool parsed() const { return json.IsObject(); }
    bool hasAnimation(const std::string& name) const {
        return json.HasMember("animations") && json["animations"].HasMember(name.c_str());
    }
    bool hasSkin(const std::string& name) const {
        return json.HasMember("skins") && json["skins"].HasMember(name.c_str());
    }
    // The atlas size behind a default-skin attachment; (0, 0) when the slot has no such one.
    Size attachmentRegion(const std::string& slot, const std::string& attachment) const {
        const auto& skin = json["skins"]["default"];
        if (!skin.HasMember(slot.c_str()) || !skin[slot.c_str()].HasMember(attachment.c_str())) {
            return {0, 0};
        }
        const auto& map = skin[slot.c_str()][attachment.c_str()];
        // An attachment is drawn from the region of its own name unless "path" names another.
        std::string region = map.HasMember("path") ? map["path"].GetString() : attachment;
        auto found = regions.find(region);
        return found == regions.end() ? Size{0, 0} : found->second;
    }
};

// The dress table's item picture for item n: spaces removed, "%03i" and "%02i" filled in.
std::string dressItemFile(std::string format, int number) {
    std::string out;
    for (char c : format) {
        if (c != ' ') {
            out += c;
        }
    }
    char digits[16];
    // Tokens are looked for after the spaces are gone, and each is filled once: "ab c_%03i.png"
    // with 7 becomes "abc_007.png". Both tokens are 4 characters long, the length replaced below.
    for (const auto& [token, pattern] : {std::pair{"%03i", "%03d"}, std::pair{"%02i", "%02d"}}) {
        size_t at = out.find(token);
        if (at != std::string::npos) {
            std::snprintf(digits, sizeof digits, pattern, number);
            out.replace(at, 4, digits);
        }
    }
    return "game/03_minigame/p001/" + out;
}

class AssetPackTables : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // The language is chosen here, before any test body calls InitData.
        useLanguage(kChinese);
    }
};

TEST_F(AssetPackTables, EveryFileOfTheSoundTableIsInThePack) {
    SoundTemplate::InitData();
    // Pins the row count, so rows lost in loading cannot pass unnoticed; adding or removing a
    // sound means changing this number.
    ASSERT_EQ(ConfigDataTemplate<SoundTemplate>::mapdata.size(), 229u);
    for (const auto& [key, row] : ConfigDataTemplate<SoundTemplate>::mapdata) {
        for (const std::string& file : split(row->files, ':')) {
            // Empty parts between colons name no file and are let through.
            EXPECT_TRUE(file.empty() || inPack(file)) << key << " plays " << file;
        }
    }
}

TEST_F(AssetPackTables, EveryItemPictureAndSkeletonIsInThePack) {
    ScrollItemsConfig::InitData();
    // With no rows the loop below would check nothing and still pass.
    ASSERT_FALSE(ConfigDataTemplate<ScrollItemsConfig>::mapdata.empty());
    for (const auto& [key, item] : ConfigDataTemplate<ScrollItemsConfig>::mapdata) {
        for (const std::string* file : {&item->dragFile, &item->pictureFile}) {
            if (file->empty()) {
                continue;
            }
            // Kind 0 names a picture with its extension; for other kinds the field is a base name
            // that needs both skeleton files.
            if (item->nodeKind == 0) {
                EXPECT_TRUE(inPack(*file)) << key << " names " << *file;
            } else {
                EXPECT_TRUE(inPack(*file + ".json") && inPack(*file + ".atlas"))
                    << key << " names the skeleton " << *file;
            }
        }
    }
}

TEST_F(AssetPackTables, EveryCategoryIconAndMenuIconIsInThePack) {
    ScrollCategoryConfig::InitData();
    for (const auto& [key, category] : ConfigDataTemplate<ScrollCategoryConfig>::mapdata) {
        EXPECT_TRUE(category->categoryIcon.empty() || inPack(category->categoryIcon)) << key;
        for (const ScrollCategoryItem& item : category->menuItems()) {
            EXPECT_TRUE(inPack(item.icon)) << key << " item " << item.number << ": " << item.icon;
        }
    }
}

TEST_F(AssetPackTables, EveryCharacterSkeletonHoldsWhatItsRowPlays) {
    ModelConfig::InitData();
    for (const auto& [key, model] : ConfigDataTemplate<ModelConfig>::mapdata) {
        EXPECT_TRUE(model->portraitFile.empty() || inPack(model->portraitFile)) << key;
        PackSkeleton skeleton(model->skeletonFile);
        // Fatal, since the lookups below need a parsed object.
        ASSERT_TRUE(skeleton.parsed()) << key << ": " << model->skeletonFile;
        std::vector<std::string> names = split(model->autoAnimations, '#');
        for (const std::string& name : split(model->clickAnimations, '#')) {
            names.push_back(name);
        }
        // Idle and start names are added without a test for empty, so a row has to name both.
        names.push_back(model->idleAnimation);
        names.push_back(model->startAnimation);
        for (const std::string& name : names) {
            EXPECT_TRUE(skeleton.hasAnimation(name)) << key << " plays " << name;
        }
        EXPECT_TRUE(model->skin.empty() || skeleton.hasSkin(model->skin)) << key;
    }
}

// Item numbers of a category, from the item table's keys "<category>_<n>" with n above 0.
std::vector<int> itemNumbers(const std::string& category) {
    ScrollItemsConfig::InitData();
    std::vector<int> numbers;
    for (const auto& entry : ConfigDataTemplate<ScrollItemsConfig>::mapdata) {
        const std::string& key = entry.first;
        // For category "common_hat", "common_hat_3" gives 3. "common_hats_3" is refused because
        // "s" follows the prefix, and "common_hat_0" or a non-numeric tail converts to 0 and is
        // dropped. The length test keeps the index below in range.
        if (key.size() > category.size() && key.compare(0, category.size(), category) == 0 &&
            key[category.size()] == '_') {
            int number = std::atoi(key.c_str() + category.size() + 1);
            if (number > 0) {
                numbers.push_back(number);
            }
        }
    }
    return numbers;
}

// The skeleton bases of the characters who can wear a dress category: the mascot wears the
// "posy_" rows, the guests the "guest_" rows, and everyone the "common_" rows.
std::vector<std::string> wearers(const std::string& category) {
    ModelConfig::InitData();
    std::vector<std::string> bases;
    for (const auto& [key, model] : ConfigDataTemplate<ModelConfig>::mapdata) {
        bool mascot = key == "posy";
        // A category with none of the three prefixes fits nobody, so its pictures are not compared
        // with any region.
        bool fits = category.rfind("common_", 0) == 0 ||
                    (category.rfind("posy_", 0) == 0 && mascot) ||
                    (category.rfind("guest_", 0) == 0 && !mascot);
        // Animals are left out even for "common_" rows.
        if (!model->isAnimal && fits) {
            bases.push_back(model->skeletonFile);
        }
    }
    return bases;
}

TEST_F(AssetPackTables, DressPicturesAreTheSizeOfTheRegionsTheyAreCopiedInto) {
    DressConfig::InitData();
    // Keyed by base and kept across rows, so a skeleton worn by many categories is read and parsed
    // once.
    std::map<std::string, std::unique_ptr<PackSkeleton>> skeletons;
    for (const auto& [key, row] : ConfigDataTemplate<DressConfig>::mapdata) {
        std::vector<std::string> slots = split(row->slotNames, '#');
        std::vector<std::string> attachments = split(row->attachmentNames, '#');
        std::vector<std::string> defaults = split(row->defaultFiles, '#');
        std::vector<std::string> formats = split(row->itemFileFormats, '#');
        // The lists run in parallel: position i in each describes the same slot.
        ASSERT_EQ(attachments.size(), slots.size()) << key;
        for (const std::string& base : wearers(key)) {
            auto& skeleton = skeletons[base];
            if (!skeleton) {
                skeleton = std::make_unique<PackSkeleton>(base);
            }
            for (size_t i = 0; i < slots.size(); ++i) {
                Size region = skeleton->attachmentRegion(slots[i], attachments[i]);
                // (0, 0) means the attachment or its region was not found. Stopping here keeps a
                // missing picture, also (0, 0), from comparing equal.
                ASSERT_NE(region, Size(0, 0))
                    << base << " lacks " << slots[i] << "/" << attachments[i];
                std::vector<std::string> files = {"game/03_minigame/p001/" + defaults[i]};
                // The same numbers apply to each slot; only the format differs.
                for (int number : itemNumbers(key)) {
                    files.push_back(dressItemFile(formats[i], number));
                }
                for (const std::string& file : files) {
                    EXPECT_EQ(pngSize(file), region) << base << " " << slots[i] << ": " << file;
                }
                EXPECT_FALSE(inPack(dressItemFile(formats[i], 0)))
                    << "item 0 must fall back to the default picture: " << key;
            }
        }
    }
}

} // namespace
