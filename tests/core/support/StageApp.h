#pragma once

#include "platform/engine/Application.h"

#include <functional>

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

    bool launch() override;
    void enterBackground() override {}
    void enterForeground() override {}
};
