/*
 * Gives nodes ready-made motions: bouncing, breathing, falling in, flying out, jumping, drifting.
 * A typical one reads the node's home pose, builds a sequence towards values derived from it, and
 * starts that under the motion's own tag. Starting a motion again therefore replaces its earlier
 * run, while motions with other tags go on beside it. Aiming at the home pose instead of the
 * present one keeps a cut-off motion from shifting the next. The scroll demo also shares a
 * register of the list names it has already played for.
 */
#include "core/helpers/HVActionHelper.h"

#include "core/flow/Common.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/NodeHome.h"
#include "core/helpers/ParabolaMove.h"
#include "framework/nodes/KXBase.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXScrollLayer.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Longer than two characters, which is what `playScrollBarDemoAction` tests to see that a list had
// its demo.
const char* const DEMOED = "demoed";

// Lets callers pass an empty callback: calling an empty `std::function` would throw, so it is
// tested when the action fires.
pl::FiniteTimeAction* callOptional(const HVActionHelper::Callback& callback) {
    return pl::CallFunc::create([callback] {
        if (callback) {
            callback();
        }
    });
}

// Does nothing for a node that is not a KXBase; such a node keeps its touch state during a motion.
void setFrameworkEnabled(pl::Node* node, bool enabled) {
    if (KXBase* base = KXBase::convertToKXBase(node)) {
        base->setEnabled(enabled, true);
    }
}

// The factors multiply the home scale: a home of 2 with a factor of 0.8 gives 1.6, and a factor of
// 1 brings the node home.
pl::FiniteTimeAction* scaleTo(float seconds, const NodeHome& home, float fx, float fy) {
    return pl::ScaleTo::create(seconds, home.scaleX * fx, home.scaleY * fy);
}

pl::FiniteTimeAction* moveToHome(float seconds, const NodeHome& home, float dy) {
    return pl::MoveTo::create(seconds, home.position + pl::Vec2(0, dy));
}

} // namespace

// The old run is stopped before the new one starts, since both carry the same tag. A null action
// just stops the motion.
void HVActionHelper::runTagged(pl::Node* node, int tag, pl::Action* action) {
    node->stopAllActionsByTag(tag);
    if (action) {
        action->setTag(tag);
        node->runAction(action);
    }
}

// -2 read unsigned is the engine's endless count.
pl::FiniteTimeAction* HVActionHelper::repeated(pl::FiniteTimeAction* body, int times) {
    // 0 gives null, so `runTagged` ends the motion and starts nothing; 3 plays the body three
    // times.
    return times == 0 ? nullptr : pl::Repeat::create(body, unsigned(times));
}

namespace {
// This initialiser hands over the closure alone; the register is built inside `scrollDemoRegister`
// when first asked for.
const bool demoMemoryReset =
    pl::ProcessReset::add(pl::ProcessReset::GAME, "scroll demos shown",
                          [] { HVActionHelper::scrollDemoRegister().clear(); });
} // namespace

std::map<std::string, std::string>& HVActionHelper::scrollDemoRegister() {
    static std::map<std::string, std::string> demoed;
    return demoed;
}

void HVActionHelper::playBounceAction(pl::Node* node, int times, bool sound) {
    if (!node) {
        return;
    }
    NodeHome home = NodeHome::of(node);
    // One round lasts 4 x 0.15 + 3 = 3.6 s. The sound call is part of the repeated body, so it
    // comes back with each round.
    auto* bounce = pl::Sequence::create(
        pl::CallFunc::create([sound] {
            if (sound) {
                Common::sound.play("Common:001");
            }
        }),
        scaleTo(0.15f, home, 0.8f, 0.8f), scaleTo(0.15f, home, 1.1f, 1.1f),
        scaleTo(0.15f, home, 0.9f, 0.9f), scaleTo(0.15f, home, 1, 1), pl::DelayTime::create(3));
    runTagged(node, TAG_BOUNCE, repeated(bounce, times));
}

void HVActionHelper::playBreathAction(pl::Node* node, bool alternate) {
    if (!node) {
        return;
    }
    NodeHome home = NodeHome::of(node);
    // With `alternate` the width shrinks while the height is full, then the height shrinks while
    // the width is full. Without it both shrink together and return together.
    pl::FiniteTimeAction* in = scaleTo(1, home, 0.95f, alternate ? 1 : 0.95f);
    pl::FiniteTimeAction* out = alternate ? scaleTo(1, home, 1, 0.95f) : scaleTo(1, home, 1, 1);
    runTagged(node, TAG_BREATH, pl::RepeatForever::create(pl::Sequence::create(in, out)));
}

