/*
 * Plays the picker of the pillow fight in a running game: which pillows carry a star price, how
 * the list turns its pages, and what a tap on a free or a priced pillow leads to. The tests start
 * a fight, set bought items or stars in DataManager where needed, skip the dialogue and then tap,
 * since the picker is usable once the dialogue is gone. Results are read from the scene's nodes,
 * from DataManager and from the sounds heard. Animated results need a wait in game time first.
 */
#include "core/components/Model.h"
#include "core/components/StarBar.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "framework/widgets/OVModalDialog.h"
#include "games/play/pillow/NPC.h"
#include "platform/render/Label.h"
#include "platform/render/ParticleSystem.h"
#include "tests/games/play/pillow/PillowFightRun.h"
#include "tests/support/NodeLookup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class PillowPicker : public PillowFightRun {
protected:
    // Nodes are named by the number padded to three digits: 3 is looked up as "003". The item key
    // of the same pillow is unpadded, "pillow_3".
    KXSprite* pillow(int number) const {
        char name[16];
        std::snprintf(name, sizeof(name), "%03d", number);
        return layoutNode<KXSprite>(*scene()->getSceneLayout(), name);
    }
    // Goes through the scene's direct children and skips a dialog that is not showing, so null
    // means that no dialog is open or that its content is not a KXLayerJson.
    KXLayerJson* dialogLayout() const {
        for (pl::Node* child : scene()->getChildren()) {
            if (auto* dialog = dynamic_cast<OVModalDialog*>(child); dialog && dialog->isShowing()) {
                return dynamic_cast<KXLayerJson*>(dialog->getContentNode());
            }
        }
        return nullptr;
    }
    // The numbers of the pillows that carry a star badge.
    std::set<int> badged() const {
        std::set<int> numbers;
        for (int number = 1; number <= P010::PILLOW_COUNT; ++number) {
            if (pillow(number)->getChildByName(P010::BADGE_NODE)) {
                numbers.insert(number);
            }
        }
        return numbers;
    }
    static bool hasParticle(pl::Node* node) {
        for (pl::Node* child : node->getChildren()) {
            if (dynamic_cast<pl::ParticleSystem*>(child)) {
                return true;
            }
        }
        return false;
    }
    // The dialog shown, after its show animation.
    KXLayerJson* openDialogOf(int number) {
        // A failed tap is recorded but does not stop the test here, so callers assert that the
        // returned layout is not null.
        EXPECT_TRUE(tapPillow(number));
        game().wait(1);
        return dialogLayout();
    }
};

// Keys bought before the badges are looked at, and the pillow numbers expected to carry one then.
// With "pillow_3" owned, 6 is left.
struct BadgeCase {
    std::vector<std::string> owned;
    std::set<int> badged;
};

TEST_F(PillowPicker, PillowsThreeAndSixCarryAStarPriceUntilTheyAreBought) {
    for (const BadgeCase& badges : {BadgeCase{{}, {3, 6}}, BadgeCase{{"pillow_3"}, {6}},
                                    BadgeCase{{"pillow_3", "pillow_6"}, {}}}) {
        SCOPED_TRACE(std::to_string(badges.owned.size()) + " bought before");
        ASSERT_NE(startFight(), nullptr);
        for (const std::string& key : badges.owned) {
            DataManager::setItemGetted(key);
        }
        ASSERT_TRUE(skipDialogue());
        EXPECT_EQ(badged(), badges.badged);
        for (int number : badges.badged) {
            pl::Node* badge = pillow(number)->getChildByName(P010::BADGE_NODE);
            // The label is taken as the badge's first child, so a child added ahead of it in the
            // badge would break this lookup.
            auto* price = nodeAs<pl::Label>(badge->getChildren().front(), "price");
            EXPECT_EQ(price->getString(), "3");
            EXPECT_EQ(price->getTTFConfig().fontFilePath, P010::BADGE_FONT);
            EXPECT_EQ(price->getOutlineSize(), 2);
            EXPECT_EQ(pillow(number)->getUserTag(), P010::BADGE_STARS);
        }
        // Bought or not, the pillow keeps its key and picture. For 3 these are "pillow_3" and
        // "game/03_minigame/p010/pillow/003.png", whose 36 characters fit the buffer of 64.
        for (int number = 1; number <= P010::PILLOW_COUNT; ++number) {
            char key[16];
            char picture[64];
            std::snprintf(key, sizeof(key), "pillow_%d", number);
            std::snprintf(picture, sizeof(picture), "game/03_minigame/p010/pillow/%03d.png",
                          number);
            EXPECT_EQ(pillow(number)->getUserString(), key);
            EXPECT_EQ(pillow(number)->getSpriteFileName(), picture);
        }
        if (badges.owned.empty()) {
            EXPECT_TRUE(screenshot("picker_badges"));
        }
        // Ends this run so that the next case starts a new game. The framework calls TearDown once
        // more after the test; the runner is null by then, so the log is not verified twice.
        TearDown();
    }
}

