// The foot bath's water simulation: floating bodies that drift about at random, stirred harder
// by a finger on the water. No step of the foot spa starts it.

#include "games/play/spa/P009.h"

#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/physics/PhysicsLoader.h"
#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "games/play/spa/SpaSteps.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const char* const BOWL_SHAPES = "game/03_minigame/p009/bowl_shape.plist";
const int VELOCITY_ITERATIONS = 10;
const int POSITION_ITERATIONS = 10;
const float FLOWER_RADIUS = 0.3f;
const float FLOWER_FRICTION = 0.3f;
const std::uint16_t CATEGORY = 1;
const std::uint16_t MASK = 0xFFFF;
// Of a random number below 100, those below this push one way and the rest the other.
const int HALF_DRAWS = 50;
const float MIN_FORCE = 1;
const float MAX_FORCE = 3;
// Points of finger movement per unit of stirring strength.
const float POINTS_PER_FORCE = 3;

// Box2D works in metres and the scene in points, so positions go to a body through here and come
// back through toPoints.
b2Vec2 toMetres(const pl::Vec2& points) {
    return b2Vec2(points.x / P009::POINTS_PER_METRE, points.y / P009::POINTS_PER_METRE);
}

pl::Vec2 toPoints(const b2Vec2& metres) {
    return pl::Vec2(metres.x * P009::POINTS_PER_METRE, metres.y * P009::POINTS_PER_METRE);
}

// Picks a sign at random. driftBody calls it once per axis, so a strength of 1 gives one of four
// diagonal kicks, such as (1, -1).
float push(float force) {
    return KXUtils::randomInt(100) < HALF_DRAWS ? -force : force;
}

} // namespace

void P009::initBox2d() {
    KXSprite* water = sceneLayout ? sceneLayout->getSubSprite("water") : nullptr;
    // Leaving here keeps world null; createFlowerBody then does nothing and update skips its
    // physics.
    if (!GAMES_CHECK(water != nullptr, "the foot bath has no water to float on")) {
        return;
    }
    // Without gravity the flowers are moved only by driftBody's kicks and by collisions.
    world = std::make_unique<b2World>(b2Vec2(0, 0));
    world->SetAllowSleeping(false);
    world->SetContinuousPhysics(true);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toMetres(SpaSteps::worldOf(water));
    waterBody = world->CreateBody(&def);
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->reset();
    loader->addShapesWithFile(BOWL_SHAPES);
    loader->addFixturesToBody(waterBody, "water", CATEGORY, MASK, 0);
}

void P009::initWaterForce() {
    KXSprite* water = sceneLayout ? sceneLayout->getSubSprite("water") : nullptr;
    if (!water) {
        return;
    }
    water->setMoveAble(true);
    water->noClickMoveEffect();
    water->setOnTouchAble([](pl::Node*, KXTouchEvent*) { return true; });
    water->setOnWillMoveTo([this](pl::Node*, KXTouchEvent* event) {
        // Finger travel since the last event, as |x| + |y|: moving 4 and 2 points gives 6 / 3 = 2,
        // while 3 points or less give 1 and 9 or more give 3.
        float moved = std::fabs(event->deltaFromLast.x) + std::fabs(event->deltaFromLast.y);
        waterForce = std::clamp(moved / POINTS_PER_FORCE, MIN_FORCE, MAX_FORCE);
        return false;
    });
    // Without this the strength of the last drag step would stay after the finger lifts.
    water->setOnTouchEnded([this](pl::Node*, KXTouchEvent*) { waterForce = MIN_FORCE; });
}

// Needs the world from initBox2d. Body and sprite keep plain pointers to each other, and driftBody
// follows the body's pointer every frame, so a sprite must not be destroyed while its body is
// still in the world.
void P009::createFlowerBody(KXSprite* sprite) {
    if (!world || !sprite) {
        return;
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toMetres(SpaSteps::worldOf(sprite));
    // The sprite's rotation is in clockwise degrees, the body's angle in counter-clockwise
    // radians.
    def.angle = -KXUtils::degreeToRadian(sprite->getRotation());
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(sprite);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = FLOWER_RADIUS;
    b2FixtureDef fixture;
    // CreateFixture copies the shape, so the circle may live on the stack.
    fixture.shape = &circle;
    fixture.friction = FLOWER_FRICTION;
    fixture.filter.categoryBits = CATEGORY;
    fixture.filter.maskBits = MASK;
    body->CreateFixture(&fixture);
    sprite->setUserData(body);
    body->SetAwake(true);
}

void P009::update(float dt) {
    SpaScene::update(dt);
    if (!world) {
        return;
    }
    // The step comes first, so the sprites take this frame's positions; the velocities set by
    // driftBody take effect in the next step.
    world->Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody && body->GetUserData().pointer != 0) {
            driftBody(body);
        }
    }
}

void P009::driftBody(b2Body* body) {
    if (!body->IsAwake()) {
        body->SetAwake(true);
    }
    b2Vec2 velocity = body->GetLinearVelocity();
    velocity += b2Vec2(push(waterForce), push(waterForce));
    // Pushed at random every frame without damping, the speed would grow without end.
    float speed = velocity.Length();
    // Scaling both parts by one factor caps the speed and keeps the direction.
    if (speed > MAX_DRIFT_SPEED) {
        velocity *= MAX_DRIFT_SPEED / speed;
    }
    body->SetLinearVelocity(velocity);
    auto* sprite = reinterpret_cast<KXSprite*>(body->GetUserData().pointer);
    // The body's position is in world space and the sprite's in its parent's, so a sprite without
    // a parent is only turned.
    if (pl::Node* parent = sprite->getParent()) {
        sprite->setPosition(parent->convertToNodeSpace(toPoints(body->GetPosition())));
    }
    sprite->setRotation(-KXUtils::radianToDegree(body->GetAngle()));
}
