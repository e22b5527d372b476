#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/PlayTime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pl {

// Error also stands for an unknown id. Initialising is never reported here: a file is decoded
// before play returns, so a sound plays from its first moment.
enum class AudioState { Error = -1, Initialising = 0, Playing = 1, Paused = 2 };

// The engine's audio player: sound effects addressed by id, and one background-music track.
//
// Every sound's state follows the process clock (pl::Clock) and the file's decoded length: a
// sound that is not looping is over once it has played for its length, and paused time does not
// count. Real output through SDL2_mixer follows along where a device exists; the bookkeeping
// here never waits for it, so a frozen clock gives the same answers on every machine.
//
// Ids start at 1 and are never reused; -1 is the invalid id. A sound is known from its play
// until it is stopped or over. Each sound keeps its own volume (0..1); the effects factor (0..1,
// 1 at start) scales the sounds that are not set directly. Files are found through
// pl::FileUtils and decoded data is cached per file. Engine thread only.
class AudioPlayer {
public:
    static constexpr int INVALID_ID = -1;

    static AudioPlayer& getInstance();

    // The id of the new sound, or -1 (and a log line) when the file is missing or undecodable.
    int play(const std::string& file, bool loop = false, float volume = 1.0f, bool direct = false);
    void stop(int id);
    void pause(int id);
    void resume(int id);
    // Every sound and the music track.
    void pauseAll();
    void resumeAll();

    AudioState getState(int id);
    // The sound's own volume; 0 for an unknown id.
    float getVolume(int id);
    // The volume the sound is heard at now; 0 for an unknown id.
    float getAppliedVolume(int id);
    // The own volume becomes `volume` (clamped); heard as is when direct, else times the factor.
    void setVolume(int id, float volume, bool direct);
    // The decoded length in seconds; 0 for an unknown id.
    float getDuration(int id);
    // Seconds played so far, counted from the start of the current loop; 0 for an unknown id.
    float getCurrentTime(int id);
    std::vector<int> getKnownIds();

    // Decodes a file ahead of play. False (and a log line) when it cannot.
    bool preload(const std::string& file);
    // Stops the file's sounds, then drops its decoded data.
    void uncache(const std::string& file);
    void uncacheAll();

    float getEffectsFactor() const { return effectsFactor; }
    // The factor becomes `factor` (clamped to 0..1) and every known sound but `exceptId` is heard
    // at its own volume times the factor, whether it was set directly or not. -1 spares none.
    void setAllVolume(float factor, int exceptId);
    // The factor becomes `factor` (clamped to 0..1); no sound changes now.
    void setAllVolumeValue(float factor);
    // -1 stops every sound.
    void stopAllExcept(int id);
    void stopAllExcept(const std::vector<int>& ids);
    // Pauses every playing sound, or resumes every paused one, but `id`.
    void pauseAllExcept(int id);
    void resumeAllExcept(int id);

    // The background-music track: one file streamed at a time. A new play replaces the old.
    bool playMusic(const std::string& file, bool loop);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    void setMusicVolume(float volume);
    float getMusicVolume() const { return musicVolume; }
    // True while music plays and is not paused or over.
    bool isMusicPlaying();

    // Told of each sound and music track that starts, with the file as it was asked for; the
    // host's runner records them. One listener; null removes it.
    struct PlayStart {
        std::string file;
        bool music = false;
        bool loop = false;
    };
    using PlayListener = std::function<void(const PlayStart&)>;
    void setPlayListener(PlayListener listener) { playListener = std::move(listener); }

    // "dummy" when there is no real output.
    const std::string& outputDriver() const { return device.driverName(); }

private:
    struct Sound {
        std::string path;
        bool loop = false;
        float ownVolume = 1.0f;
        float appliedVolume = 1.0f;
        int channel = -1;
        PlayTime time;
    };
    struct Music {
        std::string path;
        bool loop = false;
        StreamedMusic stream;
        PlayTime time;
    };

    AudioPlayer() = default;

    const DecodedSound* findOrDecode(const std::string& file, std::string& path);
    bool isOver(const Sound& sound, std::int64_t now) const;
    std::int64_t lengthOf(const Sound& sound) const;
    // Forgets the sounds that are over; every public call starts with it.
    void dropFinished();
    Sound* find(int id);
    void applyVolume(int id, Sound& sound, float volume);
    void pauseSound(int id, Sound& sound);
    void resumeSound(int id, Sound& sound);
    void stopSounds(const std::vector<int>& ids);
    bool ownsChannel(int id, const Sound& sound) const;
    int takeChannel(int id, Mix_Chunk* chunk, bool loop);
    void dropMusicWhenOver();

    AudioDevice device;
    std::map<std::string, DecodedSound> decoded;
    std::map<int, Sound> sounds;
    std::vector<int> channelOwners;
    std::optional<Music> music;
    float musicVolume = 1.0f;
    float effectsFactor = 1.0f;
    int nextId = 1;
    PlayListener playListener;
};

} // namespace pl
