/*
 * Shared timing behind actions. An interval's step adds up elapsed time and passes it to
 * advanceTo, which turns it into progress for update; an instant skips the clock and applies
 * progress 1 directly. Starting again resets that state, so an action can be rerun.
 */
#include "platform/engine/Action.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <cmath>

namespace pl {

void Action::startWithTarget(Node* node) {
    originalTarget = node;
    target = node;
}

void Action::stop() {
    target = nullptr;
}

void FiniteTimeAction::advanceTo(double time, bool clampEnds) {
    // Also keeps a zero duration out of the division below. With duration 1, a clamped time of
    // 0.999995 already counts as the end.
    if (duration <= 0 || (clampEnds && time + TIME_TOLERANCE >= duration)) {
        update(1);
        return;
    }
    double progress = time / duration;
    update(float(clampEnds ? std::clamp(progress, 0.0, 1.0) : progress));
}

void ActionInstant::startWithTarget(Node* node) {
    FiniteTimeAction::startWithTarget(node);
    done = false;
}

void ActionInstant::step(float) {
    done = true;
    update(1);
}

bool ActionInterval::initWithDuration(float seconds) {
    if (std::isnan(seconds)) {
        logPrint(LOG_WARN, ACTIONS_TAG, "action duration is not a number");
        return false;
    }
    duration = std::max(seconds, 0.0f);
    elapsed = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* node) {
    FiniteTimeAction::startWithTarget(node);
    elapsed = 0;
}

void ActionInterval::step(float dt) {
    elapsed += dt;
    advanceTo(elapsed, true);
}

} // namespace pl
