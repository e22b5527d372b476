/*
 * Wraps SDL2_mixer behind one `open` flag that is set while the output is opened and checked
 * before the mixer is used. The constructor tries the current driver, then the dummy one, and
 * reads back the format the mixer really uses. Sound effects are decoded whole into chunks and
 * played on numbered channels, while music is streamed from bytes kept in memory. Lengths are
 * worked out here so that callers can time playback themselves.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/base/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>

namespace pl {

namespace {
const char* const TAG = "pl.audio";
const int OUTPUT_RATE = 44100;
const int OUTPUT_CHANNELS = 2;
const int BUFFER_FRAMES = 1024;
const int MIXER_CHANNELS = 32;

int mixerVolume(float volume) {
    // Adding 0.5 rounds to the nearest step: with a maximum of 128, 0.3 gives 38.4 and so 38. The
    // clamp also matters because SDL_mixer takes a negative volume as a query and changes nothing.
    return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// Chooses SDL's dummy output for the rest of the process. SDL's audio thread reads the
// environment while it runs, so the old value is not put back once the device is open: rewriting
// the environment under that thread can crash it (the real driver failed anyway).
void chooseDummyDriver() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}
} // namespace

AudioDevice::AudioDevice() {
    if (!openWithCurrentDriver()) {
        chooseDummyDriver();
        openWithCurrentDriver();
    }
    if (open) {
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        logPrint(LOG_DEBUG, TAG, "audio output through driver %s", driver.c_str());
    } else {
        logPrint(LOG_INFO, TAG, "no audio output; sounds cannot be decoded (%s)", SDL_GetError());
    }
}

AudioDevice::~AudioDevice() {
    if (!open) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::openWithCurrentDriver() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(OUTPUT_RATE, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, BUFFER_FRAMES) != 0) {
        // Balances the SDL_InitSubSystem above. If the subsystem stayed up, the second attempt
        // would only raise its use count and keep the driver that has just failed.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    int outputChannels = 0;
    // The mixer may settle on values other than those asked for, so the length calculation uses
    // the ones reported here.
    Mix_QuerySpec(&frequency, &format, &outputChannels);
    bytesPerFrame = int(SDL_AUDIO_BITSIZE(format) / 8) * outputChannels;
    Mix_AllocateChannels(MIXER_CHANNELS);
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name ? name : "";
    // Both values are divisors in chunkLengthMicroseconds, so a zero in either counts as not open.
    open = frequency > 0 && bytesPerFrame > 0;
    return open;
}

std::int64_t AudioDevice::chunkLengthMicroseconds(const Mix_Chunk& chunk) const {
    // alen counts bytes. At 4 bytes a frame and 44100 Hz, 176400 bytes are 44100 frames, or
    // 1000000 microseconds. The 64-bit type is needed because the multiplication would overflow 32
    // bits after 2147 frames.
    std::int64_t frames = std::int64_t(chunk.alen) / bytesPerFrame;
    return frames * 1000000 / frequency;
}

bool AudioDevice::decode(const std::vector<unsigned char>& bytes, DecodedSound& out,
                         std::string& error) {
    if (!open) {
        error = "no audio output";
        return false;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 hands the source to SDL_mixer, which closes it on failure too. The chunk holds its own
    // samples, so `bytes` is not needed after this call.
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk) {
        error = SDL_GetError();
        return false;
    }
    out.chunk = {chunk, Mix_FreeChunk};
    out.lengthMicroseconds = chunkLengthMicroseconds(*chunk);
    return true;
}

bool AudioDevice::openMusic(std::vector<unsigned char> bytes, StreamedMusic& out,
                            std::string& error) {
    if (!open) {
        error = "no audio output";
        return false;
    }
    // The old music still reads from out.bytes, so it must go before the bytes are replaced.
    out.music.reset();
    out.bytes = std::move(bytes);
    // The source is made from out.bytes after the move, so it points at the buffer that stays with
    // the music. Moving the StreamedMusic later keeps that buffer in place.
    SDL_RWops* source = SDL_RWFromConstMem(out.bytes.data(), int(out.bytes.size()));
    Mix_Music* music = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!music) {
        error = SDL_GetError();
        return false;
    }
    out.music = {music, Mix_FreeMusic};
    double seconds = Mix_MusicDuration(music);
    out.lengthMicroseconds = seconds < 0 ? -1 : std::int64_t(seconds * 1e6);
    return true;
}

int AudioDevice::playChannel(Mix_Chunk* chunk, bool loop) {
    if (!open || !chunk) {
        return -1;
    }
    return Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
}

void AudioDevice::pauseChannel(int channel) {
    // SDL_mixer takes channel -1 as all channels, so without this check a sound that got no
    // channel would pause every other one. The same holds for resuming, halting and setting the
    // volume.
    if (open && channel >= 0) {
        Mix_Pause(channel);
    }
}

void AudioDevice::resumeChannel(int channel) {
    if (open && channel >= 0) {
        Mix_Resume(channel);
    }
}

void AudioDevice::haltChannel(int channel) {
    if (open && channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void AudioDevice::setChannelVolume(int channel, float volume) {
    if (open && channel >= 0) {
        Mix_Volume(channel, mixerVolume(volume));
    }
}

void AudioDevice::playMusic(const StreamedMusic& music, bool loop) {
    if (open && music.music) {
        Mix_PlayMusic(music.music.get(), loop ? -1 : 0);
    }
}

void AudioDevice::pauseMusic() {
    if (open) {
        Mix_PauseMusic();
    }
}

void AudioDevice::resumeMusic() {
    if (open) {
        Mix_ResumeMusic();
    }
}

void AudioDevice::haltMusic() {
    if (open) {
        Mix_HaltMusic();
    }
}

void AudioDevice::setMusicVolume(float volume) {
    if (open) {
        Mix_VolumeMusic(mixerVolume(volume));
    }
}

} // namespace pl
