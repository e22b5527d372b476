#include "framework/physics/PhysicsLoader.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const TAG = "KXUtils";

// Box2D merges points closer than this into one (b2PolygonShape::Set).
constexpr float WELD_DISTANCE = 0.5f * b2_linearSlop;
// Smallest polygon area, in square metres, handed to Box2D. Box2D asserts an area above its
// float epsilon; this margin keeps rounding in its own sums from crossing that line.
constexpr float MIN_POLYGON_AREA = b2_linearSlop * b2_linearSlop;

const pl::Value& valueAt(const pl::ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? pl::Value::Null : found->second;
}

// False, with a log line, when a part of the file's structure is missing or of another kind; the
// caller goes on with an empty one.
bool isPresent(const pl::Value& value, pl::Value::Type type, const char* key,
               const std::string& where) {
    if (value.getType() == type) {
        return true;
    }
    pl::logPrint(pl::LOG_WARN, TAG, "PhysicsLoader: %s: no \"%s\"", where.c_str(), key);
    return false;
}

bool isFinite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The points left once those within the weld distance of an earlier one are merged into it.
std::vector<b2Vec2> weldedPoints(const std::vector<b2Vec2>& points) {
    std::vector<b2Vec2> kept;
    for (const b2Vec2& p : points) {
        bool unique = std::none_of(kept.begin(), kept.end(), [&p](const b2Vec2& k) {
            return b2DistanceSquared(p, k) < WELD_DISTANCE * WELD_DISTANCE;
        });
        if (unique) {
            kept.push_back(p);
        }
    }
    return kept;
}

// The largest triangle spanned by three of the points; the convex hull is at least as large.
float largestTriangleArea(const std::vector<b2Vec2>& points) {
    float largest = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) {
            for (size_t k = j + 1; k < points.size(); ++k) {
                float area =
                    0.5f * std::fabs(b2Cross(points[j] - points[i], points[k] - points[i]));
                largest = std::max(largest, area);
            }
        }
    }
    return largest;
}

// Null when Box2D can make a polygon of these points (in metres) without failing an assertion,
// else the reason it cannot.
const char* polygonFault(const std::vector<b2Vec2>& points) {
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices) {
        return "needs 3 to 8 points";
    }
    if (!std::all_of(points.begin(), points.end(), isFinite)) {
        return "has a coordinate that is not a number";
    }
    std::vector<b2Vec2> distinct = weldedPoints(points);
    if (distinct.size() < 3) {
        return "has fewer than 3 distinct points";
    }
    float area = largestTriangleArea(distinct);
    if (!(area >= MIN_POLYGON_AREA) || !std::isfinite(area)) {
        return "has no area";
    }
    return nullptr;
}

b2Vec2 metresFrom(const pl::Vec2& pixels, float ptmRatio) {
    return b2Vec2(pixels.x / ptmRatio, pixels.y / ptmRatio);
}

// Whether a dynamic body keeps a positive rotational inertia once the fixture is added. Box2D
// asserts it does (b2Body::ResetMassData), which float rounding can deny for shapes far from the
// body's origin against their size. The sums are Box2D's own, in its order: the new fixture,
// which goes to the head of the list, then the body's fixtures.
bool keepsInertia(const b2Body& body, const b2FixtureDef& fixture) {
    if (body.GetType() != b2_dynamicBody || body.IsFixedRotation() || fixture.density == 0) {
        return true;
    }
    float mass = 0, inertia = 0;
    b2Vec2 centre = b2Vec2_zero;
    auto add = [&](const b2MassData& part) {
        mass += part.mass;
        centre += part.mass * part.center;
        inertia += part.I;
    };
    b2MassData part;
    fixture.shape->ComputeMass(&part, fixture.density);
    add(part);
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() != 0) {
            f->GetMassData(&part);
            add(part);
        }
    }
    if (mass > 0) {
        centre *= 1.0f / mass;
    }
    return !(inertia > 0) || inertia - mass * b2Dot(centre, centre) > 0;
}

} // namespace

