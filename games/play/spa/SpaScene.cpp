/*
 * Gives the foot spa's steps their common life cycle and the reactions of the foot. init loads the
 * layout before the step's own set-up, and the step is entered once the transition has ended.
 * Taps, the idle timer and the steps themselves all go through playLegAnimation, which also keeps
 * the time the timer compares with.
 */
#include "games/play/spa/SpaScene.h"

#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "games/play/spa/SpaSteps.h"

namespace {

const char* const DROP_PICTURE = "game/03_minigame/p009/drop.png";
const char* const IDLE_REACTION_KEY = "spa_leg";

} // namespace

SpaScene::SpaScene(int& reactionTurn, std::int64_t idleReactionMs, const char* reactionSound)
    : turn(reactionTurn), idleReactionMs(idleReactionMs), reactionSound(reactionSound) {}

bool SpaScene::init() {
    if (!PBase::init()) {
        return false;
    }
    initScene();
    if (!sceneLayout) {
        return false;
    }
    return initStep();
}

bool SpaScene::initFoot(_eDirection from, int dropOpacity) {
    leg = sceneLayout->getSubSkeleton("leg");
    if (!GAMES_CHECK(leg != nullptr, "the foot spa's layout has no leg")) {
        return false;
    }
    leg->noClickMoveEffect();
    leg->setOnClick([this](pl::Node*, KXTouchEvent*) { playLegAnimation(); });
    HVUtils::setNodeOutScreen(leg, from);
    drops = SpaSteps::addDrops(leg, DROP_PICTURE, dropOpacity);
    return true;
}

void SpaScene::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!leg) {
        showCommonButton(homeButton, 0, eButtonActionTypeFlyIn);
        return;
    }
    enterStep();
}

void SpaScene::onExit() {
    // Done before the base class leaves, and skipped if initFoot found no leg or the step dropped
    // it.
    if (leg) {
        leg->restoreSlotAttachmentTextures();
    }
    PBase::onExit();
}

void SpaScene::startIdleReactions() {
    // Starting from 0 instead would make the first check take the foot for long idle.
    lastLegAnimation = KXUtils::millisecond();
    schedule([this](float dt) { repeatPlayLegAnimation(dt); }, 2, IDLE_REACTION_KEY);
}

void SpaScene::playLegAnimation() {
    // A refused reaction leaves the time alone, so a busy foot does not put off the next one.
    if (SpaSteps::playNextReaction(leg, turn)) {
        if (reactionSound) {
            SpaSteps::playLater(reactionSound, 0.3f);
        }
        lastLegAnimation = KXUtils::millisecond();
    }
}

void SpaScene::repeatPlayLegAnimation(float) {
    // With 11000 ms and a check every 2 s, the foot moves by itself at about 12 s.
    if (KXUtils::millisecond() - lastLegAnimation > idleReactionMs) {
        playLegAnimation();
    }
}
