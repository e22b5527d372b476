/*
 * Paints on real canvases and compares the pixels read back with computed ones. A test usually
 * takes a canvas from canvasOf, gives it a pen with penOf, draws by injected touches, by stroke or
 * by direct draw calls, and reads the result through picture. Pictures are indexed with the bottom
 * row first, like canvas coordinates, while getCanvasImageNew returns the top row first, so tests
 * that use it flip y. A pixel's centre lies at a half coordinate, which is why one-pixel stamps
 * are placed at points such as 10.5.
 */
#include "framework/paint/KXCanvas.h"
#include "framework/paint/KXGraphics.h"
#include "framework/paint/KXPen.h"
#include "framework/paint/KXPenDouble.h"
#include "tests/framework/paint/PaintFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// An unpainted pixel reads as zero in its four channels, alpha included, so CLEAR differs from
// opaque black.
const pl::Color4B CLEAR(0, 0, 0, 0);
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);
const pl::Color4B WHITE(255, 255, 255, 255);

// The list owns its points through unique_ptr, so each one is copied to the heap.
KXPointList pointList(const std::vector<pl::Vec2>& points) {
    KXPointList list;
    for (const pl::Vec2& p : points) {
        list.push_back(std::make_unique<pl::Vec2>(p));
    }
    return list;
}

// Copies the points out, since comparing the lists themselves would compare addresses instead of
// coordinates.
std::vector<pl::Vec2> values(const KXPointList& list) {
    std::vector<pl::Vec2> out;
    for (const auto& p : list) {
        out.push_back(*p);
    }
    return out;
}

} // namespace

class KXCanvasTest : public PaintFixture {
protected:
    // EXPECT is used because a gtest ASSERT needs a function returning void. The canvas joins the
    // scene here, before a test injects touches.
    KXCanvas* canvasOf(int width, int height) {
        KXCanvas* canvas = KXCanvas::create(float(width), float(height));
        EXPECT_NE(nullptr, canvas);
        scene()->addChild(canvas);
        return canvas;
    }
    // The pen is returned after the canvas has it, so a test can still change its mode or step;
    // later strokes follow the change.
    static KXPen* penOf(KXCanvas* canvas, const char* file, const pl::Color3B& colour) {
        KXPen* pen = KXPen::create(file);
        pen->setPenColor(colour);
        canvas->setPen(pen);
        return pen;
    }
    // The picture bottom row first, as the texture holds it.
    static ImagePtr picture(KXCanvas* canvas) {
        ImagePtr image(new pl::Image());
        const pl::Size size = canvas->getCanvasSize();
        // Four bytes a pixel. The image has to have the canvas's size beforehand, because
        // readCanvasImage refuses one of another size.
        std::vector<unsigned char> zero(std::size_t(size.width * size.height * 4));
        image->initWithRawData(zero.data(), int(size.width), int(size.height));
        EXPECT_TRUE(canvas->readCanvasImage(image.get()));
        return image;
    }
    // Every pixel (bottom row first) against the expectation.
    static void expectPixels(const pl::Image& image,
                             const std::function<pl::Color4B(int, int)>& expected) {
        int wrong = 0;
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) {
                // The count goes up on a mismatch alone, and the first four are printed; the total
                // is checked after the loops, so a wholly wrong picture does not flood the output.
                if (image.getPixel(x, y) != expected(x, y) && ++wrong < 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << image.getPixel(x, y)
                                  << ", expected " << expected(x, y);
                }
            }
        }
        EXPECT_EQ(0, wrong);
    }
    // A solid square drawn into the picture, centred on the point.
    static void square(KXCanvas* canvas, const pl::Vec2& centre, int side,
                       const pl::Color4B& colour) {
        // With side 2 and centre (3, 7) the square covers x 2 to 3 and y 6 to 7.
        canvas->drawSprite(pl::Sprite::createWithTexture(solidTexture(side, side, colour)), centre);
    }
    static void stroke(KXCanvas* canvas, const std::vector<pl::Vec2>& points) {
        // Calls the canvas's touch handlers directly, so the stroke does not depend on
        // setTouchDrawEnabled. `points` must not be empty, as its first entry is the touch down;
        // the touch ends where the last move left it.
        pl::Touch touch(1, points.front());
        canvas->doTouchBegan(&touch);
        for (std::size_t i = 1; i < points.size(); ++i) {
            touch.moveTo(points[i]);
            canvas->doTouchMoved(&touch);
        }
        canvas->doTouchEnded(&touch);
    }
};

