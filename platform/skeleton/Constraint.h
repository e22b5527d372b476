#pragma once

#include <vector>

namespace pl {

class Bone;
class Skeleton;
struct IkConstraintData;
struct TransformConstraintData;

// Turns one bone, or a parent and its child, so that the chain reaches the target bone. The
// bones' local poses stay as they are; only their world transforms change.
class IkConstraint {
public:
    IkConstraint(const IkConstraintData& data, Skeleton& skeleton);
    const IkConstraintData& getData() const { return data; }
    const std::vector<Bone*>& getBones() const { return bones; }
    Bone* getTarget() const { return target; }

    float mix;
    int bendDirection;
    bool compress;
    bool stretch;
    float softness;

    void setToSetupPose();
    void apply();

private:
    void applyOne(Bone& bone, float targetX, float targetY);
    void applyTwo(Bone& parent, Bone& child, float targetX, float targetY);

    const IkConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
};

// Moves the bones' world transforms towards the target's (or, local, their local poses towards
// the target's), each property by its mix.
class TransformConstraint {
public:
    TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton);
    const TransformConstraintData& getData() const { return data; }
    const std::vector<Bone*>& getBones() const { return bones; }
    Bone* getTarget() const { return target; }

    float rotateMix, translateMix, scaleMix, shearMix;

    void setToSetupPose();
    void apply();

private:
    void applyWorld(Bone& bone);
    void applyLocal(Bone& bone);

    const TransformConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
};

} // namespace pl
