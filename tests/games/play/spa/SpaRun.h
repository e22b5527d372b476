#pragma once

#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class KXLayerJson;
class P009;
class P009_002;

// The game started through the host's runner as the glue starts it, on the generated pack, and
// taken into the foot spa as a child goes: a tap on its room on the main map, then the loading
// scene. The drying step is reached straight through the loading scene, as the bath leaves. A
// warning or error line the test did not declare fails it. Screenshots go to
// <build>/games_screens/spa/.
class SpaRun : public testing::Test {
protected:
    void TearDown() override;

    // The game runs until the scene of that number (9 or 21) shows; false (and a failure) when
    // it does not.
    bool startAt(int number);
    // From the main map, once it shows, into the bath by a tap on the spa's room.
    bool enterFromMap();
    // The bath scene once its opening dialogue was skipped and its plates have landed.
    bool reachPlates();
    // In the bath, its opening dialogue skipped, until its plates have landed.
    bool skipToPlates();
    // The scene shown, as the bath or as the drying step; null when it is another.
    P009* bath() const;
    P009_002* drying() const;
    KXLayerJson* layout() const;

    // A finger from the middle of one node to the middle of another, and off.
    void dragNodeTo(const std::string& from, const std::string& to, double seconds = 0.5);
    // The world point of the node's middle.
    pl::Vec2 centreOf(const std::string& node) const;
    bool screenshot(const std::string& name);
    // Frames until the star dialog's return reaches the main map.
    bool waitForReturnToMap();

    GameRunner& game() { return *runner; }
    void expectLog(const std::string& part) { logExpectations.expect(part); }

private:
    std::unique_ptr<GameRunner> runner;
    LogExpectations logExpectations;
};
