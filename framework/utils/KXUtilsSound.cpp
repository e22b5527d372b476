/*
 * Plays one background music track and a registry of sound effects through the platform's audio
 * player. The shared Sound state holds the music's id, name and wanted volume, the two mute
 * switches and the lists of effect keys and files. Wanted volumes are stored even while the music
 * is silent, so ending a mute or a game pause can bring them back. Effects are registered first,
 * then found by key or index and played; the id that comes back controls the single playback.
 * Fades run as scheduled jobs, each with its own key.
 */
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsState.h"
#include "framework/utils/KXUtilsTimer.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UserDefault.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const char* const MUSIC_MUTE_KEY = "isBGMusicMute";
const char* const EFFECT_MUTE_KEY = "isEffectMute";

KXUtilsState::Sound& sound() {
    return KXUtilsState::get().sound;
}

pl::AudioPlayer& player() {
    return pl::AudioPlayer::getInstance();
}

bool hasMusicId() {
    return sound().s_bgMusicEffectId != pl::AudioPlayer::INVALID_ID;
}

// The cached switch, read from the store on first use.
bool readMute(int& cached, const char* key) {
    // -1 marks a switch that has not been read yet. A stored value other than 1 counts as not
    // muted.
    if (cached == -1) {
        cached = pl::UserDefault::getInstance().getIntegerForKey(key, 0);
    }
    return cached == 1;
}

// False when the switch already had that value.
bool storeMute(int& cached, const char* key, bool mute) {
    int value = mute ? 1 : 0;
    // A switch not yet read is still -1 and matches neither value, so the first call writes to the
    // store even if the same value is already there.
    if (cached == value) {
        return false;
    }
    cached = value;
    auto& store = pl::UserDefault::getInstance();
    store.setIntegerForKey(key, value);
    store.flush();
    return true;
}

void applyMusicVolume(float volume) {
    if (hasMusicId()) {
        player().setVolume(sound().s_bgMusicEffectId, volume, true);
    }
}

bool isListed(const std::vector<std::string>& files, const std::string& file) {
    return std::find(files.begin(), files.end(), file) != files.end();
}

// One fade's progress; the start volume is taken at its first run.
struct Fade {
    int id;
    float duration;
    float target;
    bool stopAtEnd;
    std::function<void()> onDone;
    // Name of the scheduled job, which finishFade needs to end it.
    std::string key;
    std::optional<float> start;
    float elapsed = 0;
};

void finishFade(Fade& fade) {
    player().setVolume(fade.id, fade.target, false);
    // Settled before anything is stopped, because stopBackgroundMusic clears the id compared here.
    // The hasMusicId test keeps a fade with an invalid id from passing for the music when none is
    // set.
    bool isMusic = fade.id == sound().s_bgMusicEffectId && hasMusicId();
    if (isMusic) {
        // Remembers the faded volume as the wanted one, so a later unmute or resume does not jump
        // back to the old level.
        sound().s_bgMusicVolume = fade.target;
    }
    if (fade.stopAtEnd) {
        if (isMusic) {
            KXUtils::stopBackgroundMusic();
        } else {
            player().stop(fade.id);
        }
    }
    if (fade.onDone) {
        fade.onDone();
    }
    // Comes last: the scheduled callback holds the fade, so nothing may use the fade once its job
    // is removed.
    KXUtils::breakEffectVolumeFade(fade.key);
}

void runFade(Fade& fade, float dt) {
    // The first run only notes the start volume and does not count its dt, so time spent waiting
    // for the delay does not shorten the fade. A duration of 0 or less finishes in this same run.
    if (!fade.start) {
        fade.start = player().getVolume(fade.id);
    } else {
        fade.elapsed += dt;
    }
    if (fade.elapsed < fade.duration) {
        float start = *fade.start;
        // Linear from start to target: from 1 to 0 over 2 seconds, the volume after 0.5 seconds is
        // 0.75.
        player().setVolume(fade.id, start + (fade.target - start) * fade.elapsed / fade.duration,
                           false);
        return;
    }
    finishFade(fade);
}

} // namespace

