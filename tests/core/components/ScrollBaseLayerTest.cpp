/*
 * Drives the scrolling item menu with simulated touches and checks selection, dragging, locks,
 * purchases, hints and removal. Most tests open a category with oneColumn(), reach an item through
 * icon() or frameOf(), and then read the menu's own state or the sounds heard. An item's icon sits
 * in a frame: the frame carries the selection and the lock badge, while the icon holds the node
 * being dragged out. Item keys join category and number, as in "p005_toys_3", and the saved data
 * normally uses the same key. Table rows have to be changed before the menu is made from them.
 */
#include "core/components/ScrollLayer.h"

#include "core/components/Model.h"
#include "core/helpers/HVTipHelper.h"
#include "core/progress/DataManager.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/KXScrollItem.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/PropertyList.h"
#include "platform/engine/Scene.h"
#include "platform/render/Label.h"
#include "tables/ConfigDataTemplate.h"
#include "tests/core/components/MenuFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const TAP_SOUND = "sound/Common_016.mp3";
const char* const DRAG_SOUND = "sound/Common_005.mp3";
const char* const UNLOCK_SOUND = "sound/Common_058.mp3";
// Moves the finger 150 units to the left and not at all up or down, so the menu reads it as a drag
// out and not as scrolling.
const pl::Vec2 OUT_OF_THE_MENU(-150, 0);

class ScrollBaseLayerTest : public MenuFixture {
protected:
    static bool selected(pl::Node* node) { return KXBase::convertToKXBase(node)->isSelected(); }
    static std::vector<std::string> selectionsOf(ScrollBaseLayer* menu, const std::string& key) {
        // A key without an entry gives an empty list, so this also works for a category in which
        // nothing has been chosen yet.
        return menu->selections[key];
    }
    static pl::Node* dragNode(KXSprite* icon) {
        // The menu keeps the dragged node as the icon's user reference. Without a drag the
        // reference is null, and so is the result.
        return dynamic_cast<pl::Node*>(icon->getUserRef());
    }
    // Frames until the badge has faded off the frame.
    void waitForBadgeToGo(pl::Node* frame) {
        // Gives up after 120 frames, so a badge that stays cannot hang the test. The caller still
        // has to check that it has gone.
        for (int i = 0; i < 120 && frame->getChildByName(ScrollBaseLayer::BADGE); ++i) {
            step();
        }
    }
    static bool locked(ScrollBaseLayer* menu, const std::string& key) {
        // Every state except free counts as locked, whether the item is waiting for stars or for
        // something else.
        return menu->itemStates[key] != eItemStateFree;
    }
};

// Both ends are included: range(0, 20) gives 21 numbers, and a first number above the last gives
// none.
std::vector<int> range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

// What one category should show. An item missing from the badge list must have no badge.
struct CategoryCase {
    const char* category;
    std::vector<int> numbers;
    // Item -> the price on its star badge.
    std::vector<std::pair<int, const char*>> badges;
    // Item -> the picture its icon shows while locked.
    std::vector<std::pair<int, const char*>> lockedIcons;
};

TEST_F(ScrollBaseLayerTest, ItemsFollowTheCategoryRowInOrderWithTheirLockBadges) {
    DataManager::setAchievementReceiveed("crown");
    const CategoryCase cases[] = {
        {"p011_stamp", range(0, 20), {{19, "3"}, {20, "3"}}, {}},
        {"common_acc",
         range(1, 10),
         {{3, "4"}, {4, "4"}, {9, "4"}, {10, "4"}},
         {{7, "game/03_minigame/p001/ui/icon/bonus_common_acc.png"}}},
        {"common_crown",
         range(1, 8),
         {{3, "4"}, {4, "4"}, {6, "4"}, {7, "4"}, {8, "4"}},
         {{5, "game/03_minigame/p001/ui/common_icon/crown/005_n.png"}}},
    };
    for (const CategoryCase& c : cases) {
        ScrollLayer* menu = oneColumn(c.category);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(numbers(menu), c.numbers) << c.category;
        // Starts above any real position so that the first item passes. After that each frame must
        // lie strictly below the one before it.
        float above = 1e9f;
        for (int number : c.numbers) {
            KXSprite* frame = frameOf(menu, number);
            ASSERT_NE(frame, nullptr);
            EXPECT_LT(frame->getPositionY(), above) << c.category << " item " << number;
            above = frame->getPositionY();
            pl::Node* badge = frame->getChildByName(ScrollBaseLayer::BADGE);
            auto price = std::find_if(c.badges.begin(), c.badges.end(),
                                      [number](const auto& b) { return b.first == number; });
            // Checks both directions, a missing badge as well as an unexpected one. It also has to
            // be fatal, because price is read below and must not be the end of the list.
            ASSERT_EQ(badge != nullptr, price != c.badges.end()) << c.category << " " << number;
            if (badge) {
                auto* label = dynamic_cast<pl::Label*>(badge->getChildren().front());
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->getString(), price->second);
            }
        }
        for (const auto& [number, picture] : c.lockedIcons) {
            EXPECT_EQ(icon(menu, number)->getSpriteFileName(), picture) << c.category;
        }
        const ScrollCategoryConfig* row = ConfigDataTemplate<ScrollCategoryConfig>::Tem(c.category);
        // Icon files are the row's prefix and the number in three digits, so item 1 ends in
        // 001.png.
        EXPECT_EQ(icon(menu, 1)->getSpriteFileName(), row->iconPrefix + "001.png");
        // Only a category that begins at 0 has the cancel item, and its picture comes from the
        // common files and not from the prefix.
        if (c.numbers.front() == 0) {
            EXPECT_EQ(icon(menu, 0)->getSpriteFileName(), "game/01_common/ui/cancel.png");
        }
        screenshot(std::string("menu_") + c.category);
        menu->removeFromParent();
    }
}

