/*
 * Checks the skeleton cache's rules for sharing, removal, failure and threads. Entries are found
 * by JSON path, and reference counts show who holds the data: one reference belongs to the cache
 * and one to a node built on it. Tests that need to delete a file work on copies in the writable
 * folder. Failure tests compare the framework's log lines as well as the null results.
 */
#include "framework/skeleton/KXSkeletonDataCache.h"

#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/framework/skeleton/KXSkeletonFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

class KXSkeletonDataCacheTest : public KXSkeletonFixture {
protected:
    // The kid pair copied into the writable folder, so a test can take a file away.
    std::string copyPair(const std::string& name) {
        std::string folder = writableFolder() + "pairs/";
        std::filesystem::create_directories(folder);
        for (const char* file : {"kid.atlas", "kid.png"}) {
            // A second call finds the atlas and page already there, and copy_file would throw
            // without the overwrite option.
            std::filesystem::copy_file(fixture(file), folder + file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::copy_file(kidJson(), folder + name + ".json",
                                   std::filesystem::copy_options::overwrite_existing);
        return folder + name;
    }
};

TEST_F(KXSkeletonDataCacheTest, SecondAddReturnsTheSameDataWhateverTheAtlasPath) {
    KXSkeletonData* first = cache().addSkeletonData(kidJson().c_str(), kidAtlas().c_str());
    ASSERT_NE(first, nullptr);
    // The JSON path alone decides the hit: the atlas path here names a different file, yet the
    // first data comes back and nothing is logged.
    EXPECT_EQ(cache().addSkeletonData(kidJson().c_str(), "elsewhere/none.atlas"), first);
    EXPECT_EQ(cache().getSkeletonData(kidJson().c_str()), first);
    // The single reference is the cache's own; a repeated add gives the caller no extra one.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_NE(first->getSkeletonData()->findAnimation("idle"), nullptr);
    EXPECT_TRUE(frameworkLog().empty());
}

TEST_F(KXSkeletonDataCacheTest, RemovingUnusedDataKeepsWhatNodesHoldAndLaterAddsReadAgain) {
    expectLog("skeleton json: cannot read skeleton file");
    std::string used = copyPair("used"), unused = copyPair("unused");
    std::string atlas = writableFolder() + "pairs/kid.atlas";
    KXSkeletonData* held = cache().addSkeletonData((used + ".json").c_str(), atlas.c_str());
    ASSERT_NE(cache().addSkeletonData((unused + ".json").c_str(), atlas.c_str()), nullptr);
    KXSkeletonAnimation* node = KXSkeletonAnimation::createWithData(held);
    // The test's own reference keeps the node, and through it the data, until release() at the
    // end.
    node->retain();
    // One reference from the cache and one from the node. The unused pair has just the cache's,
    // which is what makes it removable below.
    EXPECT_EQ(held->getReferenceCount(), 2u);

    cache().removeUnusedSkeletonData();
    EXPECT_EQ(cache().getSkeletonData((used + ".json").c_str()), held);
    EXPECT_EQ(cache().getSkeletonData((unused + ".json").c_str()), nullptr);

    // Gone from the cache means read from the files again: without the JSON file the add fails.
    std::filesystem::remove(unused + ".json");
    EXPECT_EQ(cache().addSkeletonData((unused + ".json").c_str(), atlas.c_str()), nullptr);
    EXPECT_EQ(frameworkLog().back(), "create spine data failed: " + unused + ".json, " + atlas);
    node->release();
}

TEST_F(KXSkeletonDataCacheTest, RemovedDataStaysWithItsNodesAndTheNextAddLoadsANewOne) {
    KXSkeletonAnimation* node = addKid(pl::Vec2(50, 0));
    KXSkeletonData* old = cache().getSkeletonData(kidJson().c_str());
    ASSERT_NE(old, nullptr);
    cache().removeSkeletonData(kidJson().c_str());
    // Removing a path that was never added must do nothing.
    cache().removeSkeletonData("never/added.json");
    EXPECT_EQ(cache().getSkeletonData(kidJson().c_str()), nullptr);
    // The count falls from two to one: the cache gave up its reference and the node kept its own.
    EXPECT_EQ(old->getReferenceCount(), 1u);

    // The node must still animate on the removed data: sixty frames of the jump lift the body from
    // y 50 to 150.
    ASSERT_NE(node->playAnimation("jump", false, 0), nullptr);
    step(60);
    EXPECT_NEAR(node->getBonePosition("body").y, 150, 1);
    KXSkeletonData* fresh = cache().addSkeletonData(kidJson().c_str(), kidAtlas().c_str());
    ASSERT_NE(fresh, nullptr);
    // Comparing the addresses is meaningful because the node still holds the old data, so its
    // memory cannot have been reused for the new one.
    EXPECT_NE(fresh, old);
    EXPECT_NE(fresh->getSkeletonData(), &node->getSkeletonData());
}

// One failing pair and the beginnings of the framework log lines it must produce, in order.
// Prefixes are used because the reader's error text varies.
struct FailedLoad {
    const char* name;
    std::string json, atlas;
    std::vector<std::string> prefixes;
};

TEST_F(KXSkeletonDataCacheTest, FailedLoadsLogTheirLinesAndCacheNothing) {
    expectLog("atlas: cannot read");
    expectLog(
        "skeleton json: invalid JSON: Missing a closing quotation mark in string. at offset 300");
    std::string broken = fixture("broken.json"), missing = fixture("missing.atlas");
    const FailedLoad cases[] = {
        {"missing atlas",
         kidJson(),
         missing,
         {"create spine atlas failed: " + kidJson() + ", " + missing}},
        {"corrupt JSON",
         broken,
         kidAtlas(),
         {"create spine read skeleton data file error: ",
          "create spine data failed: " + broken + ", " + kidAtlas()}},
    };
    for (const FailedLoad& failed : cases) {
        SCOPED_TRACE(failed.name);
        // Clearing per case keeps the earlier case's lines out of the count. The last case's lines
        // stay for the checks after the loop.
        pl::LogCapture::clear();
        EXPECT_EQ(cache().addSkeletonData(failed.json.c_str(), failed.atlas.c_str()), nullptr);
        EXPECT_EQ(cache().getSkeletonData(failed.json.c_str()), nullptr);
        std::vector<std::string> lines = frameworkLog();
        // Must stop the test on a mismatch, because the loop below indexes both vectors with the
        // same counter.
        ASSERT_EQ(lines.size(), failed.prefixes.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // rfind() with position 0 can match only at the start, so a result of 0 means "begins
            // with".
            EXPECT_EQ(lines[i].rfind(failed.prefixes[i], 0), 0u) << lines[i];
        }
    }
    // The reader's error comes first, then both paths.
    std::string line = frameworkLog().front();
    std::string head = "create spine read skeleton data file error: ";
    std::string tail = ", " + broken + ", " + kidAtlas();
    // The strict comparison proves that some error text stands between head and tail, and it keeps
    // the subtraction in substr() from wrapping below zero.
    ASSERT_GT(line.size(), head.size() + tail.size()) << "no error text in " << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
}

TEST_F(KXSkeletonDataCacheTest, TwoThreadsAddingOnePairShareOneEntry) {
    // The page texture is cached on the test's thread first, because a worker cannot create it and
    // its add would fail.
    ASSERT_NE(pl::TextureCache::getInstance().addImage(fixture("kid.png")), nullptr);
    // Repeated because one round may not make the two threads overlap.
    for (int round = 0; round < 8; ++round) {
        std::atomic<int> ready{0};
        KXSkeletonData* results[2] = {};
        auto add = [&](int index) {
            ++ready;
            // A spinning gate: neither thread goes on until both have counted themselves in, so
            // the two adds start as close together as possible.
            while (ready < 2) {
            }
            results[index] = cache().addSkeletonData(kidJson().c_str(), kidAtlas().c_str());
        };
        std::thread first(add, 0), second(add, 1);
        // Both joins come before `results` is read; they make the threads' plain writes visible
        // here.
        first.join();
        second.join();
        ASSERT_NE(results[0], nullptr);
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(cache().getSkeletonData(kidJson().c_str()), results[0]);
        // The thread that lost the race must not leave a second reference on the shared entry.
        EXPECT_EQ(results[0]->getReferenceCount(), 1u);
        // Empties the cache so that the next round races on a real load and not on a hit.
        cache().removeAllSkeletonData();
    }
}

TEST_F(KXSkeletonDataCacheTest, AWorkerWithoutTheCachedPageImageFailsWithoutMakingATexture) {
    expectLog("kid.png\": not cached and off the GL thread");
    expectLog("atlas: no texture for page");
    expectLog("atlas: cannot load page texture");
    KXSkeletonData* result = nullptr;
    std::thread worker(
        [&] { result = cache().addSkeletonData(kidJson().c_str(), kidAtlas().c_str()); });
    worker.join();
    EXPECT_EQ(result, nullptr);
    // The failed load must leave no texture behind, not even an empty entry for the page.
    EXPECT_EQ(pl::TextureCache::getInstance().getTextureCount(), 0u);
    EXPECT_EQ(frameworkLog(), std::vector<std::string>{"create spine atlas failed: " + kidJson() +
                                                       ", " + kidAtlas()});
    // The same pair loads on the test's thread, so the worker's failure was not remembered in the
    // cache.
    EXPECT_NE(cache().addSkeletonData(kidJson().c_str(), kidAtlas().c_str()), nullptr);
}

} // namespace
