/*
 * Exercises the horizontal and vertical forms of KXScrollLayer: building, dragging, flinging,
 * paging, lazy loading, inserting and removing. A horizontal list scrolls towards negative x, a
 * vertical one towards positive y; ten slots of 100 in a window of 300 thus move between 0 and 700
 * in size and make four pages. Time runs on two tracks: drag() advances the clock that a release
 * is judged by, while step() runs the frames that play the resulting moves. Touch tests therefore
 * put the list on the scene, drag, then step until it rests.
 */
#include "framework/widgets/KXScrollLayer.h"
#include "framework/widgets/KXTrackBar.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/support/PlatformFixture.h"

#include "platform/base/Clock.h"
#include "platform/engine/Scene.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The tag of the list's own scroll action: while an action with it exists, the list is still on
// its way.
const int kMoveTag = KXScrollLayer::kScrollActionTag;

// Lists of 100 x 100 test nodes (anchored at their lower-left corner) in slots of their size,
// seen through a window three slots long at the origin of the scene.
class KXScrollLayerTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The counter behind the timer keys is shared by the lists, so it restarts here; otherwise
        // names such as scrollInsertItemKey1 would depend on the tests run before.
        KXScrollLayer::s_scheduleNo = 0;
    }

    // The slot may differ from the node, which stays 100 x 100; paging tests use this to set the
    // content length alone.
    static KXRefList<KXScrollItem> itemsOf(int count, float slot = 100) {
        KXRefList<KXScrollItem> items;
        for (int i = 0; i < count; ++i) {
            items.pushBack(
                KXScrollItem::create(KXTestNode::create(pl::Size(100, 100)), slot, slot));
        }
        return items;
    }

    KXHScrollLayer* horizontalList(int count, bool lazy = false, bool clickable = false) {
        KXHScrollLayer* list = KXHScrollLayer::create();
        // The last two arguments are the gap between slots and the offset of the first one. The
        // list is not on the scene yet; the caller adds it.
        list->initWithItems(itemsOf(count), pl::Rect(0, 0, 300, 100), nullptr, lazy, 255,
                            pl::Color3B::WHITE, clickable, false, false, 0, 0);
        return list;
    }

    KXVScrollLayer* verticalList(int count) {
        KXVScrollLayer* list = KXVScrollLayer::create();
        list->initWithItems(itemsOf(count), pl::Rect(0, 0, 100, 300), nullptr, false, 255,
                            pl::Color3B::WHITE, false, false, false, 0, 0);
        return list;
    }

    // A one-finger drag from `from` by `by`, released `ms` after it began.
    void drag(const pl::Vec2& from, const pl::Vec2& by, std::int64_t ms) {
        // The whole distance comes in one move right before the release, and the clock counts
        // microseconds. No frame runs in between, so a fling has been started but not played when
        // this returns.
        touchDown(1, from);
        pl::Clock::advance(ms * 1000);
        touchMove(1, from + by);
        touchUp(1, from + by);
    }

    static std::vector<int> shownItems(KXScrollLayer* list) {
        std::vector<int> shown;
        for (int i = 0; i < list->getItemCount(); ++i) {
            if (list->getItem(i)->getContentNode()->isVisible()) {
                shown.push_back(i);
            }
        }
        return shown;
    }

    static std::vector<float> itemXs(KXScrollLayer* list) {
        std::vector<float> xs;
        for (const KXScrollItem* item : list->getItems()) {
            xs.push_back(item->getContentNode()->getPositionX());
        }
        return xs;
    }
};

// A small remainder adds no page: 204 in 100 stays at 2, while 206 makes 3. There is at least one
// page, even for a window of length 0, by which nothing can be divided.
TEST_F(KXScrollLayerTest, PagesCountWholePagesAndAnyFifthOfAPageBeyondAtLeastOne) {
    struct Case {
        float slot;
        float window;
        float pages;
    };
    // Content of one slot against a window of `window`.
    const Case cases[] = {
        {204, 100, 2}, {206, 100, 3}, {100, 100, 1}, {3, 100, 1}, {50, 0, 1},
    };
    for (const Case& c : cases) {
        KXHScrollLayer* list = KXHScrollLayer::create();
        list->initWithItems(itemsOf(1, c.slot), pl::Rect(0, 0, c.window, 100), nullptr, false, 255,
                            pl::Color3B::WHITE, false, false, false, 0, 0);
        EXPECT_EQ(list->getPageCount(), c.pages) << c.slot << " in " << c.window;
        // A position far beyond the content answers the last page, not a page outside the range.
        EXPECT_EQ(list->getPageFromPosition(-500), c.pages - 1);
    }
}

