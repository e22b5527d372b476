/*
 * Exercises the audio player through short fixture sounds while the clock is frozen, so that
 * playing time passes only when a test advances the clock or runs a frame. The player is one
 * shared instance, and the fixture puts its cache, music, volumes and file paths back to a known
 * state before each test. Sounds are followed by the id play() returns. A sound that has ended,
 * been stopped or never existed reads as AudioState::Error, which is how the tests see that it is
 * gone.
 */
#include "platform/audio/AudioPlayer.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace {

using pl::AudioPlayer;
using pl::AudioState;

// The paths are relative to the asset root that SetUp() points at the fixtures.
const char* const WAV = "audio/tone_250ms.wav";
const char* const MP3 = "audio/tone_250ms.mp3";
const char* const OGG = "audio/tone_250ms.ogg";

// Turns the player's float seconds into the clock's whole microseconds: 0.25 becomes 250000. The
// product is taken in double and rounded, so float error does not cut off a microsecond.
std::int64_t micros(float seconds) {
    return std::llround(double(seconds) * 1e6);
}

class AudioPlayerTest : public testing::Test {
protected:
    // The driver variable is set before the player is fetched, so that it is in place by the time
    // the output is opened. The final 0 keeps a value that is already set.
    void SetUp() override {
        // Tests stay silent unless the caller picked a driver.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        player = &AudioPlayer::getInstance();
        // From here on time stands still until a test moves it.
        pl::Clock::setFixed(1'700'000'000'000'000);
        pl::FileUtils::getInstance().setAssetRoot(GAME_FIXTURES_DIR);
        pl::FileUtils::getInstance().setSearchPaths({""});
        // Sounds left by an earlier test would still be listed, and some tests expect the list of
        // known ids to be empty.
        player->uncacheAll();
        player->stopMusic();
        player->setMusicVolume(1.0f);
        player->setAllVolumeValue(1.0f);
        // Starts after the resets, so each test captures only the lines it causes itself.
        pl::LogCapture::start();
    }
    void TearDown() override {
        pl::LogCapture::stop();
        // The clock is global too; left frozen, it would stop time for whatever test runs next in
        // the process.
        pl::Clock::useSystemClock();
    }

    AudioPlayer* player = nullptr;
};

TEST_F(AudioPlayerTest, EachFormatDecodesToItsLength) {
    // Without an output driver the rest of the test would say nothing about playing.
    ASSERT_FALSE(player->outputDriver().empty());
    for (const char* file : {WAV, MP3, OGG}) {
        SCOPED_TRACE(file);
        int id = player->play(file);
        ASSERT_GE(id, 1);
        EXPECT_EQ(player->getState(id), AudioState::Playing);
        // MP3 encoders pad the ends, so that length runs a little long.
        EXPECT_NEAR(player->getDuration(id), 0.25f, 0.06f);
    }
}

// Looks at the sound 1 ms before and 1 ms after its end. For a length of 250000 microseconds that
// is at 249000, still playing, and at 251000, gone and no longer among the known ids.
TEST_F(AudioPlayerTest, SoundIsOverOnceItHasPlayedItsLength) {
    int id = player->play(WAV);
    std::int64_t length = micros(player->getDuration(id));
    ASSERT_GT(length, 0);
    // The length comes back in float seconds, so it is checked to the millisecond.
    pl::Clock::advance(length - 1000);
    EXPECT_EQ(player->getState(id), AudioState::Playing);
    pl::Clock::advance(2000);
    EXPECT_EQ(player->getState(id), AudioState::Error);
    EXPECT_TRUE(player->getKnownIds().empty());
}

// Here the clock is never advanced by hand; running frames alone must bring the sound to its end.
TEST_F(AudioPlayerTest, SoundEndsWithinTheFrameThatPassesItsLength) {
    pl::Director& director = pl::Director::getInstance();
    int id = player->play(WAV);
    float length = player->getDuration(id);
    const float frame = 1.0f / 60;
    // Rounding down and taking one off keeps the loop short of the end in spite of float error,
    // and two more frames then pass it. A sound of 10.5 frames would get 9 in the loop and be over
    // after 11.
    int framesWithin = int(length / frame) - 1;
    for (int i = 0; i < framesWithin; ++i) {
        director.runFrame(frame);
    }
    EXPECT_EQ(player->getState(id), AudioState::Playing);
    director.runFrame(frame);
    director.runFrame(frame);
    EXPECT_EQ(player->getState(id), AudioState::Error);
}

// Plays half the length, waits ten seconds while paused, then plays the other half less 1 ms. If
// the pause counted, the sound would be gone right after resume(). The last 2 ms take it past its
// end.
TEST_F(AudioPlayerTest, PausedTimeDoesNotCount) {
    int id = player->play(OGG);
    std::int64_t length = micros(player->getDuration(id));
    pl::Clock::advance(length / 2);
    player->pause(id);
    pl::Clock::advance(10'000'000);
    EXPECT_EQ(player->getState(id), AudioState::Paused);
    player->resume(id);
    pl::Clock::advance(length / 2 - 1000);
    EXPECT_EQ(player->getState(id), AudioState::Playing);
    pl::Clock::advance(2000);
    EXPECT_EQ(player->getState(id), AudioState::Error);
}

TEST_F(AudioPlayerTest, LoopingSoundGoesOnAndWrapsItsTime) {
    int id = player->play(WAV, true);
    std::int64_t length = micros(player->getDuration(id));
    // Ten whole rounds and a quarter: a 0.25 s sound should then stand at 0.0625 s, not at 2.5625
    // s.
    pl::Clock::advance(10 * length + length / 4);
    EXPECT_EQ(player->getState(id), AudioState::Playing);
    EXPECT_NEAR(player->getCurrentTime(id), player->getDuration(id) / 4, 0.002f);
}

// Ends sounds in different ways, by stop() and by uncache(), and checks that no id comes back in
// three rounds. The second sound loops, so the passing second alone would not end it.
TEST_F(AudioPlayerTest, IdsAreNeverReused) {
    std::set<int> seen;
    for (int round = 0; round < 3; ++round) {
        int first = player->play(WAV);
        int second = player->play(OGG, true);
        player->stop(first);
        player->uncache(OGG);
        pl::Clock::advance(1'000'000);
        for (int id : {first, second}) {
            EXPECT_GE(id, 1);
            // insert() reports false when the id is already in the set.
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " came twice";
        }
    }
    EXPECT_TRUE(player->getKnownIds().empty());
}

// Calls every per-sound operation with ids that belong to no sound. The one real sound is the
// control: it must still be playing at 0.5, not at the 1.0 sent to the unknown ids.
TEST_F(AudioPlayerTest, UnknownIdsAreIgnored) {
    int id = player->play(WAV, true, 0.5f);
    for (int unknown : {AudioPlayer::INVALID_ID, 0, id + 1000}) {
        player->stop(unknown);
        player->pause(unknown);
        player->resume(unknown);
        player->setVolume(unknown, 1.0f, true);
        EXPECT_EQ(player->getState(unknown), AudioState::Error);
        EXPECT_EQ(player->getVolume(unknown), 0.0f);
    }
    EXPECT_EQ(player->getState(id), AudioState::Playing);
    EXPECT_FLOAT_EQ(player->getVolume(id), 0.5f);
}

TEST_F(AudioPlayerTest, UnplayableFilesGiveTheInvalidIdAndALogLine) {
    struct Case {
        const char* file;
        const char* logStart;
    };
    const Case cases[] = {
        {"audio/missing.mp3", "sound file not found: audio/missing.mp3"},
        {"audio/not_a_sound.mp3", "cannot decode sound file audio/not_a_sound.mp3"},
        {"audio/empty.wav", "cannot decode sound file audio/empty.wav"},
        {"", "sound file not found: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case, so that the count below covers this file alone.
        pl::LogCapture::clear();
        EXPECT_EQ(player->play(c.file), AudioPlayer::INVALID_ID);
        EXPECT_FALSE(player->preload(c.file));
        std::vector<pl::LogEntry> lines = pl::LogCapture::entries();
        // play() and preload() each log one line for the same failure.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].tag, "pl.audio");
        // rfind() from position 0 can match only at the start, so this tests for a prefix and
        // allows more text after it.
        EXPECT_EQ(lines[0].text.rfind(c.logStart, 0), 0u) << lines[0].text;
    }
    EXPECT_TRUE(player->getKnownIds().empty());
}

// Three sounds started with the factor at 0.5: A (own 0.8), B (own 0.5, direct), C (own 1).
struct VolumeCase {
    const char* name;
    // Does the operation under test, given the ids of A, B and C in that order.
    std::function<void(AudioPlayer&, int a, int b, int c)> act;
    // The expected applied volumes of the three sounds, then the effects factor that should be
    // left.
    float a, b, c, factor;
};

// An applied volume is the sound's own volume times the factor, or the own volume alone for a
// direct sound. As played, A is 0.8 * 0.5 = 0.4 and B stays 0.5. setAllVolume() also changes the
// factor and makes each sound it does not spare follow it: at 0.1, B drops to 0.5 * 0.1 = 0.05, no
// longer direct.
TEST_F(AudioPlayerTest, VolumeOperationsSetEveryAppliedVolume) {
    const VolumeCase cases[] = {
        {"as played", [](AudioPlayer&, int, int, int) {}, 0.4f, 0.5f, 0.5f, 0.5f},
        {"set all volume sparing B",
         [](AudioPlayer& p, int, int b, int) { p.setAllVolume(0.25f, b); }, 0.2f, 0.5f, 0.25f,
         0.25f},
        {"set all volume sparing none, direct forgotten",
         [](AudioPlayer& p, int, int, int) { p.setAllVolume(0.1f, AudioPlayer::INVALID_ID); },
         0.08f, 0.05f, 0.1f, 0.1f},
        {"set all volume clamps above 1",
         [](AudioPlayer& p, int, int, int) { p.setAllVolume(1.5f, AudioPlayer::INVALID_ID); }, 0.8f,
         0.5f, 1.0f, 1.0f},
        {"set all volume clamps below 0",
         [](AudioPlayer& p, int a, int, int) { p.setAllVolume(-2.0f, a); }, 0.4f, 0.0f, 0.0f, 0.0f},
        {"set all volume value changes no sound",
         [](AudioPlayer& p, int, int, int) { p.setAllVolumeValue(0.0f); }, 0.4f, 0.5f, 0.5f, 0.0f},
        {"later volume uses the new factor",
         [](AudioPlayer& p, int, int, int c) {
             // The new factor by itself leaves sounds that already play as they are. Only C, whose
             // volume is set afterwards, picks it up: 0.6 * 0.2 = 0.12.
             p.setAllVolumeValue(0.2f);
             p.setVolume(c, 0.6f, false);
         },
         0.4f, 0.5f, 0.12f, 0.2f},
        {"direct volume ignores the factor and clamps",
         [](AudioPlayer& p, int a, int, int) { p.setVolume(a, 2.0f, true); }, 1.0f, 0.5f, 0.5f,
         0.5f},
        {"pause keeps volumes",
         [](AudioPlayer& p, int, int, int) { p.pauseAllExcept(AudioPlayer::INVALID_ID); }, 0.4f,
         0.5f, 0.5f, 0.5f},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        player->stopAllExcept(AudioPlayer::INVALID_ID);
        // Set before the plays, because a sound takes the factor in force when it starts.
        player->setAllVolumeValue(0.5f);
        int a = player->play(WAV, true, 0.8f, false);
        int b = player->play(MP3, true, 0.5f, true);
        // This is sound C of the table; the name c is taken by the case itself.
        int d = player->play(OGG, true, 1.0f, false);
        c.act(*player, a, b, d);
        EXPECT_FLOAT_EQ(player->getAppliedVolume(a), c.a);
        EXPECT_FLOAT_EQ(player->getAppliedVolume(b), c.b);
        EXPECT_FLOAT_EQ(player->getAppliedVolume(d), c.c);
        EXPECT_FLOAT_EQ(player->getEffectsFactor(), c.factor);
    }
}

TEST_F(AudioPlayerTest, NewPlaysUseTheFactorUnlessDirect) {
    player->setAllVolumeValue(0.25f);
    int scaled = player->play(WAV, false, 0.8f, false);
    int direct = player->play(WAV, false, 0.8f, true);
    // The own volume is clamped before the factor is applied: 3.0 becomes 1.0 and then 0.25.
    // Clamping only the product would give 0.75.
    int clamped = player->play(WAV, false, 3.0f, false);
    EXPECT_FLOAT_EQ(player->getAppliedVolume(scaled), 0.2f);
    EXPECT_FLOAT_EQ(player->getAppliedVolume(direct), 0.8f);
    EXPECT_FLOAT_EQ(player->getVolume(clamped), 1.0f);
    EXPECT_FLOAT_EQ(player->getAppliedVolume(clamped), 0.25f);
}

// Pairs an operation on three looping sounds with the state each of them should be in afterwards.
struct StateCase {
    const char* name;
    std::function<void(AudioPlayer&, int a, int b, int c)> act;
    AudioState a, b, c;
};

TEST_F(AudioPlayerTest, StopPauseAndResumeAllSpareTheirIds) {
    const AudioState on = AudioState::Playing;
    const AudioState paused = AudioState::Paused;
    // A stopped sound is forgotten, so its id reads like an unknown one.
    const AudioState gone = AudioState::Error;
    const StateCase cases[] = {
        {"stop all except B", [](AudioPlayer& p, int, int b, int) { p.stopAllExcept(b); }, gone, on,
         gone},
        {"stop all except -1",
         [](AudioPlayer& p, int, int, int) { p.stopAllExcept(AudioPlayer::INVALID_ID); }, gone,
         gone, gone},
        {"stop all except A and C",
         [](AudioPlayer& p, int a, int, int c) {
             // The list form spares several ids at once. An empty list spares none, just as
             // INVALID_ID does in the form that takes a single id.
             p.stopAllExcept(std::vector<int>{a, c});
         },
         on, gone, on},
        {"stop all except an empty list",
         [](AudioPlayer& p, int, int, int) { p.stopAllExcept(std::vector<int>{}); }, gone, gone,
         gone},
        {"pause all except C", [](AudioPlayer& p, int, int, int c) { p.pauseAllExcept(c); }, paused,
         paused, on},
        {"resume all except A",
         [](AudioPlayer& p, int a, int, int) {
             // Everything is paused first; otherwise the resume would have nothing to change and A
             // could not be told from the others.
             p.pauseAll();
             p.resumeAllExcept(a);
         },
         paused, on, on},
        {"pause all", [](AudioPlayer& p, int, int, int) { p.pauseAll(); }, paused, paused, paused},
        {"resume all",
         [](AudioPlayer& p, int a, int b, int) {
             p.pause(a);
             p.pause(b);
             p.resumeAll();
         },
         on, on, on},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with its own three sounds, whatever the previous one stopped or paused.
        player->stopAllExcept(AudioPlayer::INVALID_ID);
        int a = player->play(WAV, true);
        int b = player->play(MP3, true);
        int d = player->play(OGG, true);
        c.act(*player, a, b, d);
        EXPECT_EQ(player->getState(a), c.a);
        EXPECT_EQ(player->getState(b), c.b);
        EXPECT_EQ(player->getState(d), c.c);
    }
}

// Dropping a file from the cache ends its looping and its single sounds alike and leaves other
// files' sounds alone. The file can still be played afterwards without another preload().
TEST_F(AudioPlayerTest, UncacheStopsThatFilesSounds) {
    ASSERT_TRUE(player->preload(WAV));
    int first = player->play(WAV, true);
    int second = player->play(WAV, false);
    int other = player->play(OGG, true);
    player->uncache(WAV);
    EXPECT_EQ(player->getState(first), AudioState::Error);
    EXPECT_EQ(player->getState(second), AudioState::Error);
    EXPECT_EQ(player->getState(other), AudioState::Playing);
    int again = player->play(WAV);
    EXPECT_EQ(player->getState(again), AudioState::Playing);
    EXPECT_GT(player->getDuration(again), 0.0f);
}

TEST_F(AudioPlayerTest, MusicFollowsTheClockAndPauseAll) {
    ASSERT_TRUE(player->playMusic(WAV, false));
    EXPECT_TRUE(player->isMusicPlaying());
    // pauseAll() and resumeAll() cover the music as well as the sounds.
    player->pauseAll();
    EXPECT_FALSE(player->isMusicPlaying());
    // Ten seconds pass while paused and must not count: 240 ms after the resume the 250 ms track
    // still plays, and 20 ms later it is over.
    pl::Clock::advance(10'000'000);
    player->resumeAll();
    EXPECT_TRUE(player->isMusicPlaying());
    pl::Clock::advance(240'000);
    EXPECT_TRUE(player->isMusicPlaying());
    pl::Clock::advance(20'000);
    EXPECT_FALSE(player->isMusicPlaying());

    ASSERT_TRUE(player->playMusic(OGG, true));
    // Forty times the length of the track, so only looping can keep it playing.
    pl::Clock::advance(10'000'000);
    EXPECT_TRUE(player->isMusicPlaying());
    player->stopMusic();
    EXPECT_FALSE(player->isMusicPlaying());
}

TEST_F(AudioPlayerTest, MusicVolumeIsClampedAndBadMusicIsRefused) {
    player->setMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(player->getMusicVolume(), 1.0f);
    player->setMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(player->getMusicVolume(), 0.3f);

    ASSERT_TRUE(player->playMusic(MP3, true));
    // A music file that cannot be played also ends the track that was playing; the looping MP3
    // does not carry on behind the failure.
    EXPECT_FALSE(player->playMusic("audio/not_a_sound.mp3", true));
    EXPECT_FALSE(player->isMusicPlaying());
    EXPECT_FALSE(player->playMusic("audio/missing.ogg", false));
    EXPECT_TRUE(pl::LogCapture::contains("music file not found: audio/missing.ogg"));
}

} // namespace

// Two of the four calls made while the listener is set name a missing file and must not be
// reported. The MP3 played after the listener is removed must not be reported either, so exactly
// two starts remain.
TEST_F(AudioPlayerTest, ThePlayListenerHearsEachStartButNotAFailedOne) {
    std::vector<AudioPlayer::PlayStart> starts;
    player->setPlayListener([&](const AudioPlayer::PlayStart& start) { starts.push_back(start); });
    player->play(WAV, true);
    player->play("audio/missing.mp3");
    player->playMusic(OGG, false);
    player->playMusic("audio/missing.mp3", true);
    // The listener holds a reference to the local vector while the player outlives this test, so
    // it has to be removed before the test returns.
    player->setPlayListener(nullptr);
    player->play(MP3);
    player->stopAllExcept(AudioPlayer::INVALID_ID);
    player->stopMusic();
    // Comes after the clean-up, because a failed ASSERT leaves the function and would otherwise
    // leave the listener and the looping sound behind.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].file, WAV);
    EXPECT_FALSE(starts[0].music);
    EXPECT_TRUE(starts[0].loop);
    EXPECT_EQ(starts[1].file, OGG);
    EXPECT_TRUE(starts[1].music);
    EXPECT_FALSE(starts[1].loop);
}
