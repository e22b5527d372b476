/*
 * Lets the player rub a foot dry with a towel and then decorate it from a side menu. The scene is
 * built with foot and towel parked off screen, and enterStep brings them in. The towel's touch
 * callbacks lower one wetness value per part until both parts are disabled, and that state alone
 * leads to finishDrying, which sends the towel away and opens the menu. Each menu choice then
 * writes pictures into slots of the leg skeleton and is counted towards the last star. The leg
 * must exist before nearly all of this, so initStep gives up without it.
 */
#include "games/play/spa/P009_002.h"

#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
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
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cstdio>
#include <string>

PLoader p009_002Entry(GameNumber(21), P009_002::createSceneNode, P009_002::asyncLoadSceneResource);

namespace {

// The same number is given to the loader entry above as a literal, so the two have to change
// together.
const GameNumber SPA_DRYING = GameNumber(21);
const GameNumber FOOT_SPA = GameNumber(9);
// The menu is built from these two names, and dealNailItemClicked compares an item's user string
// with the first to tell an anklet from polish.
const char* const ANKLET_CATEGORY = "p009_anklet";
const char* const NAIL_CATEGORY = "p009_nail";
const char* const LEFT_ANKLET_SLOT = "jsl";
const char* const RIGHT_ANKLET_SLOT = "jsr";
const char* const LEFT_ANKLET_ATTACHMENT = "anklet/jsl/clothes000";
const char* const RIGHT_ANKLET_ATTACHMENT = "anklet/jsr/clothes000";
const char* const TOWEL_TIP_KEY = "p009_002_towel_tip";
const int PARTICLE_Z = 200;
// The engine's repeat-forever count, as the hints pass it.
const int REPEAT_FOREVER = int(4294967294u);
// More choices than this in each category light the third star.
const int CHOICES_FOR_STAR = 2;

// The foot's reactions go round for the whole process.
int reactionTurn = -1;

} // namespace

pl::Node* P009_002::createSceneNode(void* data) {
    return finishSceneNode(new P009_002(), data);
}

P009_002::P009_002() : SpaScene(reactionTurn, IDLE_REACTION_MS, nullptr) {}

void P009_002::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

GameNumber P009_002::getGameNumber() const {
    return SPA_DRYING;
}

GameNumber P009_002::getStarGameNumber() const {
    return FOOT_SPA;
}

// The leg comes first because changeToeNail writes into its slots. A missing towel, star bar or
// menu is tolerated, but a missing leg or foot part makes the scene's init fail.
bool P009_002::initStep() {
    initLeg();
    if (!leg) {
        return false;
    }
    initTowelTouch();
    changeToeNail(0);
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    // The first star is lit from the start, before anything has been dried.
    if (starProgressBar) {
        starProgressBar->lightToStar(1, false, false);
    }
    starBar = StarBar::create(this, 1);
    return true;
}

void P009_002::initScene() {
    initSceneJson(LAYOUT_FILE);
    if (!sceneLayout) {
        return;
    }
    if (KXSprite* towel = sceneLayout->getSubSprite("towel")) {
        HVUtils::setNodeOutScreen(towel, eDirectionRight);
    }
    nailScroll = ScrollDoubleLayer::create(eDirectionRight, this);
    if (nailScroll) {
        nailScroll->initCategoryIcons(2, 30, ANKLET_CATEGORY, NAIL_CATEGORY);
    }
}

// A failure of either check leaves leg null, which is the one thing initStep looks at. The foot
// parts are checked here once, and the drying code uses them without a check.
void P009_002::initLeg() {
    leftWetness = FULL_WETNESS;
    rightWetness = FULL_WETNESS;
    leftCenter = sceneLayout->getSubLayer("left_center");
    rightCenter = sceneLayout->getSubLayer("right_center");
    // 255 equals FULL_WETNESS, so the drops start at the opacity that matches the wetness dryPart
    // will count down from.
    if (!initFoot(eDirectionBottom, 255) ||
        !GAMES_CHECK(leftCenter && rightCenter, "the spa's drying layout lacks the foot's parts")) {
        leg = nullptr;
    }
}

void P009_002::initTowelTouch() {
    KXSprite* towel = sceneLayout->getSubSprite("towel");
    if (!towel) {
        return;
    }
    towel->setMoveAble(true);
    towel->noClickMoveEffect();
    towel->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return towelTouchAble(node, event); });
    towel->setOnWillMoveTo(
        [this](pl::Node* node, KXTouchEvent* event) { return towelWillMoveTo(node, event); });
    towel->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { towelTouchEnded(node, event); });
}

