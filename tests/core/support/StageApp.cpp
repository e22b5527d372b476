/*
 * Runs a one-scene application for tests under the game runner. The runner enters through
 * `create`, `launch` builds scene 1 with the test's filler, and the runner polls `sceneNumber`
 * until that scene shows. The filler is static state, so it must be set before the runner starts.
 */
#include "tests/core/support/StageApp.h"

#include "host/runner/GameRunner.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tables/ConfigLanguageSetting.h"

#include <gtest/gtest.h>

#include <filesystem>

std::function<void(pl::Scene*)>& StageApp::fill() {
    static std::function<void(pl::Scene*)> filler;
    return filler;
}

void StageApp::create() {
    new StageApp();
}

int StageApp::sceneNumber() {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    // With no scene running the answer is 0, which differs from the stage's tag 1, so a wait for
    // scene 1 goes on.
    return scene ? scene->getTag() : 0;
}

bool StageApp::launch() {
    auto& director = pl::Director::getInstance();
    director.setDesignResolutionSize(pl::Size(1363, 768));
    director.setAnimationInterval(1.0f / 60);
    ConfigLanguageSetting::release();
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    pl::Scene* scene = pl::Scene::create();
    scene->setTag(1);
    scene->setContentSize(director.getWinSize());
    // An empty std::function throws when called, so a stage without a filler shows an empty scene.
    if (fill()) {
        fill()(scene);
    }
    director.runWithScene(scene);
    return true;
}

std::unique_ptr<GameRunner> StageApp::startRunner() {
    RunnerOptions options;
    options.appInit = &StageApp::create;
    options.sceneNumber = &StageApp::sceneNumber;
    auto runner = std::make_unique<GameRunner>(options);
    // Set before `start`, so that a failure while starting is reported too.
    runner->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    if (runner->start()) {
        runner->waitForScene(1);
    }
    return runner;
}

std::string StageApp::screenPath(const std::string& name) {
    std::string folder = std::string(GAME_BINARY_DIR) + "/core_screens";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".png";
}
