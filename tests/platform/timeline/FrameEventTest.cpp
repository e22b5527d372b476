/*
 * Collects the names of the events a timeline reports and compares their order with the frames
 * that playback passed. Two tracks hold the events, given out of frame order, so both sorting
 * within a track and the order between tracks are covered. The callback appends to a list that
 * tests clear when the event at frame 0 is not of interest.
 */
#include "platform/timeline/ValueFrames.h"
#include "tests/platform/timeline/TimelineTestSupport.h"

#include <string>
#include <vector>

namespace {

pl::EventFrame* eventKey(int index, const std::string& name) {
    pl::EventFrame* frame = pl::EventFrame::create();
    frame->setFrameIndex(index);
    frame->setEvent(name);
    return frame;
}

class FrameEvents : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        node = addNode();
        // Events "a" at 5 and "d" at 20 on one timeline, "b" at 10 and "c" at 0 on another.
        timeline = timelineOf(30, {track(1, node, {eventKey(20, "d"), eventKey(5, "a")}),
                                   track(2, node, {eventKey(10, "b"), eventKey(0, "c")})});
        timeline->setFrameEventCallback(
            [this](pl::EventFrame* frame) { events.push_back(frame->getEvent()); });
        node->runAction(timeline);
    }

    pl::Node* node = nullptr;
    pl::ActionTimeline* timeline = nullptr;
    std::vector<std::string> events;
};

TEST_F(FrameEvents, FireInFrameOrderAsPlaybackReachesThem) {
    timeline->gotoFrameAndPlay(0, false);
    EXPECT_EQ(events, std::vector<std::string>{"c"});
    // Stops at frame 9, one before "b".
    step(9);
    EXPECT_EQ(events, (std::vector<std::string>{"c", "a"}));
    step(21);
    EXPECT_EQ(events, (std::vector<std::string>{"c", "a", "b", "d"}));
}

TEST_F(FrameEvents, AnEventPassedOverInALongTickStillFires) {
    timeline->gotoFrameAndPlay(0, false);
    events.clear();
    // One tick of 25 frames: each timeline reports what it passed, in frame order.
    step(1, 25.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "d", "b"}));
}

// Starting at 12 does not report the earlier events at 0, 5 and 10. Eight ticks then reach "d" at
// 20.
TEST_F(FrameEvents, AJumpIntoASpanFiresNothingThere) {
    timeline->gotoFrameAndPlay(12, false);
    EXPECT_TRUE(events.empty());
    step(8);
    EXPECT_EQ(events, std::vector<std::string>{"d"});
}

TEST_F(FrameEvents, EveryPassOfALoopFiresItsEventsAgain) {
    timeline->gotoFrameAndPlay(0, 10, true);
    // Three passes of 10 frames. Each wrap reports "b" at the end and "c" at the start, so the
    // last tick adds a fourth "c".
    step(30);
    EXPECT_EQ(events, (std::vector<std::string>{"c", "a", "b", "c", "a", "b", "c", "a", "b", "c"}));
}

TEST_F(FrameEvents, PausingOnAnEventFrameFiresIt) {
    timeline->gotoFrameAndPause(5);
    EXPECT_EQ(events, std::vector<std::string>{"a"});
}

TEST_F(FrameEvents, ACallbackThatRestartsPlaybackEndsTheStepAtTheNewStart) {
    timeline->setFrameEventCallback([this](pl::EventFrame* frame) {
        events.push_back(frame->getEvent());
        if (frame->getEvent() == "a") {
            // Fires "b" from inside this callback, because the start frame is applied at once. The
            // rest of the 25-frame tick is dropped, which leaves playback on frame 10 rather than
            // 25.
            timeline->gotoFrameAndPlay(10, 30, false);
        }
    });
    timeline->gotoFrameAndPlay(0, false);
    events.clear();
    step(1, 25.0f / 60);
    // The new run lands on "b"; "d" belongs to the abandoned step and comes at frame 20.
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    step(9);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
    step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "d"}));
}

} // namespace
