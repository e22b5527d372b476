/*
 * Works out the vector and rectangle operations that take more than one expression. The rectangle
 * methods compare minimum and maximum edges, so they expect sizes that are not negative.
 */
#include "platform/base/Geometry.h"

#include <algorithm>

namespace pl {

const Vec2 Vec2::ZERO{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};

Vec2 Vec2::normalized() const {
    float len = length();
    // A zero vector comes back unchanged, which avoids a division by zero.
    return len == 0 ? *this : *this / len;
}

Vec2 Vec2::rotated(float radians) const {
    float c = std::cos(radians), s = std::sin(radians);
    // Turns counter-clockwise: (1, 0) rotated by pi/2 becomes about (0, 1).
    return {x * c - y * s, x * s + y * c};
}

bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& o) const {
    return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
             o.getMaxY() < getMinY());
}

Rect Rect::intersection(const Rect& o) const {
    if (!intersectsRect(o)) {
        return ZERO;
    }
    float minX = std::max(getMinX(), o.getMinX());
    float minY = std::max(getMinY(), o.getMinY());
    float maxX = std::min(getMaxX(), o.getMaxX());
    float maxY = std::min(getMaxY(), o.getMaxY());
    // Rectangles that only touch give a zero width or height here, placed at the shared edge.
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Rect::unionWithRect(const Rect& o) const {
    float minX = std::min(getMinX(), o.getMinX());
    float minY = std::min(getMinY(), o.getMinY());
    float maxX = std::max(getMaxX(), o.getMaxX());
    float maxY = std::max(getMaxY(), o.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace pl
