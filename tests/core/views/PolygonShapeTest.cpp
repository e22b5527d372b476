/*
 * Checks polygon shapes that are read from a plist, bound to nodes and made to follow them, and
 * then the free geometry functions on plain coordinates. The usual path is shaped, which creates a
 * node and binds a named shape to it, then follow, which mounts the shapes in the scene and runs a
 * frame; after a node changes, another frame brings its shape along before points are tested. The
 * shapes live in one shared instance, so the fixture resets it on both sides of a test to keep
 * names, copies and bindings from carrying over.
 */
#include "core/views/PolygonShape.h"

#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/DrawNode.h"
#include "tests/core/views/ViewFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The fixture "shapes.plist": "square" (20 x 20 about its centre), "arrow" (a triangle pointing
// right, tip 20 from the centre), "big" (80 x 80), "mixed" (a polygon of nine points, the square,
// a fixture without polygons, then a small triangle) and "bare" (no fixtures).
class Shapes : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        PolygonShape::reset();
        // The fixture's broken bodies are left out with these lines.
        expectLog("body \"bare\" has no \"fixtures\"");
        expectLog("body \"mixed\": a polygon of 9 points left out");
        expectLog("body \"mixed\": a fixture has no \"polygons\"");
        pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/core/", true);
        shapes = PolygonShape::getInstance();
        ASSERT_TRUE(shapes->addShapesWithFile("shapes.plist"));
    }
    void TearDown() override {
        PolygonShape::reset();
        ViewFixture::TearDown();
    }
    // A 20 x 20 node centred on `at`, in the scene, with the named shape following it.
    pl::Node* shaped(const char* name, const pl::Vec2& at) {
        pl::Node* node = pl::Node::create();
        node->setContentSize({20, 20});
        node->setAnchorPoint({0.5f, 0.5f});
        node->setPosition(at);
        scene()->addChild(node);
        shapes->bindShapeToSprite(name, node);
        return node;
    }
    void follow() {
        // Mounting puts the shared instance into the scene, and the frame after it lets the shapes
        // take up their nodes' places.
        shapes->mountNode(scene(), true, false);
        frameNow();
    }
    // Walks the chain held through first and next; shape itself must not be null.
    static int polygonCount(const PolygonDef* shape) {
        int count = 0;
        for (const MulPolygon* polygon = shape->first.get(); polygon;
             polygon = polygon->next.get()) {
            ++count;
        }
        return count;
    }

    PolygonShape* shapes = nullptr;
};

TEST_F(Shapes, ReadsEveryPolygonOfEveryFixtureAndLeavesOutWhatItCannotHold) {
    expectLog("cannot read no_such_shapes.plist");
    expectLog("addShapesWithFile: no_such_shapes.plist: no \"bodies\"");
    const PolygonDef* square = shapes->getPolygon("square");
    ASSERT_NE(square, nullptr);
    ASSERT_EQ(polygonCount(square), 1);
    EXPECT_EQ(square->first->count, 4);
    // Corners are kept relative to the centre. Corner 2 lies opposite the first one, and edge 3
    // has to end at (-10, -10), where the outline began.
    EXPECT_EQ(square->first->point(2), pl::Vec2(10, 10));
    EXPECT_EQ(square->first->lines[3].endX, -10) << "the last edge closes the polygon";
    EXPECT_EQ(square->first->lines[3].endY, -10);
    ASSERT_NE(square->pristine, nullptr);
    EXPECT_EQ(square->pristine->name, "square");

    const PolygonDef* mixed = shapes->getPolygon("mixed");
    ASSERT_NE(mixed, nullptr);
    ASSERT_EQ(polygonCount(mixed), 2) << "the nine-point polygon is left out";
    EXPECT_EQ(mixed->first->count, 4);
    EXPECT_EQ(mixed->first->next->count, 3);
    EXPECT_EQ(shapes->getPolygon("bare"), nullptr);
    EXPECT_TRUE(
        pl::LogCapture::contains("readPolygon: body \"mixed\": a polygon of 9 points left out"));
    EXPECT_TRUE(
        pl::LogCapture::contains("readFixtures: body \"mixed\": a fixture has no \"polygons\""));
    EXPECT_TRUE(pl::LogCapture::contains("addShapesWithFile: body \"bare\" has no \"fixtures\""));
    EXPECT_FALSE(shapes->addShapesWithFile("no_such_shapes.plist"));
}