void HVActionHelper::playSuspenAction(pl::Node* node) {
    if (!node) {
        return;
    }
    NodeHome home = NodeHome::of(node);
    // Both ends are absolute places, so the hover does not creep upwards however often it repeats.
    auto* hover = pl::Sequence::create(moveToHome(1, home, 15), moveToHome(1, home, 0));
    runTagged(node, TAG_SUSPEN, pl::RepeatForever::create(hover));
}

void HVActionHelper::playBlinkForeverAction(pl::Node* node) {
    if (!node) {
        return;
    }
    // Show comes first because the round before ended hidden. A round is 3 s with six blinks, then
    // 3 s out of sight.
    auto* blink = pl::Sequence::create(pl::Show::create(), pl::Blink::create(3, 6),
                                       pl::Hide::create(), pl::DelayTime::create(3));
    runTagged(node, TAG_BLINK_FOREVER, pl::RepeatForever::create(blink));
}

void HVActionHelper::playClockSwingAction(pl::Node* node, float period, int times) {
    if (!node) {
        return;
    }
    float home = NodeHome::of(node).rotation;
    // The middle leg covers 20 degrees and gets twice the time of the outer ones, which keeps the
    // speed even: a period of 2 s gives 10 degrees in 0.5 s, 20 in 1 s and 10 in 0.5 s.
    auto* swing = pl::Sequence::create(pl::RotateTo::create(0.25f * period, home + 10),
                                       pl::RotateTo::create(0.5f * period, home - 10),
                                       pl::RotateTo::create(0.25f * period, home));
    runTagged(node, TAG_CLOCK_SWING, repeated(swing, times));
}

void HVActionHelper::playScaleRotateInAction(pl::Node* node, float delay) {
    if (!node) {
        return;
    }
    // Scale 0 keeps the node out of sight during the delay. The scales here are absolute, not
    // multiples of the home scale, and the node ends at 1.
    node->setScale(0);
    node->setRotation(0);
    auto* spinIn = pl::Sequence::create(
        pl::DelayTime::create(delay),
        pl::Spawn::create(pl::ScaleTo::create(0.4f, 1.6f), pl::RotateBy::create(0.4f, 720)),
        pl::Spawn::create(pl::ScaleTo::create(0.2f, 1), pl::RotateBy::create(0.2f, 360)));
    runTagged(node, TAG_SCALE_ROTATE_IN, spinIn);
}

void HVActionHelper::moveRotateInAction(pl::Node* node, float duration, float delay) {
    if (!node) {
        return;
    }
    NodeHome home = NodeHome::of(node);
    // The caller sets the starting place and angle beforehand; the node glides home from there
    // while turning back by this angle. The last step sets exactly 0, so no rounding remains from
    // the relative turn.
    float turned = node->getRotation();
    auto* moveIn =
        pl::Sequence::create(pl::DelayTime::create(delay),
                             pl::Spawn::create(pl::MoveTo::create(duration, home.position),
                                               pl::RotateBy::create(duration, -turned)),
                             pl::CallFunc::create([node] { node->setRotation(0); }));
    runTagged(node, TAG_MOVE_ROTATE_IN, moveIn);
}

void HVActionHelper::playFallFromSkyAction(pl::Node* node, const pl::Vec2& target, float delay,
                                           const Callback& callback) {
    if (!node) {
        return;
    }
    // Done at once, before the delay, so that the node waits above the screen.
    HVUtils::setNodeOutScreen(node, eDirectionTop);
    node->setVisible(true);
    // Touches are off until the node has landed, 0.4 s after the delay. They come back before the
    // callback runs, so a callback that switches the node off again has the last word.
    setFrameworkEnabled(node, false);
    auto* fall = pl::Sequence::create(
        pl::DelayTime::create(delay), pl::EaseIn::create(pl::MoveTo::create(0.2f, target), 1),
        pl::EaseBounceOut::create(pl::MoveTo::create(0.1f, target + pl::Vec2(0, 50))),
        pl::EaseIn::create(pl::MoveTo::create(0.1f, target), 1),
        pl::CallFunc::create([node] { setFrameworkEnabled(node, true); }), callOptional(callback));
    runTagged(node, TAG_FALL_FROM_SKY, fall);
}

