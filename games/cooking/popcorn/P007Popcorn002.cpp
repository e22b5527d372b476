/*
 * Takes the child through a fixed order of two gestures: drag the handle in, then press the
 * switch. init() finds the nodes, connects their handlers and leaves both controls disabled; the
 * end of the entry transition slides them in and enables the handle. A release returns the handle
 * to its saved place or hands over to the pull sequence, whose last step enables the switch, and
 * the press schedules the change of scene. Most of the timing lives in actions run on the handle
 * itself, so stopping its actions also cancels whatever step or hint was still pending there.
 */
#include "games/cooking/popcorn/P007Popcorn002.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/nodes/KXTouchEvent.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVToolbar.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Touch.h"
#include "platform/skeleton/Animation.h"

// The number here is the one getGameNumber() returns, so the two have to change together.
PLoader p007Popcorn002Entry(GameNumber(18), P007Popcorn002::createSceneNode,
                            P007Popcorn002::asyncLoadSceneResource);

namespace {

const GameNumber POPCORN_SLICING = GameNumber(19);
const char* const SWITCH_ON = "game/03_minigame/p007/on.png";
// The drag hint runs until the handle is touched (the unsigned count of -2).
constexpr int HINT_UNTIL_STOPPED = -2;

// Gives 0 for a null skeleton or a missing animation, so the delays computed from it shrink
// instead of failing.
float animationLength(KXSkeletonAnimation* skeleton, const char* name) {
    const pl::Animation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->getDuration() : 0;
}

// A node's position is in its parent's space, so the parent does the conversion; the node must
// already have a parent.
pl::Vec2 worldPosition(pl::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

} // namespace

pl::Node* P007Popcorn002::createSceneNode(void* data) {
    return finishSceneNode(new P007Popcorn002(), data);
}

void P007Popcorn002::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

// The layout has to be loaded before anything else, because all the later lookups go through
// sceneLayout. A missing progress bar also makes init() fail, but only after the machine has been
// set up.
bool P007Popcorn002::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    if (!GAMES_CHECK(sceneLayout, "the popcorn machine's layout did not load")) {
        return false;
    }
    starBar = StarBar::create(this, 1);
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    if (starProgressBar) {
        starProgressBar->lightToStar(1, false, false);
    }
    return initMachineAndPull() && starProgressBar;
}

bool P007Popcorn002::initMachineAndPull() {
    machine = sceneLayout->getSubSkeleton("machine");
    pull = sceneLayout->getSubSkeleton("pullSk");
    machineRect = sceneLayout->getSubLayer("machineRect");
    switchButton = sceneLayout->getSubSprite("switch");
    pullInSocket = sceneLayout->getSubSkeleton("pullpointSK");
    // pullLayer is checked but not stored: showFingerTip() looks it up again and uses it without a
    // test of its own.
    if (!GAMES_CHECK(machine && pull && machineRect && switchButton && pullInSocket &&
                         sceneLayout->getSubLayer("pullLayer"),
                     "the popcorn machine's layout lacks the machine, the handle or the switch")) {
        return false;
    }
    pullInSocket->setVisible(false);
    // Both controls start disabled. The handle is enabled once the entry slide is over, the switch
    // only in showSwitchPrompt().
    pull->setEnabled(false, true);
    switchButton->setEnabled(false, true);
    // The parents are moved out, not the nodes, so the handle's own saved position inside its
    // parent stays valid as the place it returns to after a miss.
    HVUtils::setNodeOutScreen(machine->getParent(), eDirectionRight);
    HVUtils::setNodeOutScreen(pull->getParent(), eDirectionRight);

    switchButton->noClickMoveEffect();
    switchButton->setClickAble(true);
    switchButton->setOnClick([this](pl::Node*, KXTouchEvent*) { onSwitchPressed(); });

    pull->noClickMoveEffect();
    pull->setMoveAble(true);
    // The three handlers follow one drag in order: the grab, each move, the release. They share
    // pullInside, which the moves write and the release reads.
    pull->setOnTouchAble([this](pl::Node*, KXTouchEvent* event) { return onPullTouchAble(event); });
    pull->setOnWillMoveTo(
        [this](pl::Node*, KXTouchEvent* event) { return onPullWillMoveTo(event); });
    pull->setOnTouchEnded([this](pl::Node*, KXTouchEvent*) { onPullTouchEnded(); });
    return true;
}

