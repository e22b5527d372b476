#pragma once

#include "framework/utils/KXUtils.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The static state behind KXUtils's bridge, sound, utilities, device and ads services, shared by
// their source files. Engine thread only; nothing here is guarded.
struct KXUtilsState {
    struct Bridge {
        KXActionCallback pending;
        int lastCallbackType = -1;
        // The answer the native entry is dispatching; its text lives only for the dispatch.
        int currentCode = 0;
        int currentType = 0;
        std::string currentText;
        // An answer no rule took, waiting for the next tick; the text is the bridge's copy.
        bool hasDeferred = false;
        int deferredCode = 0;
        std::string deferredText;
        int delayedCallCounter = 0;
        std::vector<AndroidPermission> permissionListCache;
        bool nativeHandlerInstalled = false;
    };
    struct Sound {
        int s_bgMusicEffectId = -1;
        std::string s_currentBGMusic;
        bool s_bgMusicIsPlaying = false;
        float s_bgMusicVolume = 1.0f;
        int s_bgMusicMute = -1;
        int s_effectMute = -1;
        std::vector<std::string> s_effectKeyVector;
        std::vector<std::string> s_effectVector;
        bool s_volume0Mute = true;
        // Set from pauseGameSound to resumeGameSound: music starts and mute changes stay silent.
        bool gameSoundPaused = false;
        int fadeCounter = 0;
    };
    struct Utilities {
        bool started = false;
        std::map<std::string, std::int64_t> s_canClickLastTimeMap;
    };
    struct Device {
        std::string s_deviceType;
        int s_isIPhone5 = -2;
        int s_isLowPerformanceDevice = -2;
        int iosLowPerformance = -1;
        std::string storeName;
        std::string channelName;
    };
    struct Ads {
        bool s_adsDisabled = false;
        int s_adsLastPosY = -1;
        int interstitialCounter = 0;
    };

    Bridge bridge;
    Sound sound;
    Utilities utilities;
    Device device;
    Ads ads;

    static KXUtilsState& get();

    // Packing of the texts sent to the Java side: fields joined by a separator, a null field
    // empty.
    static std::string joinFields(std::initializer_list<const char*> fields, char separator);
    // printf into a text sized to fit, so no field is ever cut or written past a buffer.
    static std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // A flag as the Java side reads it.
    static const char* flagText(bool flag) { return flag ? "1" : "0"; }
    // The leading decimal integer of a text, as atoi reads it but clamped instead of
    // overflowing; 0 when the text does not begin with one.
    static int leadingInt(const std::string& field);
};
