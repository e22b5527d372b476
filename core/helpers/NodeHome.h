#pragma once

#include "platform/base/Geometry.h"

namespace pl {
class Node;
}

// Where a node's canned animations start from and return to: the properties saved in its touch
// mixin, or, for a node without the mixin, its current position with scale 1 and rotation 0.
struct NodeHome {
    pl::Vec2 position;
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0;

    static NodeHome of(const pl::Node* node);
};