void P007Popcorn002::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // These are null when init() stopped early, and then there is nothing to show.
    if (!machine || !starProgressBar) {
        return;
    }
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    starProgressBar->show(true, 1.0f, false);
    showMachineAndPull();
    // The handle becomes draggable at 0.5 s, when the slide ends, and the hint follows at 1.5 s.
    // Since this sequence runs on the handle, a grab in between stops it and the hint does not
    // appear.
    pull->runAction(pl::Sequence::create(pl::DelayTime::create(0.5f), pl::CallFunc::create([this] {
                                             HVActionHelper::playSuspenAction(pull);
                                             pull->setEnabled(true, true);
                                         }),
                                         pl::DelayTime::create(1.0f),
                                         pl::CallFunc::create([this] { showFingerTip(); })));
}

void P007Popcorn002::showMachineAndPull() {
    machine->runAction(pl::Sequence::create(pl::DelayTime::create(0.3f), pl::CallFunc::create([] {
                                                Common::sound.play("Common:003");
                                            })));
    auto* pullParent = dynamic_cast<KXBase*>(pull->getParent());
    auto* machineParent = dynamic_cast<KXBase*>(machine->getParent());
    // Only a KXBase has a saved position to slide back to, so the cast decides whether the slide
    // is played.
    if (pullParent) {
        HVActionHelper::playEaseMoveInScreenAction(pull->getParent(), eDirectionRight,
                                                   pullParent->getSavedPosition(), 0.5f, nullptr);
    }
    if (machineParent) {
        // The machine's layer gives its switch back its touches as it arrives; the switch waits
        // for the handle.
        HVActionHelper::playEaseMoveInScreenAction(
            machine->getParent(), eDirectionRight, machineParent->getSavedPosition(), 0.5f,
            [this] { switchButton->setEnabled(false, true); });
    }
}

void P007Popcorn002::showFingerTip() {
    // Both ends are converted to sceneLayout's space because the finger is shown there. The start
    // comes from pullLayer rather than from the handle, so it does not depend on where the handle
    // is at that moment.
    pl::Vec2 start =
        sceneLayout->convertToNodeSpace(worldPosition(sceneLayout->getSubLayer("pullLayer")));
    pl::Vec2 end = sceneLayout->convertToNodeSpace(worldPosition(machineRect));
    HVTipHelper::playFingerDragTip(sceneLayout, start, end, 0, HINT_UNTIL_STOPPED, nullptr, 0);
}

// --- The handle

bool P007Popcorn002::onPullTouchAble(KXTouchEvent* event) {
    Common::sound.play("Common:005");
    HVTipHelper::stopFingerDragTip(sceneLayout);
    // This must come before the new move, which it would otherwise cancel. It ends the idle motion
    // and any hint still waiting in a sequence on the handle.
    pull->stopAllActions();
    if (event && event->touch) {
        // The handle glides to the finger in 0.15 s instead of jumping; the touch location is in
        // world space and MoveTo needs the parent's space.
        pull->runAction(pl::MoveTo::create(
            0.15f, pull->getParent()->convertToNodeSpace(event->touch->getLocation())));
    }
    return true;
}

// The drop follows the handle, not the finger: the touch ends as soon as the handle is in.
bool P007Popcorn002::onPullWillMoveTo(KXTouchEvent* event) {
    // Each move overwrites the flag, so the last move before the release decides whether the
    // handle is in.
    pullInside = machineRect->getSelfRectInWorld().containsPoint(pull->getPositionWorld());
    if (pullInside && event && event->touch) {
        pull->endThisTouch(event->touch);
    }
    return true;
}

void P007Popcorn002::onPullTouchEnded() {
    // Disabled first, so the handle cannot be grabbed again while it travels back or into the
    // machine. After a miss it is enabled only when it has reached its saved place.
    pull->setEnabled(false, true);
    if (pullInside) {
        pullIntoMachine();
        return;
    }
    pull->runAction(pl::Sequence::create(
        pl::MoveTo::create(0.3f, pull->getSavedPosition()), pl::CallFunc::create([this] {
            pull->setEnabled(true, true);
            HVActionHelper::playSuspenAction(pull);
        }),
        pl::DelayTime::create(0.6f), pl::CallFunc::create([this] { showFingerTip(); })));
}

