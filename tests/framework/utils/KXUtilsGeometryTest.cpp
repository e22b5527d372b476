/*
 * Checks the geometry, node tree and curve helpers of KXUtils against values worked out by hand or
 * by small independent formulas. Nodes are placed under a running scene where ancestors or actions
 * matter, and left without a parent where the helper must cope with that. The curve tests build on
 * each other: first the points of one segment, then the nodes read from a path file, then the
 * points and the moves made from those nodes. Path files come from the fixtures directory, and
 * expected log lines are announced before the call that writes them.
 */
#include "framework/utils/KXUtils.h"

#include "platform/engine/CompositeActions.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/InstantActions.h"
#include "platform/engine/MoveActions.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float PI = 3.14159265f;
// Absolute tolerance for coordinates, wide enough for float rounding after several transforms at
// coordinates in the hundreds.
constexpr float NEAR = 1e-3f;

class KXUtilsGeometry : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Lets the tests name their files as "paths/...". It comes after the base SetUp, which has
        // to prepare the platform first.
        pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR);
    }

    // A node of the running scene, so that its actions run.
    pl::Node* sceneNode() {
        pl::Node* node = pl::Node::create();
        scene()->addChild(node);
        return node;
    }
};

void expectPoint(const pl::Vec2& actual, const pl::Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, NEAR);
    EXPECT_NEAR(actual.y, expected.y, NEAR);
}

void expectRect(const pl::Rect& actual, const pl::Rect& expected) {
    expectPoint(actual.origin, expected.origin);
    EXPECT_NEAR(actual.size.width, expected.size.width, NEAR);
    EXPECT_NEAR(actual.size.height, expected.size.height, NEAR);
}