// A plain engine node is no item, so the content has length 0. The list must then leave its own
// position alone, both on entering the scene and when told to scroll.
TEST_F(KXScrollLayerTest, ListsWithoutFrameworkChildrenHaveOnePageAndStayPut) {
    for (bool horizontal : {true, false}) {
        KXScrollLayer* list = horizontal ? static_cast<KXScrollLayer*>(KXHScrollLayer::create())
                                         : KXVScrollLayer::create();
        list->setContentSize(pl::Size(300, 300));
        list->setPosition(40, 60);
        list->addChild(pl::Node::create());
        list->initWithSubNodes(false);
        EXPECT_EQ(list->getItemCount(), 0);
        EXPECT_EQ(list->getPageCount(), 1);
        EXPECT_EQ(horizontal ? list->getContentWidth() : list->getContentHeight(), 0);
        scene()->addChild(list);
        step();
        EXPECT_EQ(list->getPosition(), pl::Vec2(40, 60)) << horizontal;
        EXPECT_EQ(list->getCurrentPageFirstItem(), nullptr);
        list->updateScrollPosition(-300, 50);
        step(30);
        EXPECT_EQ(list->getPosition(), pl::Vec2(40, 60)) << horizontal;
    }
}

TEST_F(KXScrollLayerTest, SubNodesBecomeItemsInAxisOrderWithSlotsMeetingMidway) {
    for (bool horizontal : {true, false}) {
        KXScrollLayer* list = horizontal ? static_cast<KXScrollLayer*>(KXHScrollLayer::create())
                                         : KXVScrollLayer::create();
        list->setContentSize(horizontal ? pl::Size(300, 100) : pl::Size(100, 300));
        // Added out of order, so that the item order has to come from the positions and not from
        // the order of the children.
        for (float at : {220, 0, 110}) {
            KXTestNode* node =
                KXTestNode::create(horizontal ? pl::Size(80, 100) : pl::Size(100, 80));
            node->setPosition(horizontal ? pl::Vec2(at, 0) : pl::Vec2(0, at));
            list->addChild(node);
        }
        // A node outside the framework is passed over and must not become a fourth item.
        list->addChild(pl::Node::create());
        list->initWithSubNodes(false);
        ASSERT_EQ(list->getItemCount(), 3);
        // Boxes 0-80, 110-190, 220-300 along the axis: the gaps are shared at 95 and 205. A
        // vertical list counts from the top.
        const float slots[] = {95, 110, 95};
        const float starts[] = {0, 110, 220};
        for (int i = 0; i < 3; ++i) {
            KXScrollItem* item = list->getItem(i);
            pl::Vec2 at = item->getContentNode()->getPosition();
            EXPECT_EQ(horizontal ? item->getSlotWidth() : item->getSlotHeight(), slots[i]);
            EXPECT_EQ(horizontal ? at.x : at.y, horizontal ? starts[i] : starts[2 - i]);
            EXPECT_EQ(item->getContentNode()->getTag(), i);
        }
        // The slots add up to the layer's own length, 95 + 110 + 95 = 300, which is one window and
        // so one page.
        EXPECT_EQ(horizontal ? list->getContentWidth() : list->getContentHeight(), 300);
        EXPECT_EQ(list->getPageCount(), 1);
    }
}

