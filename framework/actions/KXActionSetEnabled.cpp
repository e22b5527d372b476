/*
 * Passes two stored flags to the target's touch mixin; convertToKXBase gives null for a target
 * without one, which skips the call.
 */
#include "framework/actions/KXActionSetEnabled.h"

#include "framework/nodes/KXBase.h"

KXActionSetEnabled* KXActionSetEnabled::create(bool enabled, bool withChildren) {
    auto* action = new KXActionSetEnabled(enabled, withChildren);
    action->autorelease();
    return action;
}

void KXActionSetEnabled::update(float) {
    if (KXBase* base = KXBase::convertToKXBase(getTarget())) {
        base->setEnabled(enabled, withChildren);
    }
}
