/*
 * Plays a room with two menus through the game runner and judges it by what comes out: nodes,
 * sounds, Java calls and written files. SetUp stores a scene builder in StageApp::fill() and then
 * starts the runner, which has the builder create the room and both menus. The builder leaves the
 * menus in static members, where the tests find them. Touches go to world positions worked out
 * from the nodes, and time passes only through the runner, so waits separate actions from their
 * results.
 */
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/ScrollLayer.h"

#include "core/helpers/HVTipHelper.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/utils/KXUtils.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/Scene.h"
#include "tests/core/support/StageApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The dress-up menu's categories answered with the shared pieces, as the dress-up frame does.
class SharedPieces : public ScrollBaseLayerDelegate {
public:
    // The prefix is added only for the lookup: "wings" fetches "common_wings", while the menu goes
    // on calling its category "wings".
    KXRefList<KXScrollItem> getScrollItems(ScrollBaseLayer* menu,
                                           const std::string& category) override {
        return menu->getScrollItems("common_" + category);
    }
};

// The room as an activity shows it, with the accessories menu on the right (a drop puts the
// piece into the room) and the dress-up categories on the left, in a scene the game runner
// starts and steps as the glue does.
class ScrollMenuScene : public testing::Test {
protected:
    void SetUp() override {
        // The builder captures nothing from the fixture and reaches the menus through static
        // members. It must be set before startRunner, which uses it.
        StageApp::fill() = [](pl::Scene* scene) {
            KXUtils::start(nullptr);
            KXLayerJson* room = KXLayerJson::create("game/json/p005_room.json");
            // With the anchor in the middle and not ignored, the position below names the room's
            // centre: 681.5, 384, the middle of a 1363 by 768 area.
            room->setAnchorPoint({0.5f, 0.5f});
            room->setIgnoreAnchorPointForPosition(false);
            room->setPosition(1363 / 2.0f, 768 / 2.0f);
            scene->addChild(room);
            accessories = ScrollLayer::create(eDirectionRight, "common_acc", scene);
            accessories->onItemDragEnded = [room](KXSprite* icon, KXTouchEvent*) {
                auto* piece = dynamic_cast<pl::Node*>(icon->getUserRef());
                // The piece's middle goes through world space into the room's own space, because
                // the placed sprite becomes a child of the room and its position is read there.
                pl::Vec2 at = room->convertToNodeSpace(piece->convertToWorldSpace(
                    {piece->getContentSize().width / 2, piece->getContentSize().height / 2}));
                KXSprite* placed =
                    KXSprite::create(accessories->getItemConfig(icon).dragFile.c_str(), true);
                // The test finds the dropped piece by this name.
                placed->setName("placed_piece");
                placed->setPosition(at);
                room->addChild(placed, 1000);
                accessories->resumeScroll(icon);
            };
            accessories->showWithDragTip("scene_menu_tip", {600, 400}, 0.5f);
            dressUp = ScrollDoubleLayer::create(eDirectionLeft, scene);
            // Set before the categories are filled, so the delegate is in place for any request
            // for items. Being static, it outlives the menu that points to it.
            dressUp->delegate = &pieces;
            dressUp->initCategoryIcons(2, 0, "shoes", "wings");
            dressUp->show(true, 0);
        };
        runner = StageApp::startRunner();
        // A failed assertion here keeps the test body from running, so the tests can use the menus
        // without checking them again.
        ASSERT_EQ(runner->sceneNumber(), 1);
        ASSERT_NE(accessories, nullptr);
        ASSERT_NE(dressUp, nullptr);
    }
    void TearDown() override {
        // The runner goes first, while the builder and the menu pointers are still set. Clearing
        // the pointers afterwards keeps the null checks in SetUp meaningful, since a leftover
        // pointer from an earlier test would pass them.
        runner.reset();
        StageApp::fill() = nullptr;
        accessories = nullptr;
        dressUp = nullptr;
    }

    static pl::Vec2 centre(pl::Node* node) {
        return node->convertToWorldSpace(
            {node->getContentSize().width / 2, node->getContentSize().height / 2});
    }
    static KXSprite* item(int number) { return accessories->getItemIconFramCache(number); }
    static bool chosen(int number) {
        return KXBase::convertToKXBase(item(number)->getParent())->isSelected();
    }
    // Counts over all the calls the runner has recorded, so an expected 1 also rules out an
    // earlier call with the same code.
    int bannerCalls(int code) const {
        int count = 0;
        for (const pl::JavaCall& call : runner->javaCalls()) {
            count += call.code == code ? 1 : 0;
        }
        return count;
    }
    bool wroteStore() const {
        for (const FileWritten& file : runner->filesWritten()) {
            if (file.path == "writable/UserDefault.xml") {
                return true;
            }
        }
        return false;
    }

