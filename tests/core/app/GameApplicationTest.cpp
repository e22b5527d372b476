/*
 * Starts the game application against a recorded Java side and checks the launch, the delayed
 * session work and the way to the background and back. The launch tests call `startGame`
 * themselves, while the lifecycle tests begin with a launch whose timers have already run out.
 * Java calls are taken as they are read, so each check sees what came since the last one. Time
 * passes in two ways: `runFor` and `step` run frames, while moving the clock by hand lets time go
 * by without a frame.
 */
#include "core/app/GameApplication.h"

#include "core/app/Splash.h"
#include "core/flow/Common.h"
#include "core/flow/GameGlobals.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UserDefault.h"
#include "tables/ConfigLanguageSetting.h"
#include "tests/core/app/AppFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using pl::JavaCall;

const char* const APP_ID = "20230407qxvzt";
const char* const STORE_ADDRESS = "market://details?id=com.example.posyparty.cn";

// The two calls of the session work, as the Java side receives them.
std::vector<JavaCall> sessionWork() {
    return {voidCall(21, std::string(",1,") + APP_ID),
            voidCall(22, std::string(",,") + STORE_ADDRESS + ",0")};
}

// The splash is looked for as the first child of the running scene. No scene, or a scene without
// children, answers false before `front` is reached.
bool splashIsRunning() {
    pl::Scene* running = pl::Director::getInstance().getRunningScene();
    return running && !running->getChildren().empty() &&
           dynamic_cast<Splash*>(running->getChildren().front()) != nullptr;
}

using Launch = AppFixture;

TEST_F(Launch, AppInitEntryLogsOnceAndMakesTheGameApplication) {
    createApplication();
    ASSERT_NE(dynamic_cast<GameApplication*>(&app()), nullptr);
    auto lines = pl::LogCapture::entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, pl::LOG_DEBUG);
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(app().contextAttributes(), (pl::ContextAttributes{8, 8, 8, 8, 24, 8}));
}

// What the launch step has done by the time it sends the native version (its step 15).
struct EarlySteps {
    std::string firstSearchPath;
    pl::Size design;
    int language = -1;
    bool splashRuns = false;
    bool bridgeStarted = false;
    bool sessionTimerSet = false;
    bool commonSoundsLoaded = false;
};

TEST_F(Launch, StepsRunInOrderAndEndWithTheTargetLine) {
    std::optional<EarlySteps> early;
    // This answer is worked out in the middle of the launch, when action 136 is sent, so it
    // catches the state at that moment. The same checks after `startGame` could not tell whether a
    // step came before or after the call.
    java().setAnswerFunction(136, [&early](const std::string&) -> std::optional<std::string> {
        auto& director = pl::Director::getInstance();
        EarlySteps seen;
        seen.firstSearchPath = pl::FileUtils::getInstance().getSearchPaths().front();
        seen.design = director.getDesignResolutionSize();
        seen.language = ConfigLanguageSetting::instance()->getCurLanguage();
        seen.splashRuns = splashIsRunning();
        // The key is read with true as its default, so only a stored false counts as a started
        // bridge; a key never written does not.
        seen.bridgeStarted =
            !pl::UserDefault::getInstance().getBoolForKey("isFirstRunAfterInstall2", true);
        seen.commonSoundsLoaded = Common::sound.findConParam("Common:button") != nullptr;
        early = seen;
        return "Y";
    });
    ASSERT_TRUE(startGame());

    // `early` stays empty if action 136 is never sent, and the lines below would then read from
    // nothing.
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->firstSearchPath, "zh-cn/");
    EXPECT_EQ(early->design.width, 1363);
    EXPECT_EQ(early->design.height, 768);
    EXPECT_EQ(early->language, 1);
    EXPECT_TRUE(early->splashRuns);
    EXPECT_TRUE(early->bridgeStarted);
    EXPECT_TRUE(early->commonSoundsLoaded);

    auto& director = pl::Director::getInstance();
    EXPECT_EQ(viewsOpened, std::vector<std::string>{"Orvane Game"});
    EXPECT_EQ(director.getProjection(), pl::Director::Projection::TwoD);
    EXPECT_FALSE(director.isDisplayStats());
    EXPECT_FLOAT_EQ(director.getAnimationInterval(), 1.0f / 60);
    EXPECT_FALSE(KXUtils::isAdsDisabled());
    EXPECT_EQ(pl::FileUtils::getInstance().getSearchPaths(),
              (std::vector<std::string>{"zh-cn/", ""}));
    EXPECT_EQ(pl::UserDefault::getInstance().getIntegerForKey("IsNewOrvaneAndroidNativeVersion"),
              1);
    EXPECT_EQ(takeJavaCallsWith({136, 89}),
              (std::vector<JavaCall>{{"cpp_action_retstring", 136, std::nullopt, "2"},
                                     voidCall(89, "")}));
    // The target line must be the last one of the launch, so a log line added after it makes this
    // test fail.
    auto lines = pl::LogCapture::entries();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().priority, pl::LOG_DEBUG);
    EXPECT_EQ(lines.back().tag, "KXUtils");
    EXPECT_EQ(lines.back().text, "launch: -- APP TARGET Google --");
}