TEST_F(KXScrollLayerTest, DragMovesTheListByTheFingerAndAReleaseInBoundsStops) {
    KXHScrollLayer* list = horizontalList(10);
    int stops = 0;
    list->setOnScrollStoped([&stops](KXScrollLayer*) { ++stops; });
    scene()->addChild(list);
    // Reset after the list has entered the scene, so that the count covers the drag alone.
    stops = 0;
    touchDown(1, {150, 50});
    touchMove(1, {120, 50});
    touchMove(1, {70, 50});
    EXPECT_EQ(list->getPositionX(), -80);
    EXPECT_EQ(list->getPositionY(), 0);
    // After 400 ms the release is too slow for a fling: the list stops at once, with one report
    // and no action started.
    pl::Clock::advance(400'000);
    touchUp(1, {70, 50});
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(list->getActionByTag(kMoveTag), nullptr);
}

TEST_F(KXScrollLayerTest, BeyondTheEndTheListFollowsByARubberBandAndComesBack) {
    KXHScrollLayer* list = horizontalList(10);
    scene()->addChild(list);
    touchDown(1, {150, 50});
    touchMove(1, {200, 50});
    // The first step of 50 counts in full, because the list was still within its bounds when it
    // began.
    ASSERT_EQ(list->getPositionX(), 50);
    // 50 beyond the end a finger step of 10 moves the list half as far.
    touchMove(1, {210, 50});
    EXPECT_FLOAT_EQ(list->getPositionX(), 55);
    pl::Clock::advance(400'000);
    touchUp(1, {210, 50});
    // Fifteen frames of 1/60 s, a quarter of a second, are enough for the way back to the end.
    step(15, 1.0f / 60);
    EXPECT_FLOAT_EQ(list->getPositionX(), 0);
}

// The extra way is the drag times 200 / ms, with the quotient in whole numbers. At 150 ms it is 1:
// from -300 a drag of -40 leads to -340, and the fling adds another -40. At 250 ms it is 0, so an
// action runs but the list stays at -500. A duration of 0, one of 300 ms, or a drag of 30 starts
// no fling.
TEST_F(KXScrollLayerTest, QuickReleasesFlingByTheDragTimesTwoHundredOverTheDuration) {
    struct Case {
        std::int64_t ms;
        float drag;
        bool moves;
        float rest;
    };
    // From x = -300, within the bounds -700 .. 0.
    const Case cases[] = {
        {150, -40, true, -380},   {250, -200, true, -500}, {0, -200, false, -500},
        {300, -200, false, -500}, {150, -30, false, -330}, {120, 60, true, -180},
    };
    for (const Case& c : cases) {
        KXHScrollLayer* list = horizontalList(10);
        scene()->addChild(list);
        // Starts away from both ends, so that drags in either direction stay within the bounds.
        list->setPosition(-300, 0);
        int stops = 0;
        list->setOnScrollStoped([&stops](KXScrollLayer*) { ++stops; });
        drag({150, 50}, {c.drag, 0}, c.ms);
        EXPECT_EQ(list->getActionByTag(kMoveTag) != nullptr, c.moves) << c.ms << " " << c.drag;
        step(20, 1.0f / 60);
        EXPECT_FLOAT_EQ(list->getPositionX(), c.rest) << c.ms << " " << c.drag;
        // One report per drag, whether the list stops at the release or at the end of the fling.
        EXPECT_EQ(stops, 1);
        list->removeFromParent();
    }
}

// At 1 ms the factor is 200, so a drag of -31 asks for 6200 more, far past the end at -700. An
// unlimited list runs 50 beyond it and comes back; a limited one halts at the end.
TEST_F(KXScrollLayerTest, AFlingPastTheEndOvershootsUnlessLimitedAndRestsAtTheEnd) {
    for (bool limited : {false, true}) {
        KXHScrollLayer* list = horizontalList(10);
        scene()->addChild(list);
        list->setLimitScroll(limited, 0, 0);
        list->setPosition(-300, 0);
        drag({150, 50}, {-31, 0}, 1);
        float lowestSeen = list->getPositionX();
        // Goes frame by frame, because the overshoot shows only on the way; the position at rest
        // is the same in both cases.
        for (int i = 0; i < 30; ++i) {
            step(1, 1.0f / 60);
            lowestSeen = std::min(lowestSeen, list->getPositionX());
        }
        EXPECT_NEAR(lowestSeen, limited ? -700 : -750, 0.5f) << limited;
        EXPECT_FLOAT_EQ(list->getPositionX(), -700);
        list->removeFromParent();
    }
}

// A drag of exactly 100 springs back to page 1, and 101 turns a page. The directions differ: a
// horizontal list goes on when dragged left, a vertical one when dragged up.
TEST_F(KXScrollLayerTest, PageModeReleasesTurnAPageBeyondAHundred) {
    struct Case {
        bool horizontal;
        float drag;
        float page;
    };
    const Case cases[] = {
        {true, -100, 1}, {true, 100, 1},   {true, -101, 2},
        {true, 101, 0},  {false, -101, 0}, {false, 101, 2},
    };
    for (const Case& c : cases) {
        KXScrollLayer* list =
            c.horizontal ? static_cast<KXScrollLayer*>(horizontalList(10)) : verticalList(10);
        list->setPageMode(true);
        scene()->addChild(list);
        list->showPage(1, false, false);
        pl::Vec2 from = c.horizontal ? pl::Vec2(150, 50) : pl::Vec2(50, 150);
        drag(from, c.horizontal ? pl::Vec2(c.drag, 0) : pl::Vec2(0, c.drag), 500);
        step(30, 1.0f / 60);
        EXPECT_EQ(list->getCurrentPage(), c.page) << c.horizontal << " " << c.drag;
        // Later pages lie at negative x but positive y, so the sign is turned to measure both from
        // the start, 300 for each page.
        float along = c.horizontal ? -list->getPositionX() : list->getPositionY();
        EXPECT_FLOAT_EQ(along, 300 * c.page);
        list->removeFromParent();
    }
}

// With four pages, -1 and 4 stay at the nearest page when page scrolling is animated, and go round
// to the other end when it is not. Turning the animation off also makes the list unmoveable by
// hand.
TEST_F(KXScrollLayerTest, ShowingAPageOutOfRangeClampsWhenAnimatedAndWrapsOtherwise) {
    struct Case {
        bool animated;
        float page;
        float shown;
    };
    const Case cases[] = {{true, -1, 0}, {true, 4, 3}, {false, -1, 3}, {false, 4, 0}};
    for (const Case& c : cases) {
        KXHScrollLayer* list = horizontalList(10);
        list->setPageMode(true);
        list->setIsPageScrollAni(c.animated);
        list->showPage(2, false, false);
        list->showPage(c.page, false, true);
        EXPECT_EQ(list->getCurrentPage(), c.shown) << c.animated << " " << c.page;
        EXPECT_EQ(list->isMoveAble(), c.animated);
    }
}

// Three slots fit the window, so page 0 shows itself and page 1 (items 0 to 5), and page 2 shows
// pages 1 to 3 (items 3 to 11). Item 9 is loaded once on the way; item 14 on page 4 is not, as
// long as the list has not come near it.
TEST_F(KXScrollLayerTest, LazyListsShowAndLoadOnlyThePageAndItsNeighbours) {
    KXHScrollLayer* list = horizontalList(15, true);
    ASSERT_EQ(list->getPageCount(), 5);
    scene()->addChild(list);
    EXPECT_EQ(shownItems(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    list->showPage(2, false, false);
    EXPECT_EQ(shownItems(list), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    auto* loaded = static_cast<KXTestNode*>(list->getItem(9)->getContentNode());
    auto* never = static_cast<KXTestNode*>(list->getItem(14)->getContentNode());
    EXPECT_EQ(std::count(loaded->hooks.begin(), loaded->hooks.end(), "load"), 1);
    EXPECT_EQ(std::count(never->hooks.begin(), never->hooks.end(), "load"), 0);
    // A drag that comes to rest on page 4 loads pages 3 and 4.
    drag({150, 50}, {-600, 0}, 500);
    EXPECT_EQ(shownItems(list), (std::vector<int>{9, 10, 11, 12, 13, 14}));
}

// The bar takes the page count when it is attached and moves with drags and calls alike. The new
// index is there right after the release, before the list has finished moving.
TEST_F(KXScrollLayerTest, ThePageIndicatorFollowsTheList) {
    KXHScrollLayer* list = horizontalList(10);
    list->setPageMode(true);
    scene()->addChild(list);
    KXTrackBar* bar = KXTrackBar::create();
    scene()->addChild(bar);
    list->setPageChangedTrackbar(bar);
    EXPECT_EQ(bar->getCount(), 4);
    EXPECT_EQ(bar->getSelectedIndex(), 0);
    EXPECT_TRUE(bar->isVisible());
    drag({150, 50}, {-150, 0}, 500);
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    list->showPage(3, false, true);
    EXPECT_EQ(bar->getSelectedIndex(), 3);
    list->showPage(0, false, false);
    EXPECT_EQ(bar->getSelectedIndex(), 0);

    // Two items fit into one window; with a single page the indicator is hidden.
    KXHScrollLayer* single = horizontalList(2);
    KXTrackBar* hidden = KXTrackBar::create();
    single->setPageChangedTrackbar(hidden);
    EXPECT_FALSE(hidden->isVisible());
}

// The handler gets the new page first and the old one second. Showing the current page again is no
// change and is not reported.
TEST_F(KXScrollLayerTest, PageChangesAreReportedWithTheNewAndOldPage) {
    KXHScrollLayer* list = horizontalList(10);
    std::vector<std::pair<int, int>> changes;
    list->setOnPageChange([&changes](pl::Node*, int now, int before) {
        changes.push_back({now, before});
    });
    list->showPage(2, false, false);
    list->showPage(2, false, false);
    list->showPage(1, false, false);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 0}, {1, 2}}));
}

TEST_F(KXScrollLayerTest, InsertionMovesLaterItemsOnAndPlacesTheNewOneInItsSlot) {
    KXHScrollLayer* list = horizontalList(5);
    scene()->addChild(list);
    // The landing point takes the new node as centred on its anchor.
    KXTestNode* node = KXTestNode::create(pl::Size(100, 100));
    node->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    node->setPosition(900, 0);
    scene()->addChild(node);
    int done = 0;
    // The returned point is where the node will land: the start of slot 2 at 200 plus half a slot.
    // The node itself does not move during this call.
    pl::Vec2 target = list->insertItem(
        2, KXScrollItem::create(node, 100, 100), 0.3f, [&done](KXScrollLayer*) { ++done; }, 0.1f);
    EXPECT_EQ(target, pl::Vec2(250, 0));
    EXPECT_TRUE(list->isScheduled("scrollInsertItemKey1"));
    EXPECT_EQ(list->getItemCount(), 6);
    // Within the delay of 0.1 s the new item already has its place in the list, but neither it nor
    // the later items have moved.
    step(1, 0.05f);
    EXPECT_EQ(itemXs(list), (std::vector<float>{0, 100, 900, 200, 300, 400}));
    // Half a second covers the delay and the 0.3 s of moving. By then the node is a child of the
    // list, the later items have moved on by 100 and the tags follow the new order.
    step(30, 1.0f / 60);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(node->getParent(), list);
    EXPECT_EQ(itemXs(list), (std::vector<float>{0, 100, 250, 300, 400, 500}));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->getItem(i)->getContentNode()->getTag(), i);
    }
    EXPECT_EQ(list->getContentWidth(), 600);
    EXPECT_EQ(node->getSavedPosition(), pl::Vec2(250, 0));
}