TEST_F(ScrollBaseLayerTest, AnIconThatCannotBeLoadedEndsTheList) {
    // The row now promises nine items, but loading stops at the seventh picture, so the list ends
    // at 6 and nothing after the gap is tried. The log line is announced before the menu is made,
    // since that is when it is written.
    ConfigDataTemplate<ScrollCategoryConfig>::Tem("p005_toys")->count = "9";
    expectLog("game/03_minigame/p005/icon/toys/007.png");
    ScrollLayer* menu = oneColumn("p005_toys");
    EXPECT_EQ(numbers(menu), range(1, 6));
}

TEST_F(ScrollBaseLayerTest, MenuStartsHiddenAndShowsAtTheScreenEdge) {
    // Made directly and not through oneColumn(), so that the menu can be seen before it is shown.
    ScrollLayer* menu = ScrollLayer::create(eDirectionRight, "p005_bg", scene());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), static_cast<pl::Node*>(scene()));
    EXPECT_EQ(menu->getLocalZOrder(), ScrollBaseLayer::MENU_Z);
    // Measured in world space, so the result can be compared with the screen whatever the panel's
    // parent does.
    auto panelLeft = [menu] { return menu->panelLayer->convertToWorldSpace({0, 0}).x; };
    EXPECT_GE(panelLeft(), SCREEN_WIDTH) << "out of sight";
    EXPECT_GT(menu->show(true, 0.2f), 0.8f) << "the slide, then the scroll demo";
    run(0.5f);
    // At 0.5 s the panel still refuses touches, and by 0.9 s it has arrived and takes them.
    EXPECT_FALSE(menu->panelLayer->isEnabled()) << "no touch while it slides";
    run(0.4f);
    float width = menu->panelLayer->getContentSize().width;
    EXPECT_NEAR(panelLeft(), SCREEN_WIDTH - width, 0.5f);
    EXPECT_TRUE(menu->panelLayer->isEnabled());
    EXPECT_EQ(menu->shrinkButton->getSpriteFileName(), "game/01_common/ui/down.png");
    EXPECT_EQ(timesHeard("sound/Common_002.mp3"), 1);

    menu->hide(false, false, 0);
    // A normal hide moves the panel by 0.72 of its width, so with a width of 100 a strip of 28
    // stays on screen and the shrink button with it.
    EXPECT_NEAR(panelLeft(), SCREEN_WIDTH - width + 0.72f * width, 0.5f);
    pl::Vec2 shrink = centre(menu->shrinkButton);
    EXPECT_GT(shrink.x, 0);
    EXPECT_LT(shrink.x, SCREEN_WIDTH) << "the shrink button stays on screen";
    EXPECT_EQ(menu->shrinkButton->getSpriteFileName(), "game/01_common/ui/up.png");
    menu->hide(false, true, 0);
    // The button's box is in the panel's space, so its left edge is converted by the panel. If
    // even that edge is past the screen, nothing of the button is left in view.
    float shrinkLeft =
        menu->panelLayer->convertToWorldSpace({menu->shrinkButton->getBoundingBox().getMinX(), 0})
            .x;
    EXPECT_GT(shrinkLeft, SCREEN_WIDTH) << "a full hide takes the shrink button off screen too";
}

TEST_F(ScrollBaseLayerTest, ShrinkButtonTogglesThePanelAndIgnoresASecondTapWithinHalfASecond) {
    ScrollLayer* menu = oneColumn("p005_bg");
    float shown = menu->panelLayer->getPositionX();
    pl::Vec2 at = centre(menu->shrinkButton);
    // The taps are one frame apart. If both counted, the panel would hide and come straight back,
    // so one hidden panel proves that the second was dropped.
    for (int tapCount = 0; tapCount < 2; ++tapCount) {
        touchDown(1, at);
        touchUp(1, at);
        step();
    }
    run(0.8f);
    float width = menu->panelLayer->getContentSize().width;
    EXPECT_NEAR(menu->panelLayer->getPositionX(), shown + 0.72f * width, 0.5f) << "hidden once";
    tap(menu->shrinkButton);
    // The earlier 0.8 s has let the half second pass, so this single tap works again.
    run(0.8f);
    EXPECT_NEAR(menu->panelLayer->getPositionX(), shown, 0.5f) << "shown again";
}

