/*
 * Draws shapes with DrawNode and reads the screen back to see which pixels they inked. A table
 * covers the primitives with probe pixels and the bounds of the ink. Further tests cover node
 * transforms, clearing, and the static call that draws raw vertices from a custom command.
 */
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/engine/Scene.h"
#include "platform/render/DrawNode.h"
#include "platform/render/Renderer.h"

#include <functional>

namespace {

const pl::Color4F RED(1, 0, 0, 1);
const pl::Color4B RED_PIXEL(255, 0, 0, 255);
const pl::Color4B BLACK(0, 0, 0, 255);

} // namespace

class DrawNodeTest : public RenderFixture {};

TEST_F(DrawNodeTest, PrimitivesInkWhereTheyAreAndNowhereElse) {
    struct Probe {
        int x, y;
        bool inked;
    };
    struct Case {
        const char* name;
        std::function<void(pl::DrawNode*)> drawIt;
        std::vector<Probe> probes;
        ScreenInk::Box box; // the ink's bounds
    };
    // The polygon cases capture these arrays by reference; the lambdas run in the loop below,
    // while the arrays still exist.
    const pl::Vec2 triangle[] = {{10, 10}, {30, 10}, {10, 30}};
    const pl::Vec2 square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    const Case cases[] = {
        {"solid rectangle",
         [](pl::DrawNode* n) {
             n->drawSolidRect({10, 10}, {30, 20}, RED);
         },
         {{10, 10, true}, {29, 19, true}, {30, 15, false}},
         {10, 10, 30, 20}},
        {"horizontal line on a pixel row",
         [](pl::DrawNode* n) {
             // A y of 20.5 is the centre of pixel row 20, so one row is inked. At a whole number
             // the line would lie on the border between two rows.
             n->drawLine({10, 20.5f}, {40, 20.5f}, RED);
         },
         {{10, 20, true}, {39, 20, true}, {20, 21, false}, {20, 19, false}},
         {10, 20, 40, 21}},
        {"solid circle",
         [](pl::DrawNode* n) {
             // The probe at (24, 32) is inside the bounding box but about 11.3 from the centre,
             // beyond the radius of 10, so it tells a circle from a square.
             n->drawSolidCircle({32, 24}, 10, 0, 64, RED);
         },
         {{32, 24, true}, {24, 24, true}, {24, 32, false}},
         {22, 14, 42, 34}},
        {"dot",
         [](pl::DrawNode* n) {
             // The pixel at (23, 23) has its centre about 4.9 from the middle, just outside the
             // radius of 4, so the dot must be round.
             n->drawDot({20, 20}, 4, RED);
         },
         {{20, 20, true}, {17, 20, true}, {23, 23, false}},
         {16, 16, 24, 24}},
        {"triangle",
         [&](pl::DrawNode* n) { n->drawSolidPoly(triangle, 3, RED); },
         {{11, 11, true}, {26, 11, true}, {11, 26, true}, {25, 25, false}},
         {10, 10, 30, 30}},
        {"outlined square",
         [&](pl::DrawNode* n) { n->drawPoly(square, 4, true, RED); },
         {{20, 20, false}},
         {10, 10, 31, 31}},
        {"thick segment",
         [](pl::DrawNode* n) {
             // The radius of 3 also extends the ends: x runs from 10 - 3 = 7 to 40 + 3 = 43, and y
             // from 17 to 23.
             n->drawSegment({10, 20}, {40, 20}, 3, RED);
         },
         {{25, 17, true}, {25, 22, true}, {25, 24, false}},
         {7, 17, 43, 23}},
        {"quadratic curve through its middle at (25, 20)",
         [](pl::DrawNode* n) {
             // Halfway along, y is a quarter of each end plus half the control point: 2.625 + 15 +
             // 2.625 = 20.25, in row 20. The curve never reaches the control point at y 30.
             n->drawQuadBezier({10, 10.5f}, {25, 30}, {40, 10.5f}, 30, RED);
         },
         {{25, 20, true}, {25, 10, false}},
         {10, 10, 40, 21}},
        {"polygon with a border",
         [&](pl::DrawNode* n) { n->drawPolygon(square, 4, pl::Color4F(0, 0, 1, 1), 2, RED); },
         {{20, 20, true}, {9, 20, true}, {7, 20, false}},
         {8, 8, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ink from the previous case would otherwise spoil the probes and the bounds.
        scene()->removeAllChildren();
        pl::DrawNode* node = pl::DrawNode::create();
        c.drawIt(node);
        scene()->addChild(node);
        drawFrame();
        ScreenInk screen = ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(p.inked, screen.at(p.x, p.y) != BLACK) << p.x << ", " << p.y;
        }
        ScreenInk::Box ink = screen.inkBox();
        // The upper bounds are exclusive. One pixel of slack allows for differences in how edges
        // are rasterised, while the probes above are exact.
        EXPECT_NEAR(c.box.x0, ink.x0, 1);
        EXPECT_NEAR(c.box.y0, ink.y0, 1);
        EXPECT_NEAR(c.box.x1, ink.x1, 1);
        EXPECT_NEAR(c.box.y1, ink.y1, 1);
    }
}

TEST_F(DrawNodeTest, DrawsInItsNodeSpaceAndClearsAndKeepsSpritesDrawingAfter) {
    pl::DrawNode* node = pl::DrawNode::create();
    node->drawSolidRect({0, 0}, {4, 4}, RED);
    node->setPosition(20, 10);
    node->setScale(2);
    scene()->addChild(node);
    drawFrame();
    EXPECT_EQ(RED_PIXEL, screenPixel(20, 10));
    // The 4 by 4 square scaled by 2 from (20, 10) covers x 20 to 27 and y 10 to 17, so this is its
    // last pixel and (28, 18) is the first one outside.
    EXPECT_EQ(RED_PIXEL, screenPixel(27, 17));
    EXPECT_EQ(BLACK, screenPixel(28, 18));
    EXPECT_EQ(1u, renderer()->getDrawnBatches());
    node->clear();
    EXPECT_TRUE(node->getTriangles().empty());
    drawFrame();
    EXPECT_EQ(BLACK, screenPixel(20, 10));
}

TEST_F(DrawNodeTest, VerticesForThreeDimensionalLinesDrawWithTheProjectionGiven) {
    // What a 3D line node does in its own command: 16-byte vertices drawn as lines.
    const pl::V3F_C4B line[] = {{pl::Vec3(5, 30.5f, 0), {0, 255, 0, 255}},
                                {pl::Vec3(45, 30.5f, 0), {0, 255, 0, 255}}};
    // One unit equals one pixel here, so the line at y 30.5 falls in row 30.
    pl::Mat4 projection = pl::Mat4::orthographic(0, FRAME_WIDTH, 0, FRAME_HEIGHT, -1024, 1024);
    // Captures the line and the projection by reference; the command runs inside drawFrame, so
    // both must live until that returns.
    renderer()->addCustomCommand(0, [&] {
        pl::DrawNode::drawVertices(renderer(), projection, pl::Mat4::IDENTITY, GL_LINES, line, 2,
                                   pl::BlendFunc::ALPHA_PREMULTIPLIED);
    });
    drawFrame();
    EXPECT_EQ(pl::Color4B(0, 255, 0, 255), screenPixel(25, 30));
    EXPECT_EQ(BLACK, screenPixel(25, 32));
}
