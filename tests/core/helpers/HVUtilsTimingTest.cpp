/*
 * Checks the HVUtils helpers that depend on time: the tap throttle, the single voice, delayed
 * calls, the white fade and turning along a path, and after them shuffling and splitting. Time
 * moves in two ways, by stepping frames, which runs actions and sounds, or by advancing the clock
 * alone, which is enough for the throttle. Several tests use the same throttle key or voices and
 * expect the first call to succeed, so they depend on the fixture resetting those tables before
 * each test.
 */
#include "core/flow/Common.h"
#include "core/helpers/HVUtils.h"
#include "framework/nodes/KXLayer.h"
#include "platform/base/Clock.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Scene.h"
#include "tests/core/helpers/HVUtilsFixture.h"

#include <algorithm>
#include <numeric>

namespace {

using Timing = HVUtilsFixture;

void advanceMilliseconds(std::int64_t ms) {
    // The clock counts in microseconds.
    pl::Clock::advance(ms * 1000);
}

// --- Tap throttle

struct ThrottleCall {
    std::int64_t atMs;
    bool accepted;
};

TEST_F(Timing, CanClickAcceptsOnlyAfterMoreThanTheIntervalSinceTheLastAcceptedCall) {
    // The interval must be exceeded, so 500 ms is refused and 501 accepted. Refused calls do not
    // move the reference: 501 is measured from 0, not from 300 or 500. After that the reference is
    // 501, which refuses 1001 and accepts 1002.
    const std::vector<ThrottleCall> calls = {{0, true},   {300, false},  {500, false},
                                             {501, true}, {1001, false}, {1002, true}};
    std::int64_t now = 0;
    for (const ThrottleCall& call : calls) {
        advanceMilliseconds(call.atMs - now);
        now = call.atMs;
        EXPECT_EQ(HVUtils::canClick("k", 500), call.accepted) << "at " << call.atMs << " ms";
    }
}

TEST_F(Timing, CanClickAcceptsWhenTheClockWentBack) {
    ASSERT_TRUE(HVUtils::canClick("k", 500));
    advanceMilliseconds(100);
    ASSERT_FALSE(HVUtils::canClick("k", 500));
    // Sixty seconds back the elapsed time is negative. A plain comparison with the interval would
    // refuse taps until the clock had caught up.
    pl::Clock::setFixed(pl::Clock::nowMicroseconds() - 60'000'000);
    EXPECT_TRUE(HVUtils::canClick("k", 500));
    EXPECT_FALSE(HVUtils::canClick("k", 500)) << "the time gone back to is the new reference";
}

TEST_F(Timing, CanClickKeysAreIndependentAndTheIntervalComesWithEachCall) {
    ASSERT_TRUE(HVUtils::canClick("a", 500));
    EXPECT_TRUE(HVUtils::canClick("b", 500));
    advanceMilliseconds(200);
    // The same 200 ms are too short for an interval of 500 and long enough for 100: what is stored
    // is the time of the last accepted call, not its interval.
    EXPECT_FALSE(HVUtils::canClick("a", 500));
    EXPECT_TRUE(HVUtils::canClick("a", 100));
}

// --- Single voice

class Voice : public HVUtilsFixture {
protected:
    void SetUp() override {
        HVUtilsFixture::SetUp();
        useFixtureSounds();
    }
    static const char* const kFirst;
    static const char* const kSecond;
};
const char* const Voice::kFirst = "Common:019";
const char* const Voice::kSecond = "P006:012";

TEST_F(Voice, ASecondVoiceWhileTheFirstPlaysIsDroppedNotQueued) {
    ASSERT_TRUE(HVUtils::playVoice(kFirst, 0, 0));
    EXPECT_FALSE(HVUtils::playVoice(kSecond, 0, 0));
    EXPECT_EQ(Common::sound.findConParam(kSecond), nullptr) << "nothing was started";
    // The fixture tone lasts one second, so it has ended by now.
    stepSeconds(1.2f);
    EXPECT_TRUE(HVUtils::playVoice(kSecond, 0, 0));
    EXPECT_GE(Common::sound.findConParam(kSecond)->effectId, 1);
}

TEST_F(Voice, AVoiceWaitingForItsDelayCountsAsPlaying) {
    // The voice is due at 0.5 s and ends at about 1.5 s. The checks at 0 s and 0.3 s fall into the
    // wait, the one at 1.7 s after the end.
    ASSERT_TRUE(HVUtils::playVoice(kFirst, 0.5f, 0));
    EXPECT_FALSE(HVUtils::playVoice(kSecond, 0, 0));
    stepSeconds(0.3f);
    EXPECT_FALSE(HVUtils::playVoice(kSecond, 0, 0));
    stepSeconds(1.4f);
    EXPECT_TRUE(HVUtils::playVoice(kSecond, 0, 0));
}

TEST_F(Voice, AMinimumGapSpacesVoicesAcrossTheGame) {
    ASSERT_TRUE(HVUtils::playVoice(kFirst, 0, 2));
    stepSeconds(1.2f);
    EXPECT_FALSE(HVUtils::playVoice(kSecond, 0, 2)) << "the first voice ended, the gap did not";
    // Brings the time to 2.1 s, past the gap of 2 s. The gap holds between different voices, as it
    // has one key for them all.
    stepSeconds(0.9f);
    EXPECT_TRUE(HVUtils::playVoice(kSecond, 0, 2));
}

TEST_F(Voice, AGapBelowOneHundredthOfASecondIsNoGap) {
    // The probe stamps the gap's key itself; the clock then jumps past the probe's interval, so
    // a stamp by the voice would make the next probe refuse.
    for (float gap : {0.005f, 0.0f}) {
        ASSERT_TRUE(HVUtils::playVoice(kFirst, 0, gap));
        EXPECT_TRUE(HVUtils::canClick("play_voice", 100000)) << "gap " << gap << " stamped";
        // The jump also has to leave the first round's voice behind, since the next round starts
        // by asserting that a voice can play.
        advanceMilliseconds(100001);
        step();
    }
}

TEST_F(Voice, AVoiceThatCannotStartIsReportedAsNotStarted) {
    EXPECT_FALSE(HVUtils::playVoice("Nowhere:001", 0, 0));
    EXPECT_TRUE(HVUtils::playVoice(kFirst, 0, 0)) << "a refused voice does not block the next";
}

TEST_F(Voice, AskingAboutTheLastVoiceCreatesNoPlayRecord) {
    ASSERT_TRUE(HVUtils::playVoice(kFirst, 0, 0));
    // Drops the record of the voice played last. The next call must ask about that voice without
    // bringing its record back, and must take the missing record as silence.
    Common::sound.clearAllExcept(nullptr);
    EXPECT_TRUE(HVUtils::playVoice(kSecond, 0, 0));
    EXPECT_EQ(Common::sound.findConParam(kFirst), nullptr);
}

// --- Delayed calls and the white fade

TEST_F(Timing, DelayedCallRunsOnceAfterItsDelayAndEndsWithItsNode) {
    int calls = 0;
    pl::Node* kept = pl::Node::create();
    pl::Node* removed = pl::Node::create();
    scene()->addChild(kept);
    scene()->addChild(removed);
    HVUtils::delayExecuteWithNode(kept, 0.5f, [&calls] { ++calls; });
    // Adding 100 makes a call from the removed node stand out from a repeated call of the kept
    // one.
    HVUtils::delayExecuteWithNode(removed, 0.5f, [&calls] { calls += 100; });
    removed->removeFromParent();
    // 0.45 s is just short of the delay, and the next 0.1 s passes it. The further second would
    // show a repeating timer.
    stepSeconds(0.45f);
    EXPECT_EQ(calls, 0);
    stepSeconds(0.1f);
    EXPECT_EQ(calls, 1);
    stepSeconds(1);
    EXPECT_EQ(calls, 1);
}

class WhiteFade : public HVUtilsFixture {
protected:
    void SetUp() override {
        HVUtilsFixture::SetUp();
        // Lies under the fade and counts the taps that get through to it.
        behind = KXLayer::create();
        behind->setOnClick([this](pl::Node*, KXTouchEvent*) { ++taps; });
        scene()->addChild(behind);
        HVUtils::changeScene([this] { log.push_back("first"); },
                             [this] { log.push_back("second"); }, 0.3f);
        // The fade was added last, so it is the last child.
        fade = scene()->getChildren().back();
    }
    void tap() {
        touchDown(1, {10, 10});
        touchUp(1, {10, 10});
    }
    KXLayer* behind = nullptr;
    pl::Node* fade = nullptr;
    int taps = 0;
    std::vector<std::string> log;
};

TEST_F(WhiteFade, TurnsWhiteSwapsAtFullWhiteClearsAndRemovesItself) {
    ASSERT_EQ(fade->getLocalZOrder(), 100);
    EXPECT_EQ(fade->getOpacity(), 0);
    // By 0.8 s the screen must be fully white and the first callback done, while the second still
    // waits. Swapping at full white hides the change from the player.
    stepSeconds(0.3f + 0.5f);
    EXPECT_EQ(fade->getOpacity(), 255);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(20, 20), pl::Color4B(255, 255, 255, 255)));
    stepSeconds(0.5f + 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    // One more frame lets the removal happen; the layer behind is then the sole child.
    step();
    EXPECT_EQ(scene()->getChildrenCount(), 1u) << "the fade removed itself";
}

