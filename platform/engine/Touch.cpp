/*
 * Converts a touch's stored design-unit locations to view coordinates through the Director at each
 * call, caching nothing.
 */
#include "platform/engine/Touch.h"

#include "platform/engine/Director.h"

namespace pl {

Vec2 Touch::getLocationInView() const {
    return Director::getInstance().convertDesignPointToFrame(current);
}

Vec2 Touch::getPreviousLocationInView() const {
    return Director::getInstance().convertDesignPointToFrame(previous);
}

} // namespace pl
