/*
 * Builds popup menus in a headless 64 x 48 window and checks where their buttons go, when they
 * show and which clicks are reported. makePopup assembles a menu from tag lists and puts it into
 * the scene; a test then opens, closes, taps or edits it, lets frames run with seconds() and reads
 * positions through slotOf(), in steps from the main button. The click callback collects tags in
 * clicks, so the list also shows which calls stayed silent.
 */
#include "framework/widgets/OVPopupMenu.h"
#include "framework/widgets/KXButton.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/framework/widgets/OVToolbarFixture.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

#include <string>
#include <vector>

namespace {

const int MAIN = OVPopupMenu::DEFAULT_MAIN_BUTTON_TAG;
// "menu.png" is 10 x 10 and the space 10: one step is 20 along each axis.
constexpr float STEP = 20;

// A popup whose main button ("menu.png") sits at `mainAt`, with the given horizontal and
// vertical buttons ("item.png"); its click callback writes the tags it sees to `clicks`.
class OVPopupMenuTest : public OVToolbarFixture {
protected:
    OVPopupMenu* makePopup(const pl::Vec2& mainAt, const std::vector<int>& horizontal,
                           const std::vector<int>& vertical, const std::vector<int>& fixed = {}) {
        popup = OVPopupMenu::create(
            [this](pl::Node* node, KXTouchEvent*) { clicks.push_back(node->getTag()); });
        main = popup->setMainButton("menu.png", mainAt.x, mainAt.y, MAIN, 1, "_", "s", 5, 0);
        for (int tag : horizontal) {
            popup->addHorizontalButton("item.png", tag, 1, "_", "s", 0);
        }
        for (int tag : vertical) {
            // getTagIndex is negative for a tag not in the list: with vertical {3, 5} and fixed
            // {3}, 3 is added as fixed and 5 as an ordinary button.
            if (OVPopupMenu::getTagIndex(fixed, tag) >= 0) {
                popup->addFixedVerticalButton("item.png", tag, 1, "_", "s", 0);
            } else {
                popup->addVerticalButton("item.png", tag, 1, "_", "s", 0);
            }
        }
        scene()->addChild(popup);
        return popup;
    }
    KXButton* button(int tag) const { return popup->getButtonByTag(tag); }
    // Where the button is, relative to the main button, in steps.
    pl::Vec2 slotOf(int tag) const {
        // From a main button at (10, 10), a button at (50, 10) gives (40, 0) / 20 = (2, 0).
        return (button(tag)->getPosition() - main->getPosition()) * (1 / STEP);
    }

