/*
 * Holds one static star note: setStarEvent replaces it, getStarEvent copies it and then zeroes its
 * stars, and a callback registered at start-up empties it on a game reset.
 */
#include "core/progress/MainEvents.h"

#include "platform/base/ProcessReset.h"

EventAddStar MainEvents::s_event;

namespace {
const bool mailboxReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "star mailbox",
                                                [] { MainEvents::setStarEvent({}); });
} // namespace

void MainEvents::setStarEvent(const EventAddStar& event) {
    s_event = event;
}

EventAddStar MainEvents::getStarEvent() {
    EventAddStar event = s_event;
    clear();
    return event;
}

void MainEvents::clear() {
    s_event.stars = 0;
}
