#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <string>

// One Box2D fixture definition read from a physics-shape file, with the shape it points to.
// The definitions of one body form a list; destroying one destroys the rest of its list.
struct FixtureDef {
    FixtureDef() = default;
    FixtureDef(const FixtureDef&) = delete;
    FixtureDef& operator=(const FixtureDef&) = delete;
    ~FixtureDef();

    std::unique_ptr<FixtureDef> next;
    // `fixture.shape` points at `shape`; user data stays at Box2D's default (none).
    b2FixtureDef fixture;
    std::unique_ptr<b2Shape> shape;
    int32 callbackData = 0;
};

// A named body of a physics-shape file: its fixture definitions and its anchor point as written
// in the file (not scaled).
struct BodyDef {
    std::unique_ptr<FixtureDef> fixtures;
    pl::Vec2 anchorPoint;
};

// Reads physics-shape property lists (bodies of polygon and circle fixtures, in pixels) into
// Box2D fixture definitions in metres, and adds them to Box2D bodies by name. Every shape is
// checked before Box2D sees it, since the library aborts the process on a degenerate polygon.
// Process-wide; engine thread only.
class PhysicsLoader {
public:
    static PhysicsLoader* getInstance();

    // Adds the bodies of a file found through the search paths; a body already loaded under the
    // same name is replaced. A file without a positive "ptm_ratio" is refused as a whole.
    void addShapesWithFile(const std::string& file);

    // Creates the named body's fixtures on `body`, in the file's order, with this filter; the
    // stored definitions keep the filter for later calls.
    void addFixturesToBody(b2Body* body, const std::string& name, uint16 categoryBits,
                           uint16 maskBits, int16 groupIndex);
    // The same with the filters as stored.
    void addFixturesToBodyWithFilter(b2Body* body, const std::string& name);

    // (0, 0) for a name never loaded.
    pl::Vec2 getAnchorPointForShape(const std::string& name) const;
    // Pixels per metre of the last file accepted; 0 before the first.
    float getPtmRatio() const { return ptmRatio; }

    // Drops every body; the ratio stays.
    void reset();

private:
    PhysicsLoader() = default;

    // The named body, or null and a log line naming the operation.
    BodyDef* findBody(const std::string& name, const char* operation) const;
    static void createFixtures(b2Body* body, const BodyDef& def);
    std::unique_ptr<BodyDef> readBody(const std::string& name, const pl::ValueMap& body) const;
    // Appends the fixtures of one entry of a body's "fixtures" array behind `tail`.
    void readFixtureGroup(const std::string& name, const pl::ValueMap& group,
                          std::unique_ptr<FixtureDef>*& tail) const;
    // Friction, density, restitution, sensor flag and filter of one entry of "fixtures".
    static b2FixtureDef readMaterial(const std::string& name, const pl::ValueMap& group);
    std::unique_ptr<b2Shape> readPolygon(const std::string& name,
                                         const pl::ValueVector& points) const;
    std::unique_ptr<b2Shape> readCircle(const std::string& name, const pl::ValueMap& circle) const;

    std::map<std::string, std::unique_ptr<BodyDef>> shapeObjects;
    float ptmRatio = 0;
};
