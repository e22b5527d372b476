#include "framework/utils/KXUtils.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/UserDefault.h"
#include "tests/game/LaunchFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The road every child takes, in the game as the glue loads it: the splash, the welcome scene,
// the intro skipped, the main map with the daily gift and the new-medal prompt, the achievements
// room through the loading scene, home to the map; then the app started again on what the first
// run saved. Screenshots go to <build>/game_screens/.
namespace {

namespace fs = std::filesystem;

constexpr int WELCOME_SHOWN = 14;
const char* const REWARDED_MEDALS[] = {"hair", "crown", "dress"};

int callsWithCode(const GameRunner& game, int code) {
    int count = 0;
    for (const pl::JavaCall& call : game.javaCalls()) {
        count += call.code == code ? 1 : 0;
    }
    return count;
}

std::string screenshotPath(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/game_screens";
    fs::create_directories(folder);
    return folder + "/" + name + ".png";
}

bool storedTrue(const std::string& key) {
    return pl::UserDefault::getInstance().getBoolForKey(key, false);
}

class StartUpRoad : public LaunchFixture {
protected:
    // From the welcome scene's entry: the play button once it takes taps (1.5 s), the skip once
    // it does (2.8 s), and the hand-over to the map (2.9 s after the skip).
    void playAndSkip() {
        game->wait(2);
        ASSERT_TRUE(game->tap("play"));
        game->wait(3);
        ASSERT_TRUE(game->tap("skip"));
        game->wait(3);
    }

    bool giftWheelShown() { return game->findNode("bonus_layer") != nullptr; }
};

TEST_F(StartUpRoad, FreshInstallToTheAchievementsRoomAndHomeThenARelaunchOnTheSavedStore) {
    GameRunner& first = launch();
    ASSERT_TRUE(first.start());
    EXPECT_TRUE(KXUtils::isFirstRunAfterInstall());
    ASSERT_TRUE(first.waitForScene(13, 4));
    EXPECT_NEAR(first.seconds(), 3, 0.05);
    EXPECT_EQ(callsWithCode(first, WELCOME_SHOWN), 1);
    ASSERT_NO_FATAL_FAILURE(playAndSkip());
    EXPECT_EQ(first.sceneNumber(), 13) << "the map was handed over in place";
    EXPECT_TRUE(first.heardSound("Common:060"));

    // The first visit offers today's gift.
    ASSERT_TRUE(first.waitForNode("bonus_layer", 3));
    first.wait(1.6);
    pl::Vec2 wheel;
    ASSERT_TRUE(first.centreOf("bonus_layer/bg", wheel));
    first.drag(wheel + pl::Vec2(0, 200), wheel + pl::Vec2(200, 0), 0.4);
    ASSERT_TRUE(first.waitUntil(
        "the gift handed out", [this] { return !giftWheelShown(); }, 10));
    EXPECT_EQ(pl::UserDefault::getInstance().getStringForKey("gift_last_days"), "1");

    // Three medals count as finished on a fresh store: one prompt leads to their room.
    ASSERT_TRUE(first.waitForNode("yes", 4));
    first.wait(1);
    ASSERT_TRUE(first.screenshot(screenshotPath("road_medal_prompt")));
    ASSERT_TRUE(first.tap("yes"));
    ASSERT_TRUE(first.waitForScene(0, 4)) << "the loading scene";
    ASSERT_TRUE(first.waitForScene(12, 4));
    first.wait(3);
    ASSERT_TRUE(first.screenshot(screenshotPath("road_achievements_room")));
    ASSERT_TRUE(first.waitUntil("the rewards handed out",
                                [] { return storedTrue("achievement_dress_receive"); }));
    for (const char* medal : REWARDED_MEDALS) {
        EXPECT_TRUE(storedTrue(std::string("achievement_") + medal + "_receive")) << medal;
    }
    // Home, once the last hand-out has let go of the screen, 5 s after the reward was saved.
    first.wait(5.5);
    first.tap(pl::Vec2(60, 708));
    ASSERT_TRUE(first.waitForScene(14, 4));
    first.wait(4);
    EXPECT_FALSE(giftWheelShown()) << "one gift a day";
    EXPECT_EQ(first.findNode("yes"), nullptr) << "each medal is announced once";
    ASSERT_TRUE(first.screenshot(screenshotPath("road_main_map")));

    // The app started again: the saved store, the same day.
    GameRunner& second = launch();
    ASSERT_TRUE(second.start());
    EXPECT_FALSE(KXUtils::isFirstRunAfterInstall());
    ASSERT_TRUE(second.waitForScene(13, 4));
    EXPECT_EQ(callsWithCode(second, WELCOME_SHOWN), 1);
    ASSERT_NO_FATAL_FAILURE(playAndSkip());
    second.wait(4);
    EXPECT_FALSE(giftWheelShown());
    EXPECT_EQ(second.findNode("yes"), nullptr);
    EXPECT_EQ(pl::UserDefault::getInstance().getIntegerForKey("start_animation_times"), 2);
}

} // namespace
