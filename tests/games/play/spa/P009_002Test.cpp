#include "games/play/spa/P009_002.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "tests/games/play/spa/SpaRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class SpaDrying : public SpaRun {
protected:
    // The drying step once its towel has come in and takes touches.
    bool reachTowel() {
        if (!startAt(21)) {
            return false;
        }
        KXSprite* towel = layout()->getSubSprite("towel");
        return game().waitUntil("the towel", [towel] {
            return towel->isEnabled() &&
                   towel->getPosition().distance(towel->getSavedPosition()) < 30;
        });
    }
    // A finger down on the towel, then `steps` frames of rubbing over the part, one small move
    // a frame; the finger stays down.
    void rub(const std::string& part, int steps) {
        if (!fingerDown) {
            game().touchDown(centreOf("towel"));
            game().step();
            fingerDown = true;
        }
        pl::Vec2 middle = centreOf(part);
        for (int i = 0; i < steps; ++i) {
            game().touchMove(middle + pl::Vec2(i % 2 == 0 ? -20.f : 20.f, 0));
            game().step();
        }
        last = middle;
    }
    void lift() {
        game().touchUp(last);
        game().step();
        fingerDown = false;
    }
    std::vector<std::uint8_t> dropOpacities(std::size_t from, std::size_t to) const {
        std::vector<std::uint8_t> opacities;
        for (std::size_t i = from; i < to; ++i) {
            opacities.push_back(drying()->getDrops()[i]->getOpacity());
        }
        return opacities;
    }
    bool dryBoth() {
        rub("left_center", 80);
        rub("right_center", 80);
        return !layout()->getSubLayer("left_center")->isEnabled() &&
               !layout()->getSubLayer("right_center")->isEnabled();
    }
    ScrollDoubleLayer* menu() const { return drying()->getNailScroll(); }
    static KXSprite* categoryIcon(ScrollDoubleLayer* menu, int index) {
        pl::Node* frame = menu->categoryColumn->getItem(index)->getContentNode();
        return dynamic_cast<KXSprite*>(frame->getChildren().front());
    }
    // Taps on the category's icon and waits for its items.
    bool openCategory(int index) {
        KXSprite* icon = categoryIcon(menu(), index);
        game().tap(worldCentreOf(icon));
        game().wait(3);
        return menu()->currentCategory == icon->getUserString();
    }
    // A tap on item `number` of the open category, past the taps' throttle.
    void tapItem(int number) {
        KXSprite* icon = menu()->getItemIconFramCache(number);
        ASSERT_NE(icon, nullptr) << "item " << number;
        game().tap(worldCentreOf(icon));
        game().wait(0.4);
    }
    static pl::Vec2 worldCentreOf(pl::Node* node) {
        const pl::Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    bool fingerDown = false;
    pl::Vec2 last;
};

TEST_F(SpaDrying, TheWetFootComesUpWithOneStarAndTheTowelSlidesIn) {
    ASSERT_TRUE(reachTowel());
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 1);
    EXPECT_TRUE(std::all_of(drying()->getDrops().begin(), drying()->getDrops().end(),
                            [](KXSprite* drop) { return drop->getOpacity() == 255; }));
    KXBase* leg = KXBase::convertToKXBase(layout()->getSubNode("leg"));
    EXPECT_EQ(layout()->getSubNode("leg")->getPosition(), leg->getSavedPosition());
    EXPECT_TRUE(game().heardSound("Common:003"));
    EXPECT_TRUE(screenshot("drying_towel"));
}

TEST_F(SpaDrying, RubbingOnePartDriesItsDropsAloneAndLettingGoSendsTheTowelBack) {
    ASSERT_TRUE(reachTowel());
    rub("left_center", 40);
    int halfDry = drying()->getLeftWetness();
    EXPECT_LT(halfDry, 255);
    EXPECT_GT(halfDry, P009_002::DRY_WETNESS);
    std::vector<std::uint8_t> left = dropOpacities(0, 18);
    EXPECT_TRUE(
        std::all_of(left.begin(), left.end(), [halfDry](std::uint8_t o) { return o == halfDry; }));
    EXPECT_TRUE(game().heardSound("P009:014"));
    rub("left_center", 60);
    EXPECT_EQ(drying()->getLeftWetness(), 0);
    EXPECT_FALSE(layout()->getSubLayer("left_center")->isEnabled());
    EXPECT_EQ(drying()->getRightWetness(), 255);
    std::vector<std::uint8_t> right = dropOpacities(18, 33);
    EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](std::uint8_t o) { return o == 255; }));
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 1) << "one part is not the foot";
    EXPECT_TRUE(screenshot("drying_left"));
    lift();
    KXSprite* towel = layout()->getSubSprite("towel");
    EXPECT_FALSE(towel->isEnabled());
    ASSERT_TRUE(game().waitUntil("the towel back", [towel] {
        return towel->isEnabled() && towel->getPosition().distance(towel->getSavedPosition()) < 30;
    }));
    EXPECT_FALSE(menu()->isVisible() && menu()->getPositionX() < 1363);
}

