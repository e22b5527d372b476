#pragma once

#include "host/runner/GameRunner.h"
#include "platform/base/Geometry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pl {
class Node;
}

// The game started through the host's runner on the generated pack, a cooking scene opened
// through the loading scene, and the few gestures a child makes on it. A warning the test did
// not declare fails it.
class CookingRun : public testing::Test {
protected:
    void TearDown() override;

    // The game started, then the scene of that number shown; null (and a failure) otherwise.
    template <typename Scene> Scene* open(int number) {
        if (!startGame()) {
            return nullptr;
        }
        return enter<Scene>(number);
    }
    // Goes to the scene of that number through the loading scene from the running game.
    template <typename Scene> Scene* enter(int number) {
        if (!goTo(number)) {
            return nullptr;
        }
        return shown<Scene>();
    }
    // The scene base of that class the child sees now, or null.
    template <typename Scene> static Scene* shown() {
        for (pl::Node* child : pl::Director::getInstance().getRunningScene()->getChildren()) {
            if (auto* scene = dynamic_cast<Scene*>(child)) {
                return scene;
            }
        }
        return nullptr;
    }

    bool startGame();
    // Waits for the opening dialogue and taps its skip button; false when none shows.
    bool skipDialogue();
    bool goTo(int number);
    // Frames until the scene's entry has ended (its music started).
    bool waitForEntry(const std::string& music);

    static pl::Vec2 centre(pl::Node* node);
    static pl::Vec2 world(pl::Node* node);
    void tap(pl::Node* node) { runner->tap(centre(node)); }
    // A finger down on `from`, flat to the left out of a right-hand menu, then to `to` and up.
    void dragOutOfMenu(const pl::Vec2& from, const pl::Vec2& to);
    // A finger down, along the way in `seconds`, and up.
    void drag(const pl::Vec2& from, const pl::Vec2& to, double seconds = 0.5) {
        runner->drag(from, to, seconds);
    }
    bool heardSince(const std::string& soundKey, double since) const {
        return runner->heardSound(soundKey, since);
    }
    // Game seconds at which the sound key first started at or after `since`; -1 when it did not.
    double heardAt(const std::string& soundKey, double since) const;
    void screenshot(const std::string& name);
    std::string writable(const std::string& file) const { return runner->writableFolder() + file; }

    std::unique_ptr<GameRunner> runner;
    LogExpectations logExpectations;
    // Game seconds when the scene's entry ended.
    double entered = 0;
};