TEST_F(KXCanvasTest, RendersSitAtTheCentreInIntegerHalves) {
    KXCanvas* canvas = canvasOf(101, 51);
    pl::RenderTexture* render = canvas->getRender();
    ASSERT_NE(nullptr, render);
    // Integer division: 101 / 2 is 50 and 51 / 2 is 25, not 50.5 and 25.5.
    EXPECT_EQ(pl::Vec2(50, 25), render->getPosition());
    EXPECT_EQ(pl::Vec2(0.5f, 0.5f), render->getAnchorPoint());
    EXPECT_EQ(101, render->getPixelsWide());
    EXPECT_EQ(pl::Size(101, 51), canvas->getContentSize());
    EXPECT_EQ(render->getSprite(), canvas->getCanvasSprite());
    canvas->setCanvasSize(101, 51);
    EXPECT_EQ(render, canvas->getRender()) << "the same size rebuilds nothing";
}

TEST_F(KXCanvasTest, InjectedTouchesPaintAStroke) {
    KXCanvas* canvas = canvasOf(FRAME_WIDTH, FRAME_HEIGHT);
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setTouchDrawEnabled(true, false, false, false);
    std::vector<std::string> calls;
    canvas->setOnTouchDrawBegan([&](KXCanvas*, pl::Touch*) { calls.push_back("began"); });
    canvas->setOnTouchDrawBeganAfter([&](KXCanvas*, pl::Touch*) { calls.push_back("after"); });
    canvas->setOnTouchDrawing([&](KXCanvas*, pl::Touch*) { calls.push_back("drawing"); });
    // The end callback runs while the stroke still counts as drawing; the state is dropped after
    // it, by the time touchUp returns.
    canvas->setOnTouchDrawEnd([&](KXCanvas* c, pl::Touch*) {
        EXPECT_TRUE(c->isTouchDrawing());
        calls.push_back("end");
    });
    touchDown(1, {10.5f, 20.5f});
    EXPECT_TRUE(canvas->isTouchDrawing());
    touchMove(1, {20.5f, 20.5f});
    touchUp(1, {20.5f, 20.5f});
    EXPECT_FALSE(canvas->isTouchDrawing());
    // One move gives one "drawing"; lifting the finger at the same point adds none.
    EXPECT_EQ((std::vector<std::string>{"began", "after", "drawing", "end"}), calls);
    // The one-pixel stamp covers both ends and leaves no gap between them: x 10 to 20 in row 20.
    expectPixels(*picture(canvas),
                 [](int x, int y) { return y == 20 && x >= 10 && x <= 20 ? RED : CLEAR; });
    // The new image has the top row first.
    ImagePtr upright(canvas->getCanvasImageNew());
    // Row 20 from the bottom is row FRAME_HEIGHT - 1 - 20 from the top.
    EXPECT_EQ(RED, upright->getPixel(15, FRAME_HEIGHT - 1 - 20));
}

TEST_F(KXCanvasTest, SecondFingerDuringAStrokeIsRefused) {
    KXCanvas* canvas = canvasOf(FRAME_WIDTH, FRAME_HEIGHT);
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setTouchDrawEnabled(true, false, false, false);
    touchDown(1, {5.5f, 5.5f});
    // The second finger goes through down, move and up while the first is still held. None of it
    // may paint, nor may its lifting disturb the first stroke, whose single pixel at (5, 5) is
    // what remains.
    touchDown(2, {40.5f, 30.5f});
    touchMove(2, {45.5f, 30.5f});
    touchUp(2, {45.5f, 30.5f});
    touchUp(1, {5.5f, 5.5f});
    expectPixels(*picture(canvas), [](int x, int y) { return x == 5 && y == 5 ? RED : CLEAR; });
    // A cancelled touch ends the stroke as a lifted finger does.
    touchDown(3, {9.5f, 9.5f});
    touchCancel(3, {9.5f, 9.5f});
    EXPECT_FALSE(canvas->isTouchDrawing());
}

