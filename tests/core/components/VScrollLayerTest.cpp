/*
 * Checks how a vertical list lays out its items and keeps their places through removal, insertion
 * and a new layout. The fixture builds the same four-item column for each test, and the expected
 * heights come from place(), which counts down from the top of the window. Items are compared
 * partway through an animation and again after it, since list membership changes at once while
 * fading and moving take time.
 */
#include "core/components/VScrollLayer.h"

#include "framework/nodes/KXSprite.h"
#include "platform/engine/Scene.h"
#include "tests/core/CorePackFixture.h"

#include <vector>

namespace {

// The expected places depend on these values: ITEM_HEIGHT has to equal the height of this picture,
// because the items take their size from the sprite. Slots 0 to 3 then stand at 600, 489, 378 and
// 267.
const char* const ITEM_PICTURE = "game/01_common/ui/frame006.png";
const float ITEM_HEIGHT = 110;
const float GAP = 1;
const float TOP = 600;

// A column of four frames in the running scene, laid out from the top of its window.
class VScrollLayerTest : public CorePackFixture {
protected:
    void SetUp() override {
        CorePackFixture::SetUp();
        column = VScrollLayer::create();
        scene()->addChild(column);
        KXRefList<KXScrollItem> items;
        for (int i = 0; i < 4; ++i) {
            items.pushBack(newItem());
        }
        // The window reaches from y 100 to 600, so its upper edge is TOP, and GAP is handed over
        // here so that the list and place() use the same spacing.
        column->initWithItems(items, pl::Rect(0, TOP - 500, 200, 500), nullptr, false, 255,
                              pl::Color3B::GRAY, false, false, true, GAP, 0);
    }

    static KXScrollItem* newItem() {
        KXSprite* frame = KXSprite::create(ITEM_PICTURE, true);
        // x 100 is the middle of the 200 wide window; the y is replaced when the column is laid
        // out.
        frame->setPosition(100, 0);
        return KXScrollItem::create(frame, frame->getContentSize().width,
                                    frame->getContentSize().height);
    }
    // The place of slot `index` from the top.
    static float place(int index) { return TOP - index * (ITEM_HEIGHT + GAP); }
    KXScrollItem* item(int index) const { return column->getItem(index); }
    pl::Node* node(int index) const { return item(index)->getContentNode(); }
    pl::Node* nodeOf(KXScrollItem* scrollItem) const { return scrollItem->getContentNode(); }

