/*
 * Tests how an opponent's controller takes its character through Enter, Wait, Attack, Hit, Out and
 * None. The fixture stops the fight at its tutorial, so the other spots stay quiet; a test puts
 * its own character on one with withCharacter and lets it in with enterAs. Setting a state starts
 * the steps that belong to it, and later changes come as game time passes. The tests wait that
 * time out, counting from the entry, attack or hit, and then compare state, animation, position
 * and opacity.
 */
#include "games/play/pillow/NPC.h"

#include "core/components/Model.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "platform/render/ParticleSystem.h"
#include "tests/games/play/pillow/PillowFightRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The opponents' controllers in the pillow fight while its tutorial opponent waits at spot 3:
// nothing else moves at spots 1, 2 and 4 until a test sends a character in.
class PillowOpponent : public PillowFightRun {
protected:
    void SetUp() override {
        ASSERT_NE(startFight(), nullptr);
        ASSERT_TRUE(reachTutorial());
    }
    // The spot's controller with a new character of that key, as the scene's cycle gives one.
    NPC* withCharacter(int spot, const std::string& key) {
        NPC* npc = opponentAt(spot);
        Model* current = npc->getNpcModel();
        Model* next = Model::create(current, key, true);
        EXPECT_NE(next, nullptr) << key;
        // The new model takes over the old one's resting place, read before setNpcModel replaces
        // it. Arrival is tested by comparing the position with this saved one.
        next->setSavedPosition(current->getSavedPosition());
        npc->setNpcModel(next);
        return npc;
    }
    // Entries until the character's draw makes it an attacker (or not).
    static void enterAs(NPC* npc, bool attacker) {
        // Each entry draws anew. With about six attackers in ten, 100 entries without a
        // non-attacker have a chance of 0.6 to the power of 100, so running out points to a broken
        // draw. Stopping the actions keeps the previous entry's steps from running alongside the
        // new ones.
        for (int entry = 0; entry < 100; ++entry) {
            npc->getNpcModel()->stopAllActions();
            npc->setNpcState(NPCStateEnter);
            if (npc->isAttacker() == attacker) {
                return;
            }
        }
        ADD_FAILURE() << "no entry drew " << attacker;
    }
    static std::string animationOf(NPC* npc) {
        return npc->getNpcModel()->skeleton->getAnimationName(0);
    }
    static float durationOf(NPC* npc, const char* animation) {
        return SkeletonDuration::of(npc->getNpcModel()->skeleton, animation);
    }
    // The full-screen grid exists while a hit shakes the screen and is taken down about two
    // seconds later, so this tells of a hit going on now, not of one long past.
    bool childIsHit() const { return scene()->getFullScreenGrid() != nullptr; }
};

TEST_F(PillowOpponent, AnEnteringCharacterComesUpToItsSpotAndWaits) {
    for (bool attacker : {true, false}) {
        SCOPED_TRACE(attacker ? "attacker" : "not attacker");
        // Each at a spot whose first character still waits below.
        NPC* npc = withCharacter(attacker ? 2 : 4, "fguest_b");
        Model* model = npc->getNpcModel();
        EXPECT_TRUE(model->isVisible());
        EXPECT_EQ(model->getOpacity(), 255);
        enterAs(npc, attacker);
        EXPECT_EQ(npc->getNpcState(), NPCStateEnter);
        EXPECT_EQ(animationOf(npc), attacker ? "aniThrowidle" : "aniThrowspecial");
        EXPECT_NE(model->getPosition(), model->getSavedPosition()) << "it comes up from below";
        game().wait(0.25);
        EXPECT_EQ(npc->getNpcState(), NPCStateWait);
        EXPECT_EQ(model->getPosition(), model->getSavedPosition());
    }
}

TEST_F(PillowOpponent, AboutSixInTenCharactersAttack) {
    NPC* npc = withCharacter(1, "pug");
    int attackers = 0;
    const int entries = 1000;
    for (int entry = 0; entry < entries; ++entry) {
        npc->getNpcModel()->stopAllActions();
        npc->setNpcState(NPCStateEnter);
        attackers += npc->isAttacker() ? 1 : 0;
    }
    // The draw is made inside setNpcState, so no game time has to pass. With 1000 draws at 0.6 the
    // standard deviation is about 0.0155, and the tolerance accepts 550 to 650 attackers, a little
    // over three deviations to each side.
    EXPECT_NEAR(attackers / double(entries), 0.6, 0.05);
}

