/*
 * Starts the whole game through GameRunner and checks what shows from outside: log lines, the
 * running scene, the recorded Java calls and the frame interval. One test looks straight after the
 * start, the other steps time across the moment the splash gives way. Each test has a runner of
 * its own, and start() has to succeed before the other checks mean anything.
 */
#include "core/app/GameApplication.h"
#include "core/app/Splash.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

bool splashIsRunning() {
    pl::Scene* running = pl::Director::getInstance().getRunningScene();
    // The size is tested before front(), which must not be called on an empty list.
    return running && running->getChildren().size() == 1 &&
           dynamic_cast<Splash*>(running->getChildren().front()) != nullptr;
}

int callsWithCode(const GameRunner& game, int code) {
    int count = 0;
    for (const pl::JavaCall& call : game.javaCalls()) {
        count += call.code == code ? 1 : 0;
    }
    return count;
}

bool logged(const GameRunner& game, const std::string& text) {
    for (const pl::LogEntry& line : game.log()) {
        // The whole text has to be equal; a line that merely contains it does not count.
        if (line.text == text) {
            return true;
        }
    }
    return false;
}

std::string screenshotPath(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/game_screens";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

// The runner starts the game through its app-init entry, as the glue does.
class GameStart : public testing::Test {
protected:
    GameRunner game;
};

TEST_F(GameStart, RunnerStartsTheGameThroughItsApplication) {
    ASSERT_TRUE(game.start()) << game.failure();
    EXPECT_NE(dynamic_cast<GameApplication*>(game.application()), nullptr);
    int mainLines = 0;
    for (const pl::LogEntry& line : game.log()) {
        mainLines += line.tag == "main" && line.priority == pl::LOG_DEBUG ? 1 : 0;
    }
    EXPECT_EQ(mainLines, 1) << "the app-init entry's line";
    EXPECT_TRUE(logged(game, "launch: -- APP TARGET Google --"));
    EXPECT_TRUE(splashIsRunning());
    EXPECT_FLOAT_EQ(game.frameInterval(), 1.0f / 60);
}

// The splash pre-builds the map and the welcome scene on its first frame, and shows the welcome
// scene, with its hidden map, 3000 ms after it began.
TEST_F(GameStart, SplashShowsTheWelcomeSceneAfter3000Ms) {
    ASSERT_TRUE(game.start()) << game.failure();
    // The waits of 2.9 s and 0.2 s bracket the 3000 ms: no call with code 14 at 2.9 s, exactly one
    // at 3.1 s.
    game.wait(2.9);
    EXPECT_EQ(callsWithCode(game, 14), 0);
    EXPECT_TRUE(splashIsRunning());
    game.wait(0.2);
    EXPECT_EQ(callsWithCode(game, 14), 1);
    EXPECT_FALSE(splashIsRunning());
    EXPECT_EQ(game.sceneNumber(), 13);
    game.wait(1);
    ASSERT_TRUE(game.screenshot(screenshotPath("after_splash.png")));
    // Still one call a second later, so it is not repeated.
    EXPECT_EQ(callsWithCode(game, 14), 1);
}

} // namespace
