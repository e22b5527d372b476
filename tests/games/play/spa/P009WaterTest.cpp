/*
 * Checks the floating-flower physics of the bath scene. SetUp enters the bath through startAt(9),
 * and the tests that need the Box2D world build it themselves with initBox2d, because the running
 * scene leaves it null. Flower bodies are added once the world exists and their sprites are in
 * place, then update moves the simulation on. Results are read back from the sprites, the world's
 * body list and getWaterForce.
 */
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "games/play/spa/P009.h"
#include "tests/games/play/spa/SpaRun.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class SpaWater : public SpaRun {
protected:
    void SetUp() override { ASSERT_TRUE(startAt(9)); }
    KXSprite* flower(int number) const {
        return layout()->getSubSprite(("floatflower00" + std::to_string(number)).c_str());
    }
    // A fresh world with the three floating flowers put back where the layout has them, then
    // `frames` steps of a 60th of a second from the same random sequence.
    std::vector<pl::Vec2> drift(int frames) {
        bath()->initBox2d();
        std::vector<pl::Vec2> places;
        for (int number = 1; number <= 3; ++number) {
            KXSprite* sprite = flower(number);
            // Position and rotation are reset before the body is made, because a body takes its
            // start from its sprite. Otherwise a second call would begin where the first one
            // ended.
            sprite->restoreSavedPosition(0);
            sprite->setRotation(0);
            bath()->createFlowerBody(sprite);
        }
        // Seeded after the setup and right before the steps, so two calls with the same frame
        // count draw the same numbers. 120 frames cover two seconds.
        srand48(2026);
        for (int i = 0; i < frames; ++i) {
            bath()->update(1.0f / 60);
        }
        for (int number = 1; number <= 3; ++number) {
            places.push_back(flower(number)->getPosition());
        }
        return places;
    }
    std::vector<b2Body*> flowerBodies() const {
        std::vector<b2Body*> bodies;
        // The water body is static, so keeping the dynamic ones leaves the flowers.
        for (b2Body* body = bath()->getWorld()->GetBodyList(); body; body = body->GetNext()) {
            if (body->GetType() == b2_dynamicBody) {
                bodies.push_back(body);
            }
        }
        return bodies;
    }
};

TEST_F(SpaWater, NothingOfThePlayStartsTheSimulation) {
    game().wait(1);
    EXPECT_EQ(bath()->getWorld(), nullptr);
    EXPECT_FLOAT_EQ(bath()->getWaterForce(), 1);
}

TEST_F(SpaWater, TheWaterBodyStandsWhereTheWaterIsWithTheShapesOfItsFile) {
    bath()->initBox2d();
    ASSERT_NE(bath()->getWorld(), nullptr);
    b2Body* water = bath()->getWaterBody();
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GetType(), b2_staticBody);
    pl::Vec2 at = centreOf("water");
    pl::Node* node = layout()->getSubNode("water");
    pl::Vec2 anchor = node->getParent()->convertToWorldSpace(node->getPosition());
    // One Box2D unit stands for 32 points: a body at x 10 belongs to a world x of 320.
    EXPECT_NEAR(water->GetPosition().x * 32, anchor.x, 0.01);
    EXPECT_NEAR(water->GetPosition().y * 32, anchor.y, 0.01);
    EXPECT_NEAR(at.x, anchor.x, 1) << "the sprite's anchor is its middle";
    int fixtures = 0;
    for (b2Fixture* fixture = water->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        EXPECT_EQ(fixture->GetFilterData().categoryBits, 1);
        EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
        ++fixtures;
    }
    // Without a fixture the loop above checks nothing, so the count has to show that it ran.
    EXPECT_GT(fixtures, 0);
}

TEST_F(SpaWater, AFlowerBodyCarriesItsSpriteAndStartsWhereTheSpriteIs) {
    bath()->initBox2d();
    KXSprite* sprite = flower(1);
    // Turned before the body is made, so that there is an angle to carry over: 90 degrees
    // clockwise must become minus pi / 2, as Box2D counts anticlockwise.
    sprite->setRotation(90);
    pl::Vec2 world = sprite->getParent()->convertToWorldSpace(sprite->getPosition());
    bath()->createFlowerBody(sprite);
    std::vector<b2Body*> bodies = flowerBodies();
    ASSERT_EQ(bodies.size(), 1u);
    b2Body* body = bodies.front();
    EXPECT_EQ(sprite->getUserData(), body);
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<std::uintptr_t>(sprite));
    EXPECT_NEAR(body->GetPosition().x * 32, world.x, 0.01);
    EXPECT_NEAR(body->GetPosition().y * 32, world.y, 0.01);
    EXPECT_NEAR(body->GetAngle(), -b2_pi / 2, 1e-5) << "clockwise degrees as radians";
    ASSERT_NE(body->GetFixtureList(), nullptr);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetShape()->m_radius, 0.3f);
}

TEST_F(SpaWater, TheSameRandomSequenceDriftsTheFlowersTheSameWay) {
    std::vector<pl::Vec2> first = drift(120);
    std::vector<pl::Vec2> second = drift(120);
    ASSERT_EQ(first.size(), 3u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i], second[i]) << "flower " << i + 1;
        // Two runs without movement would be equal as well, so each flower must also have left its
        // saved place.
        EXPECT_NE(first[i], flower(int(i) + 1)->getSavedPosition()) << "it drifted";
    }
}

TEST_F(SpaWater, StirringPushesHarderButTheDriftStaysBounded) {
    bath()->initWaterForce();
    pl::Vec2 water = centreOf("water");
    // The moves below cover 30, 1 and 9 points, one a frame, and give a force of 3, 1 and 3.
    game().touchDown(water);
    game().step();
    game().touchMove(water + pl::Vec2(30, 0));
    game().step();
    EXPECT_FLOAT_EQ(bath()->getWaterForce(), 3) << "a fast stir is the strongest";
    game().touchMove(water + pl::Vec2(31, 0));
    game().step();
    EXPECT_FLOAT_EQ(bath()->getWaterForce(), 1) << "a slow one the weakest";
    game().touchMove(water + pl::Vec2(40, 0));
    game().step();
    EXPECT_FLOAT_EQ(bath()->getWaterForce(), 3);
    EXPECT_EQ(layout()->getSubNode("water")->getPosition(),
              KXBase::convertToKXBase(layout()->getSubNode("water"))->getSavedPosition())
        << "the water itself stays";

    // Ten simulated seconds while the finger is still down. The small margin below allows for
    // float rounding.
    drift(600);
    for (b2Body* body : flowerBodies()) {
        EXPECT_LE(body->GetLinearVelocity().Length(), P009::MAX_DRIFT_SPEED + 1e-4f);
    }
    game().touchUp(water + pl::Vec2(40, 0));
    game().step();
    EXPECT_FLOAT_EQ(bath()->getWaterForce(), 1);
}

} // namespace