int KXUtils::playBackgroundMusic(const char* file, float volume) {
    KXUtilsState::Sound& state = sound();
    std::string name = file ? file : "";
    // Asking for the track that is already set returns its id without a restart, and the new
    // volume is ignored. If the player reports an error for that id, the track is started again.
    if (name == state.s_currentBGMusic && hasMusicId() &&
        player().getState(state.s_bgMusicEffectId) != pl::AudioState::Error) {
        return state.s_bgMusicEffectId;
    }
    state.s_currentBGMusic = name;
    state.s_bgMusicIsPlaying = true;
    state.s_bgMusicVolume = volume;
    if (hasMusicId()) {
        player().stop(state.s_bgMusicEffectId);
    }
    // A silent start still runs the track, at volume 0; the wanted volume was stored above for
    // when sound returns.
    bool silent = getIsBGMusicMute() || state.gameSoundPaused;
    state.s_bgMusicEffectId = player().play(name, true, silent ? 0.0f : volume, true);
    return state.s_bgMusicEffectId;
}

void KXUtils::stopBackgroundMusic() {
    KXUtilsState::Sound& state = sound();
    if (hasMusicId()) {
        player().stop(state.s_bgMusicEffectId);
    }
    // With the id cleared, later pause, resume and volume calls for the music do nothing until a
    // new track starts.
    state.s_bgMusicEffectId = pl::AudioPlayer::INVALID_ID;
    state.s_bgMusicIsPlaying = false;
    state.s_currentBGMusic.clear();
}

void KXUtils::pauseBackgroundMusic() {
    if (hasMusicId()) {
        player().pause(sound().s_bgMusicEffectId);
    }
}

void KXUtils::resumeBackgroundMusic() {
    if (hasMusicId()) {
        player().resume(sound().s_bgMusicEffectId);
    }
}

void KXUtils::setBackgroundMusicVolume(float volume) {
    sound().s_bgMusicVolume = volume;
    // The volume is stored above in any case and reaches the player only while the music may be
    // heard.
    if (!getIsBGMusicMute() && !sound().gameSoundPaused) {
        applyMusicVolume(volume);
    }
}

float KXUtils::getBackgroundMusicVolume() {
    return sound().s_bgMusicVolume;
}

int KXUtils::getBackgroundMusicId() {
    return sound().s_bgMusicEffectId;
}

bool KXUtils::getIsBGMusicMute() {
    return readMute(sound().s_bgMusicMute, MUSIC_MUTE_KEY);
}

void KXUtils::setIsBGMusicMute(bool mute) {
    KXUtilsState::Sound& state = sound();
    // The switch is stored before the pause is looked at, so a change made during a game pause is
    // kept and resumeGameSound acts on it.
    if (!storeMute(state.s_bgMusicMute, MUSIC_MUTE_KEY, mute) || state.gameSoundPaused) {
        return;
    }
    if (state.s_bgMusicIsPlaying) {
        applyMusicVolume(mute ? 0.0f : state.s_bgMusicVolume);
    }
}

bool KXUtils::getIsEffectMute() {
    return readMute(sound().s_effectMute, EFFECT_MUTE_KEY);
}

void KXUtils::setIsEffectMute(bool mute) {
    KXUtilsState::Sound& state = sound();
    if (!storeMute(state.s_effectMute, EFFECT_MUTE_KEY, mute) || state.gameSoundPaused) {
        return;
    }
    // Unmuting sets 1.0, not the volumes the effects were started with, since those are not
    // remembered.
    player().setAllVolume(mute ? 0.0f : 1.0f, state.s_bgMusicEffectId);
}

void KXUtils::setVolume0ToMute(bool mute) {
    sound().s_volume0Mute = mute;
}

