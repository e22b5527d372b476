#pragma once

#include "platform/engine/Action.h"

// An instant action that sets its target's local z order.
class KXActionSetZOrder : public pl::ActionInstant {
public:
    // In the release pool.
    static KXActionSetZOrder* create(int zOrder);

    void update(float t) override;

private:
    explicit KXActionSetZOrder(int zOrder) : zOrder(zOrder) {}

    int zOrder;
};
