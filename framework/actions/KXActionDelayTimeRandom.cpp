/*
 * Makes delays whose length is drawn anew: create checks and orders the bounds, and drawLength
 * picks the length there and again at each start.
 */
#include "framework/actions/KXActionDelayTimeRandom.h"

#include "framework/utils/KXUtils.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {
constexpr float STEPS_PER_SECOND = 10000;
}

KXActionDelayTimeRandom* KXActionDelayTimeRandom::create(float minSeconds, float maxSeconds) {
    if (!std::isfinite(minSeconds) || !std::isfinite(maxSeconds)) {
        pl::logPrint(pl::LOG_ERROR, "KXUtils", "random delay refused: bounds %g and %g", minSeconds,
                     maxSeconds);
        return nullptr;
    }
    if (maxSeconds < minSeconds) {
        std::swap(minSeconds, maxSeconds);
    }
    auto* action = new KXActionDelayTimeRandom(minSeconds, maxSeconds);
    action->initWithDuration(action->drawLength());
    action->autorelease();
    return action;
}

void KXActionDelayTimeRandom::startWithTarget(pl::Node* target) {
    // Drawn before the base start, so the run that begins now has the new length.
    setDuration(drawLength());
    DelayTime::startWithTarget(target);
}

float KXActionDelayTimeRandom::drawLength() const {
    // A span too long for an int of steps is drawn over the longest span that fits.
    float steps = std::trunc((longest - shortest) * STEPS_PER_SECOND);
    // Compared as floats, since converting a value beyond int's range is undefined. Bounds of 0.5
    // and 2 give 15000 steps, and a draw of 7500 returns 1.25 s.
    int count = steps < float(INT_MAX) ? int(steps) : INT_MAX;
    return shortest + float(KXUtils::randomInt(count)) / STEPS_PER_SECOND;
}
