/*
 * Ends a playing sound from within a sequence of actions; the target plays no part in it.
 */
#include "framework/actions/KXActionStopEffect.h"

#include "framework/utils/KXUtils.h"

KXActionStopEffect* KXActionStopEffect::create(unsigned int effectId) {
    auto* action = new KXActionStopEffect(effectId);
    action->autorelease();
    return action;
}

void KXActionStopEffect::update(float) {
    KXUtils::stopEffect(int(effectId));
}
