/*
 * Gathers the polygons of the bounding boxes a skeleton shows, with one box around them all, and
 * tests points against them. The hit tests read only what the last update stored, so a new pose
 * counts only after another update. Points must be in the same space as the stored vertices.
 */
#include "platform/skeleton/SkeletonBounds.h"

#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>

namespace pl {

void SkeletonBounds::update(const Skeleton& skeleton) {
    // Ends the life of the polygons that containsPoint handed out before, so don't keep those
    // pointers across updates.
    polygons.clear();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const Slot* slot : skeleton.getDrawOrder()) {
        const Attachment* attachment = slot->getAttachment();
        if (!attachment || attachment->getType() != AttachmentType::BoundingBox ||
            !slot->getBone().isActive()) {
            continue;
        }
        auto box = static_cast<const BoundingBoxAttachment*>(attachment);
        Polygon polygon{slot, box, {}};
        box->computeWorldVertices(*slot, polygon.vertices);
        for (size_t i = 0; i + 1 < polygon.vertices.size(); i += 2) {
            float x = polygon.vertices[i], y = polygon.vertices[i + 1];
            // The very first vertex sets the extremes; starting from the zeros would stretch the
            // box to the origin, so a lone polygon from x 5 to 8 would give 0 to 8.
            bool first = polygons.empty() && i == 0;
            minX = first ? x : std::min(minX, x);
            maxX = first ? x : std::max(maxX, x);
            minY = first ? y : std::min(minY, y);
            maxY = first ? y : std::max(maxY, y);
        }
        polygons.push_back(std::move(polygon));
    }
    box = Rect(minX, minY, maxX - minX, maxY - minY);
}

// The list follows the drawing order, so where polygons overlap the one drawn earlier, underneath,
// is returned.
const SkeletonBounds::Polygon* SkeletonBounds::containsPoint(const Vec2& point) const {
    for (const Polygon& polygon : polygons) {
        if (polygonContainsPoint(polygon.vertices, point)) {
            return &polygon;
        }
    }
    return nullptr;
}

bool SkeletonBounds::slotContainsPoint(const std::string& slotName, const Vec2& point) const {
    for (const Polygon& polygon : polygons) {
        if (polygon.slot->getData().name == slotName &&
            polygonContainsPoint(polygon.vertices, point)) {
            return true;
        }
    }
    return false;
}

bool SkeletonBounds::polygonContainsPoint(const std::vector<float>& vertices, const Vec2& point) {
    size_t count = vertices.size() / 2;
    bool inside = false;
    // Starting j at the last corner closes the outline; with no corners the loop is skipped and
    // the answer is false.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        float xi = vertices[i * 2], yi = vertices[i * 2 + 1];
        float xj = vertices[j * 2], yj = vertices[j * 2 + 1];
        // Counts crossings to the right of the point. The height test comes first and rules out
        // level edges, whose yj - yi would be zero. For the rectangle (0,0) to (4,2) and point
        // (1,1), the left side crosses at 0 and is passed over, the right one at 4 flips the
        // result to true.
        if ((yi > point.y) != (yj > point.y) &&
            point.x < (xj - xi) * (point.y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace pl