TEST_F(WhiteFade, HoldsBackTouchesWhileItRuns) {
    step();
    tap();
    // The second tap comes a second into the fade, after white was reached, and must be held back
    // as well. By the third the fade is gone.
    stepSeconds(1.0f);
    tap();
    EXPECT_EQ(taps, 0);
    stepSeconds(1.0f);
    tap();
    EXPECT_EQ(taps, 1);
}

TEST_F(WhiteFade, HidesTheBanner) {
    // No frame has been stepped yet, so the request has to go out as the fade is set up, not at
    // the swap.
    bool hidden = std::any_of(java().calls().begin(), java().calls().end(),
                              [](const pl::JavaCall& call) { return call.code == 13; });
    EXPECT_TRUE(hidden);
}

// --- Turning to the direction of travel

struct TurnCase {
    _eDirection side;
    pl::Vec2 travel;
    float rotation;
};

TEST_F(Timing, UpdateAngleWhenMoveTurnsTheNodeToItsTravelFromItsOwnFacing) {
    // Rotation is clockwise and the side sets which travel counts as 0. For eDirectionLeft that is
    // +x, so going up gives -90 and going to -x gives -180; eDirectionRight is half a turn away,
    // so +x gives 180. Top has its 0 for travel up and bottom for travel down.
    const std::vector<TurnCase> cases = {
        {eDirectionLeft, {100, 0}, 0},    {eDirectionLeft, {0, 100}, -90},
        {eDirectionRight, {100, 0}, 180}, {eDirectionTop, {0, 100}, 0},
        {eDirectionBottom, {0, -100}, 0}, {eDirectionLeft, {-100, 0}, -180}};
    for (const TurnCase& turn : cases) {
        pl::Node* node = pl::Node::create();
        scene()->addChild(node);
        node->runAction(pl::MoveBy::create(1, turn.travel));
        HVUtils::updateAngleWhenMove(node, "walker", turn.side, 1);
        // Half the move has run, so there is travel to take the angle from.
        stepSeconds(0.5f);
        EXPECT_NEAR(node->getRotation(), turn.rotation, 0.01f)
            << "side " << turn.side << " travel " << turn.travel.x << "," << turn.travel.y;
        node->removeFromParent();
    }
}