// At either end the node's own size counts: first in the list, its scaled width of 60 puts the
// centre at 20 + 30; last, it stands 30 before the end of its slot, at 500 + 70. In between it
// goes to the middle of the slot. An index of -3 acts as 0 and 99 as 5.
TEST_F(KXScrollLayerTest, TheNewItemLandsByItsSizeFirstAndLastAndMidSlotBetween) {
    // Five slots of 100 at a window whose left edge is x 20 and top edge y 310; the new node's
    // scaled size is 60 x 40 and it stands at (7, 9) before it is inserted.
    struct Case {
        bool horizontal;
        int index;
        float along;
    };
    const Case cases[] = {
        {true, 0, 20 + 30},         {true, -3, 20 + 30},        {true, 2, 20 + 200 + 50},
        {true, 5, 20 + 500 + 70},   {true, 99, 20 + 500 + 70},  {false, 0, 310 - 20},
        {false, 2, 310 - 200 - 50}, {false, 5, 310 - 500 - 80},
    };
    const pl::Rect window(20, 10, 300, 300);
    for (const Case& c : cases) {
        KXScrollLayer* list = c.horizontal ? static_cast<KXScrollLayer*>(KXHScrollLayer::create())
                                           : KXVScrollLayer::create();
        list->initWithItems(itemsOf(5), window, nullptr, false, 255, pl::Color3B::WHITE, false,
                            false, false, 0, 0);
        scene()->addChild(list);
        KXTestNode* node = KXTestNode::create(pl::Size(30, 20));
        node->setScale(2);
        node->setPosition(7, 9);
        pl::Vec2 target =
            list->insertItem(c.index, KXScrollItem::create(node, 100, 100), 0.1f, nullptr, 0);
        // The coordinate across the scrolling direction keeps the node's own value, 9 or 7.
        pl::Vec2 expected = c.horizontal ? pl::Vec2(c.along, 9) : pl::Vec2(7, c.along);
        EXPECT_EQ(target, expected) << c.horizontal << " " << c.index;
        step(10, 1.0f / 60);
        EXPECT_EQ(node->getPosition(), expected) << c.horizontal << " " << c.index;
        list->removeFromParent();
    }
}

