/*
 * Turns a bone's local pose into a 2x2 matrix and an origin in skeleton space, and converts points
 * between the two spaces. updateWorldTransform passes the stored pose to updateWorldTransformWith,
 * which reads the parent's matrix or, at a root, the skeleton's scale and position. Parents must
 * therefore be computed first, and a later change to a parent, rotateWorld included, reaches a
 * child only when the child is computed again. The getters read the last computed matrix, not the
 * pose.
 */
#include "platform/skeleton/Bone.h"

#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <cmath>

namespace pl {

namespace {

const float DEG_TO_RAD = 3.14159265358979f / 180.f;

float sign(float value) {
    return value < 0 ? -1.f : 1.f;
}

} // namespace

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : data(data), skeleton(skeleton), parent(parent) {
    // The parent stores a bare pointer to this bone, so the bone must keep its address for as long
    // as that list is used.
    if (parent) {
        parent->children.push_back(this);
    }
    setToSetupPose();
}

void Bone::setToSetupPose() {
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

void Bone::updateWorldTransform() {
    updateWorldTransformWith(x, y, rotation, scaleX, scaleY, shearX, shearY);
}

void Bone::updateWorldTransformWith(float localX, float localY, float localRotation,
                                    float localScaleX, float localScaleY, float localShearX,
                                    float localShearY) {
    float rx = (localRotation + localShearX) * DEG_TO_RAD;
    float cosX = std::cos(rx), sinX = std::sin(rx);
    // Without shear the y axis is the x axis turned a quarter: no second pair of sines.
    float cosY = -sinX, sinY = cosX;
    if (localShearX != 0 || localShearY != 0) {
        float ry = (localRotation + 90 + localShearY) * DEG_TO_RAD;
        cosY = std::cos(ry);
        sinY = std::sin(ry);
    }
    float la = cosX * localScaleX, lb = cosY * localScaleY;
    float lc = sinX * localScaleX, ld = sinY * localScaleY;
    float sx = skeleton.scaleX, sy = skeleton.scaleY;
    if (!parent) {
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = localX * sx + skeleton.x;
        worldY = localY * sy + skeleton.y;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // The origin goes through the parent's full matrix in every transform mode; the modes below
    // alter only a, b, c and d.
    worldX = pa * localX + pb * localY + parent->worldX;
    worldY = pc * localX + pd * localY + parent->worldY;
    // The part of the parent's transform this bone takes, as a 2x2 matrix (ma mb; mc md).
    float ma = pa, mb = pb, mc = pc, md = pd;
    switch (data.transformMode) {
    case TransformMode::Normal:
        break;
    case TransformMode::OnlyTranslation:
        ma = sx, mb = 0, mc = 0, md = sy;
        break;
    case TransformMode::NoRotationOrReflection: {
        // The length of the parent's x axis, then the parent's area over that length, which is its
        // y extent square to x, so shear drops out. A parent with a 0, b -3, c 2, d 0 gives scale
        // 2 and other 6 / 2 = 3.
        float scale = std::sqrt(pa * pa + pc * pc);
        float other = scale > 0 ? std::fabs(pa * pd - pb * pc) / scale : 0;
        ma = scale * sign(sx), mb = 0, mc = 0, md = other * sign(sy);
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        float angle = std::atan2(pc, pa);
        // NoScale keeps a parent's mirroring by reversing the y axis when the determinant is
        // negative; NoScaleOrReflection leaves a plain rotation.
        float flip =
            data.transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0 ? -1.f : 1.f;
        ma = std::cos(angle), mc = std::sin(angle);
        mb = -mc * flip, md = ma * flip;
        break;
    }
    }
    a = ma * la + mb * lc;
    b = ma * lb + mb * ld;
    c = mc * la + md * lc;
    d = mc * lb + md * ld;
}

void Bone::rotateWorld(float radians) {
    float cosine = std::cos(radians), sine = std::sin(radians);
    float oldA = a, oldB = b, oldC = c, oldD = d;
    a = cosine * oldA - sine * oldC;
    b = cosine * oldB - sine * oldD;
    c = sine * oldA + cosine * oldC;
    d = sine * oldB + cosine * oldD;
}

float Bone::getWorldRotationX() const {
    return std::atan2(c, a) / DEG_TO_RAD;
}

float Bone::getWorldRotationY() const {
    return std::atan2(d, b) / DEG_TO_RAD;
}

float Bone::getWorldScaleX() const {
    return std::sqrt(a * a + c * c);
}

float Bone::getWorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

Vec2 Bone::localToWorld(const Vec2& local) const {
    return {local.x * a + local.y * b + worldX, local.x * c + local.y * d + worldY};
}

Vec2 Bone::worldToLocal(const Vec2& world) const {
    // A matrix flattened by a zero scale has no inverse, so the answer is then the local origin
    // instead of a division by zero.
    float determinant = a * d - b * c;
    if (determinant == 0) {
        return {0, 0};
    }
    float dx = world.x - worldX, dy = world.y - worldY;
    return {(dx * d - dy * b) / determinant, (dy * a - dx * c) / determinant};
}

Vec2 Bone::worldToParent(const Vec2& world) const {
    if (parent) {
        return parent->worldToLocal(world);
    }
    float sx = skeleton.scaleX != 0 ? skeleton.scaleX : 1;
    float sy = skeleton.scaleY != 0 ? skeleton.scaleY : 1;
    return {(world.x - skeleton.x) / sx, (world.y - skeleton.y) / sy};
}

} // namespace pl
