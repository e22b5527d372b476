/*
 * Tests scene 15, in which moulds are set on the pan's outlines, dough is poured into them and the
 * pan is baked. An outline's user tag holds its state, and the tests follow it from EMPTY through
 * MOULDED to POURED. The baked cookies leave the scene through the static list
 * P006_003::s_VecCookie, whose order must match the numbering of the outlines. openAndOil() has to
 * succeed first, since the mould menu is not ready until the switch has been tapped.
 */
#include "games/cooking/P006_002.h"

#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "games/cooking/P006_003.h"
#include "platform/render/ProgressTimer.h"
#include "tests/games/cooking/CookingRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Cookie shaping opened from the running game as the mixing step opens it.
class CookieShaping : public CookingRun {
protected:
    void SetUp() override { logExpectations.allow("no scene is registered for game"); }

    // Until the pan is oiled and the mould menu stands with its first items in view.
    bool openAndOil() {
        // Opening and waiting for the entry go together: waitForEntry() sets `entered`, which the
        // menu's condition below uses.
        shaping = open<P006_002>(15);
        if (!shaping || !waitForEntry("BGM:003")) {
            return false;
        }
        KXSprite* cookerSwitch = sprite("switch");
        if (!runner->waitUntil("the switch", [&] { return cookerSwitch->isEnabled(); })) {
            return false;
        }
        tap(cookerSwitch);
        // Needs three things at once: the first item in view, a column that is not paused, and the
        // sound heard since the entry. A tap before that could miss the item.
        return runner->waitUntil("the mould menu", [this] {
            ScrollLayer* menu = shaping->getMouldScroll();
            return menu->isIconVisible(item(1)->getParent()) &&
                   !menu->itemColumn->isScrollPaused() && heardSince("P006:015", entered);
        });
    }
    KXSprite* sprite(const char* name) const {
        return shaping->getSceneLayout()->getSubSprite(name);
    }
    KXSprite* item(int number) const {
        return shaping->getMouldScroll()->getItemIconFramCache(number);
    }
    KXSprite* outline(int number) const {
        return sprite(("xuxian_" + std::to_string(number)).c_str());
    }
    // The tag is a plain number on the sprite; the cast lets it be compared with the states of
    // P006_002.
    static int stateOf(KXSprite* outline) { return int(outline->getUserTag()); }
    int poured() const {
        int count = 0;
        for (KXSprite* each : shaping->getOutlines()) {
            count += stateOf(each) == P006_002::POURED ? 1 : 0;
        }
        return count;
    }
    // The bowl dragged until its pouring spot meets the outline.
    void pourOn(KXSprite* target) {
        KXSkeletonAnimation* bowl = shaping->getBowl();
        // The finger takes the bowl 30 above its position and then moves by the distance from spot
        // to target. The offset drops out, as both ends of the drag carry it.
        pl::Vec2 from = world(bowl) + pl::Vec2(0, 30);
        pl::Vec2 spot = centre(shaping->getSceneLayout()->getSubNode("touchpoint"));
        drag(from, from + (centre(target) - spot), 0.4);
    }

    P006_002* shaping = nullptr;
};

