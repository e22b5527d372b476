/*
 * Plays one run of the game through scenes 6, 15, 16 and 17, so each later scene works with what
 * the earlier ones left behind. The test drives the scenes with taps and drags at world positions
 * and moves on when the runner reports the next scene number. Fixed waits cover animations, while
 * conditions such as an enabled switch are polled. The fixture's menuSince ties the steps
 * together: it has to be set before a menu is waited for, because settle() measures from it. The
 * run ends by checking the picture served at the meal and the star event.
 */
#include "core/components/Model.h"
#include "core/components/ScrollLayer.h"
#include "core/helpers/SkeletonDuration.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/KXButton.h"
#include "games/cooking/CommonEat.h"
#include "games/cooking/P006.h"
#include "games/cooking/P006_002.h"
#include "games/cooking/P006_003.h"
#include "tests/games/cooking/CookingRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The whole cookie activity as a child plays it, one scene after the other through the
// loading scene: mixing, shaping and baking, decorating, the shared meal and its star dialog.
class CookiesPlayThrough : public CookingRun {
protected:
    // Declared before the game starts, since TearDown checks the runner's whole log against these
    // expectations.
    void SetUp() override { logExpectations.allow("no scene is registered for game"); }

    // Frames until the scene has come in; the menu of `menu` (when given) with its first items
    // in view and still.
    bool settle(ScrollLayer* menu = nullptr) {
        // With no menu this fixed wait is the whole check and the result is true.
        runner->wait(1.5);
        // A menu must also have been due for more than 3 s: with menuSince at 40, nothing before
        // second 43 passes, even if the first item already shows and the column is not paused.
        return !menu || runner->waitUntil("the menu", [this, menu] {
            return menu->isVisible() &&
                   menu->isIconVisible(menu->getItemIconFramCache(1)->getParent()) &&
                   !menu->itemColumn->isScrollPaused() && runner->seconds() > menuSince + 3;
        });
    }
    // The pause lets the menu take the next tap; one that follows too soon would be lost and the
    // counts further on would fall short.
    void tapItem(ScrollLayer* menu, int number, double pause) {
        tap(menu->getItemIconFramCache(number));
        runner->wait(pause);
    }
    // Looks through the runner's record of written files, which names them relative to
    // "writable/", and not on the disk.
    bool wroteCookiePicture() const {
        for (const FileWritten& file : runner->filesWritten()) {
            if (file.path == "writable/cookie.png") {
                return true;
            }
        }
        return false;
    }

    // Game seconds from which settle() counts its 3 s for a menu; a value left from an earlier
    // scene would make that part of the wait pass at once.
    double menuSince = 0;
};

