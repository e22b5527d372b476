/*
 * Builds hints as engine action sequences on nodes under or beside the ones the caller passes. The
 * finger hints get their sprite from `finger`, which finds it by name or makes it, set its
 * starting state and then start a sequence; the stop functions look up the same names and fade
 * what they find. Drag, point, bounce and repeat-fade runs go through HVActionHelper::runTagged,
 * so a second call replaces the first. The rings use a sprite, a copy kept in its user object and
 * a carrier child that keeps time. Outside the nodes, only the bounce sound flag and the pinch
 * register outlast a call.
 */
#include "core/helpers/HVTipHelper.h"

#include "core/components/Model.h"
#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/NodeHome.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Z-orders among the parent's children: a tapping or blinking finger lies above a dragging one,
// and that lies above the pinch.
const int DRAG_Z = 3000;
const int POINT_Z = 10000;
const int PINCH_Z = 100;
const float FADE_AWAY = 0.2f;

// One row of the table below. The finger rests at the target plus `offset`, in the parent's units,
// and each tap covers half of that offset.
struct PointDirection {
    float rotation;
    pl::Vec2 offset;
};

// By `_eDirection`: where the finger comes from and how it is turned.
const PointDirection POINT_DIRECTIONS[] = {
    {90, {-16, 0}}, {-90, {16, 0}}, {180, {0, 16}}, {0, {0, -16}}, {-135, {16, 16}}};
// Must equal the number of rows above: it guards the table index and drives the loop that stops
// every direction's finger.
const int POINT_DIRECTION_COUNT = 5;

// Flipped by each round of a bounce tip; the sound plays on every second round.
bool bounceSoundToggle = false;

// Gives each direction its own child name, so direction 2 becomes "finger_point_tip_2". Fingers of
// different directions can therefore stand under one parent at once, and the stop function can
// rebuild each name.
std::string pointTipName(int direction) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s_%i", HVTipHelper::POINT_TIP, direction);
    return name;
}

// The parent's finger of that name, made on first use.
KXSprite* finger(pl::Node* parent, const std::string& name, int z, const pl::Vec2* position) {
    if (!parent) {
        return nullptr;
    }
    // Only direct children are searched. A child of that name with another type yields null after
    // the check, and no second child is made under the name.
    if (pl::Node* found = parent->getChildByName(name)) {
        auto* existing = dynamic_cast<KXSprite*>(found);
        CORE_CHECK(existing, "%s is not a finger", name.c_str());
        return existing;
    }
    KXSprite* made = KXSprite::create(HVTipHelper::FINGER_FILE, true);
    if (!made) {
        CORE_LOG(pl::LOG_WARN, "no finger picture %s", HVTipHelper::FINGER_FILE);
        return nullptr;
    }
    // Position and rotation both refer to the point 30% across the picture at its top edge, so
    // turning the finger keeps that point in place.
    made->setAnchorPoint(pl::Vec2(0.3f, 1));
    if (position) {
        made->setPosition(*position);
    }
    parent->addChild(made, z, name);
    return made;
}

// Takes null so that callers can pass a failed lookup straight in. Stopping all actions first also
// drops a run still waiting for its delay, which would otherwise bring the finger back. The node
// stays in its parent for reuse.
void fadeAway(pl::Node* node, float seconds, std::uint8_t opacity) {
    if (node) {
        node->stopAllActions();
        node->runAction(pl::FadeTo::create(seconds, opacity));
    }
}

} // namespace

std::map<int, int>& HVTipHelper::pinchTipRegister() {
    static std::map<int, int> shown;
    return shown;
}

// --- Fingers

