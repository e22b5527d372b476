/*
 * Turns the time since a composite's start into positions for its children. Steps arrive through
 * `advanceTo` and eased progress through `update`, and both end in `seek`, which starts, finishes
 * and moves the children. A child's update may stop the whole composite, which clears `target`, so
 * `seek` checks it before touching more children. Durations are worked out again after starts,
 * because a child may take a new one then. `Speed` and `TargetedAction` wrap a single action
 * instead and pass on scaled steps or plain progress.
 */
#include "platform/engine/CompositeActions.h"

#include "platform/base/Log.h"
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pl {

namespace {

// An accepted list has a first child and no nulls, so the composites use `actions[0]` and call
// their children unchecked.
bool validList(const std::vector<FiniteTimeAction*>& list, const char* kind) {
    if (list.empty() || std::find(list.begin(), list.end(), nullptr) != list.end()) {
        logPrint(LOG_WARN, ACTIONS_TAG, "%s needs actions and no null among them", kind);
        return false;
    }
    return true;
}

void retainAll(std::vector<FiniteTimeAction*>& into, const std::vector<FiniteTimeAction*>& list) {
    into = list;
    for (FiniteTimeAction* action : into) {
        action->retain();
    }
}

void releaseAll(std::vector<FiniteTimeAction*>& list) {
    for (FiniteTimeAction* action : list) {
        action->release();
    }
    list.clear();
}

// Copies or reverses every action; empty when one of them has none.
template <typename Make>
std::vector<FiniteTimeAction*> mapAll(const std::vector<FiniteTimeAction*>& list, Make make) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* action : list) {
        FiniteTimeAction* made = make(action);
        if (!made) {
            // One failed child voids the whole result. Callers read an empty list as failure,
            // which is unambiguous because a valid composite has at least one child.
            return {};
        }
        out.push_back(made);
    }
    return out;
}

FiniteTimeAction* cloneOf(const FiniteTimeAction* action) {
    return action->clone();
}

FiniteTimeAction* reverseOf(const FiniteTimeAction* action) {
    return action->reverse();
}

} // namespace

// --- TimedComposite

void TimedComposite::update(float t) {
    // With an endless child, `t` times infinity is infinite, or NaN at t = 0, so there is no time
    // to seek to.
    if (std::isfinite(duration)) {
        seek(double(t) * duration, false);
    }
}

void TimedComposite::advanceTo(double time, bool clampEnds) {
    elapsed = time;
    seek(time, clampEnds);
}

// --- Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& list) {
    auto* action = new Sequence();
    return finishCreate(action, action->initWithActions(list));
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& list) {
    if (!validList(list, "sequence")) {
        return false;
    }
    retainAll(actions, list);
    refreshDuration();
    return true;
}

Sequence::~Sequence() {
    releaseAll(actions);
}

void Sequence::refreshDuration() {
    double total = 0;
    for (const FiniteTimeAction* action : actions) {
        total += action->getDuration();
    }
    duration = float(total);
}

// Only the first child starts here; the others start when `seek` first reaches them. Until then
// the total counts the durations they report before their start.
void Sequence::startWithTarget(Node* node) {
    TimedComposite::startWithTarget(node);
    current = 0;
    currentStart = 0;
    started = 1;
    finished = 0;
    actions[0]->startWithTarget(node);
    refreshDuration();
}

void Sequence::stop() {
    // Children that were never reached are not stopped. Zeroing `started` afterwards keeps a
    // second stop from reaching the children again.
    for (std::size_t i = 0; i < started; ++i) {
        actions[i]->stop();
    }
    started = 0;
    TimedComposite::stop();
}

void Sequence::finishCurrent() {
    FiniteTimeAction* child = actions[current];
    // A timed child is brought to its end each time it is passed. One that takes no time is
    // applied only the first time, so an easing that swings back and forth over it does not fire
    // it twice.
    if (child->getDuration() > 0 || current >= finished) {
        child->update(1);
    }
    finished = std::max(finished, current + 1);
}

