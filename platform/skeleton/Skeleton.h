#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Constraint.h"
#include "platform/skeleton/PathConstraint.h"
#include "platform/skeleton/Slot.h"

#include <memory>
#include <string>
#include <vector>

namespace pl {

class Attachment;
class SkeletonData;
class Skin;

// One posable instance of skeleton data: bones, slots in drawing order, constraints and the
// skin worn. The data must outlive it. Engine thread only.
class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return data; }
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return bones; }
    const std::vector<std::unique_ptr<Slot>>& getSlots() const { return slots; }
    std::vector<Slot*>& getDrawOrder() { return drawOrder; }
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder; }
    const std::vector<std::unique_ptr<IkConstraint>>& getIkConstraints() const { return ik; }
    const std::vector<std::unique_ptr<TransformConstraint>>& getTransformConstraints() const {
        return transforms;
    }
    const std::vector<std::unique_ptr<PathConstraint>>& getPathConstraints() const { return paths; }
    // Every constraint in the order it is applied.
    const std::vector<Constraint*>& getConstraintOrder() const { return constraintOrder; }

    Bone* getRootBone() const { return bones.empty() ? nullptr : bones.front().get(); }
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    IkConstraint* findIkConstraint(const std::string& name) const;
    TransformConstraint* findTransformConstraint(const std::string& name) const;
    PathConstraint* findPathConstraint(const std::string& name) const;

    // Active bones parent first, then the active constraints in their order, each followed by
    // the bones below the ones it moved.
    void updateWorldTransform();

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    const Skin* getSkin() const { return skin; }
    // False (skin unchanged) when the data has no skin of that name.
    bool setSkin(const std::string& name);
    // Null clears the skin. Slots showing an attachment of the old skin take the new skin's
    // attachment of the same name, or keep theirs when it has none; without an old skin, slots
    // take the new skin's attachment of their setup name. The bones and constraints the new
    // skin brings become active, those of the old one inactive.
    void setSkin(const Skin* skin);

    // The current skin's attachment of that name for the slot, else the default skin's.
    const Attachment* getAttachment(int slotIndex, const std::string& name) const;
    const Attachment* getAttachment(const std::string& slotName, const std::string& name) const;
    // An empty name clears the slot. False when the slot or attachment is missing.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // The axis-aligned box of the world vertices of every region and mesh attachment shown on
    // an active bone, as clipped by the clipping attachments, in skeleton space; a zero-size
    // box at the skeleton's position when none is shown.
    Rect getBounds() const;

    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    Color4F color;
    // Seconds, advanced by update; slots measure their attachment time against it.
    float time = 0;
    void update(float delta) { time += delta; }

private:
    void updateActive();
    void updateBelow(const std::vector<Bone*>& moved);

    const SkeletonData& data;
    std::vector<std::unique_ptr<Bone>> bones;
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> drawOrder;
    std::vector<std::unique_ptr<IkConstraint>> ik;
    std::vector<std::unique_ptr<TransformConstraint>> transforms;
    std::vector<std::unique_ptr<PathConstraint>> paths;
    std::vector<Constraint*> constraintOrder;
    // Per bone, whether the constraint being applied moved it or a bone above it.
    std::vector<char> movedBones;
    const Skin* skin = nullptr;
};

} // namespace pl