KXSprite* HVTipHelper::playFingerDragTip(pl::Node* parent, const pl::Vec2& start,
                                         const pl::Vec2& end, float delay, int times,
                                         const std::function<void()>& callback, float strokeTime) {
    KXSprite* tip = finger(parent, DRAG_TIP, DRAG_Z, nullptr);
    if (!tip) {
        return nullptr;
    }
    tip->stopAllActionsByTag(TAG_DRAG);
    pl::Vec2 along = end - start;
    // A mostly vertical stroke turns the finger by -90, while a horizontal or exactly diagonal one
    // leaves it at 0. From (0, 0) to (300, 400) it turns, because 400 is more than 300.
    tip->setRotation(std::fabs(along.y) > std::fabs(along.x) ? -90 : 0);
    tip->setPosition(start);
    // Transparent from here on, so the finger is not seen during the delay; each stroke fades it
    // in and out itself.
    tip->setOpacity(0);
    // A stroke of length 500 would take 2 s at this speed and is cut to 1.5 s; one of length 200
    // takes 0.8 s.
    float stroke = strokeTime != 0 ? strokeTime : std::min(along.length() / 250, 1.5f);
    // Makes new action objects at each call, so the two strokes of a round share none. Place puts
    // the finger back at `start` only after the fade-out, which hides the jump.
    auto strokeOnce = [&] {
        return pl::Sequence::create(pl::FadeIn::create(0.1f), pl::MoveTo::create(stroke, end),
                                    pl::FadeOut::create(0.1f), pl::Place::create(start));
    };
    // The callback is captured by copy because it runs long after the caller's reference may be
    // gone. With 1.5 s strokes a round lasts 1.7 + 0.3 + 1.7 + 5 = 8.7 s.
    auto* round = pl::Sequence::create(pl::CallFunc::create([callback] {
                                           if (callback) {
                                               callback();
                                           }
                                       }),
                                       strokeOnce(), pl::DelayTime::create(0.3f), strokeOnce(),
                                       pl::DelayTime::create(5));
    // The wait is part of the tagged run, so a new hint or a stop also drops one not started.
    pl::FiniteTimeAction* rounds = HVActionHelper::repeated(round, times);
    // With no rounds to run, the null action still ends the previous run, and the caller gets a
    // transparent finger at `start`.
    HVActionHelper::runTagged(tip, TAG_DRAG,
                              rounds ? pl::Sequence::create(pl::DelayTime::create(delay), rounds)
                                     : nullptr);
    return tip;
}

void HVTipHelper::stopFingerDragTip(pl::Node* parent) {
    fadeAway(parent ? parent->getChildByName(DRAG_TIP) : nullptr, FADE_AWAY, 0);
}

KXSprite* HVTipHelper::playFingerPointTip(pl::Node* parent, _eDirection direction,
                                          const pl::Vec2& point, float delay, float gap,
                                          int times) {
    // The direction indexes the table directly, so a value outside it must be turned away before
    // the row is read.
    if (!CORE_CHECK(direction >= 0 && direction < POINT_DIRECTION_COUNT, "no direction %i",
                    int(direction))) {
        return nullptr;
    }
    KXSprite* tip = finger(parent, pointTipName(direction), POINT_Z, nullptr);
    if (!tip) {
        return nullptr;
    }
    tip->setScale(1);
    tip->stopAllActionsByTag(TAG_POINT);
    const PointDirection& from = POINT_DIRECTIONS[direction];
    // Converted once, at the call. The finger then keeps its spot within the parent, even if the
    // parent moves later.
    pl::Vec2 target = parent->convertToNodeSpace(point);
    tip->setRotation(from.rotation);
    tip->setPosition(target + from.offset);
    // Saved after placing and before the opacity drops to 0, so the home position is the resting
    // place beside the target, not a point halfway through a tap.
    tip->saveCurrentProperties();
    tip->setOpacity(0);
    std::vector<pl::FiniteTimeAction*> steps{pl::FadeIn::create(0.1f)};
    // Each tap goes to half the offset and back, so the finger stops short of the target. With
    // target (100, 200) and offset (-16, 0) it moves between (84, 200) and (92, 200). Four taps
    // and the two fades take 1.4 s, then `gap` follows.
    for (int tap = 0; tap < 4; ++tap) {
        steps.push_back(pl::MoveTo::create(0.15f, target + from.offset * 0.5f));
        steps.push_back(pl::MoveTo::create(0.15f, target + from.offset));
    }
    steps.push_back(pl::FadeOut::create(0.1f));
    steps.push_back(pl::DelayTime::create(gap));
    pl::FiniteTimeAction* rounds = HVActionHelper::repeated(pl::Sequence::create(steps), times);
    HVActionHelper::runTagged(tip, TAG_POINT,
                              rounds ? pl::Sequence::create(pl::DelayTime::create(delay), rounds)
                                     : nullptr);
    return tip;
}

