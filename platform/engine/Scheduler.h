#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace pl {

// Runs timed callbacks on the engine thread, once per frame tick.
//
// Order within one tick: first the per-target updates (by priority, then in the order they were
// scheduled), then the system updates (the action manager's step), then the keyed timers (in
// the order they were scheduled). A callback scheduled during a tick runs first on a later tick.
// A callback may unschedule itself or anything else; what is unscheduled gets no further call,
// also within the current tick.
//
// Targets are untyped pointers that group callbacks: a node pauses its target while it is out of
// the running scene; any other target is never paused unless asked. A timer fires at most once
// per tick and receives the seconds elapsed since it was scheduled or last fired.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // The repeat count meaning "forever".
    static constexpr unsigned int REPEAT_FOREVER = 4294967294u;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Fires after `delay` seconds, then every `interval` seconds (0: every tick), `repeat` more
    // times after the first. Scheduling an existing (target, key) again replaces its timing and
    // callback instead of adding a second timer.
    void schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    // Every tick, forever.
    void schedule(Callback callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // A per-frame update of the target; lower priorities run first. One per target.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // A step that runs every tick between the updates and the timers and is never paused.
    void scheduleSystemUpdate(void* owner, Callback callback);
    void unscheduleSystemUpdate(void* owner);

    // Also forgets that the target was paused, so that a target destroyed leaves no trace and an
    // object made later at its address starts unpaused.
    void unscheduleAllForTarget(void* target);
    // Unschedules everything except the system updates and forgets every paused target.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    void setTimeScale(float scale) { timeScale = scale; }
    float getTimeScale() const { return timeScale; }

    // Advances every callback by dt seconds (times the time scale).
    void update(float dt);

private:
    struct Timer {
        Callback callback;
        void* target;
        std::string key;
        float interval;
        unsigned int repeat;
        float delay;
        bool paused;
        bool removed = false;
        bool firedOnce = false;
        unsigned int timesFired = 0;
        float elapsed = 0;
    };
    struct Update {
        void* target;
        int priority;
        bool paused;
        Callback callback;
        bool removed = false;
    };
    struct SystemUpdate {
        void* owner;
        Callback callback;
        bool removed = false;
    };

    Timer* findTimer(const std::string& key, void* target);
    const Timer* findTimer(const std::string& key, void* target) const;
    void runTimer(Timer& timer, float dt);
    void mergeAdded();
    void sweepRemoved();

    // Entries added during a tick wait in the `added` lists until the tick ends.
    std::vector<Timer> timers;
    std::vector<Timer> addedTimers;
    std::vector<Update> updates;
    std::vector<Update> addedUpdates;
    std::vector<SystemUpdate> systemUpdates;
    std::unordered_set<void*> pausedTargets;
    bool ticking = false;
    float timeScale = 1;
};

} // namespace pl
