/*
 * Opens the game menu over a running scene and works it by touch. The menu is the content of a
 * modal dialog, so the helpers first find the dialog among the scene's children and then look for
 * entries by name in the menu node inside it. Choosing a game starts the loading, while "Back"
 * only closes the dialog.
 */
#include "core/app/TestGameMenu.h"

#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Menu.h"
#include "tests/core/flow/LoadingFixture.h"

#include <string>

namespace {

class TestGameMenuTest : public LoadingFixture {
protected:
    // The menu shown over the running scene, its show animation over.
    TestGameMenu* showMenu() {
        TestGameMenu::show();
        run(1);
        for (pl::Node* child : scene()->getChildren()) {
            if (auto* dialog = dynamic_cast<OVModalDialog*>(child)) {
                return dynamic_cast<TestGameMenu*>(dialog->getContentNode());
            }
        }
        return nullptr;
    }
    static pl::Node* item(TestGameMenu* menu, const std::string& name) {
        for (pl::Node* child : menu->getChildren()) {
            if (dynamic_cast<pl::Menu*>(child)) {
                return child->getChildByName(name);
            }
        }
        return nullptr;
    }
    void tap(pl::Node* node) {
        // The touch goes to the middle of the node's own area, turned into world space, so the tap
        // hits wherever the menu places the entry.
        pl::Vec2 centre = node->convertToWorldSpace(
            {node->getContentSize().width / 2, node->getContentSize().height / 2});
        touchDown(1, centre);
        touchUp(1, centre);
        step();
    }
};

TEST_F(TestGameMenuTest, ListsTheGamesOneToTwentyOneInFourColumns) {
    TestGameMenu* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    // A window 1363 x 768: the first column at 125 + 363 / 2, the first row at 384 + 180.
    for (int n = 1; n <= 21; ++n) {
        // Game 6 has (6 - 1) % 4 = 1 and (6 - 1) / 4 = 1, a whole-number division, so it stands at
        // 306.5 + 250 = 556.5 and 564 - 60 = 504.
        pl::Node* entry = item(menu, Common::getGameName(GameNumber(n)));
        ASSERT_NE(entry, nullptr) << n;
        EXPECT_FLOAT_EQ(entry->getPositionX(), 306.5f + float((n - 1) % 4) * 250) << n;
        EXPECT_FLOAT_EQ(entry->getPositionY(), 564.f - float((n - 1) / 4) * 60) << n;
    }
    EXPECT_EQ(item(menu, Common::getGameName(GameNumber(22))), nullptr);
    pl::Node* back = item(menu, "Back");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getPositionX(), 681.5f);
    // Game 21 sits alone in the sixth row at 264, and "Back" lies 100 below it at 164, in the
    // middle of the window.
    EXPECT_FLOAT_EQ(back->getPositionY(), 564.f - 5 * 60 - 100);
}

TEST_F(TestGameMenuTest, AGameGoesStraightToItsScene) {
    StandInScenes::registerWhereMissing(GameNumber(3));
    TestGameMenu* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    tap(item(menu, Common::getGameName(GameNumber(3))));
    EXPECT_TRUE(Loading::s_isLoading);
    ASSERT_TRUE(runUntilLoadingRuns());
    EXPECT_EQ(runningLoading()->getNextNumber(), GameNumber(3));
}

TEST_F(TestGameMenuTest, BackClosesTheMenu) {
    TestGameMenu* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    // The reference keeps the dialog alive after it has left the scene, so its parent can still be
    // asked for at the end.
    pl::RefPtr<OVModalDialog> dialog = dynamic_cast<OVModalDialog*>(menu->getParent());
    ASSERT_NE(dialog, nullptr);
    tap(item(menu, "Back"));
    EXPECT_FALSE(Loading::s_isLoading);
    run(1);
    EXPECT_EQ(dialog->getParent(), nullptr) << "the dialog leaves after closing";
}

} // namespace
