/*
 * Wipes a cover picture by strokes, by single points and all at once, and checks both the pixels
 * left and the answer to whether enough is gone. The eraser layer takes the hidden cover's place
 * in the scene and keeps the picture on a canvas, where cells count as long as their centre is
 * opaque. Touches and erase points are given in scene coordinates, canvas pixels in the layer's
 * own, and `LOWER_LEFT` is the offset between the two.
 */
#include "core/views/HVEraserLayer.h"

#include "framework/nodes/KXSprite.h"
#include "framework/paint/KXCanvas.h"
#include "platform/base/Clock.h"
#include "platform/engine/Scene.h"
#include "tests/core/views/PaintLayerFixture.h"

#include <vector>

namespace {

// The 40 x 40 cover centred at (32, 24), with 10 x 10 cells: of the sixteen cells only the
// four whose centres lie on the opaque middle count.
const pl::Vec2 COVER_AT(32, 24);
// `COVER_AT` less half of 40 x 40: (32 - 20, 24 - 20). Added to a point of the layer's space it
// gives the scene point.
const pl::Vec2 LOWER_LEFT(12, 4);

class HVEraserLayerTest : public PaintLayerFixture {
protected:
    void SetUp() override {
        PaintLayerFixture::SetUp();
        cover = KXSprite::spriteWithFile("bordered_cover.png");
        ASSERT_NE(cover, nullptr);
        cover->setPosition(COVER_AT);
        scene()->addChild(cover, 5);
        // Made after the cover has its position, parent and z order, because the eraser takes its
        // own place from them.
        eraser = HVEraserLayer::create(cover, {10, 10});
        ASSERT_NE(eraser, nullptr);
    }
    // The canvas picture at a point of the layer's space.
    pl::Color4B picture(const pl::Vec2& at) const {
        return pixelAt(eraser->getCanvas()->getRender(), at);
    }
    // A stroke along the row of cell centres at layer y = 15, over the two lower cells.
    void eraseLowerRow() {
        // From x 8 to 32 the stroke passes the centres (15, 15) and (25, 15) and leaves the upper
        // two at y 25 alone.
        Finger finger = fingerAt(LOWER_LEFT + pl::Vec2(8, 15));
        eraser->eraseTouchBegin(finger.event.get(), {0, 0});
        eraser->eraseTouchMove(finger.moveTo(LOWER_LEFT + pl::Vec2(32, 15)));
        eraser->eraseTouchEnd(finger.event.get());
    }

    KXSprite* cover = nullptr;
    HVEraserLayer* eraser = nullptr;
};

TEST_F(HVEraserLayerTest, TakesTheCoverPlaceAndCountsOnlyTheCellsOverThePicture) {
    EXPECT_EQ(eraser->getParent(), scene());
    // One above the cover's 5.
    EXPECT_EQ(eraser->getLocalZOrder(), 6);
    EXPECT_EQ(eraser->getPosition(), COVER_AT);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(eraser->getCellTotal(), 4);
    EXPECT_TRUE(colorNear(picture({20, 20}), RED));
    EXPECT_TRUE(colorNear(picture({5, 5}), CLEAR));
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(32, 24), RED)) << "the picture shows in the cover's place";
}

TEST_F(HVEraserLayerTest, StrokesEraseThePictureAndTheRatioSaysWhenEnoughIsGone) {
    struct Case {
        float ratio;
        bool before;
        bool after;
    };
    // Four cells: limit = int((1 - ratio) * 4) cells may keep an opaque centre.
    const std::vector<Case> cases = {
        {1.0f, false, false}, {0.75f, false, false}, {0.5f, false, true}, {0.0f, true, true}};
    // All four centres are opaque, so just ratio 0 with its limit of 4 is met. The stroke leaves
    // two, which also meets ratio 0.5 with limit 2, while 0.75 allows one and 1.0 none.
    for (const Case& c : cases) {
        EXPECT_EQ(eraser->isEraseFinish(0, c.ratio), c.before) << "ratio " << c.ratio;
    }
    eraseLowerRow();
    EXPECT_TRUE(colorNear(picture({15, 15}), CLEAR));
    EXPECT_TRUE(colorNear(picture({25, 25}), RED));
    for (const Case& c : cases) {
        EXPECT_EQ(eraser->isEraseFinish(0, c.ratio), c.after) << "ratio " << c.ratio;
    }
    EXPECT_EQ(eraser->getCellCount(), 2) << "the border cells and the erased ones are dropped";
}

TEST_F(HVEraserLayerTest, ACheckWithinTheIntervalAnswersFalseWithoutLooking) {
    // With everything erased a real look would answer true, so the false below can come only from
    // the interval.
    eraser->eraseAll();
    EXPECT_TRUE(eraser->isEraseFinish(500, 1.0f));
    pl::Clock::advance(300 * 1000);
    EXPECT_FALSE(eraser->isEraseFinish(500, 1.0f));
    // The clock counts microseconds, so 550 ms have now passed since the first check. The refused
    // check at 300 ms must not restart the interval, or only 250 ms would count and the answer
    // would be false again.
    pl::Clock::advance(250 * 1000);
    EXPECT_TRUE(eraser->isEraseFinish(500, 1.0f));
}

TEST_F(HVEraserLayerTest, EraseAllClearsThePictureAndFinishesAtOnce) {
    EXPECT_FALSE(eraser->isEraseFinish(0, 1.0f));
    eraser->eraseAll();
    // The count is already 0 before any finish check has gone through the cells.
    EXPECT_EQ(eraser->getCellCount(), 0);
    EXPECT_TRUE(eraser->isEraseFinish(0, 1.0f));
    EXPECT_TRUE(colorNear(picture({20, 20}), CLEAR));
}

TEST_F(HVEraserLayerTest, ErasePointStampsOnceWhereThePictureIsOpaque) {
    const pl::Vec2 middle = LOWER_LEFT + pl::Vec2(20, 20);
    EXPECT_TRUE(eraser->erasePoint(middle));
    EXPECT_TRUE(colorNear(picture({20, 20}), CLEAR));
    EXPECT_FALSE(eraser->erasePoint(middle)) << "the same place again";
    EXPECT_FALSE(eraser->erasePoint(LOWER_LEFT + pl::Vec2(35, 35)))
        << "far enough, but on the transparent border";
    // (26, 29) is still within the opaque middle, which ends at 30, and about 10.8 units from the
    // stamp at (20, 20).
    EXPECT_TRUE(eraser->erasePoint(LOWER_LEFT + pl::Vec2(26, 29)));
}

TEST_F(HVEraserLayerTest, ACoverWithoutSizeMakesNoLayer) {
    expectLog("HVEraserLayer: no cover picture or no cell size");
    pl::Node* empty = pl::Node::create();
    EXPECT_EQ(HVEraserLayer::create(empty, {10, 10}), nullptr);
    // One zero side is enough to refuse a cell size.
    EXPECT_EQ(HVEraserLayer::create(cover, {0, 10}), nullptr);
}

} // namespace
