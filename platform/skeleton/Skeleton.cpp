/*
 * Builds one instance of bones, slots and constraints from shared data and keeps the bones' world
 * transforms, the active flags and the slots' attachments in step. Bones are stored parent first,
 * and single passes in that order carry changes from parents to children. A world update computes
 * the active bones, then applies each active constraint and recomputes what hangs below the bones
 * it moved. The worn skin decides which attachments a name finds first and which bones and
 * constraints are active, so changing it ends by working out the flags again.
 */
#include "platform/skeleton/Skeleton.h"

#include "platform/base/Log.h"
#include "platform/skeleton/SkeletonClipping.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <limits>

namespace pl {

namespace {

// Searches in order, so the first of several items with the same name is found, and null means
// none has it.
template <typename T>
T* findNamed(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
    for (const auto& item : items) {
        if (item->getData().name == name) {
            return item.get();
        }
    }
    return nullptr;
}

// The world vertices of a region or mesh and its triangles; the count of triangle indices, 0
// for other kinds.
size_t worldTriangles(const Slot& slot, const Attachment& attachment, std::vector<float>& vertices,
                      const unsigned short*& triangles) {
    if (attachment.getType() == AttachmentType::Region) {
        // The region writes its four corners through a bare pointer, so the eight floats must be
        // there before the call.
        vertices.resize(8);
        static_cast<const RegionAttachment&>(attachment)
            .computeWorldVertices(slot.getBone(), vertices.data());
        triangles = RegionAttachment::QUAD_TRIANGLES;
        return 6;
    }
    if (attachment.getType() == AttachmentType::Mesh ||
        attachment.getType() == AttachmentType::LinkedMesh) {
        const auto& mesh = static_cast<const MeshAttachment&>(attachment);
        mesh.computeWorldVertices(slot, vertices);
        // The indices are borrowed from the attachment, not copied, so they last only as long as
        // it does.
        triangles = mesh.triangles.data();
        return mesh.triangles.size();
    }
    // The vertices keep what an earlier call left in them, so callers must go by the count and not
    // by the buffer.
    return 0;
}

} // namespace

// The order of the steps matters: slots refer to bones by index, and path constraints look up
// their target among the slots, so bones come first, then slots, then constraints.
Skeleton::Skeleton(const SkeletonData& data) : data(data) {
    for (const auto& boneData : data.bones) {
        // The parent is taken from the bones made so far, which is why the data must list a parent
        // before its children.
        Bone* parent = boneData->parent ? bones[size_t(boneData->parent->index)].get() : nullptr;
        bones.push_back(std::make_unique<Bone>(*boneData, *this, parent));
    }
    for (const auto& slotData : data.slots) {
        slots.push_back(
            std::make_unique<Slot>(*slotData, *bones[size_t(slotData->boneData->index)]));
        drawOrder.push_back(slots.back().get());
    }
    for (const auto& ikData : data.ikConstraints) {
        ik.push_back(std::make_unique<IkConstraint>(*ikData, *this));
        constraintOrder.push_back(ik.back().get());
    }
    for (const auto& transformData : data.transformConstraints) {
        transforms.push_back(std::make_unique<TransformConstraint>(*transformData, *this));
        constraintOrder.push_back(transforms.back().get());
    }
    for (const auto& pathData : data.pathConstraints) {
        paths.push_back(std::make_unique<PathConstraint>(*pathData, *this));
        constraintOrder.push_back(paths.back().get());
    }
    // The sort is stable, so constraints of equal order stay as they were added: IK, then
    // transform, then path. With an IK and a path constraint of order 1 and a transform constraint
    // of order 0, the transform one runs first, then the IK, then the path one.
    std::stable_sort(constraintOrder.begin(), constraintOrder.end(),
                     [](const Constraint* left, const Constraint* right) {
                         return left->getConstraintData().order < right->getConstraintData().order;
                     });
    movedBones.resize(bones.size());
    // No skin is worn yet, so bones and constraints that require one start inactive.
    updateActive();
    setSlotsToSetupPose();
}

Bone* Skeleton::findBone(const std::string& name) const {
    return findNamed(bones, name);
}

Slot* Skeleton::findSlot(const std::string& name) const {
    return findNamed(slots, name);
}

IkConstraint* Skeleton::findIkConstraint(const std::string& name) const {
    return findNamed(ik, name);
}

TransformConstraint* Skeleton::findTransformConstraint(const std::string& name) const {
    return findNamed(transforms, name);
}

PathConstraint* Skeleton::findPathConstraint(const std::string& name) const {
    return findNamed(paths, name);
}

void Skeleton::updateWorldTransform() {
    for (const auto& bone : bones) {
        if (bone->active) {
            bone->updateWorldTransform();
        }
    }
    for (Constraint* constraint : constraintOrder) {
        if (constraint->active) {
            constraint->apply();
            // The bones below must follow before the next constraint runs, as it may read or move
            // one of them.
            updateBelow(constraint->getBones());
        }
    }
}

// Bones come parent first, so one pass in order reaches every descendant after its parent.
void Skeleton::updateBelow(const std::vector<Bone*>& moved) {
    std::fill(movedBones.begin(), movedBones.end(), 0);
    // The constraint's own bones are marked but not recomputed, since working them out from their
    // local pose would throw away what the constraint did. In a chain 0, 1, 2, 3 where it moved
    // bone 1, bone 2 is recomputed and marked, and then bone 3 because 2 is marked.
    for (const Bone* bone : moved) {
        movedBones[size_t(bone->getData().index)] = 1;
    }
    for (const auto& bone : bones) {
        size_t index = size_t(bone->getData().index);
        if (!movedBones[index] && bone->active && bone->getParent() &&
            movedBones[size_t(bone->getParent()->getData().index)]) {
            bone->updateWorldTransform();
            movedBones[index] = 1;
        }
    }
}

// A skin's bones bring the bones above them; a bone below an inactive one is inactive.
void Skeleton::updateActive() {
    // Three steps build on each other: flags from the data alone, then the skin's additions, then
    // the removal of bones whose parent is inactive. The constraints come last because they read
    // the final bone flags.
    for (const auto& bone : bones) {
        bone->active = !bone->getData().skinRequired;
    }
    if (skin) {
        for (const BoneData* boneData : skin->bones) {
            // The walk goes up to the root, as a skin's bone would be switched off again below if
            // a bone above it stayed inactive.
            for (Bone* bone = bones[size_t(boneData->index)].get(); bone; bone = bone->parent) {
                bone->active = true;
            }
        }
    }
    for (const auto& bone : bones) {
        // The parent's flag is already final here, so one pass switches off a whole branch.
        if (bone->parent && !bone->parent->active) {
            bone->active = false;
        }
    }
    for (Constraint* constraint : constraintOrder) {
        const ConstraintData& constraintData = constraint->getConstraintData();
        bool worn =
            !constraintData.skinRequired || (skin && skin->hasConstraint(constraintData.name));
        const auto& moved = constraint->getBones();
        // One inactive bone, or an inactive target, turns the whole constraint off; it is not
        // applied to the remaining bones.
        constraint->active =
            worn && constraint->getTargetBone().active &&
            std::all_of(moved.begin(), moved.end(), [](const Bone* bone) { return bone->active; });
    }
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (const auto& bone : bones) {
        bone->setToSetupPose();
    }
    // Mixes and other constraint values are part of the pose too, so they go back together with
    // the bones.
    for (Constraint* constraint : constraintOrder) {
        constraint->setToSetupPose();
    }
}

void Skeleton::setSlotsToSetupPose() {
    // The order is rebuilt from the slots' own order, which undoes any reordering made through
    // getDrawOrder.
    drawOrder.clear();
    for (const auto& slot : slots) {
        drawOrder.push_back(slot.get());
        slot->setToSetupPose();
    }
}

bool Skeleton::setSkin(const std::string& name) {
    const Skin* next = data.findSkin(name);
    if (!next) {
        logPrint(LOG_WARN, "pl.skeleton", "skeleton: no skin \"%s\"", name.c_str());
        return false;
    }
    setSkin(next);
    return true;
}

void Skeleton::setSkin(const Skin* next) {
    // Wearing the same skin again leaves the slots alone, even those whose attachment was changed
    // since.
    if (next == skin) {
        return;
    }
    if (next) {
        for (const auto& slot : slots) {
            int index = slot->getData().index;
            // With an old skin, the slot's current attachment is looked up in it to learn its
            // name. One the old skin does not hold, such as one from the default skin, gives no
            // name, and the slot is left as it is.
            const std::string* oldName =
                skin ? skin->findName(index, slot->getAttachment()) : nullptr;
            const std::string& wanted =
                skin ? (oldName ? *oldName : std::string()) : slot->getData().attachmentName;
            if (wanted.empty()) {
                continue;
            }
            if (const Attachment* attachment = next->getAttachment(index, wanted)) {
                slot->setAttachment(attachment);
            }
        }
    }
    // The member changes only after the loop, which still needs the old skin, and before
    // updateActive, which reads the new one.
    skin = next;
    updateActive();
}

const Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    if (skin) {
        if (const Attachment* attachment = skin->getAttachment(slotIndex, name)) {
            return attachment;
        }
    }
    return data.defaultSkin ? data.defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

const Attachment* Skeleton::getAttachment(const std::string& slotName,
                                          const std::string& name) const {
    const SlotData* slotData = data.findSlot(slotName);
    return slotData ? getAttachment(slotData->index, name) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) {
        return false;
    }
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    // The lookup goes through the worn skin and then the default one; when both fail the slot
    // keeps what it shows.
    const Attachment* attachment = getAttachment(slot->getData().index, attachmentName);
    if (!attachment) {
        return false;
    }
    slot->setAttachment(attachment);
    return true;
}

