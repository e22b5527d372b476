#pragma once

#include "platform/engine/Action.h"

// An instant action that sets the user tag of its target's touch mixin. A target without the
// mixin is left alone.
class KXActionSetUserTag : public pl::ActionInstant {
public:
    // In the release pool.
    static KXActionSetUserTag* create(float tag);

    void update(float t) override;

private:
    explicit KXActionSetUserTag(float tag) : userTag(tag) {}

    float userTag;
};