TEST_F(ScrollBaseLayerTest, AutoHideHidesTheMenuAfterTheLastTouch) {
    ScrollLayer* menu = oneColumn("p005_bg");
    float shown = menu->panelLayer->getPositionX();
    // One second of delay, without repeat. The waits below are chosen around that second.
    menu->setAutoHide(1, false);
    run(0.6f);
    pl::Vec2 at = centre(icon(menu, 2));
    touchDown(1, at);
    // 1.2 s have now passed since the delay was set, more than the second allowed, so only the
    // held touch can be keeping the menu open.
    run(0.6f);
    EXPECT_FLOAT_EQ(menu->panelLayer->getPositionX(), shown) << "a touch holds the menu";
    touchUp(1, at);
    // Only 0.6 s after the release, so a delay counted from the release has not run out. The 1.2 s
    // that follow take it to 1.8 s.
    run(0.6f);
    EXPECT_FLOAT_EQ(menu->panelLayer->getPositionX(), shown) << "the delay starts again";
    run(1.2f);
    EXPECT_GT(menu->panelLayer->getPositionX(), shown);
    EXPECT_FALSE(menu->autoHideArmed) << "without repeat it hides once";
}

TEST_F(ScrollBaseLayerTest, TapSelectsTheItemAndTheClickedHookFollows) {
    ScrollLayer* menu = oneColumn("p005_bg");
    std::vector<std::pair<KXSprite*, bool>> clicks;
    menu->onItemClicked = [&](KXSprite* tapped, KXTouchEvent* event) {
        EXPECT_NE(event, nullptr);
        // Records the selection at the moment of the call, since reading it after the tap would
        // not show which came first. The state lies on the frame, which is the icon's parent.
        clicks.push_back({tapped, selected(tapped->getParent())});
    };
    tap(icon(menu, 2));
    // Fatal because the first entry is read right after it.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, icon(menu, 2));
    EXPECT_TRUE(clicks[0].second) << "the hook runs after the selection";
    EXPECT_EQ(selectionsOf(menu, "p005_bg"), std::vector<std::string>{"p005_bg_002"});
    EXPECT_EQ(frameOf(menu, 2)->getSpriteFileName(), "game/01_common/ui/frame006_l.png");
    EXPECT_EQ(timesHeard(TAP_SOUND), 1);
    EXPECT_EQ(menu->lastTappedIcon, icon(menu, 2));

    // In this category a new choice replaces the old one, and the old frame gets its plain picture
    // back.
    tap(icon(menu, 5));
    EXPECT_EQ(selectionsOf(menu, "p005_bg"), std::vector<std::string>{"p005_bg_005"})
        << "one item at a time";
    EXPECT_FALSE(selected(frameOf(menu, 2)));
    EXPECT_EQ(frameOf(menu, 2)->getSpriteFileName(), "game/01_common/ui/frame006.png");
    tap(icon(menu, 5));
    EXPECT_TRUE(selected(frameOf(menu, 5))) << "not a click-cancel category";
    EXPECT_EQ(menu->getSelectedIcons(), std::vector<KXSprite*>{icon(menu, 5)});
}

TEST_F(ScrollBaseLayerTest, ASecondTapWithin300MillisecondsIsIgnored) {
    ScrollLayer* menu = oneColumn("p005_bg");
    // Uses raw touches with a single frame between the items, well inside the 300 ms. The second
    // item is a different one, so the limit belongs to the menu and not to each item.
    for (int number : {2, 3}) {
        pl::Vec2 at = centre(icon(menu, number));
        touchDown(1, at);
        touchUp(1, at);
        step();
    }
    EXPECT_EQ(selectionsOf(menu, "p005_bg"), std::vector<std::string>{"p005_bg_002"});
}

TEST_F(ScrollBaseLayerTest, ClickCancelItemsAreTakenOffByASecondTapAndNotDraggedWhileSelected) {
    ScrollLayer* menu = oneColumn("p005_toys");
    tap(icon(menu, 2));
    EXPECT_TRUE(selected(frameOf(menu, 2)));
    // The item is selected at this point. Dragging it is refused, because in this category a touch
    // on a chosen item is meant to take it off.
    dragBy(icon(menu, 2), OUT_OF_THE_MENU);
    EXPECT_EQ(dragNode(icon(menu, 2)), nullptr) << "a selected click-cancel item stays";
    touchUp(1, fingerAt);
    // Lets the 300 ms between taps pass, or the next tap would be ignored and the item would stay
    // selected.
    run(0.4f);
    tap(icon(menu, 2));
    EXPECT_FALSE(selected(frameOf(menu, 2)));
    EXPECT_TRUE(selectionsOf(menu, "p005_toys").empty());

    tap(icon(menu, 2));
    menu->dragSelectedAllowed = true;
    dragBy(icon(menu, 2), OUT_OF_THE_MENU);
    EXPECT_NE(dragNode(icon(menu, 2)), nullptr) << "unless the scene allows it";
    touchUp(1, fingerAt);
}

TEST_F(ScrollBaseLayerTest, ACategoryTheSceneNamesIsClickCancelToo) {
    ScrollLayer* menu = oneColumn("p005_bg");
    // The first argument is the number of names that follow, so it has to be changed together with
    // the list.
    menu->setClickCancelAbleCategories(2, "p005_sofa", "p005_bg");
    tap(icon(menu, 3));
    tap(icon(menu, 3));
    EXPECT_TRUE(selectionsOf(menu, "p005_bg").empty());
}