struct PointCase {
    pl::Vec2 point;
    bool inside;
};

TEST_F(Shapes, APointIsInsideTheShapeThatFollowsItsNodeOrOnItsEdge) {
    pl::Node* node = shaped("square", {200, 200});
    follow();
    // Around (200, 200) the square covers 190 to 210 on both axes: (210, 210) is a corner and
    // counts as inside, while (211, 200) is one unit past the edge.
    const std::vector<PointCase> cases = {{{200, 200}, true},  {{209, 195}, true},
                                          {{210, 200}, true},  {{210, 210}, true},
                                          {{211, 200}, false}, {{0, 0}, false}};
    for (const PointCase& test : cases) {
        EXPECT_EQ(shapes->isPointInPolygon(test.point, node), test.inside)
            << test.point.x << "," << test.point.y;
    }
    EXPECT_FALSE(shapes->isPointInPolygon({200, 200}, pl::Node::create())) << "no shape";
    node->setPosition(400, 100);
    frameNow();
    EXPECT_TRUE(shapes->isPointInPolygon({405, 95}, node));
    EXPECT_FALSE(shapes->isPointInPolygon({200, 200}, node));
}

TEST_F(Shapes, EachNodeOfOneNameGetsItsOwnNumberedCopy) {
    pl::Node* first = shaped("square", {100, 100});
    pl::Node* second = shaped("square", {300, 300});
    pl::Node* third = shaped("square", {500, 500});
    follow();
    // The first node takes the named shape itself, and later ones get copies with a running number
    // at the end. The number is shared between copies, so binding a node to "square1" below gives
    // "square3" rather than a number added to "square1".
    EXPECT_EQ(shapes->getPolygon(first)->name, "square");
    EXPECT_EQ(shapes->getPolygon(second)->name, "square1");
    EXPECT_EQ(shapes->getPolygon(third)->name, "square2");
    EXPECT_EQ(shapes->getPolygon("square1"), shapes->getPolygon(second));
    EXPECT_TRUE(shapes->isPointInPolygon({300, 300}, second));
    EXPECT_FALSE(shapes->isPointInPolygon({300, 300}, first));
    EXPECT_TRUE(shapes->isPointInPolygon({500, 500}, third));

    shapes->bindShapeToSprite("square1", third);
    EXPECT_EQ(shapes->getPolygon(third)->name, "square2") << "a bound node keeps its shape";
    pl::Node* fourth = shaped("square1", {700, 500});
    frameNow();
    EXPECT_EQ(shapes->getPolygon(fourth)->name, "square3") << "a copy of a copy";
    EXPECT_TRUE(shapes->isPointInPolygon({700, 500}, fourth));
}

TEST_F(Shapes, ANodeTurnedClockwiseTurnsItsShapeTheSameWayOnScreen) {
    pl::Node* node = shaped("arrow", {200, 200});
    follow();
    EXPECT_TRUE(shapes->isPointInPolygon({215, 200}, node));
    node->setRotation(90);
    frameNow();
    // The node's angle counts clockwise and the shape's the other way. The tip moves from (220,
    // 200) to (200, 180), which brings (200, 185) inside and leaves (215, 200) outside.
    EXPECT_NEAR(shapes->getPolygon(node)->rotation, -90, 1e-4);
    EXPECT_TRUE(shapes->isPointInPolygon({200, 185}, node)) << "the tip points down";
    EXPECT_FALSE(shapes->isPointInPolygon({215, 200}, node));
}