// Three slots with a gap of 10 after each, the last included, make a length of 330. Removing the
// inserted item must bring back exactly the old positions, so both ways have to use the same step
// of 110.
TEST_F(KXScrollLayerTest, InsertionAndRemovalCountTheGapAlike) {
    KXHScrollLayer* list = KXHScrollLayer::create();
    list->initWithItems(itemsOf(3), pl::Rect(0, 0, 300, 100), nullptr, false, 255,
                        pl::Color3B::WHITE, false, false, false, 10, 0);
    scene()->addChild(list);
    ASSERT_EQ(itemXs(list), (std::vector<float>{0, 110, 220}));
    KXTestNode* node = KXTestNode::create(pl::Size(100, 100));
    list->insertItem(1, KXScrollItem::create(node, 100, 100), 0.2f, nullptr, 0);
    step(20, 1.0f / 60);
    // The later items move on by a slot and a gap; the new one's landing point counts no gap.
    EXPECT_EQ(itemXs(list), (std::vector<float>{0, 150, 220, 330}));
    list->removeItem(1, 0.2f, true, nullptr);
    step(20, 1.0f / 60);
    EXPECT_EQ(itemXs(list), (std::vector<float>{0, 110, 220}));
    EXPECT_EQ(list->getContentWidth(), 330);
}

TEST_F(KXScrollLayerTest, RemovalMovesLaterItemsBackAndRetagsThem) {
    struct Case {
        int index;
        std::vector<float> xs;
    };
    const Case cases[] = {{2, {0, 100, 200, 300}}, {4, {0, 100, 200, 300}}};
    for (const Case& c : cases) {
        KXHScrollLayer* list = horizontalList(5);
        scene()->addChild(list);
        pl::Node* removed = list->getItem(c.index)->getContentNode();
        int done = 0;
        list->removeItem(c.index, 0.2f, true, [&done](KXScrollLayer*) { ++done; });
        // The node leaves the list at once, without waiting for the others to close up.
        EXPECT_EQ(removed->getParent(), nullptr);
        std::size_t moving = 0;
        for (const KXScrollItem* item : list->getItems()) {
            moving += item->getContentNode()->getNumberOfRunningActions();
        }
        // Only items behind the removed one get a move: two after index 2, none after index 4. The
        // callback has to come in both cases, so it cannot hang on an item's move.
        EXPECT_EQ(moving, std::size_t(4 - c.index)) << c.index;
        step(20, 1.0f / 60);
        EXPECT_EQ(itemXs(list), c.xs) << c.index;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(list->getItem(i)->getContentNode()->getTag(), i);
        }
        EXPECT_EQ(done, 1);
        EXPECT_EQ(list->getContentWidth(), 400);
        list->removeFromParent();
    }
}

