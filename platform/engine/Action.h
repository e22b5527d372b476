#pragma once

#include "platform/base/Ref.h"

namespace pl {

class Node;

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
    // Applies progress t, from 0 to 1.
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }
    virtual Action* clone() const { return nullptr; }
    virtual Action* reverse() const { return nullptr; }

    Node* getTarget() const { return target; }
    void setTarget(Node* node) { target = node; }
    Node* getOriginalTarget() const { return originalTarget; }
    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }

protected:
    Action() = default;

    Node* target = nullptr;
    Node* originalTarget = nullptr;
    int tag = INVALID_TAG;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration; }
    void setDuration(float seconds) { duration = seconds; }

protected:
    float duration = 0;
};

// Applies its change once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done; }

private:
    bool done = false;
};

// Interpolates over its duration; a zero duration finishes on the first step.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed >= duration && !firstTick; }
    float getElapsed() const { return elapsed; }

protected:
    bool initWithDuration(float seconds);

    float elapsed = 0;
    bool firstTick = true;
};

} // namespace pl
