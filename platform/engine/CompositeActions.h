#pragma once

#include "platform/engine/Action.h"

#include <vector>

namespace pl {

// Base of the composites, which bring their children to a point in time rather than to a
// progress. A child's duration is read when the child starts and may differ from run to run (a
// random delay), so the composite's own duration is worked out again as its children start.
class TimedComposite : public ActionInterval {
public:
    // Progress from an easing; a composite that never ends has no progress to go by.
    void update(float t) override;

    // Goes by time, so the children's own durations (and endless repeats) are honoured.
    void advanceTo(double time, bool clampEnds) override;

protected:
    // Brings the children to `time` seconds after the start. Steps hold every child's progress
    // within [0, 1]; progress from an easing may reach beyond the first or last child.
    virtual void seek(double time, bool clampEnds) = 0;
};

// Runs its actions one after another. A step that crosses several children finishes each one
// in order, instant ones included; time left over goes to the next child.
class Sequence : public TimedComposite {
public:
    // Null (with a log line) when the list is empty or holds a null.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... Actions> static Sequence* create(Actions*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

private:
    bool initWithActions(const std::vector<FiniteTimeAction*>& list);
    void seek(double time, bool clampEnds) override;
    // Applies the end of the current child, once for a child that takes no time.
    void finishCurrent();
    void refreshDuration();

    std::vector<FiniteTimeAction*> actions;
    std::size_t current = 0;
    double currentStart = 0;
    // Children [0, started) have started in this run; [0, finished) have been brought to their
    // end at least once. Children stay started until the sequence stops, so progress from an
    // easing may go back into them.
    std::size_t started = 0;
    std::size_t finished = 0;
};

// Runs its actions together; it lasts as long as the longest one.
class Spawn : public TimedComposite {
public:
    // Null (with a log line) when the list is empty or holds a null.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... Actions> static Spawn* create(Actions*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    bool initWithActions(const std::vector<FiniteTimeAction*>& list);
    void seek(double time, bool clampEnds) override;

    std::vector<FiniteTimeAction*> actions;
    // Children that take no time are applied on the first seek only.
    bool instantsApplied = false;
};

// Runs its action `times` times, restarting it (so its start state and duration are taken
// again) and carrying time left over into the next run. FOREVER and above never end; an endless
// repeat of an action that takes no time runs it once per step.
class Repeat : public TimedComposite {
public:
    static constexpr unsigned int FOREVER = 4294967294u;

    // Null (with a log line) without an action or for 0 times.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner; }
    bool isForever() const { return times >= FOREVER; }

protected:
    bool initWithAction(FiniteTimeAction* action, unsigned int count);

private:
    void seek(double time, bool clampEnds) override;
    bool lastRun() const { return !isForever() && run + 1 >= times; }
    void refreshDuration();

    FiniteTimeAction* inner = nullptr;
    unsigned int times = 1;
    unsigned int run = 0;
    double runStart = 0;
    // The current run takes no time and has been applied.
    bool runApplied = false;
};

class RepeatForever : public Repeat {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
};

// Runs an interval action faster or slower: each step advances it by dt times the speed. The
// speed may be changed while it runs.
class Speed : public Action {
public:
    // Null (with a log line) without an action or with a speed that is not finite.
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return inner->isDone(); }
    Speed* clone() const override;
    Speed* reverse() const override;

    float getSpeed() const { return speed; }
    // Not-finite speeds are refused with a log line.
    void setSpeed(float value);
    ActionInterval* getInnerAction() const { return inner; }

private:
    ActionInterval* inner = nullptr;
    float speed = 1;
};

// Runs an action on another node than the one it is run on. Holds references on both.
class TargetedAction : public ActionInterval {
public:
    // Null (with a log line) without a node or an action.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    Node* getForcedTarget() const { return forcedTarget; }

private:
    Node* forcedTarget = nullptr;
    FiniteTimeAction* inner = nullptr;
};

} // namespace pl