void HVTipHelper::stopFingerPointTip(pl::Node* parent) {
    if (!parent) {
        return;
    }
    // The caller need not remember which directions it used: every possible name is tried, and
    // `fadeAway` ignores those without a finger.
    for (int direction = 0; direction < POINT_DIRECTION_COUNT; ++direction) {
        fadeAway(parent->getChildByName(pointTipName(direction)), FADE_AWAY, 0);
    }
}

KXSprite* HVTipHelper::playFingerTouchTip(pl::Node* parent, const pl::Vec2& position, float gap) {
    KXSprite* tip = finger(parent, TOUCH_TIP, POINT_Z, &position);
    if (!tip) {
        return nullptr;
    }
    // A finger faded away by its stop shows again, and only one blink runs at a time.
    tip->stopAllActions();
    tip->setOpacity(255);
    // Hide keeps the finger out of sight through the gap, and the next Blink shows it again. With
    // a gap of 1 s a cycle lasts 3 s, with four blinks in the first two.
    tip->runAction(pl::RepeatForever::create(pl::Sequence::create(
        pl::Blink::create(2, 4), pl::Hide::create(), pl::DelayTime::create(gap))));
    return tip;
}

void HVTipHelper::stopFingerTouchTip(pl::Node* parent) {
    fadeAway(parent ? parent->getChildByName(TOUCH_TIP) : nullptr, 0.15f, 0);
}

KXSkeletonAnimation* HVTipHelper::playFingerPinchTip(GameNumber game, pl::Node* parent,
                                                     const pl::Vec2& position, float) {
    if (!parent) {
        return nullptr;
    }
    // A game asked for the first time is entered here with 0, which counts as not shown.
    int& shown = pinchTipRegister()[game];
    if (shown == 1) {
        return nullptr;
    }
    shown = 1;
    auto* pinch = dynamic_cast<KXSkeletonAnimation*>(parent->getChildByName(PINCH_TIP));
    if (!pinch) {
        pinch = KXSkeletonAnimation::createWithFile(PINCH_SKELETON, 1);
        if (!pinch) {
            return nullptr;
        }
        parent->addChild(pinch, PINCH_Z, PINCH_TIP);
    }
    pinch->stopAllActions();
    pinch->setPosition(position);
    pinch->setOpacity(0);
    // A pinch on a Model plays another animation and stays for six cycles instead of four. With a
    // cycle of 1.5 s that is 9 s, plus 0.15 s for each fade. The name is a string literal, so the
    // callback below may keep the bare pointer.
    bool onCharacter = dynamic_cast<Model*>(parent) != nullptr;
    const char* animation = onCharacter ? "aniTips2" : "aniTips";
    float shows = (onCharacter ? 6 : 4) * SkeletonDuration::of(pinch, animation);
    // The animation loops by itself and the delay decides when it ends. Both start together after
    // the fade-in, so the fade-out begins as the last counted cycle finishes.
    pinch->runAction(pl::Sequence::create(
        pl::FadeIn::create(0.15f),
        pl::CallFunc::create([pinch, animation] { pinch->playAnimation(animation, true, 0); }),
        pl::DelayTime::create(shows), pl::FadeOut::create(0.15f)));
    return pinch;
}

namespace {
// The constant exists for its initialiser, which registers the clearing at static initialisation.
// The register is a local static built on first use, so the order of static objects across source
// files does not matter to it.
const bool pinchMemoryReset = pl::ProcessReset::add(
    pl::ProcessReset::GAME, "pinch tips shown", [] { HVTipHelper::clearFingerPinchTipsState(); });
} // namespace

void HVTipHelper::clearFingerPinchTipsState() {
    pinchTipRegister().clear();
}

// --- Attention effects