void HVActionHelper::playEaseMoveInScreenAction(pl::Node* node, _eDirection side,
                                                const pl::Vec2& target, float delay,
                                                const Callback& callback) {
    if (!node) {
        return;
    }
    // As in the fall from the sky, touches return before the callback.
    setFrameworkEnabled(node, false);
    HVUtils::setNodeOutScreen(node, side);
    auto* moveIn = pl::Sequence::create(
        pl::DelayTime::create(delay), pl::EaseBackOut::create(pl::MoveTo::create(0.5f, target)),
        pl::CallFunc::create([node] { setFrameworkEnabled(node, true); }), callOptional(callback));
    runTagged(node, TAG_EASE_MOVE_IN, moveIn);
}

void HVActionHelper::playEaseMoveOutScreenAction(pl::Node* node, _eDirection side, float delay,
                                                 const Callback& callback) {
    if (!node) {
        return;
    }
    // Placing it off screen is only the way to learn where that is: the node stays as it was.
    pl::Vec2 where = node->getPosition();
    bool visible = node->isVisible();
    std::uint8_t opacity = node->getOpacity();
    HVUtils::setNodeOutScreen(node, side);
    pl::Vec2 outside = node->getPosition();
    node->setPosition(where);
    node->setVisible(visible);
    node->setOpacity(opacity);
    // The move starts from wherever the node stands when the delay ends. Afterwards the node is
    // hidden and still off screen, and that is how the callback finds it.
    auto* moveOut = pl::Sequence::create(pl::DelayTime::create(delay),
                                         pl::EaseBackIn::create(pl::MoveTo::create(0.5f, outside)),
                                         pl::Hide::create(), callOptional(callback));
    runTagged(node, TAG_EASE_MOVE_OUT, moveOut);
}

void HVActionHelper::restoreNodeToSavedProperty(pl::Node* node, float duration,
                                                const Callback& callback) {
    KXBase* base = KXBase::convertToKXBase(node);
    if (!base) {
        return;
    }
    // Every action goes, not just one tag's, because any other motion still running would pull the
    // node away from its home.
    node->stopAllActions();
    NodeHome home = NodeHome::of(node);
    // A duration this short sets the pose directly, and the callback runs before this method
    // returns. Otherwise it runs later, from the end of the sequence.
    if (duration < 0.01f) {
        node->setPosition(home.position);
        node->setScale(home.scaleX, home.scaleY);
        node->setRotation(home.rotation);
        node->setOpacity(base->getSavedOpacity());
        if (callback) {
            callback();
        }
        return;
    }
    node->runAction(pl::Sequence::create(
        pl::Spawn::create(pl::MoveTo::create(duration, home.position),
                          pl::ScaleTo::create(duration, home.scaleX, home.scaleY),
                          pl::RotateTo::create(duration, home.rotation),
                          pl::FadeTo::create(duration, base->getSavedOpacity())),
        pl::CallFunc::create([base] { base->restoreSavedZOrder(); }), callOptional(callback)));
}

void HVActionHelper::playThrowAction(pl::Node* node, const pl::Vec2& velocity, float duration) {
    if (!node) {
        return;
    }
    ParabolaMove* flight = ParabolaMove::create(duration, velocity);
    // Without a flight nothing is touched, and an earlier throw goes on.
    if (!flight) {
        return;
    }
    // The node is removed from its parent at the end, 0.6 s more than `duration` after the call,
    // so callers must not count on it staying in the scene.
    auto* toss = pl::Sequence::create(pl::DelayTime::create(0.1f), flight,
                                      pl::FadeOut::create(0.5f), pl::RemoveSelf::create());
    runTagged(node, TAG_THROW, toss);
}

// Returns the seconds until the list is at rest, so that a caller can time what follows: just
// `delay` when no demo plays. A null name plays the demo each time and records nothing.
float HVActionHelper::playScrollBarDemoAction(KXScrollLayer* list, float delay, const char* name) {
    if (!list) {
        return delay;
    }
    pl::Vec2 home(list->getPositionX(), list->getMinPosition());
    list->stopAllActionsByTag(TAG_SCROLL_DEMO);
    if (name) {
        // A name not seen before gets an empty state here, which counts as not shown.
        std::string& state = scrollDemoRegister()[name];
        if (state.size() > 2) {
            // Stopping the tag above may have cut off a demo before its last step, leaving the
            // list paused and away from home, so both are put right here.
            list->resumeScroll();
            list->setPosition(home);
            return delay;
        }
        state = DEMOED;
    }
    // Scrolling stays paused until the way back is done, so that a drag does not work against the
    // move.
    list->pauseScroll();
    list->showLast(false, false);
    // The way back runs at 600 units a second within limits: 300 units take 0.5 s, 60 are held at
    // 0.3 s and 1200 at 1.5 s.
    float back = std::clamp(std::fabs(home.y - list->getPositionY()) / 600, 0.3f, 1.5f);
    auto* demo = pl::Sequence::create(pl::DelayTime::create(delay),
                                      pl::EaseOut::create(pl::MoveTo::create(back, home), 1),
                                      pl::CallFunc::create([list] { list->resumeScroll(); }));
    runTagged(list, TAG_SCROLL_DEMO, demo);
    return delay + back;
}