TEST_F(SpaDrying, ADryFootLightsTheSecondStarAndTheMenuComesIn) {
    ASSERT_TRUE(reachTowel());
    ASSERT_TRUE(dryBoth());
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2);
    KXSprite* towel = layout()->getSubSprite("towel");
    EXPECT_FALSE(towel->isEnabled()) << "no more rubbing";
    lift();
    game().wait(2.5);
    EXPECT_FALSE(towel->isVisible()) << "the towel left at the bottom";
    EXPECT_TRUE(game().heardSound("Common:002"));
    game().wait(1);
    EXPECT_TRUE(game().heardSound("P009:008"));
    EXPECT_TRUE(screenshot("drying_menu"));
}

TEST_F(SpaDrying, ThreePolishesAndThreeAnkletsLightTheThirdStarAndTheNextButtonEndsTheSpa) {
    ASSERT_TRUE(reachTowel());
    ASSERT_TRUE(dryBoth());
    lift();
    game().wait(3.5);
    ASSERT_TRUE(openCategory(1)) << "the polish";
    double chosen = game().seconds();
    tapItem(2);
    EXPECT_EQ(drying()->getNailCount(), 1);
    EXPECT_TRUE(game().heardSound("P007:019", chosen));
    EXPECT_TRUE(drying()->nextButton->isVisible()) << "the next button comes with the first choice";
    tapItem(3);
    tapItem(1);
    EXPECT_EQ(drying()->getNailCount(), 3);
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2) << "no anklet yet";
    ASSERT_TRUE(openCategory(0)) << "the anklets";
    tapItem(1);
    tapItem(2);
    EXPECT_EQ(drying()->getAnkletCount(), 2);
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2);
    tapItem(3);
    EXPECT_EQ(drying()->getAnkletCount(), 3);
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 3);
    EXPECT_TRUE(game().heardSound("P009:007", chosen));
    EXPECT_TRUE(screenshot("drying_dressed"));

    game().wait(1);
    double next = game().seconds();
    game().tap(worldCentreOf(drying()->nextButton));
    EXPECT_TRUE(game().heardSound("Common:015", next));
    EXPECT_FALSE(drying()->isEnabled());
    game().wait(2.5);
    EXPECT_TRUE(drying()->isStarDialogShown());
    EventAddStar event = MainEvents::getStarEvent();
    EXPECT_EQ(event.game, GameNumber(9)) << "the stars go to the spa's room";
    EXPECT_EQ(event.stars, 3);
    EXPECT_TRUE(screenshot("drying_stars"));
    EXPECT_TRUE(waitForReturnToMap());
}

TEST_F(SpaDrying, TapsThatDeselectPutTheBarePicturesBackAndDoNotCount) {
    ASSERT_TRUE(reachTowel());
    ASSERT_TRUE(dryBoth());
    lift();
    game().wait(3.5);
    ASSERT_TRUE(openCategory(1)) << "the polish";
    tapItem(2);
    tapItem(2);
    EXPECT_EQ(drying()->getNailCount(), 1)
        << "a deselecting tap clears the nails and does not count";
    tapItem(2);
    tapItem(2);
    tapItem(2);
    EXPECT_EQ(drying()->getNailCount(), 3) << "the same polish chosen again counts again";
    ASSERT_TRUE(openCategory(0)) << "the anklets";
    tapItem(1);
    tapItem(1);
    EXPECT_EQ(drying()->getAnkletCount(), 1);
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2);
    EXPECT_TRUE(screenshot("drying_bare"));
}

} // namespace
