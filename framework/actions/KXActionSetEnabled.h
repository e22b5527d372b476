#pragma once

#include "platform/engine/Action.h"

// An instant action that sets its target's enabled state, optionally with every framework
// descendant. A target without the touch mixin is left alone.
class KXActionSetEnabled : public pl::ActionInstant {
public:
    // In the release pool.
    static KXActionSetEnabled* create(bool enabled, bool withChildren);

    void update(float t) override;

private:
    KXActionSetEnabled(bool enabled, bool withChildren)
        : enabled(enabled), withChildren(withChildren) {}

    bool enabled;
    bool withChildren;
};
