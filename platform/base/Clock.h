#pragma once

#include <cstdint>
#include <ctime>

namespace pl {

// The one wall clock of the process. It reads the system clock unless a test or the headless
// host has frozen it, after which it only moves by `advance` (or by the director's stepped
// frames, which advance it by each frame's time). Safe from any thread.
class Clock {
public:
    static std::int64_t nowMicroseconds();
    // seconds * 1000 + microseconds / 1000, truncated.
    static std::int64_t milliseconds();
    static std::time_t seconds();
    static std::tm localTime();

    // Freezes the clock at the given time (microseconds since the epoch).
    static void setFixed(std::int64_t microseconds);
    static void advance(std::int64_t microseconds);
    // Goes back to the system clock.
    static void useSystemClock();
    static bool isFixed();
};

} // namespace pl