void KXUtils::addEffect(const char* key, const char* file) {
    if (!key || !file || !pl::FileUtils::getInstance().isFileExist(file)) {
        pl::logPrint(pl::LOG_DEBUG, "KXUtils", "WARNING addEffect: Not found sound file: %s",
                     file ? file : "(null)");
        return;
    }
    // The same position in both lists belongs to one effect, so the two are filled together.
    // Duplicates are not checked here; a lookup finds the first one.
    sound().s_effectKeyVector.emplace_back(key);
    sound().s_effectVector.emplace_back(file);
    player().preload(file);
}

void KXUtils::addEffect(const char* file) {
    addEffect(getEffectKeyByFileName(file).c_str(), file);
}

void KXUtils::addEffectOnce(const char* file) {
    // Compares keys, not paths: after "a/click.mp3" is registered, "b/click.mp3" has the same key
    // and is not added.
    if (getEffectIndexByKey(getEffectKeyByFileName(file).c_str()) < 0) {
        addEffect(file);
    }
}

// The file name without folder and last extension: "sfx/v1.2/click.mp3" and "sfx/v1.2/click" both
// give "click", and "a.b.mp3" gives "a.b". A null file gives an empty key.
std::string KXUtils::getEffectKeyByFileName(const char* file) {
    std::string path = file ? file : "";
    std::size_t slash = path.rfind('/');
    std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A "." that comes before the name (in a folder) is not the extension's.
    std::size_t end = dot == std::string::npos || dot < begin ? path.size() : dot;
    return path.substr(begin, end - begin);
}

// Gives -1 for an unknown key. An index holds only until clearAllEffectExcept removes entries,
// which moves later ones forward.
int KXUtils::getEffectIndexByKey(const char* key) {
    const auto& keys = sound().s_effectKeyVector;
    auto found = std::find(keys.begin(), keys.end(), key ? key : "");
    return found == keys.end() ? -1 : int(found - keys.begin());
}

std::string KXUtils::getEffectFileNameByKey(const char* key) {
    int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : sound().s_effectVector[std::size_t(index)];
}

// Drops the file from the player's cache but leaves the effect registered, so its key can still be
// looked up.
void KXUtils::releaseEffect(const char* file) {
    if (file) {
        player().uncache(file);
    }
}

void KXUtils::releaseEffectByKey(const char* key) {
    int index = getEffectIndexByKey(key);
    if (index >= 0) {
        player().uncache(sound().s_effectVector[std::size_t(index)]);
    }
}

void KXUtils::clearAllEffectExcept(const std::vector<std::string>& files) {
    auto& keys = sound().s_effectKeyVector;
    auto& registered = sound().s_effectVector;
    // Key and file go together, so the two lists never fall out of step.
    for (std::size_t i = 0; i < registered.size();) {
        if (isListed(files, registered[i])) {
            ++i;
            continue;
        }
        player().uncache(registered[i]);
        keys.erase(keys.begin() + std::ptrdiff_t(i));
        // The index stays put after a removal because the next entry has moved into this place.
        // Keeping only b from a, b, c removes a at 0, passes b at 0 and removes c at 1.
        registered.erase(registered.begin() + std::ptrdiff_t(i));
    }
}

void KXUtils::clearEffect() {
    clearAllEffectExcept(std::vector<std::string>());
}

void KXUtils::clearAllEffect() {
    clearAllEffectExcept(std::vector<std::string>());
}

int KXUtils::playEffect(const char* key, bool loop, float volume) {
    return playEffectByIndex(getEffectIndexByKey(key), loop, volume);
}

int KXUtils::playEffectByIndex(int index, bool loop, float volume) {
    // A muted effect is still started and its id returned; the player is given the volume value 0
    // just before.
    if (getIsEffectMute()) {
        player().setAllVolumeValue(0);
    }
    return playEffectForceByIndex(index, loop, volume);
}

