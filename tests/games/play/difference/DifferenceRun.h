#pragma once

#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class P004;
class PBase;
namespace pl {
class Node;
}

// Runs the game through the host's runner on the asset pack and takes it to spot the difference
// (or its level menu) through the loading scene, as the game changes scene. A warning or error
// line the test did not declare fails it. Screenshots go to <build>/play_screens/.
class DifferenceRun : public testing::Test {
protected:
    void TearDown() override;

    // The game started with "differentNum" stored as `storedLevel` (0: nothing stored), the
    // scene of that number shown; null (and a failure) when it does not show. Files in
    // `overrides` (a folder) take the place of the pack's of the same names.
    PBase* startScene(int number, int storedLevel = 0, const std::string& overrides = "");
    // Spot the difference with the dialogue skipped and the clock running.
    P004* startGame(int storedLevel = 0);
    GameRunner& game() { return *runner; }
    P004* scene() const;

    // A finger on the middle of the node's world rectangle and off again.
    void tapNode(pl::Node* node);
    void tapAt(const pl::Vec2& world) { runner->tap(world); }
    // The middle of the touch area "touch" + n.
    pl::Vec2 areaCentre(int n) const;
    // The left touch areas of the game's five differences, in list order.
    std::vector<int> differences() const;
    // Whether a file of the sound key started at or after `since` game seconds.
    bool heardSince(const std::string& soundKey, double since) const {
        return runner->heardSound(soundKey, since);
    }
    // Frames until the loading scene has started a change to that number.
    bool waitForLoadingTo(int number, double limit = 12);
    // Frames until the scene has asked for the main map and the map shows.
    bool waitForMainMap(double limit = 12);
    // Takes the game to the level menu, which leaves the scene shown.
    void leaveForLevelMenu();
    // Plays on until the star dialog shows; its star count, or -1 when it does not show.
    int waitForStarDialog(double limit = 12);
    static int storedLevel();
    bool screenshot(const std::string& name);
    // A folder of the test's own, removed when the test ends; ends with "/".
    const std::string& scratchFolder();

    void expectLog(const std::string& part) { logExpectations.expect(part); }
    void allowLog(const std::string& part) { logExpectations.allow(part); }

private:
    std::unique_ptr<GameRunner> runner;
    LogExpectations logExpectations;
    std::string scratch;
};