TEST_F(KXCanvasTest, TouchesOutsideTheRectangleStartNoStroke) {
    KXCanvas* canvas = canvasOf(FRAME_WIDTH, FRAME_HEIGHT);
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setTouchDrawEnabled(true, false, false, false);
    // The touch at (20.5, 20.5) lies outside this 10 by 10 rectangle, and is accepted once drawing
    // outside is allowed.
    canvas->setCustomizeTouchRect(pl::Rect(0, 0, 10, 10));
    touchDown(1, {20.5f, 20.5f});
    touchUp(1, {20.5f, 20.5f});
    EXPECT_FALSE(canvas->isTouchDrawing());
    canvas->setTouchDrawOutside(true);
    touchDown(1, {20.5f, 20.5f});
    touchUp(1, {20.5f, 20.5f});
    // An offset in the canvas's space and a flipped y move the stroke.
    canvas->setTouchDrawOffset({2, 0}, true);
    canvas->setTouchDrawFlipY(true);
    // The offset moves x from 20.5 to 22.5, pixel 22. The flip turns y into FRAME_HEIGHT - 20.5,
    // the centre of row FRAME_HEIGHT - 21.
    touchDown(1, {20.5f, 20.5f});
    touchUp(1, {20.5f, 20.5f});
    expectPixels(*picture(canvas), [](int x, int y) {
        return (x == 20 && y == 20) || (x == 22 && y == FRAME_HEIGHT - 21) ? RED : CLEAR;
    });
}

TEST_F(KXCanvasTest, EraserClearsExactlyUnderItsStamps) {
    KXCanvas* canvas = canvasOf(40, 20);
    canvas->clear(0, 0, 1, 1);
    // The pen's white must not show: erased pixels become fully transparent.
    KXPen* eraser = penOf(canvas, "stamp4.png", {255, 255, 255});
    eraser->setPenEraserMode(true);
    stroke(canvas, {{10, 10}, {30, 10}});
    // A four-pixel stamp centred on 10 covers 8 to 11 and one on 30 covers 28 to 31, hence x 8 to
    // 31 and y 8 to 11.
    expectPixels(*picture(canvas), [](int x, int y) {
        return x >= 8 && x <= 31 && y >= 8 && y <= 11 ? CLEAR : BLUE;
    });
}

TEST_F(KXCanvasTest, UndoRestoresEachPictureByteForByte) {
    KXCanvas* canvas = canvasOf(32, 16);
    penOf(canvas, "stamp2.png", {0, 200, 0});
    // A stroke stores the picture from before it was painted. With room for three, the fourth
    // stroke drops the oldest snapshot and reports that as one PopFirstAndPush event rather than
    // two.
    canvas->setEnableUndo(true, 3);
    std::vector<CanvasUndoType> events;
    canvas->setOnUndoChanged([&](KXCanvas*, CanvasUndoType type) { events.push_back(type); });
    std::vector<ImagePtr> before;
    for (int i = 0; i < 4; ++i) {
        before.push_back(picture(canvas));
        stroke(canvas, {{2.0f + i, 3.0f * i + 2}, {28.0f - i, 3.0f * i + 3}});
    }
    EXPECT_EQ(3, canvas->getUndoSize());
    EXPECT_EQ((std::vector<CanvasUndoType>{CanvasUndoType::Push, CanvasUndoType::Push,
                                           CanvasUndoType::Push, CanvasUndoType::PopFirstAndPush}),
              events);
    // Snapshots come back newest first: before[3], before[2], before[1]. before[0] was the one
    // dropped, so a further undo fails.
    for (int i = 3; i >= 1; --i) {
        ASSERT_TRUE(canvas->undo());
        EXPECT_TRUE(sameBytes(*before[std::size_t(i)], *picture(canvas))) << "state " << i;
    }
    EXPECT_FALSE(canvas->undo());
    EXPECT_EQ(CanvasUndoType::Undo, events.back());
    // Four pushes and three undos; the failed undo reports nothing.
    EXPECT_EQ(7u, events.size());
    // Painting goes on over the restored picture.
    stroke(canvas, {{5, 14}, {6, 14}});
    EXPECT_EQ(pl::Color4B(0, 200, 0, 255), picture(canvas)->getPixel(5, 14));
}

