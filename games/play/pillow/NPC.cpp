/*
 * Runs one opponent of the pillow fight as a state machine whose steps are timed actions on the
 * character. Setting a state runs its step at once, and that step schedules the next change:
 * enter, wait, then attack or leave, with a hit also ending in leaving. Leaving ends in the idle
 * state, where nothing more happens until a state is set from outside.
 */
#include "games/play/pillow/NPC.h"

#include "core/components/Model.h"
#include "core/flow/Common.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "games/play/pillow/P010.h"
#include "games/play/pillow/PillowPaths.h"
#include "platform/engine/Actions.h"

#include <algorithm>
#include <cmath>

namespace {

// Six chances in ten that a character attacks.
const int ATTACK_DRAWS = 10;
const int LAST_ATTACKING_DRAW = 5;
const float JUMP_Z_DELAY = 0.05f;
const float CURVE_SEGMENT_SECONDS = 0.3f;
// The pillow leaves the guest's hand this long before the throw animation ends.
const float PILLOW_RELEASE_BEFORE_END = 0.3f;
const float PILLOW_FADE_SECONDS = 0.3f;
const float FADE_OUT_SECONDS = 0.05f;
const float SLIDE_OUT_SECONDS = 0.05f;
const int HIT_PARTICLE_Z = 100;

} // namespace

NPC* NPC::create(Model* model, KXSprite* pillow, int type, int spot, P010* scene) {
    auto* npc = new NPC(model, pillow, type, spot, scene);
    npc->autorelease();
    return npc;
}

NPC::NPC(Model* model, KXSprite* pillow, int type, int spot, P010* scene)
    : type(NPCType(type)), model(model), pillow(pillow), spot(spot), scene(scene) {
    // The idle state runs no step, so a new controller leaves its character untouched.
    setNpcState(NPCStateNone);
}

NPC::~NPC() = default;

bool NPC::isTutorialModel() const {
    return model && model->getUserTag() == 1;
}

void NPC::setNpcState(int next) {
    // The state is stored before its step runs, because a step can set a further state itself: an
    // attack without a curve goes straight on to leaving. Nothing is written after the switch, so
    // the innermost change stands.
    state = NPCState(next);
    if (!model) {
        return;
    }
    switch (next) {
    case NPCStateEnter:
        enterSceneEvent();
        break;
    case NPCStateWait:
        waitSceneEvent();
        break;
    case NPCStateAttack:
        attackPlayerEvent();
        break;
    case NPCStateHit:
        hitByPlayerEvent();
        break;
    case NPCStateOut:
        outSceneEvent();
        break;
    default:
        break;
    }
}

void NPC::setNpcModel(Model* next) {
    // Passing the current character again keeps it in its parent and only resets it.
    if (model && model != next) {
        model->removeFromParentAndCleanup(true);
    }
    model = next;
    if (pillow) {
        pillow->stopAllActions();
        pillow->setVisible(false);
    }
    if (!next) {
        return;
    }
    next->setVisible(true);
    // The fades of leaving reach the character's skeleton through its layer.
    next->setCascadeOpacityEnabled(true);
    next->setOpacity(255);
    // `outSceneEvent` restores this z after a jump has raised the character to `JUMP_Z`.
    next->setSavedZOrder(next->getLocalZOrder());
}

void NPC::setNpcPillow(const std::string& file) {
    if (pillow) {
        pillow->initWithFile(file.c_str(), true);
    }
}

// Needs a character. The state is compared when the time is up, not when the step is scheduled, so
// a step overtaken by another state does nothing.
void NPC::afterWhile(float seconds, NPCState expected, std::function<void()> step) {
    model->runAction(
        pl::Sequence::create(pl::DelayTime::create(seconds),
                             pl::CallFunc::create([this, expected, step = std::move(step)] {
                                 if (state == expected) {
                                     step();
                                 }
                             })));
}

void NPC::leave(NPCOutSceneMode mode) {
    // The mode must be set first, since `setNpcState` runs `outSceneEvent` at once and that reads
    // it.
    outMode = mode;
    setNpcState(NPCStateOut);
}

void NPC::stopCharacter() {
    // This also drops the steps `afterWhile` has pending, so a new one must be scheduled after
    // this call.
    model->stopAllActions();
    if (model->skeleton) {
        model->skeleton->stopAllAnimation();
    }
}

void NPC::enterSceneEvent() {
    attacker = KXUtils::randomInt(ATTACK_DRAWS) <= LAST_ATTACKING_DRAW;
    model->playAnimation(attacker ? "aniThrowidle" : "aniThrowspecial", true, 0);
    model->runAction(pl::MoveTo::create(ENTER_SECONDS, model->getSavedPosition()));
    afterWhile(ENTER_SECONDS, NPCStateEnter, [this] { setNpcState(NPCStateWait); });
    Common::sound.play("P010:016");
}

