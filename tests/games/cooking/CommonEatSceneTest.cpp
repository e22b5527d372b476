/*
 * Plays the shared meal scene through the runner, from picking guests in the menu to feeding them
 * and collecting stars. A test calls openMeal(), then seatTwo(), which sets off the serving, then
 * feed() to drag a food to a mouth, and checks seats, foods, sounds and the star event in between.
 * State the scene should find on entry is prepared in beforeEntering, which has to be assigned
 * before openMeal() runs it. The waits are set around the scene's own delays, so a changed delay
 * there needs changed waits here.
 */
#include "games/cooking/CommonEat.h"

#include "core/components/Model.h"
#include "core/components/ScrollLayer.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/KXButton.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "tests/games/cooking/CookingRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace {

const char* const PACK = GAME_BINARY_DIR "/assets/";

// The meal opened the way the decorating or popcorn scene opens it: hand-over first, then
// through the loading scene.
class SharedMeal : public CookingRun {
protected:
    // The game is not started here but in openMeal(), which leaves the test body time to assign
    // beforeEntering.
    void SetUp() override { logExpectations.allow("no scene is registered for game"); }

    // Stops at the first step that fails; meal may then still be null, so tests assert the result
    // before they use it.
    bool openMeal() {
        if (!startGame()) {
            return false;
        }
        beforeEntering();
        meal = enter<CommonEat>(17);
        return meal && waitForEntry("BGM:003");
    }
    // Runs after the game started, before the meal is entered.
    std::function<void()> beforeEntering = [] {};

    KXSprite* item(int number) const { return meal->getRoleScroll()->getItemIconFramCache(number); }
    // Looked up by name at each call: null before the food at that place is served and again once
    // it is eaten.
    KXSprite* served(int place) const {
        return dynamic_cast<KXSprite*>(
            meal->getSceneLayout()->getChildByName("served_food_" + std::to_string(place)));
    }
    pl::Node* layoutNode(const char* name) const {
        return meal->getSceneLayout()->getSubNode(name);
    }
    pl::Vec2 mouth(Model* model) const { return model->skeleton->getBoneWorldPosition("zui"); }

    // Until the menu has come in and scrolled back to its first items.
    bool waitForMenu() {
        // The 2 s floor holds the wait back even when the item already shows and the column is not
        // paused.
        return runner->waitUntil("the menu's first items", [this] {
            return meal->getRoleScroll()->isIconVisible(item(1)->getParent()) &&
                   !meal->getRoleScroll()->itemColumn->isScrollPaused() &&
                   runner->seconds() > entered + 2;
        });
    }
    // Menu up, then two taps a throttle apart: seat 1, seat 2.
    void seatTwo(int first, int second) {
        ASSERT_TRUE(waitForMenu());
        tap(item(first));
        runner->wait(1.1);
        ASSERT_TRUE(meal->getRoleScroll()->isIconVisible(item(second)->getParent()));
        tap(item(second));
    }
    // The food from the middle of its touch area to the mouth.
    void feed(int place, Model* eater) {
        // The touch area is in the food's own coordinates, so its middle is converted to world
        // space for the drag.
        const pl::Rect& rect = served(place)->getCustomizeTouchRect();
        pl::Vec2 from =
            served(place)->convertToWorldSpace(pl::Vec2(rect.getMidX(), rect.getMidY()));
        // The drop ends 30 right of and 30 below the mouth's bone, so feeding does not depend on
        // an exact hit.
        drag(from, mouth(eater) + pl::Vec2(30, -30), 0.4);
    }

    CommonEat* meal = nullptr;
};

