#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Mat4.h"

#include <vector>

namespace pl {

struct BoneData;
class Skeleton;

// A bone of a skeleton instance: its local pose (what timelines write; degrees and skeleton
// units) and its world transform (what drawing and constraints read). The world transform maps
// a point (x, y) of the bone's space to (a x + b y + worldX, c x + d y + worldY) in skeleton
// space; the skeleton's own position and scale are folded into the root bone.
class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    const BoneData& getData() const { return data; }
    Skeleton& getSkeleton() const { return skeleton; }
    Bone* getParent() const { return parent; }
    const std::vector<Bone*>& getChildren() const { return children; }
    // A bone that only a skin brings is inactive while that skin is not worn, and so are the
    // bones below it: the skeleton neither poses nor draws them.
    bool isActive() const { return active; }

    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;

    float a = 1, b = 0, c = 0, d = 1;
    float worldX = 0, worldY = 0;

    void setToSetupPose();
    // From the local pose and the parent's world transform (computed first).
    void updateWorldTransform();
    // The same from other local values, as constraints pose a bone without changing its pose.
    void updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY,
                                  float shearX, float shearY);

    // Turns the world transform about the bone's origin, counter-clockwise.
    void rotateWorld(float radians);
    // Stretches the world transform along the bone's x and y axes.
    void scaleWorld(float alongX, float alongY) {
        a *= alongX;
        c *= alongX;
        b *= alongY;
        d *= alongY;
    }

    float getWorldRotationX() const;
    float getWorldRotationY() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    Vec2 getWorldPosition() const { return {worldX, worldY}; }
    Vec2 localToWorld(const Vec2& local) const;
    Vec2 worldToLocal(const Vec2& world) const;
    // A skeleton-space point in the space this bone's local pose is given in (the parent's).
    Vec2 worldToParent(const Vec2& world) const;
    Mat4 getWorldMatrix() const { return Mat4::affine(a, c, b, d, worldX, worldY); }

private:
    friend class Skeleton;
    const BoneData& data;
    Skeleton& skeleton;
    Bone* parent;
    std::vector<Bone*> children;
    bool active = true;
};

} // namespace pl