// B(t) of the segment, written out independently of the code under test.
pl::Vec2 bezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2, const pl::Vec2& p3,
                float t) {
    // The weights of the four points always add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and
    // 1/8, so the handles pull three times as hard as the anchors there.
    float u = 1 - t;
    auto axis = [&](float a, float b, float c, float d) {
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

// The axis-aligned box of the rectangle's corners taken one by one from the node's space to
// world space.
pl::Rect worldBox(const pl::Node* node, const pl::Rect& rect) {
    // Starting from the infinities lets the first corner set all four bounds. Taking minimum and
    // maximum over every corner also keeps the box right when a flip or a turn swaps which corner
    // is lowest or leftmost.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (pl::Vec2 corner :
         {rect.origin, pl::Vec2(rect.getMaxX(), rect.getMinY()),
          pl::Vec2(rect.getMinX(), rect.getMaxY()), pl::Vec2(rect.getMaxX(), rect.getMaxY())}) {
        pl::Vec2 world = node->convertToWorldSpace(corner);
        minX = std::min(minX, world.x), maxX = std::max(maxX, world.x);
        minY = std::min(minY, world.y), maxY = std::max(maxY, world.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Takes the content rectangle straight from the node's own space to the world, so for a turned
// node under a turned parent it is tighter than a box built from the parent-space bounding box.
pl::Rect worldContentBox(const pl::Node* node) {
    return worldBox(node, pl::Rect(pl::Vec2::ZERO, node->getContentSize()));
}

size_t logLinesWith(const std::string& text) {
    // Held in one local so that begin and end belong to the same list.
    auto lines = pl::LogCapture::entries();
    return std::count_if(lines.begin(), lines.end(), [&](const pl::LogEntry& line) {
        return line.text.find(text) != std::string::npos;
    });
}

// The nodes of the four-node fixture: anchor, incoming handle, outgoing handle.
const KXBezierNode FOUR[] = {
    {{0, 0}, {-20, 0}, {30, 60}},
    {{100, 100}, {70, 100}, {130, 100}},
    {{200, 0}, {200, 50}, {200, -50}},
    {{300, 100}, {250, 100}, {350, 100}},
};

void expectNodes(const std::vector<KXBezierNode>& actual,
                 const std::vector<KXBezierNode>& expected) {
    // A failed ASSERT leaves only this helper, which protects the indexing below; the calling test
    // carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        expectPoint(actual[i].anchor, expected[i].anchor);
        expectPoint(actual[i].incoming, expected[i].incoming);
        expectPoint(actual[i].outgoing, expected[i].outgoing);
    }
}

struct DirectionCase {
    pl::Vec2 a;
    float radians;
};

// The expected value is the smaller angle between directions a and b in degrees, never negative
// and at most 180.
struct SubDegreeCase {
    float a;
    float b;
    float expected;
};

struct ZoomCase {
    pl::Rect rect;
    float scale;
    pl::Rect expected;
};

// With the handles at the thirds the curve moves evenly, x = length * t, so expected points can be
// written down as plain fractions of the length.
struct SegmentCase {
    const char* name;
    float length; // of a straight segment along x with its handles at the thirds
    int spacing;
    int steps;
    std::vector<float> expectedX;
};

// Describes one anchor change: where the anchor was, where it goes, and the scale, turn and ignore
// flag the node has meanwhile.
struct AnchorCase {
    const char* name;
    pl::Vec2 oldAnchor;
    pl::Vec2 newAnchor;
    pl::Vec2 scale;
    float rotation;
    bool ignoresAnchor;
};

} // namespace

// --- Angles and rectangles

TEST_F(KXUtilsGeometry, DirectionFromTheSecondPointCoversOneTurn) {
    // Angles run counterclockwise from the positive x axis and stay between 0 and a full turn, so
    // (1, -1) is 7/4 pi and not -pi/4. Two equal points have no direction, and the agreed result
    // for them is pi.
    const std::vector<DirectionCase> cases = {
        {{1, 0}, 0},           {{1, 1}, PI / 4},
        {{0, 1}, PI / 2},      {{-1, 1}, 3 * PI / 4},
        {{-1, 0}, PI},         {{-1, -1}, 5 * PI / 4},
        {{0, -1}, 3 * PI / 2}, {{1, -1}, 7 * PI / 4},
        {{0, 0}, PI},          {{2, -1}, 2 * PI - std::atan(0.5f)},
    };
    // The second origin shows that only the difference of the points counts, not where they lie.
    const pl::Vec2 origins[] = {{0, 0}, {-40, 25}};
    for (const pl::Vec2& b : origins) {
        for (const DirectionCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "(" << c.a.x << ", " << c.a.y << ") from (" << b.x
                                            << ", " << b.y << ")");
            float radians = KXUtils::twoPointRadianNormal(b + c.a, b);
            EXPECT_NEAR(radians, c.radians, 1e-5);
            EXPECT_NEAR(KXUtils::twoPointDegreeNormal(b + c.a, b), c.radians * 180 / PI, 1e-3);
        }
    }
}

TEST_F(KXUtilsGeometry, SlopeAngleIsHalfPiForEitherVerticalDirection) {
    // The slope alone decides here, so opposite directions share one angle: (-4, 0) gives 0 like
    // (4, 0) would, and (-1, 1) gives -pi/4. Both vertical directions give +pi/2, and equal points
    // give 0.
    EXPECT_FLOAT_EQ(KXUtils::twoPointRadian({0, 5}, {0, 0}), PI / 2);
    EXPECT_FLOAT_EQ(KXUtils::twoPointRadian({0, -5}, {0, 0}), PI / 2);
    EXPECT_FLOAT_EQ(KXUtils::twoPointRadian({3, 3}, {3, 3}), 0);
    EXPECT_FLOAT_EQ(KXUtils::twoPointRadian({-4, 0}, {0, 0}), 0);
    EXPECT_FLOAT_EQ(KXUtils::twoPointRadian({-1, 1}, {0, 0}), -PI / 4);
    EXPECT_FLOAT_EQ(KXUtils::radianToDegree(PI), 180);
    EXPECT_FLOAT_EQ(KXUtils::degreeToRadian(-90), -PI / 2);
}

TEST_F(KXUtilsGeometry, SubDegreeFoldsTheDifferenceIntoHalfATurn) {
    // Whole turns are taken off first, then anything above 180 is folded back. For 1000 and 10 the
    // difference is 990, less two turns 270, and 360 - 270 = 90. The order of the arguments does
    // not change the result.
    const std::vector<SubDegreeCase> cases = {
        {10, 350, 20},
        {350, 10, 20},
        {90, 0, 90},
        {0, 90, 90},
        {0, 180, 180},
        {180, 0, 180},
        {270, 0, 90},
        {0, 270, 90},
        {45, 45, 0},
        {-170, 170, 20},
        // Directions whole turns apart still fold.
        {0, 720, 0},
        {725, 0, 5},
        {0, 725, 5},
        {0, 540, 180},
        {1000, 10, 90},
    };
    for (const SubDegreeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " - " << c.b);
        EXPECT_FLOAT_EQ(KXUtils::subDegree(c.a, c.b), c.expected);
    }
}

