#include "platform/engine/Action.h"

#include <algorithm>

namespace pl {

void Action::startWithTarget(Node* node) {
    originalTarget = node;
    target = node;
}

void Action::stop() {
    target = nullptr;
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
    duration = std::max(seconds, 0.0f);
    elapsed = 0;
    firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* node) {
    FiniteTimeAction::startWithTarget(node);
    elapsed = 0;
    firstTick = true;
}

void ActionInterval::step(float dt) {
    if (firstTick) {
        firstTick = false;
        elapsed = 0;
    } else {
        elapsed += dt;
    }
    float progress = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    update(progress);
}

} // namespace pl
