/*
 * Exercises a delay action whose length is drawn at random between two bounds: the draw itself,
 * the wait that follows from it, swapped and refused bounds, and what copying gives back. Tests
 * that care about the wait run the action on a node of the running scene and move time with
 * step(); the others call startWithTarget directly and read the length with getDuration. The draws
 * come from the global lrand48 state, so one test seeds it twice with the same value to predict
 * them.
 */
#include "framework/actions/KXActionDelayTimeRandom.h"

#include "platform/engine/Actions.h"
#include "tests/framework/actions/KXActionFixture.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using KXActionDelayTimeRandomTest = KXActionFixture;

TEST_F(KXActionDelayTimeRandomTest, EqualBoundsLastExactlyThatLong) {
    KXActionDelayTimeRandom* delay = KXActionDelayTimeRandom::create(0.5f, 0.5f);
    ASSERT_NE(delay, nullptr);
    EXPECT_FLOAT_EQ(delay->getDuration(), 0.5f);
    int calls = 0;
    runner()->runAction(pl::Sequence::create(delay, pl::CallFunc::create([&] { ++calls; })));

    // Four frames of 0.1 s make 0.4 s, short of the bound; the fifth reaches 0.5 s.
    step(4, 0.1f);
    EXPECT_EQ(calls, 0);
    step(1, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(KXActionDelayTimeRandomTest, EachRestartInARepeatWaitsANewLengthWithinTheBounds) {
    srand48(42);
    KXActionDelayTimeRandom* delay = KXActionDelayTimeRandom::create(1, 2);
    std::vector<float> drawn;
    std::vector<int> firedAtFrame;
    int frame = 0;
    // Runs at the end of each wait, before the repeat starts the delay again and replaces its
    // length.
    auto* record = pl::CallFunc::create([&] {
        drawn.push_back(delay->getDuration());
        firedAtFrame.push_back(frame);
    });
    const int runs = 6;
    runner()->runAction(pl::Repeat::create(pl::Sequence::create(delay, record), runs));
    // Six waits below 2 s need less than 12 s, so 1300 frames of 0.01 s suffice; the cap ends the
    // loop if the callback stops firing.
    for (frame = 1; frame <= 1300 && int(drawn.size()) < runs; ++frame) {
        step(1, 0.01f);
    }
    ASSERT_EQ(drawn.size(), size_t(runs));

    // One length at creation, then one per start, each min + (lrand48() % 10000) / 10000.
    srand48(42);
    // Drops the draw made at creation, so that draw i below belongs to start i.
    lrand48();
    int previousFrame = 0;
    for (int i = 0; i < runs; ++i) {
        SCOPED_TRACE(i);
        // A remainder of 2500 gives 1.25; the largest, 9999, gives 1.9999, so 2 itself is not
        // reached.
        float expected = 1 + float(lrand48() % 10000) / 10000;
        EXPECT_FLOAT_EQ(drawn[i], expected);
        EXPECT_GE(drawn[i], 1.0f);
        EXPECT_LT(drawn[i], 2.0f);
        // The wait itself, to within a frame.
        EXPECT_NEAR((firedAtFrame[i] - previousFrame) * 0.01f, drawn[i], 0.0101f);
        previousFrame = firedAtFrame[i];
    }
    EXPECT_GT(std::set<float>(drawn.begin(), drawn.end()).size(), 1u);
}

TEST_F(KXActionDelayTimeRandomTest, BoundsGivenTheWrongWayRoundAreSwapped) {
    KXActionDelayTimeRandom* delay = KXActionDelayTimeRandom::create(2, 1);
    pl::Node* node = pl::Node::create();
    for (int i = 0; i < 50; ++i) {
        delay->startWithTarget(node);
        EXPECT_GE(delay->getDuration(), 1.0f);
        EXPECT_LT(delay->getDuration(), 2.0f);
    }
}

TEST_F(KXActionDelayTimeRandomTest, BoundThatIsNotANumberIsRefused) {
    // Infinity is refused as well as NaN.
    expectLog("random delay refused: bounds 0 and inf");
    EXPECT_EQ(KXActionDelayTimeRandom::create(NAN, 1), nullptr);
    EXPECT_EQ(KXActionDelayTimeRandom::create(0, INFINITY), nullptr);
    EXPECT_TRUE(pl::LogCapture::contains("random delay refused: bounds nan and 1"));
}

TEST_F(KXActionDelayTimeRandomTest, CopyAndReverseArePlainDelaysOfTheLastLength) {
    KXActionDelayTimeRandom* delay = KXActionDelayTimeRandom::create(1, 2);
    delay->startWithTarget(pl::Node::create());

    // Both results are fixed delays: they keep the length of the last start and draw no new one.
    for (pl::DelayTime* copy : {delay->clone(), delay->reverse()}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dynamic_cast<KXActionDelayTimeRandom*>(copy), nullptr);
        EXPECT_FLOAT_EQ(copy->getDuration(), delay->getDuration());
    }
}

} // namespace
