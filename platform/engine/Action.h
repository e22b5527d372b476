#pragma once

#include "platform/base/Ref.h"

namespace pl {

class ActionManager;
class Node;

// The log tag of the action system.
inline constexpr const char* ACTIONS_TAG = "pl.actions";

// An action changes a node over time. The action manager holds it while it runs: `startWithTarget`
// when it is run, `step` once per tick, `stop` when it is done or stopped. Copies (`clone`) and
// `reverse` may answer null; nothing on the run path copies actions.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) {}
    // Applies progress t, from 0 to 1 (easings may reach a little beyond either end).
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }
    virtual Action* clone() const { return nullptr; }
    virtual Action* reverse() const { return nullptr; }

    Node* getTarget() const { return target; }
    void setTarget(Node* node) { target = node; }
    Node* getOriginalTarget() const { return originalTarget; }
    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }
    // True from the moment an action manager runs it until it is stopped there.
    bool isScheduled() const { return scheduled; }

protected:
    Action() = default;

    Node* target = nullptr;
    Node* originalTarget = nullptr;
    int tag = INVALID_TAG;

private:
    friend class ActionManager;
    bool scheduled = false;
};

// An action with a duration in seconds. Composites read their children's durations when each
// child starts, so a child may change its own duration in `startWithTarget`.
class FiniteTimeAction : public Action {
public:
    // A step that ends within this many seconds of the duration counts as the last one, so
    // float frame times add up to exact end values.
    static constexpr double TIME_TOLERANCE = 1e-5;

    // Brings the action to `time` seconds after its start: by progress (1 for no duration),
    // held within [0, 1] when `clampEnds`; progress from an easing may go beyond. Composites
    // override it to go by time.
    virtual void advanceTo(double time, bool clampEnds);
    float getDuration() const { return duration; }
    void setDuration(float seconds) { duration = seconds; }
    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration = 0;
};

// Applies its change once, on its first step. A subclass overrides only `update`.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done; }

private:
    bool done = false;
};

// Interpolates over its duration. Time is counted from the first step, which already advances by
// its dt; a zero duration finishes on the first step.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return reachesEnd(elapsed); }
    float getElapsed() const { return float(elapsed); }
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

protected:
    // False (with a log line) when the duration is not a number; negative durations count as 0.
    bool initWithDuration(float seconds);
    bool reachesEnd(double time) const { return time + TIME_TOLERANCE >= duration; }

    double elapsed = 0;
};

// Hands a newly made action to the release pool; deletes it and answers null when `ok` is false.
template <typename T> T* finishCreate(T* action, bool ok) {
    if (!ok) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace pl
