/*
 * Runs a slicing game in three phases: a hint dialog, the play, and a timed exit. Closing the
 * hint, by the button or by its timer, leads to startGame(), which turns on the frame updates and
 * the touches together. From then on update() throws kernels and drops the fallen ones, while
 * touchMoved() hits those under the finger and changes progress. The list corns ties the two
 * together: a hit kernel is only moved below the screen, and the frame update removes it later.
 * Passing 99 calls endGame(), which stops both and schedules the next scene.
 */
#include "games/cooking/popcorn/P007Popcorn003.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "framework/widgets/OVToolbar.h"
#include "games/GamesLog.h"
#include "games/cooking/popcorn/CornSprite.h"
#include "games/cooking/popcorn/SceneTouchListener.h"
#include "platform/engine/Actions.h"
#include "platform/engine/MoveActions.h"
#include "platform/engine/Touch.h"
#include "platform/render/MotionStreak.h"
#include "platform/render/ProgressTimer.h"
#include "platform/skeleton/Animation.h"

#include <algorithm>

// The number matches getGameNumber() and is also the target the previous step passes to
// Loading::gotoScene().
PLoader p007Popcorn003Entry(GameNumber(19), P007Popcorn003::createSceneNode,
                            P007Popcorn003::asyncLoadSceneResource);

namespace {

const GameNumber POPCORN_CUP = GameNumber(20);
const char* const LEFT_HALF = "game/03_minigame/p007/corn002.png";
const char* const RIGHT_HALF = "game/03_minigame/p007/corn003.png";
const char* const BAR_BACKGROUND = "game/03_minigame/p007/barbg.png";
const char* const BAR = "game/03_minigame/p007/bar.png";
const char* const STREAK = "game/03_minigame/p007/star.png";
const char* const FINGER_TIMELINE = "fingerTip";
// How many runs of the finger timeline the hint waits for a tap on its close button.
constexpr float HINT_RUNS = 4;
// The flight and the spin share this length, so they end together.
constexpr float THROW_SECONDS = 3;
// Where a hit kernel goes: below the screen, where the next frames take it away.
constexpr float OUT_OF_GAME_Y = -200;
// The dialog's order counts among the children of sceneLayout; the streak's counts among the
// children of the scene.
constexpr int DIALOG_Z = 1001;
constexpr int STREAK_Z = 500;
constexpr int HIT_PARTICLE_Z = 100;

// Lets one half drop in a curve and remove itself after 1 s. Both control points lie sideways at
// the starting height, so it drifts out first and then falls: from (400, 500) with -200 it bends
// through (200, 500) and ends at (200, -100). The halves are not in corns, so they can be neither
// sliced nor counted. A picture that does not load just leaves its half out.
void splitHalf(pl::Node* parent, const char* picture, const pl::Vec2& from, float rotation,
               float sideways) {
    pl::Sprite* half = pl::Sprite::create(picture);
    if (!half) {
        return;
    }
    half->setPosition(from);
    half->setRotation(rotation);
    parent->addChild(half);
    pl::BezierConfig fall;
    fall.controlPoint1 = pl::Vec2(from.x + sideways, from.y);
    fall.controlPoint2 = fall.controlPoint1;
    fall.endPosition = pl::Vec2(from.x + sideways, -100);
    half->runAction(
        pl::Sequence::create(pl::BezierTo::create(1.0f, fall), pl::RemoveSelf::create()));
}

} // namespace

pl::Node* P007Popcorn003::createSceneNode(void* data) {
    return finishSceneNode(new P007Popcorn003(), data);
}

void P007Popcorn003::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

bool P007Popcorn003::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    // The order of the test matters: initAllTool() reads sceneLayout and is skipped when that is
    // null.
    if (!GAMES_CHECK(sceneLayout, "the slicing layout did not load") || !initAllTool()) {
        return false;
    }
    starBar = StarBar::create(this, 1);
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    if (starProgressBar) {
        starProgressBar->lightToStar(1, false, false);
    }
    return starProgressBar != nullptr;
}

// The dialog and the bar are required and make init() fail; the streak is optional, so its result
// is not checked here.
bool P007Popcorn003::initAllTool() {
    if (!initDialogTip()) {
        return false;
    }
    initMotionStreak();
    return initProgress();
}

