#include "tests/core/support/StageTest.h"

#include "tests/core/support/StageApp.h"

#include <filesystem>

void StageTest::TearDown() {
    runner.reset();
    StageApp::fill() = nullptr;
}

bool StageTest::startStage(std::function<void(pl::Scene*)> fill, std::function<int()> sceneNumber) {
    StageApp::fill() = std::move(fill);
    RunnerOptions options;
    options.appInit = &StageApp::create;
    options.sceneNumber = sceneNumber ? std::move(sceneNumber) : &StageApp::sceneNumber;
    runner = std::make_unique<GameRunner>(options);
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    return runner->start() && runner->waitForScene(1);
}

std::string StageTest::screenPath(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/core_screens";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".png";
}
