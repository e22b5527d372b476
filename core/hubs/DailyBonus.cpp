/*
 * Runs a gift wheel from the check that a gift is due to the removal of its layer. The static
 * checks decide whether a wheel is built, and init draws the gift before the first touch, so the
 * spin only shows a result already fixed. Control then passes through callbacks: the drag handlers
 * turn the wheel, letGo spins it, receiveGift saves the gift and starts the flight, and the flight
 * closes the dialog, whose close callback ends in leave. The stage field tells the back key and
 * the unlock timer how far this has gone.
 */
#include "core/hubs/DailyBonus.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/hubs/ScreenPlaces.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "framework/widgets/OVToolbar.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Touch.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

struct Gift {
    const char* key;
    // 0 for a dress-up item.
    int stars;
    // The wheel's rotation in whole degrees, modulo 360, that shows the gift under the arrow.
    int stopRotation;
};

// The place in the table plus one is the gift's number and picks its picture, so the order must
// match the layout's names. The angles fall by 51 or 52 degrees per gift, a seventh of a turn:
// 158, 106, 55, 4, then 312 past zero.
const Gift GIFTS[DailyBonus::GIFT_COUNT] = {{"common_acc_7", 0, 158},  {"stars_5", 5, 106},
                                            {"common_wings_4", 0, 55}, {"common_mask_7", 0, 4},
                                            {"stars_10", 10, 312},     {"common_shoes_7", 0, 261},
                                            {"stars_15", 15, 209}};

const char* const STAR_CHANGE_EVENT = "star_change_notify";
const char* const FIRST_ROOM = "p001";

constexpr float WHEEL_LOCK_SECONDS = 1.5f;
constexpr float SPIN_SECONDS = 2;
// Five whole turns. It must stay a multiple of 360, or the wheel would come to rest beside the
// drawn gift.
constexpr float SPIN_TURNS_DEGREES = 1800;
constexpr float SPIN_TO_GIFT_SECONDS = 0.5f;
constexpr float FLIGHT_SECONDS = 0.5f;
constexpr float FLIGHT_PAUSE_SECONDS = 1;
// Equals FLIGHT_PAUSE_SECONDS plus FLIGHT_SECONDS, the time a picture still needs after telling
// the dialog to close. A shorter wait could remove the layer with a star picture still in the air.
constexpr float CLOSE_TO_LEAVE_SECONDS = 1.5f;
constexpr std::uint8_t WON_GIFT_OPACITY = 150;

const Gift& giftOf(int number) {
    return GIFTS[number - 1];
}

// Both marks count, because credit marks a star gift as got but a dress-up item only as waiting.
// Testing one mark alone would let the wheel draw a won gift again.
bool isWon(const Gift& gift) {
    return DataManager::isItemGetted(gift.key) || DataManager::isWaitItemGetted(gift.key);
}

std::string giftPictureName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "day%03i_gift", number);
    return name;
}

long today() {
    return std::atol(KXUtils::getSystemYMD().c_str());
}

// The node of that name nearest to `root` in the tree below it (breadth first), or null.
pl::Node* findNamed(pl::Node* root, const std::string& name) {
    // Starts from the children, so `root` itself is not tested. New children queue behind the
    // nodes already waiting, which lets a shallow match win.
    std::deque<pl::Node*> pending(root->getChildren().begin(), root->getChildren().end());
    while (!pending.empty()) {
        pl::Node* node = pending.front();
        pending.pop_front();
        if (node->getName() == name) {
            return node;
        }
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
    }
    return nullptr;
}

pl::ParticleSystem* playParticleAt(const char* name, pl::Node* parent, int z,
                                   const pl::Vec2& world) {
    pl::ParticleSystem* particle = HVUtils::playParticle(name, parent, z);
    if (particle) {
        particle->setPosition(parent->convertToNodeSpace(world));
    }
    return particle;
}

