/*
 * Grows, moves and tests boxes, and finds where a ray meets them. Both box types build their
 * corners through boxCorners, and an axis-aligned box is turned into an oriented one for the ray
 * test. That test projects the ray onto the box's axes, after which slabs can work as if the box
 * were centred at the origin and aligned.
 */
#include "platform/render/Bounds3D.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

// Corners in the documented order from a centre and three half-size axis vectors.
void boxCorners(const Vec3& c, const Vec3& x, const Vec3& y, const Vec3& z, Vec3* out) {
    out[0] = c - x + y + z;
    out[1] = c - x - y + z;
    out[2] = c + x - y + z;
    out[3] = c + x + y + z;
    out[4] = c + x + y - z;
    out[5] = c + x - y - z;
    out[6] = c - x - y - z;
    out[7] = c - x + y - z;
}

// The slab test in a box's own frame: origin and direction along its axes, half sizes `e`.
bool slabs(const float origin[3], const float direction[3], const float e[3], float* distance) {
    // Starting at 0 rejects boxes behind the origin and gives distance 0 when the ray starts
    // inside.
    float nearest = 0;
    float farthest = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by nearly zero; it can hit only if it
        // already lies between them.
        if (std::fabs(direction[i]) < 1e-12f) {
            if (origin[i] < -e[i] || origin[i] > e[i]) {
                return false;
            }
            continue;
        }
        // With origin 5, direction -1 and half size 1, t1 is 6 and t2 is 4; min and max below put
        // entry before exit.
        float t1 = (-e[i] - origin[i]) / direction[i];
        float t2 = (e[i] - origin[i]) / direction[i];
        nearest = std::max(nearest, std::min(t1, t2));
        farthest = std::min(farthest, std::max(t1, t2));
        if (nearest > farthest) {
            return false;
        }
    }
    if (distance) {
        *distance = nearest;
    }
    return true;
}

} // namespace

void AABB::merge(const AABB& other) {
    // Including the inverted limits of an empty box would stretch this one to 1e30.
    if (other.isEmpty()) {
        return;
    }
    include(other.min);
    include(other.max);
}

void AABB::include(const Vec3& p) {
    // On a freshly reset box the first point becomes both min and max.
    min = Vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

void AABB::getCorners(Vec3* corners) const {
    Vec3 half = getSize() * 0.5f;
    boxCorners(getCenter(), Vec3(half.x, 0, 0), Vec3(0, half.y, 0), Vec3(0, 0, half.z), corners);
}

bool AABB::containPoint(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
}

void AABB::transform(const Mat4& matrix) {
    if (isEmpty()) {
        return;
    }
    Vec3 corners[8];
    getCorners(corners);
    // The corners are already copied out, so the old limits can go.
    reset();
    for (const Vec3& corner : corners) {
        include(matrix.transformPoint(corner));
    }
}

OBB::OBB(const AABB& box) : empty(box.isEmpty()) {
    if (!empty) {
        center = box.getCenter();
        extents = box.getSize() * 0.5f;
    }
}

void OBB::transform(const Mat4& matrix) {
    Vec3 origin = matrix.transformPoint(Vec3());
    // Subtracting the moved origin removes the translation from the axis. Under a scale of 2, (1,
    // 0, 0) becomes (2, 0, 0): the extent doubles and the axis is brought back to unit length. An
    // axis squashed to nothing keeps its old direction with extent 0, avoiding a division by zero.
    auto carry = [&](const Vec3& axis, float& extent) {
        Vec3 moved = matrix.transformPoint(axis) - origin;
        float length = moved.length();
        extent *= length;
        return length > 0 ? moved * (1 / length) : axis;
    };
    center = matrix.transformPoint(center);
    xAxis = carry(xAxis, extents.x);
    yAxis = carry(yAxis, extents.y);
    zAxis = carry(zAxis, extents.z);
}

void OBB::getCorners(Vec3* corners) const {
    boxCorners(center, xAxis * extents.x, yAxis * extents.y, zAxis * extents.z, corners);
}

bool OBB::containPoint(const Vec3& p) const {
    // Each dot product is the point's distance from the centre along one unit axis.
    Vec3 d = p - center;
    return !empty && std::fabs(d.dot(xAxis)) <= extents.x && std::fabs(d.dot(yAxis)) <= extents.y &&
           std::fabs(d.dot(zAxis)) <= extents.z;
}

Ray::Ray(const Vec3& from, const Vec3& along) : origin(from), direction(along.normalized()) {}

bool Ray::intersects(const OBB& box, float* distance) const {
    if (box.empty) {
        return false;
    }
    Vec3 d = origin - box.center;
    // The axes have unit length, so distances found in the box's frame also hold along the ray.
    const float localOrigin[3] = {d.dot(box.xAxis), d.dot(box.yAxis), d.dot(box.zAxis)};
    const float localDirection[3] = {direction.dot(box.xAxis), direction.dot(box.yAxis),
                                     direction.dot(box.zAxis)};
    const float e[3] = {box.extents.x, box.extents.y, box.extents.z};
    return slabs(localOrigin, localDirection, e, distance);
}

bool Ray::intersects(const AABB& box, float* distance) const {
    // The conversion carries the empty flag over, so an empty box is never hit.
    return intersects(OBB(box), distance);
}

} // namespace pl
