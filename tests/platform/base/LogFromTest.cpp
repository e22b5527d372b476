/*
 * Checks the logging macros and engineLog by writing through them and reading back what LogCapture
 * recorded. The fixture brackets each test with start and stop, so log lines can be inspected as
 * data. Two small helpers make the macro calls, which gives the tests known function names to
 * expect in the text.
 */
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LogFromTest : public testing::Test {
protected:
    void SetUp() override { pl::LogCapture::start(); }
    void TearDown() override { pl::LogCapture::stop(); }

    static std::vector<pl::LogEntry> lines() { return pl::LogCapture::entries(); }
};

void reportLoaded(int count) {
    PL_LOG(pl::LOG_DEBUG, "test.tag", "%d loaded", count);
}

bool addTo(const int* parent, int child) {
    return PL_CHECK(parent, "test.tag", "no parent for child %d", child);
}

TEST_F(LogFromTest, LinesStartWithTheCallingFunctionsName) {
    reportLoaded(3);
    // Ends the test when no line was captured, so that lines()[0] is not read from an empty list.
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].text, "reportLoaded: 3 loaded");
    EXPECT_EQ(lines()[0].tag, "test.tag");
    EXPECT_EQ(lines()[0].priority, pl::LOG_DEBUG);
}

TEST_F(LogFromTest, AHeldCheckPassesSilently) {
    int parent = 1;
    EXPECT_TRUE(addTo(&parent, 2));
    EXPECT_TRUE(lines().empty());
}

TEST_F(LogFromTest, AFailedCheckLogsTheRefusalAtErrorPriority) {
    EXPECT_FALSE(addTo(nullptr, 2));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].priority, pl::LOG_ERROR);
    EXPECT_EQ(lines()[0].text, "addTo: no parent for child 2");
}

TEST_F(LogFromTest, MessageArgumentsAreEvaluatedOnlyOnRefusal) {
    int evaluated = 0;
    // The counter moves only when the argument expression runs: 0 after the held check, 1 after
    // the refused one.
    auto count = [&evaluated] { return ++evaluated; };
    EXPECT_TRUE(PL_CHECK(true, "test.tag", "%d", count()));
    EXPECT_EQ(evaluated, 0);
    EXPECT_FALSE(PL_CHECK(false, "test.tag", "%d", count()));
    EXPECT_EQ(evaluated, 1);
}

TEST_F(LogFromTest, EngineLogWritesDebugLinesUnderItsTag) {
    pl::engineLog("clicked %s", "back");
    ASSERT_EQ(lines().size(), 1u);
    // No function name precedes this text, unlike the PL_LOG line above.
    EXPECT_EQ(lines()[0].text, "clicked back");
    EXPECT_EQ(lines()[0].tag, pl::ENGINE_LOG_TAG);
    EXPECT_EQ(lines()[0].priority, pl::LOG_DEBUG);
}

} // namespace