// Runs three actions side by side on the handle, all timed from now. With an aniPull of 1.2 s, the
// handle reaches the socket at 0.5 s, the sound comes at 0.8 s, the lid starts closing at 1.7 s
// and the switch prompt appears at 2.2 s.
void P007Popcorn002::pullIntoMachine() {
    pl::Vec2 socket = pull->getParent()->convertToNodeSpace(worldPosition(pullInSocket));
    pull->runAction(pl::MoveTo::create(0.5f, socket));
    pull->runAction(pl::Sequence::create(
        pl::DelayTime::create(0.5f), pl::CallFunc::create([this] {
            openCornMachine();
            // The socket's skeleton takes over on screen for the pull, while the hidden handle
            // plays the same animation so that it can be shown again afterwards.
            pullInSocket->setVisible(true);
            pull->setVisible(false);
            pullTrack = pull->playAnimation("aniPull", false);
            pullInSocket->playAnimation("aniPull", false);
        }),
        pl::DelayTime::create(0.3f), pl::CallFunc::create([] { Common::sound.play("P007:010"); })));
    // The extra 0.5 s is the travel to the socket, which is over before the animation starts.
    float pulled = animationLength(pullInSocket, "aniPull") + 0.5f;
    pull->runAction(pl::Sequence::create(pl::DelayTime::create(pulled),
                                         pl::CallFunc::create([this, pulled] {
                                             pull->setVisible(true);
                                             pullInSocket->setVisible(false);
                                             // The entry is used only while it is still the
                                             // current one on track 0; a replaced entry must not
                                             // be touched.
                                             if (pullTrack && pull->getCurrent(0) == pullTrack) {
                                                 pull->seekAnimation(pullTrack, pulled);
                                             }
                                             closeCornMachine();
                                         }),
                                         pl::MoveBy::create(0.5f, pl::Vec2(800, 0)),
                                         pl::CallFunc::create([this] { showSwitchPrompt(); })));
}

void P007Popcorn002::openCornMachine() {
    Common::sound.play("P007:008");
    machine->playAnimation("aniLidopen", false);
}

void P007Popcorn002::closeCornMachine() {
    // The sound is placed 0.2 s before the lid is shut: a closing of 1.0 s gives a delay of 0.8 s.
    // A shorter or missing animation gives 0, never a negative delay.
    float closing = animationLength(machine, "aniLidclose");
    machine->runAction(
        pl::Sequence::create(pl::DelayTime::create(std::max(0.0f, closing - 0.2f)),
                             pl::CallFunc::create([] { Common::sound.play("P007:009"); })));
    machine->playAnimation("aniLidclose", false);
}

// --- The switch

void P007Popcorn002::showSwitchPrompt() {
    Common::sound.play("Common:027");
    KXSprite* finger = HVTipHelper::playFingerTouchTip(
        sceneLayout, sceneLayout->convertToNodeSpace(worldPosition(switchButton)), 3.0f);
    if (finger) {
        finger->setRotation(230);
    }
    HVUtils::playVoice("Common:054", 0, 0);
    // The sequence starts with its delay, so the voice is also played once directly above; the
    // repeats follow every 6 s until the tag is used to stop them.
    pl::Action* voice = pl::RepeatForever::create(
        pl::Sequence::create(pl::DelayTime::create(6.0f),
                             pl::CallFunc::create([] { HVUtils::playVoice("Common:054", 0, 0); })));
    voice->setTag(TAG_SWITCH_VOICE);
    runAction(voice);
    switchButton->setEnabled(true, true);
}

void P007Popcorn002::onSwitchPressed() {
    Common::sound.play("Common:024");
    stopActionByTag(TAG_SWITCH_VOICE);
    HVTipHelper::stopFingerTouchTip(sceneLayout);
    HVUtils::replaceSpritePic(switchButton, SWITCH_ON);
    float started = workCornMachine();
    // workCornMachine() returns 0 when no track was started, so the step still ends after 2 s.
    runAction(pl::Sequence::create(pl::DelayTime::create(started + 2.0f),
                                   pl::CallFunc::create([this] { endGame(); })));
    // One press is enough: a second would schedule endGame() again.
    switchButton->setEnabled(false, true);
    KXUtils::playParticle("particles/click.plist", switchButton, 200, true, true, pl::Vec2(), 1, 0);
}

float P007Popcorn002::workCornMachine() {
    Common::sound.play("P007:011");
    pl::TrackEntry* work = machine->playAnimation("aniWork", false);
    return work ? work->getTrackTime() : 0;
}

void P007Popcorn002::endGame() {
    setEnabled(false, true);
    // The step leaves by itself; a back key now would start a second change.
    OVToolbar::setBackKeyEnabled(false);
    HVUtils::playParticle("particles/complete.plist", this, 200);
    Common::sound.play("Common:015");
    // The 2 s leave time for the particles and the sound before the scene changes.
    HVUtils::delayExecuteWithNode(this, 2.0f, [] { Loading::gotoScene(POPCORN_SLICING, nullptr); });
}

// --- Snapshot

void P007Popcorn002::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Both bars are hidden for the snapshot and come back in onSnapshotClosed().
    starProgressBar->setVisible(false);
    starBar->setVisible(false);
}

void P007Popcorn002::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    starProgressBar->setVisible(true);
    starBar->setVisible(true);
}