    VScrollLayer* column = nullptr;
};

TEST_F(VScrollLayerTest, ItemsStandFromTheTopOfTheWindow) {
    // Without animation the places must be right at once, and -1 names no item to be treated
    // apart.
    column->refreshCoordinate(false, -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(node(i)->getPositionY(), place(i));
        EXPECT_EQ(node(i)->getTag(), i);
        // The saved position has to follow the layout too, not just the visible one.
        EXPECT_FLOAT_EQ(KXBase::convertToKXBase(node(i))->getSavedPosition().y, place(i));
    }
}

TEST_F(VScrollLayerTest, RemovingWithoutTheFlagLeavesAGapAndPuttingBackFadesInAtTheOldPlace) {
    KXScrollItem* second = item(1);
    // With the third argument false the item stays in the list, so the count is still 4 and the
    // items below keep their heights.
    column->removeItem(second, true, false, nullptr);
    run(0.2f);
    EXPECT_FALSE(nodeOf(second)->isVisible());
    EXPECT_EQ(nodeOf(second)->getOpacity(), 0);
    EXPECT_FALSE(KXBase::convertToKXBase(nodeOf(second))->isEnabled());
    EXPECT_EQ(column->getItemCount(), 4);
    EXPECT_FLOAT_EQ(node(2)->getPositionY(), place(2)) << "the gap stays";

    int done = 0;
    // The item is still in the list, so this brings it back instead of adding a fifth. It is
    // visible at once, but the callback waits for the fade: not yet at 0.15 s, once by 0.35 s.
    column->insertItem(1, second, [&](KXScrollLayer* list) {
        EXPECT_EQ(list, column);
        ++done;
    });
    EXPECT_EQ(column->getItemCount(), 4) << "an item still in the list keeps its place";
    EXPECT_TRUE(nodeOf(second)->isVisible());
    EXPECT_FLOAT_EQ(nodeOf(second)->getPositionY(), place(1));
    run(0.15f);
    EXPECT_GT(nodeOf(second)->getOpacity(), 0);
    EXPECT_LT(nodeOf(second)->getOpacity(), 255) << "it fades in";
    EXPECT_EQ(done, 0);
    run(0.2f);
    EXPECT_EQ(nodeOf(second)->getOpacity(), 255);
    EXPECT_TRUE(KXBase::convertToKXBase(nodeOf(second))->isEnabled());
    EXPECT_EQ(done, 1);
}

TEST_F(VScrollLayerTest, RemovingWithTheFlagClosesTheGapAndKeepsTheNodeHidden) {
    // Item and node are taken before the removal, because afterwards index 1 names the former
    // third item.
    KXScrollItem* second = item(1);
    pl::Node* removed = nodeOf(second);
    int done = 0;
    column->removeItem(second, true, true, [&](KXScrollLayer*) { ++done; });
    EXPECT_EQ(column->getItemCount(), 3);
    // The count drops at once, but the callback comes only between 0.25 s and 0.35 s, when the
    // items have closed up.
    run(0.25f);
    EXPECT_EQ(done, 0);
    run(0.1f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(node(1)->getPositionY(), place(1)) << "the third moved up";
    EXPECT_FLOAT_EQ(node(2)->getPositionY(), place(2));
    EXPECT_EQ(removed->getParent(), column);
    EXPECT_FALSE(removed->isVisible());
}

// An index asked for and the index expected in a list of four: 10 is cut to 4, -3 is raised to 0,
// and 2 is taken as it is.
struct InsertCase {
    int index;
    int landsAt;
};

TEST_F(VScrollLayerTest, AnIndexBeyondTheEndAppendsAndANegativeOneInsertsFirst) {
    const InsertCase cases[] = {{10, 4}, {-3, 0}, {2, 2}};
    for (const InsertCase& c : cases) {
        KXScrollItem* added = newItem();
        column->insertItem(c.index, added, nullptr);
        run(0.35f);
        EXPECT_EQ(column->getItemIndex(nodeOf(added)), c.landsAt) << c.index;
        EXPECT_EQ(nodeOf(added)->getParent(), column);
        EXPECT_FLOAT_EQ(nodeOf(added)->getPositionY(), place(c.landsAt)) << c.index;
        // Taking the item out again brings the list back to four for the next case; otherwise the
        // expected landing index would be wrong.
        column->removeItem(added, false, true, nullptr);
        run(0.35f);
    }
}

TEST_F(VScrollLayerTest, LayingOutWithMinusOneMovesEveryItemAndTheNamedOneJumps) {
    // -1 lets all four items move, while 2 sets the third in place at once and lets the other
    // three move.
    for (int jumper : {-1, 2}) {
        for (int i = 0; i < 4; ++i) {
            // Each item starts 80 below its place, so after a single step a moving one is still
            // more than 1 short of it.
            node(i)->setPositionY(place(i) - 80);
        }
        column->refreshCoordinate(true, jumper);
        step();
        for (int i = 0; i < 4; ++i) {
            if (i == jumper) {
                EXPECT_FLOAT_EQ(node(i)->getPositionY(), place(i));
            } else {
                EXPECT_LT(node(i)->getPositionY(), place(i) - 1) << "item " << i << " moves";
            }
        }
        run(0.35f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(node(i)->getPositionY(), place(i)) << "item " << i;
        }
    }
}

} // namespace