TEST_F(KXUtilsGeometry, ZoomRectScalesAboutTheCentre) {
    // The centre stays put and the size is multiplied. (0, 0, 100, 50) has its centre at (50, 25);
    // at scale 2 it is 200 by 100, so the origin moves to (50 - 100, 25 - 50) = (-50, -25). Scale
    // 0 leaves an empty rectangle at the centre.
    const std::vector<ZoomCase> cases = {
        {{0, 0, 100, 50}, 2, {-50, -25, 200, 100}},
        {{0, 0, 100, 50}, 0.5f, {25, 12.5f, 50, 25}},
        {{10, 20, 30, 40}, 1, {10, 20, 30, 40}},
        {{10, 20, 30, 40}, 0, {25, 40, 0, 0}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.scale);
        pl::Rect rect = c.rect;
        KXUtils::zoomRect(rect, c.scale);
        expectRect(rect, c.expected);
        EXPECT_NEAR(rect.getMidX(), c.rect.getMidX(), NEAR);
        EXPECT_NEAR(rect.getMidY(), c.rect.getMidY(), NEAR);
    }
}

TEST_F(KXUtilsGeometry, WorldBoxesFollowEveryAncestor) {
    pl::Node* grand = sceneNode();
    grand->setPosition(100, 50);
    grand->setScale(2);
    pl::Node* parent = pl::Node::create();
    parent->setPosition(10, 0);
    parent->setRotation(30);
    grand->addChild(parent);
    pl::Node* child = pl::Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(20, 10);
    child->setRotation(-15);
    parent->addChild(child);

    // The box in the parent's space is carried as a whole, so a turned child's world box holds
    // its turned bounding box.
    expectRect(KXUtils::calculateAABBInWorld(child), worldBox(parent, child->getBoundingBox()));
    // The tight box is narrower because boxing twice adds slack. The child turned by 15 degrees
    // needs a box about 43.8 by 29.7; turning that box by the parent's 30 degrees and doubling it
    // gives a width near 106, against about 88 for the content itself.
    EXPECT_GT(KXUtils::calculateAABBInWorld(child).size.width, worldContentBox(child).size.width);
    // A parent of plain scale and place: the box is (0, 0, 40, 20) at (20, 10) as laid out.
    parent->setRotation(0);
    child->setRotation(0);
    expectRect(KXUtils::calculateAABBInWorld(child), {100 + 2 * (10 + 0), 50, 80, 40});

    pl::Node* orphan = pl::Node::create();
    orphan->setContentSize({10, 20});
    orphan->setAnchorPoint({0.5f, 0.5f});
    orphan->setPosition(5, 5);
    orphan->setScale(2);
    // Without a parent the node's bounding box is already the world box: 10 by 20 doubled is 20 by
    // 40, centred on (5, 5), which puts the origin at (-5, -15).
    expectRect(KXUtils::calculateAABBInWorld(orphan), {-5, -15, 20, 40});
    expectRect(KXUtils::calculateAABBInWorld(nullptr), pl::Rect::ZERO);
}

TEST_F(KXUtilsGeometry, CombinedWorldBoxesStopAtTheFirstNull) {
    pl::Node* a = sceneNode();
    a->setContentSize({10, 10});
    a->setPosition(0, 0);
    pl::Node* b = sceneNode();
    b->setContentSize({20, 5});
    b->setPosition(30, -10);
    pl::Node* c = sceneNode();
    c->setContentSize({5, 5});
    c->setPosition(-100, 200);

    // The union spans x from 0 to 50 and y from -10 to 10, hence a size of 50 by 20.
    expectRect(KXUtils::combineAABBInWorld(a, b), {0, -10, 50, 20});
    // The null ends the list, so c is not counted although it is a valid node; a null in first
    // place therefore gives the zero rectangle.
    expectRect(KXUtils::combineAABBInWorld(a, b, nullptr, c), {0, -10, 50, 20});
    expectRect(KXUtils::combineAABBInWorld(a, b, c), {-100, -10, 150, 215});
    expectRect(KXUtils::combineAABBInWorld(static_cast<pl::Node*>(nullptr), a), pl::Rect::ZERO);

    // This form grows the given rectangle in place, and a null node leaves it as it was.
    pl::Rect grown(0, 0, 1, 1);
    KXUtils::combineAABBInWorld(grown, b);
    expectRect(grown, {0, -10, 50, 11});
    KXUtils::combineAABBInWorld(grown, nullptr);
    expectRect(grown, {0, -10, 50, 11});
}

// --- Design and screen coordinates

