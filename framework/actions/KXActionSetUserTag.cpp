/*
 * Hands a stored float to the touch mixin of whichever node the action is running on.
 */
#include "framework/actions/KXActionSetUserTag.h"

#include "framework/nodes/KXBase.h"

KXActionSetUserTag* KXActionSetUserTag::create(float tag) {
    auto* action = new KXActionSetUserTag(tag);
    action->autorelease();
    return action;
}

void KXActionSetUserTag::update(float) {
    if (KXBase* base = KXBase::convertToKXBase(target)) {
        base->setUserTag(userTag);
    }
}
