/*
 * Looks up the parts of loaded skeleton data by name. A skin finds its attachments by slot index
 * and name together, so one name can serve several slots, while the skeleton data hands each
 * search to the collection for that kind of part.
 */
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>

namespace pl {

void Skin::setAttachment(int slotIndex, const std::string& attachmentName,
                         std::unique_ptr<Attachment> attachment) {
    // Setting the same slot and name again replaces the attachment held there, so pointers got for
    // the old one must not be used afterwards.
    attachments[{slotIndex, attachmentName}] = std::move(attachment);
}

const Attachment* Skin::getAttachment(int slotIndex, const std::string& attachmentName) const {
    auto it = attachments.find({slotIndex, attachmentName});
    return it == attachments.end() ? nullptr : it->second.get();
}

const std::string* Skin::findName(int slotIndex, const Attachment* attachment) const {
    // Keys sort by slot, then name, and an empty name sorts first, so the walk starts at the
    // slot's first entry and stops at the next slot's. The returned name is the key itself and
    // lasts only as long as its entry.
    for (auto it = attachments.lower_bound({slotIndex, std::string()});
         it != attachments.end() && it->first.first == slotIndex; ++it) {
        if (it->second.get() == attachment) {
            return &it->first.second;
        }
    }
    return nullptr;
}

bool Skin::hasConstraint(const std::string& constraintName) const {
    return std::find(constraintNames.begin(), constraintNames.end(), constraintName) !=
           constraintNames.end();
}

const BoneData* SkeletonData::findBone(const std::string& boneName) const {
    return bones.find(boneName);
}

const SlotData* SkeletonData::findSlot(const std::string& slotName) const {
    return slots.find(slotName);
}

const Skin* SkeletonData::findSkin(const std::string& skinName) const {
    return skins.find(skinName);
}

const EventData* SkeletonData::findEvent(const std::string& eventName) const {
    return events.find(eventName);
}

const Animation* SkeletonData::findAnimation(const std::string& animationName) const {
    return animations.find(animationName);
}

const IkConstraintData* SkeletonData::findIkConstraint(const std::string& constraintName) const {
    return ikConstraints.find(constraintName);
}

const TransformConstraintData*
SkeletonData::findTransformConstraint(const std::string& constraintName) const {
    return transformConstraints.find(constraintName);
}

const PathConstraintData*
SkeletonData::findPathConstraint(const std::string& constraintName) const {
    return pathConstraints.find(constraintName);
}

} // namespace pl