FixtureDef::~FixtureDef() {
    // Unlinks the rest of the list one by one, so a long list does not recurse.
    std::unique_ptr<FixtureDef> rest = std::move(next);
    while (rest) {
        rest = std::move(rest->next);
    }
}

namespace {
const bool shapesReset = pl::ProcessReset::add(pl::ProcessReset::CACHES, "physics shapes",
                                               [] { PhysicsLoader::getInstance()->reset(); });
} // namespace

PhysicsLoader* PhysicsLoader::getInstance() {
    static PhysicsLoader instance;
    return &instance;
}

void PhysicsLoader::addShapesWithFile(const std::string& file) {
    pl::Value root = pl::PropertyList::readFile(file);
    if (root.getType() != pl::Value::Type::MAP) {
        pl::logPrint(pl::LOG_ERROR, TAG, "PhysicsLoader: %s is not a shape file", file.c_str());
        return;
    }
    const pl::ValueMap& metadata = valueAt(root.asValueMap(), "metadata").asValueMap();
    float ratio = valueAt(metadata, "ptm_ratio").asFloat();
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        pl::logPrint(pl::LOG_ERROR, TAG,
                     "PhysicsLoader: %s refused: ptm_ratio %g is not a positive number",
                     file.c_str(), ratio);
        return;
    }
    ptmRatio = ratio;
    const pl::Value& bodies = valueAt(root.asValueMap(), "bodies");
    isPresent(bodies, pl::Value::Type::MAP, "bodies", file);
    for (const auto& [name, body] : bodies.asValueMap()) {
        if (isPresent(body, pl::Value::Type::MAP, "body", name)) {
            shapeObjects[name] = readBody(name, body.asValueMap());
        }
    }
}

std::unique_ptr<BodyDef> PhysicsLoader::readBody(const std::string& name,
                                                 const pl::ValueMap& body) const {
    auto def = std::make_unique<BodyDef>();
    def->anchorPoint = pl::PropertyList::pointFromString(valueAt(body, "anchorpoint").asString());
    std::unique_ptr<FixtureDef>* tail = &def->fixtures;
    const pl::Value& groups = valueAt(body, "fixtures");
    isPresent(groups, pl::Value::Type::VECTOR, "fixtures", name);
    for (const pl::Value& group : groups.asValueVector()) {
        readFixtureGroup(name, group.asValueMap(), tail);
    }
    return def;
}

b2FixtureDef PhysicsLoader::readMaterial(const std::string& name, const pl::ValueMap& group) {
    b2FixtureDef material;
    // The file's integers are taken as Box2D's 16-bit filter fields, bit for bit.
    material.filter.categoryBits = uint16(valueAt(group, "filter_categoryBits").asInt());
    material.filter.maskBits = uint16(valueAt(group, "filter_maskBits").asInt());
    material.filter.groupIndex = int16(valueAt(group, "filter_groupIndex").asInt());
    material.friction = valueAt(group, "friction").asFloat();
    material.density = valueAt(group, "density").asFloat();
    material.restitution = valueAt(group, "restitution").asFloat();
    material.isSensor = valueAt(group, "isSensor").asBool();
    // Box2D aborts on a body whose masses, negative ones included, leave it no inertia.
    if (!(material.density >= 0) || !std::isfinite(material.density)) {
        pl::logPrint(pl::LOG_WARN, TAG, "PhysicsLoader: body %s: density %g read as 0",
                     name.c_str(), material.density);
        material.density = 0;
    }
    return material;
}

