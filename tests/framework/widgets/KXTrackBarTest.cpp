/*
 * Builds indicator rows of small dots and checks the index, the visible dots, the content size and
 * the drawn pixels after each change. A row holds normal dots tagged by index plus one selection
 * dot tagged -1, which stands in for the normal dot it hides. Tests therefore read a selection
 * twice: as the stored index, and as the gap in the list of visible normal dots. Pictures are set
 * first, then the count, then the selection, because the count decides which indexes are accepted.
 */
#include "framework/widgets/KXTrackBar.h"
#include "framework/nodes/KXSprite.h"
#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/engine/Scene.h"

namespace {

// "dot.png" is 8 x 8 grey, "dot_sel.png" 10 x 10 white.
class KXTrackBarTest : public KXNodesFixture {
protected:
    // The last two arguments act as picture scale and gap. With 10-wide selected dots a row
    // measures count * 10 + (count - 1) * 2, so the caller still has to set a count before there
    // is a row to measure.
    KXTrackBar* bar(const char* normal = "dot.png", const char* selected = "dot_sel.png") {
        KXTrackBar* b = KXTrackBar::create();
        b->setSpriteFile(normal, selected, 1, 2);
        return b;
    }
    // The selection dot shares the parent with the normal dots; its negative tag keeps it out of
    // the 0 to count - 1 range that shownDots walks.
    static pl::Node* selectedDot(KXTrackBar* b) { return b->getChildByTag(-1); }
    // The dots of the bar that show, by index.
    static std::vector<int> shownDots(KXTrackBar* b) {
        std::vector<int> shown;
        for (int i = 0; i < b->getCount(); ++i) {
            pl::Node* dot = b->getChildByTag(i);
            if (dot && dot->isVisible()) {
                shown.push_back(i);
            }
        }
        return shown;
    }
};

// What a scroll and page list does with its indicator: the page count when it is given one,
// then the current page, and every page change after.
class PageListStandIn {
public:
    PageListStandIn(int pages, int current) : pageCount(pages), currentPage(current) {}
    // The count goes first, since an index outside the current count is ignored. This call must
    // also precede showPage, which uses the stored pointer without a check.
    void setTrackBar(KXTrackBar* bar) {
        indicator = bar;
        indicator->setCount(pageCount);
        indicator->setSelectIndex(currentPage);
    }
    void showPage(int page) {
        currentPage = page;
        indicator->setSelectIndex(page);
    }

private:
    int pageCount;
    int currentPage;
    KXTrackBar* indicator = nullptr;
};

TEST_F(KXTrackBarTest, CountBuildsTheRowAndSelectsTheSecondDot) {
    struct Case {
        int count;
        int selectedIndex;
        std::vector<int> shown;
        bool selectionShown;
        pl::Size size;
    };
    // Three dots give 3 * 10 + 2 * 2 = 34. In a row of one, index 1 does not exist, so the
    // selection becomes -1, its dot is hidden and dot 0 stays visible.
    const Case cases[] = {
        {3, 1, {0, 2}, true, pl::Size(34, 10)},
        {1, -1, {0}, false, pl::Size(10, 10)},
    };
    for (const Case& c : cases) {
        KXTrackBar* b = bar();
        b->setCount(c.count);
        EXPECT_EQ(b->getCount(), c.count);
        EXPECT_EQ(b->getSelectedIndex(), c.selectedIndex) << c.count;
        EXPECT_EQ(shownDots(b), c.shown) << c.count;
        ASSERT_NE(selectedDot(b), nullptr);
        EXPECT_EQ(selectedDot(b)->isVisible(), c.selectionShown) << c.count;
        EXPECT_EQ(b->getContentSize(), c.size) << c.count;
    }
}

TEST_F(KXTrackBarTest, SelectionOutOfRangeChangesNothing) {
    KXTrackBar* b = bar();
    b->setCount(3);
    // 3 is the first index past the end and -1 is also the selection dot's tag; both must leave
    // dot 1 selected.
    for (int index : {5, 3, -1}) {
        b->setSelectIndex(index);
        EXPECT_EQ(b->getSelectedIndex(), 1) << index;
        EXPECT_EQ(shownDots(b), (std::vector<int>{0, 2})) << index;
    }
}

TEST_F(KXTrackBarTest, NewPicturesDropTheShownSelectionButKeepTheIndex) {
    KXTrackBar* b = bar();
    b->setCount(3);
    b->setSelectIndex(2);
    // Scale 2 and gap 0 give 3 * 20 = 60 by 20. The selection dot stays hidden until a new
    // selection, so all three normal dots show although the index is still 2.
    b->setSpriteFile("dot.png", "dot_sel.png", 2, 0);
    EXPECT_FALSE(selectedDot(b)->isVisible());
    EXPECT_EQ(b->getSelectedIndex(), 2);
    EXPECT_EQ(shownDots(b), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b->getContentSize(), pl::Size(60, 20));
}

TEST_F(KXTrackBarTest, MissingPicturesGiveNoDotsOrNoSelection) {
    expectLog("no texture: file \"missing.png\" not found");
    expectLog("KXTrackBar: no dot picture \"missing.png\"");
    KXTrackBar* none = bar(nullptr);
    none->setCount(4);
    EXPECT_EQ(none->getChildrenCount(), 0u);
    KXTrackBar* missing = bar("missing.png");
    missing->setCount(4);
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    // The index is recorded even with no dots to show it on.
    missing->setSelectIndex(2);
    EXPECT_EQ(missing->getSelectedIndex(), 2);

    // Without a selected picture the dots measure by the normal one and selecting records.
    KXTrackBar* plain = bar("dot.png", "missing.png");
    plain->setCount(3);
    // Measured by the 8-wide normal picture: 3 * 8 + 2 * 2 = 28.
    EXPECT_EQ(plain->getContentSize(), pl::Size(28, 8));
    plain->setSelectIndex(2);
    EXPECT_EQ(plain->getSelectedIndex(), 2);
    EXPECT_EQ(shownDots(plain), (std::vector<int>{0, 1, 2}));
}

TEST_F(KXTrackBarTest, IndicatorFollowsItsList) {
    KXTrackBar* b = bar();
    b->setPosition(32, 24);
    scene()->addChild(b);
    PageListStandIn list(4, 2);
    list.setTrackBar(b);
    EXPECT_EQ(b->getCount(), 4);
    EXPECT_EQ(b->getSelectedIndex(), 2);
    EXPECT_EQ(shownDots(b), (std::vector<int>{0, 1, 3}));
    // Dots sit one width plus one gap apart, so index 2 is at 2 * (10 + 2) = 24.
    EXPECT_EQ(selectedDot(b)->getPosition(), pl::Vec2(24, 0));

    list.showPage(3);
    EXPECT_EQ(shownDots(b), (std::vector<int>{0, 1, 2}));
    // The row is 46 wide and centred on (32, 24): it starts at x 9, y 19.
    ScreenInk ink = drawAndCapture();
    // Dots 0 and 2 start at x 9 and 33, the selection at 9 + 36 = 45. The probe at x 44 falls in
    // the gap from 43 to 45 and must stay background.
    EXPECT_TRUE(colorNear(ink.at(12, 22), pl::Color4B(128, 128, 128, 255)));
    EXPECT_TRUE(colorNear(ink.at(36, 22), pl::Color4B(128, 128, 128, 255)));
    EXPECT_TRUE(colorNear(ink.at(50, 24), pl::Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(colorNear(ink.at(44, 22), pl::Color4B(0, 0, 0, 255)));
}

TEST_F(KXTrackBarTest, CloneCopiesPicturesCountAndSelection) {
    KXTrackBar* b = bar();
    b->setCount(4);
    b->setSelectIndex(3);
    auto* copy = dynamic_cast<KXTrackBar*>(b->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 4);
    EXPECT_EQ(copy->getSelectedIndex(), 3);
    // The missing 3 shows that the copy displays its selection and does not merely store the
    // index.
    EXPECT_EQ(shownDots(copy), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(copy->getContentSize(), b->getContentSize());
}

} // namespace
