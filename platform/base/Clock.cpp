/*
 * Answers from the system clock, or from a frozen value held in two atomics. The coarser readings
 * derive from nowMicroseconds, so freezing affects them together.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>

namespace pl {

namespace {
std::atomic<bool> fixed{false};
std::atomic<std::int64_t> fixedMicroseconds{0};
} // namespace

std::int64_t Clock::nowMicroseconds() {
    if (fixed.load()) {
        return fixedMicroseconds.load();
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Clock::milliseconds() {
    return nowMicroseconds() / 1000;
}

std::time_t Clock::seconds() {
    return std::time_t(nowMicroseconds() / 1000000);
}

std::tm Clock::localTime() {
    std::time_t now = seconds();
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void Clock::setFixed(std::int64_t microseconds) {
    // Stored before the flag, so a reader that sees the flag set also finds this time.
    fixedMicroseconds.store(microseconds);
    fixed.store(true);
}

void Clock::advance(std::int64_t microseconds) {
    // While the system clock is in use, this does nothing.
    if (fixed.load()) {
        fixedMicroseconds.fetch_add(microseconds);
    }
}

void Clock::useSystemClock() {
    fixed.store(false);
}

bool Clock::isFixed() {
    return fixed.load();
}

} // namespace pl
