/*
 * Keeps what one slot currently shows and resets it from the slot's setup data. Attachment changes
 * end in setAttachment, which stamps the skeleton time and drops the old deform.
 */
#include "platform/skeleton/Slot.h"

#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace pl {

Slot::Slot(const SlotData& data, Bone& bone) : data(data), bone(bone) {
    color = data.color;
    darkColor = data.darkColor;
}

Skeleton& Slot::getSkeleton() const {
    return bone.getSkeleton();
}

void Slot::setAttachment(const Attachment* next) {
    if (next == attachment) {
        return;
    }
    attachment = next;
    attachmentSetTime = getSkeleton().time;
    deform.clear();
}

float Slot::getAttachmentTime() const {
    return getSkeleton().time - attachmentSetTime;
}

void Slot::setToSetupPose() {
    color = data.color;
    darkColor = data.darkColor;
    if (data.attachmentName.empty()) {
        setAttachment(nullptr);
        return;
    }
    // Cleared first so that setAttachment sees a change even when this attachment is already
    // shown; otherwise its early return would keep the old deform and set time.
    attachment = nullptr;
    setAttachment(getSkeleton().getAttachment(data.index, data.attachmentName));
}

} // namespace pl
