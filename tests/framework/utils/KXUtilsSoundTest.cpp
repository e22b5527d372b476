/*
 * Plays short tones through KXUtils and reads the results back from the audio player. The
 * table-driven part combines the mute switches with the game pause and checks the volume that is
 * heard. The other tests cover stored switches, the register of effects by key, stopping and
 * pausing in groups, and volume fades that advance with the frames. Music and effects share one
 * kind of sound id, but the background music is kept apart from calls meant for all effects.
 */
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsTimer.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UserDefault.h"
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <string>
#include <vector>

namespace {

using pl::AudioState;

// All three files give the same effect key, "tone_250ms", since the extension is cut off. As music
// they count as different tracks, which the tests use to force a change of music.
const char* const TONE = "audio/tone_250ms.wav";
const char* const TONE_OGG = "audio/tone_250ms.ogg";
const char* const TONE_MP3 = "audio/tone_250ms.mp3";

pl::AudioPlayer& player() {
    return pl::AudioPlayer::getInstance();
}

// The steps are plain data so that a table row can list them. The digits in a name are the volume:
// 03 is 0.3 and 05 is 0.5.
enum class Op {
    MusicMuteOn,
    MusicMuteOff,
    EffectMuteOn,
    EffectMuteOff,
    PauseGame,
    ResumeGame,
    MusicVolume03,
    NewMusic05,
    NewEffect,
};

// Music plays at 0.6 and an effect at 0.8; after the steps, the volumes heard now.
struct SwitchCase {
    const char* name;
    std::vector<Op> steps;
    float music;
    float effect;
};

// A sound is heard only while its own mute is off and the game is not paused. Neither switch
// undoes the other: an effect muted before a pause is still silent after the resume. Volumes set
// in the meantime are kept for later, so muting the music, setting 0.3 and unmuting gives 0.3, not
// the old 0.6.
const std::vector<SwitchCase> SWITCH_CASES = {
    {"Nothing", {}, 0.6f, 0.8f},
    {"MusicMute", {Op::MusicMuteOn}, 0, 0.8f},
    {"MusicMuteOff", {Op::MusicMuteOn, Op::MusicMuteOff}, 0.6f, 0.8f},
    {"MusicVolumeWhileMuted", {Op::MusicMuteOn, Op::MusicVolume03}, 0, 0.8f},
    {"MutedVolumeBackOnUnmute", {Op::MusicMuteOn, Op::MusicVolume03, Op::MusicMuteOff}, 0.3f, 0.8f},
    {"MusicStartedMuted", {Op::MusicMuteOn, Op::NewMusic05}, 0, 0.8f},
    {"EffectMute", {Op::EffectMuteOn}, 0.6f, 0},
    {"EffectMuteOff", {Op::EffectMuteOn, Op::EffectMuteOff}, 0.6f, 0.8f},
    {"EffectStartedMuted", {Op::EffectMuteOn, Op::NewEffect}, 0.6f, 0},
    {"PauseGame", {Op::PauseGame}, 0, 0},
    {"PauseResume", {Op::PauseGame, Op::ResumeGame}, 0.6f, 0.8f},
    {"ResumeKeepsEffectMute", {Op::EffectMuteOn, Op::PauseGame, Op::ResumeGame}, 0.6f, 0},
    {"ResumeKeepsMusicMute", {Op::MusicMuteOn, Op::PauseGame, Op::ResumeGame}, 0, 0.8f},
    {"EffectUnmuteWaitsForResume", {Op::EffectMuteOn, Op::PauseGame, Op::EffectMuteOff}, 0, 0},
    {"EffectUnmuteThenResume",
     {Op::EffectMuteOn, Op::PauseGame, Op::EffectMuteOff, Op::ResumeGame},
     0.6f,
     0.8f},
    {"MusicUnmuteWaitsForResume", {Op::MusicMuteOn, Op::PauseGame, Op::MusicMuteOff}, 0, 0},
    {"NewMusicWaitsForResume", {Op::PauseGame, Op::NewMusic05}, 0, 0},
    {"NewMusicAfterResume", {Op::PauseGame, Op::NewMusic05, Op::ResumeGame}, 0.5f, 0.8f},
    {"MusicVolumeWaitsForResume", {Op::PauseGame, Op::MusicVolume03}, 0, 0},
    {"MusicVolumeAfterResume", {Op::PauseGame, Op::MusicVolume03, Op::ResumeGame}, 0.3f, 0.8f},
    {"NewEffectWhilePaused", {Op::PauseGame, Op::NewEffect}, 0, 0},
};

class SoundSwitches : public KXUtilsFixture, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitches, GiveTheVolumesHeard) {
    KXUtils::addEffect(TONE);
    // Looped, so the short tone cannot run out before its volume is read.
    int effect = KXUtils::playEffect("tone_250ms", true, 0.8f);
    KXUtils::playBackgroundMusic(TONE_OGG, 0.6f);
    for (Op op : GetParam().steps) {
        switch (op) {
        case Op::MusicMuteOn:
        case Op::MusicMuteOff:
            // Two steps share this branch, and the comparison turns the step into the on or off
            // flag.
            KXUtils::setIsBGMusicMute(op == Op::MusicMuteOn);
            break;
        case Op::EffectMuteOn:
        case Op::EffectMuteOff:
            KXUtils::setIsEffectMute(op == Op::EffectMuteOn);
            break;
        case Op::PauseGame:
            KXUtils::pauseGameSound();
            break;
        case Op::ResumeGame:
            KXUtils::resumeGameSound();
            break;
        case Op::MusicVolume03:
            KXUtils::setBackgroundMusicVolume(0.3f);
            break;
        case Op::NewMusic05:
            KXUtils::playBackgroundMusic(TONE_MP3, 0.5f);
            break;
        case Op::NewEffect:
            // The new id replaces the old one, so the final check is about the effect started
            // last.
            effect = KXUtils::playEffect("tone_250ms", true, 0.8f);
            break;
        }
    }
    // The id is asked for only now because a step may have started other music under a new id.
    EXPECT_FLOAT_EQ(player().getAppliedVolume(KXUtils::getBackgroundMusicId()), GetParam().music);
    EXPECT_FLOAT_EQ(player().getAppliedVolume(effect), GetParam().effect);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundSwitches, testing::ValuesIn(SWITCH_CASES),
                         [](const testing::TestParamInfo<SwitchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(KXUtilsFixture, MuteSwitchesPersistAcrossARelaunch) {
    KXUtils::setIsBGMusicMute(false);
    KXUtils::setIsEffectMute(true);
    auto& store = pl::UserDefault::getInstance();
    // Reads the store afresh, so the checks see what was really saved and not just values in
    // memory.
    store.reload();
    EXPECT_TRUE(store.hasKey("isBGMusicMute"));
    // The default of -1 tells a stored 0 from a missing key: switching a mute off must be written
    // down too.
    EXPECT_EQ(store.getIntegerForKey("isBGMusicMute", -1), 0);
    // Makes KXUtils forget its state as a relaunch would, so the getters have to go back to the
    // store.
    KXUtils::resetServicesForTests();
    EXPECT_FALSE(KXUtils::getIsBGMusicMute());
    EXPECT_TRUE(KXUtils::getIsEffectMute());
}

TEST_F(KXUtilsFixture, SameMusicGoesOnUnchanged) {
    int id = KXUtils::playBackgroundMusic(TONE_OGG, 0.6f);
    ASSERT_GE(id, 1);
    // Asking for the track that is already on returns its id and ignores the new volume.
    EXPECT_EQ(KXUtils::playBackgroundMusic(TONE_OGG, 0.2f), id);
    EXPECT_FLOAT_EQ(player().getAppliedVolume(id), 0.6f);
    KXUtils::pauseBackgroundMusic();
    // The same holds while it is paused: the request does not resume it. Only after a stop does
    // the track start anew with the volume given.
    EXPECT_EQ(KXUtils::playBackgroundMusic(TONE_OGG, 0.2f), id);
    EXPECT_EQ(player().getState(id), AudioState::Paused);
    KXUtils::stopBackgroundMusic();
    EXPECT_EQ(KXUtils::getBackgroundMusicId(), -1);
    int again = KXUtils::playBackgroundMusic(TONE_OGG, 0.2f);
    EXPECT_NE(again, id);
    EXPECT_FLOAT_EQ(player().getAppliedVolume(again), 0.2f);
}

TEST_F(KXUtilsFixture, EffectKeysComeFromFileNames) {
    // The key runs from the last slash to the last dot after it. That is why the dot in the folder
    // "sounds.v2" does not count and "b.c.mp3" keeps "b.c".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"sounds/common/button.mp3", "button"},
        {"button.mp3", "button"},
        {"sounds/button", "button"},
        {"sounds.v2/button", "button"},
        {"a/b.c.mp3", "b.c"},
        {"", ""},
    };
    for (const auto& [file, key] : cases) {
        EXPECT_EQ(KXUtils::getEffectKeyByFileName(file), key) << file;
    }
}

TEST_F(KXUtilsFixture, MissingEffectFileIsLoggedAndNotRegistered) {
    KXUtils::addEffect("audio/missing.mp3");
    EXPECT_TRUE(pl::LogCapture::contains("WARNING addEffect: Not found sound file: "
                                         "audio/missing.mp3"));
    // A missing file leaves no entry, so index and play both give -1 and the file name is empty.
    EXPECT_EQ(KXUtils::getEffectIndexByKey("missing"), -1);
    EXPECT_EQ(KXUtils::playEffect("missing"), -1);
    EXPECT_EQ(KXUtils::getEffectFileNameByKey("missing"), "");
}

TEST_F(KXUtilsFixture, ClearingKeepsKeysWithTheirFiles) {
    KXUtils::addEffect("click", TONE);
    KXUtils::addEffectOnce(TONE_MP3);
    KXUtils::addEffectOnce(TONE_MP3);
    // "click" has index 0. Adding the second file twice made one entry, at index 1.
    EXPECT_EQ(KXUtils::getEffectIndexByKey("tone_250ms"), 1);
    // The null ends the list of files to keep.
    KXUtils::clearAllEffectExcept(TONE_MP3, nullptr);
    EXPECT_EQ(KXUtils::getEffectIndexByKey("click"), -1);
    EXPECT_EQ(KXUtils::getEffectFileNameByKey("tone_250ms"), TONE_MP3);
    EXPECT_GE(KXUtils::playEffect("tone_250ms"), 1);
    KXUtils::clearAllEffect();
    EXPECT_EQ(KXUtils::playEffect("tone_250ms"), -1);
    EXPECT_EQ(KXUtils::playEffectForceByIndex(0), -1);
}

TEST_F(KXUtilsFixture, ReleasedEffectStaysRegistered) {
    KXUtils::addEffect(TONE);
    KXUtils::releaseEffectByKey("tone_250ms");
    KXUtils::releaseEffect(TONE);
    // Releasing by key or by file does not remove the entry, so the effect can still be played.
    EXPECT_GE(KXUtils::playEffect("tone_250ms"), 1);
}

TEST_F(KXUtilsFixture, StopAllSparesTheMusicAndTheListedIds) {
    KXUtils::addEffect(TONE);
    int music = KXUtils::playBackgroundMusic(TONE_OGG, 1);
    int a = KXUtils::playEffect("tone_250ms", true);
    int b = KXUtils::playEffect("tone_250ms", true);
    int c = KXUtils::playEffect("tone_250ms", true);
    // The 0 ends the list of spared ids, so c behind it is stopped like the others.
    KXUtils::stopAllEffectExcept(a, b, 0, c);
    EXPECT_TRUE(KXUtils::isEffectPlaying(a));
    EXPECT_TRUE(KXUtils::isEffectPlaying(b));
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(c));
    KXUtils::pauseAllEffect();
    EXPECT_TRUE(KXUtils::isEffectPaused(a));
    EXPECT_TRUE(KXUtils::isEffectPlaying(music));
    KXUtils::resumeAllEffect();
    KXUtils::stopAllEffect();
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(a));
    EXPECT_TRUE(KXUtils::isEffectPlaying(music));
    KXUtils::stopBackgroundMusic();
    int d = KXUtils::playEffect("tone_250ms", true);
    // Group stopping must still work when there is no music to spare.
    KXUtils::stopAllEffect();
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(d));
}

