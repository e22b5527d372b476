/*
 * Checks the registry that maps a game number to the functions building its scene and loading its
 * resources. Four static entries register themselves before the tests run, and the tests look them
 * up by number. The builders and the preload function leave marks in shared globals, which tell
 * which function an entry really holds.
 */
#include "core/flow/PLoader.h"

#include "platform/base/Log.h"
#include "platform/engine/Node.h"
#include "tests/support/PlatformFixture.h"

#include <string>

namespace {

// Numbers far above the game's, so that no scene of the game can take them first.
const GameNumber kTwice = GameNumber(90);
const GameNumber kNoResources = GameNumber(91);
const GameNumber kNoCreate = GameNumber(92);
const GameNumber kNobody = GameNumber(93);

// Names the builder that ran last, since the nodes the two builders return look alike.
std::string lastBuilt;

pl::Node* buildFirst(void*) {
    lastBuilt = "first";
    return pl::Node::create();
}

pl::Node* buildSecond(void*) {
    lastBuilt = "second";
    return pl::Node::create();
}

int preloadsStarted = 0;

void preload() {
    ++preloadsStarted;
}

// Registered during static initialisation, as the scenes' own entries are, in this order.
PLoader firstEntry(kTwice, buildFirst, preload);
// Within one source file, static objects are initialised in the order of their definitions, so
// this entry comes second for kTwice. It is counted, but lookups keep giving firstEntry.
PLoader secondEntry(kTwice, buildSecond, nullptr);
PLoader withoutResources(kNoResources, buildFirst, nullptr);
// Has a number and a preload function but nothing to build with, so a scene change must treat it
// like a number without an entry.
PLoader withoutCreate(kNoCreate, nullptr, preload);

using Registry = PlatformFixture;

TEST_F(Registry, UnregisteredNumberHasNoEntry) {
    EXPECT_EQ(PLoader::getLoader(kNobody), nullptr);
    EXPECT_EQ(PLoader::getRegistrationCount(kNobody), 0);
}

TEST_F(Registry, FirstRegistrationOfANumberWins) {
    PLoader* entry = PLoader::getLoader(kTwice);
    ASSERT_EQ(entry, &firstEntry);
    EXPECT_EQ(entry->getGameNumber(), kTwice);
    entry->getCreateSceneSelector()(nullptr);
    EXPECT_EQ(lastBuilt, "first");
    ASSERT_TRUE(entry->getAsyncLoadSceneSelector());
    // The counter is global and is not reset, so the test compares it with its value just before
    // the call.
    int before = preloadsStarted;
    entry->getAsyncLoadSceneSelector()();
    EXPECT_EQ(preloadsStarted, before + 1);
    EXPECT_EQ(PLoader::getRegistrationCount(kTwice), 2);
}

TEST_F(Registry, EntryWithoutResourceFunctionIsRegistered) {
    PLoader* entry = PLoader::getLoader(kNoResources);
    ASSERT_EQ(entry, &withoutResources);
    EXPECT_FALSE(entry->getAsyncLoadSceneSelector());
    // Missing resources are no reason to refuse a scene: requireLoader returns the entry and logs
    // nothing.
    EXPECT_EQ(PLoader::requireLoader(kNoResources, "test"), entry);
    EXPECT_TRUE(pl::LogCapture::entries().empty());
}

TEST_F(Registry, SceneChangeToAMissingSceneIsRefusedWithALogLine) {
    expectLog("gotoScene: no scene is registered for game 93 (P093)");
    expectLog("gotoScene: no scene is registered for game 92 (P092)");
    struct Case {
        GameNumber number;
        const char* line;
    };
    const Case cases[] = {
        {kNobody, "gotoScene: no scene is registered for game 93 (P093)"},
        {kNoCreate, "gotoScene: no scene is registered for game 92 (P092)"},
    };
    for (const Case& each : cases) {
        // Emptied for each case, so that the single line found afterwards belongs to this number.
        pl::LogCapture::clear();
        EXPECT_EQ(PLoader::requireLoader(each.number, "gotoScene"), nullptr);
        auto lines = pl::LogCapture::entries();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, pl::LOG_WARN);
        EXPECT_EQ(lines[0].text, each.line);
    }
}

} // namespace
