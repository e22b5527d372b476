#pragma once

#include "games/play/balloons/P008.h"
#include "games/play/balloons/P008GeometricRecognizer.h"
#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PetBallon;
class PetNpc;

// The pet-balloon game played as a child plays it: the game started through the host's runner
// on the asset pack, the scene entered through the loading scene, the dialogue skipped and the
// how-to-play panel closed with taps where they show, symbols drawn with a finger, frames
// stepped. A warning or error line the test did not declare fails it. Screenshots go to
// <build>/balloons_screens/.
class BalloonRun : public testing::Test {
protected:
    void TearDown() override;

    // Starts the game as far as its own scenes go; false (and a failure) when it does not start.
    bool startRunner();
    // Starts the game and goes to the pet-balloon game; null (and a failure) when it does not
    // show. Its entry transition is over on return; the dialogue is about to begin.
    P008* enterGame();
    // Starts the game and plays its start as a child on a fresh install does: the welcome
    // scene, the intro skipped, the gift wheel turned, the medal prompt declined; then taps the
    // main map's room of the pet-balloon game. Null (and a failure) when the game does not show.
    P008* enterFromMap();
    // Taps the dialogue's skip button once it takes taps, and waits for the dialogue's end.
    void skipDialogue();
    // From the entry: the dialogue skipped, the how-to-play panel closed by its button and the
    // game started.
    P008* enterAndPlay();
    GameRunner& game() { return *runner; }
    P008* scene() const;

    // A finger drawing the points (view pixels, y down) over `seconds`: down at the first, a
    // move to each, up at the last.
    void drawStroke(const FingerRecognizer::Path2D& points, double seconds = 0.5);
    // The symbol of that template drawn where the templates were recorded.
    void drawTemplate(int id);
    // The template a child draws to pop the balloon: the first of its texts.
    static int templateOf(const PetBallon* balloon);

    // Frames until the scene has `count` pets in the air.
    bool waitForPetsInAir(std::size_t count, double limit = 30);
    // Spawns pets at once until their balloons have used up `symbols` symbols.
    void spawnForSymbols(int symbols);
    // Frames until the star dialog shows; false after `limit` seconds.
    bool waitForStarDialog(double limit = 10);
    // How often a file of the sound key started.
    int soundCount(const std::string& soundKey) const;

    bool screenshot(const std::string& name);
    void expectLog(const std::string& part) { logExpectations.expect(part); }
    void allowLog(const std::string& part) { logExpectations.allow(part); }

private:
    std::unique_ptr<GameRunner> runner;
    LogExpectations logExpectations;
};

// The balloon's text as the stroke layer sends it for template `id`.
std::string symbolText(int id);