TEST_F(CookieShaping, SixMouldsSixPoursAndTheBakingLightTheSecondStar) {
    // Leaves a cookie behind as an earlier round would, so the check after opening shows that the
    // scene empties the list and does not merely find it empty.
    P006_003::s_VecCookie.pushBack(KXSprite::create("game/03_minigame/p006/cookie.png", true));
    ASSERT_TRUE(openAndOil());
    EXPECT_TRUE(P006_003::s_VecCookie.empty()) << "emptied when the step starts anew";
    EXPECT_EQ(shaping->getStarProgress()->getLitCount(), 1);
    EXPECT_TRUE(runner->heardSound("Common:054")) << "the switch asks to be tapped";
    EXPECT_TRUE(sprite("oil005")->isVisible());
    screenshot("cookie_shaping_menu");

    // Dragged to the third outline on purpose: the mould has to land where it is dropped and not
    // on the first empty outline.
    dragOutOfMenu(centre(item(1)), centre(outline(3)));
    runner->wait(0.5);
    EXPECT_EQ(stateOf(outline(3)), P006_002::MOULDED);
    EXPECT_EQ(outline(3)->getSpriteFileName(), "game/03_minigame/p006/muju/001.png");
    EXPECT_EQ(shaping->getFillCount(), 1);
    // A second mould on the same outline changes its picture but not the fill count, which would
    // otherwise reach six with an outline still empty.
    dragOutOfMenu(centre(item(2)), centre(outline(3)));
    runner->wait(0.5);
    EXPECT_EQ(outline(3)->getSpriteFileName(), "game/03_minigame/p006/muju/002.png");
    EXPECT_EQ(shaping->getFillCount(), 1) << "a replaced mould counts once";

    for (int tap = 0; tap < 5; ++tap) {
        // Checked before each tap, so the button has to stay hidden at every fill count from one
        // to five.
        EXPECT_FALSE(shaping->nextButton->isVisible());
        // The loop variable hides the fixture's tap(), hence `this->`. The items tapped are 1, 2,
        // 3, 1 and 2, so a mould can be used more than once.
        this->tap(item(1 + tap % 3));
        runner->wait(0.4);
    }
    EXPECT_EQ(shaping->getFillCount(), 6);
    for (KXSprite* each : shaping->getOutlines()) {
        EXPECT_EQ(stateOf(each), P006_002::MOULDED) << "taps fill the empty outlines";
    }
    runner->wait(0.6);
    ASSERT_TRUE(shaping->nextButton->isVisible());
    screenshot("cookie_shaping_moulds");

    tap(shaping->nextButton);
    runner->wait(1.1 + 0.7);
    ASSERT_NE(shaping->getBowl(), nullptr);
    float pulling = SkeletonDuration::of(shaping->getBowl(), "aniPull");
    // The bowl pours on the first unpoured outline its spot meets, on the way too.
    for (int pours = 0; pours < P006_002::OUTLINES; ++pours) {
        // The total is compared and not the outline aimed at, because the bowl may pour on another
        // one it crosses on the way. Each drag must add exactly one.
        int before = poured();
        for (int number = 1; number <= P006_002::OUTLINES; ++number) {
            if (stateOf(outline(number)) != P006_002::POURED) {
                pourOn(outline(number));
                break;
            }
        }
        EXPECT_EQ(poured(), before + 1);
        runner->wait(0.3 + pulling + 0.4);
    }
    EXPECT_EQ(shaping->getFillCount(), 6);
    screenshot("cookie_shaping_poured");

    // Lands in the middle of the baking, where the bar has to be between 20 and 80; the wide range
    // leaves room for frame timing.
    runner->wait(1 + 2.5);
    EXPECT_GT(shaping->getBakeBar()->getPercentage(), 20);
    EXPECT_LT(shaping->getBakeBar()->getPercentage(), 80);
    screenshot("cookie_shaping_baking");
    runner->wait(2.6);
    EXPECT_EQ(shaping->getStarProgress()->getLitCount(), 2);
    // Must stop the test on a wrong size, since the loop below reads six entries by index.
    ASSERT_EQ(P006_003::s_VecCookie.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Outlines count from 1 and the list from 0, so entry 2 belongs to outline 3. A mould
        // "muju/002.png" there has to give "cookie/002.png".
        std::string mould = outline(int(i) + 1)->getSpriteFileName();
        EXPECT_EQ(P006_003::s_VecCookie.at(i)->getSpriteFileName(),
                  KXUtils::replace(mould.c_str(), "muju", "cookie"))
            << "the cookie of the mould on outline " << i + 1;
    }
    // The name is kept as a string of its own before the scene changes, so the comparison does not
    // depend on what becomes of the list.
    std::string first = P006_003::s_VecCookie.at(0)->getSpriteFileName();
    ASSERT_TRUE(runner->waitForScene(16));
    auto* decorating = shown<P006_003>();
    ASSERT_NE(decorating, nullptr);
    EXPECT_EQ(decorating->getSceneLayout()->getSubSprite("001")->getSpriteFileName(), first)
        << "the baked cookies go on to decorating";
}

TEST_F(CookieShaping, AMouldDroppedOffThePanFliesBackIntoTheMenu) {
    ASSERT_TRUE(openAndOil());
    // Let go off the outlines, so neither the fill count nor any outline's state may change.
    dragOutOfMenu(centre(item(1)), pl::Vec2(600, 700));
    runner->wait(0.5);
    EXPECT_EQ(shaping->getFillCount(), 0);
    EXPECT_EQ(item(1)->getUserRef(), nullptr) << "the dragged mould is gone";
    for (KXSprite* each : shaping->getOutlines()) {
        EXPECT_EQ(stateOf(each), P006_002::EMPTY);
    }
}

} // namespace
