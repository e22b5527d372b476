#pragma once

#include "core/flow/PBase.h"
#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pl {
class Node;
}

// Runs the game through the host's runner on the asset pack and takes it into a step of the
// popcorn activity through the loading scene, as the game changes scene. A warning or error
// line the test did not declare fails it. Screenshots go to <build>/cooking_screens/.
class PopcornRun : public testing::Test {
protected:
    void TearDown() override;

    // The game started and the scene of that number shown, or null (and a failure).
    PBase* startScene(int number);
    GameRunner& game() { return *runner; }
    // The outermost scene base shown, as its class, or null.
    template <typename Scene> Scene* shown() const { return dynamic_cast<Scene*>(runningScene()); }
    // Frames until the opening dialogue can be skipped, and a tap on its skip button.
    bool skipDialogue();
    // Frames until the loading scene has started a change to that number and the scene shows.
    bool waitForChangeTo(int number, double limit = 12);
    // The middle of the node in world space.
    static pl::Vec2 centreInWorld(pl::Node* node);
    bool screenshot(const std::string& name);

    void allowLog(const std::string& part) { logExpectations.allow(part); }

private:
    static PBase* runningScene();

    std::unique_ptr<GameRunner> runner;
    LogExpectations logExpectations;
};
