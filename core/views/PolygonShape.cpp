/*
 * Keeps polygon hit shapes for nodes and answers whether points or other shapes fall inside them.
 * A table by name owns the shapes read from plists; binding ties one to a node, and a second map
 * of raw pointers finds it by node. Mounting starts a per-frame step that drops nodes held by
 * nobody else, optionally draws, then shifts, turns and scales the points in place. Each shape
 * remembers the centre, rotation and scale its points stand for, so a step applies only the
 * difference. The hit tests read those moved points.
 */
#include "core/views/PolygonShape.h"

#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/Value.h"
#include "platform/engine/PropertyList.h"
#include "platform/render/DrawNode.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kEpsilon = 2.2204e-16;
constexpr int kMaxRays = 16;
constexpr int kMaxCrossPolygons = 512;
const char* const kStepKey = "step";

pl::RefPtr<PolygonShape>& instanceSlot() {
    // Never destroyed: nodes released at process exit must not reach a destroyed singleton.
    static auto* slot = new pl::RefPtr<PolygonShape>();
    return *slot;
}

// Null when the value is no map, the key is missing or the entry has another type. The pointer
// leads into `value` itself and lasts only as long as that does.
const pl::Value* entry(const pl::Value& value, const char* key, pl::Value::Type type) {
    if (value.getType() != pl::Value::Type::MAP) {
        return nullptr;
    }
    const pl::ValueMap& map = value.asValueMap();
    auto found = map.find(key);
    return found != map.end() && found->second.getType() == type ? &found->second : nullptr;
}

// One polygon from its point texts; null (logged) with more points than a polygon holds.
std::unique_ptr<MulPolygon> readPolygon(const pl::Value& value, const std::string& body) {
    if (value.getType() != pl::Value::Type::VECTOR) {
        CORE_LOG(pl::LOG_WARN, "body \"%s\": a polygon that is no list", body.c_str());
        return nullptr;
    }
    const pl::ValueVector& texts = value.asValueVector();
    if (texts.size() > std::size_t(MulPolygon::kMaxPoints)) {
        CORE_LOG(pl::LOG_WARN, "body \"%s\": a polygon of %zu points left out", body.c_str(),
                 texts.size());
        return nullptr;
    }
    auto polygon = std::make_unique<MulPolygon>();
    polygon->count = int(texts.size());
    for (int i = 0; i < polygon->count; ++i) {
        pl::Vec2 point = pl::PropertyList::pointFromString(texts[std::size_t(i)].asString());
        polygon->lines[i].startX = point.x;
        polygon->lines[i].startY = point.y;
        // Point i also ends the edge before it, which closes the ring: with 4 points, point 0 ends
        // edge (0 + 4 - 1) % 4 = 3.
        Line& before = polygon->lines[(i + polygon->count - 1) % polygon->count];
        before.endX = point.x;
        before.endY = point.y;
    }
    return polygon;
}

// Every polygon of every fixture, in file order, chained.
std::unique_ptr<MulPolygon> readFixtures(const pl::ValueVector& fixtures, const std::string& name) {
    std::unique_ptr<MulPolygon> first;
    // The empty link to fill next. It keeps file order without walking the chain, and a polygon
    // left out leaves the link as it was.
    std::unique_ptr<MulPolygon>* tail = &first;
    for (const pl::Value& fixture : fixtures) {
        const pl::Value* polygons = entry(fixture, "polygons", pl::Value::Type::VECTOR);
        if (!polygons) {
            CORE_LOG(pl::LOG_WARN, "body \"%s\": a fixture has no \"polygons\"", name.c_str());
            continue;
        }
        for (const pl::Value& points : polygons->asValueVector()) {
            if (std::unique_ptr<MulPolygon> polygon = readPolygon(points, name)) {
                *tail = std::move(polygon);
                tail = &(*tail)->next;
            }
        }
    }
    return first;
}

std::unique_ptr<MulPolygon> copyChain(const MulPolygon* polygon) {
    if (!polygon) {
        return nullptr;
    }
    auto copy = std::make_unique<MulPolygon>();
    copy->count = polygon->count;
    std::copy(std::begin(polygon->lines), std::end(polygon->lines), std::begin(copy->lines));
    copy->next = copyChain(polygon->next.get());
    return copy;
}

