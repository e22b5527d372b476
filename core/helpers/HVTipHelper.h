#pragma once

#include "core/flow/GameNumber.h"
#include "core/helpers/HVUtils.h"
#include "platform/base/Geometry.h"

#include <functional>
#include <map>

class KXSkeletonAnimation;
class KXSprite;

namespace pl {
class Node;
}

// Shows the child what to do: a finger that drags, taps from one of five directions or blinks
// on a spot, a two-finger pinch shown once per activity, and attention effects on a node. The
// fingers are children of a node the caller gives, under fixed names, so the next call reuses
// them and the matching stop function finds them; they stay with their parent.
//
// Positions are in the parent's space, except the point of the point hint (world space); times
// are seconds; a count of -2 (4294967294 unsigned) repeats until stopped. Engine thread only.
class HVTipHelper {
public:
    enum Tag : int {
        TAG_BOUNCE_TIP = 52321,
        TAG_REPEAT_FADE = 52322,
        TAG_DRAG = 52323,
        TAG_POINT = 52324
    };

    static constexpr const char* FINGER_FILE = "game/01_common/ui/finger_001.png";
    static constexpr const char* PINCH_SKELETON = "game/skeleton/common/finger/finger";
    static constexpr const char* DRAG_TIP = "finger_drag_tip";
    static constexpr const char* POINT_TIP = "finger_point_tip";
    static constexpr const char* TOUCH_TIP = "finger_touch_tip";
    static constexpr const char* PINCH_TIP = "finger_pinch_tip";
    static constexpr const char* CIRCLE_CARRIER = "circle_action_node";

    HVTipHelper() = delete;

    // After `delay`, `times` times: two strokes from `start` to `end` (each `strokeTime` long,
    // or the distance at 250 per second up to 1.5 s when it is 0), then a 5 s rest; `callback`
    // runs as each round begins. Null when the finger picture cannot be loaded.
    static KXSprite* playFingerDragTip(pl::Node* parent, const pl::Vec2& start, const pl::Vec2& end,
                                       float delay, int times,
                                       const std::function<void()>& callback, float strokeTime);
    static void stopFingerDragTip(pl::Node* parent);
    // Four taps on the world point from `direction`, then a pause of `gap`, `times` times.
    static KXSprite* playFingerPointTip(pl::Node* parent, _eDirection direction,
                                        const pl::Vec2& point, float delay, float gap, int times);
    // Fades the point fingers of every direction.
    static void stopFingerPointTip(pl::Node* parent);
    // Blinks on `position` (taken by a new finger only) until stopped, `gap` apart.
    static KXSprite* playFingerTouchTip(pl::Node* parent, const pl::Vec2& position, float gap);
    static void stopFingerTouchTip(pl::Node* parent);
    // The pinch hint, once per game until a scene exits; null when it was shown already.
    static KXSkeletonAnimation* playFingerPinchTip(GameNumber game, pl::Node* parent,
                                                   const pl::Vec2& position, float unused);
    static void clearFingerPinchTipsState();

    // Three bounces and a 1.5 s rest, `times` times; with `sound`, "Common:001" on every second
    // round.
    static void playBounceTip(pl::Node* node, int times, bool sound);
    // A slow fade between 20 and 255, forever, after `delay`.
    static void playRepeatFadeTip(pl::Node* node, float delay);
    // A framework node's actions stop and its saved opacity, place, scale and rotation come
    // back, in 0.2 s with `animate`.
    static void stopPropertyTip(pl::Node* node, bool animate);
    // A framework node comes in from off screen on `side` to its saved place, springs and hovers.
    static void playMoveinScaleSupenTip(pl::Node* node, _eDirection side, float delay);
    // Rings that shrink off the sprite and a copy of it in turn, `interval` apart.
    static void playCircleTip(KXSprite* sprite, float interval);
    static void stopCircleTip(KXSprite* sprite);
    static void runCircleScaleAction(KXSprite* sprite);

    // Game -> 1 once its pinch hint was shown.
    static std::map<int, int>& pinchTipRegister();
};