TEST_F(KXCanvasTest, UndoBoundOfZeroOrLessKeepsNothing) {
    KXCanvas* canvas = canvasOf(8, 8);
    std::vector<CanvasUndoType> events;
    canvas->setOnUndoChanged([&](KXCanvas*, CanvasUndoType type) { events.push_back(type); });
    // Undo is off until it is enabled, so this push stores nothing and reports nothing.
    canvas->pushUndo();
    EXPECT_FALSE(canvas->isEnableUndo());
    // Undo can be enabled and still have no room: isEnableUndo answers true while pushes are
    // ignored without an event.
    for (int bound : {0, -4}) {
        canvas->setEnableUndo(true, bound);
        canvas->pushUndo();
        canvas->pushUndo();
        EXPECT_TRUE(canvas->isEnableUndo());
        EXPECT_EQ(0, canvas->getUndoSize());
        EXPECT_FALSE(canvas->undo());
    }
    EXPECT_TRUE(events.empty());
    canvas->clearUndo(false);
    EXPECT_TRUE(events.empty());
    // The argument decides whether the change is reported, and Clear is sent even though the list
    // was already empty.
    canvas->clearUndo(true);
    EXPECT_EQ((std::vector<CanvasUndoType>{CanvasUndoType::Clear}), events);
    canvas->setEnableUndo(false, 3);
    EXPECT_FALSE(canvas->isEnableUndo());
    EXPECT_EQ(0, canvas->getUndoSize());
}

TEST_F(KXCanvasTest, SnapshotOfAnotherSizeIsDroppedNotRestored) {
    KXCanvas* canvas = canvasOf(16, 8);
    canvas->setEnableUndo(true, 4);
    canvas->pushUndo();
    canvas->setCanvasSize(20, 10);
    // Gives the resized canvas content of its own, so that a wrongly restored snapshot would show
    // in the byte comparison.
    square(canvas, {10, 5}, 2, RED);
    ImagePtr now = picture(canvas);
    pl::LogCapture::clear();
    EXPECT_FALSE(canvas->undo());
    EXPECT_TRUE(pl::LogCapture::contains("undo: dropped a 16x8 snapshot of a 20x10 canvas"));
    // The snapshot that does not fit is removed as well, so it cannot block a later undo.
    EXPECT_EQ(0, canvas->getUndoSize());
    EXPECT_TRUE(sameBytes(*now, *picture(canvas)));
}

TEST_F(KXCanvasTest, AdoptedSnapshotsAreRestored) {
    KXCanvas* canvas = canvasOf(4, 2);
    auto images = std::make_unique<KXCanvas::ImageList>();
    std::vector<unsigned char> bytes(4 * 2 * 4, 0);
    // Red and alpha of the first pixel. It comes back at (0, 0), so adopted snapshots are read
    // with the bottom row first, as picture() gives them.
    bytes[0] = 255;
    bytes[3] = 255;
    auto* snapshot = new pl::Image();
    snapshot->initWithRawData(bytes.data(), 4, 2, true);
    images->push_back(snapshot);
    // The list is handed over by move and counts at once as undo history: one undo is available
    // without a push.
    canvas->setEnableUndo(true, 2, std::move(images));
    ASSERT_EQ(1, canvas->getUndoSize());
    ASSERT_TRUE(canvas->undo());
    EXPECT_EQ(RED, picture(canvas)->getPixel(0, 0));
}

