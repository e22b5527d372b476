#pragma once

#include "platform/engine/Application.h"

#include <functional>
#include <memory>
#include <string>

class GameRunner;
namespace pl {
class Scene;
}

// The application of the core's scene tests: its launch sets the game's design size and frame
// interval, Chinese as the game starts in, and shows one scene (number 1) that the test's
// `fill` puts its components in. The game runner drives it as it drives the game.
class StageApp : public pl::Application {
public:
    static std::function<void(pl::Scene*)>& fill();
    // The app-init entry of the tests.
    static void create();
    static int sceneNumber();
    // A game runner that has started the stage (in a fresh folder) and shows its scene; the
    // runner's failures are test failures.
    static std::unique_ptr<GameRunner> startRunner();
    // <build>/core_screens/<name>.png, its folder made.
    static std::string screenPath(const std::string& name);

    bool launch() override;
    void enterBackground() override {}
    void enterForeground() override {}
};