bool P007Popcorn003::initDialogTip() {
    KXLayer* hint = sceneLayout->getSubLayer("hint");
    closeButton = sceneLayout->getSubSprite("cancle");
    if (!GAMES_CHECK(hint && closeButton,
                     "the slicing layout lacks its hint or its close button")) {
        return false;
    }
    hintDialog = OVModalDialog::create(hint, true);
    if (!hintDialog) {
        return false;
    }
    // With these two ways out switched off, the close button and the timer in showDialogTip()
    // remain, and both go on to startGame().
    hintDialog->setClickOutsideClose(false);
    hintDialog->setKeyEscapeClose(false);
    sceneLayout->addChild(hintDialog, DIALOG_Z);
    initDialogTouchEvent();
    return true;
}

void P007Popcorn003::initDialogTouchEvent() {
    closeButton->setClickAble(true);
    closeButton->setOnClick([this](pl::Node*, KXTouchEvent*) {
        // Cleared first, so the timer from showDialogTip() finds the hint closed and does not
        // close it a second time.
        hintOpen = false;
        sceneLayout->stopAllAnimation();
        runAction(pl::Sequence::create(pl::DelayTime::create(0.5f),
                                       pl::CallFunc::create([this] { startGame(); })));
        hintDialog->close(-1);
        Common::sound.play("Common:close");
        // Disabled so that further taps cannot queue another start while the dialog closes.
        closeButton->setEnabled(false, true);
    });
}

void P007Popcorn003::initMotionStreak() {
    motionStreak = pl::MotionStreak::create(0.3f, 2, 20, pl::Color3B(50, 220, 255), STREAK);
    // Without its picture the game goes on with no streak; touchMoved() tests for null as well.
    if (motionStreak) {
        addChild(motionStreak, STREAK_Z);
    }
}

bool P007Popcorn003::initProgress() {
    KXSprite* bar = sceneLayout->getSubSprite("bar");
    KXSprite* barBackground = sceneLayout->getSubSprite("barbg");
    if (!GAMES_CHECK(bar && barBackground, "the slicing layout lacks the bar's places")) {
        return false;
    }
    // The layout's two sprites only mark the place. The real bar is built below, at the
    // background's position, under the same parent and with the same z order.
    bar->setVisible(false);
    barBackground->setVisible(false);
    progressLayer = KXLayer::create();
    progressLayer->setPosition(barBackground->getPosition());
    pl::Sprite* background = pl::Sprite::create(BAR_BACKGROUND);
    pl::Sprite* fill = pl::Sprite::create(BAR);
    progressTimer = fill ? pl::ProgressTimer::create(fill) : nullptr;
    if (!GAMES_CHECK(background && progressTimer, "the slicing bar's pictures did not load")) {
        return false;
    }
    progressLayer->addChild(background, 1);
    progressTimer->setType(pl::ProgressTimer::Type::BAR);
    // Filling from the left.
    progressTimer->setBarChangeRate(pl::Vec2(1, 0));
    // The change rate of 1 across and 0 in height lets only the width follow the percentage, and
    // the midpoint's x of 0 pins the left edge: at 30 the left 30 percent is visible.
    progressTimer->setMidpoint(pl::Vec2(0, 1));
    progressTimer->setPosition(background->getPosition());
    progressTimer->setPercentage(float(progress));
    progressLayer->addChild(progressTimer, 2);
    barBackground->getParent()->addChild(progressLayer, barBackground->getLocalZOrder());
    // Stays hidden until startGame() shows it.
    progressLayer->setVisible(false);
    return true;
}

// --- Entry and the hint

void P007Popcorn003::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // Any of these is null when init() failed, and the step then stays idle.
    if (!hintDialog || !progressTimer || !starProgressBar) {
        return;
    }
    HVUtils::delayExecuteWithNode(sceneLayout, 0.5f, [this] { showDialogTip(); });
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    starProgressBar->show(true, 1.0f, false);
}

void P007Popcorn003::showDialogTip() {
    hintDialog->show(2);
    Common::sound.play("Common:popup");
    HVUtils::playVoice("P007:012", 0, 0);
    sceneLayout->playAnimation(FINGER_TIMELINE, false, true, nullptr, nullptr);
    // A timeline of 2.5 s, for example, gives the child 10 s before the hint closes by itself.
    float runs = HINT_RUNS * sceneLayout->getAnimationDuration(FINGER_TIMELINE);
    HVUtils::delayExecuteWithNode(sceneLayout, runs, [this] {
        // The close button or the back key may have cleared the flag while this was waiting.
        if (hintOpen) {
            closeDialogTip();
        }
    });
}