TEST_F(PillowOpponent, AnAttackerAttacksAfterItsWaitAndAnotherLeavesAfterFiveSeconds) {
    struct Timing {
        double after;
        NPCState state;
    };
    for (bool attacker : {true, false}) {
        SCOPED_TRACE(attacker ? "attacker" : "not attacker");
        NPC* npc = withCharacter(4, "mguest_a");
        enterAs(npc, attacker);
        double entered = game().seconds();
        std::vector<Timing> timings =
            attacker ? std::vector<Timing>{{1.65, NPCStateWait}, {1.75, NPCStateAttack}}
                     : std::vector<Timing>{
                           {5.15, NPCStateWait}, {5.25, NPCStateOut}, {6.25, NPCStateNone}};
        // Times count from the entry, and neighbouring ones bracket a change. The attacker waits
        // 1.65 s, then 1.75 - 1.65 = 0.1 s more, and must have turned from Wait to Attack in
        // between.
        for (const Timing& timing : timings) {
            game().wait(timing.after - (game().seconds() - entered));
            EXPECT_EQ(npc->getNpcState(), timing.state) << timing.after << " s after the entry";
        }
        if (attacker) {
            EXPECT_EQ(npc->getNpcAttackMode(), NPCAttackModeThrow) << "a guest throws";
        } else {
            EXPECT_EQ(npc->getNpcOutSceneMode(), NPCOutSceneModeSlide);
        }
        // Both rounds use spot 4, so the attacker's throw gets time to end before the next
        // character takes its place.
        game().wait(5);
    }
}

TEST_F(PillowOpponent, AHitDuringTheWaitCancelsTheAttack) {
    NPC* npc = withCharacter(2, "wren");
    enterAs(npc, true);
    // At 0.9 s the attack, due about 1.7 s after the entry, is still pending, so the hit has to
    // drop it.
    game().wait(0.9);
    npc->setNpcState(NPCStateHit);
    EXPECT_EQ(animationOf(npc), "aniHit");
    bool sparkles = false;
    for (pl::Node* child : npc->getNpcModel()->getChildren()) {
        auto* particle = dynamic_cast<pl::ParticleSystem*>(child);
        sparkles |= particle && particle->getName().find("hit002") != std::string::npos;
    }
    EXPECT_TRUE(sparkles) << "a guest's hit sparkles";
    double hit = game().seconds();
    float half = durationOf(npc, "aniHit") / 2;
    game().wait(half - 0.05);
    EXPECT_EQ(npc->getNpcState(), NPCStateHit);
    game().wait(0.1);
    EXPECT_EQ(npc->getNpcState(), NPCStateOut);
    EXPECT_EQ(npc->getNpcOutSceneMode(), NPCOutSceneModeAfterHit);
    // The character stays in Hit for half of its hit animation, then takes one second to leave.
    // The time already spent since the hit is subtracted, which leaves 0.05 s of margin.
    game().wait(1.0 + half - (game().seconds() - hit) + 0.05);
    EXPECT_EQ(npc->getNpcState(), NPCStateNone);
    game().wait(2);
    EXPECT_EQ(npc->getNpcState(), NPCStateNone) << "the attack never came";
    EXPECT_FALSE(childIsHit());
}

TEST_F(PillowOpponent, LeavingBacksAwayAlongTheCharactersFacing) {
    struct Leaving {
        int spot;
        const char* key;
        NPCOutSceneMode mode;
    };
    for (Leaving leaving : {Leaving{4, "fguest_c", NPCOutSceneModeSlide},
                            Leaving{1, "rabbit", NPCOutSceneModeAfterJump},
                            Leaving{2, "mguest_b", NPCOutSceneModeAfterHit}}) {
        SCOPED_TRACE("spot " + std::to_string(leaving.spot));
        NPC* npc = withCharacter(leaving.spot, leaving.key);
        enterAs(npc, false);
        game().wait(0.3);
        Model* model = npc->getNpcModel();
        // Raising the z first makes a reset visible: the two fading modes put the saved z back,
        // while a slide leaves JUMP_Z as it is.
        model->setLocalZOrder(NPC::JUMP_Z);
        npc->setNpcOutSceneMode(leaving.mode);
        npc->setNpcState(NPCStateOut);
        float facing = KXUtils::degreeToRadian(model->getRotation());
        // The facing is the unit vector (sin, cos) of the rotation, and the retreat goes the
        // opposite way. At 0 degrees it is (0, 1), so the character backs straight down; at 90
        // degrees it is (1, 0) and the character backs to the left.
        pl::Vec2 retreat = model->getSavedPosition() -
                           pl::Vec2(std::sin(facing), std::cos(facing)) * NPC::RETREAT_DISTANCE;
        game().wait(0.1);
        EXPECT_NEAR(model->getPositionX(), retreat.x, 0.01);
        EXPECT_NEAR(model->getPositionY(), retreat.y, 0.01);
        bool fades = leaving.mode != NPCOutSceneModeSlide;
        EXPECT_EQ(model->getOpacity(), fades ? 0 : 255);
        EXPECT_EQ(model->getLocalZOrder(), fades ? model->getSavedZOrder() : NPC::JUMP_Z);
        EXPECT_EQ(npc->getNpcState(), NPCStateOut);
        game().wait(1);
        EXPECT_EQ(npc->getNpcState(), NPCStateNone);
    }
}

