/*
 * Checks the game's data tables one cell at a time, comparing everything as text. Each expected
 * cell names a language, a table, a row key and a field; the test sets the language, picks the
 * reader for the table by name, fetches the row through ConfigDataTemplate and turns the member
 * into text with the cellText overload for its type. Because the result is text, strings, numbers,
 * flags and score arrays share one list of cases. A second test writes out whole tables under
 * Chinese and then under English and requires the same rows both times.
 */
#include "tables/AnimeTemplate.h"
#include "tables/CommonTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/DressConfig.h"
#include "tables/ModelConfig.h"
#include "tables/ScrollCategoryConfig.h"
#include "tables/ScrollItemsConfig.h"
#include "tables/TextConfig.h"
#include "tests/tables/TableFixture.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// The overloads let one macro read members of different types. Strings pass through unchanged, so
// an empty cell compares equal to "". A const char* member would not land here: a pointer converts
// to bool before it converts to std::string, so it would print as "true".
std::string cellText(const std::string& value) {
    return value;
}
// Without this overload a flag would be promoted to int and print as "1" or "0", and the "true"
// and "false" in the cases would not match.
std::string cellText(bool value) {
    return value ? "true" : "false";
}
// Whole numbers appear as plain decimals, with no padding: a lock parameter of 4 is expected as
// "4".
std::string cellText(int value) {
    return std::to_string(value);
}
// %g keeps six significant digits and drops trailing zeros, which hides the rounding of a float:
// 1.2f is really about 1.20000005 but prints as "1.2", and 1.0f prints as "1". Two floats that
// differ only after the sixth digit therefore compare as equal.
std::string cellText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
// The themes in which the item scores, as digits: "03" for animal and princess.
std::string cellText(const std::array<int, 4>& scores) {
    // Only zero or not zero matters here, so the size of a score is not checked. Scores of {5, 0,
    // 0, 2} give "03", and four zeros give "", as expected for posy_hair_3.
    std::string themes;
    for (int theme = 0; theme < 4; ++theme) {
        themes += scores[theme] != 0 ? std::to_string(theme) : "";
    }
    return themes;
}

// Maps a field's name to a function that reads that field from a row as text. The map is sorted by
// name, so going through it in dumpTable gives the fields in the same order for every row.
template <class Row> using Fields = std::map<std::string, std::function<std::string(const Row&)>>;

// Makes one map entry. The name is the member's own spelling turned into a string, so the two
// cannot drift apart, and a member that does not exist fails to compile. The type of the member
// selects the cellText overload; a type without a fitting overload fails to compile too.
#define FIELD(Row, name)                                                                           \
    {                                                                                              \
#name, [](const Row& row) { return cellText(row.name); }                                   \
    }

// These maps decide what the tests can see. A case can name only a field listed here, and
// dumpTable compares only listed fields, so a new member of the row type stays unchecked until it
// is added.
const Fields<ScrollItemsConfig> kItemFields = {
    FIELD(ScrollItemsConfig, nodeKind),   FIELD(ScrollItemsConfig, modelKey),
    FIELD(ScrollItemsConfig, animation),  FIELD(ScrollItemsConfig, skin),
    FIELD(ScrollItemsConfig, scale),      FIELD(ScrollItemsConfig, offset),
    FIELD(ScrollItemsConfig, dragFile),   FIELD(ScrollItemsConfig, pictureFile),
    FIELD(ScrollItemsConfig, lockKind),   FIELD(ScrollItemsConfig, lockParam),
    FIELD(ScrollItemsConfig, themeScores)};
// The count is text and not a number: the row p003_deco holds "21+1", which is compared as written
// and not added up.
const Fields<ScrollCategoryConfig> kCategoryFields = {
    FIELD(ScrollCategoryConfig, label),        FIELD(ScrollCategoryConfig, count),
    FIELD(ScrollCategoryConfig, multiSelect),  FIELD(ScrollCategoryConfig, clickCancel),
    FIELD(ScrollCategoryConfig, removeOnDrag), FIELD(ScrollCategoryConfig, categoryIcon),
    FIELD(ScrollCategoryConfig, iconPrefix),   FIELD(ScrollCategoryConfig, extraValue)};