// The whole-degree rotation at which a wheel let go at `from` comes to rest on the gift: about
// five turns in the child's direction, then on to the gift's angle.
float spinEnd(float from, int stopRotation, bool clockwise) {
    // fmod drops whole turns already made and keeps the sign. Let go at 30, clockwise, for stop
    // 158: 30 + 128 + 1800 = 1958, five turns and 158. From -400 the difference 558 becomes 198,
    // and -400 + 198 + 1800 = 1598, four turns and 158.
    float toGift = std::fmod(float(stopRotation) - from, 360.0f);
    return std::round(from + toGift + (clockwise ? SPIN_TURNS_DEGREES : -SPIN_TURNS_DEGREES));
}

// The gift is saved as won, and its stars added, before anything of the hand-out is shown, so
// that nothing the child does afterwards can lose it.
void credit(const Gift& gift) {
    DataManager::setCurrentGiftDays(int(std::max(0L, DataManager::getGiftLastDays())) + 1);
    DataManager::setCurrentGiftDate();
    if (gift.stars > 0) {
        DataManager::addStars(gift.stars, false);
        DataManager::setItemGetted(gift.key);
    } else {
        DataManager::setItemWaitGet(gift.key, true);
    }
}

} // namespace

// --- The gift of the day

int DailyBonus::getGiftDay() {
    long received = std::max(0L, DataManager::getGiftLastDays());
    if (received >= GIFT_COUNT) {
        return 0;
    }
    long date = today();
    long last = DataManager::getGiftLastDate();
    // Only the sign of the difference counts, not its size: after ten days away one gift is due,
    // and its number follows the gifts received, not the days passed.
    if (date - last > 0) {
        return int(received + 1);
    }
    if (date != last) {
        DataManager::setCurrentGiftDate();
    }
    return 0;
}

std::string DailyBonus::getGiftName(int* number) {
    // Listing the open numbers first makes a single draw enough: with 1, 2 and 5 won the list is
    // 3, 4, 6, 7, and index 2 gives gift 6. An empty list must skip the draw.
    std::vector<int> left;
    for (int gift = 1; gift <= GIFT_COUNT; ++gift) {
        if (!isWon(giftOf(gift))) {
            left.push_back(gift);
        }
    }
    int drawn = left.empty() ? 0 : left[KXUtils::randomInt(int(left.size()))];
    if (number) {
        *number = drawn;
    }
    return drawn ? giftOf(drawn).key : "";
}

bool DailyBonus::isDailyBonusEnable() {
    // The length test means "a gift is left": the shortest key, "stars_5", has 7 characters, the
    // all-won answer none. The gift drawn here is thrown away; init makes the draw that counts.
    return getGiftDay() > 0 && getGiftName(nullptr).size() > 2;
}

DailyBonus* DailyBonus::showInNode(pl::Node* parent, StarBar* starBar) {
    if (!parent || !isDailyBonusEnable()) {
        return nullptr;
    }
    DailyBonus* wheel = pl::create<DailyBonus>(starBar);
    if (wheel) {
        parent->addChild(wheel, Z_ORDER);
    }
    return wheel;
}

int DailyBonus::getStopRotation(int number) {
    return giftOf(number).stopRotation;
}

// --- Building

DailyBonus::~DailyBonus() {
    pl::Director::getInstance().purgeCachedData();
}

bool DailyBonus::init(StarBar* bar) {
    if (!KXLayer::init()) {
        return false;
    }
    closingCallback = nullptr;
    starBar = bar;
    layout = KXLayerJson::create(LAYOUT_FILE);
    if (!layout || !layout->getSubSprite("bg")) {
        CORE_LOG(pl::LOG_WARN, "no wheel \"bg\" in %s", LAYOUT_FILE);
        return false;
    }
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    layout->setPosition(windowCentre());
    dialog = OVModalDialog::create(layout, true);
    if (!dialog) {
        return false;
    }
    // The wheel's own back key below replaces the dialog's: it must not close a spinning wheel.
    dialog->setKeyEscapeClose(false);
    dialog->setClickOutsideClose(false);
    addChild(dialog);
    if (OVToolbar* backKey = OVToolbar::createBackKey([this] { onBackKey(); })) {
        addChild(backKey);
    }
    if (KXSprite* arrow = layout->getSubSprite("arrow")) {
        arrow->setVisible(true);
        HVActionHelper::playBlinkForeverAction(arrow);
    }
    dialog->show(OVModalDialogAnimationTypeEase);

    // Drawn before touches are wired up, so letGo finds a valid number. init can be called without
    // showInNode's check, and giftOf has no entry for 0.
    giftKey = getGiftName(&giftNumber);
    if (giftNumber == 0) {
        CORE_LOG(pl::LOG_WARN, "every gift is won; no wheel");
        return false;
    }
    initTouchEvent();
    dialog->setOnDialogClose([this](OVModalDialog*) { onDialogClosed(); });
    refreshGiftState();
    return true;
}

