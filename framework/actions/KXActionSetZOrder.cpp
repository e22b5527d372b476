/*
 * Changes the target's place in the drawing order among its siblings at a chosen point of a
 * sequence.
 */
#include "framework/actions/KXActionSetZOrder.h"

#include "platform/engine/Node.h"

KXActionSetZOrder* KXActionSetZOrder::create(int zOrder) {
    auto* action = new KXActionSetZOrder(zOrder);
    action->autorelease();
    return action;
}

void KXActionSetZOrder::update(float) {
    if (target) {
        target->setLocalZOrder(zOrder);
    }
}