// Moves every point of the shape by `move`, keeping each edge's end on the next edge's start.
template <typename Move> void movePoints(PolygonDef& shape, Move move) {
    for (MulPolygon* polygon = shape.first.get(); polygon; polygon = polygon->next.get()) {
        for (int i = 0; i < polygon->count; ++i) {
            // Reads the start of edge i, which no earlier round has written (they set only its
            // end), so each point moves exactly once.
            pl::Vec2 moved = move(polygon->point(i));
            Line& line = polygon->lines[i];
            line.startX = moved.x;
            line.startY = moved.y;
            Line& before = polygon->lines[(i + polygon->count - 1) % polygon->count];
            before.endX = moved.x;
            before.endY = moved.y;
        }
    }
}

std::vector<pl::Vec2> pointsOf(const MulPolygon& polygon) {
    std::vector<pl::Vec2> points;
    for (int i = 0; i < polygon.count; ++i) {
        points.push_back(polygon.point(i));
    }
    return points;
}

bool inAnyPolygon(const PolygonDef& shape, const pl::Vec2& point) {
    for (const MulPolygon* polygon = shape.first.get(); polygon; polygon = polygon->next.get()) {
        std::vector<pl::Vec2> points = pointsOf(*polygon);
        if (PointInPolygon(point, points.data(), polygon->count)) {
            return true;
        }
    }
    return false;
}

// A cross product of about zero puts p on the line through a and b; the offset products ask that
// it lie between them on each axis. For a = (0, 0) and b = (4, 0), p = (2, 0) gives (-2) * 2 = -4
// and passes, while p = (6, 0) gives (-6) * (-2) = 12 and fails.
bool onEdge(const pl::Vec2& p, const pl::Vec2& a, const pl::Vec2& b) {
    return std::fabs(cross(p, a, b)) < kEpsilon &&
           (double(a.x) - p.x) * (double(b.x) - p.x) < kEpsilon &&
           (double(a.y) - p.y) * (double(b.y) - p.y) < kEpsilon;
}

// The even-odd rule along a horizontal ray, for points on no edge.
bool evenOdd(const pl::Vec2& p, const pl::Vec2* v, int n) {
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // An end exactly at p's height counts as below it, so where the outline rises through that
        // height at a corner, only one of the two edges counts. Level edges are skipped, which
        // keeps the divisor below from being 0.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    return inside;
}

pl::Vec2 randomRayEnd() {
    return pl::Vec2(float(lrand48() + 1000), float(lrand48() + 1000));
}

} // namespace

int PolygonDef::copyTimes = 0;

std::unique_ptr<PolygonDef> PolygonDef::copyData(bool keepName) const {
    auto copy = std::make_unique<PolygonDef>();
    copy->name = keepName ? name : name + std::to_string(++copyTimes);
    copy->first = copyChain(first.get());
    return copy;
}

PolygonShape* PolygonShape::getInstance() {
    pl::RefPtr<PolygonShape>& slot = instanceSlot();
    if (!slot) {
        slot = pl::create<PolygonShape>();
        PolygonDef::copyTimes = 0;
    }
    return slot;
}

void PolygonShape::reset() {
    pl::RefPtr<PolygonShape>& slot = instanceSlot();
    if (!slot) {
        return;
    }
    slot->unschedule(kStepKey);
    for (auto& [node, shape] : slot->bindings) {
        shape->node = nullptr;
    }
    // Bindings are raw pointers into `shapes`, so they go before the shapes do.
    slot->bindings.clear();
    slot->shapes.clear();
    if (slot->drawNode) {
        slot->drawNode->removeFromParent();
        slot->drawNode = nullptr;
    }
    slot->removeFromParent();
    slot = nullptr;
}

