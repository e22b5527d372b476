#pragma once

#include "platform/engine/Action.h"

// An instant action that stops one sound effect by its audio id. An id the audio player no
// longer knows (the effect is over) is harmless, as ids are never reused.
class KXActionStopEffect : public pl::ActionInstant {
public:
    // In the release pool.
    static KXActionStopEffect* create(unsigned int effectId);

    void update(float t) override;

private:
    explicit KXActionStopEffect(unsigned int effectId) : effectId(effectId) {}

    unsigned int effectId;
};
