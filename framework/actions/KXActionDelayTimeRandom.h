#pragma once

#include "platform/engine/IntervalActions.h"

// A delay whose length is drawn at random between two bounds, in steps of 0.1 ms, from the
// shortest up to but excluding the longest. It is drawn when the action is made and again each
// time it starts, so a sequence or repeat that restarts it waits a new length each time. A copy
// or reverse is a plain delay of the length last drawn.
class KXActionDelayTimeRandom : public pl::DelayTime {
public:
    // In the release pool; bounds in seconds, swapped when given the wrong way round. Null and a
    // log line when a bound is not a number.
    static KXActionDelayTimeRandom* create(float minSeconds, float maxSeconds);

    void startWithTarget(pl::Node* target) override;

private:
    KXActionDelayTimeRandom(float shortest, float longest) : shortest(shortest), longest(longest) {}

    float drawLength() const;

    float shortest;
    float longest;
};
