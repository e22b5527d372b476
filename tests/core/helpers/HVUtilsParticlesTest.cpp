/*
 * Checks the HVUtils helpers for particles and skeletons, on real particle files and on one small
 * fixture skeleton. The particle tests share an empty parent of known size, so a particle's place
 * and z order can be predicted. The skeleton tests share one character that has been stepped once,
 * and compare helper results with positions read from that same character. Time passes only
 * through stepped frames, which is how animations and emitters get to their end.
 */
#include "core/helpers/HVUtils.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "platform/engine/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "tests/core/helpers/HVUtilsFixture.h"

#include <set>

namespace {

class Particles : public HVUtilsFixture {
protected:
    void SetUp() override {
        HVUtilsFixture::SetUp();
        parent = pl::Node::create();
        parent->setContentSize({40, 30});
        scene()->addChild(parent);
    }
    pl::Node* parent = nullptr;
};

TEST_F(Particles, PlayParticleCompletesTheFolderAndExtensionOfABareName) {
    for (const char* name : {"angel", "angel.plist", "particles/angel", "particles/angel.plist"}) {
        pl::ParticleSystem* particle = HVUtils::playParticle(name, parent, 7);
        ASSERT_NE(particle, nullptr) << name;
        EXPECT_EQ(particle->getName(), "particles/angel.plist") << name;
        EXPECT_EQ(particle->getParent(), parent);
        EXPECT_EQ(particle->getLocalZOrder(), 7);
        // The middle of the 40 x 30 parent set up above.
        EXPECT_EQ(particle->getPosition(), pl::Vec2(20, 15));
        EXPECT_TRUE(particle->isAutoRemoveOnFinish());
    }
}

TEST_F(Particles, PlayParticleWithoutNameParentOrFileGivesNull) {
    // Just the unknown file is expected to log, once from the loader and once from the helper; the
    // null name and null parent have no message listed here.
    expectLog("no particle system from \"particles/no_such_particle.plist\"");
    expectLog("playParticle: cannot load \"particles/no_such_particle.plist\"");
    EXPECT_EQ(HVUtils::playParticle(nullptr, parent, 0), nullptr);
    EXPECT_EQ(HVUtils::playParticle("angel", nullptr, 0), nullptr);
    EXPECT_EQ(HVUtils::playParticle("no_such_particle", parent, 0), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(Particles, OrderPlayParticleGoesRoundEachListOfNamesInTurn) {
    std::vector<std::string> played;
    auto play = [&](pl::ParticleSystem* particle) {
        played.push_back(particle ? particle->getName() : "null");
        // A null particle passes this line on purpose; it shows up as "null" in the list compared
        // below. 200 is the z order the helper gives by itself.
        EXPECT_EQ(particle ? particle->getLocalZOrder() : 200, 200);
    };
    // The turn is kept for each list of names in its order. "angel, begin" gives angel, then
    // begin; "begin, angel" is another list and starts at its own first name; the fourth call
    // comes back to the first list, which has wrapped round to angel.
    play(HVUtils::orderPlayParticle(parent, 2, "angel", "begin"));
    play(HVUtils::orderPlayParticle(parent, 2, "angel", "begin"));
    play(HVUtils::orderPlayParticle(parent, 2, "begin", "angel"));
    play(HVUtils::orderPlayParticle(parent, 2, "angel", "begin"));
    // With a count of 1 the second name is not part of the list, so boom follows boom.
    play(HVUtils::orderPlayParticle(parent, 1, "boom", "angel"));
    play(HVUtils::orderPlayParticle(parent, 1, "boom", "angel"));
    EXPECT_EQ(played, (std::vector<std::string>{"particles/angel.plist", "particles/begin.plist",
                                                "particles/begin.plist", "particles/angel.plist",
                                                "particles/boom.plist", "particles/boom.plist"}));
    EXPECT_EQ(HVUtils::orderPlayParticle(parent, 0), nullptr);
}

TEST_F(Particles, ParticlesInANodeAreShownAndRestartedOrHiddenAndStopped) {
    pl::ParticleSystem* particle = HVUtils::playParticle("click02", parent, 0);
    ASSERT_NE(particle, nullptr);
    pl::Node* other = pl::Node::create();
    parent->addChild(other);
    // Lets the emitter run for a few frames, so that hiding has something to stop.
    step(5);
    HVUtils::setIsParticlesInNodeVisible(parent, false);
    EXPECT_FALSE(particle->isVisible());
    EXPECT_FALSE(particle->isActive());
    // Hiding must also switch off the automatic removal. Otherwise the stopped emitter would leave
    // the parent once its last particles died, and nothing would be left to show again.
    EXPECT_FALSE(particle->isAutoRemoveOnFinish());
    // Children that are no particle systems are left alone.
    EXPECT_TRUE(other->isVisible());
    stepSeconds(3);
    ASSERT_EQ(particle->getParent(), parent) << "kept although it finished";
    HVUtils::setIsParticlesInNodeVisible(parent, true);
    EXPECT_TRUE(particle->isVisible());
    EXPECT_TRUE(particle->isActive());
}

// --- Skeletons: the fixture pair "kid" (bones root, body at y 50, arm; animations idle 1 s,
// jump 2 s, wave 0.5 s; slot "hitbox" a 40 x 40 box on the body bone).

class Skeletons : public HVUtilsFixture {
protected:
    void SetUp() override {
        HVUtilsFixture::SetUp();
        std::string folder = GAME_FIXTURES_DIR "/kxskeleton/";
        kid = KXSkeletonAnimation::createWithFile((folder + "kid.json").c_str(),
                                                  (folder + "kid.atlas").c_str(), 1);
        ASSERT_NE(kid, nullptr);
        kid->setPosition(20, 0);
        scene()->addChild(kid);
        // One frame poses the skeleton, so that bone and slot positions can be read by the tests.
        step();
    }
    void TearDown() override {
        // The cache is a singleton and outlives the test; left filled, it would hand this skeleton
        // data on to the next one.
        KXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        HVUtilsFixture::TearDown();
    }
    KXSkeletonAnimation* kid = nullptr;
};

TEST_F(Skeletons, BoundBoxTestUsesTheSlotsBoundingBoxInTheCurrentPose) {
    pl::Vec2 body = kid->getSlotWorldPosition("hitbox");
    // The box reaches 20 from its centre each way, so an offset of (15,-15) is inside and one of
    // (25,0) is outside.
    EXPECT_TRUE(HVUtils::isPointInSkeletonBoundbox(body + pl::Vec2(15, -15), kid, "hitbox"));
    EXPECT_FALSE(HVUtils::isPointInSkeletonBoundbox(body + pl::Vec2(25, 0), kid, "hitbox"));
    // A slot with a picture in place of a bounding box never contains a point, not even at its own
    // position.
    EXPECT_FALSE(HVUtils::isPointInSkeletonBoundbox(body, kid, "body")) << "a region attachment";
    EXPECT_FALSE(HVUtils::isPointInSkeletonBoundbox(body, kid, "nowhere"));
    EXPECT_FALSE(HVUtils::isPointInSkeletonBoundbox(body, nullptr, "hitbox"));
}

TEST_F(Skeletons, AnimationQueuePlaysTheNamesBackToBackAndLoopsOnlyTheLast) {
    // The null counts as one of the four arguments but is skipped. The total is the length of one
    // pass, 1 + 2 + 0.5 = 3.5 s, whatever the loop flag says.
    float total =
        HVUtils::playSkeletonAnimationQueue(kid, true, 4, "idle", nullptr, "jump", "wave");
    EXPECT_FLOAT_EQ(total, 3.5f);
    EXPECT_EQ(kid->getPlayingAnimationName(0), "idle");
    // Jump runs from 1 s to 3 s and wave from 3 s on. The checks fall at 1.2 s, 3.2 s and 5.2 s;
    // at the last one wave has long passed its 0.5 s and still plays because it loops.
    stepSeconds(1.2f);
    EXPECT_EQ(kid->getPlayingAnimationName(0), "jump");
    stepSeconds(2.0f);
    EXPECT_EQ(kid->getPlayingAnimationName(0), "wave");
    stepSeconds(2.0f);
    EXPECT_EQ(kid->getPlayingAnimationName(0), "wave");
    EXPECT_TRUE(kid->isAnimationLoop(0));
}

TEST_F(Skeletons, AnimationQueueOfOneTakesTheLoopFlag) {
    // The count of 1 leaves "wave" out, so the result is the 2 s of jump alone. A null skeleton
    // gives 0.
    EXPECT_FLOAT_EQ(HVUtils::playSkeletonAnimationQueue(kid, false, 1, "jump", "wave"), 2.0f);
    EXPECT_FALSE(kid->isAnimationLoop(0));
    EXPECT_FLOAT_EQ(HVUtils::playSkeletonAnimationQueue(nullptr, false, 1, "jump"), 0);
}

TEST_F(Skeletons, BindSpriteToSkeletonPutsOnePictureOnEachOfTheFirstBonesAfterAShuffle) {
    std::vector<std::string> bones = {"root", "body", "arm"};
    KXRefList<KXSprite> sprites =
        HVUtils::bindSpriteToSkeleton(kid, {"quad_2x2.png", "sheet.png"}, bones, 2, {3, 4});
    ASSERT_EQ(sprites.size(), 2u);
    // The helper shuffles the caller's vector in place. No name may be lost or doubled, and
    // afterwards bones[i] is the bone that sprites.at(i) sits on, which the loop below relies on.
    EXPECT_EQ(std::set<std::string>(bones.begin(), bones.end()),
              (std::set<std::string>{"root", "body", "arm"}));
    // Bound sprites take their bone's position when the skeleton updates, so a frame has to pass
    // before positions are compared.
    step();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        KXSprite* sprite = sprites.at(i);
        EXPECT_EQ(sprite->getParent(), kid);
        EXPECT_EQ(sprite->getLocalZOrder(), kid->getLocalZOrder() + 1);
        EXPECT_EQ(sprite->getReferenceCount(), 3u) << "the list, the skeleton and its binding";
        pl::Vec2 bone = kid->getBonePosition(bones[i].c_str());
        // The offset {3, 4} is added to the bone's position.
        EXPECT_NEAR(sprite->getPositionX(), bone.x + 3, 0.01f) << bones[i];
        EXPECT_NEAR(sprite->getPositionY(), bone.y + 4, 0.01f) << bones[i];
    }
    EXPECT_EQ(HVUtils::bindSpriteToSkeleton(kid, {}, bones, 2, {}).size(), 0u);
}

} // namespace
