#pragma once

#include "framework/utils/KXUtils.h"
#include "platform/base/Ref.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/SoundTemplate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The play record of one sound key.
struct ConParam {
    // Audio id of the effect last started for the key; -1 when none was started.
    int effectId = -1;
    // Seconds left to play, counted down in state 2.
    float duration = 0;
    // Seconds left to wait, counted down in state 1.
    float delay = 0;
    // Registry key of the file picked last: its name without folder and extension.
    std::string soundName = "none";
    // The tick passes over a paused record.
    bool paused = false;
    bool loop = true;
    // 0 start now, 1 waiting for the delay, 2 playing until the duration runs out, 3 done.
    int state = 0;
    float volume = 1.0f;
};

// Plays the sounds of a sound table by key: refuses a play while a sound of the row's exclusion
// list still sounds, registers the row's files with the framework once per key, picks a file by
// the row's play mode, and starts and stops the effect after the row's delay and duration by a
// tick every 0.1 s. The game has one instance. Engine thread only.
template <class T> class OVAudioControllerT : public pl::Ref {
public:
    enum State { kStartNow = 0, kWaiting = 1, kTimed = 2, kDone = 3 };

    OVAudioControllerT() = default;
    ~OVAudioControllerT() override {
        if (tickScheduled) {
            pl::Director::getInstance().getScheduler()->unschedule(kTickKey, this);
            tickScheduled = false;
        }
    }

    // Plays the key with its row's values; the audio id, or -1.
    int play(const std::string& key) {
        T* row = ConfigDataTemplate<T>::Tem(key);
        if (row == nullptr) {
            return -1;
        }
        return play(key, row->duration, row->delay, row->loop, row, row->volume);
    }

    // Plays the key after `delay` seconds for `duration` seconds (0: the whole sound). The row
    // is looked up when null. A delayed play returns the key's previous id.
    int play(const std::string& key, float duration, float delay, bool loop, T* row, float volume) {
        scheduleTick();
        // The key's files are fetched by key, so a row given for a key not in the table is
        // refused like a missing key.
        T* tableRow = ConfigDataTemplate<T>::Tem(key);
        if (tableRow == nullptr) {
            return -1;
        }
        if (row == nullptr) {
            row = tableRow;
        }
        if (isExcluded(*row)) {
            return -1;
        }
        preloadOne(key);
        std::string path = getSoundFilePath(key, row);
        ConParam* record = getFreeConParam(key);
        stopEarlierLoop(*record);
        record->state = delay > 0 ? kWaiting : (duration > 0 ? kTimed : kStartNow);
        record->soundName = registryName(path);
        record->paused = false;
        record->duration = duration;
        record->loop = loop;
        record->delay = delay;
        record->volume = volume;
        if (record->state != kWaiting) {
            startEffect(*record);
        }
        if (record->state == kStartNow) {
            record->state = kDone;
        }
        return record->effectId;
    }

    void stop(const std::string& key) {
        auto found = conParams.find(key);
        if (found == conParams.end()) {
            return;
        }
        cancel(*found->second);
        KXUtils::stopEffect(found->second->effectId);
    }

    // Every record is finished: no waiting sound starts and no timed stop runs later. Effects
    // already sounding go on; a scene change stops them all right after.
    void cancelAll() {
        for (auto& entry : conParams) {
            cancel(*entry.second);
        }
    }

    // The key's play record, or null when the key has none; creates nothing, so a key looked
    // up here is still preloaded by its first play.
    const ConParam* findConParam(const std::string& key) const {
        auto found = conParams.find(key);
        return found == conParams.end() ? nullptr : found->second.get();
    }

    // Registers the key's files once per record; a key not in the table does nothing.
    void preloadOne(const std::string& key) {
        T* row = ConfigDataTemplate<T>::Tem(key);
        if (row == nullptr || conParams.count(key) != 0) {
            return;
        }
        getFreeConParam(key);
        std::vector<std::string> paths;
        split(row->files, ":", paths);
        for (const std::string& path : paths) {
            if (preloadCounts.count(path) == 0) {
                KXUtils::addEffect(path.c_str());
                preloadCounts[path] = 0;
            }
            ++preloadCounts[path];
        }
    }

    // The file to play for the key by its row's play mode; "" for a key not in the table.
    std::string getSoundFilePath(const std::string& key, T* row) {
        if (row == nullptr) {
            row = ConfigDataTemplate<T>::Tem(key);
        }
        if (row == nullptr) {
            return "";
        }
        std::vector<std::string> paths;
        split(row->files, ":", paths);
        int count = static_cast<int>(paths.size());
        int drawn = static_cast<int>(lrand48() % count);
        if (row->playMode == "Order") {
            return paths[nextInOrder(key, count)];
        }
        if (row->playMode == "NoRepetitionRandom") {
            return paths[nextWithoutRepetition(key, count, drawn)];
        }
        return paths[drawn];
    }

    // Unloads every registered sound but the files of the listed keys and drops every other
    // record; the play order of every key starts again.
    void clearAllExcept(const std::vector<std::string>& keys) {
        std::vector<std::string> keep;
        for (const std::string& key : keys) {
            if (const T* row = ConfigDataTemplate<T>::Tem(key)) {
                split(row->files, ":", keep);
            }
        }
        for (auto record = conParams.begin(); record != conParams.end();) {
            bool listed = std::find(keys.begin(), keys.end(), record->first) != keys.end();
            record = listed ? std::next(record) : conParams.erase(record);
        }
        KXUtils::clearAllEffectExcept(keep);
        preloadCounts.clear();
        lastIndices.clear();
    }

    // The keys as texts up to a null pointer; a null first key lists none.
    void clearAllExcept(const char* key, ...) {
        std::vector<std::string> keys;
        va_list rest;
        va_start(rest, key);
        for (const char* next = key; next != nullptr; next = va_arg(rest, const char*)) {
            keys.push_back(next);
        }
        va_end(rest);
        clearAllExcept(keys);
    }

    ConParam* getFreeConParam(const std::string& key) {
        std::unique_ptr<ConParam>& record = conParams[key];
        if (!record) {
            record = std::make_unique<ConParam>();
        }
        return record.get();
    }

    // Appends the pieces between separators, empty pieces included.
    static void split(const std::string& text, const std::string& separator,
                      std::vector<std::string>& out) {
        size_t start = 0;
        for (size_t found = text.find(separator); found != std::string::npos;
             found = text.find(separator, start)) {
            out.push_back(text.substr(start, found - start));
            start = found + separator.size();
        }
        out.push_back(text.substr(start));
    }

    // The scheduled step: starts waiting sounds whose delay ran out and stops timed sounds whose
    // duration ran out.
    void tick(float elapsed) {
        for (auto& [key, record] : conParams) {
            if (record->paused) {
                continue;
            }
            if (record->state == kWaiting) {
                record->delay -= elapsed;
                if (record->delay <= 0) {
                    startEffect(*record);
                    record->state = record->duration <= 0 ? kDone : kTimed;
                }
            } else if (record->state == kTimed) {
                record->duration -= elapsed;
                if (record->duration < 0) {
                    KXUtils::stopEffect(record->effectId);
                    record->state = kDone;
                }
            }
        }
    }

    std::map<std::string, std::unique_ptr<ConParam>> conParams;
    std::map<std::string, int> preloadCounts;
    std::map<std::string, int> lastIndices;
    bool tickScheduled = false;

private:
    static constexpr const char* kTickKey = "OVAudioControllerT.tick";
    static constexpr float kTickInterval = 0.1f;

    // Also after a reset of the director, whose scheduler then no longer holds the tick.
    void scheduleTick() {
        pl::Scheduler* scheduler = pl::Director::getInstance().getScheduler();
        if (tickScheduled && scheduler->isScheduled(kTickKey, this)) {
            return;
        }
        KXUtils::randomize();
        scheduler->schedule([this](float elapsed) { tick(elapsed); }, this, kTickInterval, false,
                            kTickKey);
        tickScheduled = true;
    }

    // True while a sound of the row's exclusion list is timed or still known to the player.
    bool isExcluded(const T& row) const {
        if (row.exclusiveKeys.empty()) {
            return false;
        }
        std::vector<std::string> listed;
        split(row.exclusiveKeys, ",", listed);
        for (const std::string& key : listed) {
            auto found = conParams.find(key);
            if (found != conParams.end() &&
                (found->second->state == kTimed ||
                 KXUtils::isEffectPlayingOrPaused(found->second->effectId))) {
                return true;
            }
        }
        return false;
    }

    static void cancel(ConParam& record) {
        record.paused = false;
        record.state = kDone;
    }

    // A looping sound played again would otherwise keep sounding with no id left to stop it.
    static void stopEarlierLoop(ConParam& record) {
        if (record.loop && KXUtils::isEffectPlayingOrPaused(record.effectId)) {
            KXUtils::stopEffect(record.effectId);
        }
    }

    static void startEffect(ConParam& record) {
        record.effectId = KXUtils::playEffect(record.soundName.c_str(), record.loop, record.volume);
    }

    // The file name without folder and extension.
    static std::string registryName(const std::string& path) {
        size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        return name.substr(0, name.rfind('.'));
    }

    int nextInOrder(const std::string& key, int count) {
        auto found = lastIndices.find(key);
        if (found == lastIndices.end()) {
            return lastIndices[key] = 0;
        }
        if (++found->second >= count) {
            found->second = 0;
        }
        return found->second;
    }

    int nextWithoutRepetition(const std::string& key, int count, int drawn) {
        auto found = lastIndices.find(key);
        if (found == lastIndices.end()) {
            return lastIndices[key] = drawn;
        }
        if (count < 2) {
            return drawn;
        }
        std::vector<int> others;
        for (int index = 0; index < count; ++index) {
            if (index != found->second) {
                others.push_back(index);
            }
        }
        found->second = others[lrand48() % (count - 1)];
        return found->second;
    }
};