// --- Entry

void P009_002::enterStep() {
    // The leg can be used unchecked here, since SpaScene calls enterStep only when there is one.
    startIdleReactions();
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    if (starProgressBar) {
        starProgressBar->show(true, 1, false);
    }
    if (starBar) {
        starBar->show(true, 0.5f);
    }
    leg->runAction(pl::Sequence::create(
        pl::DelayTime::create(1),
        pl::EaseOut::create(pl::MoveTo::create(0.5f, leg->getSavedPosition()), 1)));
    KXSprite* towel = sceneLayout->getSubSprite("towel");
    if (!towel) {
        return;
    }
    // The towel takes no touch while it slides in; the callback at the end of the move enables it
    // again and starts the wait for the hint.
    towel->setEnabled(false, true);
    SpaSteps::playLater("Common:003", 3);
    HVActionHelper::playEaseMoveInScreenAction(
        towel, eDirectionRight, towel->getSavedPosition(), 3, [this, towel] {
            HVActionHelper::playSuspenAction(towel);
            towel->setEnabled(true, true);
            scheduleOnce([this](float dt) { showTowelTip(dt); }, 1.5f, TOWEL_TIP_KEY);
        });
}

// --- Drying

void P009_002::showTowelTip(float) {
    // The hint points at the left part as long as that is wet and then at the right. Both ends are
    // turned from world space into this scene's space, because the finger is played on the scene.
    KXSprite* towel = sceneLayout->getSubSprite("towel");
    KXLayer* wet = leftCenter->isEnabled() ? leftCenter : rightCenter;
    if (towel) {
        HVTipHelper::playFingerDragTip(this, convertToNodeSpace(SpaSteps::worldOf(towel)),
                                       convertToNodeSpace(SpaSteps::worldOf(wet)), 0,
                                       REPEAT_FOREVER, nullptr, 0);
    }
}

// Both calls are needed: the first drops a hint still in its 1.5 s wait, the second ends one
// already on screen.
void P009_002::cancelTowelTip() {
    unschedule(TOWEL_TIP_KEY);
    HVTipHelper::stopFingerDragTip(this);
}

// The towel's user data holds the particle system and is null before the first touch. Storing
// anything else there would break this cast.
pl::ParticleSystem* P009_002::towelParticle() const {
    KXSprite* towel = sceneLayout->getSubSprite("towel");
    return towel ? static_cast<pl::ParticleSystem*>(towel->getUserData()) : nullptr;
}

// Starts a rub: the particles are made on the first touch and restarted on later ones, the hint
// goes, and the towel glides to the finger. The scene works on without particles if they can't be
// made.
bool P009_002::towelTouchAble(pl::Node* towel, KXTouchEvent* event) {
    pl::ParticleSystem* particle = towelParticle();
    if (!particle && (particle = HVUtils::playParticle("wandwalk.plist", towel, PARTICLE_Z))) {
        // Kept for every later rub; the towel owns it as its child.
        particle->setAutoRemoveOnFinish(false);
        towel->setUserData(particle);
    }
    if (particle) {
        particle->resetSystem();
    }
    cancelTowelTip();
    // Ends the hovering started by playSuspenAction, which would otherwise go on beside the glide
    // to the finger.
    towel->stopAllActions();
    towel->runAction(pl::MoveTo::create(
        0.15f, towel->getParent()->convertToNodeSpace(event->touch->getLocation())));
    Common::sound.play("Common:005");
    return true;
}

// The finger's place decides which part dries, not the towel's outline, and one move event dries
// at most one part. The event that dries the last part also calls finishDrying.
bool P009_002::towelWillMoveTo(pl::Node* node, KXTouchEvent* event) {
    if (leftCenter->containsTouchLocation(event->touch)) {
        // Drops 1 to 18 sit at indexes 0 to 17, so LEFT_DROPS is the end of the left range here
        // and the start of the right one below.
        dryPart(leftCenter, leftWetness, 0, LEFT_DROPS);
    } else if (rightCenter->containsTouchLocation(event->touch)) {
        dryPart(rightCenter, rightWetness, LEFT_DROPS, drops.size());
    }
    if (leftCenter->isEnabled() || rightCenter->isEnabled()) {
        return true;
    }
    finishDrying(static_cast<KXSprite*>(node), event);
    return true;
}