// Lists and geometry are compared as the raw text of the cell. The animations of a character are
// one string joined with "#", and sizeRect is four numbers joined with commas, such as
// "-65,0,125,168" for the sheep, so even a changed space makes a case fail.
const Fields<ModelConfig> kModelFields = {
    FIELD(ModelConfig, isAnimal),       FIELD(ModelConfig, portraitFile),
    FIELD(ModelConfig, skeletonFile),   FIELD(ModelConfig, skin),
    FIELD(ModelConfig, idleAnimation),  FIELD(ModelConfig, startAnimation),
    FIELD(ModelConfig, bubbleScale),    FIELD(ModelConfig, bubblePosition),
    FIELD(ModelConfig, bubbleShowTime), FIELD(ModelConfig, bubblePause),
    FIELD(ModelConfig, autoAnimations), FIELD(ModelConfig, clickAnimations),
    FIELD(ModelConfig, sizeRect)};
// Several of these strings are lists joined with "#" whose entries match by position: common_hat
// has the four attachments hatbo, hatdi, hats and toudi, and its four file formats come in that
// same order. The "%03i" in a format is compared as it stands, without a number filled in.
const Fields<DressConfig> kDressFields = {
    FIELD(DressConfig, skinPrefix),      FIELD(DressConfig, exclusiveCategories),
    FIELD(DressConfig, slotNames),       FIELD(DressConfig, attachmentNames),
    FIELD(DressConfig, attachmentFlags), FIELD(DressConfig, defaultFiles),
    FIELD(DressConfig, itemFileFormats), FIELD(DressConfig, dropPoint)};
// Dialogue rows are checked by single cells and left out of the comparison of whole tables,
// because they depend on the language: mascotSeconds of P005_2 is 2.5 in Chinese and 2 in English.
const Fields<AnimeTemplate> kAnimeFields = {
    FIELD(AnimeTemplate, mascotFirst),    FIELD(AnimeTemplate, mascotVoice),
    FIELD(AnimeTemplate, mascotText),     FIELD(AnimeTemplate, mascotAnimation),
    FIELD(AnimeTemplate, mascotSeconds),  FIELD(AnimeTemplate, guestModel),
    FIELD(AnimeTemplate, guestVoice),     FIELD(AnimeTemplate, guestText),
    FIELD(AnimeTemplate, guestAnimation), FIELD(AnimeTemplate, guestSeconds),
    FIELD(AnimeTemplate, fontSize)};
// With only one field to read, each case for this table names "value"; the texts below work the
// same way with "text".
const Fields<CommonTemplate> kSettingFields = {FIELD(CommonTemplate, value)};
const Fields<TextConfig> kTextFields = {FIELD(TextConfig, text)};

#undef FIELD

// Stands for a key that the table does not hold. As an expected value it asserts that the row is
// absent, for instance that common_cappa ends before item 3. The angle brackets keep it apart from
// the texts expected of real cells.
const char* const kNoRow = "<no row>";

// Reads one cell, looking for the row first and the field second. A case that expects kNoRow
// therefore never has its field name checked. A wrong field name on an existing row comes back as
// a text that contains the name, so the case fails with a message that shows the mistake.
template <class Row>
std::string cell(const Fields<Row>& fields, const std::string& key, const std::string& field) {
    // Tem gives a null pointer for an unknown key. The row is only borrowed, and it is turned into
    // a string of its own before this function returns.
    const Row* row = ConfigDataTemplate<Row>::Tem(key);
    if (row == nullptr) {
        return kNoRow;
    }
    auto found = fields.find(field);
    // The reader takes the row by reference, so the null check above has to come before this line.
    return found == fields.end() ? "<no field " + field + ">" : found->second(*row);
}

