#pragma once

#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class P013;
class P014;

// The game started as the glue starts it, through the host's runner on the generated pack, with
// its own splash, welcome scene and main map: the road a child takes every time. Times are game
// seconds of the runner's stepped clock. A warning or error line the test did not declare fails
// it. Screenshots go to <build>/core_screens/.
class StartUpRun : public testing::Test {
protected:
    // Two frames: the tolerance on every time a step waits for.
    static constexpr double FRAMES_2 = 2.0 / 60 + 1e-6;

    void TearDown() override;

    // The Java side's answers are set first (`java()`), when the launch needs them. With a
    // folder, the run keeps its store there: a second start in it is a relaunch.
    bool startToWelcome(const std::string& folder = "");
    GameRunner& game() { return *runner; }
    bool isRunning() const { return runner && runner->isStarted(); }
    pl::InProcessJavaSide& java();
    // Ends the run under way, as the process ends.
    void endRun();

    // The welcome scene being shown, or null.
    P013* welcome() const;
    // The main map the child sees: the one being shown, or the welcome scene's once it has
    // handed over; null otherwise.
    P014* map() const;

    // Frames until the play button takes taps, then a tap on it: the time the finger lifted, or
    // -1.
    double tapPlay();
    // The same for the skip button.
    double tapSkip();
    // Frames until the welcome scene has handed over to its map.
    bool waitForHandOver(double limit = 40);
    // The welcome scene's number first, then straight to the main map through the loading
    // scene, until the map's entry step: its time, or -1.
    double enterMapThroughLoading();
    // Frames until the loading scene has taken the game to the scene of that number.
    bool waitForLoadingTo(int number, double limit = 10);

    // The times at which a file of the sound key started, from `since` on.
    std::vector<double> soundStarts(const std::string& soundKey, double since = 0) const;
    double firstSoundStart(const std::string& soundKey, double since = 0) const;
    struct JavaEvent {
        double seconds = 0;
        std::string text;
    };
    // The Java-side calls with the action code, from `since` on.
    std::vector<JavaEvent> javaCalls(int code, double since = 0) const;
    bool screenshot(const std::string& name);

    void expectLog(const std::string& part) { logExpectations.expect(part); }
    void allowLog(const std::string& part) { logExpectations.allow(part); }

private:
    std::unique_ptr<GameRunner> runner;
    LogExpectations logExpectations;
};