// Scene pointers are asserted before use, as the steps after them dereference them; a failed
// ASSERT ends the test there instead of crashing the run.
TEST_F(CookiesPlayThrough, MixShapeDecorateAndEatEndInTheStarDialogOfTheCookiesRoom) {
    ASSERT_TRUE(startGame());
    P006* mixing = enter<P006>(6);
    ASSERT_NE(mixing, nullptr);
    ASSERT_TRUE(skipDialogue());
    runner->wait(3.5);
    KXLayerJson* layout = mixing->getSceneLayout();
    for (const char* item : {"flour", "milk", "egg"}) {
        SCOPED_TRACE(item);
        drag(centre(layout->getSubNode(item)), centre(layout->getSubNode("bowl")), 0.6);
        runner->wait(4);
    }
    // The switch may still be null while the pours finish, so the null test has to come before
    // isEnabled().
    ASSERT_TRUE(runner->waitUntil("the blender", [mixing] {
        return mixing->getBlenderSwitch() && mixing->getBlenderSwitch()->isEnabled();
    }));
    tap(mixing->getBlenderSwitch());

    ASSERT_TRUE(runner->waitForScene(15, 20));
    P006_002* shaping = shown<P006_002>();
    ASSERT_NE(shaping, nullptr);
    ASSERT_TRUE(settle());
    KXSprite* cookerSwitch = shaping->getSceneLayout()->getSubSprite("switch");
    ASSERT_TRUE(runner->waitUntil("the cooker", [&] { return cookerSwitch->isEnabled(); }));
    tap(cookerSwitch);
    // Taken right after the tap on the cooker, so the menu's 3 s run from here and not from the
    // scene's start.
    menuSince = runner->seconds();
    ASSERT_TRUE(settle(shaping->getMouldScroll()));
    for (int tap = 0; tap < P006_002::OUTLINES; ++tap) {
        // Goes round items 1 to 5: the sixth tap, with tap at 5, gives 1 + 0 and picks item 1
        // again.
        tapItem(shaping->getMouldScroll(), 1 + tap % 5, 0.4);
    }
    runner->wait(0.6);
    tap(shaping->nextButton);
    runner->wait(1.8);
    float pulling = SkeletonDuration::of(shaping->getBowl(), "aniPull");
    pl::Node* spot = shaping->getSceneLayout()->getSubNode("touchpoint");
    // The bowl is looked up again before each pour, and the loop ends early once the scene no
    // longer has one.
    for (int pours = 0; pours < P006_002::OUTLINES && shaping->getBowl(); ++pours) {
        for (KXSprite* outline : shaping->getOutlines()) {
            // Picks the first outline not yet poured and leaves the inner loop after one drag, so
            // each pass makes a single attempt.
            if (int(outline->getUserTag()) != P006_002::POURED) {
                pl::Vec2 from = world(shaping->getBowl()) + pl::Vec2(0, 30);
                // The finger moves by the distance from the pouring spot to the outline, not to
                // the outline itself. With the spot at (500, 300) and the outline at (620, 260) it
                // moves by (120, -40), which brings the spot onto the outline if the bowl follows
                // the finger.
                drag(from, from + (centre(outline) - centre(spot)), 0.4);
                break;
            }
        }
        // Lasts longer than the pull animation, so the next drag does not begin while the bowl is
        // still pouring.
        runner->wait(0.3 + pulling + 0.4);
    }

    ASSERT_TRUE(runner->waitForScene(16, 20));
    P006_003* decorating = shown<P006_003>();
    ASSERT_NE(decorating, nullptr);
    menuSince = runner->seconds();
    ASSERT_TRUE(settle(decorating->getDecoScroll()));
    for (int item = 1; item <= P006_003::STAR_ITEMS; ++item) {
        tapItem(decorating->getDecoScroll(), item, 0.4);
    }
    runner->wait(0.6);
    screenshot("cookies_decorated");
    tap(decorating->nextButton);
    // The queued drawing of the dish runs with the next drawn frame.
    screenshot("cookies_dish_drawn");
    runner->step();
    EXPECT_TRUE(wroteCookiePicture());

    ASSERT_TRUE(runner->waitForScene(17, 20));
    CommonEat* meal = shown<CommonEat>();
    ASSERT_NE(meal, nullptr);
    menuSince = runner->seconds();
    ASSERT_TRUE(settle(meal->getRoleScroll()));
    tapItem(meal->getRoleScroll(), 1, 1.1);
    tapItem(meal->getRoleScroll(), 2, 1.5);
    // The cast gives null both when no such child exists and when it is not a sprite, so the
    // assertion below covers both.
    auto* cookie = dynamic_cast<KXSprite*>(meal->getSceneLayout()->getChildByName("served_food_2"));
    ASSERT_NE(cookie, nullptr);
    EXPECT_EQ(cookie->getSpriteFileName(), writable("cookie.png")) << "the decorated dish";
    EXPECT_FLOAT_EQ(cookie->getScale(), 0.5f);
    screenshot("cookies_meal");

    const pl::Rect& rect = cookie->getCustomizeTouchRect();
    // The touch rectangle is in the cookie's own coordinates; its middle has to be turned into
    // world coordinates before a finger can be put there.
    pl::Vec2 from = cookie->convertToWorldSpace(pl::Vec2(rect.getMidX(), rect.getMidY()));
    drag(from, meal->getPosy()->skeleton->getBoneWorldPosition("zui") + pl::Vec2(30, -30), 0.4);
    runner->wait(1.3);
    tap(meal->nextButton);
    runner->wait(0.2);
    ASSERT_TRUE(meal->isStarDialogShown());
    EventAddStar stars = MainEvents::getStarEvent();
    EXPECT_EQ(int(stars.game), 6);
    EXPECT_EQ(stars.stars, 3);
    runner->wait(3);
    screenshot("cookies_star_dialog");
}

} // namespace
