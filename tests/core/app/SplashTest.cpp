#include "core/app/Splash.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tests/core/app/AppFixture.h"
#include "tests/core/app/FakeHubScenes.h"

#include <cstdint>

namespace {

constexpr int WELCOME_SHOWN = 14;

class SplashTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Skipping here also keeps the test's body from running, so no test works with counters
        // that nothing would raise.
        if (!FakeHubScenes::install()) {
            GTEST_SKIP() << "the real hub scenes are linked: the runner's tests of the game "
                            "show the splash handing over to them";
        }
        launchedAt = pl::Clock::milliseconds();
    }

    bool welcomeIsRunning() const {
        pl::Scene* running = pl::Director::getInstance().getRunningScene();
        return FakeHubScenes::lastWelcome != nullptr &&
               FakeHubScenes::lastWelcome->getParent() == running;
    }
    std::int64_t msSinceLaunch() const { return pl::Clock::milliseconds() - launchedAt; }
    // Counting takes the calls away, so a later 0 means that no further call came, not that none
    // was ever made.
    int welcomeShownCalls() { return int(takeJavaCallsWith({WELCOME_SHOWN}).size()); }

    std::int64_t launchedAt = 0;
};

TEST_F(SplashTest, PrebuildsTheMapAndShowsTheWelcomeSceneAfter3000Ms) {
    ASSERT_TRUE(startGame());
    EXPECT_EQ(FakeHubScenes::mapsBuilt, 0) << "nothing is built in the launch step";
    step(2);
    EXPECT_EQ(FakeHubScenes::mapsBuilt, 1);
    EXPECT_EQ(FakeHubScenes::mapsDestroyed, 1) << "the pre-built map is not kept";
    EXPECT_EQ(FakeHubScenes::welcomesBuilt, 1);
    EXPECT_FALSE(welcomeIsRunning());

    // The 4000 ms bound ends the loop even if the call never comes; the checks after it then fail
    // instead of the test hanging.
    while (welcomeShownCalls() == 0 && msSinceLaunch() < 4000) {
        EXPECT_FALSE(welcomeIsRunning());
        step();
    }
    EXPECT_GE(msSinceLaunch(), 3000) << "action 14 came too soon";
    // Two frames of 17 ms are allowed on top, so the call may come up to 3034 ms after the launch.
    EXPECT_LE(msSinceLaunch(), 3000 + 2 * 17);
    EXPECT_FALSE(welcomeIsRunning()) << "the scene changes at the start of the next frame";
    step();
    EXPECT_TRUE(welcomeIsRunning());
    runFor(10);
    EXPECT_EQ(welcomeShownCalls(), 0);
    EXPECT_EQ(FakeHubScenes::welcomesBuilt, 1);
    EXPECT_EQ(FakeHubScenes::mapsBuilt, 1);
}

TEST_F(SplashTest, SlowStartShowsTheWelcomeSceneAtOnce) {
    // The map's build alone uses up 3500 ms, more than the 3000 ms wait, so nothing is left to
    // wait for once the welcome scene is built.
    FakeHubScenes::duringMapBuild = [] { pl::Clock::advance(3500 * 1000); };
    ASSERT_TRUE(startGame());
    step(2);
    EXPECT_EQ(welcomeShownCalls(), 1) << "in the frame that built it";
    step();
    EXPECT_TRUE(welcomeIsRunning());
    runFor(5);
    EXPECT_EQ(welcomeShownCalls(), 0);
}

TEST_F(SplashTest, WithoutAWelcomeSceneTheSplashStaysAndSaysWhy) {
    FakeHubScenes::welcomeBuilds = false;
    ASSERT_TRUE(startGame());
    runFor(10);
    EXPECT_EQ(welcomeShownCalls(), 0);
    pl::Scene* running = pl::Director::getInstance().getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<Splash*>(running->getChildren().front()), nullptr);
    EXPECT_TRUE(pl::LogCapture::contains("onCreateNextScene: game 13 built no scene"));
}

} // namespace
