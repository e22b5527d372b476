#pragma once

#include "games/play/pillow/P010.h"
#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class KXSprite;
class NPC;

// The game started through the host's runner as the glue starts it, on the generated pack (or on
// a copy that lacks some of its files), and taken into the pillow fight as a child goes: a tap
// on its room on the main map, then the loading scene. A warning or error line the test did not
// declare fails it. Screenshots go to <build>/games_screens/pillow/.
class PillowFightRun : public testing::Test {
protected:
    void TearDown() override;

    // The game runs until the pillow fight shows its opening dialogue; null (and a failure) when
    // it does not. `missingFiles` are pack files the run goes without.
    P010* startFight(const std::vector<std::string>& missingFiles = {});
    // Taps the dialogue's skip button and waits until the list's hint has given the touches
    // back; false when the picker does not become usable.
    bool skipDialogue();
    // A tap on pillow "00n" of the list, turning the list's page first when it is not shown.
    bool tapPillow(int number);
    // The dialogue skipped, a free pillow taken and its fly-in over: the tutorial opponent waits.
    bool reachTutorial(int pillow = 1);
    // The first throw at the tutorial opponent, on to the start of the clock.
    bool playTutorial();
    // A finger from the child's pillow towards the target point of the spot, and off.
    void swipeTowards(int spot);
    // Once the pillow is at rest, a swipe towards the spot; true when the pillow flies.
    bool throwTowards(int spot);
    // Frames until the thrown pillow has arrived and its hit check ran.
    bool waitForArrival();
    // An upward swipe from the pillow that ends `offset` from where it began.
    void swipeBy(const pl::Vec2& offset);
    // Frames until the controller of the spot is in that state; false after `limit` seconds.
    bool waitForState(int spot, int state, double limit = 20);
    // Frames until the pillow is back at rest and takes touches again.
    bool waitForPillowAtRest(double limit = 5);
    // Frames until the opponents' cycle next gives a spot a new character.
    bool waitForCycle();
    // A tap on the camera button, and frames until the snapshot shows; a tap on its close button.
    bool takeSnapshot();
    bool closeSnapshot();
    // The time-up picture when it is in the layout.
    KXSprite* timeUpPicture() const;
    // Frames until the star dialog's return reaches the main map.
    bool waitForReturnToMap();

    GameRunner& game() { return *runner; }
    P010* scene() const { return fight; }
    NPC* opponentAt(int spot) const;
    bool screenshot(const std::string& name);

    void expectLog(const std::string& part) { logExpectations.expect(part); }
    void allowLog(const std::string& part) { logExpectations.allow(part); }

private:
    // From the welcome scene to the main map, then a tap on the fight's room; false when the
    // fight does not show.
    bool enterThroughRoom();
    std::string packWithout(const std::vector<std::string>& missingFiles);

    std::unique_ptr<GameRunner> runner;
    P010* fight = nullptr;
    std::string reducedPack;
    LogExpectations logExpectations;
};

// The centre of the node in world space.
pl::Vec2 worldCentreOf(pl::Node* node);
