/*
 * Provides the value types for 2D layout: a vector, a size, and a rectangle made of one of each.
 * Operators return new values, except that += and -= change their left side. A rectangle stores
 * only origin and size, so its edges and centre are computed at each call. Equality is exact float
 * comparison throughout.
 */
#pragma once

#include <cmath>

namespace pl {

// Points and vectors in design units, y up.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : x(x), y(y) {}

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Does not test for zero, so callers check first, as normalized does.
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { return *this = *this + o; }
    Vec2& operator-=(const Vec2& o) { return *this = *this - o; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Computed in double precision: touch thresholds compare against it.
    double distance(const Vec2& o) const {
        // Widening x first promotes o.x too, so the subtraction itself runs in double.
        double dx = double(x) - o.x, dy = double(y) - o.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when `o` lies counter-clockwise of this vector: (1, 0) with (0, 1) gives 1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // Angle of the vector in radians, counter-clockwise from +x.
    float angle() const { return std::atan2(y, x); }
    Vec2 normalized() const;
    Vec2 rotated(float radians) const;
    // `t` is not clamped: from (0, 0) to (10, 0), 0.5 gives (5, 0) and 1.5 gives (15, 0).
    Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }

    static const Vec2 ZERO;
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
    // Both sides must be zero; a size of 0 by 5 is not.
    bool isZero() const { return width == 0 && height == 0; }

    static const Size ZERO;
};

// The origin is the corner with the smallest x and y only while the size is not negative. Nothing
// normalises it: a width of -5 puts getMaxX below getMinX.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }

    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    // Edges count as inside.
    bool containsPoint(const Vec2& p) const;
    // True when the two overlap or touch.
    bool intersectsRect(const Rect& o) const;
    // The common part; the zero rectangle when they do not meet.
    Rect intersection(const Rect& o) const;
    // The smallest rectangle around both. An empty one still counts by its position: (10, 10, 5,
    // 5) with ZERO gives (0, 0, 15, 15).
    Rect unionWithRect(const Rect& o) const;

    static const Rect ZERO;
};

} // namespace pl