TEST_F(KXUtilsGeometry, DesignUnitsBecomePixelsAtTheViewScale) {
    auto& director = pl::Director::getInstance();
    // 1152 pixels over 768 design units: 1.5 pixels a unit on both axes.
    director.setFrameSize({2048, 1152});
    ASSERT_FLOAT_EQ(director.getScaleX(), 1.5f);
    ASSERT_EQ(director.getViewportRect().origin, pl::Vec2::ZERO);
    // The viewport starts at zero at this size, and the three alignments agree. Results are cut
    // toward zero rather than rounded or floored: 101 * 1.5 = 151.5 gives 151, and -3 * 1.5 = -4.5
    // gives -4.
    for (KXAlignment alignment : {0, 1, 2}) {
        SCOPED_TRACE(alignment);
        EXPECT_EQ(KXUtils::design2RuntimeX(100, alignment), 150);
        EXPECT_EQ(KXUtils::design2RuntimeX(101, alignment), 151);
        EXPECT_EQ(KXUtils::design2RuntimeY(-3, alignment), -4);
    }
    EXPECT_EQ(KXUtils::design2RuntimeW(33), 49);
    EXPECT_EQ(KXUtils::design2RuntimeH(-33), -49);
    // The way back to design units keeps its fraction, unlike the way to pixels, so converting to
    // pixels and back may lose up to a pixel's worth.
    EXPECT_FLOAT_EQ(KXUtils::runtime2DesignW(300), 200);
    EXPECT_FLOAT_EQ(KXUtils::runtime2DesignH(301), 301 / 1.5f);

    director.setFrameSize({2726, 1536});
    // 1536 pixels over 768 units make the scale exactly 2, so nothing is cut off here.
    EXPECT_EQ(KXUtils::design2RuntimeX(100, 1), 200);
    EXPECT_EQ(KXUtils::design2RuntimeY(384, 0), 768);
    EXPECT_FLOAT_EQ(KXUtils::runtime2DesignW(1363), 681.5f);
}

// --- The node tree

TEST_F(KXUtilsGeometry, NodeSearchPrefersDirectChildrenThenGoesDepthFirst) {
    // root ─┬─ a (1, "btn_a") ── a1 (5, "item_x") ── a11 (7, "deep")
    //       ├─ b (2, "item_b") ── b1 (7, "deep_b")
    //       └─ c (5, "label")
    pl::Node* root = sceneNode();
    root->setTag(3);
    root->setName("root");
    auto add = [](pl::Node* parent, int tag, const char* name) {
        pl::Node* node = pl::Node::create();
        node->setTag(tag);
        node->setName(name);
        parent->addChild(node);
        return node;
    };
    pl::Node* a = add(root, 1, "btn_a");
    pl::Node* a1 = add(a, 5, "item_x");
    pl::Node* a11 = add(a1, 7, "deep");
    pl::Node* b = add(root, 2, "item_b");
    add(b, 7, "deep_b");
    pl::Node* c = add(root, 5, "label");

    EXPECT_EQ(KXUtils::findChildByTag(root, 1), a);
    // Tag 5 is on both a1 and c. The direct child c wins even though a1 lies under an earlier
    // child, because all direct children are looked at before the search goes down.
    EXPECT_EQ(KXUtils::findChildByTag(root, 5), c);
    // No direct child has tag 7, so the search goes down through a to its end before it tries b,
    // and finds a11 rather than the shallower node under b.
    EXPECT_EQ(KXUtils::findChildByTag(root, 7), a11);
    EXPECT_EQ(KXUtils::findChildByTag(a, 7), a11);
    // Tag 3 belongs to the root itself, which is not a candidate for its own search. The name
    // search below treats "root" the same way.
    EXPECT_EQ(KXUtils::findChildByTag(root, 3), nullptr);
    EXPECT_EQ(KXUtils::findChildByTag(root, 9), nullptr);
    EXPECT_EQ(KXUtils::findChildByTag(nullptr, 1), nullptr);

    EXPECT_EQ(KXUtils::findChildByNameStartWith(root, "item"), b);
    EXPECT_EQ(KXUtils::findChildByNameStartWith(root, "deep"), a11);
    EXPECT_EQ(KXUtils::findChildByNameStartWith(a, "item_"), a1);
    // Every name starts with the empty prefix, so the first direct child is returned.
    EXPECT_EQ(KXUtils::findChildByNameStartWith(root, ""), a);
    EXPECT_EQ(KXUtils::findChildByNameStartWith(root, "root"), nullptr);
    EXPECT_EQ(KXUtils::findChildByNameStartWith(root, "deep_bx"), nullptr);
    EXPECT_EQ(KXUtils::findChildByNameStartWith(nullptr, ""), nullptr);
}

