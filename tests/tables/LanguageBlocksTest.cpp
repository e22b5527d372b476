/*
 * Checks the tables whose rows depend on the language: settings, texts and dialogues. The tests
 * switch the language, read rows by key and check the shape of each value, such as its number of
 * "|" parts, its prefix or its digits, more often than the full text. They also check which values
 * differ between languages and which stay the same. A last test, which needs no table, covers
 * moving a dialogue row.
 */
#include "tables/AnimeTemplate.h"
#include "tables/CommonTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/TableText.h"
#include "tables/TextConfig.h"
#include "tests/tables/TableFixture.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using Settings = ConfigDataTemplate<CommonTemplate>;
using Texts = ConfigDataTemplate<TextConfig>;
using Dialogues = ConfigDataTemplate<AnimeTemplate>;

// True when the text is made of characters that pass the test, `count` of them.
bool allOf(const std::string& text, size_t count, int (*test)(int)) {
    // The length is compared first, so a piece that substr cut short fails even when all its
    // characters pass.
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [test](char c) { return test(c) != 0; });
}

// An app id: 8 digits and 5 lower-case letters.
bool isAppId(const std::string& id) {
    // The length check comes first because substr(8) throws on a text shorter than 8 characters.
    // "20230407qxvzt" splits into "20230407" and "qxvzt".
    return id.size() == 13 && allOf(id.substr(0, 8), 8, isdigit) && allOf(id.substr(8), 5, islower);
}

// An ad unit id: the network's prefix, a 16-digit publisher, "/" and a 10-digit unit.
bool isAdUnitId(const std::string& id) {
    size_t slash = id.rfind('/');
    // Without the test for 16 characters before the slash, slash - 16 would wrap around to a huge
    // position and substr would throw. What stands before those 16 digits is not checked.
    return slash != std::string::npos && slash >= 16 &&
           allOf(id.substr(slash - 16, 16), 16, isdigit) &&
           allOf(id.substr(slash + 1), 10, isdigit);
}

// Adds a reader for settings to the table fixture.
class LanguageBlocks : public TableFixture {
protected:
    // Reads a setting by its name without the "Google:" prefix. It leaves the language switched,
    // and it returns a copy, so values from two languages can be held side by side.
    static std::string setting(int language, const std::string& name) {
        useLanguage(language);
        const CommonTemplate* row = Settings::Tem("Google:" + name);
        // An ASSERT needs a function that returns void, so a missing row is recorded as a failure
        // here and the caller goes on with an empty string.
        EXPECT_NE(row, nullptr) << name;
        return row != nullptr ? row->value : "";
    }
};

TEST_F(LanguageBlocks, SettingsKeepTheirLayoutInBothBlocks) {
    for (int language : {kChinese, kEnglish}) {
        EXPECT_TRUE(isAppId(setting(language, "THIS_APP_ID")));
        for (const char* name : {"GOOGLE_ADS_ID", "GOOGLE_ADS_ID_INTERSTITIAL"}) {
            EXPECT_TRUE(isAdUnitId(setting(language, name))) << name;
        }
        EXPECT_EQ(splitText(setting(language, "EMAIL_FEEDBACK"), '|').size(), 2u);
        std::vector<std::string> share = splitText(setting(language, "EMAIL_SHARE"), '|');
        // The text has the form "|subject|body|", which splits into four parts with the first and
        // last empty. The assertion stops the test before the indexes below could run past the
        // end.
        ASSERT_EQ(share.size(), 4u);
        EXPECT_EQ(share[0], "");
        EXPECT_EQ(share[1].back(), '!');
        EXPECT_EQ(share[3], "") << "the attachment is appended after the last \"|\"";
        size_t link = share[2].find("%s");
        ASSERT_NE(link, std::string::npos);
        // The search starts one past the "%" already found, so any further "%" in the body fails,
        // not only a second "%s".
        EXPECT_EQ(share[2].find('%', link + 1), std::string::npos) << "one \"%s\" only";
        for (const char* name : {"AWARD_PAGE_URL", "FOR_PARENTS_URL"}) {
            // rfind with position 0 can match only at the start, which makes it a test for a
            // prefix.
            EXPECT_EQ(setting(language, name).rfind("https://", 0), 0u) << name;
        }
        EXPECT_EQ(setting(language, "MORE_APPS_SEARCH_URL").rfind("market://search?q=", 0), 0u);
        EXPECT_TRUE(allOf(setting(language, "SHARE_APP_ID"), 15, isdigit));
    }
    EXPECT_EQ(Settings::mapdata.size(), 11u);
}

