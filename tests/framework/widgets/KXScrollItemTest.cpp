/*
 * Checks how picture names turn into scroll items with sprites and slot sizes, and how a list
 * built from them drives a KXTrackBar. The first test looks at the items themselves, the second at
 * the dots the bar shows for the list's page.
 */
#include "framework/widgets/KXScrollItem.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXScrollLayer.h"
#include "framework/widgets/KXTrackBar.h"
#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/engine/Scene.h"

#include <vector>

namespace {

// "dot.png" is 8 x 8, "dot_sel.png" 10 x 10.
using KXScrollItemTest = KXNodesFixture;

// A picture that cannot be loaded gives no item, but the others keep their place in the name list
// as tag, hence 0 and 2. Slots take the scaled size: 8 * 2 = 16 and 10 * 2 = 20.
TEST_F(KXScrollItemTest, PicturesBecomeSpritesInSlotsOfTheirScaledSize) {
    expectLog("KXScrollItem: no node for the item");
    KXRefList<KXScrollItem> items =
        KXScrollItem::create({"dot.png", "missing.png", "dot_sel.png"}, 4, 5, 2);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(logged("missing.png"));
    const float slots[] = {16, 20};
    const int tags[] = {0, 2};
    for (std::size_t i = 0; i < 2; ++i) {
        KXScrollItem* item = items.at(i);
        EXPECT_EQ(item->getSlotWidth(), slots[i]);
        EXPECT_EQ(item->getSlotHeight(), slots[i]);
        pl::Node* node = item->getContentNode();
        EXPECT_EQ(node->getTag(), tags[i]);
        EXPECT_EQ(node->getPosition(), pl::Vec2(4, 5));
        EXPECT_EQ(node->getScale(), 2);
        EXPECT_EQ(item->getContentBase(), KXBase::convertToKXBase(node));
    }
    EXPECT_EQ(KXScrollItem::create(nullptr, 1, 1), nullptr);
}

// Twelve slots of 8 * 4 = 32 make 384, four pages of 96. The selected dot (tag -1) stands in for
// the plain dot of its page, which is hidden.
TEST_F(KXScrollItemTest, ThePageIndicatorShowsTheListsPageAmongItsDots) {
    std::vector<std::string> files(12, "dot.png");
    KXHScrollLayer* list = KXHScrollLayer::create();
    list->initWithItems(KXScrollItem::create(files, 0, 0, 4), pl::Rect(0, 0, 96, 32), nullptr,
                        false, 255, pl::Color3B::WHITE, false, false, false, 0, 0);
    list->setPageMode(true);
    scene()->addChild(list);
    KXTrackBar* bar = KXTrackBar::create();
    bar->setSpriteFile("dot.png", "dot_sel.png", 1, 2);
    scene()->addChild(bar);
    list->setPageChangedTrackbar(bar);
    ASSERT_EQ(bar->getCount(), 4);
    list->showPage(2, false, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->getChildByTag(i)->isVisible(), i != 2) << i;
    }
    EXPECT_EQ(bar->getChildByTag(-1)->getPosition(), bar->getChildByTag(2)->getPosition());
}

} // namespace