void PhysicsLoader::readFixtureGroup(const std::string& name, const pl::ValueMap& group,
                                     std::unique_ptr<FixtureDef>*& tail) const {
    b2FixtureDef material = readMaterial(name, group);
    int32 callbackData = valueAt(group, "userdataCbValue").asInt();

    std::vector<std::unique_ptr<b2Shape>> shapes;
    std::string type = valueAt(group, "fixture_type").asString();
    if (type == "POLYGON") {
        const pl::Value& polygons = valueAt(group, "polygons");
        isPresent(polygons, pl::Value::Type::VECTOR, "polygons", name);
        for (const pl::Value& polygon : polygons.asValueVector()) {
            shapes.push_back(readPolygon(name, polygon.asValueVector()));
        }
    } else if (type == "CIRCLE") {
        shapes.push_back(readCircle(name, valueAt(group, "circle").asValueMap()));
    }
    for (std::unique_ptr<b2Shape>& shape : shapes) {
        if (!shape) {
            continue;
        }
        auto def = std::make_unique<FixtureDef>();
        def->fixture = material;
        def->fixture.shape = shape.get();
        def->shape = std::move(shape);
        def->callbackData = callbackData;
        *tail = std::move(def);
        tail = &(*tail)->next;
    }
}

std::unique_ptr<b2Shape> PhysicsLoader::readPolygon(const std::string& name,
                                                    const pl::ValueVector& points) const {
    std::vector<b2Vec2> vertices;
    for (const pl::Value& point : points) {
        vertices.push_back(
            metresFrom(pl::PropertyList::pointFromString(point.asString()), ptmRatio));
    }
    if (const char* fault = polygonFault(vertices)) {
        pl::logPrint(pl::LOG_WARN, TAG, "PhysicsLoader: body %s: polygon of %zu points skipped: %s",
                     name.c_str(), vertices.size(), fault);
        return nullptr;
    }
    auto polygon = std::make_unique<b2PolygonShape>();
    polygon->Set(vertices.data(), int32(vertices.size()));
    return polygon;
}

std::unique_ptr<b2Shape> PhysicsLoader::readCircle(const std::string& name,
                                                   const pl::ValueMap& circle) const {
    float radius = valueAt(circle, "radius").asFloat() / ptmRatio;
    b2Vec2 centre = metresFrom(
        pl::PropertyList::pointFromString(valueAt(circle, "position").asString()), ptmRatio);
    if (!(radius > 0) || !std::isfinite(radius) || !isFinite(centre)) {
        pl::logPrint(pl::LOG_WARN, TAG, "PhysicsLoader: body %s: circle of radius %g skipped",
                     name.c_str(), radius);
        return nullptr;
    }
    auto shape = std::make_unique<b2CircleShape>();
    shape->m_radius = radius;
    shape->m_p = centre;
    return shape;
}

BodyDef* PhysicsLoader::findBody(const std::string& name, const char* operation) const {
    auto found = shapeObjects.find(name);
    if (found == shapeObjects.end()) {
        pl::logPrint(pl::LOG_WARN, TAG, "PhysicsLoader: %s: no body named %s", operation,
                     name.c_str());
        return nullptr;
    }
    return found->second.get();
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, uint16 categoryBits,
                                      uint16 maskBits, int16 groupIndex) {
    BodyDef* def = findBody(name, "addFixturesToBody");
    if (!def) {
        return;
    }
    for (FixtureDef* f = def->fixtures.get(); f; f = f->next.get()) {
        f->fixture.filter.categoryBits = categoryBits;
        f->fixture.filter.maskBits = maskBits;
        f->fixture.filter.groupIndex = groupIndex;
    }
    createFixtures(body, *def);
}

void PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& name) {
    if (BodyDef* def = findBody(name, "addFixturesToBodyWithFilter")) {
        createFixtures(body, *def);
    }
}

void PhysicsLoader::createFixtures(b2Body* body, const BodyDef& def) {
    if (!body) {
        pl::logPrint(pl::LOG_WARN, TAG, "PhysicsLoader: no Box2D body to add fixtures to");
        return;
    }
    for (const FixtureDef* f = def.fixtures.get(); f; f = f->next.get()) {
        if (!keepsInertia(*body, f->fixture)) {
            pl::logPrint(pl::LOG_WARN, TAG,
                         "PhysicsLoader: a fixture that would leave its body no inertia skipped");
            continue;
        }
        body->CreateFixture(&f->fixture);
    }
}

pl::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const {
    const BodyDef* def = findBody(name, "getAnchorPointForShape");
    return def ? def->anchorPoint : pl::Vec2::ZERO;
}

void PhysicsLoader::reset() {
    shapeObjects.clear();
}
