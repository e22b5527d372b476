#pragma once

#include "platform/base/Geometry.h"

namespace pl {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x, float y, float z) : x(x), y(y), z(z) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float length() const;
    Vec3 normalized() const;
};

// A 4x4 matrix in column-major order, as GL takes it: m[column * 4 + row].
// Transforms map node space to parent (or world) space; points are column vectors.
struct Mat4 {
    float m[16];

    Mat4(); // identity
    static const Mat4 IDENTITY;

    static Mat4 translation(float x, float y, float z = 0);
    static Mat4 scaling(float x, float y, float z = 1);
    // Counter-clockwise about +z, in radians.
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float near,
                             float far);
    static Mat4 perspective(float fovYDegrees, float aspect, float near, float far);
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    // A 2D affine map (a, b, c, d, tx, ty): x' = a x + c y + tx, y' = b x + d y + ty.
    static Mat4 affine(float a, float b, float c, float d, float tx, float ty);

    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    // The inverse; the identity when the matrix is singular.
    Mat4 inverse() const;
    Vec2 transformPoint(const Vec2& p) const;
    Vec3 transformPoint(const Vec3& p) const;
    // Projects with the perspective divide.
    Vec3 transformProjected(const Vec3& p) const;
    // The axis-aligned box around the rectangle's four transformed corners.
    Rect transformRect(const Rect& r) const;
};

} // namespace pl
