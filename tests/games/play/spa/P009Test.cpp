/*
 * Plays the foot spa from the plates of flowers to the change to scene 21 and checks the rules of
 * its drags. The steps follow one another: three plates are poured, then the oil, then the ladle,
 * with a wait until the next object is in place. Flowers, bottle or ladle let go in the wrong
 * place go back and can be taken again. The helpers compare a node's position with its saved one
 * to tell whether it is in place, and a drag made too early must be refused.
 */
#include "games/play/spa/P009.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "tests/games/play/spa/SpaRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class FootSpa : public SpaRun {
protected:
    KXSprite* plate(int number) const {
        return layout()->getSubSprite(("plate00" + std::to_string(number)).c_str());
    }
    // Two nodes stand for the same flowers: "plate002_flowers" lies on the plate, and
    // "plateflower002" is the one seen in the bath once the plate is poured.
    pl::Node* flowersOf(int number) const {
        return layout()->getSubNode(("plate00" + std::to_string(number) + "_flowers").c_str());
    }
    // False for a node that is no KXBase, since there is no saved position to compare with.
    bool atHome(const char* name) const {
        pl::Node* node = layout()->getSubNode(name);
        KXBase* saved = KXBase::convertToKXBase(node);
        return saved && node->getPosition() == saved->getSavedPosition();
    }
    // Drags the plate's flowers onto the water and waits until the next plate may be taken.
    void pourPlate(int number) {
        dragNodeTo("plate00" + std::to_string(number), "water");
        game().wait(0.2);
    }
    // Refused drags are not noticed one by one; they show as plates left over, which makes the
    // result false.
    bool pourAllPlates() {
        for (int number = 1; number <= 3; ++number) {
            pourPlate(number);
        }
        return bath()->getPlatesLeft() == 0;
    }
    bool waitUntilAtHome(const char* name) {
        return game().waitUntil(std::string(name) + " in place", [this, name] {
            pl::Node* node = layout()->getSubNode(name);
            KXBase* base = KXBase::convertToKXBase(node);
            // In place means more than position: the object must also be visible and take touches.
            // One running action is tolerated.
            return base && base->isEnabled() && node->isVisible() && atHome(name) &&
                   node->getNumberOfRunningActions() <= 1;
        });
    }
};

TEST_F(FootSpa, AfterTheDialogueTheBathTheFootAndThePlatesComeIn) {
    ASSERT_TRUE(reachPlates());
    EXPECT_TRUE(atHome("bowl_layer"));
    EXPECT_TRUE(atHome("leg"));
    for (int number = 1; number <= 3; ++number) {
        EXPECT_TRUE(atHome(("plate00" + std::to_string(number)).c_str())) << number;
    }
    EXPECT_TRUE(game().heardSound("Common:055"));
    EXPECT_TRUE(game().heardSound("P009:015"));
    EXPECT_TRUE(game().heardSound("P009:005"));
    // The drops are read again after the ladle: opacity 0 is a dry foot here, 255 a wet one there.
    const std::vector<KXSprite*>& drops = bath()->getDrops();
    EXPECT_EQ(drops.size(), 33u);
    EXPECT_TRUE(std::all_of(drops.begin(), drops.end(), [](KXSprite* drop) {
        return drop->getOpacity() == 0;
    })) << "a dry foot";
    for (int number = 1; number <= 3; ++number) {
        EXPECT_FALSE(
            layout()->getSubNode(("plateflower00" + std::to_string(number)).c_str())->isVisible());
    }
    EXPECT_TRUE(screenshot("bath"));
}

TEST_F(FootSpa, APlateTakenBeforeTheThirdHasLandedIsRefused) {
    // Started by startAt instead of reachPlates, to act in the gap where the first plate is at its
    // place but plates are not touchable yet.
    ASSERT_TRUE(startAt(9));
    ASSERT_TRUE(game().waitUntil(
        "the dialogue's end and the first plate", [this] { return atHome("plate001"); }, 40));
    ASSERT_FALSE(bath()->arePlatesTouchable());
    dragNodeTo("plate001", "water", 0.2);
    EXPECT_EQ(bath()->getPlatesLeft(), 3);
    EXPECT_EQ(flowersOf(1)->getParent(), plate(1)) << "the flowers stay on their plate";
}

TEST_F(FootSpa, FlowersDroppedAwayFromTheWaterFlyBackAndThePlatesWait) {
    ASSERT_TRUE(reachPlates());
    pl::Vec2 start = centreOf("plate002");
    game().drag(start, start + pl::Vec2(0, -120), 0.3);
    EXPECT_FALSE(bath()->arePlatesTouchable()) << "no plate while the flowers fly back";
    EXPECT_EQ(bath()->getPlatesLeft(), 3);
    // Plate 1 is tried while the flowers of plate 2 are still flying; the count staying at 3 shows
    // the refusal.
    dragNodeTo("plate001", "water", 0.2);
    EXPECT_EQ(bath()->getPlatesLeft(), 3);
    ASSERT_TRUE(
        game().waitUntil("the flowers back", [this] { return bath()->arePlatesTouchable(); }));
    EXPECT_EQ(flowersOf(2)->getParent(), plate(2));
    EXPECT_EQ(flowersOf(2)->getPosition(),
              KXBase::convertToKXBase(flowersOf(2))->getSavedPosition());
}

