#pragma once

#include "host/runner/GameRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace pl {
class Scene;
}

// A scene test on the stage application: the game runner started on it as the glue starts the
// game, with the test's components in the first scene, and the runner's failures reported as
// test failures. The runner ends with the test.
class StageTest : public testing::Test {
protected:
    void TearDown() override;

    // Fills the first scene with `fill` and runs until it shows; false when it does not.
    // `sceneNumber` tells the runner which scene is shown (the stage's own reader by default).
    bool startStage(std::function<void(pl::Scene*)> fill,
                    std::function<int()> sceneNumber = nullptr);
    // The same on a runner with these options (a kept folder or a later clock start, to play a
    // relaunch); the app-init entry and the scene reader are the stage's.
    bool startStage(std::function<void(pl::Scene*)> fill, RunnerOptions options);
    // <build>/core_screens/<name>.png, the folder made.
    static std::string screenPath(const std::string& name);

    std::unique_ptr<GameRunner> runner;

private:
    bool startRunner(std::function<void(pl::Scene*)> fill, RunnerOptions options);
};
