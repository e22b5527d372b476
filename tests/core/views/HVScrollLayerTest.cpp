/*
 * Scrolls a row of items through a fixed view, as a bounded strip, as pages or as an endless ring,
 * and checks where strip and items end up. A bounded strip moves as a whole between its least and
 * greatest x, with a margin deciding how far a drag may pass them. An endless one stays at x 0 and
 * moves its items round instead. Touches go through the fixture in world coordinates; the time
 * between press and release decides whether a release throws the strip or turns a page.
 */
#include "core/views/HVScrollLayer.h"

#include "platform/engine/Scene.h"
#include "tests/core/views/ViewFixture.h"

#include <algorithm>
#include <vector>

namespace {

// A 600 x 200 view whose lower-left corner is at (100, 200) in the world.
class Pager : public ViewFixture {
protected:
    static constexpr float W = 600;
    // The centre of the view, and the place where `dragBy` puts the finger down.
    const pl::Vec2 inside{400, 300};

    HVScrollLayer* makeStrip(const std::vector<float>& widths, bool endless, int margin) {
        std::vector<pl::Node*> nodes;
        for (float width : widths) {
            pl::Node* node = pl::Node::create();
            node->setContentSize({width, 100});
            nodes.push_back(node);
            // The list grows with each strip made, so the nodes of a second strip in one test
            // follow those of the first.
            items.push_back(node);
        }
        HVScrollLayer* strip = HVScrollLayer::create({W, 200}, nodes, endless, margin);
        // `create` gives null for a view of no size, and the caller then gets that null back.
        if (strip) {
            strip->setPosition(400, 300);
            scene()->addChild(strip);
        }
        return strip;
    }
    static float stripX(const HVScrollLayer* strip) { return strip->getStrip()->getPositionX(); }
    // Drags by `dx` in moves of `each`, a frame after every move, and keeps the finger down.
    std::vector<float> dragBy(const HVScrollLayer* strip, float dx, float each) {
        std::vector<float> steps;
        touchDown(1, inside);
        // `dx` and `each` need the same sign, or the count is not positive and the finger only
        // goes down. Any remainder is dropped: -600 in moves of -10 makes 60 moves.
        int moves = int(dx / each);
        for (int i = 1; i <= moves; ++i) {
            float before = stripX(strip);
            touchMove(1, inside + pl::Vec2(each * float(i), 0));
            // Makes the drag slow, so that the release after it does not count as a quick swipe.
            waitMilliseconds(100);
            frameNow();
            steps.push_back(stripX(strip) - before);
        }
        return steps;
    }
    // Needs the same `dx` as the drag before it, so that the finger is lifted where it stopped.
    void lift(float dx) { touchUp(1, inside + pl::Vec2(dx, 0)); }

    std::vector<pl::Node*> items;
};

TEST_F(Pager, ANegativeMarginHidesPartOfTheEndsAndBoundsTheRest) {
    HVScrollLayer* strip = makeStrip({250, 250, 250, 250}, false, -100);
    ASSERT_NE(strip, nullptr);
    // Four items of 250 make 1000, less 100 hidden at each end. The 800 left in a view of 600 can
    // move by 200, hence the bounds 0 and -200.
    EXPECT_FLOAT_EQ(strip->getLength(), 800);
    EXPECT_EQ(strip->getMargin(), 100);
    EXPECT_FLOAT_EQ(strip->getMaxX(), 0);
    EXPECT_FLOAT_EQ(strip->getMinX(), -200);
    EXPECT_FLOAT_EQ(strip->getScrollOffset(), -100);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->getParent(), strip->getStrip());
        EXPECT_FLOAT_EQ(items[i]->getPositionX(), -100 + 250 * float(i));
        EXPECT_FLOAT_EQ(items[i]->getPositionY(), 100);
    }
}

TEST_F(Pager, DragBeyondABoundMeetsGrowingResistanceAndSpringsBack) {
    HVScrollLayer* strip = makeStrip({250, 250, 250, 250}, false, -100);
    std::vector<float> steps = dragBy(strip, -600, -10);
    EXPECT_FLOAT_EQ(steps.front(), -10) << "within the bounds the strip follows the finger";
    EXPECT_GE(stripX(strip), -200 - 100) << "no further than the margin beyond the bound";
    EXPECT_LT(stripX(strip), -200);
    // The steps are negative, so a greater value is a shorter step. The first 20 moves of 10 use
    // up the way to -200; step 20 is the first beyond the bound and step 21 the first to compare
    // with it.
    for (std::size_t i = 21; i < steps.size(); ++i) {
        EXPECT_GE(steps[i], steps[i - 1]) << "more resistance the further out, step " << i;
    }
    lift(-600);
    stepSeconds(0.05f);
    EXPECT_LT(stripX(strip), -200) << "it glides back";
    stepSeconds(0.4f);
    EXPECT_NEAR(stripX(strip), -200, 1e-3);
}

