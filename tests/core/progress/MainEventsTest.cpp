/*
 * Exercises a one-slot mailbox reached through static calls. Putting an event in replaces the one
 * that waits there, while reading or clearing it sets the stars to 0 and leaves the game number.
 */
#include "core/progress/MainEvents.h"

#include <gtest/gtest.h>

namespace {

class MainEventsTest : public testing::Test {
protected:
    // The slot outlives a single test, so it is set to a default event first; stars left by one
    // test would otherwise be read by the next.
    void SetUp() override { MainEvents::setStarEvent({}); }
};

TEST_F(MainEventsTest, EmptyMailboxHoldsGameZeroAndNoStars) {
    EventAddStar event = MainEvents::getStarEvent();
    EXPECT_EQ(event.game, GameNumber(0));
    EXPECT_EQ(event.stars, 0);
}

TEST_F(MainEventsTest, ReadingDeliversTheStarsOnceAndKeepsTheGame) {
    MainEvents::setStarEvent({GameNumber(6), 3});
    EventAddStar first = MainEvents::getStarEvent();
    EXPECT_EQ(first.game, GameNumber(6));
    EXPECT_EQ(first.stars, 3);
    EventAddStar second = MainEvents::getStarEvent();
    EXPECT_EQ(second.game, GameNumber(6));
    EXPECT_EQ(second.stars, 0);
}

TEST_F(MainEventsTest, LaterEventReplacesAnUndeliveredOne) {
    MainEvents::setStarEvent({GameNumber(4), 1});
    // Game 4 and its one star are lost here, not added to the two of game 10.
    MainEvents::setStarEvent({GameNumber(10), 2});
    EventAddStar event = MainEvents::getStarEvent();
    EXPECT_EQ(event.game, GameNumber(10));
    EXPECT_EQ(event.stars, 2);
}

TEST_F(MainEventsTest, ClearDropsTheStarsAndKeepsTheGame) {
    MainEvents::setStarEvent({GameNumber(8), 2});
    MainEvents::clear();
    EventAddStar event = MainEvents::getStarEvent();
    EXPECT_EQ(event.game, GameNumber(8));
    EXPECT_EQ(event.stars, 0);
}

} // namespace