void Sequence::seek(double time, bool clampEnds) {
    // Going back, children are rewound last to first. With lengths 1 and 2 and the second child
    // current, time 0.5 sets the second to progress 0 and steps back to the first, whose start is
    // 0.
    while (current > 0 && time < currentStart) {
        if (actions[current]->getDuration() > 0) {
            actions[current]->update(0);
            if (!target) {
                return;
            }
        }
        --current;
        // Subtracts the length of the child being entered, so `current` must be lowered first.
        currentStart -= actions[current]->getDuration();
    }
    // With lengths 1, 0 and 2, time 1.5 finishes the first child, starts and applies the instant
    // one at 1, then starts the third, which gets the remaining 0.5. The last child is never left,
    // so it takes any time beyond the end. The tolerance keeps rounding from holding a child back
    // at its boundary.
    while (current + 1 < actions.size() &&
           time + TIME_TOLERANCE >= currentStart + actions[current]->getDuration()) {
        finishCurrent();
        if (!target) {
            return;
        }
        currentStart += actions[current]->getDuration();
        // A child entered again after a rewind is not restarted, so it keeps the start state it
        // took the first time.
        if (++current == started) {
            actions[current]->startWithTarget(target);
            ++started;
        }
    }
    FiniteTimeAction* child = actions[current];
    if (child->getDuration() > 0) {
        child->advanceTo(time - currentStart, clampEnds);
    } else {
        finishCurrent();
    }
    // A child started above may have changed its length, so the total is taken again.
    if (target) {
        refreshDuration();
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies = mapAll(actions, cloneOf);
    return copies.empty() ? nullptr : create(copies);
}

// Both the children and their order are reversed: A then B becomes reversed B, then reversed A.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> backs = mapAll(actions, reverseOf);
    std::reverse(backs.begin(), backs.end());
    return backs.empty() ? nullptr : create(backs);
}

// --- Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& list) {
    auto* action = new Spawn();
    return finishCreate(action, action->initWithActions(list));
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& list) {
    if (!validList(list, "spawn")) {
        return false;
    }
    retainAll(actions, list);
    return true;
}

Spawn::~Spawn() {
    releaseAll(actions);
}

void Spawn::startWithTarget(Node* node) {
    TimedComposite::startWithTarget(node);
    instantsApplied = false;
    // The length is rebuilt from zero, reading each child only after its start, so a longer value
    // from an earlier run does not linger.
    duration = 0;
    for (FiniteTimeAction* action : actions) {
        action->startWithTarget(node);
        duration = std::max(duration, action->getDuration());
    }
}

void Spawn::stop() {
    for (FiniteTimeAction* action : actions) {
        action->stop();
    }
    TimedComposite::stop();
}

// With lengths 1 and 3, time 2 puts the first child at its end and the second at 2. An eased time
// of 3.3 still leaves the first at 1, while the second receives 3.3.
void Spawn::seek(double time, bool clampEnds) {
    for (FiniteTimeAction* action : actions) {
        double length = action->getDuration();
        if (length > 0) {
            // Only the longest child follows an easing beyond the end.
            action->advanceTo(length < duration ? std::min(time, length) : time, clampEnds);
        } else if (!instantsApplied) {
            action->update(1);
        }
        if (!target) {
            return;
        }
    }
    // Set only after the loop, so that every instant child gets its turn in the first pass.
    instantsApplied = true;
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies = mapAll(actions, cloneOf);
    return copies.empty() ? nullptr : create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> backs = mapAll(actions, reverseOf);
    return backs.empty() ? nullptr : create(backs);
}

// --- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* repeat = new Repeat();
    return finishCreate(repeat, repeat->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int count) {
    if (!action || count == 0) {
        logPrint(LOG_WARN, ACTIONS_TAG, "repeat needs an action and at least one run");
        return false;
    }
    retainAssign(inner, action);
    times = count;
    run = 0;
    runStart = 0;
    refreshDuration();
    return true;
}

Repeat::~Repeat() {
    releaseAndClear(inner);
}

void Repeat::refreshDuration() {
    if (isForever()) {
        duration = std::numeric_limits<float>::infinity();
        return;
    }
    // Finished runs count with the time they really took, the rest with the current length. For 3
    // times, with run 1 begun at 2 and a length of 1.5, that is 2 + 1.5 * 2 = 5.
    duration = float(runStart + double(inner->getDuration()) * (times - run));
}

void Repeat::startWithTarget(Node* node) {
    TimedComposite::startWithTarget(node);
    run = 0;
    runStart = 0;
    runApplied = false;
    inner->startWithTarget(node);
    refreshDuration();
}

