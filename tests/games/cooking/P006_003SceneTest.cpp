/*
 * Tests scene 16, where the baked cookies are decorated and the finished dish is drawn into a
 * picture file. Cookies come in through the static list s_VecCookie, so a test that needs
 * particular ones fills it before the scene is entered. Taps and drags on the menu add stickers to
 * the cookie layer, and the number of different items used decides the star. The way out is
 * checked from both sides: the written picture and the game number and stars handed to CommonEat.
 */
#include "games/cooking/P006_003.h"

#include "core/components/DecorationLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXButton.h"
#include "games/cooking/CommonEat.h"
#include "platform/render/Image.h"
#include "tests/games/cooking/CookingRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Cookie decorating opened from the running game as the shaping step opens it.
class CookieDecorating : public CookingRun {
protected:
    void SetUp() override { logExpectations.allow("no scene is registered for game"); }

    // `bake` runs once the game has started, before the scene is entered.
    bool openDecorating(const std::function<void()>& bake = [] {}) {
        if (!startGame()) {
            return false;
        }
        // Has to come between the two calls: the sprites are created in the started game, and the
        // scene shows them once it is entered.
        bake();
        decorating = enter<P006_003>(16);
        if (!decorating || !waitForEntry("BGM:003")) {
            return false;
        }
        // Depends on waitForEntry() having set `entered`; the menu may be used more than 3 s after
        // that, with items 0 and 3 both in view, as the tests tap from one to the other.
        return runner->waitUntil("the decoration menu", [this] {
            ScrollLayer* menu = decorating->getDecoScroll();
            return menu->isIconVisible(item(3)->getParent()) &&
                   menu->isIconVisible(item(0)->getParent()) &&
                   !menu->itemColumn->isScrollPaused() && runner->seconds() > entered + 3;
        });
    }
    KXSprite* item(int number) const {
        return decorating->getDecoScroll()->getItemIconFramCache(number);
    }
    KXSprite* sprite(const std::string& name) const {
        return decorating->getSceneLayout()->getSubSprite(name.c_str());
    }
    // Counts the stickers on the cookies, repeats included, unlike getUsedItems(), which lists
    // item numbers.
    std::size_t stickers() const {
        return decorating->getCookieLayer()->getDecorations(nullptr).size();
    }
    int litStars() const { return decorating->getStarProgress()->getLitCount(); }
    // A tap on the item, then the menu's 300 ms between taps.
    void tapItem(int number) {
        tap(item(number));
        runner->wait(0.4);
    }

    P006_003* decorating = nullptr;
};

TEST_F(CookieDecorating, ThreeDifferentDecorationsLightTheThirdStarAndTheDishGoesToTheMeal) {
    ASSERT_TRUE(openDecorating([] {
        for (int i = 0; i < P006_003::COOKIES; ++i) {
            P006_003::s_VecCookie.pushBack(
                KXSprite::create("game/03_minigame/p006/cookie/004.png", true));
        }
    }));
    // The list holds the same picture for all cookies, so any one of them can stand for the dish;
    // the shadow's file is the cookie's name with "_s" added.
    EXPECT_EQ(sprite("002")->getSpriteFileName(), "game/03_minigame/p006/cookie/004.png")
        << "the baked cookies lie on the dish";
    EXPECT_EQ(sprite("002_s")->getSpriteFileName(), "game/03_minigame/p006/cookie/004_s.png");
    EXPECT_EQ(litStars(), 2);
    EXPECT_FALSE(decorating->nextButton->isVisible());

    double first = runner->seconds();
    tapItem(1);
    EXPECT_EQ(stickers(), 1u);
    EXPECT_TRUE(heardSince("P007:019", first));
    runner->wait(0.6);
    EXPECT_TRUE(decorating->nextButton->isVisible()) << "from the first decoration on";
    // Three stickers are on now, but of one kind. With items 2 and 3 the taps are 1, 1, 1, 2, 3:
    // five stickers, three kinds, and the star lights at the third kind.
    tapItem(1);
    tapItem(1);
    EXPECT_EQ(litStars(), 2) << "one decoration many times lights nothing";
    tapItem(2);
    EXPECT_EQ(litStars(), 2);
    tapItem(3);
    EXPECT_EQ(litStars(), 3) << "the third different decoration";
    EXPECT_EQ(stickers(), 5u);

    // Item 0 takes a sticker off instead of adding one, so five become four; the star already lit
    // and the next button must stay.
    tapItem(0);
    EXPECT_EQ(stickers(), 4u) << "the newest is taken off";
    EXPECT_EQ(litStars(), 3);
    EXPECT_TRUE(decorating->nextButton->isVisible());
    screenshot("cookie_decorating");

    tap(decorating->nextButton);
    // Back is pressed while the scene is already finishing; the picture and the move to scene 17
    // are still expected after it.
    runner->keyBack();
    // The queued drawing of the dish runs with the next drawn frame.
    screenshot("cookie_decorating_done");
    std::string written = writable(P006_003::RENDER_FILE);
    // Stops here when there is no file, as the image below is loaded from it.
    ASSERT_TRUE(std::filesystem::exists(written));
    pl::RefPtr<pl::Image> picture(
        pl::create<pl::Image>(&pl::Image::initWithImageFile, written, false));
    ASSERT_NE(picture, nullptr);
    pl::Size dish = decorating->getSceneLayout()->getSubLayer("dishlayer")->getContentSize();
    // The picture is half the dish's size with fractions cut off: a width of 801 gives 400.
    EXPECT_EQ(picture->getWidth(), int(dish.width / 2));
    EXPECT_EQ(picture->getHeight(), int(dish.height / 2));
    EXPECT_TRUE(sprite("001_s")->isVisible()) << "the shadows come back after the drawing";

    ASSERT_TRUE(runner->waitForScene(17));
    EXPECT_EQ(int(CommonEat::fromGame()), 6);
    EXPECT_EQ(CommonEat::fromStars(), 3);
}

TEST_F(CookieDecorating, ADecorationDroppedOffTheCookiesFliesBackAndCountsForNothing) {
    ASSERT_TRUE(openDecorating());
    // Dropped away from the cookies, so there may be no sticker, no used item and nothing left
    // attached to the menu item.
    dragOutOfMenu(centre(item(4)), pl::Vec2(200, 700));
    runner->wait(0.4);
    EXPECT_EQ(stickers(), 0u);
    EXPECT_TRUE(decorating->getUsedItems().empty());
    EXPECT_EQ(item(4)->getUserRef(), nullptr);

    // The same item again, now onto a cookie: the failed drop must not keep it from being used. No
    // wait is needed, since the sticker counts as soon as the finger is up.
    dragOutOfMenu(centre(item(4)), centre(sprite("005")));
    EXPECT_EQ(stickers(), 1u);
    EXPECT_EQ(decorating->getUsedItems(), std::vector<int>{4});
}

} // namespace