TEST_F(PillowPicker, AfterTheDialogueTheListShowsWithTheButtonsAndTheStarTotal) {
    ASSERT_NE(startFight(), nullptr);
    KXLayerJson* layout = scene()->getSceneLayout();
    auto* list = layoutNode<KXScrollLayer>(*layout, "pillowScrollView");
    EXPECT_FALSE(list->isVisible()) << "hidden while the dialogue runs";
    ASSERT_TRUE(skipDialogue());
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(layoutNode(*layout, "left")->isVisible());
    EXPECT_TRUE(layoutNode(*layout, "right")->isVisible());
    EXPECT_EQ(list->getPosition(), list->getSavedPosition()) << "the hint brought it back";
    for (KXButton* button : {scene()->homeButton, scene()->cameraButton}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->getUserString(), PBase::BUTTON_SHOWN);
        EXPECT_EQ(button->getPosition(), button->getSavedPosition());
    }
    EXPECT_EQ(scene()->starBar->getPosition(), scene()->starBar->getSavedPosition());
    EXPECT_FALSE(scene()->getPlayerPillow()->isVisible());
}

TEST_F(PillowPicker, ThePageButtonsTurnTheList) {
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(skipDialogue());
    auto* list = layoutNode<KXScrollLayer>(*scene()->getSceneLayout(), "pillowScrollView");
    double before = game().seconds();
    ASSERT_TRUE(game().tap("right"));
    game().wait(1);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 1);
    EXPECT_TRUE(game().heardSound("Common:006", before));
    EXPECT_TRUE(screenshot("picker_second_page"));
    ASSERT_TRUE(game().tap("left"));
    game().wait(1);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 0);
}

TEST_F(PillowPicker, AFreePillowIsTakenAndFliesIntoTheChildsCorner) {
    ASSERT_NE(startFight(), nullptr);
    ASSERT_TRUE(skipDialogue());
    double tapped = game().seconds();
    // Pillow 5 is on the second page, (5 - 1) / 4 = 1, so tapPillow turns the list before it taps
    // "005".
    ASSERT_TRUE(tapPillow(5));
    EXPECT_TRUE(game().heardSound("P010:007", tapped));
    EXPECT_EQ(scene()->getPlayerPillowName(), "game/03_minigame/p010/pillow/005.png");
    KXLayer* select = layoutNode<KXLayer>(*scene()->getSceneLayout(), "select");
    EXPECT_FALSE(select->isEnabled()) << "the list takes no second pick";
    KXSprite* player = scene()->getPlayerPillow();
    EXPECT_TRUE(player->isVisible());
    EXPECT_FALSE(player->isEnabled()) << "no touch while it flies in";
    // Two looks at one flight: at 0.45 seconds the pillow is turned and enlarged, and at 0.45 +
    // 0.55 = 1 second it has landed at its saved position and takes touches.
    game().wait(0.45);
    EXPECT_GT(player->getRotation(), 0) << "it turns as it flies";
    EXPECT_GT(player->getScale(), 1);
    game().wait(0.55);
    EXPECT_FALSE(select->isVisible());
    EXPECT_EQ(player->getPosition(), player->getSavedPosition());
    EXPECT_TRUE(player->isEnabled());
    EXPECT_EQ(player->getSpriteFileName(), "game/03_minigame/p010/pillow/005.png");
    EXPECT_NE(scene()->getChildByName("finger_drag_tip"), nullptr);

    NPC* tutorial = scene()->getTutorialOpponent();
    // Spot 3 is also where playTutorial aims its swipe, so the two must change together.
    EXPECT_EQ(tutorial->getSpot(), 3);
    EXPECT_EQ(tutorial->getNpcState(), NPCStateWait);
    EXPECT_TRUE(tutorial->isTutorialModel());
    EXPECT_EQ(tutorial->getNpcModel()->getPosition(), tutorial->getNpcModel()->getSavedPosition());
    EXPECT_TRUE(tutorial->getNpcModel()->isVisible());
    EXPECT_TRUE(scene()->isTutorial());
    EXPECT_FALSE(scene()->isGameRunning());
    EXPECT_TRUE(screenshot("tutorial_waiting"));
}

