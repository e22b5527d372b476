#pragma once

#include "platform/base/Geometry.h"

namespace pl {

// One finger on the screen, in design units with y up. A plain value: a copy keeps the id and
// the locations after the dispatcher has dropped the original. Engine thread.
class Touch {
public:
    Touch() = default;
    Touch(int id, const Vec2& location)
        : id(id), start(location), previous(location), current(location) {}

    int getID() const { return id; }
    Vec2 getLocation() const { return current; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return start; }
    Vec2 getDelta() const { return current - previous; }
    // In view coordinates: the frame's pixels, origin top left, y down, as the window reports
    // them (through the view as it is now).
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;

    void moveTo(const Vec2& location) {
        previous = current;
        current = location;
    }

private:
    int id = 0;
    Vec2 start;
    Vec2 previous;
    Vec2 current;
};

} // namespace pl
