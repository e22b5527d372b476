#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace pl {

// A sound decoded into the device's format, with its length at the device's rate.
struct DecodedSound {
    std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk{nullptr, nullptr};
    std::int64_t lengthMicroseconds = 0;
};

// A music file opened for streaming. The mixer reads from `bytes` while it plays, so they live
// as long as the music. A length below 0 means the decoder cannot tell it.
struct StreamedMusic {
    std::vector<unsigned char> bytes;
    std::unique_ptr<_Mix_Music, void (*)(_Mix_Music*)> music{nullptr, nullptr};
    std::int64_t lengthMicroseconds = -1;
};

// The SDL2_mixer side of the audio player: opens the output once, decodes files, and drives
// mixer channels and the music track. When no real output opens it falls back to SDL's dummy
// driver, which decodes and mixes into nothing; when even that fails nothing decodes and every
// other call does nothing.
// Engine thread only; the mixer's own thread stays behind SDL2_mixer.
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The driver in use ("dummy" when there is no real output), or "" when closed.
    const std::string& driverName() const { return driver; }

    // False (and the decoder's reason in `error`) when the bytes are no sound it can read.
    bool decode(const std::vector<unsigned char>& bytes, DecodedSound& out, std::string& error);
    bool openMusic(std::vector<unsigned char> bytes, StreamedMusic& out, std::string& error);

    // Starts a chunk on a free channel; -1 when every channel is busy (the sound then goes on
    // silently in the player's bookkeeping).
    int playChannel(Mix_Chunk* chunk, bool loop);
    void pauseChannel(int channel);
    void resumeChannel(int channel);
    void haltChannel(int channel);
    void setChannelVolume(int channel, float volume);

    void playMusic(const StreamedMusic& music, bool loop);
    void pauseMusic();
    void resumeMusic();
    void haltMusic();
    void setMusicVolume(float volume);

private:
    bool openWithCurrentDriver();
    std::int64_t chunkLengthMicroseconds(const Mix_Chunk& chunk) const;

    bool open = false;
    std::string driver;
    int frequency = 0;
    int bytesPerFrame = 0;
};

} // namespace pl
