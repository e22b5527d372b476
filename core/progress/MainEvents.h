#pragma once

#include "core/flow/GameNumber.h"

// A note of stars earned: the game whose room they fly from on the main map, and how many.
struct EventAddStar {
    GameNumber game = GameNumber(0);
    // 1 to 3 when the star dialog sets it; 0 means nothing to deliver.
    int stars = 0;
};

// The one-slot mailbox between the star dialog of a finished activity and the main map, which
// is entered after it. A plain static record, so it outlives the scene change. Reading delivers
// the event: the stars are handed out once, whichever map is built or destroyed meanwhile.
// Engine thread only.
class MainEvents {
public:
    MainEvents() = delete;

    // Keeps a copy, replacing any earlier event.
    static void setStarEvent(const EventAddStar& event);
    // The event as it stands (game 0 and stars 0 before any was set); the stored stars become 0,
    // the stored game stays.
    static EventAddStar getStarEvent();
    // Drops the stars of the stored event; the game stays.
    static void clear();

private:
    static EventAddStar s_event;
};