// Finds the reader for a table by the short name used in the cases. To cover another table, give
// it a field map above and an entry here.
std::string lookUp(const std::string& table, const std::string& key, const std::string& field) {
    // The map is built on the first call and then reused. Each lambda hides its row type behind
    // the same signature, which is what lets tables of seven different row types sit in one map.
    static const std::map<std::string,
                          std::function<std::string(const std::string&, const std::string&)>>
        tables = {{"items", [](auto& k, auto& f) { return cell(kItemFields, k, f); }},
                  {"categories", [](auto& k, auto& f) { return cell(kCategoryFields, k, f); }},
                  {"models", [](auto& k, auto& f) { return cell(kModelFields, k, f); }},
                  {"dress", [](auto& k, auto& f) { return cell(kDressFields, k, f); }},
                  {"dialogue", [](auto& k, auto& f) { return cell(kAnimeFields, k, f); }},
                  {"settings", [](auto& k, auto& f) { return cell(kSettingFields, k, f); }},
                  {"texts", [](auto& k, auto& f) { return cell(kTextFields, k, f); }}};
    // A table name that is not in the map makes at() throw std::out_of_range. That ends the whole
    // test at this case, unlike a wrong key or field, which fails only its own case.
    return tables.at(table)(key, field);
}

// One expected cell. The strings are literals, so the list owns nothing and copies nothing.
struct CellCase {
    // One of the language constants, passed to useLanguage before the cell is read.
    int language;
    // A name from the map in lookUp, such as "items" or "dress".
    const char* table;
    // The row key exactly as the table spells it; dialogue keys have a capital P, as in "P005_2",
    // while item keys have a small one, as in "p003_deco_7".
    const char* key;
    // The member's name as written in the FIELD lists.
    const char* field;
    // The text that cellText makes of the cell, or kNoRow. Numbers must be written the way they
    // print, so "1" and not "1.0".
    const char* value;
};