TEST_F(FootSpa, PouredFlowersFloatInTheBathAndThePlateLeavesForGood) {
    ASSERT_TRUE(reachPlates());
    double poured = game().seconds();
    pourPlate(2);
    EXPECT_EQ(bath()->getPlatesLeft(), 2);
    EXPECT_TRUE(game().heardSound("Common:034", poured));
    EXPECT_TRUE(game().heardSound("P009:009", poured));
    EXPECT_TRUE(layout()->getSubNode("plateflower002")->isVisible());
    EXPECT_FALSE(flowersOf(2)->isVisible());
    // Touches are off at once, while the plate itself gets the next 1.5 seconds to leave.
    EXPECT_FALSE(plate(2)->isEnabled());
    game().wait(1.5);
    EXPECT_FALSE(plate(2)->isVisible()) << "the plate left to the right";
    dragNodeTo("plate002", "water", 0.2);
    EXPECT_EQ(bath()->getPlatesLeft(), 2) << "a plate pours once";
    EXPECT_TRUE(screenshot("bath_flowers"));
}

TEST_F(FootSpa, OilAndTheLadleWetTheFootAndTheDryingStepFollows) {
    ASSERT_TRUE(reachPlates());
    ASSERT_TRUE(pourAllPlates());
    ASSERT_TRUE(waitUntilAtHome("oil"));
    // Released far from the bowl: the bottle goes back and can be taken again.
    pl::Vec2 oil = centreOf("oil");
    game().drag(oil, oil + pl::Vec2(0, 200), 0.3);
    ASSERT_TRUE(waitUntilAtHome("oil"));
    double poured = game().seconds();
    dragNodeTo("oil", "bowl_back");
    // The animation name on track 0 tells when the pour has started, so the screenshot is taken
    // during it.
    ASSERT_TRUE(game().waitUntil("the oil's pour", [this] {
        return layout()->getSubSkeleton("oil")->getAnimationName(0) == "aniMation";
    }));
    EXPECT_TRUE(screenshot("oil"));
    ASSERT_TRUE(waitUntilAtHome("ladle"));
    EXPECT_TRUE(game().heardSound("Common:034", poured));
    EXPECT_FALSE(layout()->getSubSkeleton("oil")->isVisible());

    // A ladle let go away from the foot goes back.
    pl::Vec2 ladle = centreOf("ladle");
    game().drag(ladle, ladle + pl::Vec2(0, 150), 0.3);
    ASSERT_TRUE(waitUntilAtHome("ladle"));
    double ladled = game().seconds();
    pl::Node* drop = layout()->getSubNode("ladle_drop");
    // The aim is 60 units below the drop node, subtracted in the parent's space before the
    // conversion to world space.
    pl::Vec2 below = drop->getParent()->convertToWorldSpace(drop->getPosition() - pl::Vec2(0, 60));
    game().drag(centreOf("ladle"), below, 0.5);
    EXPECT_FALSE(layout()->getSubSkeleton("ladle")->isEnabled()) << "it pours";
    game().wait(2.5);
    const std::vector<KXSprite*>& drops = bath()->getDrops();
    EXPECT_TRUE(std::all_of(drops.begin(), drops.end(), [](KXSprite* d) {
        return d->getOpacity() == 255;
    })) << "a wet foot";
    EXPECT_TRUE(game().heardSound("P009:012", ladled));
    EXPECT_TRUE(screenshot("wet_foot"));
    ASSERT_TRUE(game().waitForScene(21, 10));
    EXPECT_TRUE(game().heardSound("Common:015", ladled));
}

TEST_F(FootSpa, ATapOnTheFootPlaysTheNextReactionButNotDuringOne) {
    ASSERT_TRUE(reachPlates());
    KXSkeletonAnimation* leg = bath()->getLeg();
    game().wait(2);
    ASSERT_EQ(leg->getAnimationName(0), "aniIdle");
    game().tap(centreOf("leg"));
    std::string first = leg->getAnimationName(0);
    EXPECT_NE(first, "aniIdle");
    game().step();
    // One frame later the first reaction is still playing, so this second tap must leave the name
    // on track 0 unchanged.
    game().tap(centreOf("leg"));
    EXPECT_EQ(leg->getAnimationName(0), first) << "a reaction plays to its end";
    ASSERT_TRUE(
        game().waitUntil("the idle foot", [leg] { return leg->getAnimationName(0) == "aniIdle"; }));
    // Once idle again, a tap must start a reaction other than the first, so the leg needs at least
    // two of them.
    game().tap(centreOf("leg"));
    EXPECT_NE(leg->getAnimationName(0), first) << "the reactions go round";
}

} // namespace