TEST_F(Launch, ViewThatIsOpenAlreadyIsKept) {
    pl::Director::getInstance().openView("the glue's window");
    // The view opened just above is itself recorded. The list is cleared so that only a view
    // opened by the launch would show up.
    viewsOpened.clear();
    ASSERT_TRUE(startGame());
    EXPECT_TRUE(viewsOpened.empty());
}

TEST_F(Launch, GameCannotStartWithoutAView) {
    // Without an opener the launch has to give up early: it answers false and leaves the director
    // with no running scene.
    pl::Director::getInstance().setViewOpener(nullptr);
    EXPECT_FALSE(startGame());
    EXPECT_EQ(pl::Director::getInstance().getRunningScene(), nullptr) << "no splash";
    EXPECT_TRUE(pl::LogCapture::contains("no view can be opened: the glue set no opener"));
}

TEST_F(Launch, ScaleFactorsFollowTheVisibleSize) {
    // The frame is as high as the design but wider, 2048 against 1363, so only the width factor
    // leaves 1: it becomes about 1.5.
    pl::Director::getInstance().setFrameSize({2048, 768});
    ASSERT_TRUE(startGame());
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, 2048.0f / 1363);
    EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 1.0f);
    pl::Director::getInstance().setFrameSize({1363, 768});
}

TEST_F(Launch, AdsStayOnUnlessTheChannelOrTheDebugSwitchTurnsThemOff) {
    struct Case {
        const char* channel;
        int debugNoAds;
        bool adsOff;
    };
    // The second row loses the ads through its channel and the fourth through the debug switch
    // alone, on the channel that keeps them in the first row.
    for (Case each : {Case{"GOOGLE_PLAY", 0, false}, Case{"Tessaro_InTouch", 0, true},
                      Case{"AIYOUXI", 0, false}, Case{"GOOGLE_PLAY", 1, true}}) {
        SCOPED_TRACE(each.channel);
        // The second row ends with the ads off and the third expects them on, so the services are
        // reset before each launch.
        KXUtils::resetServicesForTests();
        java().setAnswer(KXJavaAction::STORE_NAME, each.channel);
        DEBUG_NO_ADS = each.debugNoAds;
        ASSERT_TRUE(startGame());
        EXPECT_EQ(KXUtils::isAdsDisabled(), each.adsOff);
    }
}

