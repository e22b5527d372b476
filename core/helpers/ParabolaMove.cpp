/*
 * Throws a node along a parabola while spinning it. Setting up turns the given velocity into a
 * usable one, random, straight or scaled; each update then works out the offset from the progress
 * t, 0 to 1, and not from seconds. A speed is therefore the distance over the whole move, however
 * long it lasts.
 */
#include "core/helpers/ParabolaMove.h"

#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float STILL = 0.1f;
const float SLOWEST = 500;
const float FASTEST = 1000;
const double GRAVITY = 245;
const float SPIN_PER_STEP = 15;

// 300 to 800 in either direction, as likely one way as the other.
float randomSpeed() {
    float speed = 300 + 500 * float(::drand48());
    return ::drand48() < 0.5 ? speed : -speed;
}

// A straight throw keeps its sign only above the slowest speed: slower ones, backwards ones
// too, fly at the slowest speed forwards.
float straightSpeed(float speed) {
    return speed > SLOWEST ? std::min(speed, FASTEST) : SLOWEST;
}

} // namespace

ParabolaMove* ParabolaMove::create(float duration, const pl::Vec2& velocity) {
    auto* action = new ParabolaMove();
    return pl::finishCreate(action, action->init(duration, velocity));
}

bool ParabolaMove::init(float duration, const pl::Vec2& velocity) {
    if (!initWithOffset(duration, pl::Vec2::ZERO)) {
        return false;
    }
    vx = velocity.x;
    vy = velocity.y;
    bool stillX = std::fabs(vx) < STILL;
    bool stillY = std::fabs(vy) < STILL;
    if (stillX && stillY) {
        vx = randomSpeed();
        vy = randomSpeed();
    } else if (stillX) {
        vx = 0;
        vy = straightSpeed(vy);
    } else if (stillY) {
        vy = 0;
        vx = straightSpeed(vx);
    } else {
        float largest = std::max(std::fabs(vx), std::fabs(vy));
        float factor = 1;
        if (largest > FASTEST) {
            factor = FASTEST / largest;
        } else if (largest < SLOWEST) {
            // The smaller ratio belongs to the larger component, which is brought to exactly 500
            // with the direction kept: (100, 250) becomes (200, 500).
            factor = std::min(SLOWEST / std::fabs(vx), SLOWEST / std::fabs(vy));
        }
        vx *= factor;
        vy *= factor;
    }
    return true;
}

void ParabolaMove::update(float t) {
    if (!target) {
        return;
    }
    double progress = t;
    // With vy at 245 the top comes at t = 0.5, 61.25 up, and the node is level with its start
    // again at t = 1.
    placeAt(pl::Vec2(vx * t, float(vy * progress - GRAVITY * progress * progress)));
    // Added per update, so the total turn grows with the frame rate: 60 updates make 900 degrees.
    target->setRotation(target->getRotation() + SPIN_PER_STEP);
}
