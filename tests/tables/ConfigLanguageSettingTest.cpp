/*
 * Tests how the language index is chosen and turned into the name that the tables load by. The
 * index comes from the saved "LanguageType" or, without one, from the device; the name comes from
 * a fixed numbering with "Default" for the rest. The setting is a singleton over the stored
 * defaults, so the tests prepare the store before first asking for the instance.
 */
#include "tables/ConfigLanguageSetting.h"

#include "platform/engine/UserDefault.h"
#include "tests/tables/TableFixture.h"

namespace {

using LanguageSetting = TableFixture;

// Index 6 is named "Default" although it lies inside the numbering, just like 13, negative and
// very large indices outside it.
TEST(LanguageName, FollowsTheEngineNumbering) {
    const std::pair<int, const char*> cases[] = {
        {0, "English"},    {1, "Chinese"},     {2, "French"},  {3, "Italian"},  {4, "German"},
        {5, "Spanish"},    {6, "Default"},     {7, "Russian"}, {8, "Korean"},   {9, "Japanese"},
        {10, "Hungarian"}, {11, "Portuguese"}, {12, "Arabic"}, {13, "Default"}, {-1, "Default"},
        {-7, "Default"},   {1000, "Default"}};
    for (const auto& [index, name] : cases) {
        EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(index), name) << index;
    }
}

TEST_F(LanguageSetting, WithoutSavedChoiceUsesTheDeviceLanguageAndSavesNothing) {
    ConfigLanguageSetting* setting = ConfigLanguageSetting::instance();
    EXPECT_EQ(setting->getCurLanguage(), kEnglish);
    EXPECT_EQ(setting->getCurLanguageName(), "English");
    // The device language must not be written back, or it would look like a choice of the player
    // from then on.
    EXPECT_FALSE(pl::UserDefault::getInstance().hasKey("LanguageType"));
}

TEST_F(LanguageSetting, SavedMinusOneReadsAsNoChoice) {
    // -1 stands for no choice, so the key may exist and the device language still applies.
    pl::UserDefault::getInstance().setIntegerForKey("LanguageType", -1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), kEnglish);
}

TEST_F(LanguageSetting, ChoiceIsFlushedAndSurvivesARelaunch) {
    ConfigLanguageSetting::instance()->setCurLanguage(kKorean);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Korean");
    // Reloading the store and releasing the setting imitate a relaunch. Both are needed, so that
    // the choice is read from what was saved and not from an object still in memory.
    pl::UserDefault::getInstance().reload();
    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), kKorean);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Korean");
}

TEST_F(LanguageSetting, SavedIndexOutsideTheNumberingIsDefault) {
    pl::UserDefault::getInstance().setIntegerForKey("LanguageType", 42);
    // The index is passed on unchanged; only its name falls back.
    EXPECT_EQ(ConfigLanguageSetting::instance()->queryUsedLanguage(), 42);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");
}

} // namespace
