// The touch mixin's canned actions and animated restores, run on the node through the engine's
// action manager. Durations and delays are in seconds.
#include "framework/actions/KXActionSetEnabled.h"
#include "framework/nodes/KXBase.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"

#include <algorithm>
#include <vector>

namespace {

// Opacity targets that stand for the node's current and its saved opacity.
constexpr int kCurrentOpacity = -1;
// Both markers are negative so they cannot clash with a real opacity of 0 to 255.
constexpr int kSavedOpacity = -2;

pl::FiniteTimeAction* delayOf(float seconds) {
    return pl::DelayTime::create(seconds);
}

// A call that tolerates an empty function.
pl::FiniteTimeAction* callOf(const KXBase::ActionCallback& fn) {
    // The lambda keeps its own copy of `fn`, because the action runs after this function has
    // returned and the caller's function object may be gone by then.
    return pl::CallFunc::create([fn]() {
        if (fn) {
            fn();
        }
    });
}

// Runs the steps one after another on the node. If no sequence can be made, nothing runs and the
// caller is not told.
void runSequence(pl::Node* node, const std::vector<pl::FiniteTimeAction*>& actions) {
    if (pl::Sequence* sequence = pl::Sequence::create(actions)) {
        node->runAction(sequence);
    }
}

// The fade's end opacity for `opacity`; the current and saved targets (and other negative
// values, read by their low 8 bits) fade in from transparent, so they set the node to 0 first.
std::uint8_t startFade(pl::Node* node, int opacity, std::uint8_t saved) {
    if (opacity >= 0) {
        // The cap comes before the narrowing: 300 gives 255, where a bare cast would wrap to 44.
        return std::uint8_t(std::min(opacity, 255));
    }
    // The target must be read before the node is set to 0 below, or the current opacity would be
    // lost. Of the other negative values, -3 for example gives 253.
    std::uint8_t target = opacity == kCurrentOpacity ? node->getOpacity()
                          : opacity == kSavedOpacity ? saved
                                                     : std::uint8_t(opacity & 0xFF);
    node->setOpacity(0);
    return target;
}

// `target` is already worked out by `startFade`, so a reset to 0 takes effect at once and not
// after the delay. Without `show` a zero delay fills the second step, which keeps the list in one
// shape.
void fadeTo(pl::Node* node, float duration, std::uint8_t target, float delay, bool show) {
    runSequence(node, {delayOf(delay),
                       show ? static_cast<pl::FiniteTimeAction*>(pl::Show::create()) : delayOf(0),
                       pl::FadeTo::create(duration, target)});
}

// The hide step follows the fade, so the node stays visible until it has become transparent.
void fadeOut(pl::Node* node, float duration, float delay, bool hide) {
    std::vector<pl::FiniteTimeAction*> actions = {delayOf(delay), pl::FadeOut::create(duration)};
    if (hide) {
        actions.push_back(pl::Hide::create());
    }
    runSequence(node, actions);
}

// Animates a restore with the action `animated` makes when there is a duration, else applies
// it at once.
template <typename Animated, typename AtOnce>
void restore(pl::Node* node, float duration, Animated animated, AtOnce atOnce) {
    if (!node) {
        return;
    }
    // Either callable is used before this function returns, which is why the restore methods can
    // capture their arguments by reference.
    if (duration > 0) {
        node->runAction(animated());
    } else {
        atOnce(*node);
    }
}

} // namespace

// A framework layer that does not cascade its opacity leaves the fading to its children.
bool KXBase::fadesItself() const {
    // Only a framework layer with cascading off gives false. Other kinds of node fade themselves
    // even with cascading off, and the fade methods then go on to their children as well.
    pl::Node* node = nodeInstance();
    return !(getKXInstanceType() == KXLayerType && node && !node->isCascadeOpacityEnabled());
}

// Fades the node, then walks down the tree for as long as opacity does not cascade. `depth` limits
// only the showing, not the fading: with `show` and depth 1, this node and its children are shown,
// while grandchildren fade but keep their visibility.
void KXBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                             bool stopPrevious) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    if (fadesItself()) {
        // Old actions stop before `startFade` reads the opacity, so a running fade cannot go on
        // changing it against the new one.
        if (stopPrevious) {
            node->stopAllActions();
        }
        fadeTo(node, duration, startFade(node, opacity, savedOpacity), delay, show);
    } else if (show && !node->isVisible()) {
        // The layer itself does not fade here, but it must still become visible or the fades of
        // its children could not be seen.
        runSequence(node, {delayOf(delay), pl::Show::create()});
    }
    // With cascading on, the node's opacity already reaches its children; fading them too would
    // apply the fade twice.
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        if (KXBase* base = convertToKXBase(child)) {
            // The child gets one level less, so `show` turns false below the requested depth while
            // the fade still goes on.
            base->runActionFadeTo(duration, opacity, delay, depth > 0 && show, depth - 1,
                                  stopPrevious);
            continue;
        }
        if (stopPrevious) {
            child->stopAllActions();
        }
        // A plain child has no saved opacity, so 255 is used for that target. Its own children are
        // not visited.
        fadeTo(child, duration, startFade(child, opacity, 255), delay, show && depth > 0);
    }
}

void KXBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopPrevious) {
    // `startFade` leaves the node's opacity alone for a target of 255, so the start at 0 has to be
    // set here. It takes effect at once, before the delay.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopPrevious);
}

void KXBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                           bool stopPrevious) {
    runActionFadeTo(duration, kCurrentOpacity, delay, show, depth, stopPrevious);
}

void KXBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                         bool stopPrevious) {
    runActionFadeTo(duration, kSavedOpacity, delay, show, depth, stopPrevious);
}

// Mirrors `runActionFadeTo`: the node first, then its children unless opacity cascades. `depth`
// limits the hiding of framework nodes, while the fade itself goes all the way down.
void KXBase::runActionFadeOut(float duration, float delay, bool hide, int depth,
                              bool stopPrevious) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    if (fadesItself()) {
        if (stopPrevious) {
            node->stopAllActions();
        }
        fadeOut(node, duration, delay, hide);
    } else if (hide) {
        // A layer that leaves the fade to its children may hide only when they are done. With a
        // delay of 0.5 and a duration of 1, it hides after 1.5 seconds.
        runSequence(node, {delayOf(delay + duration), pl::Hide::create()});
    }
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        if (KXBase* base = convertToKXBase(child)) {
            base->runActionFadeOut(duration, delay, depth > 0 && hide, depth - 1, stopPrevious);
        } else if (child->isVisible()) {
            if (stopPrevious) {
                child->stopAllActions();
            }
            fadeOut(child, duration, delay, hide);
        }
    }
}

void KXBase::runActionMoveTo(float duration, const pl::Vec2& point, float delay) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    if (delay > 0) {
        runSequence(node, {delayOf(delay), pl::MoveTo::create(duration, point)});
    } else {
        node->runAction(pl::MoveTo::create(duration, point));
    }
}

void KXBase::runActionMoveIn(float duration, const pl::Vec2& offset, float delay) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    // The present position is the goal, so the caller places the node first. With home (100, 50)
    // and offset (0, -200) it jumps to (100, -150), stays hidden through the delay, then slides
    // back to (100, 50).
    pl::Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    runSequence(node, {delayOf(delay), pl::Show::create(), pl::MoveTo::create(duration, home)});
}

void KXBase::runActionMoveOut(float duration, const pl::Vec2& offset, float delay) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    // Once hidden, the node is put back at its starting position, so showing it again needs no
    // further move.
    pl::Vec2 home = node->getPosition();
    runSequence(node, {delayOf(delay), pl::MoveTo::create(duration, home + offset),
                       pl::Hide::create(), pl::Place::create(home)});
}

void KXBase::runActionDelayRemoveSelf(float delay) {
    if (pl::Node* node = nodeInstance()) {
        runSequence(node, {delayOf(delay), pl::RemoveSelf::create(true)});
    }
}

void KXBase::runActionDelay(float delay, const ActionCallback& fn) {
    if (pl::Node* node = nodeInstance()) {
        runSequence(node, {delayOf(delay), callOf(fn)});
    }
}

void KXBase::runActionRepeat(float interval, int times, const ActionCallback& fn) {
    pl::Node* node = nodeInstance();
    // The delay comes first in each round, so the first call happens after one full interval and
    // not at once.
    pl::Sequence* once = pl::Sequence::create(delayOf(interval), callOf(fn));
    // The count must be positive before the cast, since -1 would turn into a huge unsigned number.
    if (node && once && times > 0) {
        node->runAction(pl::Repeat::create(once, unsigned(times)));
    }
}

pl::Action* KXBase::runActionRepeatForever(float interval, const ActionCallback& fn) {
    pl::Node* node = nodeInstance();
    pl::Sequence* once = pl::Sequence::create(delayOf(interval), callOf(fn));
    // Null tells the caller that nothing was started; otherwise the returned action is the handle
    // for stopping the repeat.
    if (!node || !once) {
        return nullptr;
    }
    return node->runAction(pl::RepeatForever::create(once));
}

// --- Animated restores

void KXBase::restoreSavedPosition(float duration) {
    restore(
        nodeInstance(), duration, [&] { return pl::MoveTo::create(duration, savedPosition); },
        [&](pl::Node& node) { node.setPosition(savedPosition); });
}

void KXBase::restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter,
                                  bool recursive, float delay, const ActionCallback& onDone) {
    if (pl::Node* node = nodeInstance()) {
        // `enabledBefore` applies ahead of the delay and so holds through the wait and the move.
        // `enabledAfter` is set before `onDone` runs, so the callback already finds the final
        // state.
        runSequence(node, {KXActionSetEnabled::create(enabledBefore, recursive), delayOf(delay),
                           pl::MoveTo::create(duration, savedPosition),
                           KXActionSetEnabled::create(enabledAfter, recursive), callOf(onDone)});
    }
}

void KXBase::restoreSavedScale(float duration) {
    restore(
        nodeInstance(), duration,
        [&] { return pl::ScaleTo::create(duration, savedScaleX, savedScaleY); },
        [&](pl::Node& node) { node.setScale(savedScaleX, savedScaleY); });
}

void KXBase::restoreSavedRotation(float duration) {
    restore(
        nodeInstance(), duration, [&] { return pl::RotateTo::create(duration, savedRotation); },
        [&](pl::Node& node) { node.setRotation(savedRotation); });
}

void KXBase::restoreSavedOpacity(float duration) {
    restore(
        nodeInstance(), duration, [&] { return pl::FadeTo::create(duration, savedOpacity); },
        [&](pl::Node& node) { node.setOpacity(savedOpacity); });
}
