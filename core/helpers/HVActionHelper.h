#pragma once

#include "core/helpers/HVUtils.h"
#include "platform/base/Geometry.h"

#include <functional>
#include <map>
#include <string>

class KXScrollLayer;

namespace pl {
class Action;
class FiniteTimeAction;
class Node;
} // namespace pl

// The game's recurring little animations, each run as one engine action under a fixed tag: a
// new run first stops the node's action of the same tag, so it replaces the previous run of the
// same animation and leaves the node's other animations alone.
//
// They start from the node's home, the properties saved in its touch mixin; a node without the
// mixin counts with its current position, scale 1 and rotation 0. Times are seconds; a repeat
// count of -2 (4294967294 unsigned) repeats until stopped, 0 runs nothing. Engine thread only.
class HVActionHelper {
public:
    using Callback = std::function<void()>;

    enum Tag : int {
        TAG_JUMP_DEFORMATION = 32131,
        TAG_WHEREABOUTS = 32132,
        TAG_BLINK_FOREVER = 32133,
        TAG_FALL_FROM_SKY = 32134,
        TAG_EASE_MOVE_IN = 32135,
        TAG_EASE_MOVE_OUT = 32136,
        TAG_BOUNCE = 32137,
        TAG_BREATH = 32138,
        TAG_SUSPEN = 32139,
        TAG_CLOCK_SWING = 32140,
        TAG_JUMP_IN_SITU = 32141,
        TAG_CLOUD_MOVE = 32142,
        TAG_SCROLL_DEMO = 32143,
        TAG_THROW = 32144,
        TAG_SCALE_ROTATE_IN = 32145,
        TAG_MOVE_ROTATE_IN = 32146
    };

    HVActionHelper() = delete;

    // Squeeze and spring back in 0.6 s, then 3 s of rest; with `sound`, "Common:001" each time.
    static void playBounceAction(pl::Node* node, int times, bool sound);
    // Forever: shrink to 0.95 and back in 1 s each way; `alternate` squeezes x, then y.
    static void playBreathAction(pl::Node* node, bool alternate);
    // Forever: 15 up and back, 1 s each way.
    static void playSuspenAction(pl::Node* node);
    // Forever: blink 6 times in 3 s, then 3 s hidden.
    static void playBlinkForeverAction(pl::Node* node);
    // Swings 10 degrees either way of home and back, in `period` seconds each time.
    static void playClockSwingAction(pl::Node* node, float period, int times);
    // From nothing to a double turn at 1.6 times, then one more turn down to scale 1.
    static void playScaleRotateInAction(pl::Node* node, float delay);
    // Moves home while turning back from its current rotation to 0.
    static void moveRotateInAction(pl::Node* node, float duration, float delay);
    // Drops from above the screen onto `target` with a small bounce; a framework node takes no
    // touches on the way.
    static void playFallFromSkyAction(pl::Node* node, const pl::Vec2& target, float delay,
                                      const Callback& callback);
    // Comes in from off screen on `side` to `target`.
    static void playEaseMoveInScreenAction(pl::Node* node, _eDirection side, const pl::Vec2& target,
                                           float delay, const Callback& callback);
    // Leaves to off screen on `side`, then hides.
    static void playEaseMoveOutScreenAction(pl::Node* node, _eDirection side, float delay,
                                            const Callback& callback);
    // Stops every action of a framework node and brings it home (at once below 0.01 s, without
    // the z-order). Nothing at all, the callback included, for a node without the mixin.
    static void restoreNodeToSavedProperty(pl::Node* node, float duration,
                                           const Callback& callback);
    // After 0.1 s, a thrown parabola of `duration`, a 0.5 s fade, and the node removes itself.
    static void playThrowAction(pl::Node* node, const pl::Vec2& velocity, float duration);
    // Shows a vertical list's end and scrolls it back to its start after `delay`, once per
    // `name` and run (always without a name). Returns when the demonstration ends.
    static float playScrollBarDemoAction(KXScrollLayer* list, float delay, const char* name);
    static void playJumpDeformationAction(pl::Node* node, pl::Node* shadow);
    static void playWhereaboutsAction(pl::Node* node);
    // Two jumps of `height` in 0.5 s, onto home, `times` times.
    static void playJumpInSituAction(pl::Node* node, float height, int times);
    // Drifts left and right at 20 px per second, within 300 px beyond the visible edges.
    static void playCloudMoveAction(pl::Node* node);

    // The names of the lists demonstrated in this run, each with "demoed"; never saved.
    static std::map<std::string, std::string>& scrollDemoRegister();

    // The building blocks of the tagged animations: replaces the node's run of the tag by
    // `action` (none when null), and `times` runs of `body` (null for none).
    static void runTagged(pl::Node* node, int tag, pl::Action* action);
    static pl::FiniteTimeAction* repeated(pl::FiniteTimeAction* body, int times);
};