TEST_F(KXUtilsFixture, FadeOutStopsTheSoundAndCallsOnce) {
    KXUtils::addEffect(TONE);
    int id = KXUtils::playEffect("tone_250ms", true, 1);
    int done = 0;
    std::string key = KXUtils::stopEffectFadeOut(id, 1, 0, [&done] { ++done; });
    // Keys are numbered from 1 after the fixture's reset, and this is the test's first fade.
    EXPECT_EQ(key, "_effectTimer1");
    // 31 of 60 frames put the fade from 1 to 0 at about 0.48, within the tolerance around a half.
    step(31);
    EXPECT_NEAR(player().getVolume(id), 0.5f, 0.02f);
    EXPECT_EQ(done, 0);
    step(40);
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(id));
    EXPECT_EQ(done, 1);
    // A finished fade must also remove its timer.
    EXPECT_FALSE(
        pl::Director::getInstance().getScheduler()->isScheduled(key, KXUtilsTimer::getInstance()));
}

TEST_F(KXUtilsFixture, BrokenFadeStaysWhereItStands) {
    KXUtils::addEffect(TONE);
    int id = KXUtils::playEffect("tone_250ms", true, 1);
    bool done = false;
    std::string key =
        KXUtils::setEffectVolumeFadeTo(id, 1, 0.5f, 0.1f, false, [&done] { done = true; });
    // This second fade would start after 10 s. Breaking it at once must leave the first one
    // running.
    EXPECT_EQ(KXUtils::setEffectVolumeFadeTo(id, 5, 1, 10, false, nullptr), "_effectTimer2");
    KXUtils::breakEffectVolumeFade("_effectTimer2");
    // Six frames cover the 0.1 s delay and 31 the fade, about halfway from 1 to 0.5, hence 0.75.
    step(37);
    float halfway = player().getVolume(id);
    EXPECT_NEAR(halfway, 0.75f, 0.02f);
    KXUtils::breakEffectVolumeFade(key);
    step(60);
    EXPECT_FLOAT_EQ(player().getVolume(id), halfway);
    // A broken fade never reports that it is done.
    EXPECT_FALSE(done);
}