void DailyBonus::refreshGiftState() {
    for (int gift = 1; gift <= GIFT_COUNT; ++gift) {
        KXSprite* picture = layout->getSubSprite(giftPictureName(gift).c_str());
        if (picture && isWon(giftOf(gift))) {
            HVUtils::setNodeGrayEffect(picture, true);
            picture->setOpacity(WON_GIFT_OPACITY);
        }
    }
}

KXSprite* DailyBonus::getWheel() const {
    return layout->getSubSprite("bg");
}

KXSprite* DailyBonus::giftPicture() const {
    return layout->getSubSprite(giftPictureName(giftNumber).c_str());
}

void DailyBonus::onEnterTransitionDidFinish() {
    KXLayer::onEnterTransitionDidFinish();
    Common::sound.play("Common:020");
    KXSprite* wheel = getWheel();
    // Locked for the first 1.5 seconds. The stage is tested when the time is up, because a wheel
    // already let go must stay locked.
    wheel->setEnabled(false, false);
    wheel->runActionDelay(WHEEL_LOCK_SECONDS, [this, wheel] {
        if (stage == Stage::Turnable) {
            wheel->setEnabled(true, false);
        }
    });
}

// --- Turning

void DailyBonus::initTouchEvent() {
    KXSprite* wheel = getWheel();
    wheel->setMoveAble(true);
    wheel->noClickMoveEffect();
    // Read once, after init has placed the layout. turnWith measures angles around this point, so
    // the wheel must rotate in place.
    wheelCentre = wheel->getPositionWorld();
    wheel->setOnTouchAble([this](pl::Node*, KXTouchEvent* event) { return beginTurn(event); });
    wheel->setOnWillMoveTo([this](pl::Node*, KXTouchEvent* event) {
        turnWith(event);
        return false;
    });
    wheel->setOnTouchEnded([this](pl::Node*, KXTouchEvent*) { letGo(); });
}

bool DailyBonus::beginTurn(KXTouchEvent* event) {
    lastTouch = event->touch->getLocation();
    // A tap without a drag keeps this value and so spins the wheel clockwise.
    turnedClockwise = true;
    if (KXSprite* arrow = layout->getSubSprite("arrow")) {
        arrow->stopActionByTag(HVActionHelper::TAG_BLINK_FOREVER);
        arrow->setVisible(false);
    }
    return true;
}

void DailyBonus::turnWith(KXTouchEvent* event) {
    pl::Vec2 location = event->touch->getLocation();
    pl::Vec2 before = lastTouch - wheelCentre;
    pl::Vec2 now = location - wheelCentre;
    lastTouch = location;
    // The shorter way round, so that crossing the half turn behind the centre keeps the sign.
    float degrees = std::remainder(
        KXUtils::radianToDegree(std::atan2(now.y, now.x) - std::atan2(before.y, before.x)), 360.0f);
    KXSprite* wheel = getWheel();
    // Touch angles grow counterclockwise and rotation clockwise, hence the minus. From 170 to -170
    // degrees the raw difference is -340, which remainder turns into 20, so the rotation drops by
    // 20.
    wheel->setRotation(wheel->getRotation() - degrees);
    // Smaller moves still turn the wheel but leave the direction alone, so a trembling finger at
    // the end of a swing cannot reverse the spin.
    if (std::fabs(degrees) > 0.1f) {
        turnedClockwise = degrees < 0;
    }
}