    // Plain pointers that hold no reference: once the popup leaves the scene they may dangle,
    // unless a test retains it first.
    OVPopupMenu* popup = nullptr;
    KXButton* main = nullptr;
    std::vector<int> clicks;
};

void expectSlot(const pl::Vec2& actual, const pl::Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// The window's centre is (32, 24) and the four positions lie in its four quadrants. From (50, 40),
// right of and above the centre, the row runs left and the column down, hence (-1, -1).
TEST_F(OVPopupMenuTest, OpensTowardsTheWindowCentre) {
    struct Case {
        pl::Vec2 mainAt; // the window is 64 x 48
        pl::Vec2 direction;
    };
    const std::vector<Case> cases = {
        {{50, 40}, {-1, -1}},
        {{10, 10}, {1, 1}},
        {{50, 10}, {-1, 1}},
        {{10, 40}, {1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mainAt.x) + ", " + std::to_string(c.mainAt.y));
        makePopup(c.mainAt, {1, 2}, {3});
        for (int tag : {1, 2, 3}) {
            EXPECT_FALSE(button(tag)->isVisible());
        }
        popup->openMenu(false);
        seconds(0.3f);
        expectSlot(slotOf(1), pl::Vec2(c.direction.x, 0));
        expectSlot(slotOf(2), pl::Vec2(2 * c.direction.x, 0));
        expectSlot(slotOf(3), pl::Vec2(0, c.direction.y));
        for (int tag : {1, 2, 3}) {
            EXPECT_TRUE(button(tag)->isVisible());
        }
        popup->closeMenu(false, false);
        seconds(0.3f);
        for (int tag : {1, 2, 3}) {
            expectSlot(slotOf(tag), pl::Vec2::ZERO);
            EXPECT_FALSE(button(tag)->isVisible());
        }
        popup->removeFromParent();
    }
    EXPECT_TRUE(clicks.empty());
}

// A fixed button stays visible one step from the main button while the menu is closed, and an
// ordinary one lies hidden on the main button. Opening puts 5 in slot 2, because 3 keeps slot 1.
TEST_F(OVPopupMenuTest, FixedButtonsKeepASlotOfTheirOwnWhileClosed) {
    makePopup(pl::Vec2(10, 10), {}, {3, 5}, {3});
    expectSlot(slotOf(3), pl::Vec2(0, 1));
    EXPECT_TRUE(button(3)->isVisible());
    expectSlot(slotOf(5), pl::Vec2::ZERO);
    EXPECT_FALSE(button(5)->isVisible());
    EXPECT_EQ(button(3)->getLocalZOrder(), 4);
    EXPECT_EQ(button(5)->getLocalZOrder(), 3);

    popup->openMenu(false);
    seconds(0.3f);
    expectSlot(slotOf(3), pl::Vec2(0, 1));
    expectSlot(slotOf(5), pl::Vec2(0, 2));

    popup->closeMenu(false, false);
    seconds(0.3f);
    expectSlot(slotOf(3), pl::Vec2(0, 1));
    EXPECT_TRUE(button(3)->isVisible());
    expectSlot(slotOf(5), pl::Vec2::ZERO);
    EXPECT_FALSE(button(5)->isVisible());
}

TEST_F(OVPopupMenuTest, ATapOnTheMainButtonTogglesTheMenuAndReportsOneClick) {
    // The pressed picture's name is made of the file name, "_" and "s". The fixture has no
    // menu_s.png, so a test that taps the main button has to expect these two lines.
    expectLog("no texture: file \"menu_s.png\" not found");
    expectLog("KXSprite: cannot load \"menu_s.png\", not loaded");
    makePopup(pl::Vec2(10, 10), {1}, {});
    tap(pl::Vec2(10, 10));
    EXPECT_TRUE(popup->isOpened());
    EXPECT_EQ(clicks, std::vector<int>({MAIN}));
    EXPECT_EQ(main->getContentSize(), pl::Size(8, 8)) << "the opened picture";

    seconds(0.5f);
    tap(pl::Vec2(10, 10));
    EXPECT_FALSE(popup->isOpened());
    EXPECT_EQ(clicks, std::vector<int>({MAIN, MAIN}));
    EXPECT_EQ(main->getContentSize(), pl::Size(10, 10));
}

TEST_F(OVPopupMenuTest, NotifyingOpenAndCloseReportAMainButtonClickEach) {
    makePopup(pl::Vec2(10, 10), {1}, {});
    popup->openMenu(true);
    // Already open, so this adds no click; toggleMenu then closes and adds the second one, and
    // closeMenu finds the menu closed and adds none.
    popup->openMenu(true);
    popup->toggleMenu(true);
    popup->closeMenu(true, false);
    EXPECT_FALSE(popup->isOpened());
    EXPECT_EQ(clicks, std::vector<int>({MAIN, MAIN}));
}

TEST_F(OVPopupMenuTest, AutoCloseClosesOnAnyTouchThatStillReachesTheNodesBelow) {
    for (bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose);
        clicks.clear();
        int below = 0;
        KXTestNode* ground = KXTestNode::create(pl::Director::getInstance().getWinSize());
        ground->setOnClick([&below](pl::Node*, KXTouchEvent*) { ++below; });
        scene()->addChild(ground);
        makePopup(pl::Vec2(10, 10), {1}, {});
        popup->setAutoCloseMenu(autoClose);
        popup->openMenu(false);
        seconds(0.3f);

        // (50, 40) misses the main button at (10, 10) and the 8 x 8 button around (30, 10). The
        // touch still reaches the ground node, and with auto-close on the closing itself reports
        // MAIN.
        tap(pl::Vec2(50, 40));
        EXPECT_EQ(popup->isOpened(), !autoClose);
        EXPECT_EQ(clicks, autoClose ? std::vector<int>({MAIN}) : std::vector<int>());
        EXPECT_EQ(below, 1);
        popup->removeFromParent();
        // The ground's callback refers to below, which ends with this round, so the node has to
        // leave the scene here.
        ground->removeFromParent();
    }
}

TEST_F(OVPopupMenuTest, RemoveItemFoldsAnOpenMenuFirst) {
    makePopup(pl::Vec2(10, 10), {1, 2}, {3});
    popup->removeItem(99);
    EXPECT_EQ(popup->getHorizontalButtonCount(), 2);

    popup->openMenu(false);
    seconds(0.3f);
    // Removing from an open menu starts by closing it, which reports MAIN. The count drops at
    // once, but the button itself lives on until between 0.45 and 0.55 s later.
    popup->removeItem(1);
    EXPECT_FALSE(popup->isOpened());
    EXPECT_EQ(clicks, std::vector<int>({MAIN}));
    EXPECT_EQ(popup->getHorizontalButtonCount(), 1);
    seconds(0.45f);
    EXPECT_NE(button(1), nullptr);
    seconds(0.1f);
    EXPECT_EQ(button(1), nullptr);

    popup->removeItem(3);
    EXPECT_EQ(button(3), nullptr);
    EXPECT_EQ(popup->getVerticalButtonCount(), 0);
    popup->openMenu(false);
    seconds(0.3f);
    expectSlot(slotOf(2), pl::Vec2(1, 0));
}

TEST_F(OVPopupMenuTest, AMenuEnteringASceneAgainComesBackClosed) {
    expectLog("no texture: file \"menu_s.png\" not found");
    expectLog("KXSprite: cannot load \"menu_s.png\", not loaded");
    makePopup(pl::Vec2(10, 10), {1}, {});
    popup->openMenu(false);
    seconds(0.3f);
    // Without this reference, removing the popup from the scene could destroy it before it is
    // added again.
    popup->retain();
    popup->removeFromParent();
    scene()->addChild(popup);
    popup->release();
    EXPECT_FALSE(popup->isOpened());
    EXPECT_FALSE(button(1)->isVisible());
    EXPECT_EQ(main->getContentSize(), pl::Size(10, 10));
    tap(pl::Vec2(10, 10));
    EXPECT_TRUE(popup->isOpened());
}

TEST_F(OVPopupMenuTest, ListsSetFromTagsAreLaidOutClosedAtOnce) {
    makePopup(pl::Vec2(10, 10), {1, 2}, {3});
    popup->openMenu(false);
    seconds(0.3f);
    // The list keeps the tags as given, so 42 counts although no button has it. Button 2 folds
    // without a frame being run, while the vertical button 3 stays shown.
    popup->setHorizontalButtonTags({2, 42});
    EXPECT_EQ(popup->getHorizontalButtonCount(), 2);
    expectSlot(slotOf(2), pl::Vec2::ZERO);
    EXPECT_FALSE(button(2)->isVisible());
    EXPECT_TRUE(button(3)->isVisible());

    popup->setVerticalButtonTags({});
    popup->closeMenu(false, true);
    // Button 1 was dropped from the horizontal list but still exists, so it can be listed here.
    // Slots follow the order of the tags, 3 first and 1 second.
    popup->setVerticalButtonTags({3, 1});
    popup->openMenu(false);
    seconds(0.3f);
    expectSlot(slotOf(3), pl::Vec2(0, 1));
    expectSlot(slotOf(1), pl::Vec2(0, 2));
}

TEST_F(OVPopupMenuTest, AButtonWithAMissingPictureIsNotListed) {
    expectLog("no texture: file \"missing.png\" not found");
    expectLog("toolbar button 77: no picture missing.png");
    expectLog("toolbar button 1: no picture missing.png");
    expectLog("toolbar button 2: no picture missing.png");
    popup = OVPopupMenu::create(nullptr);
    EXPECT_EQ(popup->setMainButton("missing.png", 0, 0, 77, 1, "_", "s", 0, 0), nullptr);
    // A failed main button leaves the default tag in place instead of 77, and without a main
    // button openMenu leaves the menu closed.
    EXPECT_EQ(popup->getMainButtonTag(), MAIN);
    EXPECT_EQ(popup->addHorizontalButton("missing.png", 1, 1, "_", "s", 0), nullptr);
    EXPECT_EQ(popup->addFixedVerticalButton("missing.png", 2, 1, "_", "s", 0), nullptr);
    EXPECT_EQ(popup->getHorizontalButtonCount(), 0);
    EXPECT_EQ(popup->getVerticalButtonCount(), 0);
    popup->openMenu(true);
    EXPECT_FALSE(popup->isOpened());
}

} // namespace
