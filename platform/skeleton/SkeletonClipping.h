#pragma once

#include "platform/base/Geometry.h"

#include <array>
#include <cstddef>
#include <vector>

namespace pl {

class ClippingAttachment;
class Slot;
struct SlotData;

// Clips what a skeleton shows by its clipping attachments: from the slot showing one, every
// slot after it in drawing order up to and including the attachment's end slot (to the end of
// the order without one) shows only what lies inside the attachment's polygon. Walk the draw
// order calling `begin` for a slot that shows a clipping attachment and `slotDone` after every
// slot, then `end`. One clipping at a time: another clipping attachment met while clipping is
// ignored. Polygons may be concave; they are cut into triangles when the clipping begins.
class SkeletonClipping {
public:
    void begin(const Slot& slot, const ClippingAttachment& clip);
    void slotDone(const Slot& slot);
    void end();
    bool isClipping() const { return clipping; }

    // Cuts triangles (three indices each into x, y pairs of `vertices`, with texture
    // coordinates in `uvs` when not null) to the polygon. The results replace the last ones.
    void clipTriangles(const std::vector<float>& vertices, const std::vector<float>* uvs,
                       const unsigned short* triangles, std::size_t indexCount);
    // Of the last clipTriangles: x, y pairs, u, v pairs (with uvs given) and indices.
    const std::vector<float>& getClippedVertices() const { return clippedVertices; }
    const std::vector<float>& getClippedUVs() const { return clippedUVs; }
    const std::vector<unsigned short>& getClippedTriangles() const { return clippedTriangles; }

    // The triangles of the polygon clipping now, each anticlockwise.
    using Triangle = std::array<Vec2, 3>;
    const std::vector<Triangle>& getPieces() const { return pieces; }
    // A simple polygon (x, y pairs, either winding) as anticlockwise triangles cut off its
    // corners; straight and repeated corners are dropped. None for fewer than three corners.
    static std::vector<Triangle> triangulate(const std::vector<float>& polygon);

private:
    struct ClipVertex {
        float x, y, u, v;
    };
    void clipOne(const ClipVertex (&triangle)[3], const Triangle& piece);

    bool clipping = false;
    const SlotData* endSlot = nullptr;
    std::vector<Triangle> pieces;
    std::vector<float> worldVertices;
    std::vector<ClipVertex> polygon, next;
    std::vector<float> clippedVertices, clippedUVs;
    std::vector<unsigned short> clippedTriangles;
};

} // namespace pl
