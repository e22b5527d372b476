#pragma once

#include "platform/base/Color.h"

#include <vector>

namespace pl {

class Attachment;
class Bone;
class Skeleton;
struct SlotData;

// A slot of a skeleton instance: the attachment it shows on its bone, its colour and the
// deform offsets of a vertex attachment. The attachment is not owned.
class Slot {
public:
    Slot(const SlotData& data, Bone& bone);
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    const SlotData& getData() const { return data; }
    Bone& getBone() const { return bone; }
    Skeleton& getSkeleton() const;

    Color4F color;
    Color4F darkColor;
    // Deformed vertex values for the current vertex attachment, empty when undeformed.
    std::vector<float> deform;

    const Attachment* getAttachment() const { return attachment; }
    // Clears the deform when the attachment changes.
    void setAttachment(const Attachment* attachment);
    // Seconds of skeleton time since the attachment was set.
    float getAttachmentTime() const;
    void setToSetupPose();

private:
    const SlotData& data;
    Bone& bone;
    const Attachment* attachment = nullptr;
    float attachmentSetTime = 0;
};

} // namespace pl