TEST_F(Timing, UpdateAngleWhenMoveStopsAfterItsDurationAndANewCallReplacesIt) {
    pl::Node* node = pl::Node::create();
    scene()->addChild(node);
    node->runAction(pl::MoveBy::create(3, {300, 0}));
    HVUtils::updateAngleWhenMove(node, "walker", eDirectionLeft, 5);
    // The second call takes the place of the first. If both ran on, the first could turn the node
    // back to 0 for the same travel.
    HVUtils::updateAngleWhenMove(node, "walker", eDirectionRight, 0.5f);
    stepSeconds(0.3f);
    EXPECT_NEAR(node->getRotation(), 180, 0.01f);
    stepSeconds(0.5f);
    EXPECT_EQ(node->getActionByTag(HVUtils::kTurnActionTag), nullptr);
    // Bends the path steeply upwards after the turning has ended; the angle must stay at 180.
    node->runAction(pl::MoveBy::create(0.5f, {0, 300}));
    stepSeconds(0.3f);
    EXPECT_NEAR(node->getRotation(), 180, 0.01f);
}

// --- Shuffle and split

TEST_F(Timing, ShuffleVectorHoldsEachNumberOfTheRangeOnce) {
    // A start above the end gives an empty vector, and equal ends give that one number.
    EXPECT_TRUE(HVUtils::getShuffleVector(3, 1).empty());
    EXPECT_EQ(HVUtils::getShuffleVector(1, 1), std::vector<int>{1});
    std::vector<int> shuffled = HVUtils::getShuffleVector(-5, 20);
    std::sort(shuffled.begin(), shuffled.end());
    // -5 to 20 with both ends is 26 numbers.
    std::vector<int> range(26);
    std::iota(range.begin(), range.end(), -5);
    EXPECT_EQ(shuffled, range);
}

TEST_F(Timing, ShuffleVectorOrderChangesWithTheClock) {
    std::vector<int> first = HVUtils::getShuffleVector(1, 30);
    bool changed = false;
    // Two shuffles may happen to agree, so several clock values are tried before the order counts
    // as fixed.
    for (int tries = 0; tries < 5 && !changed; ++tries) {
        advanceMilliseconds(7);
        changed = HVUtils::getShuffleVector(1, 30) != first;
    }
    EXPECT_TRUE(changed);
}

TEST_F(Timing, SplitGivesThePiecesBetweenSeparators) {
    using Pieces = std::vector<std::string>;
    // Empty text gives no pieces at all, not one empty piece.
    EXPECT_EQ(HVUtils::split("", "#"), Pieces{});
    EXPECT_EQ(HVUtils::split("a#bc#d", "#"), (Pieces{"a", "bc", "d"}));
    EXPECT_EQ(HVUtils::split("solo", "#"), Pieces{"solo"});
}

} // namespace