void DailyBonus::letGo() {
    stage = Stage::Spinning;
    KXSprite* wheel = getWheel();
    // Held by a counted reference because the sparkle hangs on the parent, not on the wheel, and
    // is used again when the spin ends.
    pl::RefPtr<pl::ParticleSystem> sparkle = playParticleAt(
        "wheel.plist", getParent(), getLocalZOrder() + 100, wheel->getPositionWorld());
    wheel->stopAllActions();
    wheel->setEnabled(false, false);
    Common::sound.play("Common:019");
    float from = wheel->getRotation();
    float end = spinEnd(from, getStopRotation(giftNumber), turnedClockwise);
    wheel->runAction(
        pl::Sequence::create(pl::EaseIn::create(pl::RotateBy::create(SPIN_SECONDS, end - from), 1),
                             pl::CallFunc::create([this, wheel, end, sparkle] {
                                 // Exactly the gift's angle, whatever the rounding of the turn on
                                 // the way.
                                 wheel->setRotation(end);
                                 stopSpin(sparkle.get());
                             }),
                             pl::DelayTime::create(SPIN_TO_GIFT_SECONDS),
                             pl::CallFunc::create([this] { receiveGift(); })));
}

void DailyBonus::stopSpin(pl::ParticleSystem* sparkle) {
    if (sparkle) {
        sparkle->stopSystem();
    }
    Common::sound.stop("Common:019");
    Common::sound.play("Common:018");
}

// --- Handing out

void DailyBonus::receiveGift() {
    stage = Stage::HandingOut;
    const Gift& gift = giftOf(giftNumber);
    credit(gift);
    KXSprite* picture = giftPicture();
    if (!picture) {
        CORE_LOG(pl::LOG_WARN, "no picture \"%s\" in %s", giftPictureName(giftNumber).c_str(),
                 LAYOUT_FILE);
        // The gift is already saved, so a missing picture only cuts the show short; leave still
        // follows the close.
        dialog->close(-1);
        return;
    }
    pictureTrail = HVUtils::playParticle("particles/iconfly.plist", picture, 200);
    // Taken out of the layout first, because the flight closes the dialog that shows the layout.
    // The trail is the picture's child and moves with it.
    HVUtils::reorderNodeToOtherParent(picture, this);
    playParticleAt("icon.plist", getParent(), 1000, picture->getPositionWorld());
    if (gift.stars > 0) {
        handOutStars(picture);
    } else {
        handOutItem(picture);
    }
}

pl::Vec2 DailyBonus::inParentOf(pl::Node* node, const pl::Vec2& world) {
    return node->getParent()->convertToNodeSpace(world);
}

void DailyBonus::handOutStars(KXSprite* picture) {
    pl::Vec2 star = windowCentre();
    if (starBar && starBar->getStarIcon()) {
        star = starBar->getStarIcon()->getPositionWorld();
    }
    // The picture is the wheel layer's child: it cannot outlive `this`.
    picture->runAction(pl::Sequence::create(
        pl::Spawn::create(pl::MoveTo::create(FLIGHT_SECONDS, inParentOf(picture, windowCentre())),
                          pl::ScaleTo::create(FLIGHT_SECONDS, 1),
                          pl::RotateTo::create(FLIGHT_SECONDS, 0)),
        pl::CallFunc::create([this] { dialog->close(-1); }),
        pl::DelayTime::create(FLIGHT_PAUSE_SECONDS),
        pl::Spawn::create(pl::MoveTo::create(FLIGHT_SECONDS, inParentOf(picture, star)),
                          pl::ScaleTo::create(FLIGHT_SECONDS, 0.5f)),
        pl::CallFunc::create([this] { showStarsArrived(); }), pl::FadeOut::create(0.2f),
        pl::DelayTime::create(FLIGHT_PAUSE_SECONDS)));
}

