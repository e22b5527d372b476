#pragma once

#include <cstdint>

namespace pl {

// How long something has played on the process clock (pl::Clock), in microseconds; time spent
// paused does not count.
class PlayTime {
public:
    // Starts running from `now`.
    explicit PlayTime(std::int64_t now) : runningSince(now) {}

    void pause(std::int64_t now);
    void resume(std::int64_t now);
    bool isRunning() const { return running; }
    std::int64_t elapsed(std::int64_t now) const;

private:
    std::int64_t playedBefore = 0;
    std::int64_t runningSince;
    bool running = true;
};

} // namespace pl