TEST_F(KXUtilsGeometry, AnchorChangesKeepTheNodeInPlace) {
    const std::vector<AnchorCase> cases = {
        {"centre to corner", {0.5f, 0.5f}, {0, 0}, {1, 1}, 0, false},
        {"scaled", {0.5f, 0.5f}, {1, 0.25f}, {2, 3}, 0, false},
        {"flipped", {0, 0}, {0.5f, 1}, {-1, 0.5f}, 0, false},
        {"rotated", {0.5f, 0.5f}, {0, 1}, {1.5f, 1}, 40, false},
        {"ignores its anchor", {0, 0}, {0.5f, 0.5f}, {2, 2}, 0, true},
    };
    for (const AnchorCase& c : cases) {
        for (bool throughWorld : {false, true}) {
            if (c.rotation != 0 && !throughWorld) {
                continue; // the plain form leaves rotation out by design
            }
            SCOPED_TRACE(testing::Message() << c.name << (throughWorld ? ", world" : ""));
            pl::Node* parent = sceneNode();
            // A moved, scaled and turned parent makes sure the correction is applied in the
            // parent's space; a shift computed in world units would land elsewhere.
            parent->setPosition(50, 60);
            parent->setScale(1.25f);
            parent->setRotation(-20);
            pl::Node* node = pl::Node::create();
            node->setContentSize({100, 50});
            node->setAnchorPoint(c.oldAnchor);
            node->setPosition(200, 300);
            node->setScale(c.scale.x, c.scale.y);
            node->setRotation(c.rotation);
            node->setIgnoreAnchorPointForPosition(c.ignoresAnchor);
            parent->addChild(node);
            pl::Rect before = worldContentBox(node);
            pl::Vec2 cornerBefore = node->convertToWorldSpace({0, 0});

            if (throughWorld) {
                KXUtils::setNodeAnchorPoint2(node, c.newAnchor);
            } else {
                KXUtils::setNodeAnchorPoint(node, c.newAnchor);
            }
            EXPECT_EQ(node->getAnchorPoint(), c.newAnchor);
            expectRect(worldContentBox(node), before);
            // The box alone would not notice content mirrored or turned about inside it, so one
            // named corner is followed as well.
            expectPoint(node->convertToWorldSpace({0, 0}), cornerBefore);
            // Such a node is laid out without regard to its anchor, yet scale still works about
            // the anchor. The box above may stay in place only if something other than the
            // position makes up for it, because the position itself must not change.
            if (c.ignoresAnchor) {
                EXPECT_EQ(node->getPosition(), pl::Vec2(200, 300));
            }
        }
    }
}

TEST_F(KXUtilsGeometry, AnchorChangeMovesByTheScaledContent) {
    pl::Node* node = sceneNode();
    node->setContentSize({100, 50});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(200, 300);
    node->setScale(2, 3);
    KXUtils::setNodeAnchorPoint(node, {0, 0});
    // The shift is the anchor change times content size times scale: (-0.5 * 100 * 2, -0.5 * 50 *
    // 3) = (-100, -75), taking (200, 300) to (100, 225).
    EXPECT_EQ(node->getPosition(), pl::Vec2(100, 225));

    // Without a parent the world is the parent's space.
    pl::Node* orphan = pl::Node::create();
    orphan->setContentSize({100, 50});
    orphan->setAnchorPoint({0.5f, 0.5f});
    orphan->setPosition(200, 300);
    orphan->setRotation(90);
    KXUtils::setNodeAnchorPoint2(orphan, {0, 0});
    // Turned a quarter clockwise about its centre, its lower-left corner is at (-25, +50).
    expectPoint(orphan->getPosition(), {175, 350});
    // Both forms accept a null node and do nothing.
    KXUtils::setNodeAnchorPoint(nullptr, {0, 0});
    KXUtils::setNodeAnchorPoint2(nullptr, {0, 0});
}

// --- Point lists

TEST_F(KXUtilsGeometry, ClonedPointListsOwnTheirOwnPoints) {
    KXPointList points;
    points.push_back(std::make_unique<pl::Vec2>(1, 2));
    points.push_back(std::make_unique<pl::Vec2>(3, 4));
    std::unique_ptr<KXPointList> copy = KXUtils::cloneCcpArray(&points);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->size(), 2u);
    // The copy must hold points of its own, since each list owns its points; the change to the
    // source on the next line must not show in the copy.
    EXPECT_NE((*copy)[0].get(), points[0].get());
    *points[0] = pl::Vec2(9, 9);
    EXPECT_EQ(*(*copy)[0], pl::Vec2(1, 2));
    EXPECT_EQ(*(*copy)[1], pl::Vec2(3, 4));

    // Clearing empties the list but leaves the list object alive, whereas releasing also resets
    // the caller's pointer.
    KXUtils::clearCcpArray(copy.get());
    EXPECT_TRUE(copy->empty());
    EXPECT_EQ(points.size(), 2u);
    KXUtils::releaseCcpArray(copy);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(KXUtils::cloneCcpArray(nullptr));
    KXUtils::clearCcpArray(nullptr);
}