void DailyBonus::showStarsArrived() {
    // Both the landing picture and leave call this, at nearly the same moment; the first call
    // shows the arrival and the second does nothing.
    if (starsArrived) {
        return;
    }
    starsArrived = true;
    pl::Director::getInstance().getEventDispatcher()->dispatchCustomEvent(STAR_CHANGE_EVENT,
                                                                          nullptr);
    Common::sound.play("Common:022");
    if (starBar) {
        HVUtils::playParticle("particles/star.plist", starBar->getStarIcon(), 200);
    }
    if (pictureTrail) {
        pictureTrail->stopSystem();
    }
}

void DailyBonus::handOutItem(KXSprite* picture) {
    pl::Node* map = getParent();
    // The picture has to finish its flight after the wheel has left, so it moves to the wheel's
    // parent, one step in front of the wheel.
    HVUtils::reorderNodeToOtherParent(picture, map, getLocalZOrder() + 1);
    pl::Node* room = findNamed(map, FIRST_ROOM);
    pl::Vec2 target = room ? worldCentreOf(room) : windowCentre();
    pl::Vec2 centre = map->convertToNodeSpace(windowCentre());
    pl::Vec2 landing = map->convertToNodeSpace(target);

    if (pl::ParticleSystem* trail =
            playParticleAt("iconfly.plist", map, 1000, picture->getPositionWorld())) {
        // These times repeat those of the picture's moves below, so that both travel together;
        // change them as a pair.
        trail->runAction(pl::Sequence::create(
            pl::MoveTo::create(FLIGHT_SECONDS, centre), pl::DelayTime::create(FLIGHT_PAUSE_SECONDS),
            pl::MoveTo::create(FLIGHT_SECONDS, landing),
            pl::CallFunc::create([trail] { trail->stopSystem(); })));
    }
    // The picture now belongs to the map and may land after the wheel has gone: its steps hold
    // what they use.
    pl::RefPtr<OVModalDialog> closing = dialog;
    // Keep `this` out of these steps: the wheel leaves 1.5 seconds after the dialog's close is
    // reported, about when the picture lands.
    picture->runAction(
        pl::Sequence::create(pl::Spawn::create(pl::MoveTo::create(FLIGHT_SECONDS, centre),
                                               pl::ScaleTo::create(FLIGHT_SECONDS, 1),
                                               pl::RotateTo::create(FLIGHT_SECONDS, 0)),
                             pl::CallFunc::create([closing] { closing->close(-1); }),
                             pl::DelayTime::create(FLIGHT_PAUSE_SECONDS),
                             pl::CallFunc::create([] { Common::sound.play("Common:003"); }),
                             pl::Spawn::create(pl::MoveTo::create(FLIGHT_SECONDS, landing),
                                               pl::ScaleTo::create(FLIGHT_SECONDS, 0),
                                               pl::RotateBy::create(FLIGHT_SECONDS, 720)),
                             pl::CallFunc::create([map, target] {
                                 playParticleAt("particles/room.plist", map, 200, target);
                                 Common::sound.play("Common:007");
                                 if (KXBase* touches = KXBase::convertToKXBase(map)) {
                                     touches->setEnabled(true, true);
                                 }
                             }),
                             pl::RemoveSelf::create()));
}

// --- Closing

void DailyBonus::onBackKey() {
    // Closing before the release credits nothing, so today's gift stays due.
    if (stage == Stage::Turnable) {
        dialog->close(-1);
    }
}

void DailyBonus::onDialogClosed() {
    HVUtils::playParticle("particles/disappear.plist", getParent(), 200);
    runAction(pl::Sequence::create(pl::DelayTime::create(CLOSE_TO_LEAVE_SECONDS),
                                   pl::CallFunc::create([this] { leave(); })));
}

void DailyBonus::leave() {
    // Covers a star picture that has not landed yet or was missing from the layout, since removing
    // the layer ends its flight.
    if (stage == Stage::HandingOut && giftOf(giftNumber).stars > 0) {
        showStarsArrived();
    }
    // The callback may drop the wheel and the removal ends the parent's hold, so this reference
    // keeps the object alive until the method returns.
    pl::RefPtr<DailyBonus> keep = this;
    if (closingCallback) {
        std::function<void()> callback = closingCallback;
        callback();
    }
    removeFromParentAndCleanup(true);
}