TEST_F(SharedMeal, SeatsTwoGuestsServesThreeCookiesAndEndsWithTheStarsOfTheCookies) {
    ASSERT_TRUE(openMeal());
    EXPECT_FALSE(layoutNode("plate001")->isVisible());
    runner->wait(0.6);
    EXPECT_TRUE(heardSince("P001:009", entered)) << "the mascot comes in";
    ASSERT_TRUE(waitForMenu());
    screenshot("meal_menu");

    seatTwo(1, 2);
    ASSERT_NE(meal->seatedAt(1), nullptr);
    ASSERT_NE(meal->seatedAt(2), nullptr);
    EXPECT_EQ(meal->seatedAt(1)->modelKey, "fguest_a");
    EXPECT_EQ(meal->seatedAt(2)->modelKey, "fguest_b");
    // Two guests picked from the menu make three seated models, so the list also holds one that
    // was not picked.
    EXPECT_EQ(meal->getSeatedModels().size(), 3u);
    double serving = runner->seconds();
    runner->wait(0.1);
    EXPECT_NE(served(1), nullptr);
    EXPECT_EQ(served(2), nullptr) << "the foods come 0.7 s apart";
    EXPECT_FALSE(meal->isFoodTouchable());
    // Counted from the serving, not from now: the 0.1 s already waited is taken off, leaving about
    // 1.35 s. With foods 0.7 s apart the third comes at about 1.4 s, just before this check.
    runner->wait(serving + 1.45 - runner->seconds());
    ASSERT_NE(served(3), nullptr);
    EXPECT_TRUE(meal->isFoodTouchable());
    EXPECT_TRUE(heardSince("P003:015", serving));
    EXPECT_TRUE(layoutNode("food_2")->isVisible()) << "the cookie lies on its plate";
    // Scale 1 tells the packaged picture from a written one, which is served at 0.5.
    EXPECT_FLOAT_EQ(served(2)->getScale(), 1) << "the packaged cookie";
    screenshot("meal_served");

    feed(2, meal->getPosy());
    runner->wait(0.7);
    EXPECT_EQ(meal->getFoodsLeft(), 2);
    EXPECT_EQ(served(2), nullptr);
    EXPECT_TRUE(heardSince("Common:062", serving)) << "the mascot eats";
    EXPECT_TRUE(meal->nextButton->isVisible());

    // Together with the 0.7 s above this makes 1.3 s between feeding and the tap, the same wait as
    // in the popcorn test.
    runner->wait(0.6);
    tap(meal->nextButton);
    runner->wait(0.2);
    EXPECT_TRUE(meal->isStarDialogShown());
    EXPECT_TRUE(heardSince("Common:015", serving));
    EventAddStar stars = MainEvents::getStarEvent();
    // This test hands nothing over, and the stars go to game 6; the popcorn test hands over game 7
    // and expects that number back.
    EXPECT_EQ(int(stars.game), 6);
    EXPECT_EQ(stars.stars, 3);
    runner->wait(2.5);
    screenshot("meal_stars");
}

TEST_F(SharedMeal, AWrittenCookieIsReadAfreshAtHalfSizeOverAStaleTexture) {
    std::string picture = std::string(PACK) + "game/03_minigame/p006/cookie/before/001.png";
    // One path is filled twice: off.png is loaded into the texture cache, then 001.png replaces
    // the file while the cache keeps the old texture. A meal that took the cached texture would
    // show the wrong picture.
    beforeEntering = [this, picture] {
        // A meal earlier in the process left its texture cached under the same file.
        std::filesystem::copy_file(std::string(PACK) + "game/03_minigame/p006/off.png",
                                   writable("cookie.png"));
        ASSERT_NE(pl::TextureCache::getInstance().addImage(writable("cookie.png")), nullptr);
        // The file exists from the first copy, so without overwrite_existing this copy would
        // throw.
        std::filesystem::copy_file(picture, writable("cookie.png"),
                                   std::filesystem::copy_options::overwrite_existing);
    };
    ASSERT_TRUE(openMeal());
    seatTwo(1, 2);
    runner->wait(1.5);
    ASSERT_NE(served(1), nullptr);
    EXPECT_EQ(served(1)->getContentSize(), pl::Size(160, 160)) << "the new picture";
    EXPECT_FLOAT_EQ(served(1)->getScale(), 0.5f);
    EXPECT_TRUE(layoutNode("food_1")->isVisible());
}

// One way of serving popcorn: written decides whether corn.png is put in place before the meal,
// and the other fields are what the second food must then look like. The field below is how far
// its y lies under that of its place in the layout.
struct PopcornCase {
    bool written;
    float scale;
    pl::Vec2 anchor;
    float below;
    pl::Size size;
};

class PopcornMeal : public SharedMeal, public testing::WithParamInterface<PopcornCase> {};

TEST_P(PopcornMeal, ServesPopcornAndCreditsTheLastHandOver) {
    beforeEntering = [this] {
        // Two hand-overs in a row: the later one, game 7 with 2 stars, must replace game 20 with
        // 3, as the star event shows at the end.
        CommonEat::setFromScene(GameNumber(20), 3);
        CommonEat::setFromScene(GameNumber(7), 2);
        if (GetParam().written) {
            std::filesystem::copy_file(std::string(PACK) + "game/03_minigame/p007/corn002.png",
                                       writable("corn.png"));
        }
    };
    ASSERT_TRUE(openMeal());
    seatTwo(1, 2);
    runner->wait(1.5);
    KXSprite* corn = served(2);
    ASSERT_NE(corn, nullptr);
    EXPECT_EQ(corn->getContentSize(), GetParam().size);
    EXPECT_FLOAT_EQ(corn->getScale(), GetParam().scale);
    EXPECT_EQ(corn->getAnchorPoint(), GetParam().anchor);
    pl::Node* place = layoutNode("food_2");
    EXPECT_FLOAT_EQ(place->getPositionY() - corn->getPositionY(), GetParam().below);
    EXPECT_FALSE(place->isVisible()) << "popcorn brings its own plate";
    screenshot(GetParam().written ? "meal_popcorn_written" : "meal_popcorn_packaged");

    feed(2, meal->getPosy());
    runner->wait(1.3);
    tap(meal->nextButton);
    runner->wait(0.2);
    EventAddStar stars = MainEvents::getStarEvent();
    EXPECT_EQ(int(stars.game), 7);
    EXPECT_EQ(stars.stars, 2);
}

