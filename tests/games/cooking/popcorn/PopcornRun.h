#pragma once

#include "core/flow/PBase.h"
#include "tests/games/cooking/CookingRun.h"

// The cooking run taken into a step of the popcorn activity, with what the steps add: the
// opening dialogue skipped, and the step's own change to the next one.
class PopcornRun : public CookingRun {
protected:
    void SetUp() override;

    // The game started and the scene of that number shown, or null (and a failure).
    PBase* startScene(int number);
    GameRunner& game() { return *runner; }
    // Frames until the opening dialogue can be skipped, and a tap on its skip button.
    bool skipDialogue();
    // Frames until the loading scene has started a change to that number and the scene shows.
    bool waitForChangeTo(int number, double limit = 12);
};