TEST_F(Shapes, TheShapeScalesWithItsNodeAndComesBackFromScaleZero) {
    pl::Node* node = shaped("square", {200, 200});
    follow();
    node->setScale(2);
    frameNow();
    EXPECT_TRUE(shapes->isPointInPolygon({218, 200}, node));
    // Scale 0 collapses the shape to a point, and no factor can bring the corners back from there,
    // so the later size has to come from unscaled corners. At scale 1 the right edge is at 210
    // again: 218 is out and 208 is in.
    node->setScale(0);
    frameNow();
    node->setScale(1);
    frameNow();
    EXPECT_FALSE(shapes->isPointInPolygon({218, 200}, node));
    EXPECT_TRUE(shapes->isPointInPolygon({208, 200}, node));
}

TEST_F(Shapes, CrossingCountsOnlyTheSecondShapesPoints) {
    pl::Node* large = shaped("big", {200, 200});
    pl::Node* small = shaped("square", {200, 200});
    follow();
    // The big square covers 160 to 240 and the small one 190 to 210. The small one's corners lie
    // inside the big one but not the other way round, so the order of the arguments decides the
    // answer.
    EXPECT_TRUE(shapes->isMulPolygonCross(large, small));
    EXPECT_FALSE(shapes->isMulPolygonCross(small, large));
    EXPECT_FALSE(shapes->isMulPolygonCross(small, pl::Node::create()));
}

TEST_F(Shapes, ABindingEndsWithItsNodeOrOnRequest) {
    pl::Node* kept = shaped("square", {100, 100});
    pl::Node* gone = shaped("arrow", {300, 300});
    follow();
    ASSERT_EQ(shapes->getBindingCount(), 2u);
    // A removed node is noticed on the next frame, which drops the binding and clears the shape's
    // node pointer, while destroyShapeData below works at once. From here the shape is looked up
    // by name, since the node may no longer exist.
    gone->removeFromParent();
    frameNow();
    EXPECT_EQ(shapes->getBindingCount(), 1u);
    EXPECT_EQ(shapes->getPolygon("arrow")->node, nullptr);
    shapes->destroyShapeData(kept);
    EXPECT_EQ(shapes->getBindingCount(), 0u);
    EXPECT_NE(shapes->getPolygon("square"), nullptr) << "the shape stays";
}

TEST_F(Shapes, ReadingAShapeAgainEndsTheBindingOfTheOneItReplaces) {
    pl::Node* node = shaped("square", {100, 100});
    // The second read replaces the definition of "square", and the node bound to the old one stays
    // without a shape even after later frames.
    ASSERT_TRUE(shapes->addShapesWithFile("shapes.plist"));
    EXPECT_EQ(shapes->getPolygon(node), nullptr);
    follow();
    EXPECT_FALSE(shapes->isPointInPolygon({100, 100}, node));
}

TEST_F(Shapes, DebugDrawingOutlinesEveryBoundShape) {
    shaped("square", {100, 100});
    shaped("arrow", {300, 300});
    shapes->mountNode(scene(), false, true);
    frameNow();
    auto* lines = dynamic_cast<pl::DrawNode*>(scene()->getChildren().back());
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->getLocalZOrder(), 1000);
    // Each edge gives two entries: the square's four edges and the arrow's three make 14.
    EXPECT_EQ(lines->getLines().size(), 2u * (4 + 3));
}

TEST_F(Shapes, ResetUnmountsForgetsAndStartsAfreshOnTheNextUse) {
    pl::Node* node = shaped("square", {100, 100});
    shaped("square", {300, 300});
    follow();
    // Kept only to compare addresses, as the instance may be gone after the reset. The base type
    // lets find compare it with the scene's children.
    const pl::Node* old = shapes;
    PolygonShape::reset();
    const auto& children = scene()->getChildren();
    EXPECT_EQ(std::find(children.begin(), children.end(), old), children.end());
    frameNow();
    PolygonShape* fresh = PolygonShape::getInstance();
    EXPECT_EQ(fresh->getPolygon("square"), nullptr);
    EXPECT_EQ(fresh->getPolygon(node), nullptr);
    EXPECT_EQ(PolygonDef::copyTimes, 0);
    shapes = fresh;
}

