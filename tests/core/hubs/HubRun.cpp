/*
 * Gives the scene tests two lookups: when a sound started in a run, and the game's date moved by
 * days.
 */
#include "tests/core/hubs/HubRun.h"

#include "core/flow/Common.h"
#include "host/runner/GameRunner.h"
#include "platform/base/Clock.h"

#include <ctime>

double heardAt(const GameRunner& runner, const std::string& soundKey, double since) {
    std::string file = Common::sound.getSoundFilePath(soundKey, nullptr);
    for (const SoundPlayed& sound : runner.soundsPlayed()) {
        // The small margin keeps rounding from losing a sound that started exactly at `since`.
        if (sound.file == file && sound.seconds >= since - 1e-6) {
            return sound.seconds;
        }
    }
    return -1;
}

std::string localDate(int daysFromToday) {
    std::tm date = pl::Clock::localTime();
    date.tm_mday += daysFromToday;
    date.tm_isdst = -1;
    // mktime carries days out of range: 1 March 2024 moved by -1 is day 0, which becomes 29
    // February.
    std::time_t moved = std::mktime(&date);
    localtime_r(&moved, &date);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &date);
    return text;
}
