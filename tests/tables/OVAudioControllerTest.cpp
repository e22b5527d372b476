/*
 * Drives the sound controller through plays, delays, durations, loops, stops and clears, using
 * real files and a clock stepped by hand. Results are read from the returned effect id, from the
 * controller's record for the key and from KXUtils, which knows the registered and playing
 * effects. A play that starts nothing returns -1, or the earlier id if the key has played before.
 * In the records, state 1 is a sound waiting for its delay, 2 one whose duration is running and 3
 * one that the controller has finished with.
 */
#include "tables/OVAudioControllerT.h"

#include "framework/utils/KXUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "tests/tables/TableFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Controller = OVAudioControllerT<SoundTemplate>;

// Each test gets a new controller over the fixture's sound files (one-second tones under the
// names the table's rows give), stepped by ticks of 0.125 s, a time that adds up exactly.
class SoundController : public TableFixture {
protected:
    // Four ticks make 0.5 s and eight make 1 s, the length of a tone, with no rounding error to
    // shift an event by a tick.
    static constexpr float kTick = 0.125f;

    // The last argument of setenv is 0, so an audio driver already chosen in the environment is
    // kept.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        TableFixture::SetUp();
        pl::FileUtils::getInstance().setSearchPaths({std::string(GAME_FIXTURES_DIR) + "/tables/"});
        useLanguage(kChinese);
        // Effects are registered outside the controller, so those of an earlier test would
        // otherwise make registered() true here.
        KXUtils::clearAllEffect();
        controller = new Controller();
    }
    // The sounds are unloaded while the controller still exists; after release the pointer must
    // not be used.
    void TearDown() override {
        controller->clearAllExcept(nullptr);
        controller->release();
        TableFixture::TearDown();
    }

    void ticks(int count) { step(count, kTick); }
    // Uses find because operator[] would create the very record that some tests expect to be
    // missing. The pointer belongs to the controller and must not be kept across a clear.
    ConParam* record(const std::string& key) {
        auto found = controller->conParams.find(key);
        return found == controller->conParams.end() ? nullptr : found->second.get();
    }
    static bool registered(const char* name) { return KXUtils::getEffectIndexByKey(name) >= 0; }
    // Asks for file paths without playing them. Each call moves the key's choice of file on by
    // one.
    std::vector<std::string> picks(const std::string& key, int count) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(controller->getSoundFilePath(key, nullptr));
        }
        return files;
    }

    Controller* controller = nullptr;
};

TEST_F(SoundController, SelfExcludingSoundRefusesASecondPlayUntilItEnds) {
    int first = controller->play("Common:popup");
    ASSERT_GE(first, 1);
    EXPECT_EQ(controller->play("Common:popup"), -1);
    // Ten ticks are 1.25 s, enough for the one-second tone to end.
    ticks(10);
    int again = controller->play("Common:popup");
    EXPECT_GE(again, 1);
    EXPECT_NE(again, first);
}

TEST_F(SoundController, RefusedPlayCreatesNoRecordAndRegistersNoFile) {
    ASSERT_GE(controller->play("Common:048"), 1);
    // The second key is refused while the first is playing, and this must be decided before a
    // record is made or a file registered.
    EXPECT_EQ(controller->play("Common:049"), -1);
    EXPECT_EQ(record("Common:049"), nullptr);
    EXPECT_FALSE(registered("Otherprincess_008"));
}

TEST_F(SoundController, SoundsStillWaitingForTheirDelayDoNotExclude) {
    // Nothing has started yet, so there is no id to return, although the sound has been accepted
    // and waits in state 1.
    EXPECT_EQ(controller->play("Common:048", 0, 0.5f, false, nullptr, 1), -1);
    EXPECT_EQ(record("Common:048")->state, 1);
    EXPECT_GE(controller->play("Common:049"), 1);
}

TEST_F(SoundController, DelayedPlayStartsOnTheTickThatUsesUpTheDelay) {
    EXPECT_EQ(controller->play("P006:012"), -1) << "a key never started has no id yet";
    EXPECT_EQ(record("P006:012")->state, 1);
    // Three ticks use up 0.375 s and the sound is still silent; the fourth reaches 0.5 s and
    // starts it.
    ticks(3);
    EXPECT_EQ(record("P006:012")->effectId, -1);
    ticks(1);
    EXPECT_GE(record("P006:012")->effectId, 1);
    EXPECT_TRUE(KXUtils::isEffectPlaying(record("P006:012")->effectId));
    EXPECT_EQ(record("P006:012")->state, 3);
}

// The first play schedules the controller's tick, and only then is the director reset and given a
// new scene. The delayed sound must still be counted down afterwards.
TEST_F(SoundController, DelayedPlayStillStartsAfterTheDirectorWasReset) {
    controller->play("Common:button");
    auto& director = pl::Director::getInstance();
    director.reset();
    director.runWithScene(pl::Scene::create());
    controller->play("P006:012");
    ticks(4);
    EXPECT_GE(record("P006:012")->effectId, 1);
}

