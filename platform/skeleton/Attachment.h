#pragma once

#include "platform/base/Color.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace pl {

struct AtlasRegion;
class Bone;
class Slot;
struct SlotData;

enum class AttachmentType { Region, BoundingBox, Mesh, LinkedMesh, Path, Point, Clipping };

// Something a slot can show. Attachments belong to a skin of the skeleton data (or to whoever
// made them) and are shared, read-only, by every skeleton made on that data.
class Attachment {
public:
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    virtual ~Attachment() = default;

    const std::string& getName() const { return name; }
    AttachmentType getType() const { return type; }

protected:
    Attachment(std::string name, AttachmentType type) : name(std::move(name)), type(type) {}

private:
    std::string name;
    AttachmentType type;
};

// A textured rectangle placed in its bone's space. Corner order of `offsets`, `uvs` and of the
// world vertices: bottom-left, top-left, top-right, bottom-right, two floats each.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name)
        : Attachment(std::move(name), AttachmentType::Region) {}

    std::string path;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float width = 0, height = 0;
    Color4F color;

    // The atlas region drawn; null until a loader sets it. The size of the region's stored image
    // and its uncropped size and offsets come from it.
    const AtlasRegion* getRegion() const { return region; }
    void setRegion(const AtlasRegion* region);
    // Recomputes the corners from the geometry above and the region's offsets.
    void updateOffset();

    float regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    float regionOffsetX = 0, regionOffsetY = 0;

    // The rectangle as two triangles of its corners.
    static constexpr unsigned short QUAD_TRIANGLES[6] = {0, 1, 2, 2, 3, 0};

    const std::array<float, 8>& getOffsets() const { return offsets; }
    const std::array<float, 8>& getUVs() const { return uvs; }
    void computeWorldVertices(const Bone& bone, float* out) const;

private:
    const AtlasRegion* region = nullptr;
    std::array<float, 8> offsets{};
    std::array<float, 8> uvs{};
};

// Attachments made of vertices. Unweighted: `vertices` holds x, y per vertex in the slot bone's
// space and `bones` is empty. Weighted: for each vertex, `bones` holds the count n followed by n
// bone indices, and `vertices` holds x, y, weight for each of those n bones.
class VertexAttachment : public Attachment {
public:
    std::vector<int> bones;
    std::vector<float> vertices;
    // Two floats per vertex: the length of the world vertex list.
    int worldVerticesLength = 0;

    bool isWeighted() const { return !bones.empty(); }
    // World positions of all vertices, deformed by the slot's deform offsets when it has them.
    void computeWorldVertices(const Slot& slot, std::vector<float>& out) const;
    // Whether a deform keyed on `source` applies to this attachment.
    virtual bool appliesDeformOf(const VertexAttachment* source) const { return source == this; }

protected:
    using Attachment::Attachment;
};

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name, AttachmentType type = AttachmentType::Mesh)
        : VertexAttachment(std::move(name), type) {}

    std::string path;
    Color4F color;
    // Texture coordinates in the region (0..1, v down), two per vertex, and the page ones.
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<unsigned short> triangles;
    std::vector<int> edges;
    int hullLength = 0;
    float width = 0, height = 0;

    const AtlasRegion* getRegion() const { return region; }
    void setRegion(const AtlasRegion* region) { this->region = region; }
    // The region's top-left corner in page texture coordinates, and its stored pixel size.
    float regionU = 0, regionV = 0, regionU2 = 0, regionV2 = 0;
    bool regionRotate = false;
    float regionWidth = 0, regionHeight = 0;
    void updateUVs();

    // A linked mesh takes its geometry from the parent mesh; with `inheritDeform` it also
    // follows the parent's deform keys.
    const MeshAttachment* getParentMesh() const { return parentMesh; }
    void setParentMesh(const MeshAttachment* parent);
    bool inheritDeform = true;
    bool appliesDeformOf(const VertexAttachment* source) const override;

private:
    const AtlasRegion* region = nullptr;
    const MeshAttachment* parentMesh = nullptr;
};

class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}
    Color4F color;
};

// The curves path constraints place bones along, never drawn. Each point takes three vertices:
// its in handle, the point and its out handle. `lengths` holds the exported lengths of the
// curves (cumulative); the constraints measure the curves as posed instead.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::Path) {}
    bool closed = false;
    bool constantSpeed = true;
    std::vector<float> lengths;
    Color4F color;
};

// A polygon that clips the slots after its own up to the end slot (see SkeletonClipping).
class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::Clipping) {}
    const SlotData* endSlot = nullptr;
    Color4F color;
};

class PointAttachment : public Attachment {
public:
    explicit PointAttachment(std::string name)
        : Attachment(std::move(name), AttachmentType::Point) {}
    float x = 0, y = 0, rotation = 0;
    Color4F color;
    void computeWorldPosition(const Bone& bone, float& worldX, float& worldY) const;
    float computeWorldRotation(const Bone& bone) const;
};

} // namespace pl
