/*
 * Shows a large content node through a smaller viewport and checks how it is zoomed, dragged,
 * thrown and pinched. The view puts the content in a layer of its own, and the tests follow that
 * layer's bounding box in viewport coordinates while touches are given in world coordinates. Along
 * each side runs a band of up to 50 units: dragging slows down inside it, and a release there
 * sends the content's edge back to the band's outer line. Moves take effect when a frame runs, so
 * the tests run one after touching.
 */
#include "core/views/HVMapLayer.h"

#include "platform/engine/Scene.h"
#include "platform/render/Layer.h"
#include "tests/core/views/ViewFixture.h"
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include <vector>

namespace {

// A 400 x 300 viewport whose lower-left corner is at (100, 100) in the world, over a content
// node of 1000 x 600 (cover zoom 0.5).
class MapView : public ViewFixture {
protected:
    static constexpr float W = 400;
    static constexpr float H = 300;
    // The centre of the viewport, which covers x 100 to 500 and y 100 to 400 in the world.
    const pl::Vec2 inside{300, 250};

    void SetUp() override {
        ViewFixture::SetUp();
        content = pl::Node::create();
        content->setContentSize({1000, 600});
        view = HVMapLayer::create({W, H}, content);
        ASSERT_NE(view, nullptr);
        view->setPosition(300, 250);
        scene()->addChild(view);
    }
    // Zoom 1: the content layer spans x -300..700 and y -150..450 in the viewport, bands 50.
    void zoomOne() { view->setZoomInfo(true, 1, 2, 1); }
    pl::Rect box() const { return view->getContentLayer()->getBoundingBox(); }
    // Moves the content so that its left edge lies at `minX` in the viewport.
    void placeLeftEdgeAt(float minX) {
        KXLayer* layer = view->getContentLayer();
        // Adding the difference works whatever the layer's anchor and scale are: to bring the edge
        // from -300 to -50 the layer moves by 250.
        layer->setPositionX(layer->getPositionX() + minX - box().getMinX());
    }