// Single-block tables are read in Chinese, the language the game starts in.
const CellCase kCells[] = {
    // Scroll items: dress-up pieces, their empty items and the hidden guest dresses.
    {kChinese, "items", "common_acc_0", "dragFile", ""},
    {kChinese, "items", "common_acc_0", "scale", "0"},
    {kChinese, "items", "common_acc_0", "offset", ""},
    {kChinese, "items", "common_acc_0", "lockParam", "0"},
    {kChinese, "items", "common_acc_9", "themeScores", "03"},
    {kChinese, "items", "common_acc_9", "lockKind", "3"},
    {kChinese, "items", "common_acc_9", "lockParam", "4"},
    {kChinese, "items", "common_acc_7", "lockKind", "4"},
    {kChinese, "items", "common_acc_1", "dragFile",
     "game/03_minigame/p001/ui/common_icon/acc/001.png"},
    {kChinese, "items", "common_acc_1", "scale", "1.2"},
    {kChinese, "items", "common_acc_1", "offset", "{-30, 30}"},
    {kChinese, "items", "common_acc_1", "pictureFile", ""},
    {kChinese, "items", "posy_hair_15", "dragFile", "game/03_minigame/p001/ui/icon/hair/015.png"},
    {kChinese, "items", "posy_hair_3", "themeScores", ""},
    {kChinese, "items", "posy_dress_0", "nodeKind", kNoRow},
    {kChinese, "items", "common_hat_1", "themeScores", "1"},
    {kChinese, "items", "common_hat_0", "nodeKind", kNoRow},
    {kChinese, "items", "common_cappa_2", "themeScores", "3"},
    {kChinese, "items", "common_cappa_3", "nodeKind", kNoRow},
    {kChinese, "items", "common_dress_5", "lockParam", "8"},
    {kChinese, "items", "common_dress_4", "lockParam", "6"},
    {kChinese, "items", "common_dress_7", "lockKind", "5"},
    {kChinese, "items", "common_dress_7", "lockParam", "0"},
    {kChinese, "items", "common_crown_5", "lockKind", "5"},
    {kChinese, "items", "common_wings_7", "lockParam", "6"},
    {kChinese, "items", "guest_dress_1", "dragFile", "game/03_minigame/p001/ui/icon/dress/011.png"},
    {kChinese, "items", "guest_dress_2", "dragFile",
     "game/03_minigame/p001/ui/guest_icon/dress/001.png"},
    {kChinese, "items", "guest_dress_6", "dragFile",
     "game/03_minigame/p001/ui/guest_icon/dress/005.png"},
    {kChinese, "items", "guest_dress_3", "themeScores", "23"},
    {kChinese, "items", "guest_dress_101", "dragFile", ""},
    {kChinese, "items", "guest_dress_104", "scale", "0"},
    {kChinese, "items", "guest_dress_104", "themeScores", "3"},
    {kChinese, "items", "guest_dress_105", "nodeKind", kNoRow},
    // Pictures to place.
    {kChinese, "items", "p003_deco_7", "pictureFile", "game/03_minigame/p003/deco/007.png"},
    {kChinese, "items", "p003_deco_7", "dragFile", "game/03_minigame/p003/icon/deco/007.png"},
    {kChinese, "items", "p003_deco_0", "nodeKind", kNoRow},
    {kChinese, "items", "p003_deco_21", "lockParam", "3"},
    {kChinese, "items", "beauty_face_2", "offset", "{0, 0}"},
    {kChinese, "items", "beauty_face_2", "dragFile",
     "game/03_minigame/p003/pen/beauty_face/002.png"},
    {kChinese, "items", "p005_particle_4", "pictureFile",
     "game/03_minigame/p005/icon/particle/004.png"},
    {kChinese, "items", "p005_bg_6", "scale", "1.2"},
    {kChinese, "items", "p006_deco_17", "lockParam", "5"},
    {kChinese, "items", "p006_deco_17", "scale", "1"},
    {kChinese, "items", "p009_anklet_8", "pictureFile", "game/03_minigame/p009/anklet/008.png"},
    {kChinese, "items", "p011_stamp_20", "dragFile", "game/03_minigame/p011/icon/stamp/020.png"},
    {kChinese, "items", "p011_face_pet_4", "pictureFile",
     "game/03_minigame/p011/icon/petsface/004.png"},
    {kChinese, "items", "p007_cup_3", "lockParam", "5"},
    {kChinese, "items", "p007_deco_14", "lockKind", "3"},
    {kChinese, "items", "p007_deco_15", "lockKind", "0"},
    // Characters.
    {kChinese, "items", "p003_role_1", "nodeKind", "2"},
    {kChinese, "items", "p003_role_1", "modelKey", "fguest_a"},
    {kChinese, "items", "p003_role_1", "dragFile", "game/skeleton/p001/fguest"},
    {kChinese, "items", "p003_role_4", "pictureFile", "game/skeleton/wren/wren"},
    {kChinese, "items", "p003_role_6", "modelKey", "mguest_b"},
    {kChinese, "items", "p005_npc_1", "dragFile", "game/skeleton/p001/fguest/fguest"},
    {kChinese, "items", "p005_npc_5", "dragFile", "game/skeleton/mguest/mguest"},
    {kChinese, "items", "p005_npc_7", "dragFile", "game/skeleton/p008/fox"},
    {kChinese, "items", "p005_npc_16", "modelKey", "rabbit"},
    {kChinese, "items", "p005_npc_16", "scale", "0.4"},
    {kChinese, "items", "p011_role_1", "nodeKind", "0"},
    {kChinese, "items", "p011_role_1", "dragFile", ""},
    {kChinese, "items", "p011_role_1", "modelKey", ""},
    {kChinese, "items", "p011_role_1", "offset", "{0, 0}"},
    {kChinese, "items", "p011_role_1", "scale", "0.4"},
    {kChinese, "items", "p011_role_2", "modelKey", "fguest_a"},
    {kChinese, "items", "p011_role_2", "scale", "0.4"},
    {kChinese, "items", "p011_role_2", "animation", "aniIdle"},
    {kChinese, "items", "p011_role_8", "modelKey", "fox"},
    {kChinese, "items", "p011_role_8", "scale", "0.7"},
    {kChinese, "items", "p011_role_8", "dragFile", ""},
    {kChinese, "items", "common_eat_14", "modelKey", "cat"},
    {kChinese, "items", "common_eat_14", "scale", "0.7"},
    {kChinese, "items", "common_eat_6", "scale", "0.4"},
    // Scroll categories.
    {kChinese, "categories", "acc", "clickCancel", "true"},
    {kChinese, "categories", "acc", "categoryIcon", "game/03_minigame/p001/ui/acc.png"},
    {kChinese, "categories", "wings", "label", "翅膀(翅膀、帽子、披肩)"},
    {kChinese, "categories", "guest_hat", "label", "客人表情"},
    {kChinese, "categories", "guest_acc", "label", "蜜糖项链"},
    {kChinese, "categories", "common_hair", "iconPrefix", ""},
    {kChinese, "categories", "p003_deco", "count", "21+1"},
    {kChinese, "categories", "p011_stamp", "count", "20+1"},
    {kChinese, "categories", "p005_npc", "multiSelect", "true"},
    {kChinese, "categories", "p005_bg", "clickCancel", "false"},
    {kChinese, "categories", "common_eat", "removeOnDrag", "true"},
    {kChinese, "categories", "common_eat", "categoryIcon", "game/03_minigame/eat/ui/001.png"},
    {kChinese, "categories", "p009_nail", "iconPrefix", "game/03_minigame/p009/nail_icon/"},
    {kChinese, "categories", "p007_cup", "extraValue", "30"},
    // Characters.
    {kChinese, "models", "posy", "bubbleScale", "{-0.7, 0.7}"},
    {kChinese, "models", "posy", "bubblePosition", "{82, 638}"},
    {kChinese, "models", "posy", "clickAnimations",
     "aniHair#aniLookdown#aniLookup#aniNod#aniSalute#aniSmile#aniWow"},
    {kChinese, "models", "fguest_b", "skin", "fguestb"},
    {kChinese, "models", "fguest_b", "portraitFile", "game/01_common/ui/Brackenmoor.png"},
    {kChinese, "models", "mguest_a", "skeletonFile", "game/skeleton/p003/mguest/mguest"},
    {kChinese, "models", "mguest_b", "bubbleShowTime", "101"},
    {kChinese, "models", "mguest_b", "bubblePause", "8"},
    {kChinese, "models", "wren", "sizeRect", "0,0,180,790"},
    {kChinese, "models", "wren", "skin", ""},
    {kChinese, "models", "cat", "isAnimal", "true"},
    {kChinese, "models", "cat", "skeletonFile", "game/skeleton/p008/cat"},
    {kChinese, "models", "cat", "portraitFile", ""},
    {kChinese, "models", "sheep", "sizeRect", "-65,0,125,168"},
    {kChinese, "models", "sheep", "autoAnimations", "aniClick#aniHappy#aniHungry#aniWalk"},
    {kChinese, "models", "sheep", "bubbleShowTime", "0"},
    {kChinese, "models", "pug", "startAnimation", "aniIdle"},
    // Dress categories.
    {kChinese, "dress", "posy_hair", "skinPrefix", "posy"},
    {kChinese, "dress", "posy_hair", "slotNames", ""},
    {kChinese, "dress", "posy_hair", "attachmentFlags", ""},
    {kChinese, "dress", "posy_hair", "dropPoint", "{0, 635}"},
    {kChinese, "dress", "common_acc", "attachmentNames", "common/acc/clothes000"},
    {kChinese, "dress", "common_acc", "defaultFiles", "common/acc/clothes000.png"},
    {kChinese, "dress", "common_acc", "itemFileFormats", "common/acc/acc%03i_acc.png"},
    {kChinese, "dress", "common_acc", "exclusiveCategories", ""},
    {kChinese, "dress", "common_shoes", "attachmentNames",
     "posy/shoes/shoesl/clothes000#posy/shoes/shoesr/clothes000"},
    {kChinese, "dress", "common_shoes", "defaultFiles",
     "common/shoes/shoesl/clothes000.png#common/shoes/shoesr/clothes000.png"},
    {kChinese, "dress", "common_shoes", "itemFileFormats",
     "common/shoes/shoesl/shoes%03i_shoesl.png#common/shoes/shoesr/shoes%03i_shoesr.png"},
    {kChinese, "dress", "common_shoes", "exclusiveCategories", "posy_shoes#guest_shoes"},
    {kChinese, "dress", "posy_crown", "itemFileFormats", "posy/crown/crown%03i_crown.png"},
    {kChinese, "dress", "common_crown", "attachmentNames", "posy/crown/clothes000"},
    {kChinese, "dress", "guest_dress", "attachmentNames", "arml#armr#body#bodydi#mao#maodi#skirt"},
    {kChinese, "dress", "guest_dress", "attachmentFlags", "1#1#1#1#1#1#1#1#1#1#1#1#1#1"},
    {kChinese, "dress", "guest_dress", "defaultFiles",
     "guest/dress/arml/clothes000.png#guest/dress/armr/clothes000.png#guest/dress/body/"
     "clothes000.png#guest/dress/bodydi/clothes000.png#guest/dress/mao/clothes000.png#guest/"
     "dress/maodi/clothes000.png#guest/dress/skirt/clothes000.png"},
    {kChinese, "dress", "common_hat", "attachmentNames", "hatbo#hatdi#hats#toudi"},
    {kChinese, "dress", "common_hat", "itemFileFormats",
     "common/hat/hatbo/hat%03i_hatbo.png#common/hat/hatdi/hat%03i_hatdi.png#common/hat/hats/"
     "hat%03i_hats.png#common/hat/toudi/hat%03i_toudi.png"},
    {kChinese, "dress", "common_cappa", "exclusiveCategories", "common_wings#common_hat"},
    {kChinese, "dress", "common_wings", "dropPoint", "{0, 445}"},
    {kChinese, "dress", "common_mask", "attachmentFlags", "1"},
    // Opening dialogues, in both language blocks.
    {kChinese, "dialogue", "P005_2", "mascotText", "我们一起来拍个合照吧！"},
    {kChinese, "dialogue", "P005_2", "mascotSeconds", "2.5"},
    {kChinese, "dialogue", "P005_2", "mascotFirst", "true"},
    {kEnglish, "dialogue", "P005_2", "mascotText", "Let's take a photo together."},
    {kEnglish, "dialogue", "P005_2", "mascotSeconds", "2"},
    {kEnglish, "dialogue", "P005_2", "mascotFirst", "true"},
    {kEnglish, "dialogue", "P005_1", "mascotText", " Ok."},
    {kEnglish, "dialogue", "P005_1", "guestSeconds", "4.8"},
    {kChinese, "dialogue", "P011_2", "mascotAnimation", "aniFunnyface003"},
    {kChinese, "dialogue", "P003_1", "guestText", "蜜糖，有点困了呢。早点睡觉休息吧！"},
    {kChinese, "dialogue", "P003_1", "guestModel", "fguest_b"},
    {kChinese, "dialogue", "P006_1", "guestAnimation", "aniSad"},
    {kChinese, "dialogue", "P010_1", "guestVoice", "P010:002"},
    {kEnglish, "dialogue", "P010_2", "guestText",
     "Does everyone get a pillow? Good, because the pillow \n fight is about to begin."},
    {kEnglish, "dialogue", "P007_2", "mascotSeconds", "6.4"},
    {kFrench, "dialogue", "P009_2", "guestText",
     "Yes, and the essential oil is good to fight fatigue."},
    {kChinese, "dialogue", "P011_1", "fontSize", "30"},
    {kChinese, "dialogue", "P002_1", "fontSize", kNoRow},
    {kChinese, "dialogue", "P012_1", "fontSize", kNoRow},
    // App settings.
    {kChinese, "settings", "Google:THIS_APP_ID", "value", "20230407qxvzt"},
    {kEnglish, "settings", "Google:THIS_APP_ID", "value", "20230407qxvzt"},
    {kKorean, "settings", "THIS_APP_ID", "value", kNoRow},
    // Texts.
    {kChinese, "texts", "connect", "text", "请连接网络后再试！"},
    {kEnglish, "texts", "connect", "text", "Please Connect network."},
    {kDutch, "texts", "connect_failed", "text", "Connect network failed."},
    {kChinese, "texts", "p011_game", "text", "趣味大头贴"},
    {kEnglish, "texts", "p004_game", "text", "Spot-the-Difference"},
    {kChinese, "texts", "p012_game", "text", kNoRow},
};

