/*
 * Checks the geometric predicates of HVUtils against tables of hand-worked cases: segment against
 * segment, node against node, and a point against an image's alpha. The tests need no scene or GL
 * fixture, since the nodes hang under a bare root and the image is built from bytes in memory. The
 * symmetric predicates are asked in both orders, so an answer that depends on which argument comes
 * first fails.
 */
#include "core/helpers/HVUtils.h"
#include "platform/engine/Node.h"
#include "platform/render/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SegmentCase {
    const char* name;
    pl::Vec2 a, b, c, d;
    bool meet;
};

TEST(HVUtilsGeometry, SegmentsMeetWhenTheyCrossOrTouch) {
    // The last row defeats a test by bounding boxes alone: (6,0)-(10,3) lies within the box of the
    // diagonal but wholly below the line y = x. The collinear rows need a range check besides the
    // cross products, which are zero for both of them.
    const std::vector<SegmentCase> cases = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"shared end", {0, 0}, {5, 5}, {5, 5}, {10, 0}, true},
        {"end on the other", {0, 0}, {10, 0}, {5, 0}, {5, 5}, true},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true},
        {"collinear apart", {0, 0}, {4, 0}, {5, 0}, {9, 0}, false},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        {"near miss", {0, 0}, {10, 0}, {5, 0.1f}, {5, 5}, false},
        {"boxes overlap, no meeting", {0, 0}, {10, 10}, {6, 0}, {10, 3}, false},
    };
    for (const SegmentCase& test : cases) {
        EXPECT_EQ(HVUtils::isSegmentIntersect(test.a, test.b, test.c, test.d), test.meet)
            << test.name;
        EXPECT_EQ(HVUtils::isSegmentIntersect(test.c, test.d, test.a, test.b), test.meet)
            << test.name << ", swapped";
    }
}

struct Placed {
    pl::Vec2 position;
    pl::Size size;
    float rotation = 0;
    pl::Vec2 anchor = pl::Vec2::ZERO;
};

struct OverlapCase {
    const char* name;
    Placed a, b;
    bool overlap;
};

pl::Node* place(pl::Node* parent, const Placed& placed) {
    pl::Node* node = pl::Node::create();
    node->setContentSize(placed.size);
    node->setAnchorPoint(placed.anchor);
    node->setPosition(placed.position);
    node->setRotation(placed.rotation);
    parent->addChild(node);
    return node;
}

TEST(HVUtilsGeometry, NodesIntersectWithEveryTransformApplied) {
    const pl::Vec2 centred(0.5f, 0.5f);
    // The centred square of side 4 spans 9.5 to 13.5 and so covers the corner (10,10). Turned by
    // 45 degrees, its nearest side is 2 from its centre while the corner is 1.5 * sqrt(2) = 2.12
    // away, so the two part. Their upright bounding boxes would still overlap, as the turned one
    // starts at 11.5 - 2.83 = 8.67.
    const std::vector<OverlapCase> cases = {
        {"overlapping corners", {{0, 0}, {10, 10}}, {{5, 5}, {10, 10}}, true},
        {"apart", {{0, 0}, {10, 10}}, {{20, 20}, {10, 10}}, false},
        {"b inside a", {{0, 0}, {100, 100}}, {{10, 10}, {5, 5}}, true},
        {"a inside b", {{10, 10}, {5, 5}}, {{0, 0}, {100, 100}}, true},
        {"square near the corner", {{11.5f, 11.5f}, {4, 4}, 0, centred}, {{0, 0}, {10, 10}}, true},
        {"same square turned away",
         {{11.5f, 11.5f}, {4, 4}, 45, centred},
         {{0, 0}, {10, 10}},
         false},
    };
    for (const OverlapCase& test : cases) {
        pl::Node* root = pl::Node::create();
        pl::Node* a = place(root, test.a);
        pl::Node* b = place(root, test.b);
        EXPECT_EQ(HVUtils::isNodeIntersectsAnotherNode(a, b), test.overlap) << test.name;
        EXPECT_EQ(HVUtils::isNodeIntersectsAnotherNode(b, a), test.overlap) << test.name << ", b a";
    }
}

TEST(HVUtilsGeometry, NestedScalesCountForTheOverlap) {
    pl::Node* root = pl::Node::create();
    pl::Node* scaled = place(root, {{0, 0}, {1, 1}});
    pl::Node* a = place(scaled, {{0, 0}, {10, 10}});
    pl::Node* b = place(root, {{15, 15}, {3, 3}});
    EXPECT_FALSE(HVUtils::isNodeIntersectsAnotherNode(a, b));
    // At scale 1 node a ends at 10, short of b's start at 15; the parent's scale of 2 takes it to
    // 20.
    scaled->setScale(2);
    EXPECT_TRUE(HVUtils::isNodeIntersectsAnotherNode(a, b));
    EXPECT_FALSE(HVUtils::isNodeIntersectsAnotherNode(a, nullptr));
}

struct PixelCase {
    pl::Vec2 point;
    bool transparent;
};

TEST(HVUtilsGeometry, TransparencyReadsAlphaWithYUpAndCountsOutsideAsTransparent) {
    // 4 x 4, rows top first: the top-left pixel alpha 5, the one right of it alpha 4, the rest 0.
    std::vector<unsigned char> rgba(4 * 4 * 4, 0);
    // Four bytes a pixel with alpha last, so index 3 is the first pixel's alpha and 7 the
    // second's. The values sit on both sides of the limit: 4 still counts as transparent, 5 does
    // not.
    rgba[3] = 5;
    rgba[7] = 4;
    auto* image = new pl::Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), 4, 4, false));
    // Points lying exactly on a border count as outside: (0,3.5) and (0.5,4) touch the pixel of
    // alpha 5 and are still transparent.
    const std::vector<PixelCase> cases = {
        {{0.5f, 3.5f}, false}, {{1.5f, 3.5f}, true}, {{0.5f, 0.5f}, true}, {{0, 3.5f}, true},
        {{4, 3.5f}, true},     {{0.5f, 4}, true},    {{0.5f, 0}, true},
    };
    for (const PixelCase& test : cases) {
        EXPECT_EQ(HVUtils::isPointTransparentInImage(test.point, image), test.transparent)
            << test.point.x << "," << test.point.y;
    }
    EXPECT_TRUE(HVUtils::isPointTransparentInImage({1, 1}, nullptr));
    image->release();
}

} // namespace