// Insertions and removals draw from one counter, across both lists, so the third operation gets
// number 3 although it is the first removal.
TEST_F(KXScrollLayerTest, TimerKeysAreNumberedAcrossAllLists) {
    KXHScrollLayer* first = horizontalList(3);
    KXVScrollLayer* second = verticalList(3);
    scene()->addChild(first);
    scene()->addChild(second);
    first->addItem(KXScrollItem::create(KXTestNode::create(), 100, 100), 0.2f, nullptr, 0);
    second->addItem(KXScrollItem::create(KXTestNode::create(), 100, 100), 0.2f, nullptr, 0);
    first->removeItem(0, 0.2f, true, nullptr);
    EXPECT_TRUE(first->isScheduled("scrollInsertItemKey1"));
    EXPECT_TRUE(second->isScheduled("scrollInsertItemKey2"));
    EXPECT_TRUE(first->isScheduled("scrollRemoveItemKey3"));
}

TEST_F(KXScrollLayerTest, APendingInsertionGivesItsNodeBackWhenTheListGoesFirst) {
    KXTestNode* node = KXTestNode::create();
    // The test's own reference keeps the node alive, so that its count can still be read after the
    // list is gone; the release at the end balances it.
    node->retain();
    KXHScrollLayer* list = horizontalList(3);
    scene()->addChild(list);
    step();
    // Counted after a step, so that the insertion alone accounts for the difference. It holds one
    // reference while it waits.
    unsigned int before = node->getReferenceCount();
    list->insertItem(0, KXScrollItem::create(node, 100, 100), 1.0f, nullptr, 0);
    EXPECT_EQ(node->getReferenceCount(), before + 1);
    // The insertion takes a second and has not run a frame. Taking the list off the scene must
    // drop the pending work together with its reference.
    list->removeFromParent();
    EXPECT_EQ(node->getReferenceCount(), before);
    step();
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
}

TEST_F(KXScrollLayerTest, OnlyItemsOfTheListCanBeRemovedOrLookedUp) {
    KXHScrollLayer* list = horizontalList(5);
    scene()->addChild(list);
    KXTestNode* stranger = KXTestNode::create();
    // Shares its tag with the item at index 1, so a lookup by tag alone would find the wrong node
    // and remove that item.
    stranger->setTag(1);
    list->removeItem(stranger, 0.1f, true, nullptr);
    list->removeItem(5, 0.1f, true, nullptr);
    list->removeItem(-1, 0.1f, true, nullptr);
    // The cast picks the overload that takes an item; a bare nullptr would fit the one for nodes
    // as well.
    list->removeItem(static_cast<KXScrollItem*>(nullptr), 0.1f, true, nullptr);
    EXPECT_EQ(list->getItemCount(), 5);
    EXPECT_EQ(list->getItem(-1), nullptr);
    EXPECT_EQ(list->getItem(5), nullptr);
    EXPECT_EQ(list->getItem(stranger), nullptr);
    EXPECT_EQ(list->getItemIndex(stranger), -1);
    pl::Node* third = list->getItem(2)->getContentNode();
    EXPECT_EQ(list->getItem(third), list->getItem(2));
    list->removeItem(third, 0.1f, true, nullptr);
    EXPECT_EQ(list->getItemCount(), 4);
}

TEST_F(KXScrollLayerTest, TappingAnItemReportsItWithoutMovingTheList) {
    KXHScrollLayer* list = horizontalList(5, false, true);
    scene()->addChild(list);
    std::vector<pl::Node*> clicked;
    list->setOnItemClick([&clicked](pl::Node* node, KXTouchEvent*) { clicked.push_back(node); });
    // x 150 falls into the second slot, 100 to 200, hence item 1. Down and up at the same point is
    // a click for the item and no drag for the list.
    touchDown(1, {150, 50});
    touchUp(1, {150, 50});
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], list->getItem(1)->getContentNode());
    EXPECT_EQ(list->getPositionX(), 0);
    // A tap from code (no record) counts as inside.
    list->getItem(0)->getContentBase()->doEventClick(nullptr);
    EXPECT_EQ(clicked.size(), 2u);
}