// --- Free geometry

TEST(PolygonGeometry, PointInPolygonCountsEdgesAndCornersAsInside) {
    const pl::Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<PointCase> cases = {{{5, 5}, true},  {{0, 5}, true},       {{10, 10}, true},
                                          {{5, 0}, true},  {{10.01f, 5}, false}, {{-1, -1}, false},
                                          {{5, 20}, false}};
    for (const PointCase& test : cases) {
        EXPECT_EQ(PointInPolygon(test.point, square, 4), test.inside)
            << test.point.x << "," << test.point.y;
    }
    EXPECT_FALSE(PointInPolygon({0, 0}, square, 0));
}

TEST(PolygonGeometry, PointInPolygonEndsWhenNoRayIsUsable) {
    const pl::Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const PointCase& test : std::vector<PointCase>{{{4, 3}, true}, {{14, 3}, false}}) {
        int rays = 0;
        // Every ray runs through the first corner, so none can be used.
        auto throughCorner = [&rays, &test, &square] {
            ++rays;
            // The ray ends 1000 times as far away as the corner: from (4, 3) that is (-3996,
            // -2997), on the straight line through (0, 0). A ray through a corner gives no clear
            // count of crossed edges, so another one is asked for. After 16 of them the function
            // has to give the right answer without a usable ray.
            return test.point + (square[0] - test.point) * 1000;
        };
        EXPECT_EQ(PointInPolygon(test.point, square, 4, throughCorner), test.inside);
        EXPECT_EQ(rays, 16);
    }
}

struct LineCase {
    const char* name;
    Line first, second;
    bool intersect, lineCross;
};

TEST(PolygonGeometry, SegmentTestsWithAndWithoutTheBoxCheck) {
    // Intersect also wants the bounding boxes to meet, isLineCross does not. They differ for the
    // collinear pair: its cross products are all 0, which passes as crossing, but the boxes span 0
    // to 4 and 5 to 9. In the last case the lines meet at (2.5, 2.5), outside both segments.
    const std::vector<LineCase> cases = {
        {"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true, true},
        {"parallel", {0, 0, 10, 0}, {0, 1, 10, 1}, false, false},
        {"touching ends", {0, 0, 5, 5}, {5, 5, 10, 0}, true, true},
        {"collinear apart", {0, 0, 4, 0}, {5, 0, 9, 0}, false, true},
        {"lines cross beyond the segments", {0, 0, 1, 1}, {5, 0, 4, 1}, false, false},
    };
    for (const LineCase& test : cases) {
        EXPECT_EQ(Intersect(test.first, test.second), test.intersect) << test.name;
        EXPECT_EQ(isLineCross(test.first, test.second), test.lineCross) << test.name;
    }
}

TEST(PolygonGeometry, OnlineMeansOnTheSegmentBetweenItsEnds) {
    // For (4, 2) the cross product 10 * 2 - 5 * 4 is 0. For (12, 6) it is 0 as well, so only the
    // range between the ends rules that point out. For (4, 2.1) it is about 1, off the line.
    const Line line{0, 0, 10, 5};
    EXPECT_TRUE(IsOnline({4, 2}, line));
    EXPECT_TRUE(IsOnline({10, 5}, line));
    EXPECT_FALSE(IsOnline({12, 6}, line)) << "on the line, beyond the end";
    EXPECT_FALSE(IsOnline({4, 2.1f}, line));
    // Positive because the three points turn counter-clockwise; the value is twice the triangle's
    // area.
    EXPECT_DOUBLE_EQ(cross({0, 0}, {1, 0}, {0, 1}), 1);
}

} // namespace
