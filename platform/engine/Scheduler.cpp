/*
 * Runs per-frame updates, system updates and interval timers, in that order, on each call of
 * update. During that tick new timers and updates wait in the added lists, and removal only sets a
 * flag; afterwards the flagged entries are swept out and the waiting ones merged in. This lets
 * callbacks schedule and unschedule freely while the lists are being walked. Targets are compared
 * by address only, and paused ones are remembered apart from their entries.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

namespace pl {

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    // A target has at most one live timer per key: scheduling it again replaces the settings and
    // restarts the count and clock in place. The paused flag stays as it was.
    if (Timer* existing = findTimer(key, target)) {
        existing->callback = std::move(callback);
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        existing->timesFired = 0;
        existing->firedOnce = false;
        existing->elapsed = 0;
        return;
    }
    // A target paused earlier also holds back timers added later, even if the caller passes false
    // for paused.
    Timer timer{std::move(callback),
                target,
                key,
                interval,
                repeat,
                delay,
                paused || pausedTargets.count(target) > 0};
    (ticking ? addedTimers : timers).push_back(std::move(timer));
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
}

// Searches the waiting list too, so timers added during this tick are found. Removed entries are
// passed over, which lets a key be used again before the sweep. The pointer goes into a vector and
// is good only until that list changes.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target) {
    for (auto* list : {&timers, &addedTimers}) {
        for (Timer& timer : *list) {
            if (!timer.removed && timer.target == target && timer.key == key) {
                return &timer;
            }
        }
    }
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target) const {
    return const_cast<Scheduler*>(this)->findTimer(key, target);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(key, target)) {
        // Only flagged, because this may be called from a callback while update is indexing the
        // list.
        timer->removed = true;
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    // A second request is ignored and the first priority and callback stay; to change them,
    // unschedule the update first.
    if (isUpdateScheduled(target)) {
        return;
    }
    Update update{target, priority, paused || pausedTargets.count(target) > 0, std::move(callback)};
    if (ticking) {
        addedUpdates.push_back(std::move(update));
        return;
    }
    // Lower priorities run first, and equal ones in the order they were added: with 0, 0, 5 in the
    // list, a new 0 goes in before the 5.
    auto at = std::upper_bound(updates.begin(), updates.end(), priority,
                               [](int p, const Update& u) { return p < u.priority; });
    updates.insert(at, std::move(update));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto* list : {&updates, &addedUpdates}) {
        for (Update& update : *list) {
            if (update.target == target) {
                update.removed = true;
            }
        }
    }
}

bool Scheduler::isUpdateScheduled(void* target) const {
    for (const auto* list : {&updates, &addedUpdates}) {
        for (const Update& update : *list) {
            if (update.target == target && !update.removed) {
                return true;
            }
        }
    }
    return false;
}

void Scheduler::scheduleSystemUpdate(void* owner, Callback callback) {
    // Goes straight into the live list even during a tick, so one added from an update callback
    // already runs in that tick. An owner may have several entries, and unscheduling removes them
    // all.
    systemUpdates.push_back({owner, std::move(callback)});
}

void Scheduler::unscheduleSystemUpdate(void* owner) {
    for (SystemUpdate& system : systemUpdates) {
        if (system.owner == owner) {
            system.removed = true;
        }
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    // Forget the pause as well, or a new object at the same address would start out paused.
    pausedTargets.erase(target);
    unscheduleUpdate(target);
    for (auto* list : {&timers, &addedTimers}) {
        for (Timer& timer : *list) {
            if (timer.target == target) {
                timer.removed = true;
            }
        }
    }
}

// System updates are not touched and keep running.
void Scheduler::unscheduleAll() {
    pausedTargets.clear();
    for (auto* list : {&timers, &addedTimers}) {
        for (Timer& timer : *list) {
            timer.removed = true;
        }
    }
    for (auto* list : {&updates, &addedUpdates}) {
        for (Update& update : *list) {
            update.removed = true;
        }
    }
}

void Scheduler::pauseTarget(void* target) {
    // Remembered for entries scheduled later; the loops below flag those that already exist.
    pausedTargets.insert(target);
    for (auto* list : {&timers, &addedTimers}) {
        for (Timer& timer : *list) {
            if (timer.target == target) {
                timer.paused = true;
            }
        }
    }
    for (auto* list : {&updates, &addedUpdates}) {
        for (Update& update : *list) {
            if (update.target == target) {
                update.paused = true;
            }
        }
    }
}

// Also starts entries that were scheduled with paused set, not just those stopped by pauseTarget.
void Scheduler::resumeTarget(void* target) {
    pausedTargets.erase(target);
    for (auto* list : {&timers, &addedTimers}) {
        for (Timer& timer : *list) {
            if (timer.target == target) {
                timer.paused = false;
            }
        }
    }
    for (auto* list : {&updates, &addedUpdates}) {
        for (Update& update : *list) {
            if (update.target == target) {
                update.paused = false;
            }
        }
    }
}

bool Scheduler::isTargetPaused(void* target) const {
    // Reports pauseTarget alone; entries that were merely scheduled as paused do not count.
    return pausedTargets.count(target) > 0;
}

void Scheduler::runTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    // A delay, when there is one, times the first call alone: a check due soon can repeat a
    // day later.
    float due = timer.firedOnce || timer.delay <= 0 ? timer.interval : timer.delay;
    // With a delay of 0.5 and an interval of 2, the first call comes after 0.5 and the next ones 2
    // apart.
    if (timer.elapsed < due) {
        return;
    }
    // The callback gets the time really passed, and the excess is not carried over. With an
    // interval of 1 and steps of 0.4, it fires on the third step with 1.2 and counts again from 0,
    // so a long step gives one call, not several.
    float elapsed = timer.elapsed;
    timer.elapsed = 0;
    timer.firedOnce = true;
    ++timer.timesFired;
    // The repeat value counts the calls after the first: 0 fires once, 2 fires three times.
    bool last = timer.repeat != REPEAT_FOREVER && timer.timesFired > timer.repeat;
    if (last) {
        // Flagged before the callback runs, so that a callback scheduling the same key again gets
        // a new timer instead of resetting this finished one.
        timer.removed = true;
    }
    // The callback may schedule or unschedule anything, including itself: copy it first.
    Callback callback = timer.callback;
    callback(elapsed);
}

void Scheduler::update(float dt) {
    // Scales all three kinds alike. At a scale of 0 updates are still called, with a step of 0.
    dt *= timeScale;
    ticking = true;
    // Index loops: callbacks may add entries, which go to the `added` lists meanwhile.
    for (std::size_t i = 0; i < updates.size(); ++i) {
        if (!updates[i].removed && !updates[i].paused) {
            Callback callback = updates[i].callback;
            callback(dt);
        }
    }
    for (std::size_t i = 0; i < systemUpdates.size(); ++i) {
        if (!systemUpdates[i].removed) {
            Callback callback = systemUpdates[i].callback;
            callback(dt);
        }
    }
    for (std::size_t i = 0; i < timers.size(); ++i) {
        if (!timers[i].removed && !timers[i].paused) {
            runTimer(timers[i], dt);
        }
    }
    // Must be cleared before the merge, since scheduleUpdate would otherwise put the waiting
    // updates back into the waiting list.
    ticking = false;
    sweepRemoved();
    mergeAdded();
}

// remove_if keeps the order of what remains, so the updates stay sorted by priority.
void Scheduler::sweepRemoved() {
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.removed; }),
        timers.end());
    updates.erase(
        std::remove_if(updates.begin(), updates.end(), [](const Update& u) { return u.removed; }),
        updates.end());
    systemUpdates.erase(std::remove_if(systemUpdates.begin(), systemUpdates.end(),
                                       [](const SystemUpdate& s) { return s.removed; }),
                        systemUpdates.end());
}

void Scheduler::mergeAdded() {
    for (Timer& timer : addedTimers) {
        if (!timer.removed) {
            timers.push_back(std::move(timer));
        }
    }
    addedTimers.clear();
    std::vector<Update> added;
    // Empty the member list first: scheduleUpdate looks there for duplicates, and would find each
    // entry itself and drop it.
    added.swap(addedUpdates);
    for (Update& update : added) {
        if (!update.removed) {
            // Goes through scheduleUpdate to find its place by priority, carrying any pause or
            // resume made during the tick.
            scheduleUpdate(update.target, update.priority, update.paused,
                           std::move(update.callback));
        }
    }
}

} // namespace pl