TEST_F(ScrollBaseLayerTest, MultiSelectKeepsEachItemOnceAndShowsSelectedPictures) {
    ScrollLayer* menu = oneColumn("p005_particle");
    menu->setItemIsSelected("p005_particle", 2, true, nullptr);
    // The same item is selected twice on purpose, and it must still appear once in the list.
    menu->setItemIsSelected("p005_particle", 2, true, nullptr);
    menu->setItemIsSelected("p005_particle", 3, true, nullptr);
    EXPECT_EQ(selectionsOf(menu, "p005_particle"),
              (std::vector<std::string>{"p005_particle_002", "p005_particle_003"}));
    // A selected item in this category shows the picture ending in _s, and it returns to the plain
    // one when it is taken off.
    EXPECT_EQ(icon(menu, 2)->getSpriteFileName(), "game/03_minigame/p005/icon/particle/002_s.png");
    menu->setItemIsSelected("p005_particle", 2, false, nullptr);
    EXPECT_EQ(selectionsOf(menu, "p005_particle"), std::vector<std::string>{"p005_particle_003"});
    EXPECT_EQ(icon(menu, 2)->getSpriteFileName(), "game/03_minigame/p005/icon/particle/002.png");
    EXPECT_EQ(menu->getSelectedIcons(), std::vector<KXSprite*>{icon(menu, 3)});
}

// One kind of row and a test that tells whether the node made from it is the right one.
struct DragCase {
    const char* category;
    int number;
    std::function<bool(pl::Node*)> isRightNode;
    const char* what;
};

TEST_F(ScrollBaseLayerTest, DraggingAnItemOutCreatesItsNodeAtTheFingersOffset) {
    // Turns one row into a skeleton before any menu is built, so the three cases cover the three
    // kinds of node a drag can make.
    ScrollItemsConfig& skeletonRow = changeRow("p005_bed_2");
    skeletonRow.nodeKind = 1;
    skeletonRow.dragFile = "game/skeleton/common/air/air";
    skeletonRow.animation = "aniIdle";
    const DragCase cases[] = {
        {"p005_toys", 2,
         [](pl::Node* node) {
             auto* sprite = dynamic_cast<KXSprite*>(node);
             return sprite &&
                    sprite->getSpriteFileName() == "game/03_minigame/p005/icon/toys/002.png";
         },
         "a picture"},
        {"p005_bed", 2,
         [](pl::Node* node) {
             auto* skeleton = dynamic_cast<KXSkeletonAnimation*>(node);
             return skeleton && skeleton->getPlayingAnimationName(0) == "aniIdle";
         },
         "a skeleton playing the row's animation"},
        {"p005_npc", 1,
         [](pl::Node* node) {
             auto* model = dynamic_cast<Model*>(node);
             return model && model->modelKey == "fguest_a";
         },
         "the row's character"},
    };
    for (const DragCase& c : cases) {
        ScrollLayer* menu = oneColumn(c.category);
        // The hooks hold references to these counters, so the menu is removed at the end of each
        // round, before the counters go out of scope.
        int began = 0;
        int moving = 0;
        menu->onItemDragBegan = [&](KXSprite*, KXTouchEvent*) { ++began; };
        menu->onItemDragMoving = [&](KXSprite*, KXTouchEvent*) { ++moving; };
        KXSprite* dragged = icon(menu, c.number);
        dragBy(dragged, OUT_OF_THE_MENU);
        pl::Node* node = dragNode(dragged);
        ASSERT_NE(node, nullptr) << c.what;
        EXPECT_TRUE(c.isRightNode(node)) << c.what;
        EXPECT_EQ(began, 1);
        EXPECT_GT(moving, 3) << "the node follows the finger";
        EXPECT_EQ(node->getParent(), menu);
        EXPECT_EQ(node->getLocalZOrder(), ScrollBaseLayer::DRAG_NODE_Z);
        const ScrollItemsConfig& row =
            changeRow(std::string(c.category) + "_" + std::to_string(c.number));
        // The node belongs to the menu, so the finger is converted to the menu's space before the
        // row's offset is added. A finger at (500, 300) with an offset of (0, 40) puts the node at
        // (500, 340).
        pl::Vec2 expected =
            menu->convertToNodeSpace(fingerAt) + pl::PropertyList::pointFromString(row.offset);
        EXPECT_NEAR(node->getPositionX(), expected.x, 0.01f) << c.what;
        EXPECT_NEAR(node->getPositionY(), expected.y, 0.01f) << c.what;
        // Gives the node time to reach its full scale and opacity before they are checked.
        run(0.2f);
        EXPECT_FLOAT_EQ(node->getScale(), row.scale) << c.what;
        EXPECT_EQ(node->getOpacity(), 255);
        EXPECT_FLOAT_EQ(KXBase::convertToKXBase(node)->getSavedScale(), row.scale);
        EXPECT_TRUE(menu->itemColumn->isScrollPaused());
        EXPECT_TRUE(selected(dragged->getParent())) << "a dragged item is chosen";
        EXPECT_EQ(timesHeard(DRAG_SOUND), 1);
        // Clears the recorded sounds so that the next case also counts its drag sound from zero.
        heard.clear();
        screenshot(std::string("menu_drag_") + c.category);

        touchUp(1, fingerAt);
        run(0.2f);
        // The menu does not clean up after a drop on its own: without a hook the node stays where
        // it is, although scrolling goes on.
        EXPECT_EQ(node->getParent(), menu) << "without a drop hook the node stays";
        EXPECT_FALSE(menu->itemColumn->isScrollPaused());
        menu->removeFromParent();
    }
}

