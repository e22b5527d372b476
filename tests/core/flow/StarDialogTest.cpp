/*
 * Follows a scene's star dialog from the call that posts the stars to the loading scene that comes
 * after it. The tests start a scene through start(), call showStarDialog() and move the game clock
 * past the dialog's delay, checking what has been posted, shown and heard by then. The dialog and
 * its layout are looked up again on each access, so they can be read only once showStarDialog()
 * has run.
 */
#include "core/flow/StarDialog.h"

#include "core/flow/Loading.h"
#include "core/progress/DataManager.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tests/core/flow/BaseSceneRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StarDialogScene : public BaseSceneRun {
protected:
    // A starNumber of 0 leaves the stars with the scene's own number, as the tests with 8 and 10
    // show. Any other value, such as 9 in scene 21, names the game that gets them.
    BaseTestScene* start(int number = 8, int starNumber = 0) {
        TestSceneSetup setup;
        setup.number = GameNumber(number);
        setup.starNumber = GameNumber(starNumber);
        return startScene(setup);
    }
    OVModalDialog* dialog() const { return sceneDialog(true); }
    KXLayerJson* layout() const { return layoutOf(dialog()); }
    // Loading counts as begun when its flag is set or when the first child of the running scene is
    // a Loading node. The null and empty checks must stay ahead of front(), which needs at least
    // one child.
    static bool isLoading() {
        pl::Scene* running = pl::Director::getInstance().getRunningScene();
        return Loading::s_isLoading || (running && !running->getChildren().empty() &&
                                        dynamic_cast<Loading*>(running->getChildren().front()));
    }
};

struct StarCase {
    int stars;
    float delay;
    int shown;
    // Seconds after the call when the loading scene starts for the main map.
    float returnAfter;
};

TEST_F(StarDialogScene, TheStarsAppearAfterTheDelayAndTheMapFollowsThem) {
    // The number of stars shown is held between one and three: 0 still gives 1, and 5 gives 3.
    for (StarCase star : {StarCase{0, 1.0f, 1, 6.7f}, StarCase{5, 2.0f, 3, 9.1f}}) {
        SCOPED_TRACE(std::to_string(star.stars) + " stars");
        BaseTestScene* scene = start(8);
        ASSERT_NE(scene, nullptr);
        double called = game().seconds();
        scene->showStarDialog(star.stars, star.delay);

        EventAddStar event = MainEvents::getStarEvent();
        EXPECT_EQ(event.game, GameNumber(8)) << "the stars are posted at once";
        EXPECT_EQ(event.stars, star.shown);
        EXPECT_FALSE(scene->isEnabled());
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialog()->getLocalZOrder(), PBase::STAR_DIALOG_Z);

        // The checks sit 0.05 s either side of the delay. With a delay of 1 s the dialog is hidden
        // at 0.95 s and visible, with its sound, at 1.05 s.
        game().wait(star.delay - 0.05);
        EXPECT_FALSE(dialog()->isVisible());
        EXPECT_FALSE(heardSince("Common:009", called));
        game().wait(0.1);
        EXPECT_TRUE(dialog()->isVisible());
        EXPECT_TRUE(heardSince("Common:009", called));
        KXSkeletonAnimation* stars = layout()->getSubSkeleton("star");
        ASSERT_NE(stars, nullptr);
        char animation[16];
        std::snprintf(animation, sizeof(animation), "aniStars%02i", star.shown);
        EXPECT_EQ(stars->getAnimationName(0), animation);
        EXPECT_EQ(layout()->getSubSkeleton("dog")->getAnimationName(0), "aniStars");
        game().wait(1.2);
        EXPECT_TRUE(heardSince("Common:061", called + star.delay + 1 - 0.02));
        EXPECT_TRUE(screenshot("star_dialog_" + std::to_string(star.shown)));

        // The rest of the wait is worked out from the clock, so the steps above may take any time
        // short of it. In the first case loading must be absent 6.6 s after the call and present
        // at 6.8 s.
        game().wait(star.returnAfter - (game().seconds() - called) - 0.1);
        EXPECT_FALSE(isLoading());
        game().wait(0.2);
        EXPECT_TRUE(isLoading());
        EXPECT_TRUE(waitForLoadingTo(GameNumber(14)));
    }
}

TEST_F(StarDialogScene, TheBackKeyNeitherLeavesNorClosesWhileTheStarsAreUp) {
    BaseTestScene* scene = start(10);
    ASSERT_NE(scene, nullptr);
    scene->showStarDialog(3, 1.0f);
    // The first press comes at 0.5 s, inside the 1 s delay, and the second at 2 s, with the dialog
    // up. The checks at 3 s come before the scene would leave by itself, which in the test above
    // is at least 5.7 s after the delay.
    game().wait(0.5);
    game().keyBack();
    game().wait(1.5);
    game().keyBack();
    game().wait(1);
    EXPECT_FALSE(isLoading());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(scene->isStarDialogShown());

    expectLog("the star dialog shows already");
    scene->showStarDialog(1, 0);
    EventAddStar event = MainEvents::getStarEvent();
    EXPECT_EQ(event.game, GameNumber(10));
    EXPECT_EQ(event.stars, 3) << "one event, from the first dialog";
}

TEST_F(StarDialogScene, TheStarsGoToTheRoomOfTheScenesStarNumber) {
    BaseTestScene* scene = start(21, 9);
    ASSERT_NE(scene, nullptr);
    // Four finishes are counted by hand and showStarDialog() adds the fifth. In the second half
    // five are counted first, which makes the dialog's own finish the sixth.
    for (int finished = 0; finished < 4; ++finished) {
        DataManager::minigameFinish(GameNumber(9));
    }
    scene->showStarDialog(2, 0.5f);
    EXPECT_EQ(MainEvents::getStarEvent().game, GameNumber(9));
    std::vector<pl::JavaCall> analytics = callsWithCode(KXJavaAction::ANALYTICS);
    ASSERT_EQ(analytics.size(), 1u) << "the fifth finish is reported";
    EXPECT_EQ(analytics.front().text, "game_5,p009");

    scene = start(21, 9);
    ASSERT_NE(scene, nullptr);
    for (int finished = 0; finished < 5; ++finished) {
        DataManager::minigameFinish(GameNumber(9));
    }
    scene->showStarDialog(2, 0.5f);
    EXPECT_TRUE(callsWithCode(KXJavaAction::ANALYTICS).empty()) << "the sixth is not";
}

TEST_F(StarDialogScene, AMissingStarsAnimationCountsAsNoTimeAndTheDialogStillShows) {
    BaseTestScene* scene = start(8);
    ASSERT_NE(scene, nullptr);
    scene->showStarDialog(3, 0.5f);
    // A star skeleton without "aniStars03", as mismatched artwork would give.
    KXSkeletonAnimation* stranger =
        KXSkeletonAnimation::createWithFile("game/skeleton/common/stars/dog", 1);
    ASSERT_NE(stranger, nullptr);
    // The swap has to happen during the delay, because the dialog looks for the stars animation
    // only when it appears.
    layout()->replaceSubNode("star", stranger, true);
    expectLog("aniStars03");
    allowLog("aniIdle03");
    allowLog("aniEnd03");
    // The frame that ends the delay, give or take a frame.
    double appears = game().seconds() + 0.5 - 0.02;
    game().wait(0.7);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(heardSince("Common:059", appears)) << "its sound comes at once";
}

} // namespace
