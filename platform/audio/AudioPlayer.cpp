/*
 * Keeps the state of every sound and of one music track by the clock, and lets the AudioDevice
 * follow. A sound counts as over when its elapsed time reaches its decoded length, whatever the
 * mixer is doing, so it behaves the same with or without a channel. Calls that look at sounds
 * first drop the finished ones. Files are decoded once and cached under their full path, and
 * playing sounds use the cached chunk, so they are stopped before an entry is erased.
 * channelOwners records which sound last took each mixer channel.
 */
#include "platform/audio/AudioPlayer.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/FileUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace pl {

namespace {
const char* const TAG = "pl.audio";

float clampVolume(float volume) {
    // clamp would let NaN through, since its comparisons are all false, and NaN has no valid
    // conversion to the mixer's whole-number volume.
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

AudioPlayer& AudioPlayer::getInstance() {
    static AudioPlayer instance;
    return instance;
}

namespace {
// The sounds are gone before the volumes are reset, so setting the factor alone is enough. nextId
// is left as it is, so an id kept from before the reset does not match a later sound.
const bool audioReset = ProcessReset::add(ProcessReset::PLATFORM, "audio player", [] {
    AudioPlayer& player = AudioPlayer::getInstance();
    player.stopAllExcept(-1);
    player.stopMusic();
    player.uncacheAll();
    player.setAllVolumeValue(1);
    player.setMusicVolume(1);
    player.setPlayListener(nullptr);
});
} // namespace

const DecodedSound* AudioPlayer::findOrDecode(const std::string& file, std::string& path) {
    // The full path is the cache key, so different names that resolve to the same file share one
    // entry. A failed decode is not remembered, and the next call tries again.
    path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        logPrint(LOG_WARN, TAG, "sound file not found: %s", file.c_str());
        return nullptr;
    }
    auto cached = decoded.find(path);
    if (cached != decoded.end()) {
        return &cached->second;
    }
    DecodedSound sound;
    std::string error;
    if (!device.decode(FileUtils::getInstance().getDataFromFile(path), sound, error)) {
        logPrint(LOG_WARN, TAG, "cannot decode sound file %s: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    return &decoded.emplace(path, std::move(sound)).first->second;
}

std::int64_t AudioPlayer::lengthOf(const Sound& sound) const {
    auto entry = decoded.find(sound.path);
    // Without a cache entry the length is 0, which makes a sound that does not loop count as over
    // at once.
    return entry == decoded.end() ? 0 : entry->second.lengthMicroseconds;
}

bool AudioPlayer::isOver(const Sound& sound, std::int64_t now) const {
    return !sound.loop && sound.time.elapsed(now) >= lengthOf(sound);
}

void AudioPlayer::dropFinished() {
    std::int64_t now = Clock::nowMicroseconds();
    // The ids are gathered first because stopSounds erases from `sounds`, which must not happen
    // while the loop is walking it.
    std::vector<int> over;
    for (const auto& [id, sound] : sounds) {
        if (isOver(sound, now)) {
            over.push_back(id);
        }
    }
    stopSounds(over);
}

AudioPlayer::Sound* AudioPlayer::find(int id) {
    // A sound that has just finished is removed here, so the callers treat it like an unknown id:
    // getState gives Error and the volume and time getters give 0.
    dropFinished();
    auto entry = sounds.find(id);
    return entry == sounds.end() ? nullptr : &entry->second;
}

bool AudioPlayer::ownsChannel(int id, const Sound& sound) const {
    // sound.channel may be out of date. If sound 5 had channel 2 and the mixer has since given it
    // to sound 9, channelOwners[2] is 9, and stopping or pausing 5 must leave the channel alone.
    return sound.channel >= 0 && std::size_t(sound.channel) < channelOwners.size() &&
           channelOwners[std::size_t(sound.channel)] == id;
}

// The mixer hands out channels whose earlier sound ended in real time; the sound that had it
// keeps going on the clock, silently.
int AudioPlayer::takeChannel(int id, Mix_Chunk* chunk, bool loop) {
    int channel = device.playChannel(chunk, loop);
    if (channel < 0) {
        return -1;
    }
    if (channelOwners.size() <= std::size_t(channel)) {
        // Grows only as far as needed: channel 3 on an empty list makes four entries, the first
        // three without an owner.
        channelOwners.resize(std::size_t(channel) + 1, INVALID_ID);
    }
    channelOwners[std::size_t(channel)] = id;
    return channel;
}

int AudioPlayer::play(const std::string& file, bool loop, float volume, bool direct) {
    // Dropping finished sounds first also halts the channels they still own, which frees them for
    // this one.
    dropFinished();
    std::string path;
    const DecodedSound* data = findOrDecode(file, path);
    if (!data) {
        return INVALID_ID;
    }
    // Stops before nextId++ could overflow; ids are not reused.
    if (nextId == INT_MAX) {
        logPrint(LOG_ERROR, TAG, "audio ids are used up; %s not played", file.c_str());
        return INVALID_ID;
    }
    int id = nextId++;
    float own = clampVolume(volume);
    Sound sound{path, loop, own, own, -1, PlayTime(Clock::nowMicroseconds())};
    sound.channel = takeChannel(id, data->chunk.get(), loop);
    Sound& stored = sounds.emplace(id, std::move(sound)).first->second;
    // The volume is set once the sound owns its channel, because a mixer channel keeps the volume
    // of its previous sound. With volume 0.8 and effectsFactor 0.5 the channel gets 0.4, or 0.8
    // when direct.
    applyVolume(id, stored, direct ? own : own * effectsFactor);
    if (playListener) {
        // The listener gets the name as the caller gave it, not the full path, and is told even
        // when no channel was free.
        playListener({file, false, loop});
    }
    return id;
}

void AudioPlayer::applyVolume(int id, Sound& sound, float volume) {
    // Recorded even without a channel. ownVolume stays apart from it, so a new factor is applied
    // to the original volume and not to an already scaled one.
    sound.appliedVolume = volume;
    if (ownsChannel(id, sound)) {
        device.setChannelVolume(sound.channel, volume);
    }
}

void AudioPlayer::stopSounds(const std::vector<int>& ids) {
    for (int id : ids) {
        auto entry = sounds.find(id);
        if (entry == sounds.end()) {
            continue;
        }
        if (ownsChannel(id, entry->second)) {
            device.haltChannel(entry->second.channel);
            // The owner is cleared together with the sound, so no channel stays assigned to an
            // erased id.
            channelOwners[std::size_t(entry->second.channel)] = INVALID_ID;
        }
        sounds.erase(entry);
    }
}

void AudioPlayer::stop(int id) {
    dropFinished();
    stopSounds({id});
}

void AudioPlayer::pauseSound(int id, Sound& sound) {
    // Only a running sound is paused, which keeps its clock and its mixer channel in step when
    // pause is called twice.
    if (!sound.time.isRunning()) {
        return;
    }
    sound.time.pause(Clock::nowMicroseconds());
    if (ownsChannel(id, sound)) {
        device.pauseChannel(sound.channel);
    }
}

void AudioPlayer::resumeSound(int id, Sound& sound) {
    if (sound.time.isRunning()) {
        return;
    }
    sound.time.resume(Clock::nowMicroseconds());
    if (ownsChannel(id, sound)) {
        device.resumeChannel(sound.channel);
    }
}

void AudioPlayer::pause(int id) {
    if (Sound* sound = find(id)) {
        pauseSound(id, *sound);
    }
}

void AudioPlayer::resume(int id) {
    if (Sound* sound = find(id)) {
        resumeSound(id, *sound);
    }
}

void AudioPlayer::pauseAll() {
    pauseAllExcept(INVALID_ID);
    pauseMusic();
}

void AudioPlayer::resumeAll() {
    resumeAllExcept(INVALID_ID);
    resumeMusic();
}

AudioState AudioPlayer::getState(int id) {
    const Sound* sound = find(id);
    if (!sound) {
        return AudioState::Error;
    }
    return sound->time.isRunning() ? AudioState::Playing : AudioState::Paused;
}

float AudioPlayer::getVolume(int id) {
    const Sound* sound = find(id);
    return sound ? sound->ownVolume : 0.0f;
}

float AudioPlayer::getAppliedVolume(int id) {
    const Sound* sound = find(id);
    return sound ? sound->appliedVolume : 0.0f;
}

void AudioPlayer::setVolume(int id, float volume, bool direct) {
    if (Sound* sound = find(id)) {
        sound->ownVolume = clampVolume(volume);
        // The direct choice is not stored: a later setAllVolume scales this sound like the others
        // unless it is the excepted one.
        applyVolume(id, *sound, direct ? sound->ownVolume : sound->ownVolume * effectsFactor);
    }
}

float AudioPlayer::getDuration(int id) {
    const Sound* sound = find(id);
    return sound ? float(lengthOf(*sound)) / 1e6f : 0.0f;
}

float AudioPlayer::getCurrentTime(int id) {
    const Sound* sound = find(id);
    if (!sound) {
        return 0.0f;
    }
    std::int64_t played = sound->time.elapsed(Clock::nowMicroseconds());
    std::int64_t length = lengthOf(*sound);
    // The remainder gives the place within the current round of a loop: 5.5 seconds into a 2
    // second sound is 1.5. A length of 0 must not be used as the divisor.
    return float(length > 0 ? played % length : played) / 1e6f;
}

std::vector<int> AudioPlayer::getKnownIds() {
    dropFinished();
    std::vector<int> ids;
    for (const auto& entry : sounds) {
        ids.push_back(entry.first);
    }
    return ids;
}

bool AudioPlayer::preload(const std::string& file) {
    std::string path;
    return findOrDecode(file, path) != nullptr;
}

void AudioPlayer::uncache(const std::string& file) {
    dropFinished();
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    std::vector<int> ofFile;
    for (const auto& [id, sound] : sounds) {
        if (sound.path == path) {
            ofFile.push_back(id);
        }
    }
    // The sounds have to stop before the erase below frees the chunk their channels are reading.
    stopSounds(ofFile);
    decoded.erase(path);
}

void AudioPlayer::uncacheAll() {
    stopAllExcept(INVALID_ID);
    decoded.clear();
}

void AudioPlayer::setAllVolume(float factor, int exceptId) {
    dropFinished();
    // The new factor also applies to sounds played later. The excepted sound keeps its present
    // applied volume, whereas setAllVolumeValue leaves all current sounds as they are.
    effectsFactor = clampVolume(factor);
    for (auto& [id, sound] : sounds) {
        if (id != exceptId) {
            applyVolume(id, sound, sound.ownVolume * effectsFactor);
        }
    }
}

void AudioPlayer::setAllVolumeValue(float factor) {
    effectsFactor = clampVolume(factor);
}

void AudioPlayer::stopAllExcept(int id) {
    stopAllExcept(std::vector<int>{id});
}

void AudioPlayer::stopAllExcept(const std::vector<int>& ids) {
    dropFinished();
    std::vector<int> doomed;
    for (const auto& entry : sounds) {
        if (!contains(ids, entry.first)) {
            doomed.push_back(entry.first);
        }
    }
    stopSounds(doomed);
}

void AudioPlayer::pauseAllExcept(int id) {
    dropFinished();
    for (auto& [soundId, sound] : sounds) {
        if (soundId != id) {
            pauseSound(soundId, sound);
        }
    }
}

void AudioPlayer::resumeAllExcept(int id) {
    dropFinished();
    for (auto& [soundId, sound] : sounds) {
        if (soundId != id) {
            resumeSound(soundId, sound);
        }
    }
}

bool AudioPlayer::playMusic(const std::string& file, bool loop) {
    // The old track stops before the new file is looked up, so a missing or unreadable file leaves
    // no music at all.
    stopMusic();
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        logPrint(LOG_WARN, TAG, "music file not found: %s", file.c_str());
        return false;
    }
    StreamedMusic stream;
    std::string error;
    if (!device.openMusic(FileUtils::getInstance().getDataFromFile(path), stream, error)) {
        logPrint(LOG_WARN, TAG, "cannot decode music file %s: %s", file.c_str(), error.c_str());
        return false;
    }
    // The stream moves to its lasting place before the mixer starts on it, and the volume is set
    // before the first samples play.
    music = Music{path, loop, std::move(stream), PlayTime(Clock::nowMicroseconds())};
    device.setMusicVolume(musicVolume);
    device.playMusic(music->stream, loop);
    if (playListener) {
        playListener({file, true, loop});
    }
    return true;
}

void AudioPlayer::dropMusicWhenOver() {
    // With an unknown length the end cannot be told from the clock, so such a track stays current
    // until it is stopped or replaced.
    if (!music || music->loop || music->stream.lengthMicroseconds < 0) {
        return;
    }
    if (music->time.elapsed(Clock::nowMicroseconds()) >= music->stream.lengthMicroseconds) {
        stopMusic();
    }
}

void AudioPlayer::stopMusic() {
    if (music) {
        // The mixer is halted before reset frees the music and the bytes it streams from.
        device.haltMusic();
        music.reset();
    }
}

void AudioPlayer::pauseMusic() {
    dropMusicWhenOver();
    if (music && music->time.isRunning()) {
        music->time.pause(Clock::nowMicroseconds());
        device.pauseMusic();
    }
}

void AudioPlayer::resumeMusic() {
    dropMusicWhenOver();
    if (music && !music->time.isRunning()) {
        music->time.resume(Clock::nowMicroseconds());
        device.resumeMusic();
    }
}

void AudioPlayer::setMusicVolume(float volume) {
    // Kept even when no music is loaded, because playMusic applies it to the next track.
    musicVolume = clampVolume(volume);
    device.setMusicVolume(musicVolume);
}

bool AudioPlayer::isMusicPlaying() {
    dropMusicWhenOver();
    // Paused music is still loaded but gives false here.
    return music && music->time.isRunning();
}

} // namespace pl