bool PolygonShape::addShapesWithFile(const std::string& file) {
    pl::Value root = pl::PropertyList::readFile(file);
    const pl::Value* bodies = entry(root, "bodies", pl::Value::Type::MAP);
    if (!bodies) {
        CORE_LOG(pl::LOG_ERROR, "%s: no \"bodies\"", file.c_str());
        return false;
    }
    for (const auto& [name, body] : bodies->asValueMap()) {
        const pl::Value* fixtures = entry(body, "fixtures", pl::Value::Type::VECTOR);
        if (!fixtures) {
            CORE_LOG(pl::LOG_WARN, "body \"%s\" has no \"fixtures\"", name.c_str());
            continue;
        }
        auto shape = std::make_unique<PolygonDef>();
        shape->name = name;
        shape->first = readFixtures(fixtures->asValueVector(), name);
        // Taken before any node can move the points: the step changes them in place, and later
        // copies have to start from the points as read.
        shape->pristine = shape->copyData(true);
        enterShape(std::move(shape));
    }
    return true;
}

// The table owns the shape, and the returned pointer holds until the shape is replaced or the
// singleton reset. Replacing destroys the old shape, so a pointer to it got earlier from
// `getPolygon` must not be used afterwards.
PolygonDef* PolygonShape::enterShape(std::unique_ptr<PolygonDef> shape) {
    std::unique_ptr<PolygonDef>& slot = shapes[shape->name];
    if (slot && slot->node) {
        // The replaced shape goes; so does the binding that used it.
        bindings.erase(slot->node);
    }
    slot = std::move(shape);
    return slot.get();
}

PolygonDef* PolygonShape::getPolygon(const std::string& name) const {
    auto found = shapes.find(name);
    return found == shapes.end() ? nullptr : found->second.get();
}

PolygonDef* PolygonShape::getPolygon(pl::Node* node) {
    auto found = bindings.find(node);
    return found == bindings.end() ? nullptr : found->second;
}

void PolygonShape::bindShapeToSprite(const std::string& name, pl::Node* node) {
    PolygonDef* shape = getPolygon(name);
    if (!shape || !node) {
        CORE_LOG(pl::LOG_WARN, "no shape \"%s\" or no node", name.c_str());
        return;
    }
    if (bindings.count(node)) {
        return;
    }
    if (shape->node) {
        // Copies keep the shape as read, so they can be copied in turn.
        const PolygonDef& source = shape->pristine ? *shape->pristine : *shape;
        std::unique_ptr<PolygonDef> copy = source.copyData(false);
        // The copy's own pristine keeps the source's name. So when "cat1", a copy of "cat", is
        // bound and asked for again, the next copy is named from "cat" and becomes "cat2", not
        // "cat12".
        copy->pristine = source.copyData(true);
        shape = enterShape(std::move(copy));
    }
    // This reference keeps the node alive while it is bound, and with it the raw pointer that
    // serves as the key in `bindings`.
    shape->node = node;
    bindings.emplace(node, shape);
}

void PolygonShape::destroyShapeData(pl::Node* node) {
    auto found = bindings.find(node);
    if (found == bindings.end()) {
        return;
    }
    PolygonDef* shape = found->second;
    bindings.erase(found);
    shape->node = nullptr;
}

std::size_t PolygonShape::getBindingCount() {
    dropBindingsOfReleasedNodes();
    return bindings.size();
}

void PolygonShape::dropBindingsOfReleasedNodes() {
    for (auto binding = bindings.begin(); binding != bindings.end();) {
        PolygonDef* shape = binding->second;
        // The shape's own reference counts as one. A node with one other owner has 2 and stays;
        // when that owner lets go, the count is 1 and the binding ends.
        if (shape->node->getReferenceCount() > 1) {
            ++binding;
            continue;
        }
        binding = bindings.erase(binding);
        shape->node = nullptr;
    }
}

void PolygonShape::mountNode(pl::Node* node, bool followNodes, bool drawEdges) {
    if (!node) {
        return;
    }
    if (getParent()) {
        removeFromParentAndCleanup(false);
    }
    if (drawNode) {
        drawNode->removeFromParent();
    }
    follow = followNodes;
    debugDraw = drawEdges;
    node->addChild(this);
    // Made even without `drawEdges`, and before the step is scheduled, so `drawShapes` can count
    // on it.
    drawNode = pl::DrawNode::create();
    node->addChild(drawNode, 1000);
    if (isScheduled(kStepKey)) {
        unschedule(kStepKey);
    }
    schedule([this](float) { step(); }, 0, kStepKey);
}

