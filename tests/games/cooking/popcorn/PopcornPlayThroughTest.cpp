/*
 * Plays the whole popcorn activity in one game, from its room on the map to the star dialog after
 * the meal and back. Each helper plays one step with few checks and stops at the gesture that ends
 * it; the test body then waits for the change to the next scene. The order is 7, 18, 19, 20, 17
 * and 14, and it cannot be altered, since stars and the popcorn picture carry over from one step
 * to the next.
 */
#include "core/components/Model.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/components/VScrollLayer.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "framework/widgets/OVModalDialog.h"
#include "games/cooking/CommonEat.h"
#include "games/cooking/popcorn/P007.h"
#include "games/cooking/popcorn/P007Popcorn002.h"
#include "games/cooking/popcorn/P007Popcorn003.h"
#include "games/cooking/popcorn/P007Popcorn004.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/Image.h"
#include "tests/games/cooking/popcorn/PopcornRun.h"

#include <gtest/gtest.h>

namespace {

class PopcornPlayThrough : public PopcornRun {
protected:
    // The ASSERT macros need a void function and leave only this helper, not the test. After a
    // failed peel, pull, slice or decorate it is the test body's own assertion on waitForChangeTo
    // that stops the run.
    void peel() {
        ASSERT_TRUE(skipDialogue());
        P007* scene = shown<P007>();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(runner->waitUntil(
            "the arrow", [scene] { return scene->getArrow() && scene->getArrow()->isVisible(); }));
        runner->wait(0.1);
        // Zones only peel in turn, so the strokes go from 1 up to ZONE_COUNT, each staying close
        // to its own zone.
        for (int zone = 1; zone <= P007::ZONE_COUNT; ++zone) {
            stroke(layoutCentre(zoneName(zone)), layoutCentre(zoneName(zone)) + pl::Vec2(0, 30));
        }
        EXPECT_EQ(scene->getStarProgressBar()->getLitCount(), 1);
    }

    void pull() {
        P007Popcorn002* scene = shown<P007Popcorn002>();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(
            runner->waitUntil("the handle", [scene] { return scene->getPull()->isEnabled(); }));
        runner->wait(1.2);
        drag(scene->getPull()->getPositionWorld(), layoutCentre("machineRect"));
        // The switch becomes enabled only after the handle is in and the lid has closed again, so
        // this wait covers both.
        ASSERT_TRUE(
            runner->waitUntil("the switch", [scene] { return scene->getSwitch()->isEnabled(); }));
        tap(scene->getSwitch());
    }

    void slice() {
        P007Popcorn003* scene = shown<P007Popcorn003>();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(
            runner->waitUntil("the hint", [scene] { return scene->getHintDialog()->isShown(); }));
        runner->wait(0.5);
        ASSERT_TRUE(runner->tap("cancle"));
        // Bombs are left alone, as slicing one takes progress away. If no kernel comes in time,
        // the null pointer leaves the loop through the assertion.
        while (scene->getProgress() < 100) {
            CornSprite* kernel = waitForKernel(eCornNormal);
            ASSERT_NE(kernel, nullptr);
            sliceOver(kernel);
            runner->step();
        }
        EXPECT_EQ(scene->getStarProgressBar()->getLitCount(), 2);
    }

    void decorate() {
        P007Popcorn004* scene = shown<P007Popcorn004>();
        ASSERT_NE(scene, nullptr);
        // The popcorn's music plays on from the slicing: the menu comes some 3 s after arrival.
        entered = runner->seconds();
        // `entered` is set by hand here, so the bound counts from arrival: 4 s, to lie beyond the
        // 3 s or so before the menu comes.
        ASSERT_TRUE(runner->waitUntil("the cup menu", [this, scene] {
            return scene->getCupScroll()->isIconVisible(cupItem(1)->getParent()) &&
                   !scene->getCupScroll()->itemColumn->isScrollPaused() &&
                   runner->seconds() > entered + 4;
        }));
        tap(cupItem(4));
        runner->wait(0.6);
        tap(scene->nextButton);
        runner->wait(1.8);
        openCategory(1);
        for (int choice = 1; choice <= P007Popcorn004::CHOICES_FOR_STAR; ++choice) {
            // Alternates between two stickers: choice 1 takes item 2, choice 2 takes item 1,
            // choice 3 item 2 again.
            tap(decoItem(choice % 2 + 1));
            runner->wait(0.4);
        }
        EXPECT_EQ(scene->getStarProgressBar()->getLitCount(), 3);
        tap(scene->nextButton);
        runner->step();
        // Headless frames are not drawn: the screenshot draws the one that writes the picture.
        screenshot("popcorn_play_decorated");
    }