TEST_F(Pager, NoMarginStopsHardAndDoesNothingOnASlowRelease) {
    HVScrollLayer* strip = makeStrip({250, 250, 250, 250}, false, 0);
    dragBy(strip, 50, 10);
    // Already at the greatest x, the strip does not move at all to the right.
    EXPECT_FLOAT_EQ(stripX(strip), 0);
    lift(50);
    EXPECT_EQ(strip->getStrip()->getNumberOfRunningActions(), 0u);
    dragBy(strip, -600, -10);
    // 600 - 1000 = -400: the last 200 units of the drag have no effect.
    EXPECT_FLOAT_EQ(stripX(strip), -400);
}

TEST_F(Pager, AQuickSwipeFlingsByTwiceItsLengthPerHundredMilliseconds) {
    HVScrollLayer* strip = makeStrip({1500, 1500}, false, 0);
    swipe(inside, {-40, 0}, 2, 100);
    EXPECT_FLOAT_EQ(stripX(strip), -40);
    stepSeconds(0.5f);
    // 40 units in 100 ms carry the strip 80 further, to -120. The slow swipe below adds its own 40
    // and nothing more.
    EXPECT_NEAR(stripX(strip), -40 - 80, 1e-3);

    swipe(inside, {-40, 0}, 2, 300);
    stepSeconds(0.5f);
    EXPECT_NEAR(stripX(strip), -160, 1e-3) << "a 300 ms swipe does not fling";
}

// Four pages as wide as the view, so page n rests at x -(n - 1) * 600.
class Pages : public Pager {
protected:
    void SetUp() override {
        Pager::SetUp();
        strip = makeStrip({W, W, W, W}, false, 0);
        strip->setPagingEnable(true);
    }
    HVScrollLayer* strip = nullptr;
};

TEST_F(Pages, ASlowShortDragTurnsNoPageAndReturnsToTheCurrentOne) {
    ASSERT_EQ(strip->getPageCount(), 4);
    // 180 of 600 units in 1.5 s is neither far nor quick enough to turn the page.
    swipe(inside, {-0.3f * W, 0}, 6, 1500);
    EXPECT_EQ(strip->getCurrentPage(), 1);
    stepSeconds(0.35f);
    EXPECT_NEAR(stripX(strip), 0, 1e-3);
}

TEST_F(Pages, AQuickFlickTurnsOnePageWithTheTouchOffMeanwhile) {
    // A tenth of the width, less than the slow drag that turned nothing; here the speed turns the
    // page.
    swipe(inside, {-60, 0}, 2, 150);
    EXPECT_EQ(strip->getCurrentPage(), 2);
    EXPECT_TRUE(strip->isTurning());
    EXPECT_FALSE(strip->getTouchPad()->isEnabled());
    // The turn has to end before the next flick, because the touch pad is off until then.
    stepSeconds(0.35f);
    EXPECT_NEAR(stripX(strip), -W, 1e-3);
    EXPECT_FALSE(strip->isTurning());
    EXPECT_TRUE(strip->getTouchPad()->isEnabled());
    swipe(inside, {60, 0}, 2, 150);
    stepSeconds(0.35f);
    EXPECT_EQ(strip->getCurrentPage(), 1);
}

TEST_F(Pages, TheLastPageHasNoNextAndTheFirstNoPrevious) {
    strip->turnToPrePage();
    EXPECT_FALSE(strip->isTurning());
    strip->turnToPage(4);
    stepSeconds(0.35f);
    strip->turnToNextPage();
    EXPECT_FALSE(strip->isTurning());
    EXPECT_EQ(strip->getCurrentPage(), 4);
    EXPECT_NEAR(stripX(strip), -3 * W, 1e-3);
}

