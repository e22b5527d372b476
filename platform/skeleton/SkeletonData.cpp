#include "platform/skeleton/SkeletonData.h"

#include <algorithm>

namespace pl {

namespace {

const std::string& nameOf(const Skin& skin) {
    return skin.getName();
}

const std::string& nameOf(const Animation& animation) {
    return animation.getName();
}

template <typename T> const std::string& nameOf(const T& item) {
    return item.name;
}

template <typename T>
const T* findByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
    for (const auto& item : items) {
        if (nameOf(*item) == name) {
            return item.get();
        }
    }
    return nullptr;
}

} // namespace

void Skin::setAttachment(int slotIndex, const std::string& attachmentName,
                         std::unique_ptr<Attachment> attachment) {
    attachments[{slotIndex, attachmentName}] = std::move(attachment);
}

const Attachment* Skin::getAttachment(int slotIndex, const std::string& attachmentName) const {
    auto it = attachments.find({slotIndex, attachmentName});
    return it == attachments.end() ? nullptr : it->second.get();
}

const std::string* Skin::findName(int slotIndex, const Attachment* attachment) const {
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
    return findByName(bones, boneName);
}

const SlotData* SkeletonData::findSlot(const std::string& slotName) const {
    return findByName(slots, slotName);
}

const Skin* SkeletonData::findSkin(const std::string& skinName) const {
    return findByName(skins, skinName);
}

const EventData* SkeletonData::findEvent(const std::string& eventName) const {
    return findByName(events, eventName);
}

const Animation* SkeletonData::findAnimation(const std::string& animationName) const {
    return findByName(animations, animationName);
}

const IkConstraintData* SkeletonData::findIkConstraint(const std::string& constraintName) const {
    return findByName(ikConstraints, constraintName);
}

const TransformConstraintData*
SkeletonData::findTransformConstraint(const std::string& constraintName) const {
    return findByName(transformConstraints, constraintName);
}

const PathConstraintData*
SkeletonData::findPathConstraint(const std::string& constraintName) const {
    return findByName(pathConstraints, constraintName);
}

} // namespace pl
