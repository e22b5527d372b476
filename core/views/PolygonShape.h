#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pl {
class DrawNode;
}

// A segment from its start to its end.
struct Line {
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
};

// One polygon of a shape: edge i runs from point i to point i + 1, the last back to point 0, so
// the points are the edges' starts.
struct MulPolygon {
    static constexpr int kMaxPoints = 8;

    int count = 0;
    Line lines[kMaxPoints];
    std::unique_ptr<MulPolygon> next;

    pl::Vec2 point(int index) const { return {lines[index].startX, lines[index].startY}; }
};

// One named hit shape. Its points are relative to its centre as read, and in world space once
// the shape follows its node.
class PolygonDef {
public:
    // Copies made so far; numbers the names of unnamed copies. Reset with the singleton.
    static int copyTimes;

    // The same polygons with no node, centre (0, 0), rotation 0 and scale 1; named as this one,
    // or this name followed by the next copy number.
    std::unique_ptr<PolygonDef> copyData(bool keepName) const;

    // The bound node, held while bound; null when unbound.
    pl::RefPtr<pl::Node> node;
    pl::Vec2 centre;
    // Degrees, counter-clockwise in the engine's y-up world.
    float rotation = 0;
    float scaleX = 1;
    float scaleY = 1;
    std::string name;
    std::unique_ptr<MulPolygon> first;
    // The shape as read, from which the shapes of later nodes of the same name are copied.
    std::unique_ptr<PolygonDef> pristine;
};

// The process's hit shapes: named shapes read from physics-body plists, bound one per node, that
// follow their nodes' world position, rotation and scale every frame while the singleton is
// mounted. A node that nothing but its binding holds any more loses its binding. Engine thread
// only.
class PolygonShape : public pl::Node {
public:
    static PolygonShape* getInstance();
    // Destroys every shape and binding, unmounts the singleton and forgets it; the next
    // `getInstance` makes a new, empty one.
    static void reset();

    // Every polygon of every fixture of each body becomes one polygon of the body's shape; a
    // shape of that name is replaced. Polygons of more than eight points are left out, and so are
    // bodies and fixtures without their entries; each is logged. False when the file does not
    // read as a dictionary of bodies.
    bool addShapesWithFile(const std::string& file);

    // Null when there is none.
    PolygonDef* getPolygon(const std::string& name) const;
    PolygonDef* getPolygon(pl::Node* node);

    // Binds the named shape to the node; a shape already bound elsewhere is copied for it under
    // a numbered name. A node bound already keeps its earlier shape.
    void bindShapeToSprite(const std::string& name, pl::Node* node);
    // Ends the node's binding; the shape stays in the name table.
    void destroyShapeData(pl::Node* node);

    // Runs the per-frame step under `node` (and draws the shapes' edges in grey above it with
    // `debugDraw`; with `follow` each bound shape follows its node). A second mount moves it.
    void mountNode(pl::Node* node, bool follow, bool debugDraw);

    void changePos(pl::Node* node);
    void changeRotate(pl::Node* node);
    // An axis the node has at scale 0 keeps the shape's scale, so the shape can grow back.
    void changeScale(pl::Node* node);

    // Inside or on a polygon of the node's shape (the point in world space).
    bool isPointInPolygon(const pl::Vec2& point, pl::Node* node);
    // Whether a point of b's shape (of at most its first 512 polygons) lies inside or on a
    // polygon of a's shape; edges crossing without a point inside do not count.
    bool isMulPolygonCross(pl::Node* a, pl::Node* b);

    std::size_t getBindingCount();

protected:
    PolygonShape() = default;
    friend class pl::Creation;

private:
    // Enters the shape under its name; a shape it replaces loses its binding.
    PolygonDef* enterShape(std::unique_ptr<PolygonDef> shape);
    void step();
    void dropBindingsOfReleasedNodes();
    void drawShapes();

    std::map<std::string, std::unique_ptr<PolygonDef>> shapes;
    std::map<pl::Node*, PolygonDef*> bindings;
    bool follow = false;
    bool debugDraw = false;
    pl::RefPtr<pl::DrawNode> drawNode;
};

// The node's bounding box through its parent's node-to-world transform.
pl::Rect calculateAABBInWorld(const pl::Node* node);

// (b - a) x (c - a), in double precision.
double cross(const pl::Vec2& a, const pl::Vec2& b, const pl::Vec2& c);
// Inside or on the polygon of `count` points, by a random ray; after 16 unusable rays the
// answer comes from the even-odd rule.
bool PointInPolygon(const pl::Vec2& point, const pl::Vec2* points, int count);
// The same with the ray ends drawn from `nextRayEnd`.
bool PointInPolygon(const pl::Vec2& point, const pl::Vec2* points, int count,
                    const std::function<pl::Vec2()>& nextRayEnd);
bool IsOnline(const pl::Vec2& point, const Line& line);
// The segments meet, touching included.
bool Intersect(const Line& first, const Line& second);
// Neither segment's ends lie strictly on one side of the other's line (no box test).
bool isLineCross(const Line& first, const Line& second);