// Resuming takes effect after a short delay, and a new pause within it has to cancel the pending
// resume. Otherwise the list would wake up during the 0.3 s that follow, with the second pause
// forgotten.
TEST_F(KXScrollLayerTest, APauseWithinTheResumeDelayKeepsTheListPaused) {
    KXHScrollLayer* list = horizontalList(10);
    scene()->addChild(list);
    list->pauseScroll();
    drag({150, 50}, {-100, 0}, 500);
    EXPECT_EQ(list->getPositionX(), 0);
    list->resumeScroll();
    step(1, 0.05f);
    list->pauseScroll();
    step(6, 0.05f);
    EXPECT_TRUE(list->isScrollPaused());
    list->resumeScroll();
    // Without another pause, 0.15 s is long enough for the resume to take effect, and the next
    // drag moves the list in full.
    step(3, 0.05f);
    EXPECT_FALSE(list->isScrollPaused());
    drag({150, 50}, {-100, 0}, 500);
    EXPECT_EQ(list->getPositionX(), -100);
}

// The position counts the slots up to and including the item: index 1 gives 2 * 100. Index 9 would
// give 1000, which is held at the end of the range, 1000 - 300 = 700.
TEST_F(KXScrollLayerTest, ItemScrollPositionsNeverPassTheEnd) {
    KXHScrollLayer* across = horizontalList(10);
    KXVScrollLayer* down = verticalList(10);
    EXPECT_EQ(across->getItemScrollPosition(1), -200);
    EXPECT_EQ(across->getItemScrollPosition(9), across->getMinPosition());
    EXPECT_EQ(down->getItemScrollPosition(1), 200);
    EXPECT_EQ(down->getItemScrollPosition(9), down->getMaxPosition());
    EXPECT_EQ(down->getMaxPosition(), 700);
}

TEST_F(KXScrollLayerTest, ShowLastGoesToTheEndOfTheContent) {
    KXVScrollLayer* list = verticalList(10);
    scene()->addChild(list);
    list->showLast(false, false);
    EXPECT_EQ(list->getPositionY(), 700);
    EXPECT_EQ(list->getLastPagePosition(), pl::Vec2(0, 700));
}

// An empty item list clears the children but leaves the page count of the earlier content, ten
// slots in a window of 300.
TEST_F(KXScrollLayerTest, BuildingFromNoItemsKeepsThePages) {
    KXHScrollLayer* list = horizontalList(10);
    list->initWithItems(KXRefList<KXScrollItem>(), pl::Rect(0, 0, 300, 100), nullptr, false, 255,
                        pl::Color3B::WHITE, false, false, false, 0, 0);
    EXPECT_EQ(list->getChildrenCount(), 0u);
    EXPECT_EQ(list->getPageCount(), 4);
}

// The argument is the list's own item container, so the nodes have to outlive the clearing that
// comes before they are placed again.
TEST_F(KXScrollLayerTest, RebuildingFromItsOwnItemsKeepsTheNodes) {
    KXHScrollLayer* list = horizontalList(4);
    scene()->addChild(list);
    list->initWithItems(list->getItems(), pl::Rect(0, 0, 200, 100), nullptr, false, 255,
                        pl::Color3B::WHITE, false, false, false, 0, 50);
    step();
    EXPECT_EQ(list->getChildrenCount(), 4u);
    // The offset of 50 shifts the items but adds nothing to the page count: 400 in 200 is two
    // pages, where 450 would make three.
    EXPECT_EQ(itemXs(list), (std::vector<float>{50, 150, 250, 350}));
    EXPECT_EQ(list->getPageCount(), 2);
}

// With the limit on there is no rubber band: a drag of 100 beyond the start leaves the list at 0.
// The eleventh item moves the far bound from -700 to -800, and the limit must follow without being
// set again.
TEST_F(KXScrollLayerTest, LimitedDragsStopAtTheBoundsAndFollowThemWhenItemsAreAdded) {
    KXHScrollLayer* list = horizontalList(10);
    scene()->addChild(list);
    list->setLimitScroll(true, 0, 0);
    drag({150, 50}, {100, 0}, 500);
    EXPECT_EQ(list->getPositionX(), 0);
    drag({150, 50}, {-1000, 0}, 500);
    EXPECT_EQ(list->getPositionX(), -700);
    list->addItem(KXScrollItem::create(KXTestNode::create(), 100, 100), 0, nullptr, 0);
    step(2);
    drag({150, 50}, {-1000, 0}, 500);
    EXPECT_EQ(list->getPositionX(), -800);
    // Turning the limit off empties the rectangle, so no old bounds are left in it.
    list->setLimitScroll(false, 0, 0);
    EXPECT_EQ(list->getMoveAbleRect(), pl::Rect());
}

