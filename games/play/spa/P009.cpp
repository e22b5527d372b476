/*
 * Runs the scene as a chain in which each finished action starts the next: the end of the dialogue
 * brings in the bath, foot and plates, the last plate to land unlocks the flowers, the last pour
 * shows the oil, the oil brings the ladle, and the ladle's pour ends in the scene change. Touch
 * callbacks set on the nodes drive the dragging, and a drop either pours or sends the thing home.
 * Two fields carry the flower step: platesTouchable gates every pick-up and platesLeft counts down
 * to the oil. Hints are timers under a key, which a pick-up has to cancel together with the hint
 * already showing.
 */
#include "games/play/spa/P009.h"

#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "games/play/spa/SpaSteps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Touch.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// A global object, so its constructor passes the game number, the scene factory and the preloader
// to PLoader as the program starts.
PLoader p009Entry(GameNumber(9), P009::createSceneNode, P009::asyncLoadSceneResource);

namespace {

const GameNumber FOOT_SPA = GameNumber(9);
const GameNumber SPA_DRYING = GameNumber(21);
const int PARTICLE_Z = 200;
// Separate tags let cancelFlowerTip stop the hint on a plate without touching the other actions
// that run on it.
const int PLATE_ARRIVAL_TAG = 32135;
const int FLOWER_TIP_TAG = 4131;
const int PLATE_BOUNCE_TAG = 32137;
// Among nodes with the same parent, a held bottle or ladle is drawn above the poured flowers,
// which lie at 100.
const int OIL_Z = 101;
const int LADLE_Z = 102;
const int POURED_FLOWERS_Z = 100;
// The engine's repeat-forever count, as the hints pass it.
const int REPEAT_FOREVER = int(4294967294u);
// Design units: a picked-up thing sits this far up and left of the finger.
const pl::Vec2 UNDER_FINGER(-20, 20);
const float PICK_UP_SECONDS = 0.15f;
const float RETURN_SECONDS = 0.5f;

// The hint timers are scheduled under these names, and unschedule must get the same name to stop a
// hint that has not yet appeared.
const char* const FLOWER_TIP_KEY = "p009_flower_tip";
const char* const OIL_TIP_KEY = "p009_oil_tip";
const char* const LADLE_TIP_KEY = "p009_ladle_tip";

// The foot's reactions go round for the whole process.
int reactionTurn = -1;

} // namespace

pl::Node* P009::createSceneNode(void* data) {
    return finishSceneNode(new P009(), data);
}

void P009::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    PBase::preloadNPCTalkingSkeletonResource(FOOT_SPA);
}

P009::P009() : SpaScene(reactionTurn, IDLE_REACTION_MS, "P009:015") {}

// The world owns the bodies; the sprites they point at belong to the layout.
P009::~P009() = default;

GameNumber P009::getGameNumber() const {
    return FOOT_SPA;
}

bool P009::initStep() {
    initLeg();
    initPlateFlowers();
    return true;
}

// Parks everything that enters later outside the screen. The entrances move to getSavedPosition,
// the place kept from the layout, so nothing is lost by moving the nodes here.
void P009::initScene() {
    initSceneJson(LAYOUT_FILE);
    if (!sceneLayout) {
        return;
    }
    if (pl::Node* bowl = sceneLayout->getSubNode("bowl_layer")) {
        HVUtils::setNodeOutScreen(bowl, eDirectionLeft);
    }
    for (int plate = 1; plate <= PLATE_COUNT; ++plate) {
        if (pl::Node* node =
                sceneLayout->getSubNode(SpaSteps::numbered("plate%03i", plate).c_str())) {
            HVUtils::setNodeOutScreen(node, eDirectionRight);
        }
    }
    for (const char* name : {"oil", "ladle"}) {
        if (pl::Node* node = sceneLayout->getSubNode(name)) {
            HVUtils::setNodeOutScreen(node, eDirectionRight);
        }
    }
}

void P009::initLeg() {
    // The toenails are cleared only when the foot was set up, since that step works on `leg`.
    if (initFoot(eDirectionTop, 0)) {
        SpaSteps::clearToenails(leg);
    }
}