    pl::Node* content = nullptr;
    HVMapLayer* view = nullptr;
};

TEST_F(MapView, ShowsTheContentAtTheCoverZoomWithRoomToZoomIn) {
    // The larger of 400 / 1000 and 300 / 600, so that both sides are covered; the greatest zoom is
    // 1.5 times that.
    EXPECT_FLOAT_EQ(view->getCurZoom(), 0.5f);
    EXPECT_FLOAT_EQ(view->getMinZoom(), 0.5f);
    EXPECT_FLOAT_EQ(view->getMaxZoom(), 0.75f);
    KXLayer* layer = view->getContentLayer();
    EXPECT_FLOAT_EQ(layer->getZoomMinScale(), 0.5f);
    EXPECT_FLOAT_EQ(layer->getZoomMaxScale(), 0.75f);
    EXPECT_EQ(content->getParent(), layer);
    EXPECT_EQ(content->getLocalZOrder(), -1);
    EXPECT_EQ(content->getPosition(), pl::Vec2(500, 300));
    // At zoom 0.5 the content is 500 x 300 and centred: 100 units too wide, 50 on each side, and
    // exactly as high as the viewport. That leaves a band of 50 across and none up and down.
    EXPECT_EQ(box(), pl::Rect(-50, 0, 500, 300));
    EXPECT_FLOAT_EQ(view->getBandX(), 50);
    EXPECT_FLOAT_EQ(view->getBandY(), 0);
}

TEST_F(MapView, ContentSmallerThanTheViewportIsZoomedToCoverIt) {
    pl::Node* small = pl::Node::create();
    small->setContentSize({200, 100});
    HVMapLayer* other = HVMapLayer::create({W, H}, small);
    ASSERT_NE(other, nullptr);
    pl::Rect covered = other->getContentLayer()->getBoundingBox();
    // The larger of 400 / 200 and 300 / 100; a zoom of 2 would leave the height at 200 of 300.
    EXPECT_FLOAT_EQ(other->getCurZoom(), 3);
    EXPECT_LE(covered.getMinX(), 0);
    EXPECT_GE(covered.getMaxX(), W);
    EXPECT_LE(covered.getMinY(), 0);
    EXPECT_GE(covered.getMaxY(), H);
}

TEST_F(MapView, NoContentOrContentOfNoSizeMakesNoView) {
    expectLog("init: no content to show, or content of no size");
    EXPECT_EQ(HVMapLayer::create({W, H}, nullptr), nullptr);
    EXPECT_EQ(HVMapLayer::create({W, H}, pl::Node::create()), nullptr);
}

// The range and the zoom asked for, followed by the zoom and the bands the view must end up with.
struct ZoomCase {
    float minimum, maximum, asked;
    float current, bandX, bandY;
};

// The expected bands are half of what the zoomed content exceeds the viewport by, at most 50 and
// at least 0. At 0.6 the content is 600 x 360: half of 200 is cut to 50, half of 60 stays 30. At
// 0.43 it is 430 x 258, which gives 15 and 0.
TEST_F(MapView, ZoomIsKeptInItsRangeAndSizesTheBands) {
    const std::vector<ZoomCase> cases = {
        {1, 2, 1, 1, 50, 50},            // 1000 x 600 in 400 x 300
        {0.43f, 1, 0.43f, 0.43f, 15, 0}, // 30 units wider than the viewport
        {0.5f, 1, 0.2f, 0.5f, 50, 0},    // below the range
        {0.5f, 0.6f, 3, 0.6f, 50, 30},   // above it
    };
    for (const ZoomCase& zoom : cases) {
        view->setZoomInfo(true, zoom.minimum, zoom.maximum, zoom.asked);
        EXPECT_FLOAT_EQ(view->getCurZoom(), zoom.current) << zoom.asked;
        EXPECT_FLOAT_EQ(view->getContentLayer()->getScale(), zoom.current);
        EXPECT_NEAR(view->getBandX(), zoom.bandX, 1e-3) << zoom.asked;
        EXPECT_NEAR(view->getBandY(), zoom.bandY, 1e-3) << zoom.asked;
        EXPECT_FLOAT_EQ(view->getContentLayer()->getZoomMaxScale(), zoom.maximum);
    }
}

TEST_F(MapView, DragMovesTheContentByTheLatestMoveOfEachFrame) {
    zoomOne();
    pl::Vec2 start = view->getContentLayer()->getPosition();
    touchDown(1, inside);
    touchMove(1, inside + pl::Vec2(10, 5));
    frameNow();
    EXPECT_EQ(view->getContentLayer()->getPosition(), start + pl::Vec2(10, 5));
    touchMove(1, inside + pl::Vec2(20, 5));
    touchMove(1, inside + pl::Vec2(45, 5));
    frameNow();
    // The second frame adds 45 - 20 = 25, the last move alone, to the 10 of the first; the step
    // from 10 to 20 is lost.
    EXPECT_EQ(view->getContentLayer()->getPosition(), start + pl::Vec2(35, 5))
        << "only the later of two moves in one frame";
}

TEST_F(MapView, ATouchOutsideTheViewportIsNotTaken) {
    zoomOne();
    pl::Vec2 start = view->getContentLayer()->getPosition();
    // In viewport coordinates this is (-50, -50), where the content layer does lie at zoom 1, so
    // only the viewport's limits can refuse the touch.
    pl::Vec2 outside(50, 50); // on the content layer, beside the viewport
    touchDown(1, outside);
    touchMove(1, outside + pl::Vec2(30, 0));
    frameNow();
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->getContentLayer()->getPosition(), start);
}

TEST_F(MapView, DragSlowsDownInTheBandAndStopsAtTheViewportEdge) {
    zoomOne();
    // Minus 50 is the band's outer line, so the first move starts at full speed and the later ones
    // are inside the band. The finger travels 400 units in all while the edge has 50 to go.
    placeLeftEdgeAt(-50);
    touchDown(1, inside);
    std::vector<float> steps;
    for (int i = 1; i <= 40; ++i) {
        float before = box().getMinX();
        touchMove(1, inside + pl::Vec2(10.0f * float(i), 0));
        frameNow();
        steps.push_back(box().getMinX() - before);
        ASSERT_LE(box().getMinX(), 0) << "the content's edge never comes inside";
    }
    EXPECT_FLOAT_EQ(steps[0], 10) << "at the band's outer line the drag follows the finger";
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_LE(steps[i], steps[i - 1]) << "slower and slower in the band, step " << i;
    }
    EXPECT_LT(steps.back(), 1);
}

TEST_F(MapView, ReleasedInTheBandTheContentSpringsBackToTheBandsOuterLine) {
    zoomOne();
    // 20 units inside the band, far enough for a glide back instead of a jump.
    placeLeftEdgeAt(-30);
    touchDown(1, inside);
    touchUp(1, inside);
    EXPECT_FALSE(view->getContentLayer()->isEnabled()) << "no new touch while it springs back";
    // Still on its way after 0.15 s and settled after 0.35 s; the layer takes touches again only
    // then.
    stepSeconds(0.15f);
    EXPECT_GT(box().getMinX(), -50);
    stepSeconds(0.2f);
    EXPECT_NEAR(box().getMinX(), -50, 1e-3);
    EXPECT_TRUE(view->getContentLayer()->isEnabled());
}

