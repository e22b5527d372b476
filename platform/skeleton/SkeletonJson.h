#pragma once

#include "platform/skeleton/SkeletonData.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

namespace pl {

class AttachmentLoader;
class CurveTimeline;

// Reads skeleton data from the JSON that version-3 exporters write (3.1 to 3.8): both skin
// layouts, every attachment kind, every bone, slot, deform, draw-order, event and constraint
// timeline, and each version's spelling of curves. Member names match ignoring letter case. A
// file that cannot be read gives no data and an error text; parts this runtime cannot use
// (unknown kinds, references to missing bones, slots or regions) are left out with a log
// line. Files before 3.5 give their constraints no order: they get the order their editor
// applied them in. One reader per thread; readers share nothing.
class SkeletonJson {
public:
    explicit SkeletonJson(AttachmentLoader& loader) : loader(loader) {}

    // Multiplies positions, lengths and sizes as they are read. 1 unless set.
    void setScale(float value) { scale = value; }
    float getScale() const { return scale; }

    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    std::unique_ptr<SkeletonData> readSkeletonData(const std::string& text);
    // Why the last read failed; empty after a successful one.
    const std::string& getError() const { return error; }

private:
    struct PendingLinkedMesh {
        std::unique_ptr<MeshAttachment> mesh;
        Skin* owner;
        int slotIndex;
        std::string key;
        std::string parentSkin;
        std::string parent;
    };
    using Value = rapidjson::Value;

    bool readSkeleton(const Value& root, SkeletonData& data);
    bool readBones(const Value& root, SkeletonData& data);
    bool readSlots(const Value& root, SkeletonData& data);
    bool readIkConstraints(const Value& root, SkeletonData& data);
    bool readTransformConstraints(const Value& root, SkeletonData& data);
    void orderAsOlderEditors(SkeletonData& data);
    bool readPathConstraints(const Value& root, SkeletonData& data);
    // Fixed positions and all but percent spacings are lengths, scaled as read.
    float positionUnit(const PathConstraintData& path) const;
    float spacingUnit(const PathConstraintData& path) const;
    bool readConstraintBones(const Value& map, const SkeletonData& data, const std::string& name,
                             std::vector<const BoneData*>& bones);
    bool readConstraintTarget(const Value& map, const SkeletonData& data, const std::string& name,
                              const BoneData*& target);
    void readSkins(const Value& root, SkeletonData& data);
    void readSkin(const Value& attachmentsBySlot, Skin& skin, const SkeletonData& data);
    std::unique_ptr<Attachment> readAttachment(const Value& map, Skin& skin, int slotIndex,
                                               const std::string& key, const SkeletonData& data);
    std::unique_ptr<Attachment> readRegion(const Value& map, const Skin& skin,
                                           const std::string& name, const std::string& path);
    std::unique_ptr<Attachment> readMesh(const Value& map, Skin& skin, int slotIndex,
                                         const std::string& key, const std::string& name,
                                         const std::string& path, bool linked);
    bool readVertices(const Value& map, VertexAttachment& attachment, int vertexCount);
    void resolveLinkedMeshes(SkeletonData& data);
    void readEvents(const Value& root, SkeletonData& data);
    void readAnimations(const Value& root, SkeletonData& data);
    std::unique_ptr<Animation> readAnimation(const std::string& name, const Value& map,
                                             const SkeletonData& data);
    void readSlotTimelines(const Value& map, const SkeletonData& data,
                           std::vector<std::unique_ptr<AnimationTimeline>>& out);
    void readBoneTimelines(const Value& map, const SkeletonData& data,
                           std::vector<std::unique_ptr<AnimationTimeline>>& out);
    void readConstraintTimelines(const Value& map, const SkeletonData& data,
                                 std::vector<std::unique_ptr<AnimationTimeline>>& out);
    void readPathTimelines(const Value& map, const SkeletonData& data,
                           std::vector<std::unique_ptr<AnimationTimeline>>& out);
    void readDeformTimelines(const Value& map, const SkeletonData& data,
                             std::vector<std::unique_ptr<AnimationTimeline>>& out);
    std::unique_ptr<AnimationTimeline> readDeformTimeline(const Value& keys, int slotIndex,
                                                          const VertexAttachment& attachment);
    std::unique_ptr<AnimationTimeline> readDrawOrderTimeline(const Value& keys,
                                                             const SkeletonData& data);
    std::unique_ptr<AnimationTimeline> readEventTimeline(const Value& keys,
                                                         const SkeletonData& data);
    void readCurve(const Value& key, CurveTimeline& timeline, int frame);
    bool fail(const std::string& message);

    AttachmentLoader& loader;
    float scale = 1;
    // Bones of the data being read, for checking weighted vertex lists.
    size_t boneCount = 0;
    std::string error;
    std::vector<PendingLinkedMesh> linkedMeshes;
};

} // namespace pl