    // Two guests seated from the menu, the popcorn served and one of it eaten by the mascot,
    // then next: the star dialog.
    void eat() {
        // The meal is scene 17, shared code that learns from CommonEat's state which activity it
        // came from.
        CommonEat* meal = shown<CommonEat>();
        ASSERT_NE(meal, nullptr);
        ASSERT_TRUE(waitForEntry("BGM:003"));
        ScrollLayer* menu = meal->getRoleScroll();
        KXSprite* first = menu->getItemIconFramCache(1);
        // isIconVisible is asked about the icon's parent, as for the cup menu, and the 2 s keep
        // the check from passing before the list has run.
        ASSERT_TRUE(runner->waitUntil("the meal's menu", [this, menu, first] {
            return menu->isIconVisible(first->getParent()) && !menu->itemColumn->isScrollPaused() &&
                   runner->seconds() > entered + 2;
        }));
        tap(first);
        // Each guest gets time to be seated before the next gesture; the served food is looked up
        // only after the second.
        runner->wait(1.1);
        tap(menu->getItemIconFramCache(2));
        runner->wait(1.6);
        // The cast gives null both when the node is absent and when it is not a sprite, and the
        // assertion below catches either.
        auto* popcorn =
            dynamic_cast<KXSprite*>(meal->getSceneLayout()->getChildByName("served_food_2"));
        ASSERT_NE(popcorn, nullptr);
        // Reads the file that decorate() had written in this same run and compares sizes: a
        // picture of 600 by 500 must give a sprite of exactly that size.
        pl::Image written;
        ASSERT_TRUE(written.initWithImageFile(writable(P007Popcorn004::PICTURE_FILE)));
        EXPECT_EQ(popcorn->getContentSize(),
                  pl::Size(float(written.getWidth()), float(written.getHeight())))
            << "the popcorn served is the picture the cup wrote";
        screenshot("popcorn_play_served");
        // The grip is the middle of the touch rect, not of the whole picture, whose edges are
        // clear. The rect is in the sprite's own space, so its middle is converted to world space
        // for the drag.
        const pl::Rect& rect = popcorn->getCustomizeTouchRect();
        pl::Vec2 from = popcorn->convertToWorldSpace(pl::Vec2(rect.getMidX(), rect.getMidY()));
        drag(from, meal->getPosy()->skeleton->getBoneWorldPosition("zui") + pl::Vec2(30, -30), 0.4);
        runner->wait(1.3);
        ASSERT_TRUE(meal->nextButton->isVisible());
        tap(meal->nextButton);
        ASSERT_TRUE(
            runner->waitUntil("the star dialog", [meal] { return meal->isStarDialogShown(); }));
    }
};

TEST_F(PopcornPlayThrough, FromItsRoomOnTheMapThroughTheMealWithThreeStarsCreditedToThePopcorn) {
    PBase* peeling = startFromTheRoom();
    ASSERT_NE(peeling, nullptr);
    // startFromTheRoom returns the common base, so the cast confirms that the room led to the
    // peeling.
    EXPECT_NE(dynamic_cast<P007*>(peeling), nullptr);
    EXPECT_EQ(runner->sceneNumber(), 7);
    peel();
    ASSERT_TRUE(waitForChangeTo(18));
    pull();
    ASSERT_TRUE(waitForChangeTo(19));
    slice();
    ASSERT_TRUE(waitForChangeTo(20));
    decorate();
    ASSERT_TRUE(waitForChangeTo(17));
    eat();
    // The event credits the stars to 7, the number the activity started with, and not to 20, where
    // the last star was lit.
    EventAddStar stars = MainEvents::getStarEvent();
    EXPECT_EQ(int(stars.game), 7);
    EXPECT_EQ(stars.stars, 3);
    runner->wait(2.5);
    screenshot("popcorn_play_stars");
    // The 15 is the time limit in seconds, in place of the default 12; the scene waited for is 14.
    ASSERT_TRUE(waitForChangeTo(14, 15));
    // The run began on a fresh install, so one finished activity must leave exactly 1.
    EXPECT_EQ(pl::UserDefault::getInstance().getIntegerForKey("p007_finish_times"), 1);
    runner->wait(2);
    screenshot("popcorn_play_back_on_map");
}

} // namespace
