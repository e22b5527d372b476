/*
 * Starts the stage application for a test and takes it down again. Both `startStage` forms settle
 * the scene reader and pass on to `startRunner`, which stores the filler before the runner
 * launches the application that calls it.
 */
#include "tests/core/support/StageTest.h"

#include "tests/core/support/StageApp.h"

#include <filesystem>

void StageTest::TearDown() {
    // The runner goes first, while the filler it may have used still exists; the static filler is
    // then emptied so that the next test does not inherit it.
    runner.reset();
    StageApp::fill() = nullptr;
}

bool StageTest::startStage(std::function<void(pl::Scene*)> fill, std::function<int()> sceneNumber) {
    RunnerOptions options;
    options.sceneNumber = sceneNumber ? std::move(sceneNumber) : &StageApp::sceneNumber;
    return startRunner(std::move(fill), std::move(options));
}

bool StageTest::startStage(std::function<void(pl::Scene*)> fill, RunnerOptions options) {
    // Replaces a reader the caller may have put in the options.
    options.sceneNumber = &StageApp::sceneNumber;
    return startRunner(std::move(fill), std::move(options));
}

bool StageTest::startRunner(std::function<void(pl::Scene*)> fill, RunnerOptions options) {
    StageApp::fill() = std::move(fill);
    options.appInit = &StageApp::create;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    return runner->start() && runner->waitForScene(1);
}

std::string StageTest::screenPath(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/core_screens";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".png";
}
