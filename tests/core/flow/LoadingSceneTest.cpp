#include "core/components/Model.h"
#include "core/flow/Loading.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tests/core/flow/LoadingFixture.h"
#include "tests/core/support/StageApp.h"
#include "tests/core/support/StageTest.h"

namespace {

// A scene of the stage with a room the child taps to go to the stand-in game, as the main map's
// rooms do, driven by the game runner as the glue drives the game.
class LoadingScene : public StageTest {
protected:
    void SetUp() override {
        StandInScenes::reset();
        StandInScenes::preload = [] {
            KXLayerJsonPreload::getInstance()->asyncPreload("game/json/p014_main.json", nullptr,
                                                            nullptr);
        };
        ASSERT_TRUE(startStage(
            [](pl::Scene* scene) {
                KXSprite* room = KXSprite::create("appIcon.png", true);
                room->setName("room");
                room->setPosition(680, 400);
                room->setOnClick([](pl::Node*, KXTouchEvent*) {
                    Loading::gotoScene(GameNumber(StandInScenes::WITH_RESOURCES), nullptr);
                });
                scene->addChild(room);
            },
            &shownScene));
    }
    void TearDown() override {
        StageTest::TearDown();
        StandInScenes::reset();
    }

    // 1 for the stage, the stand-in's number once it shows, 0 for the loading scene.
    static int shownScene() {
        pl::Scene* running = pl::Director::getInstance().getRunningScene();
        if (running && StandInScenes::last && StandInScenes::last->getParent() == running) {
            return StandInScenes::WITH_RESOURCES;
        }
        return StageApp::sceneNumber();
    }
};

TEST_F(LoadingScene, RoomTapWalksThePetAcrossTheLoadingSceneIntoTheGame) {
    ASSERT_TRUE(runner->tap("room"));
    double tappedAt = runner->seconds();
    runner->wait(0.4);
    EXPECT_EQ(runner->findNode("loading_bg"), nullptr) << "the old scene fades out first";
    ASSERT_TRUE(runner->waitForNode("loading_bg", 1));
    // The fade of the old scene takes 0.8 seconds, which is why nothing of the loading scene was
    // found 0.4 seconds after the tap.
    EXPECT_NEAR(runner->seconds() - tappedAt, 0.8, 0.05);
    pl::Node* placeholder = runner->findAnyNode("animal");
    ASSERT_NE(placeholder, nullptr);
    Model* pet = nullptr;
    // The pet is a sibling of the "animal" placeholder; the first Model found is kept.
    for (pl::Node* child : placeholder->getParent()->getChildren()) {
        pet = pet ? pet : dynamic_cast<Model*>(child);
    }
    ASSERT_NE(pet, nullptr);
    EXPECT_TRUE(pet->isVisible());
    EXPECT_EQ(pet->skeleton->getPlayingAnimationName(0), "aniWalk");
    ASSERT_TRUE(runner->screenshot(screenPath("loading_walking_pet")));
    EXPECT_EQ(runner->findNode("room"), nullptr);

    ASSERT_TRUE(runner->waitForScene(StandInScenes::WITH_RESOURCES, 5));
    // The parts add up to 2.1 seconds: 0.8 to fade out, at least 0.5 on the loading scene, and 0.8
    // to fade in.
    EXPECT_NEAR(runner->seconds() - tappedAt, 0.8 + 0.5 + 0.8, 0.1);
    EXPECT_NE(runner->findNode("stand_in_picture"), nullptr);
    EXPECT_EQ(runner->findNode("loading_bg"), nullptr);
    EXPECT_EQ(StandInScenes::buildTimes.size(), 1u);
    ASSERT_TRUE(runner->screenshot(screenPath("loading_next_scene")));
}

} // namespace
