#pragma once

#include "platform/base/Mat4.h"

namespace pl {

// An axis-aligned box, empty until something is merged into it.
//
// Corner order (`getCorners`): the front face (largest z) left-top, left-bottom, right-bottom,
// right-top, then the back face (smallest z) right-top, right-bottom, left-bottom, left-top;
// so 0-1, 1-2, 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 0-7, 1-6, 2-5, 3-4 are the twelve edges.
struct AABB {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};

    AABB() = default;
    AABB(const Vec3& low, const Vec3& high) : min(low), max(high) {}

    void reset() { *this = AABB(); }
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void merge(const AABB& other);
    void include(const Vec3& point);
    Vec3 getCenter() const { return (min + max) * 0.5f; }
    Vec3 getSize() const { return isEmpty() ? Vec3() : max - min; }
    void getCorners(Vec3* corners) const;
    bool containPoint(const Vec3& point) const;
    // The box around the eight transformed corners; an empty box stays empty.
    void transform(const Mat4& matrix);
};

// A box with its own axes: a centre, three unit axes and the half-size along each.
struct OBB {
    Vec3 center;
    Vec3 xAxis{1, 0, 0};
    Vec3 yAxis{0, 1, 0};
    Vec3 zAxis{0, 0, 1};
    Vec3 extents;
    // An empty box has no inside at all.
    bool empty = true;

    OBB() = default;
    explicit OBB(const AABB& box);
    // Moves, turns and scales the box; a scaled axis keeps unit length and its extent grows.
    void transform(const Mat4& matrix);
    // In the corner order of AABB.
    void getCorners(Vec3* corners) const;
    bool containPoint(const Vec3& point) const;
};

// A half line from an origin along a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, -1};

    Ray() = default;
    // The direction is normalised.
    Ray(const Vec3& from, const Vec3& along);
    // True when the ray meets the box in front of its origin (or starts inside); `distance`
    // receives how far along the ray it first meets it.
    bool intersects(const OBB& box, float* distance = nullptr) const;
    bool intersects(const AABB& box, float* distance = nullptr) const;
};

} // namespace pl