void Repeat::stop() {
    inner->stop();
    TimedComposite::stop();
}

// With a length of 1 and 3 times, time 2.5 completes two runs and puts the third at 0.5. The last
// run is never closed here, so the action stays at its end until the repeat is stopped.
void Repeat::seek(double time, bool clampEnds) {
    while (!lastRun() && time + TIME_TOLERANCE >= runStart + inner->getDuration()) {
        bool tookNoTime = inner->getDuration() <= 0;
        // A run without length that was already applied below is only closed here, not applied
        // again.
        if (!tookNoTime || !runApplied) {
            inner->update(1);
            if (!target) {
                return;
            }
        }
        inner->stop();
        // The finished run's length must be added before the restart, which may give the action a
        // new one.
        runStart += inner->getDuration();
        ++run;
        runApplied = false;
        inner->startWithTarget(target);
        refreshDuration();
        // A run without length does not move `runStart`, so an endless repeat would never leave
        // this loop. The run just started waits for the next seek.
        if (tookNoTime && isForever()) {
            return;
        }
    }
    if (inner->getDuration() > 0) {
        inner->advanceTo(time - runStart, clampEnds);
    } else if (!runApplied) {
        runApplied = true;
        inner->update(1);
    }
}

// The copy gets the full count, not the runs left, so it begins from its first run.
Repeat* Repeat::clone() const {
    FiniteTimeAction* copy = inner->clone();
    return copy ? create(copy, times) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* back = inner->reverse();
    return back ? create(back, times) : nullptr;
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    auto* repeat = new RepeatForever();
    return finishCreate(repeat, repeat->initWithAction(action, FOREVER));
}

RepeatForever* RepeatForever::clone() const {
    FiniteTimeAction* copy = getInnerAction()->clone();
    return copy ? create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* back = getInnerAction()->reverse();
    return back ? create(back) : nullptr;
}

// --- Speed

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* wrapper = new Speed();
    bool ok = action && std::isfinite(speed);
    if (ok) {
        retainAssign(wrapper->inner, action);
        wrapper->speed = speed;
    } else {
        logPrint(LOG_WARN, ACTIONS_TAG, "speed needs an action and a finite speed");
    }
    return finishCreate(wrapper, ok);
}

Speed::~Speed() {
    releaseAndClear(inner);
}

void Speed::startWithTarget(Node* node) {
    Action::startWithTarget(node);
    inner->startWithTarget(node);
}

void Speed::stop() {
    inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a step of 0.1 moves the action by 0.2; at 0 it stands still.
    inner->step(dt * speed);
}

void Speed::setSpeed(float value) {
    if (!std::isfinite(value)) {
        logPrint(LOG_WARN, ACTIONS_TAG, "speed %g is not finite", double(value));
        return;
    }
    speed = value;
}

Speed* Speed::clone() const {
    ActionInterval* copy = inner->clone();
    return copy ? create(copy, speed) : nullptr;
}

Speed* Speed::reverse() const {
    ActionInterval* back = inner->reverse();
    return back ? create(back, speed) : nullptr;
}

// --- TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    auto* wrapper = new TargetedAction();
    bool ok = target && action && wrapper->initWithDuration(action->getDuration());
    if (ok) {
        retainAssign(wrapper->forcedTarget, target);
        retainAssign(wrapper->inner, action);
    } else {
        logPrint(LOG_WARN, ACTIONS_TAG, "targeted action needs a node and an action");
    }
    return finishCreate(wrapper, ok);
}

TargetedAction::~TargetedAction() {
    releaseAndClear(inner);
    releaseAndClear(forcedTarget);
}

void TargetedAction::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    inner->startWithTarget(forcedTarget);
    // Read after the start, since the action may only settle its length then and this wrapper's
    // progress is measured against it.
    duration = inner->getDuration();
}

void TargetedAction::stop() {
    inner->stop();
    ActionInterval::stop();
}

// The action is driven by progress alone; the time is kept by this wrapper.
void TargetedAction::update(float t) {
    inner->update(t);
}

TargetedAction* TargetedAction::clone() const {
    FiniteTimeAction* copy = inner->clone();
    return copy ? create(forcedTarget, copy) : nullptr;
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* back = inner->reverse();
    return back ? create(forcedTarget, back) : nullptr;
}

} // namespace pl