void HVTipHelper::playBounceTip(pl::Node* node, int times, bool sound) {
    if (!node) {
        return;
    }
    // Bounces are measured from the home scale, not the current one, so a restart in the middle of
    // a bounce does not make the node grow.
    float s = NodeHome::of(node).scaleX;
    node->stopAllActionsByTag(TAG_BOUNCE_TIP);
    // Each start begins with a silent round: round 1 only flips the flag, round 2 plays and flips
    // it back. A round lasts 3 × 0.3 + 1.5 = 2.4 s, so four rounds sound at 2.4 s and 7.2 s. All
    // bounce tips share this one flag.
    bounceSoundToggle = false;
    std::vector<pl::FiniteTimeAction*> steps{pl::CallFunc::create([sound] {
        if (sound && bounceSoundToggle) {
            Common::sound.play("Common:001");
        }
        bounceSoundToggle = !bounceSoundToggle;
    })};
    for (int bounce = 0; bounce < 3; ++bounce) {
        steps.push_back(pl::ScaleTo::create(0.15f, 1.1f * s));
        steps.push_back(pl::ScaleTo::create(0.15f, s));
    }
    steps.push_back(pl::DelayTime::create(1.5f));
    HVActionHelper::runTagged(node, TAG_BOUNCE_TIP,
                              HVActionHelper::repeated(pl::Sequence::create(steps), times));
}

void HVTipHelper::playRepeatFadeTip(pl::Node* node, float delay) {
    if (!node) {
        return;
    }
    node->stopAllActionsByTag(TAG_REPEAT_FADE);
    // Visible but fully transparent, so a node that was hidden before can take part in the fade
    // and is still unseen during the delay.
    node->setVisible(true);
    node->setOpacity(0);
    auto* pulse = pl::RepeatForever::create(
        pl::Sequence::create(pl::FadeTo::create(1.5f, 255), pl::FadeTo::create(1.5f, 20)));
    HVActionHelper::runTagged(node, TAG_REPEAT_FADE,
                              pl::Sequence::create(pl::DelayTime::create(delay), pulse));
}

void HVTipHelper::stopPropertyTip(pl::Node* node, bool animate) {
    KXBase* base = KXBase::convertToKXBase(node);
    if (!base) {
        return;
    }
    // Running actions must end first, or they would go on changing the same properties while the
    // restores bring them back.
    node->stopAllActions();
    float seconds = animate ? 0.2f : 0;
    base->restoreSavedOpacity(seconds);
    base->restoreSavedPosition(seconds);
    base->restoreSavedScale(seconds);
    base->restoreSavedRotation(seconds);
}

void HVTipHelper::playMoveinScaleSupenTip(pl::Node* node, _eDirection side, float delay) {
    KXBase* base = KXBase::convertToKXBase(node);
    if (!base) {
        return;
    }
    node->stopAllActions();
    HVUtils::setNodeOutScreen(node, side);
    node->setVisible(false);
    // Read before the node is disabled, so a node that was already disabled is still disabled
    // after its entrance.
    bool wasEnabled = base->isEnabled();
    base->setEnabled(false, false);
    // With a delay of 1 s the node moves from 1 s to 1.5 s, springs until 2.1 s, takes touches
    // again then and starts hovering at 2.4 s. The hover never ends, so the last step starts it as
    // an action of its own.
    node->runAction(pl::Sequence::create(
        {pl::Show::create(), pl::DelayTime::create(delay),
         pl::CallFunc::create([] { Common::sound.play("Common:003"); }),
         pl::EaseBackOut::create(pl::MoveTo::create(0.5f, base->getSavedPosition())),
         pl::ScaleTo::create(0.15f, 0.9f), pl::ScaleTo::create(0.15f, 1.05f),
         pl::ScaleTo::create(0.15f, 0.95f), pl::ScaleTo::create(0.15f, 1),
         pl::CallFunc::create([base, wasEnabled] { base->setEnabled(wasEnabled, false); }),
         pl::DelayTime::create(0.3f),
         pl::CallFunc::create([node] { HVActionHelper::playSuspenAction(node); })}));
}

