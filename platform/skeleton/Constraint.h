#pragma once

#include <utility>
#include <vector>

namespace pl {

class Bone;
class Skeleton;
struct BoneData;
struct ConstraintData;
struct IkConstraintData;
struct TransformConstraintData;

// A constraint of a skeleton instance. After the bones' own world transforms, the skeleton
// applies its active constraints in the order their data gives, each followed by the bones
// below the ones it moved.
class Constraint {
public:
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;
    virtual ~Constraint() = default;

    virtual const ConstraintData& getConstraintData() const = 0;
    // The bones whose world transforms it changes.
    const std::vector<Bone*>& getBones() const { return bones; }
    // The bone whose world transform it reads.
    virtual const Bone& getTargetBone() const = 0;
    // False while a skin it needs is not worn or while one of its bones is inactive.
    bool isActive() const { return active; }

    virtual void setToSetupPose() = 0;
    virtual void apply() = 0;

protected:
    explicit Constraint(std::vector<Bone*> bones) : bones(std::move(bones)) {}
    // The skeleton's bones made from that data.
    static std::vector<Bone*> bonesOf(const std::vector<const BoneData*>& data,
                                      const Skeleton& skeleton);
    std::vector<Bone*> bones;

private:
    friend class Skeleton;
    bool active = true;
};

// Turns one bone, or a parent and its child, so that the chain reaches the target bone. One
// bone also stretches to a target beyond its length (stretch) or shrinks to a nearer one
// (compress), across too when uniform. Two bones straighten slowly within the softness of
// their full reach, and with stretch grow to reach the target. The bones' local poses stay as
// they are; only their world transforms change.
class IkConstraint : public Constraint {
public:
    IkConstraint(const IkConstraintData& data, Skeleton& skeleton);
    const IkConstraintData& getData() const { return data; }
    const ConstraintData& getConstraintData() const override;
    Bone* getTarget() const { return target; }
    const Bone& getTargetBone() const override { return *target; }

    float mix;
    int bendDirection;
    bool compress;
    bool stretch;
    float softness;

    void setToSetupPose() override;
    void apply() override;

private:
    void applyOne(Bone& bone, float targetX, float targetY);
    void applyTwo(Bone& parent, Bone& child, float targetX, float targetY);
    static float softened(float distance, float reach, float soft);
    void stretchChain(Bone& parent, Bone& child, float factor);

    const IkConstraintData& data;
    Bone* target;
};

// Moves the bones' world transforms towards the target's (or, local, their local poses towards
// the target's), each property by its mix.
class TransformConstraint : public Constraint {
public:
    TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton);
    const TransformConstraintData& getData() const { return data; }
    const ConstraintData& getConstraintData() const override;
    Bone* getTarget() const { return target; }
    const Bone& getTargetBone() const override { return *target; }

    float rotateMix, translateMix, scaleMix, shearMix;

    void setToSetupPose() override;
    void apply() override;

private:
    void applyWorld(Bone& bone);
    void applyLocal(Bone& bone);

    const TransformConstraintData& data;
    Bone* target;
};

} // namespace pl
