/*
 * Runs real nodes frame by frame to check two groups of KXUtils calls. The first pauses and
 * resumes a node tree, measured by how far a skeleton track and a move action have come. The
 * second starts particle systems and looks at their place, name and lifetime under the parent. The
 * expected figures rest on 60 steps to a second.
 */
#include "framework/nodes/KXLayer.h"
#include "framework/utils/KXUtils.h"
#include "tests/framework/skeleton/KXSkeletonFixture.h"

#include "platform/engine/MoveActions.h"
#include "platform/engine/Scene.h"
#include "platform/render/ParticleSystem.h"

#include <string>

namespace {

constexpr float NEAR = 1e-4f;

using KXUtilsNodeTree = KXSkeletonFixture;

std::string particleFile() {
    return std::string(GAME_FIXTURES_DIR) + "/nodes/steady.plist";
}

TEST_F(KXUtilsNodeTree, PausedCharacterStopsItsSkeletonChildAndItsOwnActions) {
    KXLayer* character = KXLayer::create();
    scene()->addChild(character);
    auto* kid = KXSkeletonAnimation::createWithFile(kidJson().c_str(), kidAtlas().c_str(), 1);
    ASSERT_NE(kid, nullptr);
    character->addChild(kid);
    pl::TrackEntry* entry = kid->playAnimation("jump", true, 0);
    character->runAction(pl::MoveBy::create(2, {60, 0}));
    step(15);
    // Both values are read after some motion, so a reset to the start would fail the checks below
    // as well.
    float time = entry->getTrackTime();
    float x = character->getPositionX();

    KXUtils::pauseNodeTree(character);
    step(30);
    // Exact equality is meant: a paused tree must not advance by even one frame.
    EXPECT_EQ(entry->getTrackTime(), time);
    EXPECT_EQ(character->getPositionX(), x);

    KXUtils::resumeNodeTree(character);
    step(15);
    // Fifteen steps are 0.25 s, and 60 units in 2 s is 30 a second, so the move gains 7.5. The 30
    // paused steps must not be caught up.
    EXPECT_NEAR(entry->getTrackTime(), time + 0.25f, NEAR);
    EXPECT_NEAR(character->getPositionX(), x + 7.5f, 1e-3f);
}

TEST_F(KXUtilsNodeTree, ResumeLeavesANodeOffTheStagePausedUntilItEnters) {
    KXLayer* offStage = KXLayer::create();
    // No parent owns the node while the frames run, so the test holds a reference until the scene
    // has taken its own.
    offStage->retain();
    offStage->runAction(pl::MoveBy::create(1, {60, 0}));
    KXUtils::resumeNodeTree(offStage);
    step(30);
    // The action is attached but must not run yet; entering the stage below is what sets it going.
    EXPECT_EQ(offStage->getPositionX(), 0);
    scene()->addChild(offStage);
    offStage->release();
    step(30);
    EXPECT_GT(offStage->getPositionX(), 0);
}

TEST_F(KXUtilsNodeTree, NullNodesArePassedOver) {
    // The text stops after the opening quote because the path that follows depends on where the
    // fixtures folder is.
    expectLog("playParticle: no parent or file for \"");
    expectLog("playParticle: no parent or file for \"\"");
    KXUtils::pauseNodeTree(nullptr);
    KXUtils::resumeNodeTree(nullptr);
    EXPECT_EQ(KXUtils::playParticle(particleFile().c_str(), nullptr, 0, false, false, {}, 1, 0),
              nullptr);
    EXPECT_EQ(KXUtils::playParticle(nullptr, scene(), 0, false, false, {}, 1, 0), nullptr);
    // One line for each playParticle call, so pausing and resuming null logged nothing.
    EXPECT_EQ(frameworkLog().size(), 2u);
}

TEST_F(KXUtilsNodeTree, ParticleIsAddedUnderItsFileNameWithItsPlacement) {
    pl::Node* parent = pl::Node::create();
    scene()->addChild(parent);
    pl::ParticleSystem* particle =
        KXUtils::playParticle(particleFile().c_str(), parent, 7, false, false, {30, 40}, 2, 45);
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getParent(), parent);
    // The child's name is the whole path as passed in, not just the file name.
    EXPECT_EQ(parent->getChildByName(particleFile()), particle);
    EXPECT_EQ(particle->getLocalZOrder(), 7);
    EXPECT_EQ(particle->getPosition(), pl::Vec2(30, 40));
    EXPECT_EQ(particle->getScaleX(), 2);
    EXPECT_EQ(particle->getScaleY(), 2);
    EXPECT_EQ(particle->getRotation(), 45);
    EXPECT_FALSE(particle->isAutoRemoveOnFinish());
}

TEST_F(KXUtilsNodeTree, CentredParticleSitsInTheFrameworkContentRectElseAtHalfTheSize) {
    KXLayer* framework = KXLayer::create();
    scene()->addChild(framework);
    KXLayer* box = KXLayer::create();
    box->setContentSize({40, 20});
    box->setPosition(10, 30);
    framework->addChild(box);
    pl::Node* plain = pl::Node::create();
    plain->setContentSize({40, 20});
    scene()->addChild(plain);

    // The box starts at (10, 30) and half its size is (20, 10), which gives (30, 40). The plain
    // node has no such content, so half its own size is the centre. The (99, 99) passed below must
    // be ignored.
    const std::pair<pl::Node*, pl::Vec2> cases[] = {{framework, {30, 40}}, {plain, {20, 10}}};
    for (const auto& [parent, centre] : cases) {
        pl::ParticleSystem* particle =
            KXUtils::playParticle(particleFile().c_str(), parent, 0, false, true, {99, 99}, 1, 0);
        ASSERT_NE(particle, nullptr);
        EXPECT_NEAR(particle->getPositionX(), centre.x, NEAR);
        EXPECT_NEAR(particle->getPositionY(), centre.y, NEAR);
    }
}

TEST_F(KXUtilsNodeTree, AutoRemovedParticleLeavesItsParentOnceFinished) {
    pl::Node* parent = pl::Node::create();
    scene()->addChild(parent);
    ASSERT_NE(KXUtils::playParticle(particleFile().c_str(), parent, 0, true, false, {}, 1, 0),
              nullptr);
    step(60);
    EXPECT_EQ(parent->getChildrenCount(), 1u) << "still emitting";
    // By now 210 steps, or 3.5 s, have passed, and the particle system must have taken itself off
    // its parent.
    step(150);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(KXUtilsNodeTree, ParticleFileThatDoesNotLoadGivesNullAndALogLine) {
    // Two lines are due for one failure, first from the loader and then from playParticle.
    expectLog("no particle system from \"missing.plist\"");
    expectLog("playParticle: cannot load \"missing.plist\"");
    EXPECT_EQ(KXUtils::playParticle("missing.plist", scene(), 0, true, true, {}, 1, 0), nullptr);
    ASSERT_FALSE(frameworkLog().empty());
    EXPECT_NE(frameworkLog().back().find("missing.plist"), std::string::npos);
}

} // namespace