void PolygonShape::step() {
    dropBindingsOfReleasedNodes();
    if (debugDraw) {
        drawShapes();
    }
    if (!follow) {
        return;
    }
    for (const auto& binding : bindings) {
        // Position comes first because the rotation and the scale work around the centre it sets.
        changePos(binding.first);
        changeRotate(binding.first);
        changeScale(binding.first);
    }
}

void PolygonShape::drawShapes() {
    drawNode->clear();
    const pl::Color4F grey(0.5f, 0.5f, 0.5f, 1.0f);
    for (const auto& binding : bindings) {
        for (const MulPolygon* polygon = binding.second->first.get(); polygon;
             polygon = polygon->next.get()) {
            for (int i = 0; i < polygon->count; ++i) {
                const Line& line = polygon->lines[i];
                // The points are in world space; the draw node has a space of its own.
                drawNode->drawLine(drawNode->convertToNodeSpace({line.startX, line.startY}),
                                   drawNode->convertToNodeSpace({line.endX, line.endY}), grey);
            }
        }
    }
}

void PolygonShape::changePos(pl::Node* node) {
    PolygonDef* shape = getPolygon(node);
    if (!shape) {
        return;
    }
    pl::Rect box = calculateAABBInWorld(node);
    pl::Vec2 centre(box.getMidX(), box.getMidY());
    // Only the shift since the last call: with the centre going from (0, 0) to (100, 50), point
    // (10, -5) moves to (110, 45); if the centre is then at (103, 50), every point moves by (3,
    // 0).
    pl::Vec2 move = centre - shape->centre;
    movePoints(*shape, [&move](const pl::Vec2& point) { return point + move; });
    shape->centre = centre;
}

void PolygonShape::changeRotate(pl::Node* node) {
    PolygonDef* shape = getPolygon(node);
    if (!shape) {
        return;
    }
    float rotation = -node->getRotationSkewX();
    // Turns by the difference only. From 0, a skew of -90 gives rotation 90, so cosine 0 and sine
    // 1 take a point at centre + (10, 0) to centre + (0, 10); the same skew again turns by 0.
    float radians = (rotation - shape->rotation) * float(M_PI) / 180;
    float cosine = std::cos(radians);
    float sine = std::sin(radians);
    const pl::Vec2 centre = shape->centre;
    movePoints(*shape, [&](const pl::Vec2& point) {
        pl::Vec2 d = point - centre;
        return pl::Vec2(centre.x + d.x * cosine - d.y * sine, centre.y + d.x * sine + d.y * cosine);
    });
    shape->rotation = rotation;
}

void PolygonShape::changeScale(pl::Node* node) {
    PolygonDef* shape = getPolygon(node);
    if (!shape) {
        return;
    }
    float scaleX = node->getScaleX() != 0 ? node->getScaleX() : shape->scaleX;
    float scaleY = node->getScaleY() != 0 ? node->getScaleY() : shape->scaleY;
    const pl::Vec2 centre = shape->centre;
    // This method never stores 0 in either divisor, as a node scale of 0 is replaced above by the
    // shape's own. From 1, node scales 2, 0 and 3 in turn give factors 2, 2 / 2 = 1 and 3 / 2 =
    // 1.5.
    pl::Vec2 factor(scaleX / shape->scaleX, scaleY / shape->scaleY);
    movePoints(*shape, [&](const pl::Vec2& point) {
        pl::Vec2 d = point - centre;
        return pl::Vec2(centre.x + d.x * factor.x, centre.y + d.y * factor.y);
    });
    shape->scaleX = scaleX;
    shape->scaleY = scaleY;
}

bool PolygonShape::isPointInPolygon(const pl::Vec2& point, pl::Node* node) {
    const PolygonDef* shape = getPolygon(node);
    return shape && inAnyPolygon(*shape, point);
}

