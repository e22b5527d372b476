#pragma once

#include "platform/base/Geometry.h"

#include <string>
#include <vector>

namespace pl {

class BoundingBoxAttachment;
class Skeleton;
class Slot;

// The world polygons of the bounding-box attachments a skeleton shows, taken from its current
// pose (update the skeleton's world transform first), with hit tests.
class SkeletonBounds {
public:
    struct Polygon {
        const Slot* slot;
        const BoundingBoxAttachment* attachment;
        // x, y pairs in skeleton space.
        std::vector<float> vertices;
    };

    void update(const Skeleton& skeleton);
    const std::vector<Polygon>& getPolygons() const { return polygons; }
    // The box around every polygon; zero-size when there is none.
    Rect getBox() const { return box; }

    // The first polygon holding the point, or null.
    const Polygon* containsPoint(const Vec2& point) const;
    // Whether the polygon of the named slot holds the point (false without one).
    bool slotContainsPoint(const std::string& slotName, const Vec2& point) const;
    // Even-odd rule; points on an edge may fall either way.
    static bool polygonContainsPoint(const std::vector<float>& vertices, const Vec2& point);

private:
    std::vector<Polygon> polygons;
    Rect box;
};

} // namespace pl