TEST_F(ScrollBaseLayerTest, DraggingUpAndDownScrollsTheColumnWithoutADragNode) {
    ScrollLayer* menu = oneColumn("p011_stamp");
    float top = menu->itemColumn->getPositionY();
    // A vertical move belongs to the column. The 200 units need not arrive in full, since a part
    // can be used up before scrolling starts, so more than 100 is enough.
    dragBy(icon(menu, 3), {0, 200});
    EXPECT_EQ(dragNode(icon(menu, 3)), nullptr);
    EXPECT_GT(menu->itemColumn->getPositionY(), top + 100);
    touchUp(1, fingerAt);
}

TEST_F(ScrollBaseLayerTest, TheDropHookTakesTheDragNodeAndResumeScrollRemovesIt) {
    ScrollLayer* menu = oneColumn("p005_bg");
    KXSprite* dropped = nullptr;
    // Keeps the node alive after the menu lets go of it, so that its missing parent can still be
    // checked.
    pl::RefPtr<pl::Node> node;
    menu->onItemDragEnded = [&](KXSprite* dragged, KXTouchEvent* event) {
        EXPECT_NE(event, nullptr);
        dropped = dragged;
        // Has to be read before resumeScroll(), which clears the icon's reference to the node.
        node = dragNode(dragged);
        menu->resumeScroll(dragged);
    };
    dragBy(icon(menu, 2), OUT_OF_THE_MENU);
    touchUp(1, fingerAt);
    run(0.2f);
    EXPECT_EQ(dropped, icon(menu, 2));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(icon(menu, 2)->getUserRef(), nullptr);
    EXPECT_FALSE(menu->itemColumn->isScrollPaused());
    // A reference left on the icon or a column still paused would block this second drag.
    dragBy(icon(menu, 2), OUT_OF_THE_MENU);
    EXPECT_NE(dragNode(icon(menu, 2)), nullptr) << "the item can be dragged again";
    touchUp(1, fingerAt);
}

// For each hook, which of the two default actions still happens once the hook is installed.
struct HookCase {
    const char* what;
    std::function<void(ScrollBaseLayer*, int&)> install;
    bool tapSelects;
    bool dragMakesNode;
};

TEST_F(ScrollBaseLayerTest, TouchHooksReplaceTheirDefaults) {
    const HookCase cases[] = {
        {"touch test",
         [](ScrollBaseLayer* menu, int& calls) {
             // Refusing the touch at its start stops everything that would follow, so there is
             // neither a selection nor a drag.
             menu->onItemTouchAble = [&calls](pl::Node*, KXTouchEvent*) {
                 ++calls;
                 return false;
             };
         },
         false, false},
        {"drag handling",
         [](ScrollBaseLayer* menu, int& calls) {
             // Returning false here stops only the drag, so a tap still selects.
             menu->onItemWillMoveTo = [&calls](pl::Node*, KXTouchEvent*) {
                 ++calls;
                 return false;
             };
         },
         true, false},
        {"touch end",
         [](ScrollBaseLayer* menu, int& calls) {
             // This hook takes over the end of the touch, where a tap would select. The drag has
             // begun before that and still makes its node.
             menu->onItemTouchEnded = [&calls](pl::Node*, KXTouchEvent*) { ++calls; };
         },
         false, true},
    };
    for (const HookCase& c : cases) {
        ScrollLayer* menu = oneColumn("p005_toys");
        int calls = 0;
        c.install(menu, calls);
        tap(icon(menu, 4));
        EXPECT_EQ(selected(frameOf(menu, 4)), c.tapSelects) << c.what;
        // Drags a different item from the one tapped, because a selected item in this category
        // could not be dragged and would hide what the hook does.
        dragBy(icon(menu, 2), OUT_OF_THE_MENU);
        EXPECT_EQ(dragNode(icon(menu, 2)) != nullptr, c.dragMakesNode) << c.what;
        touchUp(1, fingerAt);
        step();
        EXPECT_GT(calls, 0) << c.what;
        menu->removeFromParent();
    }
}