// The hint closes by itself when the child has not closed it.
void P007Popcorn003::closeDialogTip() {
    hintOpen = false;
    sceneLayout->stopAllAnimation();
    // The same steps as the close button takes, with the start again 0.5 s after the dialog begins
    // to close.
    runAction(pl::Sequence::create(pl::CallFunc::create([this] {
                                       Common::sound.play("Common:close");
                                       hintDialog->close(-1);
                                       closeButton->setEnabled(false, true);
                                   }),
                                   pl::DelayTime::create(0.5f),
                                   pl::CallFunc::create([this] { startGame(); })));
}

void P007Popcorn003::vmBackClicked() {
    PBase::vmBackClicked();
    // Keeps the pending hint timer from closing the dialog and starting the game after the back
    // key.
    hintOpen = false;
}

// --- Play

void P007Popcorn003::startGame() {
    // Guards against a second start, which would attach a second touch listener, and against a
    // start after the end.
    if (playing || ended) {
        return;
    }
    playing = true;
    scheduleUpdate();
    progressLayer->setVisible(true);
    initSceneTouch();
}

void P007Popcorn003::initSceneTouch() {
    touchListener = SceneTouchListener::attach(this, this);
}

void P007Popcorn003::update(float dt) {
    // The right-hand throw fires on the one frame that crosses 0.8 s: 0.79 before and 0.81 after
    // throws, 0.81 and 0.83 does not. The left-hand throw comes past 1.5 s and restarts the cycle
    // at 0, dropping the overshoot. The first kernel of a game therefore comes from the right.
    float before = cycleTime;
    cycleTime += dt;
    if (cycleTime > CYCLE_SECONDS) {
        throwCornLeft();
        cycleTime = 0;
    }
    if (before <= RIGHT_THROW_AT && cycleTime > RIGHT_THROW_AT) {
        throwCornRight();
    }
    checkRemove();
}

void P007Popcorn003::throwCornLeft() {
    // On a screen 1280 wide a random 50 gives 640 + 50 - 300 = 390; throwCornRight() mirrors the
    // formula and gives 890.
    throwCorn(winSize.width * 0.5f + float(KXUtils::randomInt(200)) - 300);
}

void P007Popcorn003::throwCornRight() {
    throwCorn(winSize.width * 0.5f - float(KXUtils::randomInt(200)) + 300);
}

void P007Popcorn003::throwCorn(float startX) {
    CornSprite* corn = CornSprite::create();
    if (!corn) {
        return;
    }
    corn->setPosition(startX, visibleOrigin.y + 50);
    addChild(corn);
    float top = winSize.height * 0.5f + float(KXUtils::randomInt(100)) + 300;
    // The Bezier is relative to the start, so this is a distance, not a place. With an origin of
    // 0, a width of 1280 and a start of 390 it is 500, and the kernel lands at 890, the mirrored
    // x.
    float across = visibleOrigin.x + winSize.width - 2 * startX;
    pl::BezierConfig flight;
    flight.controlPoint1 = pl::Vec2(visibleOrigin.x, top);
    flight.controlPoint2 = pl::Vec2(across, top);
    // The fall ends 200 below the starting offset: with an origin of 0 the kernel goes from y 50
    // to -150, which is under GONE_BELOW, so a missed kernel is also removed by checkRemove().
    flight.endPosition = pl::Vec2(across, visibleOrigin.y - 200);
    corn->runAction(
        pl::Spawn::create(pl::BezierBy::create(THROW_SECONDS, flight),
                          pl::RotateBy::create(THROW_SECONDS, float(KXUtils::randomInt(360)))));
    corns.emplace_back(corn);
}

// One kernel a frame at most leaves the game once it has fallen out of the screen.
void P007Popcorn003::checkRemove() {
    auto gone = std::find_if(corns.begin(), corns.end(), [](const pl::RefPtr<CornSprite>& corn) {
        return corn->getPositionY() < GONE_BELOW;
    });
    if (gone == corns.end()) {
        return;
    }
    // Copied before the erase, which invalidates the iterator and drops the list's reference.
    pl::RefPtr<CornSprite> corn = *gone;
    corns.erase(gone);
    corn->removeFromParent();
}

bool P007Popcorn003::touchBegan(pl::Touch*, pl::Event*) {
    // Claiming the touch is what brings the moves that follow. The slicing happens in those, so a
    // tap without movement cuts nothing.
    return true;
}

