#pragma once

#include "platform/base/Geometry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"

// Where the hubs' flying pictures go, in world space.

inline pl::Vec2 windowCentre() {
    pl::Size window = pl::Director::getInstance().getWinSize();
    return pl::Vec2(window.width / 2, window.height / 2);
}

// The middle of the node's content rectangle.
inline pl::Vec2 worldCentreOf(const pl::Node* node) {
    pl::Size size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}
