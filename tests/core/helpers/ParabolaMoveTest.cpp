/*
 * Checks the throw action from two sides: the velocity that `create` settles on for a given throw,
 * and the path and spin a node shows while the action runs on it. The first two tests read
 * `getVelocity` without running anything. The flight tests attach nodes to the fixture's scene and
 * advance it by whole frames with `step`, where 30 frames make up half a second.
 */
#include "core/helpers/ParabolaMove.h"

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <cmath>
#include <cstdlib>

namespace {

using ParabolaMoveTest = PlatformFixture;

// A throw as asked for and the velocity the action should really fly with.
struct SpeedCase {
    pl::Vec2 given;
    pl::Vec2 flown;
};

TEST_F(ParabolaMoveTest, SpeedRuleKeepsThrowsBetween500And1000) {
    // In the slanted rows the x speed lands on the limit and y follows by the same factor: 2000
    // becomes 1000, so 500 is halved to 250, and 100 becomes 500, so 50 grows to 250.
    const SpeedCase cases[] = {
        {{0, 200}, {0, 500}},       // straight up, too slow
        {{-600, 0}, {500, 0}},      // straight, backwards: forwards at the slowest speed
        {{0, 1400}, {0, 1000}},     // straight, too fast
        {{0, 700}, {0, 700}},       // straight, in range
        {{2000, 500}, {1000, 250}}, // slanted, too fast: scaled keeping its direction
        {{100, 50}, {500, 250}},    // slanted, too slow
        {{-100, 50}, {-500, 250}},  // the sign stays
        {{600, -300}, {600, -300}}, // in range
        {{0.05f, 300}, {0, 500}},   // below 0.1 counts as none
    };
    for (const SpeedCase& c : cases) {
        ParabolaMove* move = ParabolaMove::create(2, c.given);
        ASSERT_NE(move, nullptr);
        EXPECT_FLOAT_EQ(move->getVelocity().x, c.flown.x) << c.given.x << ", " << c.given.y;
        EXPECT_FLOAT_EQ(move->getVelocity().y, c.flown.y) << c.given.x << ", " << c.given.y;
    }
}

TEST_F(ParabolaMoveTest, StillThrowFliesARandomWayAt300To800PerAxis) {
    ::srand48(7);
    // Forty draws give both signs of x ample chance to turn up; y is checked for its size alone.
    bool left = false, right = false;
    for (int i = 0; i < 40; ++i) {
        pl::Vec2 v = ParabolaMove::create(2, {0, 0})->getVelocity();
        for (float speed : {v.x, v.y}) {
            EXPECT_GE(std::fabs(speed), 300);
            EXPECT_LE(std::fabs(speed), 800);
        }
        left = left || v.x < 0;
        right = right || v.x > 0;
    }
    EXPECT_TRUE(left && right) << "both directions are drawn";
}

TEST_F(ParabolaMoveTest, FliesTheParabolaAndSpinsFifteenDegreesAFrame) {
    pl::Node* stone = pl::Node::create();
    scene()->addChild(stone);
    stone->setPosition(100, 200);
    stone->runAction(ParabolaMove::create(0.5f, {600, 800}));
    // 15 of the 30 frames that 0.5 s takes, so the path stands at one half. The fall grows with
    // the square of that share, which is why a quarter of 245 is taken off here and all of it at
    // the end.
    step(15);
    // Half way: (600 / 2, 800 / 2 - 245 / 4).
    EXPECT_NEAR(stone->getPositionX(), 400, 0.5);
    EXPECT_NEAR(stone->getPositionY(), 200 + 400 - 61.25, 0.5);
    EXPECT_FLOAT_EQ(stone->getRotation(), 15 * 15);
    step(15);
    EXPECT_NEAR(stone->getPositionX(), 700, 1e-3);
    EXPECT_NEAR(stone->getPositionY(), 200 + 800 - 245, 1e-3);
    // The angle adds up without wrapping at 360: 30 frames give 450 degrees.
    EXPECT_FLOAT_EQ(stone->getRotation(), 30 * 15);
}

TEST_F(ParabolaMoveTest, DurationOnlySetsHowFastThePathIsRun) {
    pl::Node* quick = pl::Node::create();
    pl::Node* slow = pl::Node::create();
    scene()->addChild(quick);
    scene()->addChild(slow);
    quick->runAction(ParabolaMove::create(0.5f, {600, 800}));
    slow->runAction(ParabolaMove::create(2, {600, 800}));
    // 120 frames are the slow throw's full 2 s. The quick one ended 90 frames earlier and has to
    // rest where it landed for the two places to agree.
    step(120);
    EXPECT_NEAR(quick->getPositionX(), slow->getPositionX(), 1e-3);
    EXPECT_NEAR(quick->getPositionY(), slow->getPositionY(), 1e-3);
}

} // namespace
