/*
 * Checks how answers from the Java side come back into the game: as events, as actions on sound,
 * loop or engine, or through the one callback slot that the latest request filled. The kind of
 * answer decides the time of delivery: at once, on the next tick, or within 0.2 s of frames. A
 * table sends the same answers through an in-process Java side and a real JVM, and single tests
 * cover replacing and clearing the callback, a missing Java class and delayed calls.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsTimer.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/java/JavaBridge.h"
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// `type` selects the rule, but the purge code comes first: in the table it silences a named event
// as well as an unhandled type.
struct Answer {
    int code;
    std::string text;
    int type;
};

// One row: what happens before the answers, the answers, and everything seen (events and
// callback calls, in order) right after them, after one frame, and after 0.2 s more of frames.
struct AnswerCase {
    const char* name;
    std::function<void(std::vector<std::string>& seen)> before;
    std::vector<Answer> answers;
    // The three lists are cumulative, because nothing is cleared between the checks: an entry in
    // one must be repeated in those after it.
    std::vector<std::string> atOnce;
    std::vector<std::string> afterOneFrame;
    std::vector<std::string> afterTwoTenths;
};

// googletest finds this by argument-dependent lookup, so it has to stay in AnswerCase's namespace;
// failures then print the row's name.
void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

// A row can only see events listed here, so a row with a new event name needs it added.
const std::vector<std::string> EVENTS = {
    "name",
    "a",
    "ovMoreGameEvent",
    "ovOfferwallNotifi",
    "_ovGetFreeStartedKXBase",
    "ovInterstitialStartedNotif",
    "ovInterstitialClosedNotif",
    "ovInterstitialFailNotif",
    "ovAdsClick",
    "ovAndroidPermissionNotif",
};

// A callback request whose callback writes what it gets into `seen`.
void pendingCallback(std::vector<std::string>& seen) {
    // `seen` is captured by reference and the callback may be called more than once, so the vector
    // must live as long as answers can arrive.
    KXUtils::callaction_void_callback(
        KXJavaAction::MESSAGE_YES_NO, 100, "question", [&seen](int code, const char* text) {
            seen.push_back("callback " + std::to_string(code) + " " + text);
        });
}

// Event entries read as name, space, value. A named event is split at its first comma, so "a,b,c"
// is event a with value "b,c"; an empty name or a missing comma sends nothing, not even to the
// pending callback. Answers with a delayed rule appear in the last list. Unhandled ones wait a
// tick in a single place, where a second overwrites the first. The offerwall row gives 9, not 4,
// because the code is read at delivery.
const std::vector<AnswerCase> ANSWER_CASES = {
    {"Code15PurgesOnly",
     pendingCallback,
     {{KXJavaAnswer::PURGE_TEXTURES_CODE, "name,value", KXJavaAnswer::NAMED_EVENT},
      {KXJavaAnswer::PURGE_TEXTURES_CODE, "x", 200}},
     {},
     {},
     {}},
    {"NamedEventAtOnce",
     nullptr,
     {{1, "name,value", KXJavaAnswer::NAMED_EVENT}},
     {"name value"},
     {"name value"},
     {"name value"}},
    {"NamedEventEmptyValue",
     nullptr,
     {{1, "name,", KXJavaAnswer::NAMED_EVENT}},
     {"name "},
     {"name "},
     {"name "}},
    {"NamedEventValueKeepsCommas",
     nullptr,
     {{1, "a,b,c", KXJavaAnswer::NAMED_EVENT}},
     {"a b,c"},
     {"a b,c"},
     {"a b,c"}},
    {"NamedEventWithoutName",
     pendingCallback,
     {{1, ",x", KXJavaAnswer::NAMED_EVENT}, {1, "abc", KXJavaAnswer::NAMED_EVENT}},
     {},
     {},
     {}},
    {"NamedEventCannotForgeTheMoreGamesEvent",
     nullptr,
     {{1, "ovMoreGameEvent,show", KXJavaAnswer::NAMED_EVENT}},
     {},
     {},
     {}},
    {"MoreGameShow",
     nullptr,
     {{0, "", KXJavaAnswer::MORE_GAME_SHOW}},
     {},
     {},
     {"ovMoreGameEvent show"}},
    {"MoreGameClose",
     nullptr,
     {{0, "", KXJavaAnswer::MORE_GAME_CLOSE}},
     {},
     {},
     {"ovMoreGameEvent close"}},
    {"MoreGameSelected",
     nullptr,
     {{0, "", KXJavaAnswer::MORE_GAME_SELECTED}},
     {},
     {},
     {"ovMoreGameEvent selected"}},
    {"OfferwallCarriesTheLatestCode",
     nullptr,
     {{4, "", KXJavaAnswer::OFFERWALL}, {9, "", KXJavaAnswer::INTERSTITIAL_FAILED}},
     {},
     {},
     {"ovOfferwallNotifi 9", "ovInterstitialFailNotif "}},
    {"InterstitialFailed",
     nullptr,
     {{0, "net", KXJavaAnswer::INTERSTITIAL_FAILED}},
     {},
     {},
     {"ovInterstitialFailNotif net"}},
    {"AdsClick", nullptr, {{0, "banner", KXJavaAnswer::ADS_CLICK}}, {}, {}, {"ovAdsClick banner"}},
    {"InterstitialClosed",
     nullptr,
     {{0, "done", KXJavaAnswer::INTERSTITIAL_CLOSED}},
     {},
     {},
     {"ovInterstitialClosedNotif done"}},
    {"InterstitialStartedThenClosed",
     nullptr,
     {{0, "in", KXJavaAnswer::INTERSTITIAL_STARTED}, {0, "out", KXJavaAnswer::INTERSTITIAL_CLOSED}},
     {},
     {},
     {"_ovGetFreeStartedKXBase ", "ovInterstitialStartedNotif in",
      "ovInterstitialClosedNotif out"}},
    {"PermissionGranted",
     [](std::vector<std::string>&) {
         // The answer carries only Y, so the "3,7" in the event has to come from the list
         // requested here.
         KXUtils::requestAndroidPermission({3, 7});
     },
     {{0, "Y", KXJavaAnswer::PERMISSION}},
     {},
     {},
     {"ovAndroidPermissionNotif 3,7"}},
    {"PermissionRefused",
     [](std::vector<std::string>&) {
         KXUtils::requestAndroidPermission({3, 7});
     },
     {{0, "N", KXJavaAnswer::PERMISSION}},
     {},
     {},
     {"ovAndroidPermissionNotif "}},
    {"UnhandledAnswerOnTheNextTick",
     pendingCallback,
     {{100, "Y", 3}},
     {},
     {"callback 100 Y"},
     {"callback 100 Y"}},
    {"TwoAnswersBeforeATickGiveTheSecond",
     pendingCallback,
     {{100, "first", 3}, {101, "second", 3}},
     {},
     {"callback 101 second"},
     {"callback 101 second"}},
    {"HandledAnswerLeavesTheDeferredOne",
     pendingCallback,
     {{100, "first", 3}, {0, "", KXJavaAnswer::MORE_GAME_SHOW}},
     {},
     {"callback 100 first"},
     {"callback 100 first", "ovMoreGameEvent show"}},
    {"UnhandledWithoutCallbackIsDropped", nullptr, {{100, "Y", 3}}, {}, {}, {}},
};

class BridgeAnswers : public KXUtilsFixture,
                      public testing::WithParamInterface<std::tuple<JavaSideKind, AnswerCase>> {};

TEST_P(BridgeAnswers, ReachTheirRulesAtTheirTime) {
    auto [kind, row] = GetParam();
    std::string skip;
    std::unique_ptr<JavaSide> java = makeJavaSide(kind, skip);
    if (!java) {
        GTEST_SKIP() << skip;
    }
    listenTo(EVENTS);
    // Names the list that the fixture's listeners fill, so callbacks and events are checked in one
    // common order.
    std::vector<std::string>& seen = heard;
    if (row.before) {
        row.before(seen);
    }
    // The JVM's class answers a callback request at once; that answer is not the row's.
    step(1);
    seen.clear();
    for (const Answer& answer : row.answers) {
        java->answer(answer.code, answer.text, answer.type);
    }
    EXPECT_EQ(seen, row.atOnce);
    step(1);
    EXPECT_EQ(seen, row.afterOneFrame);
    // Twelve frames make 0.2 s at 60 frames a second.
    step(12);
    EXPECT_EQ(seen, row.afterTwoTenths);
    // This matters for the row that starts an interstitial: the start stops the loop, and the
    // close must set it going again.
    EXPECT_FALSE(pl::Director::getInstance().isAnimationStopped());
}

std::string
answerCaseName(const testing::TestParamInfo<std::tuple<JavaSideKind, AnswerCase>>& info) {
    // googletest needs distinct names, and each row runs once per Java side, so the side's name
    // goes in front.
    return javaSideName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeAnswers,
                         testing::Combine(testing::Values(JavaSideKind::InProcess,
                                                          JavaSideKind::RealJvm),
                                          testing::ValuesIn(ANSWER_CASES)),
                         answerCaseName);

// Sound and loop stop inside the answer itself, while the events need running frames: 30 steps
// with the loop stopped deliver nothing, and 12 after the restart deliver both in order.
TEST_F(KXUtilsFixture, InterstitialStartStopsTheLoopAndItsEventsWaitForIt) {
    listenTo({"_ovGetFreeStartedKXBase", "ovInterstitialStartedNotif"});
    auto& player = pl::AudioPlayer::getInstance();
    inProcessJava().answer(0, "in", KXJavaAnswer::INTERSTITIAL_STARTED);
    EXPECT_EQ(player.getEffectsFactor(), 0.0f);
    EXPECT_TRUE(pl::Director::getInstance().isAnimationStopped());
    step(30);
    EXPECT_TRUE(heard.empty());
    pl::Director::getInstance().startAnimation();
    step(12);
    EXPECT_EQ(heard, (std::vector<std::string>{"_ovGetFreeStartedKXBase ",
                                               "ovInterstitialStartedNotif in"}));
}

TEST_F(KXUtilsFixture, EndAnswerEndsTheEngine) {
    inProcessJava().answer(0, "", KXJavaAnswer::END_APP);
    EXPECT_TRUE(pl::Director::getInstance().isEndRequested());
}

TEST_F(KXUtilsFixture, PauseAndResumeAnswersSwitchTheGameSound) {
    auto& player = pl::AudioPlayer::getInstance();
    // Two answer types resume the sound; pausing again in each round shows that either does so by
    // itself.
    for (int resume : {76, 95}) {
        inProcessJava().answer(0, "", KXJavaAnswer::PAUSE_SOUND);
        EXPECT_EQ(player.getEffectsFactor(), 0.0f);
        inProcessJava().answer(0, "", resume);
        EXPECT_EQ(player.getEffectsFactor(), 1.0f) << resume;
    }
}

// Delivery does not empty the slot, so one request takes both answers. After the clear, a third
// answer finds no callback and is dropped.
TEST_F(KXUtilsFixture, DeliveredCallbackStaysInItsSlot) {
    std::vector<std::string> seen;
    pendingCallback(seen);
    inProcessJava().answer(100, "one", 3);
    step(1);
    inProcessJava().answer(100, "two", 3);
    step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"callback 100 one", "callback 100 two"}));
    KXUtils::clearActionCallback();
    inProcessJava().answer(100, "three", 3);
    step(2);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(KXUtilsFixture, NewRequestDropsTheOlderCallbackUncalled) {
    std::vector<std::string> seen;
    pendingCallback(seen);
    KXUtils::callaction_void_callback(
        KXJavaAction::MESSAGE_3_BUTTONS, 5, "",
        [&seen](int code, const char*) { seen.push_back("newer " + std::to_string(code)); });
    EXPECT_EQ(KXUtils::getLastActionCallbackType(), 27);
    // Answers are not matched to requests: 100 was the older request's number, yet the callback
    // now in the slot gets it.
    inProcessJava().answer(100, "late", 3);
    step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"newer 100"}));
}

TEST_F(KXUtilsFixture, CallbackMayMakeTheNextRequest) {
    std::vector<std::string> seen;
    KXUtils::callaction_void_callback(
        KXJavaAction::MESSAGE_YES_NO, 1, "", [&seen](int code, const char* text) {
            seen.push_back(text);
            // Replaces the slot while its callback is still running, and the native call below
            // answers the new request from inside. That answer must wait for the following tick,
            // so the first check sees only "first".
            KXUtils::callaction_void_callback(
                KXJavaAction::MESSAGE_YES_NO, code + 1, "",
                [&seen](int, const char* next) { seen.push_back(next); });
            pl::JavaBridge::handleNativeCall(2, "second", 3);
        });
    inProcessJava().answer(1, "first", 3);
    step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(KXUtilsFixture, LastCallbackTypeStartsAtMinusOne) {
    // The value is the action number of the latest callback request; -1 means that none has been
    // made yet.
    EXPECT_EQ(KXUtils::getLastActionCallbackType(), -1);
    KXUtils::showMessage("hello");
    EXPECT_EQ(KXUtils::getLastActionCallbackType(), 7);
}

TEST_F(KXUtilsFixture, PermissionListsAsText) {
    EXPECT_EQ(KXUtils::permission2Str({}), "");
    EXPECT_EQ(KXUtils::permission2Str({3, 7}), "3,7");
    EXPECT_EQ(KXUtils::permission2Str({12}), "12");
}

TEST_F(KXUtilsFixture, MissingJavaMethodStillTakesTheCallback) {
    expectLog("KXUtils not found");
    inProcessJava().setClassMissing(true);
    std::vector<std::string> seen;
    // The callback is stored even though the Java class cannot be found: no call is recorded, yet
    // a later answer still reaches it.
    pendingCallback(seen);
    EXPECT_EQ(KXUtils::getLastActionCallbackType(), 3);
    EXPECT_EQ(KXUtils::callaction_retstr(KXJavaAction::DEVICE_TYPE, "x"), "");
    EXPECT_TRUE(inProcessJava().calls().empty());
    inProcessJava().answer(100, "Y", 3);
    step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"callback 100 Y"}));
}

TEST_F(KXUtilsFixture, DelayedCallsGetFreshKeysAndAllRun) {
    auto* scheduler = pl::Director::getInstance().getScheduler();
    int runs = 0;
    KXUtils::delayExecute(0.05f, [&runs](float) { ++runs; });
    KXUtilsTimer::delayExecute(0.05f, [&runs](float) { ++runs; });
    // Both entry points draw from one counter, so the second call gets key 2 and does not collide
    // with the first.
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer1", KXUtilsTimer::getInstance()));
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer2", KXUtilsTimer::getInstance()));
    // Two frames are about 0.033 s, short of the 0.05 s delay; four are about 0.067 s, past it.
    // The ten frames after that show that each call runs once, and its key is then free.
    step(2);
    EXPECT_EQ(runs, 0);
    step(2);
    EXPECT_EQ(runs, 2);
    step(10);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(scheduler->isScheduled("_utilsTimer1", KXUtilsTimer::getInstance()));
}

TEST_F(KXUtilsFixture, DelayOfZeroRunsOnTheNextTick) {
    bool ran = false;
    // Even a zero delay must not run inside the call itself, so code that follows the call runs
    // first.
    KXUtils::delayExecute(0, [&ran](float) { ran = true; });
    EXPECT_FALSE(ran);
    step(1);
    EXPECT_TRUE(ran);
}

} // namespace
