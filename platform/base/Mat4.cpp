/*
 * Builds, combines and applies 4x4 float matrices stored column by column: the element at a row
 * and column is m[column * 4 + row], which puts the translation in m[12] to m[14]. Points are
 * column vectors, so in A * B the matrix B acts first. The factories start from the identity made
 * by the default constructor and overwrite the entries they need. Of the transform methods, only
 * transformProjected divides by w.
 */
#include "platform/base/Mat4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pl {

float Vec3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

Vec3 Vec3::normalized() const {
    float len = length();
    // A zero vector has no direction and comes back unchanged.
    return len == 0 ? *this : *this * (1 / len);
}

Mat4::Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

const Mat4 Mat4::IDENTITY;

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Mat4 Mat4::rotationZ(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    // The columns are (c, s) and (-s, c), a counter-clockwise turn: at pi/2, (1, 0) goes to about
    // (0, 1).
    return affine(c, s, -s, c, 0, 0);
}

// Gives x' = a * x + c * y + tx and y' = b * x + d * y + ty, and leaves z as it is.
Mat4 Mat4::affine(float a, float b, float c, float d, float tx, float ty) {
    Mat4 r;
    r.m[0] = a;
    r.m[1] = b;
    r.m[4] = c;
    r.m[5] = d;
    r.m[12] = tx;
    r.m[13] = ty;
    return r;
}

// Maps the box onto -1..1 on each axis: with left 0 and right 800, x = 0 goes to -1 and x = 800 to
// 1. Depth is flipped, so z = -near goes to -1 and z = -far to 1. Opposite planes must differ, or
// a division by zero follows.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 r;
    r.m[0] = 2 / (right - left);
    r.m[5] = 2 / (top - bottom);
    r.m[10] = -2 / (far - near);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(far + near) / (far - near);
    return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float near, float far) {
    // Dividing by 360 instead of 180 halves the angle while turning it into radians: 90 degrees
    // gives tan(pi/4), so f is about 1.
    float f = 1.0f / std::tan(fovYDegrees * float(M_PI) / 360.0f);
    Mat4 r;
    // The identity's ones have to go, above all m[15], which would otherwise add 1 to w.
    std::memset(r.m, 0, sizeof r.m);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (far + near) / (near - far);
    // Makes w equal to -z, so points in front of the camera, at negative z, get a positive w.
    r.m[11] = -1;
    r.m[14] = 2 * far * near / (near - far);
    return r;
}

// Builds a view matrix: the eye moves to the origin and the target lies along -z. The target must
// differ from the eye and `up` must not be parallel to the view direction, or the side vector has
// no direction.
Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Vec3 f = (target - eye).normalized();
    Vec3 s = f.cross(up).normalized();
    // Needs no normalising, as s and f are perpendicular unit vectors.
    Vec3 u = s.cross(f);
    Mat4 r;
    r.m[0] = s.x;
    r.m[4] = s.y;
    r.m[8] = s.z;
    r.m[1] = u.x;
    r.m[5] = u.y;
    r.m[9] = u.z;
    r.m[2] = -f.x;
    r.m[6] = -f.y;
    r.m[10] = -f.z;
    // The translation is the eye measured along each new axis and negated; the third axis is -f,
    // so its sign turns positive.
    r.m[12] = -s.dot(eye);
    r.m[13] = -u.dot(eye);
    r.m[14] = f.dot(eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    // The sums go into a separate matrix, so both operands stay intact while they are being read.
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += m[k * 4 + row] * o.m[col * 4 + k];
            }
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

bool Mat4::operator==(const Mat4& o) const {
    // Compares bits, not values: 0.0 and -0.0 count as different.
    return std::memcmp(m, o.m, sizeof m) == 0;
}

// Divides the adjugate by the determinant. Each `inv` entry is a signed 3x3 cofactor, already
// stored in its transposed place.
Mat4 Mat4::inverse() const {
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands the determinant along the first column, reusing cofactors computed above.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 r;
    if (det == 0) {
        // A matrix with determinant 0 has no inverse and yields the identity, which callers cannot
        // tell from a real result. The test is exact, so nearly singular matrices are still
        // divided.
        return r;
    }
    for (int i = 0; i < 16; ++i) {
        r.m[i] = inv[i] / det;
    }
    return r;
}

// Takes z as 0 and ignores w, which suits affine matrices but not perspective ones.
Vec2 Mat4::transformPoint(const Vec2& p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformProjected(const Vec3& p) const {
    Vec3 r = transformPoint(p);
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // With w at 0 there is nothing to divide by, so the undivided point is returned.
    return w == 0 ? r : r * (1 / w);
}

// Returns the upright box around the four moved corners, since a rotation can make any corner the
// outermost. A unit square turned by 45 degrees gives a box about 1.414 wide, so applying the
// inverse afterwards does not restore the original rectangle.
Rect Mat4::transformRect(const Rect& r) const {
    Vec2 corners[4] = {transformPoint(Vec2(r.getMinX(), r.getMinY())),
                       transformPoint(Vec2(r.getMaxX(), r.getMinY())),
                       transformPoint(Vec2(r.getMinX(), r.getMaxY())),
                       transformPoint(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace pl
