/*
 * Stops one sound effect when the action runs, so a sequence can cut a sound off.
 */
#include "framework/KXActionStopEffect.h"

#include "framework/KXUtils.h"

KXActionStopEffect* KXActionStopEffect::create(unsigned int effectId) {
    auto* action = new KXActionStopEffect(effectId);
    action->autorelease();
    return action;
}

void KXActionStopEffect::update(float) {
    KXUtils::stopEffect(int(effectId));
}
