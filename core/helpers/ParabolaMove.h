#pragma once

#include "platform/base/Geometry.h"
#include "platform/engine/MoveActions.h"

// A throw: the target flies from where it stands on a parabola (gravity 245 px per unit of
// progress squared) and spins 15 degrees on every step, so the spin follows the frame rate.
// Velocities are in pixels per unit of progress, so the duration only sets how fast the same
// path is run.
class ParabolaMove : public pl::MoveBy {
public:
    // In the release pool; null when the duration is not a number.
    static ParabolaMove* create(float duration, const pl::Vec2& velocity);

    // Takes the velocity after the speed rule: a velocity of about nothing becomes a random one
    // of 300 to 800 per axis, a straight throw flies at 500 to 1000, and a slanted one is
    // scaled into that range keeping its direction.
    bool init(float duration, const pl::Vec2& velocity);
    void update(float t) override;
    ~ParabolaMove() override = default;

    pl::Vec2 getVelocity() const { return {vx, vy}; }

private:
    float vx = 0;
    float vy = 0;
};