TEST_F(KXUtilsFixture, MusicFadeKeepsTheMusicVolumeAndStopsTheMusic) {
    int music = KXUtils::playBackgroundMusic(TONE_OGG, 1);
    // With no duration the target is reached on the next frame, and a fade on the music's id also
    // changes the music volume KXUtils reports.
    KXUtils::setEffectVolumeFadeTo(music, 0, 0.4f, 0, false, nullptr);
    step(1);
    EXPECT_FLOAT_EQ(KXUtils::getBackgroundMusicVolume(), 0.4f);
    KXUtils::stopEffectFadeOut(music, 0, 0, nullptr);
    step(1);
    // Fading the music out must clear its id as well, as stopBackgroundMusic does.
    EXPECT_EQ(KXUtils::getBackgroundMusicId(), -1);
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(music));
}

TEST_F(KXUtilsFixture, AppBackgroundPausesEverySound) {
    KXUtils::addEffect(TONE);
    int music = KXUtils::playBackgroundMusic(TONE_OGG, 1);
    int effect = KXUtils::playEffect("tone_250ms", true);
    // Unlike pauseAllEffect, this pauses the music along with the effects.
    KXUtils::pauseSound3x();
    EXPECT_TRUE(KXUtils::isEffectPaused(music));
    EXPECT_TRUE(KXUtils::isEffectPaused(effect));
    KXUtils::resumeSound();
    EXPECT_TRUE(KXUtils::isEffectPlaying(music));
    EXPECT_TRUE(KXUtils::isEffectPlaying(effect));
    KXUtils::pauseEffect(effect);
    EXPECT_TRUE(KXUtils::isEffectPaused(effect));
    KXUtils::resumeEffect(effect);
    KXUtils::stopEffect(effect);
    EXPECT_FALSE(KXUtils::isEffectPlayingOrPaused(effect));
}

} // namespace