TEST_F(SoundController, DelayedPlayReturnsThePreviousId) {
    int first = controller->play("Common:button");
    ASSERT_GE(first, 1);
    // The id belongs to the earlier play, so a caller cannot use it to follow the sound that is
    // still waiting.
    EXPECT_EQ(controller->play("Common:button", 0, 0.5f, false, nullptr, 1), first);
}

TEST_F(SoundController, TimedSoundIsStoppedOnceItsDurationRunsOut) {
    int id = controller->play("P007:020");
    ASSERT_GE(id, 1);
    EXPECT_EQ(record("P007:020")->state, 2);
    // The sound plays at 0.375 s and is gone at 0.5 s. The tone lasts a full second, so the
    // controller stopped it and it did not end by itself.
    ticks(3);
    EXPECT_TRUE(KXUtils::isEffectPlaying(id));
    ticks(1);
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(id));
    EXPECT_EQ(record("P007:020")->state, 3);
}

TEST_F(SoundController, PlainSoundStartsAtOnceAndIsDone) {
    int id = controller->play("Common:button");
    ASSERT_GE(id, 1);
    EXPECT_TRUE(KXUtils::isEffectPlaying(id));
    EXPECT_EQ(record("Common:button")->state, 3);
    EXPECT_EQ(record("Common:button")->soundName, "button");
}

TEST_F(SoundController, StopDuringTheDelayKeepsTheSoundFromStarting) {
    controller->play("P006:012");
    ticks(2);
    controller->stop("P006:012");
    // Ten ticks in all are far more than the delay, so a sound that was still waiting would have
    // started by now.
    ticks(8);
    EXPECT_EQ(record("P006:012")->effectId, -1);
    EXPECT_EQ(record("P006:012")->state, 3);
    // Stopping a key that was never played does nothing and leaves no record behind.
    controller->stop("Common:close");
    EXPECT_EQ(record("Common:close"), nullptr);
}

// The row has three files, so the fourth pick is the first file again. A clear drops the position,
// and the next pick starts from the first file.
TEST_F(SoundController, OrderPlaysTheFilesInTurnAndStartsAgainAfterAClear) {
    std::vector<std::string> turn = {"sound/POsy_043.mp3", "sound/POsy_047.mp3",
                                     "sound/POsy_048.mp3", "sound/POsy_043.mp3",
                                     "sound/POsy_047.mp3"};
    EXPECT_EQ(picks("Common:048", 5), turn);
    controller->clearAllExcept(nullptr);
    EXPECT_EQ(picks("Common:048", 2), std::vector<std::string>(turn.begin(), turn.begin() + 2));
}

// With two files, never repeating the last one means strict alternation. A row with a single file
// has no other choice and repeats it.
TEST_F(SoundController, NoRepetitionRandomAlternatesBetweenTwoFiles) {
    controller->play("Common:button");
    std::vector<std::string> files = picks("P004:008", 8);
    for (size_t i = 1; i < files.size(); ++i) {
        EXPECT_NE(files[i], files[i - 1]) << i;
        EXPECT_TRUE(files[i] == "sound/POsy_044.mp3" || files[i] == "sound/POsy_045.mp3");
    }
    EXPECT_EQ(picks("Common:button", 3), std::vector<std::string>(3, "sound/button.mp3"));
}

TEST_F(SoundController, NoRepetitionRandomRepeatsItsSequenceUnderTheSameSeed) {
    controller->play("Common:button");
    std::vector<std::string> first = picks("P001:003", 12);
    for (size_t i = 1; i < first.size(); ++i) {
        EXPECT_NE(first[i], first[i - 1]) << i;
    }
    controller->clearAllExcept(nullptr);
    controller->release();
    controller = new Controller();
    // The new controller goes through the same steps as the first one before picking, so the two
    // sequences can be compared.
    controller->play("Common:button");
    EXPECT_EQ(picks("P001:003", 12), first);
}

TEST_F(SoundController, KeysNotInTheTableAreRefusedWithoutTouchingAnything) {
    EXPECT_EQ(controller->play("P003:014"), -1);
    EXPECT_FALSE(controller->tickScheduled);
    // The short call above returns before the tick is scheduled, while this full form schedules it
    // first and then refuses the key.
    EXPECT_EQ(controller->play("P003:014", 0, 0.5f, false, nullptr, 1), -1);
    EXPECT_TRUE(controller->tickScheduled) << "the first full play schedules the tick";
    SoundTemplate row = *ConfigDataTemplate<SoundTemplate>::Tem("Common:button");
    // Passing a valid row does not help: the key itself has to be in the table.
    EXPECT_EQ(controller->play("P010:005", 0, 0, false, &row, 1), -1);
    controller->preloadOne("P010:005");
    EXPECT_EQ(controller->getSoundFilePath("P010:005", nullptr), "");
    EXPECT_TRUE(controller->conParams.empty());
    EXPECT_TRUE(controller->preloadCounts.empty());
    EXPECT_FALSE(hasSoundKey("P010:005"));
}