void P009::initPlateFlowers() {
    pl::Node* bowl = sceneLayout->getSubNode("bowl_layer");
    for (int number = 1; number <= PLATE_COUNT; ++number) {
        if (KXSprite* plate =
                sceneLayout->getSubSprite(SpaSteps::numbered("plate%03i", number).c_str())) {
            plate->setMoveAble(true);
            // pourFlowers reads this number back to find the floating flowers and the two
            // animations that belong to the plate.
            plate->setUserTag(float(number));
            plate->noClickMoveEffect();
            plate->setOnTouchAble([this](pl::Node* node, KXTouchEvent* event) {
                return plateTouchAble(node, event);
            });
            plate->setOnWillMoveTo([this](pl::Node* node, KXTouchEvent* event) {
                return plateWillMoveTo(node, event);
            });
            plate->setOnTouchEnded(
                [this](pl::Node* node, KXTouchEvent* event) { plateTouchEnded(node, event); });
        }
        pl::Node* floating =
            sceneLayout->getSubNode(SpaSteps::numbered("plateflower%03i", number).c_str());
        if (floating) {
            floating->setVisible(false);
            if (bowl) {
                // Just above the bowl while hidden; pourFlowers raises the flowers further when it
                // shows them.
                floating->setLocalZOrder(bowl->getLocalZOrder() + 1);
            }
        }
    }
}

// Finds the flowers by layout key, "plate002" giving "plate002_flowers", and not among the plate's
// children. That is why they are still found during a drag, when they hang under the scene. A null
// plate or one without a key gives null.
pl::Node* P009::getPlateFlowers(pl::Node* plate) const {
    const char* name = plate ? sceneLayout->getSubKeyByNode(plate) : nullptr;
    return name ? sceneLayout->getSubNode((std::string(name) + "_flowers").c_str()) : nullptr;
}

// --- Entry

void P009::enterStep() {
    showNpcTalking([this] { onDialogueEnded(); });
}

// The delays all count from the end of the dialogue. The foot waits 2 seconds and comes down in 1,
// the plates start at 3.5, the last one lands at about 4.6, and the first hint follows at 6, when
// the plates can be touched.
void P009::onDialogueEnded() {
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    startIdleReactions();
    if (KXLayer* bowl = sceneLayout->getSubLayer("bowl_layer")) {
        HVActionHelper::playEaseMoveInScreenAction(bowl, eDirectionLeft, bowl->getSavedPosition(),
                                                   1.5f, nullptr);
    }
    SpaSteps::playLater("Common:055", 1.5f);
    leg->runAction(pl::Sequence::create(
        pl::DelayTime::create(2), pl::MoveTo::create(1, leg->getSavedPosition()),
        pl::CallFunc::create([] { Common::sound.play("P009:015"); })));
    bringPlatesIn();
    scheduleOnce([this](float dt) { showFlowerTip(dt); }, 6, FLOWER_TIP_KEY);
    HVUtils::delayExecuteWithNode(this, 2, [] { HVUtils::playVoice("P009:005", 0, 0); });
}

void P009::bringPlatesIn() {
    for (int i = 0; i < PLATE_COUNT; ++i) {
        KXSprite* plate = sceneLayout->getSubSprite(SpaSteps::numbered("plate%03i", i + 1).c_str());
        if (!plate) {
            continue;
        }
        HVUtils::setNodeOutScreen(plate, eDirectionRight);
        // Plates start at 3.5, 3.8 and 4.1 seconds and take 0.5 to land. Only the third opens the
        // flowers to touch, so no plate can be used while another is still flying in.
        bool last = i == PLATE_COUNT - 1;
        auto* arrival = pl::Sequence::create(
            pl::DelayTime::create(3.5f + 0.3f * float(i)),
            pl::CallFunc::create([] { Common::sound.play("Common:003"); }),
            pl::EaseBackOut::create(pl::MoveTo::create(0.5f, plate->getSavedPosition())),
            pl::CallFunc::create([this, last] {
                if (last) {
                    platesTouchable = true;
                }
            }));
        arrival->setTag(PLATE_ARRIVAL_TAG);
        plate->runAction(arrival);
    }
}

// --- The flowers