void HVActionHelper::playJumpDeformationAction(pl::Node* node, pl::Node* shadow) {
    if (!node) {
        return;
    }
    NodeHome home = NodeHome::of(node);
    auto* jump = pl::Sequence::create(
        scaleTo(0.1f, home, 1.1f, 0.9f),
        pl::Spawn::create(scaleTo(0.3f, home, 0.9f, 1.1f), moveToHome(0.2f, home, 20)),
        moveToHome(0.3f, home, 0), scaleTo(0.1f, home, 1.1f, 0.9f), scaleTo(0.1f, home, 1, 1));
    runTagged(node, TAG_JUMP_DEFORMATION, jump);
    if (shadow) {
        // The shadow is scaled from the jumping node's home width, not its own: with 2 it goes to
        // 2.2, then 1.2 while the node is up. Its steps add up to the same 0.9 s as the jump,
        // which keeps the two together.
        float s = home.scaleX;
        auto* follow =
            pl::Sequence::create(pl::ScaleTo::create(0.1f, 1.1f * s),
                                 pl::ScaleTo::create(0.3f, 0.6f * s), pl::ScaleTo::create(0.3f, s),
                                 pl::ScaleTo::create(0.1f, 1.1f * s), pl::ScaleTo::create(0.1f, s));
        runTagged(shadow, TAG_JUMP_DEFORMATION, follow);
    }
}

void HVActionHelper::playWhereaboutsAction(pl::Node* node) {
    if (!node) {
        return;
    }
    NodeHome home = NodeHome::of(node);
    // Five steps of 0.1 s: squash, stretch while rising 5, drop, squash, and back to the home
    // scale.
    auto* hop = pl::Sequence::create(
        scaleTo(0.1f, home, 1, 0.85f),
        pl::Spawn::create(scaleTo(0.1f, home, 1, 1.15f), moveToHome(0.1f, home, 5)),
        moveToHome(0.1f, home, 0), scaleTo(0.1f, home, 1, 0.85f), scaleTo(0.1f, home, 1, 1));
    runTagged(node, TAG_WHEREABOUTS, hop);
}

void HVActionHelper::playJumpInSituAction(pl::Node* node, float height, int times) {
    if (!node) {
        return;
    }
    NodeHome home = NodeHome::of(node);
    runTagged(node, TAG_JUMP_IN_SITU,
              repeated(pl::JumpTo::create(0.5f, home.position, height, 2), times));
}

void HVActionHelper::playCloudMoveAction(pl::Node* node) {
    if (!node) {
        return;
    }
    auto& director = pl::Director::getInstance();
    float left = director.getVisibleOrigin().x;
    float width = director.getVisibleSize().width;
    float x = node->getPositionX();
    // A leg is at least 400 long, and the room is what may be added to it. For both sides it is
    // sized so that the farthest end lies 300 beyond the visible edge.
    float leftRoom = x - left - 100;
    float rightRoom = left + width + 300 - x - 400;
    auto toRight = [&] { return 400.0f + float(KXUtils::randomInt(int(rightRoom))); };
    auto toLeft = [&] { return -400.0f - float(KXUtils::randomInt(int(leftRoom))); };
    float drift = 0;
    if (leftRoom < 0 && rightRoom > 0) {
        drift = toRight();
    } else if (leftRoom > 0 && rightRoom < 0) {
        drift = toLeft();
    } else if (leftRoom > 0 && rightRoom > 0) {
        // The side with more room is likelier: with 1000 visible from 0 and the node at 300, the
        // rooms are 200 and 600, so it goes left one time in four.
        drift = ::drand48() < leftRoom / (leftRoom + rightRoom) ? toLeft() : toRight();
    }
    // The speed is 20 units a second, so a drift of 500 takes 25 s. The next leg is worked out
    // when this one ends, from the place then reached.
    auto* leg = pl::Sequence::create(pl::MoveBy::create(std::fabs(drift) / 20, {drift, 0}),
                                     pl::CallFunc::create([node] { playCloudMoveAction(node); }));
    runTagged(node, TAG_CLOUD_MOVE, leg);
}
