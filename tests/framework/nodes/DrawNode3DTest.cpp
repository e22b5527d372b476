/*
 * Checks how DrawNode3D collects line vertices, grows its storage and brings the lines to the
 * screen. The tests draw lines or a cube, then read back the vertices, the renderer's counters or
 * a captured picture. addScreenLine gives the picture tests a node that has been through one frame
 * and is no longer dirty, so a later change of that flag comes from the call under test.
 */
#include "framework/nodes/DrawNode3D.h"
#include "tests/framework/nodes/KXSprite3DFixture.h"

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/render/Bounds3D.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

#include <memory>

namespace {

const pl::Color4F GREEN(0, 1, 0, 1);

pl::EventDispatcher& dispatcher() {
    return *pl::Director::getInstance().getEventDispatcher();
}

// Whether some pixel of the screen column `x` between rows `top` and `bottom` (top row 0) is
// green.
bool greenInColumn(int x, int top, int bottom) {
    // The deleter gives back the image's reference on both ways out, the early return included. A
    // null capture skips the loop and counts as not green.
    std::unique_ptr<pl::Image, void (*)(pl::Image*)> screen(pl::RenderSystem::captureScreen(),
                                                            [](pl::Image* i) { i->release(); });
    for (int y = top; screen && y <= bottom; ++y) {
        pl::Color4B p = screen->getPixel(x, y);
        if (p.g > 200 && p.r < 50 && p.b < 50) {
            return true;
        }
    }
    return false;
}

} // namespace

class DrawNode3DTest : public KXSprite3DFixture {
protected:
    // A line node in the running scene with one green line across the screen at row 49 from
    // the top, drawn once.
    DrawNode3D* addScreenLine() {
        DrawNode3D* lines = DrawNode3D::create();
        if (lines) {
            // Height 50.5 is the middle of a pixel row, not the border of two. On a screen 100
            // high, row 50 from the bottom is row 99 - 50 = 49 from the top.
            lines->drawLine({0, 50.5f, 0}, {100, 50.5f, 0}, GREEN);
            scene()->addChild(lines);
            step();
        }
        return lines;
    }
};

TEST_F(DrawNode3DTest, InitMakesABufferForTheFirstVerticesWithPremultipliedBlend) {
    DrawNode3D* lines = DrawNode3D::create();
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(DrawNode3D::INITIAL_CAPACITY, lines->getVertexCapacity());
    EXPECT_EQ(0, lines->getVertexCount());
    EXPECT_TRUE(lines->isDirty());
    EXPECT_EQ(pl::BlendFunc::ALPHA_PREMULTIPLIED, lines->getBlendFunc());
    EXPECT_EQ(0u, lines->getVertexArray());
    ASSERT_NE(0u, lines->getVertexBuffer());
    // glIsBuffer is true only for a name that has been bound, so a name merely generated would not
    // pass.
    EXPECT_EQ(GL_TRUE, glIsBuffer(lines->getVertexBuffer()));
}

TEST_F(DrawNode3DTest, CapacityDoublesOrGrowsByTheRequest) {
    DrawNode3D* lines = DrawNode3D::create();
    ASSERT_NE(nullptr, lines);
    // A line takes two vertices, so 256 lines fill the first 512 places exactly and storage must
    // not have grown yet.
    for (int i = 0; i < DrawNode3D::INITIAL_CAPACITY / 2; ++i) {
        lines->drawLine({0, 0, 0}, {1, float(i), 0}, GREEN);
    }
    EXPECT_EQ(512, lines->getVertexCapacity());
    lines->drawLine({0, 0, 0}, {2, 2, 2}, GREEN);
    EXPECT_EQ(1024, lines->getVertexCapacity());
    EXPECT_EQ(514, lines->getVertexCount());
    EXPECT_EQ(255.f, lines->getVertices()[511].vertices.y);
    EXPECT_EQ(2.f, lines->getVertices()[513].vertices.z);

    // The argument counts vertices to be added, not a total: 514 + 510 = 1024 still fits, and zero
    // or a negative count changes nothing.
    lines->ensureCapacity(0);
    lines->ensureCapacity(-7);
    lines->ensureCapacity(510);
    EXPECT_EQ(1024, lines->getVertexCapacity());
    // 514 + 2000 = 2514 does not fit. Growth is by the larger of the present capacity and the
    // request: 1024 + 2000 = 3024.
    lines->ensureCapacity(2000);
    EXPECT_EQ(3024, lines->getVertexCapacity());
}

TEST_F(DrawNode3DTest, CubeIsTwelveLinesInTheBoxEdgeOrderAndClearEmptiesIt) {
    DrawNode3D* lines = DrawNode3D::create();
    ASSERT_NE(nullptr, lines);
    pl::Vec3 corners[8];
    pl::AABB({0, 0, 0}, {1, 2, 3}).getCorners(corners);
    lines->drawCube(corners, pl::Color4F(1, 0.5f, 0, 1));
    ASSERT_EQ(24, lines->getVertexCount());
    // Four edges of one face, four of the opposite one, then the four joining them, which pair
    // corners whose numbers add up to 7.
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        for (int end = 0; end < 2; ++end) {
            const pl::Vec3& v = lines->getVertices()[2 * i + end].vertices;
            const pl::Vec3& c = corners[edges[i][end]];
            EXPECT_TRUE(v.x == c.x && v.y == c.y && v.z == c.z);
        }
    }
    // The half channel is 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(pl::Color4B(255, 128, 0, 255), lines->getVertices()[23].colors);
    lines->drawCube(nullptr, GREEN);
    EXPECT_EQ(24, lines->getVertexCount());

    lines->clear();
    EXPECT_EQ(0, lines->getVertexCount());
    EXPECT_TRUE(lines->isDirty());
}

TEST_F(DrawNode3DTest, LinesAreDrawnOnTheScreenInOneCountedDraw) {
    DrawNode3D* lines = addScreenLine();
    ASSERT_NE(nullptr, lines);
    EXPECT_FALSE(lines->isDirty());
    EXPECT_EQ(1u, pl::RenderSystem::getRenderer()->getDrawnBatches());
    EXPECT_EQ(2u, pl::RenderSystem::getRenderer()->getDrawnVertices());
    EXPECT_TRUE(greenInColumn(30, 48, 51));
    EXPECT_FALSE(greenInColumn(30, 0, 40));

    lines->clear();
    step();
    EXPECT_EQ(0u, pl::RenderSystem::getRenderer()->getDrawnBatches());
    EXPECT_FALSE(greenInColumn(30, 0, 99));
}

TEST_F(DrawNode3DTest, ComingToTheForegroundRemakesTheBufferWithOneListener) {
    DrawNode3D* lines = addScreenLine();
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(1u, dispatcher().getListenersForTarget(lines).size());

    // Two events in a row show that remaking the buffer leaves no second listener behind. The
    // vertices stay in memory, and the dirty flag makes the next frame upload them again.
    dispatcher().dispatchCustomEvent(DrawNode3D::FOREGROUND_EVENT);
    dispatcher().dispatchCustomEvent(DrawNode3D::FOREGROUND_EVENT);
    EXPECT_EQ(1u, dispatcher().getListenersForTarget(lines).size());
    EXPECT_TRUE(lines->isDirty());
    EXPECT_EQ(GL_TRUE, glIsBuffer(lines->getVertexBuffer()));
    EXPECT_EQ(2, lines->getVertexCount());
    step();
    EXPECT_TRUE(greenInColumn(30, 48, 51));
}
