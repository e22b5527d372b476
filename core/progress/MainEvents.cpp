#include "core/progress/MainEvents.h"

EventAddStar MainEvents::s_event;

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