TEST_F(Pager, AStripShorterThanItsViewIsOnePageAndStaysAtItsStart) {
    HVScrollLayer* strip = makeStrip({150, 150}, false, 0);
    strip->setPagingEnable(true);
    EXPECT_EQ(strip->getPageCount(), 1);
    // There is no page 2, so the request must leave both page and position as they are.
    strip->turnToPage(2);
    stepSeconds(0.35f);
    EXPECT_EQ(strip->getCurrentPage(), 1);
    EXPECT_NEAR(stripX(strip), 0, 1e-3);

    // The same strip without paging: 300 units in a view of 600 leave nothing to scroll.
    HVScrollLayer* bounded = makeStrip({150, 150}, false, 0);
    dragBy(bounded, -30, -10);
    EXPECT_FLOAT_EQ(stripX(bounded), 0);
}

TEST_F(Pager, AnEndlessPagedStripWrapsAroundAtBothEnds) {
    HVScrollLayer* strip = makeStrip({W, W, W}, true, 0);
    strip->setPagingEnable(true);
    ASSERT_EQ(strip->getPageCount(), 3);
    strip->turnToPrePage();
    stepSeconds(0.25f);
    // Going back from page 1 wraps to page 3. The strip is at 0 again and the ring has been laid
    // out anew, with item 3 in view, item 2 on its left and item 1 on its right.
    EXPECT_EQ(strip->getCurrentPage(), 3);
    EXPECT_FLOAT_EQ(stripX(strip), 0);
    EXPECT_FLOAT_EQ(items[2]->getPositionX(), 0);
    EXPECT_FLOAT_EQ(items[1]->getPositionX(), -W);
    EXPECT_FLOAT_EQ(items[0]->getPositionX(), W);
    strip->turnToNextPage();
    stepSeconds(0.25f);
    EXPECT_EQ(strip->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(items[0]->getPositionX(), 0);
}

// Whether the items' boxes cover the view from 0 to its width without gaps or overlaps there.
::testing::AssertionResult coversTheView(const std::vector<pl::Node*>& items, float width) {
    std::vector<pl::Rect> boxes;
    for (const pl::Node* item : items) {
        boxes.push_back(item->getBoundingBox());
    }
    // The items come in their own order, which in a turned ring is not their order from left to
    // right.
    std::sort(boxes.begin(), boxes.end(),
              [](const pl::Rect& a, const pl::Rect& b) { return a.getMinX() < b.getMinX(); });
    // This value stands for no visible box found yet.
    float reached = -1e9f;
    for (const pl::Rect& box : boxes) {
        // Boxes wholly beside the view are passed over, also those that just touch its edge; gaps
        // out there do not matter.
        if (box.getMaxX() <= 0 || box.getMinX() >= width) {
            continue;
        }
        // The absolute difference catches an overlap as well as a gap, with 0.01 allowed for
        // rounding.
        if (reached > -1e9f && std::fabs(box.getMinX() - reached) > 0.01f) {
            return ::testing::AssertionFailure() << "an item starts at " << box.getMinX()
                                                 << " where the one before ends at " << reached;
        }
        if (reached == -1e9f && box.getMinX() > 0.01f) {
            return ::testing::AssertionFailure() << "the view starts uncovered";
        }
        reached = box.getMaxX();
    }
    // Also fails when no box was in view, since `reached` then still has its starting value.
    if (reached < width - 0.01f) {
        return ::testing::AssertionFailure() << "the view ends uncovered at " << reached;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Pager, AnEndlessStripKeepsItsRingAroundTheViewWhileDraggedAndFlung) {
    HVScrollLayer* strip = makeStrip({250, 200, 300, 250}, true, 0);
    ASSERT_TRUE(coversTheView(items, W));
    // Further than the whole ring of 1000 units, so every item has to be moved round at least
    // once.
    dragBy(strip, -1300, -50);
    EXPECT_TRUE(coversTheView(items, W));
    lift(-1300);
    dragBy(strip, 900, 60);
    EXPECT_TRUE(coversTheView(items, W));
    EXPECT_FLOAT_EQ(stripX(strip), 0) << "the ring moves, not the strip";
    lift(900);
    swipe(inside, {200, 0}, 2, 100);
    // Looks once during the throw and once after it, as items must be moved round while the strip
    // runs by itself too.
    stepSeconds(0.2f);
    EXPECT_TRUE(coversTheView(items, W));
    stepSeconds(0.4f);
    EXPECT_TRUE(coversTheView(items, W));
}

TEST_F(Pager, AViewOfNoSizeMakesNoStrip) {
    expectLog("init: a strip of no size");
    EXPECT_EQ(HVScrollLayer::create({0, 100}, {}, true, 0), nullptr);
}

} // namespace