TEST_F(PillowOpponent, AGuestThrowsItsPillowAtTheChild) {
    NPC* npc = withCharacter(4, "fguest_a");
    npc->setNpcPillow("game/03_minigame/p010/pillow/002.png");
    enterAs(npc, true);
    game().wait(1.75);
    ASSERT_EQ(npc->getNpcState(), NPCStateAttack);
    EXPECT_EQ(animationOf(npc), "aniThrow");
    KXSprite* pillow = npc->getNpcPillow();
    EXPECT_FALSE(pillow->isVisible());
    double attacked = game().seconds();
    // The pillow leaves the hand 0.3 s before the throw animation ends, and the release also
    // switches the character to aniHitsmile.
    float release = durationOf(npc, "aniThrow") - 0.3f;
    game().wait(release + 0.05 - (game().seconds() - attacked));
    EXPECT_TRUE(pillow->isVisible());
    EXPECT_EQ(pillow->getOpacity(), 255);
    EXPECT_EQ(pillow->getSpriteFileName(), "game/03_minigame/p010/pillow/002.png");
    EXPECT_EQ(animationOf(npc), "aniHitsmile");
    EXPECT_TRUE(screenshot("opponent_throw"));
    ASSERT_TRUE(game().waitUntil(
        "the hit on the child", [this] { return childIsHit(); }, 2));
    EXPECT_NEAR(pillow->getPositionWorld().y, 140, 5) << "it lands in the child's corner";
    game().wait(0.35);
    EXPECT_EQ(pillow->getOpacity(), 0);
    // The smile starts at the release, not at the end of aniThrow, so the guest leaves after the
    // release time plus the smile's length.
    game().wait(release + durationOf(npc, "aniHitsmile") + 0.05 - (game().seconds() - attacked));
    EXPECT_EQ(npc->getNpcState(), NPCStateOut);
    EXPECT_EQ(npc->getNpcOutSceneMode(), NPCOutSceneModeSlide);
}

TEST_F(PillowOpponent, APetJumpsAtTheChildInFrontOfEverything) {
    NPC* npc = withCharacter(1, "spottydog");
    enterAs(npc, true);
    game().wait(1.75);
    ASSERT_EQ(npc->getNpcState(), NPCStateAttack);
    EXPECT_EQ(npc->getNpcAttackMode(), NPCAttackModeJump);
    EXPECT_EQ(animationOf(npc), "aniJump");
    Model* model = npc->getNpcModel();
    int savedZ = model->getSavedZOrder();
    EXPECT_TRUE(game().waitUntil(
        "the jump's z", [model] { return model->getLocalZOrder() == NPC::JUMP_Z; }, 0.1));
    EXPECT_TRUE(screenshot("opponent_jump"));
    ASSERT_TRUE(game().waitUntil(
        "the hit on the child", [this] { return childIsHit(); }, 2));
    // No wait comes between the hit and this check: the pet is already leaving when it lands. Its
    // z and opacity follow within 0.1 s.
    EXPECT_EQ(npc->getNpcState(), NPCStateOut);
    EXPECT_EQ(npc->getNpcOutSceneMode(), NPCOutSceneModeAfterJump);
    game().wait(0.1);
    EXPECT_EQ(model->getLocalZOrder(), savedZ);
    EXPECT_EQ(model->getOpacity(), 0);
}

TEST_F(PillowOpponent, TheTutorialOpponentNeverAttacksOrLeavesByItself) {
    NPC* tutorial = scene()->getTutorialOpponent();
    Model* model = tutorial->getNpcModel();
    EXPECT_TRUE(model->isAnimal());
    // Twelve seconds is well past both the 1.7 s of an attacker's wait and the 5.2 s after which
    // another character leaves.
    game().wait(12);
    EXPECT_EQ(tutorial->getNpcState(), NPCStateWait);
    EXPECT_EQ(model->getPosition(), model->getSavedPosition());
    EXPECT_EQ(animationOf(tutorial), "aniThrowspecial");
    EXPECT_FALSE(childIsHit());
}

} // namespace
