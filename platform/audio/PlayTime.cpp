#include "platform/audio/PlayTime.h"

#include <algorithm>

namespace pl {

void PlayTime::pause(std::int64_t now) {
    if (running) {
        playedBefore = elapsed(now);
        running = false;
    }
}

void PlayTime::resume(std::int64_t now) {
    if (!running) {
        runningSince = now;
        running = true;
    }
}

// A clock set back while playing counts as no time passing rather than negative time.
std::int64_t PlayTime::elapsed(std::int64_t now) const {
    return running ? playedBefore + std::max<std::int64_t>(0, now - runningSince) : playedBefore;
}

} // namespace pl
