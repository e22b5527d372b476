/*
 * Pins down the base types the rest of the platform builds on: rectangles, matrices, values,
 * number conversion, reference counting, the clock, random numbers and the log. Most tests compare
 * one small result with a value worked out by hand, with the stress on edges such as touching
 * rectangles, singular matrices and numbers outside the int range. The clock, the random seed, the
 * log capture and the autorelease pool are shared by the whole process, so a test that uses one
 * first puts it into a known state or restores it afterwards.
 */
#include "platform/base/AutoreleasePool.h"
#include "platform/base/Clock.h"
#include "platform/base/Geometry.h"
#include "platform/base/Log.h"
#include "platform/base/Mat4.h"
#include "platform/base/NumberConversion.h"
#include "platform/base/Random.h"
#include "platform/base/Ref.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace pl;

namespace {
// Adds one to an outside counter when it is destroyed, so a test can see the death without
// touching the dead object. The counter has to outlive the object.
class Counted : public Ref {
public:
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }

private:
    int* deaths;
};
} // namespace

// The rectangle spans x 10 to 40 and y 20 to 60, both ends included, so the corner (40, 60) is
// inside and x = 40.01 is not.
TEST(RectGeometry, ContainmentIncludesTheEdges) {
    Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 point;
        bool inside;
    };
    for (Case c : {Case{{10, 20}, true}, Case{{40, 60}, true}, Case{{25, 60}, true},
                   Case{{9.99f, 30}, false}, Case{{40.01f, 30}, false}, Case{{20, 60.5f}, false}}) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST(RectGeometry, IntersectionAndUnion) {
    Rect a(0, 0, 10, 10), b(5, 5, 10, 10), far(20, 20, 1, 1);
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_EQ(a.unionWithRect(b), Rect(0, 0, 15, 15));
    EXPECT_FALSE(a.intersectsRect(far));
    // Rectangles that do not meet give the zero rectangle, not one with a negative size.
    EXPECT_EQ(a.intersection(far), Rect::ZERO);
    EXPECT_TRUE(a.intersectsRect(Rect(10, 10, 5, 5))) << "touching edges meet";
}