void P009::showFlowerTip(float) {
    // Shows the hint on the first plate still enabled and then stops looking. pourFlowers disables
    // a plate once it is empty, so the hint moves on to the next one.
    pl::Node* bowlBack = sceneLayout->getSubNode("bowl_back");
    for (int number = 1; number <= PLATE_COUNT; ++number) {
        KXSprite* plate =
            sceneLayout->getSubSprite(SpaSteps::numbered("plate%03i", number).c_str());
        if (!plate || !plate->isEnabled()) {
            continue;
        }
        pl::Vec2 from = sceneLayout->convertToNodeSpace(SpaSteps::worldOf(plate));
        // Both ends are converted into the layout's space because the finger is played on
        // sceneLayout. Without a bowl the finger starts and ends on the plate.
        pl::Vec2 to =
            bowlBack ? sceneLayout->convertToNodeSpace(SpaSteps::worldOf(bowlBack)) : from;
        // The plate bounces and the finger drags at once, then again every 8 seconds until
        // cancelFlowerTip stops the action by its tag.
        auto* hint = pl::RepeatForever::create(pl::Sequence::create(
            pl::CallFunc::create([this, plate, from, to] {
                HVActionHelper::playBounceAction(plate, 1, false);
                HVTipHelper::playFingerDragTip(sceneLayout, from, to, 0, 2, nullptr, 0);
            }),
            pl::DelayTime::create(8)));
        hint->setTag(FLOWER_TIP_TAG);
        plate->runAction(hint);
        return;
    }
}

// Ends the hint in whichever state it is: still waiting on the timer, repeating on a plate, or
// with the finger on screen. It goes through all the plates because it isn't recorded which one
// carries the hint, and restores the scale that a bounce stopped halfway would leave wrong.
void P009::cancelFlowerTip() {
    unschedule(FLOWER_TIP_KEY);
    for (int number = 1; number <= PLATE_COUNT; ++number) {
        if (KXSprite* plate =
                sceneLayout->getSubSprite(SpaSteps::numbered("plate%03i", number).c_str())) {
            plate->stopActionByTag(FLOWER_TIP_TAG);
            plate->stopActionByTag(PLATE_BOUNCE_TAG);
            plate->restoreSavedScale(0);
        }
    }
    HVTipHelper::stopFingerDragTip(sceneLayout);
}

bool P009::plateTouchAble(pl::Node* plate, KXTouchEvent* event) {
    pl::Node* flowers = getPlateFlowers(plate);
    if (!platesTouchable || !flowers) {
        return false;
    }
    cancelFlowerTip();
    // The flowers leave the plate for the scene so that they can be dragged while the plate stays.
    // This has to come before the move, whose target is in the scene's space: a finger at (400,
    // 300) there gives (380, 320).
    HVUtils::reorderNodeToOtherParent(flowers, this, 1);
    flowers->stopAllActions();
    flowers->runAction(pl::MoveTo::create(
        PICK_UP_SECONDS, convertToNodeSpace(event->touch->getLocation()) + UNDER_FINGER));
    Common::sound.play("Common:005");
    return true;
}

// Passes the finger's movement on to the flowers and answers false, so the plate itself doesn't
// follow.
bool P009::plateWillMoveTo(pl::Node* plate, KXTouchEvent* event) {
    if (pl::Node* flowers = getPlateFlowers(plate)) {
        flowers->setPosition(flowers->getPosition() + event->deltaFromLast);
    }
    return false;
}

void P009::plateTouchEnded(pl::Node* node, KXTouchEvent*) {
    auto* plate = dynamic_cast<KXSprite*>(node);
    pl::Node* flowers = getPlateFlowers(node);
    pl::Node* water = sceneLayout->getSubNode("water");
    if (!plate || !flowers || !water) {
        return;
    }
    // Measured in world space because the flowers now hang under the scene and the water belongs
    // to the layout. The comparison is strict: at 149 the flowers pour, at 150 they go back.
    if (SpaSteps::worldOf(flowers).distance(SpaSteps::worldOf(water)) < FLOWER_POUR_DISTANCE) {
        pourFlowers(plate, flowers);
    } else {
        sendFlowersBack(plate, flowers);
    }
}

