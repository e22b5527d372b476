/*
 * Drives a two-column menu with simulated taps and drags and checks the state it is left in. The
 * tests build the menu through twoColumns, act on icons in the category column, and read the
 * current category, the item widgets, the selections or the frames. Opening a category takes time,
 * so tests that expect its items let frames run between the touch and the check. The last test
 * puts a delegate between the menu and its items.
 */
#include "core/components/ScrollDoubleLayer.h"

#include "core/helpers/HVActionHelper.h"
#include "core/progress/DataManager.h"
#include "framework/widgets/KXScrollItem.h"
#include "platform/engine/Scene.h"
#include "platform/render/Label.h"
#include "tests/core/components/MenuFixture.h"
#include "tests/support/NodeLookup.h"

#include <string>
#include <vector>

namespace {

// A two-column menu on the right of the running scene, shown, with three room categories.
class ScrollDoubleLayerTest : public MenuFixture {
protected:
    ScrollDoubleLayer* twoColumns(const std::vector<std::string>& categories) {
        ScrollDoubleLayer* menu = ScrollDoubleLayer::create(eDirectionRight, scene());
        EXPECT_NE(menu, nullptr);
        menu->initCategoryIcons(categories, 0);
        menu->show(false, 0);
        return menu;
    }
    // The column item's content node is the frame and its first child is the icon. The lookup is
    // repeated on each call, so it also holds after the column is filled again.
    static KXSprite* categoryIcon(ScrollDoubleLayer* menu, int index) {
        pl::Node* frame = menu->categoryColumn->getItem(index)->getContentNode();
        return dynamic_cast<KXSprite*>(frame->getChildren().front());
    }
    // Selection is kept on the frame around the icon, hence the step up to the parent.
    static bool frameSelected(pl::Node* icon) {
        return KXBase::convertToKXBase(icon->getParent())->isSelected();
    }
    // A tap on the category icon, the items swapped in and their scroll demo over.
    void open(ScrollDoubleLayer* menu, int index) {
        tap(categoryIcon(menu, index));
        run(0.2f);
        waitUntilScrolling(menu);
    }
};

// Each name starts with the five characters "p005_", which the icon path check cuts off:
// "p005_sofa" gives "icon/sofa.png".
const std::vector<std::string> ROOM = {"p005_bed", "p005_sofa", "p005_toys"};

TEST_F(ScrollDoubleLayerTest, TheItemColumnStaysShrunkUntilACategoryOpens) {
    ScrollDoubleLayer* menu = twoColumns(ROOM);
    EXPECT_FLOAT_EQ(menu->itemsBackground->getScale(), 0.01f);
    EXPECT_EQ(menu->categoryColumn->getItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(categoryIcon(menu, i)->getUserString(), ROOM[std::size_t(i)]);
        EXPECT_EQ(categoryIcon(menu, i)->getSpriteFileName(),
                  "game/03_minigame/p005/icon/" + ROOM[std::size_t(i)].substr(5) + ".png");
    }
    EXPECT_TRUE(menu->itemWidgets.empty());
    screenshot("menu_two_columns_closed");
}

TEST_F(ScrollDoubleLayerTest, ACategoryTapOpensItsItemsAndATapOnTheOpenOneOnlyBounces) {
    ScrollDoubleLayer* menu = twoColumns(ROOM);
    open(menu, 1);
    EXPECT_EQ(menu->currentCategory, "p005_sofa");
    EXPECT_EQ(numbers(menu), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(menu->itemsBackground->getScale(), 1);
    EXPECT_TRUE(frameSelected(categoryIcon(menu, 1)));
    EXPECT_EQ(menu->selectedCategoryIcon, categoryIcon(menu, 1));
    EXPECT_EQ(timesHeard("sound/Common_016.mp3"), 1);
    screenshot("menu_two_columns_open");

    // This widget's identity tells a reload from a mere bounce: the same pointer means the items
    // stayed, a different one that they were replaced.
    KXScrollItem* first = menu->itemWidgets.at(0);
    tap(categoryIcon(menu, 1));
    EXPECT_NE(categoryIcon(menu, 1)->getActionByTag(HVActionHelper::TAG_BOUNCE), nullptr);
    // Long enough for a reload to show, and past the 400 ms in which another category tap would be
    // ignored, so the next open counts.
    run(0.6f);
    EXPECT_EQ(menu->itemWidgets.at(0), first) << "the open category is not loaded again";

    open(menu, 2);
    EXPECT_EQ(menu->currentCategory, "p005_toys");
    EXPECT_FALSE(frameSelected(categoryIcon(menu, 1)));
    EXPECT_TRUE(frameSelected(categoryIcon(menu, 2)));
    EXPECT_NE(menu->itemWidgets.at(0), first);
}

TEST_F(ScrollDoubleLayerTest, ASecondCategoryTapWithin400MillisecondsIsIgnored) {
    ScrollDoubleLayer* menu = twoColumns(ROOM);
    // The touches are sent by hand to control the timing: the tap on 2 follows the tap on 0 after
    // 0.2 s, inside the 400 ms. Had it been accepted, the category would end as "p005_toys".
    for (int index : {0, 2}) {
        pl::Vec2 at = centre(categoryIcon(menu, index));
        touchDown(1, at);
        touchUp(1, at);
        run(0.2f);
    }
    run(0.6f);
    EXPECT_EQ(menu->currentCategory, "p005_bed");
}

TEST_F(ScrollDoubleLayerTest, DraggingACategoryOutOfTheMenuOpensIt) {
    ScrollDoubleLayer* menu = twoColumns(ROOM);
    // The drag goes left, away from a menu on the right edge. The finger is lifted separately, at
    // the point where the drag left it.
    dragBy(categoryIcon(menu, 2), {-150, 0});
    touchUp(1, fingerAt);
    run(0.6f);
    EXPECT_EQ(menu->currentCategory, "p005_toys");
    EXPECT_FLOAT_EQ(categoryIcon(menu, 2)->getPositionX(),
                    categoryIcon(menu, 2)->getParent()->getContentSize().width / 2)
        << "the icon itself stays";
}

TEST_F(ScrollDoubleLayerTest, TheCategoryHookReplacesTheDefault) {
    ScrollDoubleLayer* menu = twoColumns(ROOM);
    std::vector<pl::Node*> tapped;
    menu->onCategoryClicked = [&](pl::Node* icon, KXTouchEvent* event) {
        EXPECT_NE(event, nullptr);
        tapped.push_back(icon);
    };
    tap(categoryIcon(menu, 0));
    EXPECT_EQ(tapped, std::vector<pl::Node*>{categoryIcon(menu, 0)});
    // An empty category and a background still at 0.01 show that the default opening did not run
    // beside the hook.
    EXPECT_TRUE(menu->currentCategory.empty());
    EXPECT_FLOAT_EQ(menu->itemsBackground->getScale(), 0.01f);
}

TEST_F(ScrollDoubleLayerTest, FillingTheCategoriesAgainEmptiesTheSelections) {
    ScrollDoubleLayer* menu = twoColumns(ROOM);
    open(menu, 1);
    tap(icon(menu, 2));
    EXPECT_EQ(menu->selections["p005_sofa"], std::vector<std::string>{"p005_sofa_002"});
    // The first argument is the number of names that follow the 0. The sofa is not among them, so
    // its old choice must not outlive the refill.
    menu->initCategoryIcons(2, 0, "p005_bed", "p005_toys");
    EXPECT_TRUE(menu->selections["p005_sofa"].empty());
    EXPECT_EQ(menu->selectedCategoryIcon, nullptr);
    EXPECT_EQ(menu->categoryColumn->getItemCount(), 2);
}

// Answers the dress-up menu's "crown" with the shared crowns, as the dress-up frame does.
class CrownDelegate : public ScrollBaseLayerDelegate {
public:
    KXRefList<KXScrollItem> getScrollItems(ScrollBaseLayer* menu,
                                           const std::string& category) override {
        // The name is recorded before it is translated, so the test sees what the menu itself
        // asked for.
        asked.push_back(category);
        return menu->getScrollItems(category == "crown" ? "common_crown" : category);
    }
    std::vector<std::string> asked;
};

TEST_F(ScrollDoubleLayerTest, TheDelegateSuppliesTheItemsOfAMenuCategory) {
    DataManager::setAchievementReceiveed("crown");
    CrownDelegate crowns;
    ScrollDoubleLayer* menu = twoColumns({"dress", "crown"});
    menu->delegate = &crowns;
    open(menu, 1);
    // Exactly one request is expected: "dress" is never opened, so its items are not asked for.
    EXPECT_EQ(crowns.asked, std::vector<std::string>{"crown"});
    EXPECT_EQ(numbers(menu), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    tap(icon(menu, 2));
    EXPECT_EQ(menu->selections["crown"], std::vector<std::string>{"common_crown_002"})
        << "kept under the menu's category, keyed by the item's own";

    tap(icon(menu, 5));
    run(0.5f);
    auto* tip = nodeAs<KXSprite>(dialogNode(menu, "get_tip"), "get_tip");
    EXPECT_EQ(tip->getSpriteFileName(), "game/03_minigame/p012/crown_tips.png");
    auto* progress = nodeAs<pl::Label>(dialogNode(menu, "star_number"), "star_number");
    EXPECT_EQ(progress->getString(), DataManager::getAchievementInfo("crown").progress);
    // With no "sure" button, this notice offers nothing to confirm; it only shows the tip and the
    // progress.
    EXPECT_EQ(dialogNode(menu, "sure"), nullptr);
    screenshot("menu_achievement_notice");
}

} // namespace
