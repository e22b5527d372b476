/*
 * Wraps an interval action so that it runs along an easing curve. Creation checks the curve and
 * takes hold of the inner action; after that start, stop and update are passed on to it, with the
 * progress reshaped by the curve on the way. Cloning and reversing build a new wrapper around a
 * copied or reversed inner action.
 */
#include "platform/engine/EaseActions.h"

#include "platform/base/Log.h"

#include <cmath>

namespace pl {

namespace {

bool positive(float value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

ActionEase* ActionEase::create(ActionInterval* inner, const EaseCurve& curve) {
    auto* action = new ActionEase();
    return finishCreate(action, action->initWithAction(inner, curve));
}

ActionEase::~ActionEase() {
    releaseAndClear(inner);
}

bool ActionEase::initWithAction(ActionInterval* action, const EaseCurve& easeCurve) {
    if (!action) {
        logPrint(LOG_WARN, ACTIONS_TAG, "easing without an action");
        return false;
    }
    // Both are checked whatever the kind, since rateOut divides by rate and the elastic curves by
    // period; the defaults 1 and 0.3 pass.
    if (!positive(easeCurve.rate) || !positive(easeCurve.period)) {
        logPrint(LOG_WARN, ACTIONS_TAG, "easing rate %g or period %g is not positive",
                 double(easeCurve.rate), double(easeCurve.period));
        return false;
    }
    if (!initWithDuration(action->getDuration())) {
        return false;
    }
    retainAssign(inner, action);
    curve = easeCurve;
    return true;
}

void ActionEase::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    inner->startWithTarget(node);
    // Read again after the start, in case the inner action settled its duration there.
    duration = inner->getDuration();
}

void ActionEase::stop() {
    inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    inner->update(curve.at(t));
}

ActionEase* ActionEase::clone() const {
    ActionInterval* copy = inner->clone();
    return copy ? create(copy, curve) : nullptr;
}

ActionEase* ActionEase::reverse() const {
    ActionInterval* back = inner->reverse();
    return back ? create(back, curve.reversed()) : nullptr;
}

} // namespace pl
