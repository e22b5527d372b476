/*
 * Runs the husk peeling as a sequence driven by zoneIndex. The init method collects the cob, the
 * zones and the arrow; once the NPC has finished talking, startPeeling shows the cob and, half a
 * second later, the arrow, and attaches the touch listener. A stroke that counts plays the peel
 * animation of the current zone and calls changeArrow, which moves the arrow on or, after the last
 * zone, calls endGame to stop input and change scene.
 */
#include "games/cooking/popcorn/P007.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/OVToolbar.h"
#include "games/GamesLog.h"
#include "games/cooking/popcorn/SceneTouchListener.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Touch.h"
#include "platform/render/Image.h"

#include <cstdio>

PLoader p007Entry(GameNumber(7), P007::createSceneNode, P007::asyncLoadSceneResource);

namespace {

const GameNumber POPCORN_MACHINE = GameNumber(18);
// The bounce of the arrow runs until the arrow moves on.
constexpr int BOUNCE_FOREVER = 999999;

std::string threeDigits(int number) {
    char name[16];
    std::snprintf(name, sizeof(name), "%03d", number);
    return name;
}

} // namespace

pl::Node* P007::createSceneNode(void* data) {
    return finishSceneNode(new P007(), data);
}

void P007::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
    preloadNPCTalkingSkeletonResource(GameNumber(7));
}

P007::~P007() {
    zones.clear();
}

bool P007::init() {
    if (!PBase::init()) {
        return false;
    }
    initSceneJson(LAYOUT_FILE);
    if (!GAMES_CHECK(sceneLayout, "the peeling layout did not load")) {
        return false;
    }
    initObjects();
    starBar = StarBar::create(this, 1);
    starProgressBar = StarProgressBar::create(this, eDirectionLeft);
    return GAMES_CHECK(cornSkeleton && arrow && zones.size() == ZONE_COUNT && starProgressBar,
                       "the peeling layout lacks the corn, its zones or the arrow");
}

void P007::initObjects() {
    initCorn();
    initArrow();
    for (const char* name : {"OVSpine_1", "OVSpine_1_0"}) {
        if (pl::Node* scenery = sceneLayout->getSubNode(name)) {
            scenery->setVisible(false);
        }
    }
}

void P007::initCorn() {
    cornSkeleton = sceneLayout->getSubSkeleton("corn");
    // A missing zone is skipped, which shortens the list; init and the entry check then refuse it,
    // so a list in use has zone "001" at index 0 and "005" at index 4.
    for (int number = 1; number <= ZONE_COUNT; ++number) {
        if (KXLayer* zone = sceneLayout->getSubLayer(threeDigits(number).c_str())) {
            zones.emplace_back(zone);
        }
    }
    if (cornSkeleton) {
        cornSkeleton->setVisible(false);
    }
}

void P007::initArrow() {
    arrow = sceneLayout->getSubSprite("arrow");
    if (arrow) {
        arrow->setVisible(false);
    }
}

void P007::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!cornSkeleton || !arrow || zones.size() != ZONE_COUNT || !starProgressBar) {
        return;
    }
    showNpcTalking([this] { startPeeling(); });
}

void P007::startPeeling() {
    showCommonButton(homeButton, 0.5f, eButtonActionTypeFlyIn);
    showCommonButton(cameraButton, 0.5f, eButtonActionTypeFlyIn);
    starProgressBar->show(true, 1.0f, false);
    cornSkeleton->setVisible(true);
    for (const char* name : {"OVSpine_1", "OVSpine_1_0"}) {
        if (pl::Node* scenery = sceneLayout->getSubNode(name)) {
            scenery->setVisible(true);
        }
    }
    // The listener comes only with the arrow, so strokes in the first half second peel nothing.
    HVUtils::delayExecuteWithNode(this, 0.5f, [this] {
        if (arrow) {
            arrow->setVisible(true);
            HVTipHelper::playBounceTip(arrow, BOUNCE_FOREVER, false);
            initTouchEvent();
        }
    });
    HVUtils::delayExecuteWithNode(this, 2.0f, [] { HVUtils::playVoice("P007:006", 0, 0); });
}

void P007::initTouchEvent() {
    if (touchListener) {
        return;
    }
    touchListener = SceneTouchListener::attach(this, this);
}

void P007::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    starProgressBar->setVisible(false);
    starBar->setVisible(false);
}

void P007::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    starProgressBar->setVisible(true);
    starBar->setVisible(true);
}

