/*
 * Registers named hooks with ProcessReset and checks when runAll calls them. A recording hook
 * appends its name to the shared list ran, which a test clears before a run and inspects
 * afterwards.
 */
#include "platform/base/ProcessReset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pl::ProcessReset;

std::vector<std::string> ran;

bool recordWhenRun(ProcessReset::Stage stage, const std::string& name) {
    // The hook keeps its own copy of the name, because it runs after this call has returned.
    return ProcessReset::add(stage, name, [name] { ran.push_back(name); });
}

// Added at static initialisation, as the singletons add theirs, in an order that is not the
// stages' order.
const bool caches = recordWhenRun(ProcessReset::CACHES, "test caches");
const bool scenes = recordWhenRun(ProcessReset::SCENES, "test scenes");
const bool platformLate = recordWhenRun(ProcessReset::PLATFORM, "test platform");
const bool cachesLater = recordWhenRun(ProcessReset::CACHES, "test caches later");

// Other code in the same program may register hooks too, so only names with the test prefix are
// compared. rfind from position 0 can match nowhere but at the start.
std::vector<std::string> testHooksOnly(const std::vector<std::string>& names) {
    std::vector<std::string> mine;
    std::copy_if(names.begin(), names.end(), std::back_inserter(mine),
                 [](const std::string& name) { return name.rfind("test ", 0) == 0; });
    return mine;
}

TEST(ProcessResetTest, HooksRunStageByStageInTheOrderTheyWereAdded) {
    ran.clear();
    ProcessReset::runAll();
    const std::vector<std::string> expected = {"test scenes", "test caches", "test caches later",
                                               "test platform"};
    EXPECT_EQ(testHooksOnly(ran), expected);
    EXPECT_EQ(testHooksOnly(ProcessReset::names()), expected);
}

TEST(ProcessResetTest, AHookAddedWhileResettingWaitsForTheNextRun) {
    static bool added = false;
    static const bool adder = ProcessReset::add(ProcessReset::GAME, "test adder", [] {
        // The adder runs in both passes below; the flag keeps it from registering a second late
        // hook.
        if (!added) {
            added = true;
            recordWhenRun(ProcessReset::GAME, "test added late");
        }
    });
    ASSERT_TRUE(adder);
    ran.clear();
    ProcessReset::runAll();
    // ran is not cleared between the passes, so a count of 0 and then 1 places the late hook's
    // single run in the second pass.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "test added late"), 0);
    ProcessReset::runAll();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "test added late"), 1);
}

} // namespace