TEST_F(KXScrollLayerTest, TouchesOutsideTheTouchRectangleLeaveTheListAlone) {
    KXHScrollLayer* list = horizontalList(10);
    scene()->addChild(list);
    // x 350 lies to the right of the window, which ends at 300, so this drag must not reach the
    // list.
    drag({350, 50}, {-100, 0}, 500);
    EXPECT_EQ(list->getPositionX(), 0);
    // The rectangle stays in the parent's space while the list scrolls.
    list->setPosition(-500, 0);
    drag({250, 50}, {-100, 0}, 500);
    EXPECT_EQ(list->getPositionX(), -600);
}

TEST_F(KXScrollLayerTest, SelectingAnItemDeselectsThePreviousOne) {
    KXHScrollLayer* list = horizontalList(3);
    list->setSelectedItem(1);
    list->setSelectedItem(2);
    EXPECT_EQ(list->getSelectedItem(), 2);
    EXPECT_EQ(list->getPreSelectedItem(), 1);
    EXPECT_FALSE(list->getItem(1)->getContentBase()->isSelected());
    EXPECT_TRUE(list->getItem(2)->getContentBase()->isSelected());
    // An index outside the list is stored as it is, and the item selected before is still
    // deselected.
    list->setSelectedItem(7);
    EXPECT_FALSE(list->getItem(2)->getContentBase()->isSelected());
    EXPECT_EQ(list->getSelectedItem(), 7);
}

// The locked node must appear to stand still, so each frame it is moved against the scroll: with
// the list at -200 the window's centre at 150 is 350 in the list's own space. The node with tag 7
// shows that others in the same parent are left alone.
TEST_F(KXScrollLayerTest, ALockedLayoutBackgroundStaysCentredOnTheWindow) {
    KXHScrollLayer* list = horizontalList(10);
    pl::Node* background = pl::Node::create();
    list->getProtectedNode()->addChild(background, 0, 32020);
    pl::Node* other = pl::Node::create();
    list->getProtectedNode()->addChild(other, 0, 7);
    list->lockLayerJsonBackground();
    scene()->addChild(list);
    step();
    EXPECT_EQ(background->getPosition(), pl::Vec2(150, 50));
    list->setPosition(-200, 0);
    step();
    EXPECT_EQ(background->getPosition(), pl::Vec2(350, 50));
    EXPECT_EQ(other->getPosition(), pl::Vec2::ZERO);
}

// The background is a child of the list and scrolls with it, beneath the items at order -1000, but
// does not count as an item. Setting a new one takes the old one off the list.
TEST_F(KXScrollLayerTest, TheBackgroundScrollsBehindTheItemsAndIsReplaced) {
    KXHScrollLayer* list = horizontalList(3);
    KXTestNode* first = KXTestNode::create();
    KXTestNode* second = KXTestNode::create();
    list->setBackground(first, 5, 6);
    EXPECT_EQ(first->getParent(), list);
    EXPECT_EQ(first->getLocalZOrder(), -1000);
    EXPECT_EQ(first->getPosition(), pl::Vec2(5, 6));
    list->setBackground(second, 0, 0);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), list);
    EXPECT_EQ(list->getItemCount(), 3);
}

// The centred anchor given to the nodes is replaced by one at the top edge, where a vertical slot
// starts. Slots then follow in steps of 100 + 20 down from 300: 300, 180, 60.
TEST_F(KXScrollLayerTest, GapsAnchorItemsAtTheirSlotStartAndItemRectanglesSpanTheWindow) {
    KXVScrollLayer* list = KXVScrollLayer::create();
    KXRefList<KXScrollItem> items;
    for (int i = 0; i < 3; ++i) {
        KXTestNode* node = KXTestNode::create(pl::Size(100, 100));
        node->kind = KXBase::KXLayerType;
        node->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
        items.pushBack(KXScrollItem::create(node, 100, 100));
    }
    list->initWithItems(items, pl::Rect(0, 0, 100, 300), nullptr, false, 255, pl::Color3B::WHITE,
                        false, true, false, 20, 0);
    const float ys[] = {300, 180, 60};
    for (int i = 0; i < 3; ++i) {
        pl::Node* node = list->getItem(i)->getContentNode();
        EXPECT_EQ(node->getAnchorPoint(), pl::Vec2(0.5f, 1));
        EXPECT_EQ(node->getPositionY(), ys[i]);
        KXBase* base = list->getItem(i)->getContentBase();
        EXPECT_EQ(base->getCustomizeTouchRect(), pl::Rect(0, 0, 100, 100));
        // An item lets its touches pass on, so a finger that lands on it can still reach the list.
        EXPECT_FALSE(base->isTouchSwallowsTouches());
    }
    // The gap counts after the last item too: 3 * (100 + 20) = 360.
    EXPECT_EQ(list->getContentHeight(), 360);
    EXPECT_EQ(list->getItemSpace(), 20);
}

} // namespace
