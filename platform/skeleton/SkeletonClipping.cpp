/*
 * Cuts triangles to a polygon that may be concave. The polygon is broken into anticlockwise
 * triangles when clipping begins, and incoming triangles are then clipped against each of these
 * pieces, so the cutting itself meets only convex shapes. The pieces last until the end slot is
 * done or end is called; without them clipTriangles gives an empty result. Working and result
 * vectors are members, overwritten from call to call.
 */
#include "platform/skeleton/SkeletonClipping.h"

#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Slot.h"

#include <algorithm>

namespace pl {

namespace {

// Twice the signed area of the triangle a, b, c: positive when anticlockwise.
float turn(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Needs an anticlockwise triangle; points on a side count as inside.
bool inTriangle(const Vec2& point, const Vec2& a, const Vec2& b, const Vec2& c) {
    return turn(a, b, point) >= 0 && turn(b, c, point) >= 0 && turn(c, a, point) >= 0;
}

// Whether the corner at `at` of the anticlockwise polygon can be cut off: it turns left and no
// other corner lies in the triangle it makes with its neighbours.
bool isEar(const std::vector<Vec2>& corners, size_t at) {
    size_t count = corners.size();
    const Vec2& previous = corners[(at + count - 1) % count];
    const Vec2& corner = corners[at];
    const Vec2& following = corners[(at + 1) % count];
    if (turn(previous, corner, following) <= 0) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const Vec2& other = corners[i];
        // Compares positions, not indices, so a corner lying exactly on one of the triangle's own
        // corners doesn't block the ear.
        if (other != previous && other != corner && other != following &&
            inTriangle(other, previous, corner, following)) {
            return false;
        }
    }
    return true;
}

// Drops repeated corners and corners on a straight line; true when one was dropped.
bool dropFlatCorner(std::vector<Vec2>& corners) {
    size_t count = corners.size();
    for (size_t i = 0; i < count; ++i) {
        const Vec2& previous = corners[(i + count - 1) % count];
        const Vec2& following = corners[(i + 1) % count];
        // A repeated corner also gives zero, as does each corner of a list of one or two, so
        // repeated calls drain such a list to empty. Dropping a corner gives its neighbours new
        // neighbours, hence one drop per call and a fresh scan.
        if (turn(previous, corners[i], following) == 0) {
            corners.erase(corners.begin() + long(i));
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<SkeletonClipping::Triangle>
SkeletonClipping::triangulate(const std::vector<float>& polygon) {
    std::vector<Vec2> corners;
    float area = 0;
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
        corners.emplace_back(polygon[i], polygon[i + 1]);
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vec2& a = corners[i];
        const Vec2& b = corners[(i + 1) % corners.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // The ear test needs anticlockwise order. The square (0,0), (0,1), (1,1), (1,0) sums to -2, so
    // it is reversed, and then yields two triangles.
    if (area < 0) {
        std::reverse(corners.begin(), corners.end());
    }
    while (dropFlatCorner(corners)) {
    }
    std::vector<Triangle> triangles;
    while (corners.size() >= 3) {
        size_t count = corners.size();
        size_t ear = 0;
        while (ear < count && !isEar(corners, ear)) {
            ++ear;
        }
        // A polygon crossing itself may have no ear left: what remains is not cut.
        if (ear == count) {
            break;
        }
        triangles.push_back(
            {corners[(ear + count - 1) % count], corners[ear], corners[(ear + 1) % count]});
        corners.erase(corners.begin() + long(ear));
        // Cutting an ear can leave its neighbours on a straight line, and a flat corner never
        // passes as an ear. After the last triangle this also empties the two corners left over.
        while (dropFlatCorner(corners)) {
        }
    }
    return triangles;
}

void SkeletonClipping::begin(const Slot& slot, const ClippingAttachment& clip) {
    if (clipping) {
        return;
    }
    clip.computeWorldVertices(slot, worldVertices);
    pieces = triangulate(worldVertices);
    endSlot = clip.endSlot;
    clipping = true;
}

void SkeletonClipping::slotDone(const Slot& slot) {
    // Without an end slot endSlot is null and matches no slot, so clipping goes on until end is
    // called.
    if (clipping && endSlot == &slot.getData()) {
        end();
    }
}

void SkeletonClipping::end() {
    clipping = false;
    endSlot = nullptr;
    pieces.clear();
}

void SkeletonClipping::clipTriangles(const std::vector<float>& vertices,
                                     const std::vector<float>* uvs, const unsigned short* triangles,
                                     std::size_t indexCount) {
    // The results are emptied before the input is read, so the vectors passed in must not be the
    // ones the getters return.
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        ClipVertex corners[3];
        bool inRange = true;
        for (int k = 0; k < 3; ++k) {
            size_t at = size_t(triangles[i + size_t(k)]) * 2;
            // Once one corner is out of range the whole triangle is skipped. Index 5 reads
            // elements 10 and 11, so it needs at least 12 floats.
            inRange = inRange && at + 1 < vertices.size() && (!uvs || at + 1 < uvs->size());
            if (inRange) {
                corners[k] = {vertices[at], vertices[at + 1], uvs ? (*uvs)[at] : 0,
                              uvs ? (*uvs)[at + 1] : 0};
            }
        }
        if (!inRange) {
            continue;
        }
        // A triangle lying across several pieces comes out as a separate polygon for each one it
        // meets.
        for (const Triangle& piece : pieces) {
            clipOne(corners, piece);
        }
    }
}

// Sutherland-Hodgman: the triangle cut by each side of the convex piece in turn, then fanned.
// Texture coordinates vary linearly over a triangle, so they are cut along with the positions.
void SkeletonClipping::clipOne(const ClipVertex (&triangle)[3], const Triangle& piece) {
    polygon.assign(triangle, triangle + 3);
    for (int side = 0; side < 3 && !polygon.empty(); ++side) {
        const Vec2& from = piece[size_t(side)];
        const Vec2& to = piece[size_t(side + 1) % 3];
        // Gives a signed amount, not a yes or no: it grows in proportion to the distance from the
        // side, which the crossing below relies on. Positive is inside, as pieces are
        // anticlockwise; the incoming triangle may wind either way.
        auto inside = [&](const ClipVertex& v) { return turn(from, to, Vec2(v.x, v.y)); };
        next.clear();
        for (size_t k = 0; k < polygon.size(); ++k) {
            const ClipVertex& a = polygon[k];
            const ClipVertex& b = polygon[(k + 1) % polygon.size()];
            float sideA = inside(a), sideB = inside(b);
            if (sideA >= 0) {
                next.push_back(a);
            }
            if ((sideA >= 0) != (sideB >= 0)) {
                // Just one end is inside, so the divisor can't be zero. With sideA 3 and sideB -1,
                // t is 0.75: the cut lies three quarters of the way from a to b.
                float t = sideA / (sideA - sideB);
                next.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                                a.v + (b.v - a.v) * t});
            }
        }
        polygon.swap(next);
    }
    if (polygon.size() < 3) {
        return;
    }
    // Indices carry on after the vertices already written by earlier pieces and triangles.
    auto first = (unsigned short)(clippedVertices.size() / 2);
    for (const ClipVertex& vertex : polygon) {
        clippedVertices.insert(clippedVertices.end(), {vertex.x, vertex.y});
        clippedUVs.insert(clippedUVs.end(), {vertex.u, vertex.v});
    }
    // The clipped polygon is convex, so a fan from its first corner covers it. Four corners with
    // first at 3 give 3, 4, 5 and 3, 5, 6.
    for (size_t k = 1; k + 1 < polygon.size(); ++k) {
        clippedTriangles.insert(clippedTriangles.end(), {first, (unsigned short)(first + k),
                                                         (unsigned short)(first + k + 1)});
    }
}

} // namespace pl
