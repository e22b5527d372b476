/*
 * Checks when ad calls reach the Java side and when they are held back: before start, with ads
 * turned off, by frequency, by time and by launch. The in-process Java side records the calls, and
 * `takeCalls` empties that record on each look, so an expectation covers only what happened since
 * the previous one. Time moves only when a test advances the clock.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"

#include "platform/base/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <string>
#include <vector>

namespace {

using pl::JavaCall;

JavaCall interstitial(const std::string& location) {
    return {"cpp_actionvoid", KXJavaAction::SHOW_INTERSTITIAL, std::nullopt, location};
}

class AdsFixture : public KXUtilsFixture {
protected:
    std::vector<JavaCall> takeCalls() {
        std::vector<JavaCall> calls = inProcessJava().calls();
        inProcessJava().clearCalls();
        return calls;
    }
    // The clock counts in microseconds, hence the factor: 3000 ms advances it by 3,000,000.
    void afterMilliseconds(std::int64_t ms) { pl::Clock::advance(ms * 1000); }
};

TEST_F(AdsFixture, BannerBeforeStartEndsTheApp) {
    KXUtils::showAds("X", '5', -2, -1, 0, 0, 0, pl::Vec2(0, 0));
    EXPECT_TRUE(pl::Director::getInstance().isEndRequested());
    EXPECT_EQ(KXUtils::getAdsLastPosY(), -1);
    EXPECT_TRUE(takeCalls().empty());
    auto lines = pl::LogCapture::entries();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().priority, pl::LOG_DEBUG);
    EXPECT_EQ(lines.back().tag, "KXUtils");
    EXPECT_EQ(lines.back().text, "showAds: please call ::start");
}

TEST_F(AdsFixture, MoreGameDataBeforeStartShowsTheMessageThenEnds) {
    KXUtils::updateMoreGameData("f", true, "debug_appid");
    // The message travels as one text, title and body joined by '|', and is sent although the app
    // is about to end.
    EXPECT_EQ(takeCalls(), (std::vector<JavaCall>{{"cpp_actionvoid_callback", KXJavaAction::MESSAGE,
                                                   -1, "ERROR|please set APPID"}}));
    EXPECT_TRUE(pl::LogCapture::contains("updateMoreGameData: please call ::start"));
    EXPECT_TRUE(pl::Director::getInstance().isEndRequested());
}

TEST_F(AdsFixture, AdsOffStopsBannersAndInterstitialsOnly) {
    KXUtils::start();
    KXUtils::setAdsDisabled(true);
    EXPECT_TRUE(KXUtils::isAdsDisabled());
    KXUtils::showAds("X", '5', -2, 120, 0, 0, 0, pl::Vec2(0, 0));
    // The position is remembered even though no banner call goes out.
    EXPECT_EQ(KXUtils::getAdsLastPosY(), 120);
    KXUtils::prepareAdsFullScreen("t");
    KXUtils::showAdsFullScreen();
    KXUtils::showChartboost(1);
    EXPECT_FALSE(KXUtils::isInterstitialReady(1));
    EXPECT_TRUE(takeCalls().empty());
    // The switch does not cover hiding a banner or the cross interstitial, so both calls still go
    // out.
    KXUtils::hideAds();
    KXUtils::showOrvaneCrossInterstitial();
    EXPECT_EQ(takeCalls(),
              (std::vector<JavaCall>{
                  {"cpp_actionvoid", KXJavaAction::HIDE_BANNER, std::nullopt, ""},
                  {"cpp_actionvoid", KXJavaAction::CROSS_INTERSTITIAL, std::nullopt, ""}}));
    EXPECT_FALSE(pl::Director::getInstance().isEndRequested());
}

TEST_F(AdsFixture, InterstitialFrequencyRule) {
    struct Case {
        int frequency;
        bool force;
        bool always;
        int location;
        int calls;
        std::vector<JavaCall> expected;
    };
    // With frequency 3, six calls give two shows; with 1, each call shows. At 0 the force flag
    // makes both calls show, at -1 the always flag does, and 0 with neither flag shows nothing in
    // four calls.
    const std::vector<Case> cases = {
        {3, false, false, 1, 6, {interstitial("1"), interstitial("1")}},
        {1, false, false, 3, 3, {interstitial("3"), interstitial("3"), interstitial("3")}},
        {0, true, false, 0, 2, {interstitial("0"), interstitial("0")}},
        {-1, false, true, 2, 2, {interstitial("2"), interstitial("2")}},
        {0, false, false, 0, 4, {}},
    };
    for (const Case& c : cases) {
        // Starts the row's call count afresh; calls left over from one row would shift the shows
        // of the next.
        KXUtils::resetServicesForTests();
        for (int i = 0; i < c.calls; ++i) {
            KXUtils::showChartboost(c.frequency, c.force, c.always, c.location);
        }
        EXPECT_EQ(takeCalls(), c.expected) << c.frequency << " " << c.calls;
    }
}

TEST_F(AdsFixture, ThirdCallShowsAlsoAfterCallsWhileAdsWereOff) {
    KXUtils::setAdsDisabled(true);
    KXUtils::showChartboost(3, false, false, 1);
    KXUtils::showChartboost(3, false, false, 1);
    KXUtils::setAdsDisabled(false);
    // Calls made while ads are off still count: two silent ones plus this one make the third,
    // which shows.
    KXUtils::showChartboost(3, false, false, 1);
    EXPECT_EQ(takeCalls(), (std::vector<JavaCall>{interstitial("1")}));
}

// Presses fall at 0, 1000, 4000 and 6999 ms. Only the third shows: the first press is always
// passed over, the second comes too soon, and the last is 2999 ms after the show.
TEST_F(AdsFixture, PlayButtonNeverShowsOnTheFirstPressAndThrottles) {
    KXUtils::showChartboostOnPlayButton(true, false, false, 1);
    EXPECT_TRUE(takeCalls().empty());
    pl::UserDefault::getInstance().reload();
    // The default given here is true, so false can only come from a stored value.
    EXPECT_FALSE(pl::UserDefault::getInstance().getBoolForKey("isFirstPlay", true));
    afterMilliseconds(1000);
    KXUtils::showChartboostOnPlayButton(true, false, false, 1);
    EXPECT_TRUE(takeCalls().empty());
    afterMilliseconds(3000);
    KXUtils::showChartboostOnPlayButton(true, false, false, 1);
    EXPECT_EQ(takeCalls(), (std::vector<JavaCall>{interstitial("1")}));
    afterMilliseconds(2999);
    KXUtils::showChartboostOnPlayButton(true, false, false, 1);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(AdsFixture, StartupInterstitialWaitsForTheSecondLaunch) {
    KXUtils::start();
    KXUtils::showChartboostOnAppStartup(false, true, false, 1);
    EXPECT_TRUE(takeCalls().empty());
    // Plays the second launch: the saved defaults are read back while the services forget their
    // state, so the first launch is known only from what was saved.
    pl::UserDefault::getInstance().reload();
    KXUtils::resetServicesForTests();
    KXUtils::start();
    KXUtils::showChartboostOnAppStartup(true, true, false, 1);
    EXPECT_TRUE(takeCalls().empty());
    KXUtils::showChartboostOnAppStartup(false, false, false, 1);
    KXUtils::showChartboostOnAppResume(false, false, 1);
    EXPECT_EQ(takeCalls(), (std::vector<JavaCall>{interstitial("1"), interstitial("2")}));
}

TEST_F(AdsFixture, AnswersReadAsTheirRulesSay) {
    auto& java = inProcessJava();
    // With no answers set, four of the questions read as false, while more games count as enabled
    // until a "0" turns them off.
    EXPECT_FALSE(KXUtils::isAdsVisible());
    EXPECT_FALSE(KXUtils::isAdsReallyVisible());
    EXPECT_FALSE(KXUtils::isInterstitialReady(1));
    EXPECT_FALSE(KXUtils::isOfferwallReady());
    EXPECT_TRUE(KXUtils::isMoreGameEnabled());
    java.setAnswer(36, "Y");
    java.setAnswer(57, "Y");
    java.setAnswer(118, "1");
    java.setAnswer(93, "1");
    java.setAnswer(79, "0");
    EXPECT_TRUE(KXUtils::isAdsVisible());
    EXPECT_TRUE(KXUtils::isAdsReallyVisible());
    EXPECT_TRUE(KXUtils::isInterstitialReady(1));
    EXPECT_TRUE(KXUtils::isOfferwallReady());
    EXPECT_FALSE(KXUtils::isMoreGameEnabled());
}

TEST_F(AdsFixture, BannerSizeInDesignUnits) {
    // At this frame size two pixels make one design unit, so {200,100} gives 100 x 50. Fractions
    // are cut before halving: 201.9 becomes 201, then 100.5. Text without two numbers gives a zero
    // size.
    pl::Director::getInstance().setFrameSize({2726, 1536});
    const std::vector<std::tuple<const char*, float, float>> cases = {
        {"{200,100}", 100, 50}, {"{201.9,99}", 100.5f, 49.5f}, {"{200}", 0, 0}, {"", 0, 0}};
    for (const auto& [answer, width, height] : cases) {
        inProcessJava().setAnswer(102, answer);
        pl::Size size = KXUtils::getAdsSize('5');
        EXPECT_FLOAT_EQ(size.width, width) << answer;
        EXPECT_FLOAT_EQ(size.height, height) << answer;
    }
}

} // namespace
