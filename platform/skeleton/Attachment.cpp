/*
 * Turns attachment geometry into what drawing needs: corner and vertex positions in world space,
 * and texture coordinates in the atlas page. Placement that depends only on the attachment and its
 * region is worked out ahead by updateOffset and updateUVs, while the computeWorld methods apply
 * the current bone matrices on each call. Those methods are const and write to the caller's
 * output, so posing one skeleton leaves the shared attachment as it was.
 */
#include "platform/skeleton/Attachment.h"

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/Slot.h"

#include <cmath>

namespace pl {

namespace {

const float DEG_TO_RAD = 3.14159265358979f / 180.f;

// A zero size yields scale 0 instead of a division by zero, so a rectangle without region data
// collapses rather than getting infinite corners.
float ratio(float part, float whole) {
    return whole != 0 ? part / whole : 0;
}

} // namespace

// Null only drops the pointer; the sizes and texture coordinates of the previous region stay. The
// corners are not recomputed here, so updateOffset has to follow.
void RegionAttachment::setRegion(const AtlasRegion* atlasRegion) {
    region = atlasRegion;
    if (!region) {
        return;
    }
    regionWidth = region->width;
    regionHeight = region->height;
    regionOriginalWidth = region->originalWidth;
    regionOriginalHeight = region->originalHeight;
    regionOffsetX = region->offsetX;
    regionOffsetY = region->offsetY;
    float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    // Stored a quarter clockwise, the image has its bottom-left corner at the page's top-left (u,
    // v), so the same corner order starts one corner further round.
    if (region->rotate) {
        uvs = {u, v, u2, v, u2, v2, u, v2};
    } else {
        uvs = {u, v2, u, v, u2, v, u2, v2};
    }
}

// The stored image may be cropped, so it is placed inside the uncropped rectangle, which is
// centred on the attachment's origin. With width 100, original width 200, scaleX 1, offset 20 and
// stored width 120, the region scale is 0.5 and x runs from -50 + 10 = -40 to -40 + 60 = 20.
// Rotation and then the x, y shift come last.
void RegionAttachment::updateOffset() {
    float regionScaleX = ratio(width, regionOriginalWidth) * scaleX;
    float regionScaleY = ratio(height, regionOriginalHeight) * scaleY;
    float localX = -width / 2 * scaleX + regionOffsetX * regionScaleX;
    float localY = -height / 2 * scaleY + regionOffsetY * regionScaleY;
    float localX2 = localX + regionWidth * regionScaleX;
    float localY2 = localY + regionHeight * regionScaleY;
    float cosine = std::cos(rotation * DEG_TO_RAD), sine = std::sin(rotation * DEG_TO_RAD);
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    for (int i = 0; i < 8; i += 2) {
        offsets[size_t(i)] = corners[i] * cosine - corners[i + 1] * sine + x;
        offsets[size_t(i + 1)] = corners[i] * sine + corners[i + 1] * cosine + y;
    }
}

// Writes eight floats to `out`. The corners must have been set by updateOffset; until then all
// four land on the bone's origin.
void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) {
        float ox = offsets[size_t(i)], oy = offsets[size_t(i + 1)];
        out[i] = ox * bone.a + oy * bone.b + bone.worldX;
        out[i + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

void VertexAttachment::computeWorldVertices(const Slot& slot, std::vector<float>& out) const {
    // A deform list of the wrong length is ignored and the plain vertices are used. The expected
    // length is two floats per bone influence when weighted: 9 floats in `vertices` are 3
    // influences, hence 6 deform floats.
    const std::vector<float>& source =
        slot.deform.empty() ||
                slot.deform.size() != (isWeighted() ? vertices.size() / 3 * 2 : vertices.size())
            ? vertices
            : slot.deform;
    bool deformed = &source == &slot.deform;
    out.assign(size_t(worldVerticesLength), 0.f);
    // Without weights, the deform list replaces the positions outright; in the weighted branch
    // below it is added to them.
    if (!isWeighted()) {
        const Bone& bone = slot.getBone();
        for (size_t i = 0; i + 1 < source.size() && i + 1 < out.size(); i += 2) {
            out[i] = source[i] * bone.a + source[i + 1] * bone.b + bone.worldX;
            out[i + 1] = source[i] * bone.c + source[i + 1] * bone.d + bone.worldY;
        }
        return;
    }
    const auto& skeletonBones = slot.getSkeleton().getBones();
    // Three cursors advance at different rates: `b` through counts and bone indices, `v` by three
    // floats per influence, `f` by two deform floats per influence.
    size_t b = 0, v = 0, f = 0;
    for (size_t w = 0; w + 1 < out.size() && b < bones.size(); w += 2) {
        float wx = 0, wy = 0;
        int count = bones[b++];
        for (int n = 0; n < count && b < bones.size() && v + 2 < vertices.size();
             ++n, ++b, v += 3, f += 2) {
            // An influence with a bad bone index is dropped but the cursors still advance, so
            // later influences stay aligned. Its weight is not shared out among the others.
            if (bones[b] < 0 || size_t(bones[b]) >= skeletonBones.size()) {
                continue;
            }
            const Bone& bone = *skeletonBones[size_t(bones[b])];
            float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            if (deformed) {
                vx += slot.deform[f];
                vy += slot.deform[f + 1];
            }
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

void MeshAttachment::updateUVs() {
    // Without a region, the region fields keep whatever was last set in them and are used as they
    // stand.
    if (region) {
        regionU = region->u;
        regionV = region->v;
        regionU2 = region->u2;
        regionV2 = region->v2;
        regionRotate = region->rotate;
        regionWidth = region->width;
        regionHeight = region->height;
    }
    float width = regionU2 - regionU, height = regionV2 - regionV;
    uvs.resize(regionUVs.size());
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (regionRotate) {
            // In a rotated region the page's u follows the image's v backwards. The image's
            // bottom-left (0, 1) gives (regionU, regionV), matching the rotated corner order of
            // region attachments.
            uvs[i] = regionU + (1 - regionUVs[i + 1]) * width;
            uvs[i + 1] = regionV + regionUVs[i] * height;
        } else {
            uvs[i] = regionU + regionUVs[i] * width;
            uvs[i + 1] = regionV + regionUVs[i + 1] * height;
        }
    }
}

// Geometry is copied, so later changes to the parent do not reach this mesh. `uvs` is not copied,
// because this mesh may have another region; updateUVs must run afterwards.
void MeshAttachment::setParentMesh(const MeshAttachment* parent) {
    parentMesh = parent;
    if (!parent) {
        return;
    }
    bones = parent->bones;
    vertices = parent->vertices;
    worldVerticesLength = parent->worldVerticesLength;
    regionUVs = parent->regionUVs;
    triangles = parent->triangles;
    hullLength = parent->hullLength;
    edges = parent->edges;
    width = parent->width;
    height = parent->height;
}

bool MeshAttachment::appliesDeformOf(const VertexAttachment* source) const {
    // Looks one level up only: a deform keyed on the parent's own parent does not apply.
    return source == this || (inheritDeform && parentMesh && parentMesh == source);
}

void PointAttachment::computeWorldPosition(const Bone& bone, float& worldX, float& worldY) const {
    worldX = x * bone.a + y * bone.b + bone.worldX;
    worldY = x * bone.c + y * bone.d + bone.worldY;
}

// Sends the unit direction of `rotation` through the bone's matrix without its translation, so
// bone scale and shear count too. The result is in degrees from -180 to 180: rotation 0 on a bone
// with a = 0, c = 1 gives 90.
float PointAttachment::computeWorldRotation(const Bone& bone) const {
    float cosine = std::cos(rotation * DEG_TO_RAD), sine = std::sin(rotation * DEG_TO_RAD);
    float ix = cosine * bone.a + sine * bone.b;
    float iy = cosine * bone.c + sine * bone.d;
    return std::atan2(iy, ix) / DEG_TO_RAD;
}

} // namespace pl
