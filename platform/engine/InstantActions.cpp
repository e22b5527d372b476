/*
 * Actions that do their whole work in a single update, whatever time they are given. Each create()
 * fills a new action and hands it to finishCreate with a flag that says whether it is valid. The
 * settings stay in the action, so clones and reverses are built from them through create() again.
 */
#include "platform/engine/InstantActions.h"

#include "platform/base/Log.h"
#include "platform/engine/Flippable.h"
#include "platform/engine/Node.h"

namespace pl {

namespace {

// Casts across to an interface that Node itself need not have. A null node gives null without a
// warning, so callers need just one check.
Flippable* flippable(Node* node) {
    auto* flip = dynamic_cast<Flippable*>(node);
    if (node && !flip) {
        logPrint(LOG_WARN, ACTIONS_TAG, "flip on a node that cannot be flipped");
    }
    return flip;
}

} // namespace

Show* Show::create() {
    return finishCreate(new Show(), true);
}

void Show::update(float) {
    if (target) {
        target->setVisible(true);
    }
}

// Defined here because Hide is declared after Show in the header.
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return finishCreate(new Hide(), true);
}

void Hide::update(float) {
    if (target) {
        target->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create() {
    return finishCreate(new ToggleVisibility(), true);
}

void ToggleVisibility::update(float) {
    if (target) {
        target->setVisible(!target->isVisible());
    }
}

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->position = position;
    return finishCreate(action, true);
}

void Place::update(float) {
    if (target) {
        target->setPosition(position);
    }
}

CallFunc* CallFunc::create(std::function<void()> function) {
    // An empty function is passed on as empty. Wrapped in the lambda it would look valid, pass the
    // check in the other overload and throw when the action runs.
    if (!function) {
        return create(std::function<void(Node*)>());
    }
    return create([call = std::move(function)](Node*) { call(); });
}

CallFunc* CallFunc::create(std::function<void(Node*)> function) {
    if (!function) {
        logPrint(LOG_WARN, ACTIONS_TAG, "call action without a function");
    }
    auto* action = new CallFunc();
    action->function = std::move(function);
    // Tests the member, since the parameter has been moved from.
    return finishCreate(action, bool(action->function));
}

void CallFunc::update(float) {
    // Needs no check, as create() refuses an empty function. The target is passed on even when
    // null.
    function(target);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf();
    action->cleanup = cleanup;
    return finishCreate(action, true);
}

void RemoveSelf::update(float) {
    if (target) {
        // Kept as the last step, since removal with clean-up also stops the target's actions, this
        // one among them.
        target->removeFromParentAndCleanup(cleanup);
    }
}

FlipX* FlipX::create(bool flipped) {
    auto* action = new FlipX();
    action->flipped = flipped;
    return finishCreate(action, true);
}

void FlipX::update(float) {
    if (Flippable* flip = flippable(target)) {
        flip->setFlippedX(flipped);
    }
}

FlipY* FlipY::create(bool flipped) {
    auto* action = new FlipY();
    action->flipped = flipped;
    return finishCreate(action, true);
}

void FlipY::update(float) {
    if (Flippable* flip = flippable(target)) {
        flip->setFlippedY(flipped);
    }
}

} // namespace pl
