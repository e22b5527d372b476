#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>

namespace pl {
class Touch;
}
class KXBase;

// What a framework node's touch hooks and callbacks learn about the touch in progress. Made by
// `KXBase::newTouchEvent` for one call and owned by the code that asked for it. Lengths are in
// design units; "world" values are in world space, the others in the node's parent's space.
struct KXTouchEvent {
    // The touch point; during a drag step, the proposed and then the applied node position.
    pl::Vec2 point;
    pl::Vec2 deltaFromStart;
    pl::Vec2 deltaFromStartWorld;
    // Largest absolute x and y of `deltaFromStartWorld` over the records of this touch so far.
    pl::Vec2 maxDeltaWorld;
    // Since the previous touch event.
    pl::Vec2 deltaFromLast;
    // Since the point where the drag last changed direction.
    pl::Vec2 deltaFromTurn;
    // Milliseconds since the touch began.
    std::int64_t duration = 0;
    pl::Touch* touch = nullptr;
    KXBase* sender = nullptr;

    // Swipe tests: the touch went more than `distance` the named way, never strayed `across` or
    // more sideways, and its travel along the axis over its sideways travel beats
    // `along` / `across` (no sideways travel always beats it).
    bool isDragOutLeft(float along, float across, float distance) const;
    bool isDragOutRight(float along, float across, float distance) const;
    bool isDragOutLeftRight(float along, float across, float distance) const;
    bool isDragOutUp(float along, float across, float distance) const;
    bool isDragOutDown(float along, float across, float distance) const;
    bool isDragOutUpDown(float along, float across, float distance) const;
    bool isDragOut(float along, float across, float distance) const;

    // Whether the sender's touch may still end as a click; the setter turns it into a non-click.
    bool isClick() const;
    void setIsClick(bool click) const;

private:
    bool horizontalDragOut(bool farEnough, float along, float across) const;
    bool verticalDragOut(bool farEnough, float along, float across) const;
};