void P009::pourFlowers(KXSprite* plate, pl::Node* flowers) {
    Common::sound.play("Common:034");
    Common::sound.play("P009:009");
    flowers->setVisible(false);
    int number = int(plate->getUserTag());
    if (pl::Node* floating =
            sceneLayout->getSubNode(SpaSteps::numbered("plateflower%03i", number).c_str())) {
        floating->setLocalZOrder(POURED_FLOWERS_Z);
        floating->setVisible(true);
    }
    // Plate 2 plays "out002" first and "002" after it, delayed by the length of the first so that
    // the two don't overlap.
    std::string pourOut = SpaSteps::numbered("out%03i", number);
    sceneLayout->playAnimationFramesOnly(pourOut.c_str(), false, false, nullptr, nullptr);
    std::string floatAbout = SpaSteps::numbered("%03i", number);
    HVUtils::delayExecuteWithNode(
        this, sceneLayout->getAnimationDuration(pourOut.c_str()), [this, floatAbout] {
            sceneLayout->playAnimationFramesOnly(floatAbout.c_str(), false, true, nullptr, nullptr);
        });
    HVUtils::playVoice("P009:006", 0, 0);
    // A disabled plate takes no more touches, so it can't be poured twice and platesLeft drops
    // once for each plate.
    plate->setEnabled(false, true);
    playMagicAt(sceneLayout->getSubNode("bowl_back"));
    HVActionHelper::playEaseMoveOutScreenAction(plate, eDirectionRight, 0.5f, nullptr);
    SpaSteps::playLater("Common:003", 0.5f);
    // Counts 3, 2, 1, 0 in whatever order the plates are emptied. The oil appears at 0; before
    // that the next flower hint is scheduled.
    if (--platesLeft == 0) {
        showOil();
        playLegAnimation();
        scheduleOnce([this](float dt) { showOilTip(dt); }, 3, OIL_TIP_KEY);
        return;
    }
    scheduleOnce([this](float dt) { showFlowerTip(dt); }, 3, FLOWER_TIP_KEY);
}

void P009::sendFlowersBack(pl::Node* plate, pl::Node* flowers) {
    // No plate can be picked up during the half second of the flight, so the flowers can't be
    // grabbed again before they are back under their plate.
    platesTouchable = false;
    auto* saved = dynamic_cast<KXBase*>(flowers);
    pl::Vec2 home = saved ? saved->getSavedPosition() : pl::Vec2::ZERO;
    // The saved position is relative to the plate, but the flowers still hang under the scene. The
    // point goes from plate to world to the current parent, so the flight ends exactly over the
    // plate.
    pl::Vec2 back = flowers->getParent()->convertToNodeSpace(plate->convertToWorldSpace(home));
    int z = flowers->getLocalZOrder();
    flowers->runAction(pl::Sequence::create(pl::MoveTo::create(RETURN_SECONDS, back),
                                            pl::CallFunc::create([this, plate, flowers, z, home] {
                                                // Back under the plate first, then the saved
                                                // position, which is right only in the plate's own
                                                // space.
                                                HVUtils::reorderNodeToOtherParent(flowers, plate,
                                                                                  z);
                                                flowers->setPosition(home);
                                                platesTouchable = true;
                                            })));
    scheduleOnce([this](float dt) { showFlowerTip(dt); }, 3, FLOWER_TIP_KEY);
}

// --- The oil

void P009::showOil() {
    KXSkeletonAnimation* oil = sceneLayout->getSubSkeleton("oil");
    if (!oil) {
        return;
    }
    oil->setMoveAble(true);
    oil->noClickMoveEffect();
    oil->setOnTouchAble([this, oil](pl::Node*, KXTouchEvent* event) {
        Common::sound.play("Common:005");
        oil->setLocalZOrder(OIL_Z);
        cancelOilTip();
        // Ends the entrance, the hovering or a return, which would otherwise pull the bottle away
        // from the finger.
        oil->stopAllActions();
        oil->runAction(pl::MoveTo::create(
            PICK_UP_SECONDS,
            oil->getParent()->convertToNodeSpace(event->touch->getLocation()) + UNDER_FINGER));
        return true;
    });
    oil->setOnWillMoveTo([](pl::Node*, KXTouchEvent*) { return true; });
    oil->setOnTouchEnded([this, oil](pl::Node*, KXTouchEvent*) {
        // Off from the moment of release. A bottle that went home is enabled again there, while
        // one that pours stays disabled, so the oil is poured once.
        oil->setEnabled(false, true);
        pl::Node* bowlBack = sceneLayout->getSubNode("bowl_back");
        if (bowlBack &&
            SpaSteps::worldOf(bowlBack).distance(SpaSteps::worldOf(oil)) < OIL_POUR_DISTANCE) {
            pourOil(oil);
            return;
        }
        HVActionHelper::restoreNodeToSavedProperty(oil, RETURN_SECONDS, [this, oil] {
            HVActionHelper::playSuspenAction(oil);
            oil->setEnabled(true, true);
            scheduleOnce([this](float dt) { showOilTip(dt); }, 2, OIL_TIP_KEY);
        });
    });
    HVTipHelper::playMoveinScaleSupenTip(oil, eDirectionRight, 2);
}