// `wetness` refers to the left or the right field, so the loss is kept between rubs. From 255 in
// steps of 3 it is 21 after 78 steps; the 79th gives 18, which is not above 19, so the part is
// disabled and its drops vanish at once.
void P009_002::dryPart(KXLayer* part, int& wetness, std::size_t firstDrop, std::size_t endDrop) {
    wetness = wetness < 4 ? 0 : wetness - WETNESS_STEP;
    if (wetness <= DRY_WETNESS) {
        // Being disabled is the mark of a dry part that showTowelTip and towelWillMoveTo read.
        part->setEnabled(false, true);
        wetness = 0;
    }
    // The upper bound is cut to the list's size because addDrops may stop early and return fewer
    // drops.
    for (std::size_t i = firstDrop; i < std::min(endDrop, drops.size()); ++i) {
        drops[i]->setOpacity(std::uint8_t(wetness));
    }
    Common::sound.play("P009:014");
}

void P009_002::finishDrying(KXSprite* towel, KXTouchEvent* event) {
    if (pl::ParticleSystem* particle = towelParticle()) {
        particle->stopSystem();
    }
    playParticleAtBone("particles/leg.plist", "bone2");
    playParticleAtBone("particles/leg.plist", "youjiao6");
    if (starProgressBar) {
        starProgressBar->lightToStar(2, true, true);
    }
    playLegAnimation();
    // This runs inside the towel's own move callback with the finger still down, so the touch is
    // cancelled before the towel leaves.
    towel->cancelThisTouch(event->touch);
    towel->setEnabled(false, true);
    // Stopped before the exit move begins, so that a glide still under way does not pull the towel
    // back.
    towel->stopAllActions();
    HVActionHelper::playEaseMoveOutScreenAction(towel, eDirectionBottom, 0.3f, nullptr);
    SpaSteps::playLater("Common:003", 0.3f);
    showNailUI();
}

// Letting go early loses no progress, since the wetness stays in its fields. The towel is disabled
// for the 0.5 s of its way back, then hovers again, and the hint returns after another 1.5 s.
void P009_002::towelTouchEnded(pl::Node* node, KXTouchEvent*) {
    auto* towel = static_cast<KXSprite*>(node);
    towel->setEnabled(false, true);
    if (pl::ParticleSystem* particle = towelParticle()) {
        particle->stopSystem();
    }
    HVActionHelper::restoreNodeToSavedProperty(towel, 0.5f, [this, towel] {
        towel->setEnabled(true, true);
        HVActionHelper::playSuspenAction(towel);
        scheduleOnce([this](float dt) { showTowelTip(dt); }, 1.5f, TOWEL_TIP_KEY);
    });
}

// --- Anklets and polish

void P009_002::showNailUI() {
    if (!nailScroll) {
        return;
    }
    nailScroll->show(true, 2);
    // Remembered for onSnapshotClosed, which would otherwise bring up a menu that has not been
    // earned yet.
    menuShown = true;
    SpaSteps::playLater("Common:002", 2);
    HVUtils::playVoice("P009:008", 3, 0);
    nailScroll->onItemClicked = [this](KXSprite* item, KXTouchEvent*) {
        dealNailItemClicked(item);
    };
    // Dropping an item counts as a click on it; the scroll has to be resumed as well after a drag.
    nailScroll->onItemDragEnded = [this](KXSprite* item, KXTouchEvent*) {
        dealNailItemClicked(item);
        nailScroll->resumeScroll(item);
    };
}

// The selection is kept by the item's parent frame, not by the item. No frame counts as not
// selected, which the callers treat as taking the decoration off.
bool P009_002::isFrameSelected(KXSprite* item) {
    KXBase* frame = KXBase::convertToKXBase(item->getParent());
    return frame && frame->isSelected();
}

// Only selecting adds to a count; taking something off neither adds nor subtracts, and choosing
// the same item again counts again.
void P009_002::dealNailItemClicked(KXSprite* item) {
    if (!item) {
        return;
    }
    if (item->getUserString() == ANKLET_CATEGORY) {
        if (isFrameSelected(item)) {
            ++ankletCount;
        }
        addDeco(item);
    } else {
        // 0 means bare nails to changeToeNail, so an unselected item removes the polish.
        int number = isFrameSelected(item) ? int(item->getUserTag()) : 0;
        changeToeNail(number);
        if (number > 0) {
            ++nailCount;
        }
    }
    // Both counts must pass 2: three anklets and two polishes are not enough, and the third polish
    // lights the star.
    if (starProgressBar && nailCount > CHOICES_FOR_STAR && ankletCount > CHOICES_FOR_STAR) {
        starProgressBar->lightStar(true, true);
    }
    // The next button comes with the first choice; the third star is not needed to go on.
    showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
}