int KXUtils::playEffectForce(const char* key, bool loop, float volume) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int KXUtils::playEffectForceByIndex(int index, bool loop, float volume) {
    const auto& files = sound().s_effectVector;
    // An unknown key arrives here as -1 and gives the invalid id. The mute switch is not looked at
    // on this path.
    if (index < 0 || std::size_t(index) >= files.size()) {
        return pl::AudioPlayer::INVALID_ID;
    }
    return player().play(files[std::size_t(index)], loop, volume, false);
}

void KXUtils::stopEffect(int id) {
    player().stop(id);
}

void KXUtils::pauseEffect(int id) {
    player().pause(id);
}

void KXUtils::resumeEffect(int id) {
    player().resume(id);
}

void KXUtils::stopAllEffect() {
    player().stopAllExcept(sound().s_bgMusicEffectId);
}

void KXUtils::stopAllEffectExcept(const std::vector<int>& ids) {
    // The music's id joins the caller's list, so stopping effects leaves the music running.
    std::vector<int> kept = ids;
    kept.push_back(sound().s_bgMusicEffectId);
    player().stopAllExcept(kept);
}

void KXUtils::pauseAllEffect() {
    player().pauseAllExcept(sound().s_bgMusicEffectId);
}

void KXUtils::resumeAllEffect() {
    player().resumeAllExcept(sound().s_bgMusicEffectId);
}

bool KXUtils::isEffectPlaying(int id) {
    pl::AudioState state = player().getState(id);
    // A sound that is still being set up counts as playing.
    return state == pl::AudioState::Initialising || state == pl::AudioState::Playing;
}

bool KXUtils::isEffectPaused(int id) {
    return player().getState(id) == pl::AudioState::Paused;
}

bool KXUtils::isEffectPlayingOrPaused(int id) {
    return player().getState(id) != pl::AudioState::Error;
}

// Pauses playback of everything, music included, while pauseGameSound lets playback go on at
// volume 0.
void KXUtils::pauseSound3x() {
    player().pauseAll();
}

void KXUtils::resumeSound() {
    player().resumeAll();
}

void KXUtils::pauseGameSound() {
    sound().gameSoundPaused = true;
    player().setAllVolume(0, pl::AudioPlayer::INVALID_ID);
}

void KXUtils::resumeGameSound() {
    KXUtilsState::Sound& state = sound();
    state.gameSoundPaused = false;
    // A switch that is muted keeps its sounds at the 0 set by pauseGameSound.
    if (!getIsBGMusicMute()) {
        applyMusicVolume(state.s_bgMusicVolume);
    }
    if (!getIsEffectMute()) {
        player().setAllVolume(1, state.s_bgMusicEffectId);
    }
}

std::string KXUtils::setEffectVolumeFadeTo(int id, float duration, float volume, float delay,
                                           bool stopAtEnd, std::function<void()> onDone) {
    // The counter gives each fade its own key, so several fades can run side by side. The caller
    // can pass the key to breakEffectVolumeFade.
    std::string key = "_effectTimer" + std::to_string(++sound().fadeCounter);
    auto fade = std::make_shared<Fade>(
        Fade{id, duration, volume, stopAtEnd, std::move(onDone), key, std::nullopt});
    pl::Director::getInstance().getScheduler()->schedule(
        [fade](float dt) { runFade(*fade, dt); }, KXUtilsTimer::getInstance(), 0,
        pl::Scheduler::REPEAT_FOREVER, delay, false, key);
    return key;
}

std::string KXUtils::stopEffectFadeOut(int id, float duration, float delay,
                                       std::function<void()> onDone) {
    return setEffectVolumeFadeTo(id, duration, 0, delay, true, std::move(onDone));
}

// Breaking a fade midway leaves the volume where it is, and neither the stop nor onDone happens.
void KXUtils::breakEffectVolumeFade(const std::string& key) {
    pl::Director::getInstance().getScheduler()->unschedule(key, KXUtilsTimer::getInstance());
}