using TableCells = TableFixture;

// Each case sets its own language, so cases can be added anywhere in the list. The check is an
// EXPECT, so one run reports all the wrong cells and not just the first.
TEST_F(TableCells, HoldTheValuesTheGameReads) {
    for (const CellCase& expected : kCells) {
        // The language has to be set before the lookup, since the same key can give another text
        // afterwards. The French case P009_2 and the Dutch case connect_failed expect English
        // wording, so a language without its own text here reads the English one.
        useLanguage(expected.language);
        // The left side is a std::string, so this compares the characters and not the addresses of
        // two literals. The message adds the language because the same table, key and field can
        // appear in the list once per language.
        EXPECT_EQ(lookUp(expected.table, expected.key, expected.field), expected.value)
            << expected.table << " " << expected.key << " " << expected.field << " in "
            << ConfigLanguageSetting::calcLanguageName(expected.language);
    }
}

// Every field of every row, one line per row, after loading the table for the current language.
template <class Row> std::string dumpTable(const Fields<Row>& fields) {
    // The loop below goes straight to mapdata without calling Tem, so the load has to be asked for
    // here. Without it the dump could show the rows of the language loaded before.
    Row::InitData();
    std::string dump;
    // The dump follows the order of mapdata itself, so comparing two dumps compares the order of
    // the rows as well as their cells.
    for (const auto& [key, row] : ConfigDataTemplate<Row>::mapdata) {
        dump += key;
        for (const auto& [name, read] : fields) {
            // A line looks like "common_acc_1|animation=...|dragFile=...", with the fields in
            // alphabetical order. Having the key and the field names in the text makes it possible
            // to find the differing cell in the output of a failed comparison.
            dump += "|" + name + "=" + read(*row);
        }
        dump += "\n";
    }
    return dump;
}

