/*
 * Ties each test to one folder and at most one live runner: SetUp empties the folder, launch()
 * replaces the runner on it, and TearDown drops both.
 */
#include "tests/game/LaunchFixture.h"

#include <string>

namespace fs = std::filesystem;

void LaunchFixture::SetUp() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::path(GAME_BINARY_DIR) /
             (std::string("store_") + test->test_suite_name() + "_" + test->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
}

void LaunchFixture::TearDown() {
    game.reset();
    fs::remove_all(folder);
}

GameRunner& LaunchFixture::launch() {
    // Without this, make_unique would build the new runner while the old one still lived.
    game.reset();
    RunnerOptions options;
    options.folder = folder.string();
    options.drawFrames = false;
    game = std::make_unique<GameRunner>(options);
    game->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    return *game;
}