// Not symmetric, as only b's points are tested. With a small square b wholly inside a large a this
// is true; with the two swapped it is false, since the large square's corners lie outside the
// small one.
bool PolygonShape::isMulPolygonCross(pl::Node* a, pl::Node* b) {
    const PolygonDef* shapeA = getPolygon(a);
    const PolygonDef* shapeB = getPolygon(b);
    if (!shapeA || !shapeB) {
        return false;
    }
    int counted = 0;
    for (const MulPolygon* polygon = shapeB->first.get(); polygon && counted < kMaxCrossPolygons;
         polygon = polygon->next.get(), ++counted) {
        for (int i = 0; i < polygon->count; ++i) {
            if (inAnyPolygon(*shapeA, polygon->point(i))) {
                return true;
            }
        }
    }
    return false;
}

// --- Free geometry

pl::Rect calculateAABBInWorld(const pl::Node* node) {
    return KXUtils::calculateAABBInWorld(node);
}

double cross(const pl::Vec2& a, const pl::Vec2& b, const pl::Vec2& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool PointInPolygon(const pl::Vec2& point, const pl::Vec2* points, int count) {
    return PointInPolygon(point, points, count, randomRayEnd);
}

// Counts the edges that the segment from p to r crosses; odd means inside, which holds only for an
// r outside the polygon. In the square (0, 0), (4, 0), (4, 4), (0, 4), p = (2, 2) with r = (1002,
// 2002) crosses just the top edge, at (3, 4), so it is inside. With r = (1002, 1002) corner (0, 0)
// lies on the ray's line and that ray is given up.
bool PointInPolygon(const pl::Vec2& p, const pl::Vec2* v, int n,
                    const std::function<pl::Vec2()>& nextRayEnd) {
    if (n <= 0) {
        return false;
    }
    for (int ray = 0; ray < kMaxRays; ++ray) {
        pl::Vec2 r = nextRayEnd();
        int crossings = 0;
        bool usable = true;
        for (int i = 0; i < n && usable; ++i) {
            const pl::Vec2& a = v[i];
            const pl::Vec2& b = v[(i + 1) % n];
            if (onEdge(p, a, b)) {
                return true;
            }
            // A corner on the line through p and r could be counted for both its edges or for
            // neither, so the whole ray is dropped and the next one tried.
            usable = std::fabs(cross(p, r, a)) >= kEpsilon;
            if (usable && cross(p, a, r) * cross(p, b, r) < -kEpsilon &&
                cross(a, p, b) * cross(a, r, b) < -kEpsilon) {
                ++crossings;
            }
        }
        if (usable) {
            return crossings % 2 == 1;
        }
    }
    // An unusable ray stops at its first bad corner, so some edges may not have been tested for p
    // lying on them; `evenOdd` needs that settled first.
    for (int i = 0; i < n; ++i) {
        if (onEdge(p, v[i], v[(i + 1) % n])) {
            return true;
        }
    }
    return evenOdd(p, v, n);
}

bool IsOnline(const pl::Vec2& point, const Line& line) {
    pl::Vec2 start(line.startX, line.startY);
    pl::Vec2 end(line.endX, line.endY);
    return std::fabs(cross(start, end, point)) < kEpsilon &&
           (double(point.x) - start.x) * (double(point.x) - end.x) <= 0 &&
           (double(point.y) - start.y) * (double(point.y) - end.y) <= 0;
}

bool Intersect(const Line& first, const Line& second) {
    return HVUtils::isSegmentIntersect({first.startX, first.startY}, {first.endX, first.endY},
                                       {second.startX, second.startY}, {second.endX, second.endY});
}

// Touching counts, as a product of 0 passes. So do segments on one line that lie apart: for (0, 0)
// to (1, 0) and (2, 0) to (3, 0) all four cross products are 0.
bool isLineCross(const Line& first, const Line& second) {
    pl::Vec2 a(first.startX, first.startY), b(first.endX, first.endY);
    pl::Vec2 c(second.startX, second.startY), d(second.endX, second.endY);
    return cross(a, b, c) * cross(a, b, d) <= 0 && cross(c, d, a) * cross(c, d, b) <= 0;
}