// The written picture is 160 high and drawn at half size, so 80; anchored at its bottom edge and
// set 80 lower, its top comes level with the place. The packaged one is centred on the place at
// full size, hence 0.
INSTANTIATE_TEST_SUITE_P(
    WrittenOrPackaged, PopcornMeal,
    testing::Values(PopcornCase{true, 0.5f, pl::Vec2(0.5f, 0), 80, pl::Size(200, 160)},
                    PopcornCase{false, 1, pl::Vec2(0.5f, 0.5f), 0, pl::Size(240, 200)}));

TEST_F(SharedMeal, AThirdTapReplacesSeatOnesGuestWhoseItemReturnsToTheMenu) {
    ASSERT_TRUE(openMeal());
    seatTwo(1, 2);
    runner->wait(1.1);
    // A reference, so the counts below follow the menu's list as it changes.
    auto& removed = meal->getRoleScroll()->removedItems;
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "common_eat_1"), 1);
    // Holds on to the guest after the scene lets go of it, so that its parent can still be asked
    // for.
    pl::RefPtr<Model> first(meal->seatedAt(1));
    tap(item(3));
    EXPECT_EQ(meal->seatedAt(1)->modelKey, "fguest_c");
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(meal->getSeatedModels().size(), 3u);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "common_eat_1"), 1)
        << "back only after 0.3 s";
    // Just past the 0.3 s after which the item returns.
    runner->wait(0.35);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "common_eat_1"), 0);
    runner->wait(1.5);
    EXPECT_EQ(meal->getFoodsLeft(), 3) << "a replacement while food is served serves nothing";
}

TEST_F(SharedMeal, ADropNearerThan200ToASeatSitsThereAndOtherwiseFliesBack) {
    ASSERT_TRUE(openMeal());
    ASSERT_TRUE(waitForMenu());
    float seatX = world(meal->getSceneLayout()->getSubLayer("sit_layer1")).x;
    // The two drops, 200.5 and later 199 to the right of the seat at the same height, lie close on
    // either side of the limit of 200.
    dragOutOfMenu(centre(item(1)), pl::Vec2(seatX + 200.5f, 300));
    EXPECT_EQ(meal->seatedAt(1), nullptr);
    runner->wait(0.4);
    auto& removed = meal->getRoleScroll()->removedItems;
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "common_eat_1"), 0) << "back in the menu";
    EXPECT_EQ(item(1)->getUserRef(), nullptr);

    runner->wait(1.1);
    dragOutOfMenu(centre(item(1)), pl::Vec2(seatX + 199, 300));
    ASSERT_NE(meal->seatedAt(1), nullptr);
    EXPECT_EQ(meal->seatedAt(1)->modelKey, "fguest_a");
}

TEST_F(SharedMeal, AFoodDroppedAwayFliesBackAndTheThirdEatenServesAgain) {
    ASSERT_TRUE(openMeal());
    seatTwo(1, 2);
    runner->wait(1.5);
    ASSERT_NE(served(3), nullptr);
    // A copy of the position, taken before the drag moves the food.
    pl::Vec2 home = served(1)->getPosition();
    drag(centre(served(1)), pl::Vec2(680, 720), 0.3);
    // One food on its way back blocks touches on the foods, so the feeding below starts only after
    // the flight.
    EXPECT_FALSE(meal->isFoodTouchable());
    runner->wait(0.35);
    EXPECT_EQ(served(1)->getPosition(), home);
    EXPECT_TRUE(meal->isFoodTouchable());

    feed(1, meal->seatedAt(1));
    runner->wait(0.7);
    feed(2, meal->getPosy());
    runner->wait(0.7);
    EXPECT_TRUE(heardSince("Common:062", entered)) << "the mascot eats";
    // Taken after the first two feedings: the guest in seat 1 has eaten by then, and a sound from
    // that must not satisfy the check for the guest in seat 2.
    double last = runner->seconds();
    feed(3, meal->seatedAt(2));
    runner->wait(0.7);
    EXPECT_TRUE(heardSince("Common:064", last)) << "the guest eats";
    // The count is back at 3 instead of 0, since eating the last food starts a new serving; the
    // foods themselves follow one by one, hence the further 1.5 s before the third is looked for.
    EXPECT_EQ(meal->getFoodsLeft(), 3);
    EXPECT_TRUE(meal->nextButton->isVisible());
    runner->wait(1.5);
    EXPECT_NE(served(3), nullptr) << "served again";
}

} // namespace