// --- Curved paths

TEST_F(KXUtilsGeometry, SegmentPointsFollowTheTruncatedLengthEstimate) {
    // The number of points is the length estimate divided by the spacing, cut to a whole number,
    // and the points are then spread evenly in t. For 87.5 at spacing 10 that is 8 points at t =
    // 0, 1/8 ... 7/8, so the real gap is 12.5. With 90 as the spacing the quotient is below 1 and
    // no point is made.
    const std::vector<SegmentCase> cases = {
        // Chords up to t = 7/8 add up to 87.5: 8 points, 12.5 apart, the end left out.
        {"estimate 87.5", 100, 10, 8, {0, 12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f}},
        // One step counts as two: the estimate is 50.
        {"steps below 2", 100, 10, 1, {0, 20, 40, 60, 80}},
        // Spacing 0 counts as 1: 10 long, two steps, estimate 5.
        {"spacing below 1", 10, 0, 2, {0, 2, 4, 6, 8}},
        {"shorter than the spacing", 100, 90, 8, {}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with a marker point because the call must append to what is there, not
        // replace it; that accounts for the extra one in the size check.
        std::vector<pl::Vec2> out = {{-1, -1}};
        KXUtils::getPointVector(out, {0, 0}, {c.length / 3, 0}, {c.length * 2 / 3, 0},
                                {c.length, 0}, c.spacing, c.steps);
        ASSERT_EQ(out.size(), c.expectedX.size() + 1);
        EXPECT_EQ(out[0], pl::Vec2(-1, -1));
        for (size_t i = 0; i < c.expectedX.size(); ++i) {
            expectPoint(out[i + 1], {c.expectedX[i], 0});
        }
    }
}

TEST_F(KXUtilsGeometry, SegmentPointsLieOnTheCurve) {
    const pl::Vec2 p0(0, 0), p1(0, 100), p2(100, 100), p3(100, 0);
    std::vector<pl::Vec2> out;
    KXUtils::getPointVector(out, p0, p1, p2, p3, 5, 16);
    // This curve is exactly 200 long, so spacing 5 gives somewhat under 40 points. The bound is a
    // loose guard against the loop below passing over a nearly empty list.
    ASSERT_GT(out.size(), 30u);
    for (size_t i = 0; i < out.size(); ++i) {
        expectPoint(out[i], bezier(p0, p1, p2, p3, float(i) / float(out.size())));
    }
}

TEST_F(KXUtilsGeometry, SegmentWithBrokenCoordinatesGetsNoPoints) {
    // Leaves out the length itself, so that one expectation covers both the infinite and the NaN
    // segment.
    expectLog("long at spacing 10: no points");
    expectLog("curve segment inf long at spacing 1: no points");
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<pl::Vec2> out;
    KXUtils::getPointVector(out, {0, 0}, {0, 0}, {0, 0}, {inf, 0}, 10, 8);
    KXUtils::getPointVector(out, {0, 0}, {0, 0}, {0, 0}, {NAN, 0}, 10, 8);
    // These coordinates are finite, but their squares overflow a float, so the measured length
    // becomes infinite. No point count can be made from that, as turning a non-finite float into
    // an integer is undefined.
    KXUtils::getPointVector(out, {0, 0}, {0, 0}, {0, 0}, {3e38f, 0}, 1, 8);
    EXPECT_TRUE(out.empty());
}

TEST_F(KXUtilsGeometry, PathFileNodesAreReadInCurveOrder) {
    auto curves = KXUtils::preReadBezierPlist("paths/four_nodes.plist");
    ASSERT_EQ(curves.size(), 2u);
    expectNodes(curves[0], {FOUR[0], FOUR[1], FOUR[2], FOUR[3]});
    // A curve of a single node is still returned by the reader; it is the point and move builders
    // that treat it differently.
    expectNodes(curves[1], {FOUR[2]});
}

TEST_F(KXUtilsGeometry, StraightPathPointsEndWithTheLastAnchor) {
    auto curves = KXUtils::readBezierPonitsFromPlist("paths/straight.plist", 10, 8);
    ASSERT_EQ(curves.size(), 1u);
    // The segment gives 8 points and leaves out its end, so the last anchor has to be added once
    // after the final segment. Inner anchors come in as the first point of the next segment.
    const std::vector<float> xs = {0, 12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100};
    ASSERT_EQ(curves[0].size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        expectPoint(curves[0][i], {xs[i], 0});
    }
}

TEST_F(KXUtilsGeometry, CurvedPathPointsRunThroughEveryAnchorInOrder) {
    auto curves = KXUtils::readBezierPonitsFromPlist("paths/four_nodes.plist", 10, 8);
    ASSERT_EQ(curves.size(), 2u);
    // One node makes no segment, so there are no points, not even its anchor. The entry itself
    // stays, which keeps the results in step with the curves read.
    EXPECT_TRUE(curves[1].empty());
    const std::vector<pl::Vec2>& points = curves[0];
    ASSERT_GT(points.size(), 4u);
    expectPoint(points.front(), FOUR[0].anchor);
    expectPoint(points.back(), FOUR[3].anchor);
    auto next = points.begin();
    for (const KXBezierNode& node : FOUR) {
        // Each search begins where the last one ended, so the anchors must appear in path order.
        // The comparison is exact, which works because a segment's first point, at t = 0, is the
        // anchor itself.
        next = std::find(next, points.end(), node.anchor);
        EXPECT_NE(next, points.end()) << node.anchor.x << ", " << node.anchor.y;
    }
    for (size_t i = 1; i < points.size(); ++i) {
        // Gaps may exceed the requested 10, since the point count is cut to a whole number and
        // points are even in t and not in length. Twice the spacing is still small enough to
        // reveal a missing stretch.
        EXPECT_LT(points[i].distance(points[i - 1]), 20) << i;
    }
}

TEST_F(KXUtilsGeometry, FourNodeCurveIsAPlaceAndThreeBezierMoves) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        auto curves = KXUtils::readBezierActionPlist("paths/four_nodes.plist", 0.5f, closed);
        ASSERT_EQ(curves.size(), 2u);
        ASSERT_EQ(curves[1].size(), 1u);
        // A lone node gives just the placing step, in contrast to the point list, which is empty
        // for the same curve.
        EXPECT_TRUE(dynamic_cast<pl::Place*>(curves[1].at(0)));
        const KXRefList<pl::FiniteTimeAction>& moves = curves[0];
        ASSERT_EQ(moves.size(), 4u);

        pl::Node* node = sceneNode();
        // Puts the node far from the path so that the check below proves the first action moved
        // it.
        node->setPosition(-500, -500);
        ASSERT_TRUE(dynamic_cast<pl::Place*>(moves.at(0)));
        moves.at(0)->startWithTarget(node);
        moves.at(0)->update(1);
        expectPoint(node->getPosition(), FOUR[0].anchor);
        for (size_t k = 1; k < 4; ++k) {
            SCOPED_TRACE(k);
            const KXBezierNode& from = FOUR[k - 1];
            // Closing does not add a fourth move: the last one is redirected from the fourth node
            // to the first, using the first node's incoming handle. The fourth anchor is then
            // never reached.
            const KXBezierNode& to = closed && k == 3 ? FOUR[0] : FOUR[k];
            pl::FiniteTimeAction* move = moves.at(k);
            ASSERT_TRUE(dynamic_cast<pl::BezierTo*>(move));
            EXPECT_FLOAT_EQ(move->getDuration(), 0.5f);
            // A BezierTo starts from wherever the node is when it begins, so each move needs the
            // node on the previous anchor to be checked on its own.
            node->setPosition(from.anchor);
            move->startWithTarget(node);
            for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
                move->update(t);
                expectPoint(node->getPosition(),
                            bezier(from.anchor, from.outgoing, to.incoming, to.anchor, t));
            }
        }
    }
}