TEST_F(ScrollBaseLayerTest, TheCancelItemOnlyReachesTheClickedHookAndIsNeverDragged) {
    ScrollLayer* menu = oneColumn("p011_stamp");
    std::vector<KXSprite*> clicked;
    menu->onItemClicked = [&](KXSprite* tapped, KXTouchEvent*) { clicked.push_back(tapped); };
    tap(icon(menu, 0));
    // The hook gets the icon itself, so a scene can recognise the cancel item although nothing is
    // selected and no tap sound is played.
    EXPECT_EQ(clicked, std::vector<KXSprite*>{icon(menu, 0)});
    EXPECT_TRUE(selectionsOf(menu, "p011_stamp").empty());
    EXPECT_EQ(timesHeard(TAP_SOUND), 0);
    dragBy(icon(menu, 0), OUT_OF_THE_MENU);
    EXPECT_EQ(dragNode(icon(menu, 0)), nullptr);
    touchUp(1, fingerAt);
}

TEST_F(ScrollBaseLayerTest, ALockedItemDraggedSidewaysOpensItsDialogInstead) {
    ScrollLayer* menu = oneColumn("p005_toys");
    dragBy(icon(menu, 3), OUT_OF_THE_MENU);
    EXPECT_EQ(dragNode(icon(menu, 3)), nullptr);
    // Time for the dialog to open before its nodes are looked up.
    run(0.6f);
    EXPECT_NE(dialogNode(menu, "nostar_layer"), nullptr) << "no stars yet";
    EXPECT_EQ(dialogNode(menu, "sure"), nullptr) << "no payment is offered";
    EXPECT_EQ(timesHeard("sound/popup.mp3"), 1);
    touchUp(1, fingerAt);
    tap(dialogNode(menu, "cancel"));
    EXPECT_EQ(timesHeard("sound/close.mp3"), 1);
    run(0.8f);
    EXPECT_EQ(dialogNode(menu, "cancel"), nullptr);
    // Closing the dialog changes nothing about the item.
    EXPECT_TRUE(locked(menu, "p005_toys_3"));
}

// The item costs 3 stars, so the two cases lie just below the price and exactly on it.
struct PurchaseCase {
    int stars;
    const char* dialog;
};

TEST_F(ScrollBaseLayerTest, AStarItemOpensTheDialogThatTheStarTotalAllows) {
    const PurchaseCase cases[] = {{2, "nostar_layer"}, {3, "usestar_layer"}};
    for (const PurchaseCase& c : cases) {
        // Adds the difference to reach the wanted total whatever is there already: from 2 stars,
        // the second case adds 3 - 2 = 1.
        DataManager::addStars(c.stars - DataManager::getTotalStars(), false);
        ScrollLayer* menu = oneColumn("p005_toys");
        tap(icon(menu, 3));
        run(0.5f);
        EXPECT_NE(dialogNode(menu, c.dialog), nullptr) << c.stars << " stars";
        EXPECT_EQ(DataManager::getTotalStars(), c.stars) << "nothing is paid by the tap";
        tap(dialogNode(menu, "cancel"));
        run(0.8f);
        // The next case needs a new menu, so that its dialog is not mixed up with this one.
        menu->removeFromParent();
    }
}

TEST_F(ScrollBaseLayerTest, PayingTakesTheStarsAndTheItemUnlocksSelected) {
    DataManager::addStars(3, false);
    int notices = 0;
    // The listener refers to a local counter, so it has to be removed before the test returns.
    pl::Director::getInstance().getEventDispatcher()->addCustomEventListener(
        "star_change_notify", [&](pl::EventCustom*) { ++notices; });
    ScrollLayer* menu = oneColumn("p005_toys");
    tap(icon(menu, 3));
    // A tap on a locked item does not select it. The choice is remembered and made once the stars
    // have been paid.
    EXPECT_FALSE(selected(frameOf(menu, 3)));
    run(0.5f);
    tap(dialogNode(menu, "sure"));
    EXPECT_EQ(DataManager::getTotalStars(), 0);
    EXPECT_EQ(notices, 1) << "the star bar hears of it";
    EXPECT_TRUE(DataManager::isItemGetted("p005_toys_3"));
    EXPECT_FALSE(locked(menu, "p005_toys_3"));
    EXPECT_TRUE(selected(frameOf(menu, 3))) << "the item the child tapped is chosen";
    EXPECT_EQ(timesHeard("sound/button.mp3"), 1);
    EXPECT_EQ(timesHeard(UNLOCK_SOUND), 1);
    // The item is already free here, while its badge is still fading, so the badge is waited for
    // separately.
    waitForBadgeToGo(frameOf(menu, 3));
    EXPECT_EQ(frameOf(menu, 3)->getChildByName(ScrollBaseLayer::BADGE), nullptr);
    pl::Director::getInstance().getEventDispatcher()->removeCustomEventListeners(
        "star_change_notify");
}

TEST_F(ScrollBaseLayerTest, NoItemIsGrantedWhenTheStarsAreGoneBeforePaying) {
    DataManager::addStars(3, false);
    ScrollLayer* menu = oneColumn("p005_toys");
    tap(icon(menu, 3));
    run(0.5f);
    // Takes stars away while the dialog is open: 3 - 2 = 1 is left, less than the price. The total
    // is therefore checked again when paying, and the last star is not touched.
    DataManager::addStars(-2, false);
    tap(dialogNode(menu, "sure"));
    EXPECT_EQ(DataManager::getTotalStars(), 1);
    EXPECT_FALSE(DataManager::isItemGetted("p005_toys_3"));
    EXPECT_TRUE(locked(menu, "p005_toys_3"));
    EXPECT_TRUE(logged("p005_toys_3 stays locked"));
}