TEST_F(PillowPicker, BuyingAPillowWithFiveStarsLeavesTwoAndTakesThePillow) {
    ASSERT_NE(startFight(), nullptr);
    // 5 stars cover the price of 3 shown on the badge, so the dialog is the one with the "sure"
    // button, and 5 - 3 = 2 are left.
    DataManager::addStars(5, true);
    ASSERT_TRUE(skipDialogue());
    KXLayerJson* dialog = openDialogOf(3);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getJsonFileName(), "game/json/usestar.json");
    EXPECT_TRUE(screenshot("picker_buy_dialog"));
    double bought = game().seconds();
    ASSERT_TRUE(game().tap("sure"));
    // No wait stands between the tap and these checks: payment, ownership and the cleared tag must
    // be in place when the tap returns, while the badge node gets another half second to fade.
    EXPECT_EQ(DataManager::getTotalStars(), 2);
    EXPECT_TRUE(DataManager::isItemGetted("pillow_3"));
    EXPECT_EQ(pillow(3)->getUserTag(), P010::BADGE_NONE);
    EXPECT_TRUE(game().heardSound("Common:058", bought));
    EXPECT_TRUE(hasParticle(pillow(3))) << "the unlock sparkle";
    game().wait(0.5);
    EXPECT_EQ(badged(), std::set<int>{6}) << "the badge has faded away";
    EXPECT_EQ(scene()->getPlayerPillowName(), "game/03_minigame/p010/pillow/003.png");
    EXPECT_TRUE(scene()->getPlayerPillow()->isVisible());
    game().wait(1);
    EXPECT_EQ(dialogLayout(), nullptr);
}

// 2 stars are short of the price of 3, so another layout opens, one without a "sure" node.
// Cancelling must leave stars, items and badges as they were.
TEST_F(PillowPicker, WithTwoStarsTheDialogOffersNoPurchase) {
    ASSERT_NE(startFight(), nullptr);
    DataManager::addStars(2, true);
    ASSERT_TRUE(skipDialogue());
    KXLayerJson* dialog = openDialogOf(6);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getJsonFileName(), "game/json/nostar.json");
    EXPECT_EQ(dialog->getSubNode("sure"), nullptr);
    ASSERT_TRUE(game().tap("cancel"));
    game().wait(1.5);
    EXPECT_EQ(dialogLayout(), nullptr);
    EXPECT_EQ(DataManager::getTotalStars(), 2);
    EXPECT_FALSE(DataManager::isItemGetted("pillow_6"));
    EXPECT_EQ(badged(), (std::set<int>{3, 6}));
    EXPECT_FALSE(scene()->getPlayerPillow()->isVisible()) << "still picking";
}

// The stars count when the dialog opens and again at the tap on "sure". 4 stars open the paying
// dialog, 4 - 2 = 2 remain at the tap, and the purchase is refused with nothing taken.
TEST_F(PillowPicker, PayingChecksTheStarsAgain) {
    ASSERT_NE(startFight(), nullptr);
    DataManager::addStars(4, true);
    ASSERT_TRUE(skipDialogue());
    KXLayerJson* dialog = openDialogOf(3);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getSubNode("sure"), nullptr);
    // Spent elsewhere while the dialog stood open.
    DataManager::addStars(-2, true);
    // The refusal is logged, and it is declared here because TearDown verifies the log against the
    // expectations.
    expectLog("pillow_3 costs 3 stars; the child has 2");
    ASSERT_TRUE(game().tap("sure"));
    game().wait(1.5);
    EXPECT_EQ(DataManager::getTotalStars(), 2);
    EXPECT_FALSE(DataManager::isItemGetted("pillow_3"));
    EXPECT_EQ(badged(), (std::set<int>{3, 6}));
    EXPECT_FALSE(scene()->getPlayerPillow()->isVisible());
}

TEST_F(PillowPicker, WithoutItsFontTheBadgeShowsThePriceInASystemFont) {
    ASSERT_NE(startFight({P010::BADGE_FONT}), nullptr);
    expectLog("no badge font fonts/Estrangelo Edessa.ttf");
    allowLog("Estrangelo Edessa.ttf");
    ASSERT_TRUE(skipDialogue());
    EXPECT_EQ(badged(), (std::set<int>{3, 6}));
    for (int number : {3, 6}) {
        pl::Node* badge = pillow(number)->getChildByName(P010::BADGE_NODE);
        auto* price = nodeAs<pl::Label>(badge->getChildren().front(), "price");
        EXPECT_EQ(price->getString(), "3");
        EXPECT_EQ(price->getSystemFontName(), P010::BADGE_FALLBACK_FONT);
        // A width above 0 shows that the fallback font really laid out the text.
        EXPECT_GT(price->getContentSize().width, 0);
    }
    EXPECT_TRUE(screenshot("picker_badge_system_font"));
}

} // namespace
