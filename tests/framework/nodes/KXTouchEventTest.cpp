/*
 * Checks the swipe tests of a touch record against a table, and its click flag when there is no
 * sender. Each row fills the two deltas by hand, asks the seven direction tests with the same
 * limits and compares the answers as one vector.
 */
#include "framework/nodes/KXTouchEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DragCase {
    std::string name;
    pl::Vec2 deltaFromStartWorld;
    pl::Vec2 maxDeltaWorld;
    // A swipe must travel more than `distance`, stray sideways less than `across` and be steeper
    // than `along` / `across`.
    float along, across, distance;
    // left, right, left-right, up, down, up-down, either
    std::vector<bool> expected;
};

} // namespace

TEST(KXTouchEventDrag, SwipeTestsCompareDistanceStrayAndSteepness) {
    // In the first row 20 to the left exceeds 10, the stray of 10 is under 50 and 20 / 10 beats 20
    // / 50, so left passes; the 10 upwards merely equals the distance, so up fails.
    const std::vector<DragCase> cases = {
        {"(500, 300) to (480, 310) is out to the left",
         {-20, 10},
         {20, 10},
         20,
         50,
         10,
         {true, false, true, false, false, false, true}},
        {"(500, 300) to (495, 320) went too short",
         {-5, 20},
         {5, 20},
         20,
         50,
         10,
         {false, false, false, true, false, true, true}},
        {"no sideways travel passes the steepness test",
         {30, 0},
         {30, 0},
         20,
         50,
         10,
         {false, true, true, false, false, false, true}},
        {"exactly the distance is not far enough",
         {10, 0},
         {10, 0},
         20,
         50,
         10,
         {false, false, false, false, false, false, false}},
        {"straying exactly `across` sideways fails",
         {-40, 0},
         {40, 50},
         20,
         50,
         10,
         {false, false, false, false, false, false, false}},
        {"a ratio of exactly along / across is not steep enough",
         {-20, 50},
         {20, 50},
         40,
         100,
         10,
         {false, false, false, true, false, true, true}},
        {"just steeper passes",
         {-21, 50},
         {21, 50},
         40,
         100,
         10,
         {true, false, true, true, false, true, true}},
        {"straight down",
         {0, -30},
         {0, 30},
         20,
         50,
         10,
         {false, false, false, false, true, true, true}},
        {"no movement",
         {0, 0},
         {0, 0},
         20,
         50,
         10,
         {false, false, false, false, false, false, false}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        KXTouchEvent event;
        // The first delta is signed, negative x being left and positive y up. The second holds
        // magnitudes and can exceed the first when a drag strays and comes back.
        event.deltaFromStartWorld = c.deltaFromStartWorld;
        event.maxDeltaWorld = c.maxDeltaWorld;
        // The order must match that of `expected`, as the two are compared by position.
        std::vector<bool> actual = {
            event.isDragOutLeft(c.along, c.across, c.distance),
            event.isDragOutRight(c.along, c.across, c.distance),
            event.isDragOutLeftRight(c.along, c.across, c.distance),
            event.isDragOutUp(c.along, c.across, c.distance),
            event.isDragOutDown(c.along, c.across, c.distance),
            event.isDragOutUpDown(c.along, c.across, c.distance),
            event.isDragOut(c.along, c.across, c.distance),
        };
        EXPECT_EQ(actual, c.expected);
    }
}

TEST(KXTouchEventDrag, RecordWithoutSenderIsNoClick) {
    KXTouchEvent event;
    EXPECT_FALSE(event.isClick());
    // Setting the flag is not enough: without a sender isClick still answers false.
    event.setIsClick(true);
    EXPECT_FALSE(event.isClick());
}