TEST_F(KXUtilsGeometry, PathMovesRunInSequenceCarryANodeThroughTheCurve) {
    auto curves = KXUtils::readBezierActionPlist("paths/four_nodes.plist", 0.5f, false);
    ASSERT_EQ(curves.size(), 2u);
    pl::Node* node = sceneNode();
    node->runAction(pl::Sequence::create(curves[0].get()));
    // The placing step takes no time and each move lasts 0.5, so after 0.25 + 0.5 = 0.75 the first
    // move is over and the second is half done.
    step(1, 0.25f);
    step(1, 0.5f);
    // Half way through the second segment.
    expectPoint(node->getPosition(),
                bezier(FOUR[1].anchor, FOUR[1].outgoing, FOUR[2].incoming, FOUR[2].anchor, 0.5f));
    // Another 1.0 makes 1.75, past the total of 1.5, so the sequence has ended and the node rests
    // on the last anchor.
    step(4, 0.25f);
    expectPoint(node->getPosition(), FOUR[3].anchor);
}

TEST_F(KXUtilsGeometry, PathListsKeepTheirMovesAlive) {
    auto curves = KXUtils::readBezierActionPlist("paths/straight.plist", 1, false);
    ASSERT_EQ(curves.size(), 1u);
    // A frame passes before counting, so what is left is the reference held by the list itself;
    // without that reference the actions would not outlive the frame.
    step();
    for (pl::FiniteTimeAction* move : curves[0]) {
        EXPECT_EQ(move->getReferenceCount(), 1u);
    }
    KXRefList<pl::FiniteTimeAction> copy = curves[0];
    EXPECT_EQ(copy.at(1)->getReferenceCount(), 2u);
    // A straight path of two nodes has two entries, a placing step and one move, and an index past
    // the end yields null.
    EXPECT_EQ(copy.at(2), nullptr);
    // Dropping the original lists gives back only their own references; the copy still keeps its
    // actions alive.
    curves.clear();
    EXPECT_EQ(copy.at(1)->getReferenceCount(), 1u);
}