TEST_F(KXCanvasTest, ReadingIntoAnImageOfAnotherSizeDoesNothing) {
    KXCanvas* canvas = canvasOf(8, 8);
    ImagePtr small(new pl::Image());
    const std::vector<unsigned char> bytes(3 * 3 * 4, 77);
    small->initWithRawData(bytes.data(), 3, 3);
    pl::LogCapture::clear();
    EXPECT_FALSE(canvas->readCanvasImage(small.get()));
    EXPECT_FALSE(canvas->readCanvasImage(nullptr));
    EXPECT_TRUE(pl::LogCapture::contains("readCanvasImage: the image is not 8x8"));
    // The last pixel still holds its fill of 77, so the refusal comes before any byte is written.
    EXPECT_EQ(pl::Color4B(77, 77, 77, 77), small->getPixel(2, 2));
}

TEST_F(KXCanvasTest, SizeChangeKeepsThePictureCentredAndUpright) {
    KXCanvas* canvas = canvasOf(20, 10);
    // Two colours placed off centre, so that a picture turned over or mirrored by the resize
    // cannot match.
    square(canvas, {3, 7}, 2, RED);
    square(canvas, {16, 2}, 2, BLUE);
    ImagePtr small = picture(canvas);
    ASSERT_EQ(RED, small->getPixel(2, 6));
    // Expects the old picture moved by (dx, dy), with CLEAR where the old one had no pixel. The
    // image is captured by reference, so it has to be a named variable that outlives the returned
    // function.
    auto shifted = [](const ImagePtr& old, int dx, int dy) {
        return [&old, dx, dy](int x, int y) {
            const int ox = x - dx, oy = y - dy;
            return ox >= 0 && oy >= 0 && ox < old->getWidth() && oy < old->getHeight()
                       ? old->getPixel(ox, oy)
                       : CLEAR;
        };
    };
    canvas->setCanvasSize(30, 16);
    ImagePtr grown = picture(canvas);
    // Half the growth on each axis: (30 - 20) / 2 is 5 and (16 - 10) / 2 is 3.
    expectPixels(*grown, shifted(small, 5, 3));
    EXPECT_EQ(pl::Vec2(15, 8), canvas->getRender()->getPosition());
    canvas->setCanvasSize(10, 6);
    // Shrinking crops evenly: (10 - 30) / 2 is -10 and (6 - 16) / 2 is -5, so the old pixel (10,
    // 5) becomes (0, 0).
    expectPixels(*picture(canvas), shifted(grown, -10, -5));
}

TEST_F(KXCanvasTest, QueuedAndImmediateModesGiveTheSamePixels) {
    std::vector<ImagePtr> results;
    for (bool queued : {true, false}) {
        // The mode is a static setting, so it is chosen before the canvas is created and outlasts
        // the loop, which leaves it at false.
        KXCanvas::setUseRenderQueueMode(queued);
        KXCanvas* canvas = canvasOf(48, 32);
        KXPen* pen = penOf(canvas, "stamp2.png", {250, 120, 0});
        pen->setDrawStep(3);
        canvas->clear(0.2f, 0.4f, 0.6f, 1);
        canvas->beginDraw();
        canvas->drawLine({3, 3}, {40, 29});
        canvas->drawPoint({44, 5});
        canvas->endDraw();
        pen->setPenEraserMode(true);
        stroke(canvas, {{5, 28}, {30, 20}, {42, 26}});
        // The eraser is switched off straight after its stroke. Queued drawing has to keep the
        // mode that was set when the stroke was made, or the two pictures would differ.
        pen->setPenEraserMode(false);
        canvas->setEnableUndo(true, 2);
        canvas->pushUndo();
        stroke(canvas, {{1, 1}, {20, 2}});
        // Takes back the last stroke alone; the eraser stroke came before undo was enabled and
        // stays.
        ASSERT_TRUE(canvas->undo());
        results.push_back(picture(canvas));
    }
    EXPECT_TRUE(sameBytes(*results[0], *results[1]));
    EXPECT_EQ(pl::Color4B(250, 120, 0, 255), results[1]->getPixel(44, 5));
    EXPECT_EQ(CLEAR, results[1]->getPixel(5, 28));
    // The clear colour scaled to bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
    EXPECT_EQ(pl::Color4B(51, 102, 153, 255), results[1]->getPixel(1, 30));
}