TEST_F(LanguageBlocks, StoreLinksAndTextsFollowTheLanguageButIdsDoNot) {
    // Each call sets its own language, so the result is the same whichever argument is evaluated
    // first.
    EXPECT_NE(setting(kChinese, "THIS_APP_STORE_URL"), setting(kEnglish, "THIS_APP_STORE_URL"));
    EXPECT_NE(setting(kChinese, "THIS_APP_STORE_URL_LONG"),
              setting(kFrench, "THIS_APP_STORE_URL_LONG"));
    EXPECT_EQ(setting(kChinese, "GOOGLE_ADS_ID"), setting(kEnglish, "GOOGLE_ADS_ID"));
    std::string feedback = splitText(setting(kEnglish, "EMAIL_FEEDBACK"), '|')[1];
    EXPECT_EQ(feedback.rfind("Feedback about ", 0), 0u);
    // The ending "!(Android) V" is 12 characters long, so nothing may follow the "V".
    EXPECT_EQ(feedback.substr(feedback.size() - 12), "!(Android) V");
    std::string chineseFeedback = splitText(setting(kChinese, "EMAIL_FEEDBACK"), '|')[1];
    EXPECT_EQ(chineseFeedback.rfind("关于", 0), 0u);
    EXPECT_NE(chineseFeedback.find("的一些反馈!(安卓)"), std::string::npos);
    EXPECT_NE(setting(kEnglish, "EMAIL_SHARE")
                  .find("Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
                        "Here is a link to "),
              std::string::npos);
    EXPECT_NE(setting(kChinese, "EMAIL_SHARE")
                  .find("找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！\n\n这是下载地址： %s|"),
              std::string::npos);
}

TEST_F(LanguageBlocks, ContestTextsHaveTheirParts) {
    for (int language : {kChinese, kEnglish}) {
        useLanguage(language);
        EXPECT_EQ(splitText(Texts::Tem("contest_alter")->text, '|').size(), 2u);
        std::vector<std::string> email = splitText(Texts::Tem("contest_email")->text, '|');
        // Four parts are needed before the first and the last are read: the address comes first
        // and the last part is empty.
        ASSERT_EQ(email.size(), 4u);
        EXPECT_NE(email[0].find('@'), std::string::npos);
        EXPECT_EQ(email[3], "");
    }
    EXPECT_EQ(Texts::mapdata.size(), 15u);
}

TEST_F(LanguageBlocks, DialogueSwitchesBlocksAndKeepsTheSharedFields) {
    useLanguage(kChinese);
    // The row is copied because switching to English can replace the rows that Tem points to.
    AnimeTemplate chinese = *Dialogues::Tem("P006_2");
    EXPECT_EQ(chinese.mascotText.rfind("一起来做松饼吧！", 0), 0u);
    EXPECT_FLOAT_EQ(chinese.mascotSeconds, 6.3f);
    useLanguage(kEnglish);
    AnimeTemplate english = *Dialogues::Tem("P006_2");
    const std::string ending = "\n We should make some.";
    // Keeps the subtraction below from wrapping around when the text is shorter than the ending.
    ASSERT_GT(english.mascotText.size(), ending.size());
    EXPECT_EQ(english.mascotText.substr(english.mascotText.size() - ending.size()), ending);
    EXPECT_FLOAT_EQ(english.mascotSeconds, 4.8f);
    EXPECT_EQ(english.mascotVoice, chinese.mascotVoice);
    EXPECT_EQ(english.guestModel, chinese.guestModel);
    EXPECT_EQ(english.mascotAnimation, chinese.mascotAnimation);
    EXPECT_EQ(english.mascotFirst, chinese.mascotFirst);
}

// The standard leaves a moved-from string valid but with unspecified content, so the emptiness
// checked here is a promise of the row type itself. The row moved into first then serves as the
// source for move assignment.
TEST(DialogueRow, MoveTakesTheStringsAndEmptiesTheSource) {
    AnimeTemplate source;
    source.key = "P003_1";
    source.mascotText = "a line long enough to live outside the small-string buffer";
    source.guestModel = "fguest_b";
    source.guestSeconds = 4.5f;
    AnimeTemplate moved(std::move(source));
    EXPECT_EQ(moved.key, "P003_1");
    EXPECT_EQ(moved.mascotText, "a line long enough to live outside the small-string buffer");
    EXPECT_EQ(moved.guestModel, "fguest_b");
    EXPECT_FLOAT_EQ(moved.guestSeconds, 4.5f);
    EXPECT_TRUE(source.key.empty());
    EXPECT_TRUE(source.mascotText.empty());
    EXPECT_TRUE(source.guestModel.empty());
    AnimeTemplate assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.guestModel, "fguest_b");
    EXPECT_TRUE(moved.guestModel.empty());
}

} // namespace