// Loads the table under Chinese and then under English and requires equal dumps. The expected row
// count is passed in because two empty tables would also be equal.
template <class Row>
void expectSameRowsAfterALanguageChange(const Fields<Row>& fields, size_t rows) {
    useLanguage(kChinese);
    // The first dump is kept as text, so it does not depend on the Chinese rows once the table is
    // loaded again.
    std::string chinese = dumpTable(fields);
    useLanguage(kEnglish);
    EXPECT_EQ(dumpTable(fields), chinese);
    // Shows that the second dump came from a new load and not from the rows left over from
    // Chinese. It has to follow the second dumpTable call, whose InitData does that load.
    EXPECT_EQ(ConfigDataTemplate<Row>::lastLoadLanguage, "English");
    // An exact count, so adding or removing a row in the table means changing the number given by
    // the caller.
    EXPECT_EQ(ConfigDataTemplate<Row>::mapdata.size(), rows);
}

// These four tables hold the same content for both languages; category labels, for example, stay
// Chinese under English. Dialogues, settings and texts are not listed because their rows change
// with the language. The numbers are the row counts of the tables.
TEST_F(TableCells, SingleBlockTablesRebuildTheSameRows) {
    expectSameRowsAfterALanguageChange(kItemFields, 400);
    expectSameRowsAfterALanguageChange(kCategoryFields, 67);
    expectSameRowsAfterALanguageChange(kModelFields, 17);
    expectSameRowsAfterALanguageChange(kDressFields, 18);
}

} // namespace