TEST_F(Launch, MoreGameDialogEventsPlayTheirSounds) {
    ASSERT_TRUE(startGame());
    struct Case {
        const char* event;
        const char* sound;
    };
    // The last two rows, an unknown word and no text at all, must pass without a sound and without
    // a crash.
    for (Case each :
         {Case{"show", "Common:popup"}, Case{"close", "Common:close"},
          Case{"selected", "Common:button"}, Case{"other", nullptr}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(each.event ? each.event : "no text");
        // Stopping and clearing come before the event, because a record that still carried an
        // effect id from the row before would be counted as played below.
        KXUtils::stopAllEffect();
        Common::sound.clearAllExcept(nullptr);
        // The word itself travels as the event's data pointer, which is not const, hence the cast;
        // in the last row it is null.
        pl::Director::getInstance().getEventDispatcher()->dispatchCustomEvent(
            "ovMoreGameEvent", const_cast<char*>(each.event));
        std::vector<std::string> played;
        for (const auto& [key, record] : Common::sound.conParams) {
            // An id of -1 marks a record that has no playing effect, so having a record is not
            // enough to count as played.
            if (record->effectId != -1) {
                played.push_back(key);
            }
        }
        EXPECT_EQ(played,
                  each.sound ? std::vector<std::string>{each.sound} : std::vector<std::string>{});
    }
}

TEST_F(Launch, SessionWorkRunsTwoSecondsAfterStart) {
    ASSERT_TRUE(startGame());
    // The launch makes Java calls of its own; they are dropped here so that the checks below see
    // the timer's work alone.
    takeJavaCalls();
    // 1.9 seconds and then 0.2 more put the two-second mark between two checks. The five seconds
    // after that show that the timer fires once and does not repeat.
    runFor(1.9f);
    EXPECT_TRUE(takeJavaCallsWith({21, 22}).empty());
    runFor(0.2f);
    EXPECT_EQ(takeJavaCallsWith({21, 22}), sessionWork());
    runFor(5);
    EXPECT_TRUE(takeJavaCallsWith({21, 22}).empty());
}

TEST_F(Launch, SessionTimerGoneWithTheApplicationRunsNothing) {
    ASSERT_TRUE(startGame());
    // The application goes before its two seconds are over, and three seconds of frames then pass
    // the moment at which the timer would have fired.
    pl::Application::destroyCurrent();
    runFor(3);
    EXPECT_TRUE(takeJavaCallsWith({21, 22}).empty());
}

class Lifecycle : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(startGame());
        // Three seconds let the launch's own session timer fire. Its calls and log lines are then
        // thrown away, so a test sees only what it causes itself.
        runFor(3);
        takeJavaCalls();
        pl::LogCapture::clear();
    }
    void awayFor(std::int64_t milliseconds) {
        app().enterBackground();
        // No frame runs between leaving and returning. The clock counts in microseconds: 30000 ms
        // away moves it by 30,000,000.
        pl::Clock::advance(milliseconds * 1000);
        app().enterForeground();
    }
};

TEST_F(Lifecycle, BackgroundStopsFramesAndSoundsUntilForeground) {
    int effect = pl::AudioPlayer::getInstance().play("sound/button.mp3", true);
    // The effect must really have started, or the paused and playing states below would prove
    // nothing.
    ASSERT_GE(effect, 1);
    auto& director = pl::Director::getInstance();
    app().enterBackground();
    EXPECT_TRUE(director.isAnimationStopped());
    EXPECT_EQ(pl::AudioPlayer::getInstance().getState(effect), pl::AudioState::Paused);
    // Ten steps in the background must leave this count as it is, and the first step after the
    // return must add exactly one, so missed frames are not made up for.
    unsigned long long frames = director.getTotalFrames();
    step(10);
    EXPECT_EQ(director.getTotalFrames(), frames);
    app().enterForeground();
    EXPECT_FALSE(director.isAnimationStopped());
    EXPECT_EQ(pl::AudioPlayer::getInstance().getState(effect), pl::AudioState::Playing);
    step(1);
    EXPECT_EQ(director.getTotalFrames(), frames + 1);
}

TEST_F(Lifecycle, SessionResumesAfterThirtySecondsAwayExceptOnYunOS) {
    struct Case {
        std::int64_t away;
        const char* channel;
        bool logged;
        std::vector<JavaCall> twoSecondsLater;
    };
    // The first two rows stand on either side of the limit: 29999 ms is too short and is logged,
    // 30000 ms is already enough. The third and fourth rows are away long enough, so nothing is
    // logged, yet their channel still keeps the session work from running.
    const Case cases[] = {
        {29999, "GOOGLE_PLAY", true, {}},
        {30000, "GOOGLE_PLAY", false, sessionWork()},
        {30000, "YunOS", false, {}},
        {30000, "Tessaro_InTouch", false, {}},
        {600000, "Oppo", false, sessionWork()},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.away) + " ms on " + each.channel);
        KXUtils::resetServicesForTests();
        KXUtils::start();
        java().setAnswer(KXJavaAction::STORE_NAME, each.channel);
        // The first row leaves the very line that the later rows must not find.
        pl::LogCapture::clear();
        awayFor(each.away);
        EXPECT_EQ(pl::LogCapture::contains("enterForeground: session resume less than: 30000"),
                  each.logged);
        // 2.1 seconds pass the two-second delay of the resumed work, and taking the calls leaves
        // none behind for the next row.
        runFor(2.1f);
        EXPECT_EQ(takeJavaCallsWith({21, 22}), each.twoSecondsLater);
    }
}

TEST_F(Lifecycle, ResumeTimerLeavesWithTheSessionTimer) {
    // 30000 ms is the shortest absence that sets the resume timer, as the table above shows. The
    // application is destroyed before that timer's two seconds are over.
    awayFor(30000);
    pl::Application::destroyCurrent();
    runFor(3);
    EXPECT_TRUE(takeJavaCallsWith({21, 22}).empty());
}

} // namespace