    static ScrollLayer* accessories;
    static ScrollDoubleLayer* dressUp;
    static SharedPieces pieces;
    std::unique_ptr<GameRunner> runner;
};

ScrollLayer* ScrollMenuScene::accessories = nullptr;
ScrollDoubleLayer* ScrollMenuScene::dressUp = nullptr;
SharedPieces ScrollMenuScene::pieces;

TEST_F(ScrollMenuScene, ChildChoosesDragsAndBuysPiecesFromTheMenu) {
    runner->wait(3);
    EXPECT_TRUE(runner->heardSound("Common:002")) << "the menus slide in";
    EXPECT_NE(runner->findNode(HVTipHelper::DRAG_TIP), nullptr) << "a finger shows the drag";
    runner->screenshot(StageApp::screenPath("scene_menus_shown"));

    runner->tap(centre(item(2)));
    runner->wait(0.4);
    EXPECT_TRUE(chosen(2));
    EXPECT_TRUE(runner->heardSound("Common:016"));

    // The finger ends at 600, 350 and the row's offset is 30 left and 30 up, so the piece's centre
    // is expected near 570, 380, within 2 either way.
    runner->drag(centre(item(5)), pl::Vec2(600, 350), 0.5);
    runner->wait(0.3);
    pl::Node* placed = runner->findNode("placed_piece");
    ASSERT_NE(placed, nullptr) << "the piece lands in the room";
    EXPECT_NEAR(centre(placed).x, 600 - 30, 2) << "at the finger, offset as the row says";
    EXPECT_NEAR(centre(placed).y, 350 + 30, 2);
    EXPECT_TRUE(runner->heardSound("Common:005"));
    EXPECT_TRUE(chosen(5));
    runner->screenshot(StageApp::screenPath("scene_menus_piece_placed"));

    runner->tap(centre(item(3)));
    ASSERT_TRUE(runner->waitForNode("nostar_layer", 1)) << "no stars yet: the notice";
    EXPECT_TRUE(runner->heardSound("Common:popup"));
    ASSERT_TRUE(runner->tap("cancel"));
    // The notice needs time to close, and it must be gone before item 3 is tapped again.
    runner->wait(0.8);
    EXPECT_EQ(runner->findNode("nostar_layer"), nullptr);

    // The same item now leads to the buy dialog. The total checked after the purchase is 0, so all
    // four stars are spent.
    DataManager::addStars(4, true);
    runner->tap(centre(item(3)));
    ASSERT_TRUE(runner->waitForNode("sure", 1)) << "four stars buy it";
    runner->wait(0.5);
    runner->screenshot(StageApp::screenPath("scene_menus_buy_dialog"));
    ASSERT_TRUE(runner->tap("sure"));
    runner->wait(1);
    EXPECT_EQ(DataManager::getTotalStars(), 0);
    EXPECT_TRUE(DataManager::isItemGetted("common_acc_3"));
    EXPECT_TRUE(chosen(3)) << "the bought piece is put on";
    // The badge is a child of the item's frame, so it is looked up there and not on the icon.
    EXPECT_EQ(item(3)->getParent()->getChildByName(ScrollBaseLayer::BADGE), nullptr);
    EXPECT_TRUE(runner->heardSound("Common:058"));
    EXPECT_TRUE(wroteStore()) << "the purchase is saved";
    runner->screenshot(StageApp::screenPath("scene_menus_bought"));
}

TEST_F(ScrollMenuScene, ShoesAndSocksHideTheBannerWhileTheirItemsShow) {
    runner->wait(1);
    // Index 0 is the shoes and 1 the wings, in the order SetUp passed them. Their centres are
    // computed only at the tap, so the touch follows the icons' current place.
    pl::Node* shoes = dressUp->categoryColumn->getItem(0)->getContentNode()->getChildren().front();
    pl::Node* wings = dressUp->categoryColumn->getItem(1)->getContentNode()->getChildren().front();
    runner->tap(centre(shoes));
    runner->wait(1.5);
    EXPECT_EQ(bannerCalls(13), 1) << "the banner hides";
    EXPECT_EQ(dressUp->itemWidgets.size(), 8u) << "the shared shoes";
    runner->screenshot(StageApp::screenPath("scene_menus_shoes"));
    runner->tap(centre(wings));
    // The second count is taken after the shoes have closed, so one call with 12 belongs to the
    // whole run up to here.
    runner->wait(1.5);
    EXPECT_EQ(bannerCalls(12), 1) << "and shows again at the bottom";
    EXPECT_EQ(dressUp->currentCategory, "wings");
}

} // namespace