TEST_F(MapView, ReleasedWithinOneUnitTheContentIsPutBackAtOnce) {
    zoomOne();
    // Half a unit off the line: the content is set right without an action, so no glide is left
    // running.
    placeLeftEdgeAt(-49.5f);
    touchDown(1, inside);
    touchUp(1, inside);
    EXPECT_NEAR(box().getMinX(), -50, 1e-3);
    EXPECT_EQ(view->getContentLayer()->getNumberOfRunningActions(), 0u);
}

TEST_F(MapView, AQuickSwipeThrowsTheContentFurther) {
    zoomOne();
    pl::Vec2 start = view->getContentLayer()->getPosition();
    // 60 units in 100 ms throw the content another 120. It has gone 60 of them after 0.15 s, so
    // the throw takes about 0.3 s at even speed. The right edge goes from 700 to 520 and stays
    // clear of the line at 450, which would cut the throw short.
    swipe(inside, {-60, 0}, 2, 100);
    pl::Vec2 released = view->getContentLayer()->getPosition();
    EXPECT_EQ(released, start + pl::Vec2(-60, 0));
    stepSeconds(0.15f);
    EXPECT_NEAR(view->getContentLayer()->getPositionX(), released.x - 60, 1.5f) << "linear";
    stepSeconds(0.2f);
    EXPECT_NEAR(view->getContentLayer()->getPositionX(), released.x - 120, 1e-3);
    EXPECT_TRUE(view->getContentLayer()->isEnabled());
}

TEST_F(MapView, AFlingStopsWhereTheContentsBandWouldShow) {
    zoomOne();
    // The right edge starts 40 units beyond the band's outer line: 490 in a 400 viewport.
    placeLeftEdgeAt(490 - 1000);
    // The swipe itself brings the right edge from 490 to 460, which leaves the throw 10 units
    // before the line at 450.
    swipe(inside, {-30, 0}, 2, 60);
    stepSeconds(0.4f);
    EXPECT_NEAR(box().getMaxX(), W + 50, 1e-3);
}

TEST_F(MapView, ASlowSwipeIsNoFling) {
    zoomOne();
    pl::Vec2 start = view->getContentLayer()->getPosition();
    // The same 60 units as in the quick swipe, but over 300 ms.
    swipe(inside, {-60, 0}, 2, 300);
    stepSeconds(0.4f);
    EXPECT_EQ(view->getContentLayer()->getPosition(), start + pl::Vec2(-60, 0));
}

TEST_F(MapView, PinchZoomsWithinTheRange) {
    KXLayer* layer = view->getContentLayer();
    touchDown(1, {250, 250});
    touchDown(2, {350, 250});
    // The fingers go from 100 to 500 units apart, which would be five times the zoom of 0.5
    // without the upper limit.
    for (int i = 1; i <= 20; ++i) {
        touchMove(2, {350.0f + 20 * float(i), 250});
        frameNow();
    }
    EXPECT_FLOAT_EQ(layer->getScale(), 0.75f) << "stops at 1.5 times the cover zoom";
    // The way back ends at x 250 with both fingers on one point; a distance of 0 must still leave
    // the smallest zoom.
    for (int i = 19; i >= -5; --i) {
        touchMove(2, {350.0f + 20 * float(i), 250});
        frameNow();
    }
    EXPECT_FLOAT_EQ(layer->getScale(), 0.5f);
    touchUp(2, {250, 250});
    touchUp(1, {250, 250});
}

using MapViewOnScreen = RenderFixture;

TEST_F(MapViewOnScreen, ShowsTheContentOnlyInsideTheViewport) {
    // A layer places itself by its corner; the view centres it all the same.
    pl::LayerColor* content = pl::LayerColor::create({255, 0, 0, 255}, 100, 100);
    HVMapLayer* view = HVMapLayer::create({20, 16}, content);
    ASSERT_NE(view, nullptr);
    // The cover zoom of this content would be 0.2. At zoom 1 it reaches well past the viewport on
    // every side, so the clipping has something to cut off.
    view->setZoomInfo(true, 1, 2, 1);
    view->setPosition(32, 24);
    scene()->addChild(view);
    drawFrame();
    ScreenInk::Box shown = ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT).inkBox();
    // The centre (32, 24) less half of 20 x 16 gives the corner (22, 16).
    EXPECT_EQ(shown.x0, 22);
    EXPECT_EQ(shown.y0, 16);
    EXPECT_EQ(shown.width(), 20);
    EXPECT_EQ(shown.height(), 16);
    EXPECT_TRUE(colorNear(screenPixel(22, 16), {255, 0, 0, 255}));
}

} // namespace