TEST_F(KXCanvasTest, FloodFillInsideAPaintedRing) {
    KXCanvas* canvas = canvasOf(32, 32);
    canvas->clear(1, 1, 1, 1);
    penOf(canvas, "stamp2.png", {0, 0, 0});
    const pl::Vec2 centre(16, 16);
    canvas->beginDraw();
    // Thirty-six chords of 10 degrees close a ring of radius 11; a gap would let the fill run out
    // into the white.
    for (int i = 0; i < 36; ++i) {
        const float a = float(i) * 10 * float(M_PI) / 180,
                    b = float(i + 1) * 10 * float(M_PI) / 180;
        canvas->drawLine(centre + pl::Vec2(std::cos(a), std::sin(a)) * 11,
                         centre + pl::Vec2(std::cos(b), std::sin(b)) * 11);
    }
    canvas->endDraw();
    // A mark inside, up and to the left of the centre in the canvas's space.
    square(canvas, {12, 20}, 2, pl::Color4B(0, 0, 0, 255));
    ImagePtr upright(canvas->getCanvasImageNew());
    ASSERT_NE(nullptr, upright);
    const pl::Color4B fill(255, 0, 0, 255);
    // The start is in image coordinates: row 15 from the top is canvas row 16, next to the centre
    // and clear of the mark. Black is the colour of the ring and the mark, where the fill stops.
    KXGraphics::fillColor(upright.get(), {16, 15}, fill, pl::Color4B(0, 0, 0, 255), 382);
    // Image rows count from the top: canvas y is row 31 - y.
    auto at = [&](int x, int y) { return upright->getPixel(x, 31 - y); };
    // The mark covers canvas rows 19 and 20. In an image that was upside down it would turn up in
    // rows 11 and 12, and this pixel would not be black.
    EXPECT_EQ(pl::Color4B(0, 0, 0, 255), at(12, 20));
    EXPECT_EQ(fill, at(20, 12)) << "the mirrored place is inside and filled";
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distances are taken from pixel centres. The band from 8 to 14 is left unchecked,
            // since the ring's own pixels and its uneven edges lie there.
            const double r = pl::Vec2(x + 0.5f, y + 0.5f).distance(centre);
            const bool mark = x >= 11 && x <= 12 && y >= 19 && y <= 20;
            if (r < 8 && !mark) {
                EXPECT_EQ(fill, at(x, y)) << x << ", " << y;
            } else if (r > 14) {
                EXPECT_EQ(WHITE, at(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(KXCanvasTest, DiscardedStrokeLeavesThePictureButKeepsItsPoints) {
    KXCanvas* canvas = canvasOf(32, 16);
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setTouchDrawEnabled(true, true, true, false);
    stroke(canvas, {{2, 2}, {10, 2}, {20, 8}});
    expectPixels(*picture(canvas), [](int, int) { return CLEAR; });
    // The points outlive the stroke although nothing was merged into the picture; here each touch
    // position gave one.
    EXPECT_EQ(3u, canvas->getTouchDrawPoints()->size());
    EXPECT_FALSE(canvas->getChildren().empty());
}

TEST_F(KXCanvasTest, SmoothStrokeIsRedrawnAndMerged) {
    KXCanvas* canvas = canvasOf(32, 16);
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setTouchDrawEnabled(true, false, true, false);
    stroke(canvas, {{2.5f, 4.5f}, {10.5f, 4.5f}, {20.5f, 4.5f}, {28.5f, 4.5f}});
    // The four touches lie on one line, so smoothing keeps just the two ends, and the redrawn line
    // must still fill x 2 to 28 without a gap.
    EXPECT_EQ((std::vector<pl::Vec2>{{2.5f, 4.5f}, {28.5f, 4.5f}}),
              values(*canvas->getTouchDrawSmoothPoints()));
    expectPixels(*picture(canvas),
                 [](int x, int y) { return y == 4 && x >= 2 && x <= 28 ? RED : CLEAR; });
}

TEST_F(KXCanvasTest, SmoothStrokeSkipsMovesUnderFivePixels) {
    KXCanvas* canvas = canvasOf(32, 16);
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setTouchDrawEnabled(true, false, true, false);
    int drawing = 0;
    canvas->setOnTouchDrawing([&](KXCanvas*, pl::Touch*) { ++drawing; });
    pl::Touch touch(1, {10.5f, 10.5f});
    canvas->doTouchBegan(&touch);
    // 15.4 - 10.5 is 4.9, under the limit, so the move is ignored.
    touch.moveTo({15.4f, 10.5f});
    canvas->doTouchMoved(&touch);
    EXPECT_EQ(0, drawing);
    // Exactly 5 counts. The distance is measured from the last accepted point at 10.5, not from
    // the ignored 15.4, so slow movement adds up until it is taken.
    touch.moveTo({15.5f, 10.5f});
    canvas->doTouchMoved(&touch);
    EXPECT_EQ(1, drawing);
    EXPECT_EQ(2u, canvas->getTouchDrawPoints()->size());
    canvas->doTouchEnded(&touch);
}

TEST_F(KXCanvasTest, KeyPointsKeepTheEndsAndTheCorners) {
    // The list starts with a stray point to show that the call replaces the old contents instead
    // of appending. Two points come back as they are.
    KXPointList keys = pointList({{9, 9}});
    KXCanvas::computeBezierCurveKeyPoint(pointList({{0, 0}, {5, 5}}), keys);
    EXPECT_EQ((std::vector<pl::Vec2>{{0, 0}, {5, 5}}), values(keys));
    std::vector<pl::Vec2> straight, bend;
    for (int i = 0; i <= 20; ++i) {
        straight.emplace_back(3.0f * i, 2.0f * i);
    }
    for (int i = 0; i <= 10; ++i) {
        bend.emplace_back(3.0f * i, 0.0f);
    }
    // Starts at 1 because the first loop already added the corner (30, 0); the key points must
    // hold it once.
    for (int i = 1; i <= 10; ++i) {
        bend.emplace_back(30.0f, 3.0f * i);
    }
    KXCanvas::computeBezierCurveKeyPoint(pointList(straight), keys);
    EXPECT_EQ((std::vector<pl::Vec2>{straight.front(), straight.back()}), values(keys));
    KXCanvas::computeBezierCurveKeyPoint(pointList(bend), keys);
    EXPECT_EQ((std::vector<pl::Vec2>{{0, 0}, {30, 0}, {30, 30}}), values(keys));
}

TEST_F(KXCanvasTest, DoublePenShowsTheInnerLayerOverTheOuter) {
    KXCanvas* canvas = canvasOf(32, 16);
    KXPenDouble* pen = KXPenDouble::create("stamp4.png", 255, "stamp2.png");
    ASSERT_NE(nullptr, pen);
    pen->setPenColor({0, 0, 255});
    pen->getInnerPen()->setPenColor({255, 0, 0});
    canvas->setPen(pen);
    stroke(canvas, {{8, 8}, {20, 8}});
    // The inner stamp spans x 7 to 20 and y 7 to 8, the outer one a pixel more on each side. Red
    // has to be whole, so outer stamps further along the stroke may not cover inner ones laid
    // earlier.
    expectPixels(*picture(canvas), [](int x, int y) {
        if (x >= 7 && x <= 20 && y >= 7 && y <= 8) {
            return RED;
        }
        return x >= 6 && x <= 21 && y >= 6 && y <= 9 ? BLUE : CLEAR;
    });
}

TEST_F(KXCanvasTest, WithoutAPenOnlyThePictureCallsAct) {
    KXCanvas* canvas = canvasOf(8, 4);
    stroke(canvas, {{2, 2}, {6, 2}});
    canvas->beginDraw();
    canvas->drawLine({0, 0}, {7, 3});
    canvas->endDraw();
    EXPECT_FALSE(canvas->isTouchDrawing());
    expectPixels(*picture(canvas), [](int, int) { return CLEAR; });
    // With a single colour in the array the random choice can only be blue.
    canvas->setRandomCanvasColorArray({{0, 0, 255}});
    canvas->clearWithRandomColor();
    expectPixels(*picture(canvas), [](int, int) { return BLUE; });
    canvas->beginRenderVisit();
    pl::Sprite* dot = pl::Sprite::createWithTexture(solidTexture(1, 1, RED));
    // A one-pixel sprite centred on (1.5, 2.5) fills exactly pixel (1, 2).
    dot->setPosition(1.5f, 2.5f);
    renderer()->visitAsRoot(dot);
    canvas->endRenderVisit(true);
    // The visit fills the renderer's queue, so it is rendered before the picture is read.
    renderer()->render();
    EXPECT_EQ(RED, picture(canvas)->getPixel(1, 2));
}

TEST_F(KXCanvasTest, CloneCopiesThePictureWithAnEmptyUndoOfTheSameBound) {
    KXCanvas* canvas = canvasOf(16, 8);
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setEnableUndo(true, 2);
    canvas->setTouchDrawOffset({3, 4}, false);
    stroke(canvas, {{2.5f, 2.5f}, {12.5f, 5.5f}});
    ASSERT_EQ(1, canvas->getUndoSize());
    auto* copy = dynamic_cast<KXCanvas*>(canvas->clone(true, false));
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(sameBytes(*picture(canvas), *picture(copy)));
    EXPECT_TRUE(copy->isEnableUndo());
    EXPECT_EQ(0, copy->getUndoSize());
    // Three pushes leave two snapshots, which shows that the copy took over the bound of 2
    // although its own history began empty.
    for (int i = 0; i < 3; ++i) {
        copy->pushUndo();
    }
    EXPECT_EQ(2, copy->getUndoSize());
    EXPECT_EQ(pl::Vec2(3, 4), copy->getTouchDrawOffset());
    ASSERT_NE(nullptr, copy->getPen());
    // The copy has a pen of its own with the same colour, so changing one pen's settings does not
    // go through a shared object.
    EXPECT_NE(canvas->getPen(), copy->getPen());
    EXPECT_EQ(pl::Color3B(255, 0, 0), copy->getPen()->getPenColor());
}

TEST_F(KXCanvasTest, EmptySizeLeavesNoRendersAndDrawsNothing) {
    expectLog("refused a 0x10 render texture");
    pl::LogCapture::clear();
    // An empty size still yields a canvas, but one without a render or sprite, so callers have to
    // check getRender for null.
    KXCanvas* canvas = canvasOf(0, 10);
    EXPECT_TRUE(pl::LogCapture::contains("KXCanvas: no 0x10 render"));
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(nullptr, canvas->getRender());
    EXPECT_EQ(nullptr, canvas->getCanvasSprite());
    penOf(canvas, "stamp1.png", {255, 0, 0});
    canvas->setEnableUndo(true, 2);
    // Strokes, clear and undo must do nothing here rather than crash on the absent render.
    stroke(canvas, {{1, 1}, {5, 5}});
    canvas->clear(1, 0, 0, 1);
    EXPECT_EQ(nullptr, canvas->getCanvasImageNew());
    EXPECT_FALSE(canvas->undo());
    canvas->setCanvasSize(4, 4);
    ASSERT_NE(nullptr, canvas->getRender());
    // The first usable size builds the render, and it starts blank: the earlier stroke and the red
    // clear were not kept for later.
    expectPixels(*picture(canvas), [](int, int) { return CLEAR; });
}