TEST_F(SoundController, LoopPlayedAgainStopsItsEarlierLoop) {
    int first = controller->play("Common:019");
    ASSERT_GE(first, 1);
    // Twenty ticks are 2.5 s.
    ticks(20);
    EXPECT_TRUE(KXUtils::isEffectPlaying(first)) << "a loop outlasts its one-second file";
    int second = controller->play("Common:019");
    ASSERT_GE(second, 1);
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(first));
    controller->stop("Common:019");
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(second));
}

TEST_F(SoundController, ClearKeepsOnlyTheListedKeys) {
    controller->play("Common:button");
    controller->play("Common:popup");
    // The list of keys to keep has to end with nullptr.
    controller->clearAllExcept("Common:button", nullptr);
    EXPECT_TRUE(registered("button"));
    EXPECT_FALSE(registered("popup"));
    ASSERT_EQ(controller->conParams.size(), 1u);
    EXPECT_NE(record("Common:button"), nullptr);
    controller->preloadOne("Common:button");
    // The clear empties the counts even for a kept key. Since its record remains, preloading it
    // again adds nothing.
    EXPECT_TRUE(controller->preloadCounts.empty()) << "the key stays preloaded";
}

TEST_F(SoundController, ClearWithoutKeysUnloadsEverythingAndPlaysPreloadAgain) {
    controller->play("Common:popup");
    controller->clearAllExcept(nullptr);
    EXPECT_FALSE(registered("popup"));
    EXPECT_TRUE(controller->conParams.empty());
    EXPECT_GE(controller->play("Common:popup"), 1);
    EXPECT_TRUE(registered("popup"));
    EXPECT_EQ(controller->preloadCounts.at("sound/popup.mp3"), 1);
}

TEST_F(SoundController, PreloadCountsKeysSharingAFile) {
    for (const SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) {
        controller->preloadOne(row->key);
    }
    EXPECT_EQ(controller->conParams.size(), 71u);
    // Two keys use this file and each adds one, even though the file is missing and never gets
    // registered.
    EXPECT_EQ(controller->preloadCounts.at("sound/Common_001.mp3"), 2);
    EXPECT_EQ(controller->preloadCounts.at("sound/button.mp3"), 1);
    EXPECT_TRUE(registered("button"));
    EXPECT_FALSE(registered("Common_001")) << "a missing file is not registered";
}

TEST_F(SoundController, EmptyFileCellPlaysNothing) {
    // The record is made, but with no file it gets neither an id nor a sound name.
    EXPECT_EQ(controller->play("P001:001"), -1);
    EXPECT_EQ(record("P001:001")->effectId, -1);
    EXPECT_EQ(record("P001:001")->soundName, "");
}

TEST_F(SoundController, CancelAllKeepsDelayedSoundsFromStartingAndTimedOnesFromBeingStopped) {
    controller->play("P006:012");
    int timed = controller->play("P007:020");
    ASSERT_GE(timed, 1);
    controller->cancelAll();
    // Five ticks, 0.625 s, pass both the delay and the duration but not the end of the one-second
    // tone, so the timed sound must still be playing.
    ticks(5);
    EXPECT_EQ(record("P006:012")->effectId, -1) << "the delay ran out after the cancel";
    EXPECT_TRUE(KXUtils::isEffectPlaying(timed)) << "its duration ran out after the cancel";
    for (const char* key : {"P006:012", "P007:020"}) {
        EXPECT_EQ(record(key)->state, 3) << key;
        EXPECT_FALSE(record(key)->paused) << key;
    }
}

TEST_F(SoundController, FindingARecordCreatesNoneSoTheFirstPlayStillRegistersItsFile) {
    // The lookup comes before the first play on purpose: a record created here could make that
    // play skip registering the file.
    EXPECT_EQ(controller->findConParam("Common:popup"), nullptr);
    EXPECT_TRUE(controller->conParams.empty());
    int id = controller->play("Common:popup");
    ASSERT_GE(id, 1);
    EXPECT_TRUE(registered("popup"));
    const ConParam* found = controller->findConParam("Common:popup");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->effectId, id);
    EXPECT_EQ(found, record("Common:popup"));
}

TEST(SoundControllerSplit, KeepsEmptyPieces) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a:b", {"a", "b"}}, {"a::b", {"a", "", "b"}}, {"", {""}}, {":", {"", ""}}};
    for (const auto& [text, pieces] : cases) {
        // Pieces must be appended after what the vector already holds. If split cleared it first,
        // the erase below would remove a real piece and the comparison would fail.
        std::vector<std::string> out = {"kept"};
        Controller::split(text, ":", out);
        out.erase(out.begin());
        EXPECT_EQ(out, pieces) << text;
    }
}

} // namespace