// --- Rings

void HVTipHelper::playCircleTip(KXSprite* sprite, float interval) {
    if (!sprite || !sprite->getParent()) {
        return;
    }
    // The timer runs on a child because `runCircleScaleAction` stops every action of the ring it
    // starts; on the sprite itself, the first ring would end the timer.
    pl::Node* carrier = sprite->getChildByName(CIRCLE_CARRIER);
    if (!carrier) {
        carrier = pl::Node::create();
        sprite->addChild(carrier, 0, CIRCLE_CARRIER);
    }
    // The user object remembers the copy between calls, so a second start reuses it instead of
    // adding another. The copy becomes a sibling one z-order above, hence the need for a parent.
    auto* copy = dynamic_cast<KXSprite*>(sprite->getUserObject());
    if (!copy) {
        copy = dynamic_cast<KXSprite*>(
            sprite->cloneToNode(sprite->getParent(), sprite->getLocalZOrder() + 1, false, false));
        if (!copy) {
            return;
        }
        sprite->setUserObject(copy);
    }
    // Both rings save the scale of 1.3, which every run reads back as its starting size.
    for (KXSprite* ring : {sprite, copy}) {
        ring->setVisible(false);
        ring->setScale(1.3f);
        ring->saveCurrentProperties();
    }
    sprite->setUserTag(0);
    std::vector<pl::FiniteTimeAction*> steps;
    // With an interval of 0.4 s the sprite rings at 0.4, 1.2 and 2.0 s and the copy at 0.8, 1.6
    // and 2.4 s; after 1.5 s more the cycle starts again at 3.9 s.
    for (int pair = 0; pair < 3; ++pair) {
        steps.push_back(pl::DelayTime::create(interval));
        steps.push_back(pl::CallFunc::create([sprite] {
            sprite->setUserTag(1);
            runCircleScaleAction(sprite);
        }));
        steps.push_back(pl::DelayTime::create(interval));
        steps.push_back(pl::CallFunc::create([copy] { runCircleScaleAction(copy); }));
    }
    steps.push_back(pl::DelayTime::create(1.5f));
    carrier->stopAllActions();
    carrier->runAction(pl::RepeatForever::create(pl::Sequence::create(steps)));
}

// Starts from the saved values, not the current ones, because the previous ring left the sprite
// tiny and faint. A ring takes 1.3 s in all, so a new one on the same sprite within that time cuts
// it short.
void HVTipHelper::runCircleScaleAction(KXSprite* sprite) {
    if (!sprite) {
        return;
    }
    sprite->stopAllActions();
    float scale = sprite->getSavedScale();
    float opacity = sprite->getSavedOpacity();
    sprite->setOpacity(0);
    sprite->setVisible(true);
    sprite->setScale(scale);
    // Shrinking and fading last 1.2 s side by side. From a saved scale of 1.3 the ring ends at
    // 0.013; from a saved opacity of 255 it rises to 178 and falls to 25.
    sprite->runAction(pl::Sequence::create(
        pl::DelayTime::create(0.1f),
        pl::Spawn::create(
            pl::ScaleTo::create(1.2f, 0.01f * scale),
            pl::Sequence::create(pl::FadeTo::create(0.3f, std::uint8_t(0.7f * opacity)),
                                 pl::FadeTo::create(0.9f, std::uint8_t(0.1f * opacity))))));
}

void HVTipHelper::stopCircleTip(KXSprite* sprite) {
    if (!sprite) {
        return;
    }
    // The timer goes first, so no new ring can start on the sprite or its copy while they are
    // being cleared.
    if (pl::Node* carrier = sprite->getChildByName(CIRCLE_CARRIER)) {
        carrier->stopAllActions();
        carrier->removeFromParent();
    }
    sprite->stopAllActions();
    // The user object is the only way to find the copy here, so the copy leaves its parent before
    // that slot is emptied.
    if (auto* copy = dynamic_cast<pl::Node*>(sprite->getUserObject())) {
        copy->removeFromParent();
    }
    sprite->setUserObject(nullptr);
    sprite->setVisible(false);
}