void P009::pourOil(KXSkeletonAnimation* oil) {
    pl::Node* spot = sceneLayout->getSubNode("oil_drop");
    // Without an "oil_drop" node the bottle pours where it was let go.
    pl::Vec2 target = spot ? placeIn(spot, oil) : oil->getPosition();
    oil->runAction(pl::Sequence::create(
        pl::MoveTo::create(0.2f, target), pl::DelayTime::create(0.15f), pl::CallFunc::create([oil] {
            oil->playAnimation("aniMation", false);
            SpaSteps::playLater("P009:011", 0.5f);
        }),
        pl::DelayTime::create(SkeletonDuration::of(oil, "aniMation")), pl::CallFunc::create([this] {
            Common::sound.stop("P009:011");
            Common::sound.play("Common:034");
            playMagicAt(sceneLayout->getSubNode("bowl_back"));
        }),
        pl::DelayTime::create(0.5f), pl::CallFunc::create([this, oil] {
            playLegAnimation();
            Common::sound.play("Common:003");
            HVActionHelper::playEaseMoveOutScreenAction(oil, eDirectionRight, 0, nullptr);
            showLadle();
        })));
}

void P009::showOilTip(float) {
    KXSkeletonAnimation* oil = sceneLayout->getSubSkeleton("oil");
    pl::Node* bowlBack = sceneLayout->getSubNode("bowl_back");
    if (oil && bowlBack) {
        // Played on the scene and not on sceneLayout as the flower hint is, so cancelOilTip has to
        // stop it on the scene too. It repeats until then.
        HVTipHelper::playFingerDragTip(this, convertToNodeSpace(SpaSteps::worldOf(oil)),
                                       convertToNodeSpace(SpaSteps::worldOf(bowlBack)), 0,
                                       REPEAT_FOREVER, nullptr, 0);
    }
}

void P009::cancelOilTip() {
    unschedule(OIL_TIP_KEY);
    HVTipHelper::stopFingerDragTip(this);
}

// --- The ladle

void P009::showLadle() {
    KXSkeletonAnimation* ladle = sceneLayout->getSubSkeleton("ladle");
    if (!ladle) {
        return;
    }
    ladle->noClickMoveEffect();
    ladle->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return ladleTouchAble(node, event); });
    ladle->setOnWillMoveTo(
        [this](pl::Node* node, KXTouchEvent* event) { return ladleWillMoveTo(node, event); });
    ladle->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { ladleTouchEnded(node, event); });
    SpaSteps::playLater("Common:003", 2);
    // The touch callbacks are set before the ladle slides in. Once in place it starts hovering,
    // and the hint follows 3.5 seconds after this call.
    HVActionHelper::playEaseMoveInScreenAction(
        ladle, eDirectionRight, ladle->getSavedPosition(), 2,
        [ladle] { HVActionHelper::playSuspenAction(ladle); });
    scheduleOnce([this](float dt) { showLadleTip(dt); }, 3.5f, LADLE_TIP_KEY);
}

bool P009::ladleTouchAble(pl::Node* node, KXTouchEvent* event) {
    Common::sound.play("Common:005");
    node->setLocalZOrder(LADLE_Z);
    cancelLadleTip();
    // Without this the entrance or the hovering would go on moving the ladle against the finger.
    node->stopAllActions();
    node->runAction(pl::MoveTo::create(
        PICK_UP_SECONDS, node->getParent()->convertToNodeSpace(event->touch->getLocation())));
    return true;
}