Rect Skeleton::getBounds() const {
    // The limits start inside out, so the first point sets all four, and a minimum still above its
    // maximum at the end means no point was included.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    auto include = [&](const std::vector<float>& points) {
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            minX = std::min(minX, points[i]);
            maxX = std::max(maxX, points[i]);
            minY = std::min(minY, points[i + 1]);
            maxY = std::max(maxY, points[i + 1]);
        }
    };
    // A clipper of its own walks the slots as drawing does, so the box covers only what is left
    // after clipping.
    SkeletonClipping clipper;
    std::vector<float> vertices;
    for (const Slot* slot : drawOrder) {
        const Attachment* attachment = slot->getAttachment();
        const unsigned short* triangles = nullptr;
        if (!attachment || !slot->getBone().isActive()) {
            // Skipped slots are reported as well, so that the clipper follows the whole drawing
            // order.
            clipper.slotDone(*slot);
            continue;
        }
        if (attachment->getType() == AttachmentType::Clipping) {
            clipper.begin(*slot, static_cast<const ClippingAttachment&>(*attachment));
        } else if (size_t count = worldTriangles(*slot, *attachment, vertices, triangles)) {
            if (clipper.isClipping()) {
                // Only positions matter for the box, so no texture coordinates are passed.
                clipper.clipTriangles(vertices, nullptr, triangles, count);
                include(clipper.getClippedVertices());
            } else {
                include(vertices);
            }
        }
        clipper.slotDone(*slot);
    }
    if (minX > maxX) {
        return Rect(x, y, 0, 0);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace pl