// Left and right anklets change together, and each picture is written over the same attachment, so
// a new one replaces the last. Number 7 gives 007_jsl.png and 007_jsr.png. Taking an anklet off
// writes the 000 pictures and returns before voice, sound and sparkles.
void P009_002::addDeco(KXSprite* item) {
    if (!isFrameSelected(item)) {
        SpaSteps::putPicture(leg, LEFT_ANKLET_SLOT, LEFT_ANKLET_ATTACHMENT,
                             "game/03_minigame/p009/anklet/jsl/clothes000.png");
        SpaSteps::putPicture(leg, RIGHT_ANKLET_SLOT, RIGHT_ANKLET_ATTACHMENT,
                             "game/03_minigame/p009/anklet/jsr/clothes000.png");
        return;
    }
    int number = int(item->getUserTag());
    SpaSteps::putPicture(
        leg, LEFT_ANKLET_SLOT, LEFT_ANKLET_ATTACHMENT,
        SpaSteps::numbered("game/03_minigame/p009/anklet/jsl/%03i_jsl.png", number));
    SpaSteps::putPicture(
        leg, RIGHT_ANKLET_SLOT, RIGHT_ANKLET_ATTACHMENT,
        SpaSteps::numbered("game/03_minigame/p009/anklet/jsr/%03i_jsr.png", number));
    if (ankletVoicePending) {
        // The flag is cleared only when the voice really played, so a refused one is tried again
        // with the next anklet.
        ankletVoicePending = !HVUtils::playVoice("P009:007", 0, 0);
    }
    Common::sound.play("P007:019");
    playParticleAtBone("particles/leg.plist", "bone2");
    playParticleAtBone("particles/leg.plist", "youjiao6");
    playLegAnimation();
}

// Writes ten slots, five toes on two feet, with one picture per toe for both feet: number 12 on
// toe 3 gives zj03/012_zj03.png. Sparkles and sound come only with a polish, but the foot is asked
// to react even for 0, and so during initStep too.
void P009_002::changeToeNail(int number) {
    for (int toe = 1; toe <= SpaSteps::TOE_COUNT; ++toe) {
        std::string picture = SpaSteps::NO_PICTURE;
        if (number != 0) {
            char file[96];
            std::snprintf(file, sizeof(file), "game/03_minigame/p009/nail/zj%02i/%03i_zj%02i.png",
                          toe, number, toe);
            picture = file;
        }
        for (const std::string& slot : {SpaSteps::leftToenail(toe), SpaSteps::rightToenail(toe)}) {
            SpaSteps::putPicture(leg, slot, nullptr, picture);
            if (number != 0) {
                KXUtils::playParticle("particles/nail.plist", this, PARTICLE_Z, true, false,
                                      convertToNodeSpace(leg->getSlotWorldPosition(slot.c_str())),
                                      1, 0);
            }
        }
    }
    if (number != 0) {
        Common::sound.play("P007:019");
    }
    playLegAnimation();
}

// --- The foot

void P009_002::playParticleAtBone(const char* particle, const char* bone) {
    // The bone's position is read once, so the effect stays where it began even if the foot moves
    // on.
    KXUtils::playParticle(particle, this, PARTICLE_Z, true, false,
                          convertToNodeSpace(leg->getBoneWorldPosition(bone)), 1, 0);
}

// --- The end and the snapshot

void P009_002::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    setEnabled(false, true);
    HVUtils::playParticle("complete.plist", this, PARTICLE_Z);
    Common::sound.play("Common:015");
    // Without a star bar the result is one star, the same as the bar shows from the start.
    showStarDialog(starProgressBar ? starProgressBar->getLitCount() : 1, 2);
}

// What is hidden here is shown again in onSnapshotClosed, so a new piece of interface needs a line
// in both.
void P009_002::onSnapshotBefore() {
    SpaScene::onSnapshotBefore();
    if (nailScroll) {
        nailScroll->hide(false, true, 0);
    }
    if (starProgressBar) {
        starProgressBar->hide(false);
    }
    if (starBar) {
        starBar->hide(false);
    }
}

void P009_002::onSnapshotClosed() {
    SpaScene::onSnapshotClosed();
    // The menu comes back only once it has been offered.
    if (nailScroll && menuShown) {
        nailScroll->show(false, 0);
    }
    if (starProgressBar) {
        starProgressBar->show(false, 0, false);
    }
    if (starBar) {
        starBar->show(true, 0);
    }
}