bool P009::ladleWillMoveTo(pl::Node* node, KXTouchEvent* event) {
    auto* ladle = dynamic_cast<KXSkeletonAnimation*>(node);
    pl::Node* spot = sceneLayout->getSubNode("ladle_drop");
    if (!ladle || !spot) {
        return true;
    }
    const pl::Vec2& at = ladle->getPosition();
    const pl::Vec2& drop = spot->getPosition();
    // The ladle pours during the drag, without a release, once it is under the drop point. With
    // the drop at (500, 400), a ladle at (560, 370) pours, being 60 across and 30 below; at (560,
    // 385) it is only 15 below and doesn't. Both positions are compared unconverted, so the two
    // nodes need the same parent.
    if (std::fabs(at.x - drop.x) < LADLE_POUR_ACROSS && drop.y - at.y > LADLE_POUR_BELOW) {
        // Ends the drag, the pick-up move and further touches before pourLadle starts its own
        // move. Otherwise the finger would still pull at the ladle, or the next movement would
        // start a second pour.
        ladle->cancelThisTouch(event->touch);
        ladle->stopAllActions();
        ladle->setEnabled(false, true);
        pourLadle(ladle);
    }
    return true;
}

void P009::pourLadle(KXSkeletonAnimation* ladle) {
    float pull = SkeletonDuration::of(ladle, "aniPull");
    pl::Vec2 target = placeIn(sceneLayout->getSubNode("ladle_drop"), ladle);
    ladle->runAction(pl::Sequence::create(
        pl::MoveTo::create(0.5f, target), pl::DelayTime::create(0.3f),
        pl::CallFunc::create([ladle] { ladle->playAnimation("aniPull", false); }),
        pl::DelayTime::create(0.2f), pl::CallFunc::create([] { Common::sound.play("P009:012"); }),
        pl::DelayTime::create(1), pl::CallFunc::create([] { Common::sound.play("P009:013"); }),
        pl::DelayTime::create(std::max(0.0f, pull + 0.5f - 1.2f)),
        pl::CallFunc::create([this, ladle] {
            HVActionHelper::playEaseMoveOutScreenAction(ladle, eDirectionRight, 0.3f, nullptr);
            playLegAnimation();
            Common::sound.play("Common:015");
            HVUtils::playParticle("complete.plist", this, PARTICLE_Z);
        }),
        pl::DelayTime::create(2.5f),
        pl::CallFunc::create([] { Loading::gotoScene(SPA_DRYING, nullptr); })));
    // Runs beside the sequence above, not after it. The drops begin to show at 2 seconds, when
    // "P009:013" plays: 0.5 + 0.3 + 0.2 + 1.
    wetFoot();
}

void P009::wetFoot() {
    for (KXSprite* drop : drops) {
        drop->runAction(pl::Sequence::create(pl::DelayTime::create(2), pl::FadeIn::create(0.3f)));
    }
}

// A release without a pour. The ladle can't be touched for the half second it flies home, and
// unlike the oil it schedules no new hint.
void P009::ladleTouchEnded(pl::Node* node, KXTouchEvent*) {
    auto* ladle = dynamic_cast<KXSkeletonAnimation*>(node);
    if (!ladle) {
        return;
    }
    ladle->setEnabled(false, true);
    HVActionHelper::restoreNodeToSavedProperty(ladle, RETURN_SECONDS, [ladle] {
        HVActionHelper::playSuspenAction(ladle);
        ladle->setEnabled(true, true);
    });
}

void P009::showLadleTip(float) {
    KXSkeletonAnimation* ladle = sceneLayout->getSubSkeleton("ladle");
    pl::Node* bowlBack = sceneLayout->getSubNode("bowl_back");
    if (ladle && bowlBack) {
        // Repeats until cancelLadleTip stops it on this same node.
        HVTipHelper::playFingerDragTip(this, convertToNodeSpace(SpaSteps::worldOf(ladle)),
                                       convertToNodeSpace(SpaSteps::worldOf(bowlBack)), 0,
                                       REPEAT_FOREVER, nullptr, 0);
    }
}

void P009::cancelLadleTip() {
    unschedule(LADLE_TIP_KEY);
    HVTipHelper::stopFingerDragTip(this);
}

// --- The foot

// --- Helpers

pl::Vec2 P009::placeIn(pl::Node* node, pl::Node* into) {
    // The result is in the space a MoveTo on `into` works in, so `into` must already have a
    // parent.
    return into->getParent()->convertToNodeSpace(SpaSteps::worldOf(node));
}

void P009::playMagicAt(pl::Node* node) {
    // Callers pass the result of a layout lookup unchecked, so a missing node just means no
    // sparkle.
    if (node) {
        KXUtils::playParticle("particles/magic.plist", this, PARTICLE_Z, true, false,
                              convertToNodeSpace(SpaSteps::worldOf(node)), 1, 0);
    }
}