void P007Popcorn003::touchMoved(pl::Touch* touch, pl::Event*) {
    HVUtils::playVoice("P007:020", 0, 0);
    pl::Vec2 location = touch->getLocation();
    if (motionStreak) {
        motionStreak->setPosition(location);
    }
    // A copy: an ending slice removes the listener, not the kernels, but the list is walked as
    // it stood when the finger moved.
    std::vector<pl::RefPtr<CornSprite>> underFinger;
    for (const pl::RefPtr<CornSprite>& corn : corns) {
        if (corn->getBoundingBox().containsPoint(location)) {
            underFinger.push_back(corn);
        }
    }
    for (const pl::RefPtr<CornSprite>& corn : underFinger) {
        // Counted before the type is looked at, so an exploded bomb still counts later passes of
        // the finger.
        corn->setAcrossNumber(corn->getAcrossNumber() + 1);
        if (corn->getCornType() == eCornBomb) {
            explodeBomb(corn.get());
        } else {
            sliceKernel(corn.get());
        }
    }
}

void P007Popcorn003::touchEnded(pl::Touch*, pl::Event*) {}

void P007Popcorn003::touchCancelled(pl::Touch*, pl::Event*) {}

void P007Popcorn003::explodeBomb(CornSprite* bomb) {
    // An exploded bomb keeps flying and may stay under the finger, so without this mark each
    // further move would take off another 20.
    if (bomb->getUserTag() == CornSprite::EXPLODED) {
        return;
    }
    Common::sound.play("P007:016");
    float boom = 0;
    if (KXSkeletonAnimation* skeleton = bomb->getBombSkeleton()) {
        skeleton->playAnimation("aniBoom", false, 0);
        const pl::Animation* animation = skeleton->getAnimation("aniBoom");
        boom = animation ? animation->getDuration() : 0;
    }
    bomb->setUserTag(CornSprite::EXPLODED);
    KXUtils::playParticle("particles/boom.plist", this, HIT_PARTICLE_Z, true, false,
                          bomb->getPosition(), 1, 0);
    // Never below zero: 50 becomes 30, but 10 becomes 0.
    progress = std::max(progress - PROGRESS_PER_BOMB, 0);
    showProgress();
    // Its flight goes on while it explodes.
    bomb->runAction(pl::Sequence::create(pl::DelayTime::create(boom), pl::CallFunc::create([bomb] {
                                             bomb->setPositionY(OUT_OF_GAME_Y);
                                             bomb->stopAllActions();
                                         })));
}

void P007Popcorn003::sliceKernel(CornSprite* kernel) {
    Common::sound.play("P007:021");
    // The halves and the particles start from the kernel's position, so both come before it is
    // moved away.
    decomposeCorn(kernel);
    progress += PROGRESS_PER_KERNEL;
    Common::sound.play("Common:032");
    KXUtils::playParticle("particles/slice002.plist", this, HIT_PARTICLE_Z, true, false,
                          kernel->getPosition(), 1, 0);
    showProgress();
    // Progress moves in tens, so the first value past 99 is 100: ten kernels without a bomb. One
    // move can slice several kernels, and the flag keeps those after the last needed one from
    // ending the game again.
    if (progress > 99 && !ended) {
        endGame();
    }
    // Out of the finger's reach at once, so a kernel scores a single time; checkRemove() takes it
    // off the list while updates run.
    kernel->setPositionY(OUT_OF_GAME_Y);
    kernel->stopAllActions();
}

void P007Popcorn003::decomposeCorn(CornSprite* kernel) {
    splitHalf(this, LEFT_HALF, kernel->getPosition(), kernel->getRotation(), -200);
    splitHalf(this, RIGHT_HALF, kernel->getPosition(), kernel->getRotation(), 200);
}

void P007Popcorn003::showProgress() {
    progressTimer->setPercentage(float(progress));
}

void P007Popcorn003::endGame() {
    // Set before anything else, so neither startGame() nor another slice can get in again.
    ended = true;
    playing = false;
    starProgressBar->lightStar(true, true);
    setEnabled(false, true);
    // The step leaves by itself; a back key now would start a second change.
    OVToolbar::setBackKeyEnabled(false);
    HVUtils::playParticle("particles/complete.plist", this, 200);
    // No more throws or removals from here; kernels already in the air finish their flight as
    // actions.
    unscheduleUpdate();
    SceneTouchListener::detach(touchListener);
    HVUtils::delayExecuteWithNode(this, 2.0f, [] { Loading::gotoScene(POPCORN_CUP, nullptr); });
}

// --- Snapshot

void P007Popcorn003::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // The two star bars are left out of the snapshot; the slicing bar is not touched here.
    starProgressBar->setVisible(false);
    starBar->setVisible(false);
}

void P007Popcorn003::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    starProgressBar->setVisible(true);
    starBar->setVisible(true);
}
