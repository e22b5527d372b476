/*
 * Decides whether a touch was a swipe in a given direction, from the distances stored in the
 * event. Each single-direction test checks the signed distance and hands over to the horizontal or
 * vertical helper, which checks sideways drift and steepness. The click methods pass through to
 * the sender.
 */
#include "framework/nodes/KXTouchEvent.h"

#include "framework/nodes/KXBase.h"

#include <cmath>
#include <limits>

namespace {

// |along| / |across| > ratio, where no travel across counts as an infinite ratio.
bool steepEnough(float alongTravel, float acrossTravel, float along, float across) {
    double a = std::fabs(double(alongTravel));
    double c = std::fabs(double(acrossTravel));
    double ratio = c == 0 ? std::numeric_limits<double>::infinity() : a / c;
    // The callers use `across` as the drift limit too. With along 60 and across 30 the ratio must
    // beat 2, so travel of 100 by 20 (5) passes and 100 by 60 (about 1.67) does not.
    return ratio > double(along) / double(across);
}

} // namespace

bool KXTouchEvent::horizontalDragOut(bool farEnough, float along, float across) const {
    // maxDeltaWorld covers the touch so far, so a finger that strayed sideways and came back still
    // fails.
    return farEnough && maxDeltaWorld.y < across &&
           steepEnough(deltaFromStartWorld.x, deltaFromStartWorld.y, along, across);
}

bool KXTouchEvent::verticalDragOut(bool farEnough, float along, float across) const {
    return farEnough && maxDeltaWorld.x < across &&
           steepEnough(deltaFromStartWorld.y, deltaFromStartWorld.x, along, across);
}

bool KXTouchEvent::isDragOutLeft(float along, float across, float distance) const {
    return horizontalDragOut(deltaFromStartWorld.x < -distance, along, across);
}

bool KXTouchEvent::isDragOutRight(float along, float across, float distance) const {
    return horizontalDragOut(deltaFromStartWorld.x > distance, along, across);
}

bool KXTouchEvent::isDragOutLeftRight(float along, float across, float distance) const {
    return horizontalDragOut(std::fabs(deltaFromStartWorld.x) > distance, along, across);
}

bool KXTouchEvent::isDragOutUp(float along, float across, float distance) const {
    return verticalDragOut(deltaFromStartWorld.y > distance, along, across);
}

bool KXTouchEvent::isDragOutDown(float along, float across, float distance) const {
    return verticalDragOut(deltaFromStartWorld.y < -distance, along, across);
}

bool KXTouchEvent::isDragOutUpDown(float along, float across, float distance) const {
    return verticalDragOut(std::fabs(deltaFromStartWorld.y) > distance, along, across);
}

bool KXTouchEvent::isDragOut(float along, float across, float distance) const {
    return isDragOutLeftRight(along, across, distance) || isDragOutUpDown(along, across, distance);
}

bool KXTouchEvent::isClick() const {
    return sender && sender->isClick();
}

// Const because the flag lives in the sender, not in the event; without a sender the call does
// nothing.
void KXTouchEvent::setIsClick(bool click) const {
    if (sender) {
        sender->setIsClick(click);
    }
}