// --- The finger

bool P007::touchBegan(pl::Touch* touch, pl::Event*) {
    // The arrow becomes null when zoneIndex reaches 5, so this test also keeps the index used
    // below within zones.
    if (!arrow) {
        return false;
    }
    arrow->setVisible(false);
    touchPoint = touch->getLocation();
    KXLayer* zone = zones[std::size_t(zoneIndex)].get();
    pl::Vec2 inParent = zone->getParent()->convertToNodeSpace(touchPoint);
    touchCounts = zone->getBoundingBox().containsPoint(inParent);
    if (touchCounts) {
        Common::sound.play("P007:005");
    }
    // Claims the touch even when it missed the zone, so that touchEnded still comes and brings
    // back the arrow hidden above.
    return true;
}

// Any move of a finger that came down in the zone peels it: the stroke's direction is not
// looked at.
void P007::touchMoved(pl::Touch* touch, pl::Event* event) {
    if (!touchCounts) {
        return;
    }
    Common::sound.stop("P007:007");
    // Drops a peel sound still waiting from the stroke before, so it has to run before the new
    // sound is queued below.
    cornSkeleton->stopAllActions();
    cornSkeleton->playAnimation(("aniPeel" + threeDigits(zoneIndex + 1)).c_str(), false, 0);
    pl::Action* peelSound = pl::Sequence::create(
        pl::DelayTime::create(0.2f), pl::CallFunc::create([] { Common::sound.play("P007:007"); }));
    peelSound->setTag(TAG_PEEL_SOUND);
    cornSkeleton->runAction(peelSound);
    changeArrow();
    // Clears touchCounts at once, so later moves of the same stroke return early and one stroke
    // peels one zone. After the fifth zone the arrow is already null here, which touchEnded allows
    // for.
    touchEnded(touch, event);
}

void P007::touchEnded(pl::Touch*, pl::Event*) {
    touchCounts = false;
    if (arrow) {
        arrow->setVisible(true);
    }
}

void P007::touchCancelled(pl::Touch*, pl::Event*) {}

// Peeling the first zone takes zoneIndex from 0 to 1 and the arrow to the x of zone "002"; its
// height is not changed here. The fifth peel makes the index 5, so the arrow is removed and its
// pointer cleared before the ending starts.
void P007::changeArrow() {
    ++zoneIndex;
    if (zoneIndex >= ZONE_COUNT) {
        arrow->removeFromParent();
        arrow = nullptr;
        endGame();
        return;
    }
    arrow->setVisible(true);
    arrow->setPositionX(zones[std::size_t(zoneIndex)]->getPositionX());
    HVTipHelper::playBounceTip(arrow, BOUNCE_FOREVER, false);
}

// Input goes off first. The times then run from the last peel: particles and sound at 1.5 s, the
// change of scene at 3.5 s, which leaves the effect 2 s.
void P007::endGame() {
    setEnabled(false, true);
    SceneTouchListener::detach(touchListener);
    // The step leaves by itself; a back key now would start a second change.
    OVToolbar::setBackKeyEnabled(false);
    sceneLayout->runAction(
        pl::Sequence::create(pl::DelayTime::create(1.5f), pl::CallFunc::create([this] {
                                 HVUtils::playParticle("particles/complete.plist", this, 200);
                                 Common::sound.play("Common:015");
                             })));
    starProgressBar->lightStar(true, true);
    HVUtils::delayExecuteWithNode(this, 3.5f, [] { Loading::gotoScene(POPCORN_MACHINE, nullptr); });
}

// Loads the picture file anew on each call that passes the bounds test. The y is turned round to
// get the row: in a picture 100 high, y = 1 reads row 99 and y = 100 reads row 0.
bool P007::isPixelAlphaZero(KXSprite* sprite, int x, int y) {
    if (!sprite) {
        return false;
    }
    const pl::Rect& rect = sprite->getTextureRect();
    pl::Vec2 point(float(x), rect.size.height - float(y));
    if (!pl::Rect(0, 0, rect.size.width, rect.size.height).containsPoint(point)) {
        return false;
    }
    pl::Image image;
    if (!image.initWithImageFile(sprite->getSpriteFileName())) {
        return false;
    }
    int row = image.getHeight() - y;
    if (x < 0 || x >= image.getWidth() || row < 0 || row >= image.getHeight()) {
        return false;
    }
    return image.getPixel(x, row).a > 0;
}