TEST_F(ScrollBaseLayerTest, AnItemNamingACharacterIsOwnedThroughTheCharacterKey) {
    for (const char* key : {"p005_npc_2", "p005_npc_3"}) {
        // Both rows get a price of 2 stars before the menu reads them.
        ScrollItemsConfig& row = changeRow(key);
        row.lockKind = eItemStateStars;
        row.lockParam = "2";
    }
    DataManager::addStars(2, false);
    ScrollLayer* menu = oneColumn("p005_npc");
    tap(icon(menu, 2));
    run(0.5f);
    tap(dialogNode(menu, "sure"));
    // The purchase is stored under the character's key, not under p005_npc_2, so a character
    // bought in one place is owned wherever that key is used.
    EXPECT_TRUE(DataManager::isItemGetted("fguest_b"));
    EXPECT_FALSE(locked(menu, "p005_npc_2"));

    DataManager::setItemGetted("fguest_c");
    // Ownership changed without the menu being told, so the item is still locked right after it.
    // The menu finds out at its next regular look.
    EXPECT_TRUE(locked(menu, "p005_npc_3"));
    run(0.55f);
    EXPECT_FALSE(locked(menu, "p005_npc_3")) << "noticed within half a second";
}

TEST_F(ScrollBaseLayerTest, OwnedItemsUnlockWithOneSoundAndTheirParticles) {
    ScrollLayer* menu = oneColumn("common_acc");
    // Both items become owned before the menu looks again, so they unlock together and the sound
    // limit is put to the test.
    DataManager::setItemGetted("common_acc_3");
    DataManager::setItemGetted("common_acc_4");
    run(0.55f);
    EXPECT_FALSE(locked(menu, "common_acc_3"));
    EXPECT_FALSE(locked(menu, "common_acc_4"));
    EXPECT_EQ(timesHeard(UNLOCK_SOUND), 1) << "once in 500 ms";
    // The particle nodes carry the name of their file. The first comes with the unlocking, the
    // second once the badge has gone.
    EXPECT_NE(menu->getChildByName("particles/unlock.plist"), nullptr);
    waitForBadgeToGo(frameOf(menu, 4));
    EXPECT_NE(menu->getChildByName("particles/unlockend.plist"), nullptr);
    // Selection on unlocking is kept for the item that was tapped, so items earned elsewhere do
    // not change the child's choice.
    EXPECT_TRUE(selectionsOf(menu, "common_acc").empty()) << "items the child did not tap";
}

TEST_F(ScrollBaseLayerTest, ADailyGiftItemShowsItsNoticeAndIsHandedOutOnceEarned) {
    ScrollLayer* menu = oneColumn("common_wings");
    EXPECT_EQ(icon(menu, 4)->getSpriteFileName(),
              "game/03_minigame/p001/ui/icon/bonus_common_wings.png");
    tap(icon(menu, 4));
    run(0.5f);
    EXPECT_NE(dialogNode(menu, "dailytips_layer"), nullptr);
    tap(dialogNode(menu, "cancel"));
    run(0.8f);
    menu->removeFromParent();

    // The gift is marked as earned before the new menu is made, and the menu hands it over after
    // it has been shown.
    DataManager::setItemWaitGet("common_wings_4", true);
    menu = ScrollLayer::create(eDirectionRight, "common_wings", scene());
    menu->showWithDragTip(nullptr, {300, 300}, 0);
    run(3);
    EXPECT_TRUE(DataManager::isItemGetted("common_wings_4"));
    // The waiting mark is cleared as the item is handed out, so the gift is not given a second
    // time.
    EXPECT_FALSE(DataManager::isWaitItemGetted("common_wings_4"));
    EXPECT_FALSE(locked(menu, "common_wings_4"));
    EXPECT_TRUE(selected(frameOf(menu, 4))) << "handed out as chosen";
    EXPECT_EQ(icon(menu, 4)->getSpriteFileName(),
              "game/03_minigame/p001/ui/common_icon/wings/004.png");
}

TEST_F(ScrollBaseLayerTest, AnEarnedItemOutOfViewWaitsUntilTheColumnStopsWithItInView) {
    // Item 7 is far enough down the column to be out of sight when the menu opens.
    DataManager::setItemWaitGet("common_acc_7", true);
    ScrollLayer* menu = ScrollLayer::create(eDirectionRight, "common_acc", scene());
    menu->showWithDragTip(nullptr, {300, 300}, 0);
    run(3);
    EXPECT_FALSE(menu->isIconVisible(frameOf(menu, 7)));
    // The item keeps waiting while it cannot be seen, so the child does not miss it being
    // unlocked.
    EXPECT_TRUE(DataManager::isWaitItemGetted("common_acc_7"));
    EXPECT_TRUE(locked(menu, "common_acc_7"));

    dragBy(icon(menu, 2), {0, 300});
    touchUp(1, fingerAt);
    // Handing out happens when the column has stopped, so the scrolling has to run out first.
    run(2);
    ASSERT_TRUE(menu->isIconVisible(frameOf(menu, 7)));
    EXPECT_TRUE(DataManager::isItemGetted("common_acc_7"));
    EXPECT_FALSE(locked(menu, "common_acc_7"));
}