void NPC::waitSceneEvent() {
    if (isTutorialModel()) {
        model->setPosition(model->getSavedPosition());
        model->playAnimation("aniThrowspecial", true, 0);
        // No step is scheduled here, so the tutorial opponent stays until its state is set from
        // outside.
        return;
    }
    if (attacker) {
        afterWhile(ATTACK_AFTER_SECONDS, NPCStateWait, [this] {
            attackMode = NPCAttackMode(type);
            setNpcState(NPCStateAttack);
        });
    } else {
        afterWhile(LEAVE_AFTER_SECONDS, NPCStateWait, [this] { leave(NPCOutSceneModeSlide); });
    }
}

void NPC::attackPlayerEvent() {
    model->stopAllActions();
    if (attackMode == NPCAttackModeJump) {
        jumpAtPlayer();
    } else {
        throwPillow();
    }
}

void NPC::jumpAtPlayer() {
    pl::Sequence* leap =
        PillowPaths::randomCurve(PillowPaths::file(spot, "jump"), CURVE_SEGMENT_SECONDS);
    if (!leap) {
        leave(NPCOutSceneModeSlide);
        return;
    }
    model->playAnimation("aniJump", true, 0);
    // A hit during the leap stops this sequence, so neither the leaving nor the shake follows.
    model->runAction(pl::Sequence::create(leap, pl::CallFunc::create([this] {
                                              leave(NPCOutSceneModeAfterJump);
                                              scene->fullScreenShakyAction();
                                          })));
    Model* jumper = model.get();
    model->runAction(
        pl::Sequence::create(pl::DelayTime::create(JUMP_Z_DELAY),
                             pl::CallFunc::create([jumper] { jumper->setLocalZOrder(JUMP_Z); })));
}

void NPC::throwPillow() {
    // The flight is held by a reference because it is run only after the release delay, when the
    // release pool would already have dropped it. The leap in `jumpAtPlayer` is run at once and
    // needs none.
    pl::RefPtr<pl::Sequence> flight =
        pillow ? PillowPaths::randomCurve(PillowPaths::file(spot, "throw"), CURVE_SEGMENT_SECONDS)
               : nullptr;
    if (!flight) {
        leave(NPCOutSceneModeSlide);
        return;
    }
    model->playAnimation("aniThrow", false, 0);
    // A throw animation of 1 s releases the pillow at 0.7 s; one shorter than 0.3 s releases it
    // without delay.
    float release = std::max(0.0f, SkeletonDuration::of(model->skeleton, "aniThrow") -
                                       PILLOW_RELEASE_BEFORE_END);
    afterWhile(release, NPCStateAttack, [this, flight] {
        pillow->stopAllActions();
        pillow->setVisible(true);
        pillow->setOpacity(255);
        // The flight runs on the pillow, so once released it goes on even if the character is hit
        // or leaves. A hit before the release keeps the pillow from flying at all.
        pillow->runAction(pl::Sequence::create(
            flight.get(), pl::CallFunc::create([this] { scene->fullScreenShakyAction(); }),
            pl::FadeOut::create(PILLOW_FADE_SECONDS)));
        model->playAnimation("aniHitsmile", false, 0);
        afterWhile(SkeletonDuration::of(model->skeleton, "aniHitsmile"), NPCStateAttack,
                   [this] { leave(NPCOutSceneModeSlide); });
    });
}

void NPC::hitByPlayerEvent() {
    model->stopAllActions();
    model->playAnimation("aniHit", false, 0);
    const char* particle =
        type == NPCTypeGuest ? "particles/hit002.plist" : "particles/hit003.plist";
    KXUtils::playParticle(particle, model.get(), HIT_PARTICLE_Z, true, true, pl::Vec2::ZERO, 1, 0);
    // The character leaves halfway through the hit animation: after 0.4 s if it lasts 0.8 s.
    afterWhile(SkeletonDuration::of(model->skeleton, "aniHit") / 2, NPCStateHit,
               [this] { leave(NPCOutSceneModeAfterHit); });
}

void NPC::outSceneEvent() {
    stopCharacter();
    // The character backs away along its own facing.
    float facing = KXUtils::degreeToRadian(model->getRotation());
    // At rotation 0 the sine is 0 and the cosine 1, so the target lies 300 straight below; at 90
    // degrees it lies 300 to the left.
    pl::Vec2 retreat =
        model->getPosition() - pl::Vec2(std::sin(facing), std::cos(facing)) * RETREAT_DISTANCE;
    // Scheduled after `stopCharacter`, which would have removed it, and for both ways of leaving.
    // One second is well past the 0.05 s slide or fade, so the spot turns idle only once the
    // character has backed away.
    afterWhile(GONE_AFTER_SECONDS, NPCStateOut, [this] { setNpcState(NPCStateNone); });
    if (outMode == NPCOutSceneModeSlide) {
        model->runAction(pl::MoveTo::create(SLIDE_OUT_SECONDS, retreat));
        Common::sound.play("P010:016");
        return;
    }
    Model* leaving = model.get();
    // The character fades first, so the jump back and the drop in z happen unseen. It stays
    // transparent until `setNpcModel` makes it opaque again.
    model->runAction(
        pl::Sequence::create(pl::FadeOut::create(FADE_OUT_SECONDS), pl::Place::create(retreat),
                             pl::CallFunc::create([leaving] { leaving->restoreSavedZOrder(); })));
}