TEST_F(KXUtilsGeometry, BadIndicesAreLeftOutAndCurvesWithMalformedNodesSkipped) {
    expectLog("path paths/broken.plist: curve 1 uses node 2, which is not {x,y}|{x,y}|{x,y}; curve "
              "skipped");
    expectLog("path paths/broken.plist: curve 2 names node 7 of 6; left out");
    expectLog("path paths/broken.plist: curve 3 uses node 3, which is not {x,y}|{x,y}|{x,y}; curve "
              "skipped");
    expectLog("path paths/broken.plist: curve 4 names node -1 of 6; left out");
    expectLog("path paths/broken.plist: curve 5 uses node 4, which is not {x,y}|{x,y}|{x,y}; curve "
              "skipped");
    expectLog("path paths/broken.plist: curve 6 uses node 5, which is not {x,y}|{x,y}|{x,y}; curve "
              "skipped");
    expectLog("path paths/broken.plist: curve 7 names node 9 of 6; left out");
    auto curves = KXUtils::preReadBezierPlist("paths/broken.plist");
    const KXBezierNode n0{{0, 0}, {0, 0}, {10, 0}};
    const KXBezierNode n1{{30, 0}, {20, 0}, {30, 0}};
    // An index out of range costs only that index, while a malformed node costs the whole curve.
    // Curves 1, 3, 5 and 6 are skipped, so results 0 to 3 stand for curves 0, 2, 4 and 7 of the
    // file: positions shift. Curve 7 loses its only usable entry and stays as an empty list.
    ASSERT_EQ(curves.size(), 4u);
    expectNodes(curves[0], {n0, n1});
    expectNodes(curves[1], {n1, n0});
    expectNodes(curves[2], {n0, n1});
    EXPECT_TRUE(curves[3].empty());
    // Counted before the other two readers go through the same file and write their own lines.
    EXPECT_EQ(logLinesWith("curve skipped"), 4u);
    EXPECT_EQ(logLinesWith("left out"), 3u);

    auto points = KXUtils::readBezierPonitsFromPlist("paths/broken.plist", 10, 8);
    ASSERT_EQ(points.size(), 4u);
    expectPoint(points[1].front(), n1.anchor);
    expectPoint(points[1].back(), n0.anchor);
    auto moves = KXUtils::readBezierActionPlist("paths/broken.plist", 0.2f, false);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].size(), 2u);
    EXPECT_TRUE(moves[3].empty());
}

TEST_F(KXUtilsGeometry, UnreadablePathFilesGiveNoCurves) {
    expectLog("cannot read paths/missing.plist");
    expectLog("path paths/missing.plist is not a dictionary: no curves");
    expectLog("path paths/no_curves.plist lacks \"points\" or \"curves\": no curves");
    expectLog("path paths/not_a_dictionary.plist is not a dictionary: no curves");
    expectLog("path file without a name");
    expectLog("path paths/straight.plist: the move duration is not a number");
    // The cast gives the null the same type as the string literals; a bare nullptr would keep the
    // loop's list type from being deduced.
    for (const char* file : {"paths/missing.plist", "paths/no_curves.plist",
                             "paths/not_a_dictionary.plist", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(file ? file : "null");
        EXPECT_TRUE(KXUtils::preReadBezierPlist(file).empty());
        EXPECT_TRUE(KXUtils::readBezierPonitsFromPlist(file, 10, 8).empty());
        EXPECT_TRUE(KXUtils::readBezierActionPlist(file, 0.3f, false).empty());
    }
    // The file is a good one here, so the NaN duration alone makes the result empty.
    EXPECT_TRUE(KXUtils::readBezierActionPlist("paths/straight.plist", NAN, false).empty());
}