TEST(Matrix, InverseUndoesAnAffineMap) {
    Mat4 m = Mat4::translation(30, -4) * Mat4::rotationZ(0.7f) * Mat4::scaling(2, 0.5f);
    Vec2 p(3, 9);
    // Mapping a point forth and back compares the whole chain at once; the tolerance is for float
    // rounding.
    Vec2 back = m.inverse().transformPoint(m.transformPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    EXPECT_EQ(Mat4::scaling(0, 0).inverse(), Mat4::IDENTITY) << "a singular matrix";
}

// Turned by 45 degrees, the 2 by 2 square has corners at x = 0, 1.414, 0 and -1.414. The box
// therefore starts at -1.414 and is 2.828 wide.
TEST(Matrix, TransformedRectangleIsTheBoxOfItsCorners) {
    Rect box = Mat4::rotationZ(float(M_PI) / 4).transformRect(Rect(0, 0, 2, 2));
    EXPECT_NEAR(box.size.width, 2 * std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(box.origin.x, -std::sqrt(2.0f), 1e-4);
}

// Fractions are cut off, not rounded, so 3.75 gives 3. Asking a number for a map gives an empty
// map instead of failing.
TEST(Values, ConvertBetweenKinds) {
    EXPECT_EQ(Value("12").asInt(), 12);
    EXPECT_EQ(Value(3.75).asInt(), 3);
    EXPECT_EQ(Value(7).asString(), "7");
    EXPECT_TRUE(Value("yes").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_TRUE(Value(5).asValueMap().empty());
    EXPECT_TRUE(Value().isNull());
}

// A plain cast of such a double to int is undefined in C++, so the conversion has to check the
// range first. Strings follow the same limits, and a NaN becomes 0.
TEST(Values, NumbersBeyondTheIntRangeGiveItsNearestEnd) {
    EXPECT_EQ(Value(1e20).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e20f).asInt(), INT_MIN);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value("99999999999").asInt(), INT_MAX);
    EXPECT_EQ(Value("-2147483648").asInt(), INT_MIN);
}

TEST(NumberConversion, IntWithinRefusesWhatLiesOutsideTheRange) {
    struct Case {
        double value;
        int low, high;
        std::optional<int> expected;
    } cases[] = {
        {2.9, 0, 10, 2},
        {-0.5, 0, 10, 0},
        {10.5, 0, 10, 10},
        {11, 0, 10, std::nullopt},
        {-1, 0, 10, std::nullopt},
        {1e300, INT_MIN, INT_MAX, std::nullopt},
        {-2147483648.9, INT_MIN, INT_MAX, INT_MIN},
        {2147483648.0, INT_MIN, INT_MAX, std::nullopt},
        {std::nan(""), INT_MIN, INT_MAX, std::nullopt},
        {-HUGE_VAL, INT_MIN, INT_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(intWithin(c.value, c.low, c.high), c.expected) << c.value;
    }
    // saturatingInt() answers with the nearest end where intWithin() gives nothing.
    EXPECT_EQ(saturatingInt(HUGE_VAL), INT_MAX);
    EXPECT_EQ(saturatingInt(-7.9), -7);
}

TEST(Values, CopiesAreDeep) {
    Value original(ValueMap{{"list", Value(ValueVector{Value(1)})}});
    Value copy = original;
    // Changes the list two levels down; a copy that shared its inner containers would change the
    // original too.
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 1u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 2u);
}

// The kept object has one reference from its creation, which the pool takes over, and a second
// from retain(). Clearing the pool leaves it at 1, while the other object drops to 0 and dies. The
// last release() then destroys the kept one.
TEST(References, ThePoolDropsItsReferenceWhenCleared) {
    int deaths = 0;
    auto* kept = new Counted(&deaths);
    kept->autorelease();
    kept->retain();
    (new Counted(&deaths))->autorelease();
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

// The clock is set in microseconds, and the coarser readings are cut off: 5000123456 gives 5000123
// ms and 5000 s. Adding 2000 microseconds moves the milliseconds on by 2.
TEST(FrozenClock, MovesOnlyWhenAdvanced) {
    Clock::setFixed(5'000'123'456LL);
    EXPECT_EQ(Clock::milliseconds(), 5'000'123);
    EXPECT_EQ(Clock::seconds(), 5000);
    Clock::advance(2'000);
    EXPECT_EQ(Clock::milliseconds(), 5'000'125);
    Clock::useSystemClock();
    EXPECT_GT(Clock::seconds(), 1'600'000'000);
}

TEST(Randomness, ASeedRepeatsTheSequence) {
    Random::seed(99);
    std::vector<std::uint32_t> first{Random::next(), Random::next(), Random::next()};
    Random::seed(99);
    std::vector<std::uint32_t> second{Random::next(), Random::next(), Random::next()};
    EXPECT_EQ(first, second);
    for (int i = 0; i < 100; ++i) {
        float f = Random::between(-2, 3);
        // Both ends of the range are accepted.
        EXPECT_GE(f, -2);
        EXPECT_LE(f, 3);
    }
}

TEST(Logging, CapturesLinesInOrderWithPriorityAndTag) {
    LogCapture::start();
    logPrint(LOG_DEBUG, "KXUtils", "%s: %s", "touchCancelled", "touch cancelled");
    logPrint(LOG_ERROR, "pl.files", "code %d", 7);
    std::vector<LogEntry> lines = LogCapture::entries();
    LogCapture::stop();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].priority, LOG_DEBUG);
    EXPECT_EQ(lines[0].tag, "KXUtils");
    EXPECT_EQ(lines[0].text, "touchCancelled: touch cancelled");
    EXPECT_EQ(lines[1].text, "code 7");
}

// The count taken after two lines serves as a bookmark, and reading from it returns just the
// third. A bookmark past the end gives an empty list.
TEST(Logging, AFollowerReadsOnlyTheNewLines) {
    LogCapture::start();
    logPrint(LOG_INFO, "a", "one");
    logPrint(LOG_INFO, "a", "two");
    std::size_t seen = LogCapture::count();
    logPrint(LOG_WARN, "b", "three");
    std::vector<LogEntry> fresh = LogCapture::entriesFrom(seen);
    std::vector<LogEntry> none = LogCapture::entriesFrom(LogCapture::count() + 4);
    LogCapture::stop();
    EXPECT_EQ(seen, 2u);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].text, "three");
    EXPECT_TRUE(none.empty());
}
