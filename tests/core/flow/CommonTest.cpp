/*
 * Exercises the shared Common helpers by their outside effects: entries in the sound tables, calls
 * recorded on the Java side and lines in the log. Most tests trigger a helper and compare
 * takeJavaCalls() with an exact list, so a missing, extra or reordered call fails. The effect test
 * works from the table rows instead and checks that loading them twice changes nothing.
 */
#include "core/flow/Common.h"

#include "framework/utils/KXUtils.h"
#include "platform/base/Clock.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/SoundTemplate.h"
#include "tests/core/CoreFixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

using CommonServices = CoreFixture;

// The framework registers an effect under its file name without folder and extension.
std::string effectName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept; a name
    // without a dot is kept whole too. "sound/BGM_002.mp3" becomes "BGM_002".
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

const std::string kAdUnit = "example-app-pub-5071583209478826/0263587104";

TEST_F(CommonServices, EveryCommonEffectIsPreloadedOnce) {
    std::vector<std::string> keys;
    for (const SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) {
        keys.push_back(row->key);
    }
    // Guards the loop below, which would pass without checking anything if the table gave no rows.
    ASSERT_GT(keys.size(), 20u);
    Common::loadCommonEffect();
    for (const std::string& key : keys) {
        EXPECT_NE(Common::sound.findConParam(key), nullptr) << key;
    }
    EXPECT_EQ(Common::sound.conParams.size(), keys.size()) << "only the group's keys";
    // A copy, so that the state after the second load can be compared with the state before it.
    std::map<std::string, int> counts = Common::sound.preloadCounts;
    ASSERT_FALSE(counts.empty());
    for (const auto& [file, count] : counts) {
        EXPECT_NE(KXUtils::getEffectIndexByKey(effectName(file).c_str()), -1) << file;
    }
    Common::loadCommonEffect();
    EXPECT_EQ(Common::sound.preloadCounts, counts) << "a second load adds nothing";
}

TEST_F(CommonServices, BannerGoesWhereItWasLastShownAndToTheTopAtFirst) {
    KXUtils::start();
    Common::showAds();
    Common::showAds(false);
    Common::showAds();
    Common::showAds(true);
    Common::showAds();
    std::string top = "5,-2,-1,0,0," + kAdUnit + ",0,0";
    std::string bottom = "5,-2,-2,0,0," + kAdUnit + ",0,0";
    // Traced call by call: no history gives the top, false the bottom, no argument repeats the
    // bottom, true the top, and no argument repeats the top.
    EXPECT_EQ(takeJavaCalls(), (std::vector<pl::JavaCall>{voidCall(12, top), voidCall(12, bottom),
                                                          voidCall(12, bottom), voidCall(12, top),
                                                          voidCall(12, top)}));
}

TEST_F(CommonServices, BannerSizeIsAskedForWithItsSizeLetter) {
    java().setAnswer(102, "{1363,100}");
    pl::Size size = Common::getAdsSize();
    EXPECT_EQ(size.width, 1363);
    EXPECT_EQ(size.height, 100);
    EXPECT_EQ(takeJavaCalls(),
              (std::vector<pl::JavaCall>{{"cpp_action_retstring", 102, std::nullopt, "5"}}));
}

TEST_F(CommonServices, InterstitialsShowAtEveryCall) {
    KXUtils::start();
    Common::showChartBoost(3, false, false);
    Common::showChartBoost(3, false, false);
    // The clock is not moved between the two calls, so no minimum interval may hold the second one
    // back.
    EXPECT_EQ(takeJavaCalls(), (std::vector<pl::JavaCall>{voidCall(31, "3"), voidCall(31, "3")}));
}

TEST_F(CommonServices, PlayButtonInterstitialShowsFromTheSecondPlay) {
    KXUtils::start();
    Common::showChartBoostOnPlayButton(true);
    EXPECT_TRUE(takeJavaCalls().empty()) << "never on the very first play";
    // Moves the clock on by 3001 seconds, given in milliseconds, so the second play does not
    // follow closely on the first.
    pl::Clock::advance(3001 * 1000);
    Common::showChartBoostOnPlayButton(true);
    EXPECT_EQ(takeJavaCalls(), (std::vector<pl::JavaCall>{voidCall(31, "1")}));
}

TEST_F(CommonServices, SignInButtonIsShownAndHiddenByActionCodes) {
    Common::showTessaroSignInButton();
    Common::hideTessaroSignInButton();
    EXPECT_EQ(takeJavaCalls(), (std::vector<pl::JavaCall>{voidCall(115, ""), voidCall(116, "")}));
}

TEST_F(CommonServices, MissingAppSettingIsEmptyWithALogLine) {
    EXPECT_EQ(Common::getAppSetting("GOOGLE_ADS_ID"), kAdUnit);
    // Must come before the failing lookup, which writes a log line of its own.
    EXPECT_TRUE(pl::LogCapture::entries().empty());
    EXPECT_EQ(Common::getAppSetting("NO_SUCH_SETTING"), "");
    EXPECT_TRUE(pl::LogCapture::contains("getAppSetting: no setting \"Google:NO_SUCH_SETTING\""));
}

} // namespace
