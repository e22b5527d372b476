// Two-finger zoom and rotation of the touch mixin: while one finger owns a touch on a zoomable
// or rotatable node, a second finger scales the node by the change of the finger distance and
// turns it by the change of the finger angle.
#include "framework/nodes/KXBase.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Touch.h"

#include <cmath>

namespace {

// Degrees per radian, rounded as the gesture has always measured its angles.
constexpr double kDegreesPerRadian = 57.29578;
// A pinch factor never falls below this, so a fast pinch cannot flip the scale's sign.
constexpr float kMinPinchFactor = 0.01f;

// Direction of (dx, dy) in degrees, counter-clockwise from +x, in [0, 360); false for (0, 0).
bool directionDegrees(double dx, double dy, double& degrees) {
    if (dx == 0 && dy == 0) {
        return false;
    }
    double angle = dx == 0 ? 90 : std::atan(std::fabs(dy) / std::fabs(dx)) * kDegreesPerRadian;
    if (dx < 0 && dy > 0) {
        degrees = 180 - angle;
    } else if (dx < 0 && dy < 0) {
        degrees = 180 + angle;
    } else if (dx > 0 && dy < 0) {
        degrees = 360 - angle;
    } else if (dx < 0) {
        degrees = 180;
    } else if (dy < 0) {
        degrees = 270;
    } else {
        degrees = angle;
    }
    return true;
}

// Limits the magnitude of `scale` to [minScale, maxScale], keeping its sign.
float limitScale(float scale, float minScale, float maxScale) {
    if (std::fabs(scale) < minScale) {
        scale = std::copysign(minScale, scale);
    }
    if (std::fabs(scale) > maxScale) {
        scale = std::copysign(maxScale, scale);
    }
    return scale;
}

pl::Touch* findTouch(const std::vector<pl::Touch*>& touches, int id) {
    for (pl::Touch* touch : touches) {
        if (touch && touch->getID() == id) {
            return touch;
        }
    }
    return nullptr;
}

} // namespace

void KXBase::touchesBegan(const std::vector<pl::Touch*>& touches, pl::Event*) {
    if (!touching || !(zoomAble || rotateAble) || secondTouchId != -1) {
        return;
    }
    for (pl::Touch* touch : touches) {
        if (!touch || touch->getID() == firstTouchId) {
            continue;
        }
        secondTouchId = touch->getID();
        twoFingerActive = true;
        twoFingerUsed = true;
        clickCandidate = false;
        if (gestureAtFingersCentre) {
            reanchorBetweenFingers(touch);
        }
        return;
    }
}

// Moves the anchor point between the fingers without moving the node on screen.
void KXBase::reanchorBetweenFingers(pl::Touch* second) {
    pl::Node* node = nodeInstance();
    if (!node || node->isIgnoreAnchorPointForPosition()) {
        return;
    }
    const pl::Size& size = node->getContentSize();
    if (size.width == 0 || size.height == 0) {
        return;
    }
    pl::Vec2 first = node->convertToNodeSpace(lastPointWorld);
    pl::Vec2 middle = (first + node->convertToNodeSpace(second->getLocation())) / 2;
    pl::Vec2 world = node->convertToWorldSpace(middle);
    pl::Node* parent = node->getParent();
    node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    node->setAnchorPoint(pl::Vec2(middle.x / size.width, middle.y / size.height));
}

void KXBase::touchesMoved(const std::vector<pl::Touch*>& touches, pl::Event*) {
    if (!touching || !twoFingerActive || touchEndedByCode) {
        return;
    }
    pl::Touch* second = findTouch(touches, secondTouchId);
    if (!second) {
        return;
    }
    pl::Vec2 secondWorld = second->getLocation();
    double distance = lastPointWorld.distance(secondWorld);
    if (pinchDistance != 0) {
        if (zoomAble) {
            zoomBy(distance);
        }
        double angle = 0;
        if (rotateAble && directionDegrees(double(secondWorld.x) - lastPointWorld.x,
                                           double(secondWorld.y) - lastPointWorld.y, angle)) {
            rotateTo(angle);
        }
    }
    pinchDistance = distance;
}

void KXBase::zoomBy(double distance) {
    pl::Node* node = nodeInstance();
    if (!node) {
        return;
    }
    double width = pl::Director::getInstance().getWinSize().width;
    float factor = static_cast<float>(1 + 2 * (distance - pinchDistance) / width);
    factor = std::max(factor, kMinPinchFactor);
    float scaleX = limitScale(node->getScaleX() * factor, zoomMinScale, zoomMaxScale);
    if (node->getScaleX() == node->getScaleY()) {
        node->setScale(scaleX);
    } else {
        node->setScale(scaleX, limitScale(node->getScaleY() * factor, zoomMinScale, zoomMaxScale));
    }
}

void KXBase::rotateTo(double angle) {
    pl::Node* node = nodeInstance();
    if (node && pinchAngle != 0) {
        float rotation = static_cast<float>(node->getRotation() - (angle - pinchAngle));
        if (rotation > 360) {
            rotation -= 360;
        } else if (rotation < 0) {
            rotation += 360;
        }
        node->setRotation(rotation);
    }
    pinchAngle = angle;
}

void KXBase::touchesEnded(const std::vector<pl::Touch*>& touches, pl::Event*) {
    if (touches.empty()) {
        return;
    }
    twoFingerActive = false;
    pinchDistance = pinchAngle = 0;
}

void KXBase::touchesCancelled(const std::vector<pl::Touch*>& touches, pl::Event* event) {
    pl::logPrint(pl::LOG_DEBUG, "KXUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}
