/*
 * Taps a level button in the level menu and follows the change into the game and back.
 */
#include "games/play/difference/P004Menu.h"

#include "framework/layout/KXLayerJson.h"
#include "games/play/difference/P004.h"
#include "tests/games/play/difference/DifferenceRun.h"

#include <gtest/gtest.h>

using LevelMenu = DifferenceRun;

TEST_F(LevelMenu, ALevelButtonStartsThatLevelAndASecondTapDoesNothing) {
    PBase* menu = startScene(22, 1);
    ASSERT_NE(dynamic_cast<P004Menu*>(menu), nullptr);
    game().wait(1);
    EXPECT_TRUE(screenshot("difference_level_menu"));
    pl::Vec2 fifth;
    // The fifth button's place is taken before the first tap, as the later tap has to land there
    // while the menu is leaving. Level 3 must stay stored, not 5, and leaving the game then stores
    // 4.
    ASSERT_TRUE(game().centreOf("005", fifth));
    ASSERT_TRUE(game().tap("003"));
    EXPECT_FALSE(menu->isEnabled()) << "the menu locks itself";
    EXPECT_EQ(storedLevel(), 3);
    game().tap(fifth);
    EXPECT_EQ(storedLevel(), 3) << "a second tap during the change does nothing";
    ASSERT_TRUE(waitForLoadingTo(4));
    ASSERT_TRUE(game().waitForScene(4));
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(scene()->getLevel(), 3);
    EXPECT_EQ(scene()->getSceneLayout()->getJsonFileName(), "game/json/p004_different003.json");
    leaveForLevelMenu();
    EXPECT_EQ(storedLevel(), 4) << "leaving the game moves on to the next level";
}