TEST_F(ScrollBaseLayerTest, TheFingerHintStartsAtAFreeItemAfterTheFirstOncePerKey) {
    ScrollLayer* menu = oneColumn("p005_toys");
    pl::Vec2 target(300, 400);
    menu->startDragTip("toys", target, 0.5f);
    // The delay is 0.5 s: nothing at 0.45 s, and the finger is there at 0.55 s.
    run(0.45f);
    EXPECT_EQ(menu->getChildByName(HVTipHelper::DRAG_TIP), nullptr) << "after the delay";
    run(0.1f);
    pl::Node* finger = menu->getChildByName(HVTipHelper::DRAG_TIP);
    ASSERT_NE(finger, nullptr);
    // The hint starts at the second item. The frame's centre is a world point, while the finger is
    // a child of the menu, so it is converted first.
    pl::Vec2 second = menu->convertToNodeSpace(centre(frameOf(menu, 2)));
    EXPECT_NEAR(finger->getPositionX(), second.x, 1);
    EXPECT_NEAR(finger->getPositionY(), second.y, 1);
    run(1);
    EXPECT_LT(finger->getPositionX(), second.x - 50) << "dragging toward the target";

    menu->stopDragTip();
    run(1);
    EXPECT_EQ(finger->getOpacity(), 0);
    // Uses the same key again, this time without delay, so a hint would be visible within the
    // second if the key were not remembered.
    menu->startDragTip("toys", target, 0);
    run(1);
    EXPECT_EQ(finger->getOpacity(), 0) << "shown once per run";
    // The record is static, so it also holds for menus opened later in the same run.
    EXPECT_TRUE(ScrollBaseLayer::shownDragTips["toys"]);
}

TEST_F(ScrollBaseLayerTest, RemovedItemsStayOutAndComeBackInOrder) {
    ScrollLayer* menu = oneColumn("common_eat");
    dragBy(icon(menu, 2), OUT_OF_THE_MENU);
    touchUp(1, fingerAt);
    run(0.3f);
    EXPECT_FALSE(frameOf(menu, 2)->isVisible()) << "a removed-on-drag item leaves the column";
    // The frame is hidden but still counted, so the column does not close up under the child's
    // finger.
    EXPECT_EQ(menu->itemColumn->getItemCount(), 16) << "its place stays";
    EXPECT_TRUE(selectionsOf(menu, "common_eat").empty());

    // Kept to show later that the item comes back with the same frame and not a new one.
    KXSprite* fourth = frameOf(menu, 4);
    menu->removeScrollItem("common_eat", 4, true, true);
    run(0.4f);
    EXPECT_EQ(menu->itemColumn->getItemCount(), 15) << "the gap closes";
    // With item 4 gone, item 5 sits one unit below item 3. If item 3 is at 500 and is 100 high,
    // item 5 is at 500 - 100 - 1 = 399.
    EXPECT_FLOAT_EQ(frameOf(menu, 5)->getPositionY(),
                    frameOf(menu, 3)->getPositionY() - frameOf(menu, 3)->getContentSize().height -
                        1);

    EXPECT_TRUE(menu->insertScrollItem("common_eat", 4));
    run(0.5f);
    EXPECT_EQ(frameOf(menu, 4), fourth) << "the menu kept the frame it took out";
    EXPECT_TRUE(fourth->isVisible());

    menu->removeScrollItem("common_eat", 4, false, true);
    // Loading the same category again must not bring back what was removed: of 16 items, 2 and 4
    // are missing, which leaves 14.
    menu->loadItemsWithCategory("common_eat");
    run(0.4f);
    EXPECT_FALSE(frameOf(menu, 2)->isVisible());
    EXPECT_FALSE(frameOf(menu, 4)->isVisible()) << "removed items stay out";
    EXPECT_EQ(menu->itemColumn->getItemCount(), 14);

    // Put back in the reverse order on purpose, since each item has to find its place by number
    // and not by the time it returns.
    EXPECT_TRUE(menu->insertScrollItem("common_eat", 4));
    EXPECT_TRUE(menu->insertScrollItem("common_eat", 2));
    EXPECT_FALSE(menu->insertScrollItem("p005_toys", 2)) << "not the category shown";
    run(0.5f);
    std::vector<int> order;
    for (KXScrollItem* item : menu->itemColumn->getItems()) {
        // The frame's tag holds the item number, so reading the column from top to bottom gives
        // the order directly.
        order.push_back(int(item->getContentBase()->getUserTag()));
    }
    EXPECT_EQ(order, range(1, 16));
    EXPECT_TRUE(frameOf(menu, 4)->isVisible());
    EXPECT_EQ(frameOf(menu, 4)->getOpacity(), 255);
    // An item that has returned must also leave the removed list, or the next load would hide it
    // again.
    EXPECT_TRUE(menu->removedItems.empty());
}

} // namespace
