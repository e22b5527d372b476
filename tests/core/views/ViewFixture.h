#pragma once

#include "framework/nodes/KXBase.h"
#include "platform/base/Clock.h"
#include "tests/support/PlatformFixture.h"

#include <cstdint>

// The platform as the host sets it up (1363 x 768 design units), with no finger owned by any
// framework node, and touches placed in time.
class ViewFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        KXBase::globalMovingTouchId = -1;
    }

    static void waitMilliseconds(std::int64_t ms) { pl::Clock::advance(ms * 1000); }
    // A frame that runs the per-frame steps without moving the clock.
    void frameNow() { step(1, 0); }
    void stepSeconds(float seconds) { step(int(seconds * 60 + 0.5f)); }

    // One finger from `from` by `by` in `moves` equal moves over `ms` milliseconds, a frame
    // after each move, then lifted where it is.
    void swipe(const pl::Vec2& from, const pl::Vec2& by, int moves, std::int64_t ms) {
        touchDown(1, from);
        for (int i = 1; i <= moves; ++i) {
            waitMilliseconds(ms / moves);
            touchMove(1, from + by * (float(i) / float(moves)));
            frameNow();
        }
        touchUp(1, from + by);
    }
};
