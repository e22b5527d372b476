/*
 * Tests clipping in its two stages: cutting a polygon into triangles, and cutting drawn triangles
 * against it. Results are compared mainly by area, which doesn't depend on how a shape happens to
 * be split. The second test also walks through the calls a renderer makes in draw order: begin()
 * at the clipping slot, clipTriangles() for what is drawn, and slotDone() after each slot until
 * the end slot stops the clipping.
 */
#include "platform/skeleton/SkeletonClipping.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pl;
using skeletontest::ReadText;

namespace {

// Half the cross product of two sides, positive when the corners run anticlockwise: (0, 0), (10,
// 0), (0, 10) gives 10 * 10 / 2 = 50.
float area(const SkeletonClipping::Triangle& t) {
    return ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x)) / 2;
}

float totalArea(const std::vector<SkeletonClipping::Triangle>& triangles) {
    float sum = 0;
    for (const auto& triangle : triangles) {
        EXPECT_GT(area(triangle), 0) << "anticlockwise";
        sum += area(triangle);
    }
    return sum;
}

// The area of the clipped triangles.
float clippedArea(const SkeletonClipping& clipper) {
    // Indices count vertices while the array holds x and y in turn, hence the doubling. The
    // absolute value is taken because the winding of the clipped triangles isn't part of this
    // check. An empty result gives 0.
    const auto& v = clipper.getClippedVertices();
    const auto& t = clipper.getClippedTriangles();
    float sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        size_t a = t[i] * 2u, b = t[i + 1] * 2u, c = t[i + 2] * 2u;
        sum += std::fabs((v[b] - v[a]) * (v[c + 1] - v[a + 1]) -
                         (v[b + 1] - v[a + 1]) * (v[c] - v[a])) /
               2;
    }
    return sum;
}

} // namespace

TEST(SkeletonClipping, PolygonsOfEitherWindingAreCutIntoAnticlockwiseTriangles) {
    struct Case {
        const char* what;
        std::vector<float> polygon;
        size_t triangles;
        float area;
    } cases[] = {
        {"an L, concave", {0, 0, 20, 0, 20, 5, 5, 5, 5, 20, 0, 20}, 4, 175},
        {"a clockwise square", {0, 0, 0, 10, 10, 10, 10, 0}, 2, 100},
        {"a corner on a straight side and a repeated one",
         {0, 0, 5, 0, 10, 0, 10, 10, 10, 10},
         1,
         50},
        {"two corners", {0, 0, 10, 0}, 0, 0},
        {"a line", {0, 0, 5, 5, 10, 10}, 0, 0},
    };
    // The L has six corners and so four triangles, with 20 * 5 + 5 * 15 = 175 in area. In the
    // third case the straight and the repeated corner drop out, leaving a single triangle of 10 *
    // 10 / 2. Shapes without area give no triangles at all.
    for (const Case& c : cases) {
        auto triangles = SkeletonClipping::triangulate(c.polygon);
        EXPECT_EQ(triangles.size(), c.triangles) << c.what;
        EXPECT_NEAR(totalArea(triangles), c.area, 1e-3) << c.what;
    }
}

// The mask clips the slot after it to the L; the last slot is past its end.
TEST(SkeletonClipping, ClipsTheSlotsUpToTheEndSlotAndCutsTextureCoordinatesAlong) {
    ReadText read(R"({"bones":[{"name":"root"}],
        "slots":[{"name":"mask","bone":"root","attachment":"mask"},
                 {"name":"inside","bone":"root"},{"name":"after","bone":"root"}],
        "skins":{"default":{"mask":{"mask":{"type":"clipping","end":"inside","vertexCount":6,
            "vertices":[0,0, 20,0, 20,5, 5,5, 5,20, 0,20]}}}}})");
    ASSERT_TRUE(read.data) << read.error;
    Skeleton skeleton(*read.data);
    skeleton.updateWorldTransform();
    const auto& drawOrder = skeleton.getDrawOrder();
    SkeletonClipping clipper;
    clipper.begin(*drawOrder[0],
                  static_cast<const ClippingAttachment&>(*drawOrder[0]->getAttachment()));
    // The clipping slot is itself reported as done and must not end the clipping it has just
    // begun.
    clipper.slotDone(*drawOrder[0]);
    ASSERT_TRUE(clipper.isClipping());

    // A square from (-10, -10) to (10, 10), its texture coordinates (x + 10) / 20, (y + 10) / 20.
    std::vector<float> square = {-10, -10, -10, 10, 10, 10, 10, -10};
    std::vector<float> uvs = {0, 0, 0, 1, 1, 1, 1, 0};
    clipper.clipTriangles(square, &uvs, RegionAttachment::QUAD_TRIANGLES, 6);
    // Within the square the L keeps 10 * 5 below and 5 * 5 above, 75 in all.
    EXPECT_NEAR(clippedArea(clipper), 75, 1e-3) << "the L's part within the square";
    const auto& v = clipper.getClippedVertices();
    const auto& uv = clipper.getClippedUVs();
    ASSERT_EQ(v.size(), uv.size());
    // Corners made by the cut need interpolated texture coordinates, so each one is held to the
    // formula the square started with.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        EXPECT_GE(v[i], -1e-4f);
        EXPECT_LE(v[i], 10 + 1e-4f);
        EXPECT_NEAR(uv[i], (v[i] + 10) / 20, 1e-5);
        EXPECT_NEAR(uv[i + 1], (v[i + 1] + 10) / 20, 1e-5);
    }

    clipper.slotDone(*drawOrder[1]);
    EXPECT_FALSE(clipper.isClipping()) << "the end slot ends it";
}
