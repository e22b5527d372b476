/*
 * Exercises asynchronous loading of a skeleton's JSON and atlas pair through the shared cache. A
 * test queues a load, then runUntilAnswered() steps frames until the callbacks have filled
 * `answers` and the preloader is idle. The assertions then compare the recorded paths and user
 * pointer with the request and look into the cache.
 */
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "tests/framework/layout/KXLayoutFixture.h"

#include "platform/render/TextureCache.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Answer {
    std::string jsonFile;
    std::string atlasFile;
    void* userData;
};

class KXSkeletonDataAsync : public KXLayoutFixture {
protected:
    // Runs frames until `count` answers came and the preloader has no task left; false after
    // five seconds.
    bool runUntilAnswered(size_t count) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            step();
            // Both conditions matter: a request without a callback adds no answer, so the zero
            // task count is what shows that it has finished.
            if (answers.size() >= count && KXLayerJsonPreload::getInstance()->getTaskCount() == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The returned callback captures the fixture and appends to `answers` without a lock, so it
    // must run on the test's thread while the fixture is alive.
    KXSkeletonDataCache::AsyncCallback recorder() {
        return [this](const std::string& json, const std::string& atlas, void* data) {
            answers.push_back({json, atlas, data});
        };
    }

    std::vector<Answer> answers;
};

TEST_F(KXSkeletonDataAsync, PairIsCachedWithItsPagesBeforeTheCallbackNamesBothFiles) {
    KXSkeletonDataCache* cache = KXSkeletonDataCache::getInstance();
    int tag = 0;
    bool cachedAtCallback = false;
    cache->addSkeletonDataAsync("kxskeleton/kid.json", "kxskeleton/kid.atlas", &tag,
                                [&](const std::string& json, const std::string& atlas, void* data) {
                                    // Evaluated inside the callback, since checking after the wait
                                    // could not tell whether the data and page texture were cached
                                    // before or after the call.
                                    cachedAtCallback =
                                        cache->getSkeletonData(json.c_str()) &&
                                        pl::TextureCache::getInstance().getTextureForKey(
                                            "kxskeleton/kid.png");
                                    answers.push_back({json, atlas, data});
                                });
    // No frame has run yet, so an answer here would mean the callback was called from inside
    // addSkeletonDataAsync().
    EXPECT_TRUE(answers.empty()) << "the callback waits for the background load";
    ASSERT_TRUE(runUntilAnswered(1));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].jsonFile, "kxskeleton/kid.json");
    EXPECT_EQ(answers[0].atlasFile, "kxskeleton/kid.atlas");
    EXPECT_EQ(answers[0].userData, &tag);
    EXPECT_TRUE(cachedAtCallback);
}

TEST_F(KXSkeletonDataAsync, FailedLoadStillCallsBackAndAnEmptyCallbackIsSkipped) {
    expectLog("atlas: cannot read missing/kid.atlas");
    KXSkeletonDataCache* cache = KXSkeletonDataCache::getInstance();
    cache->addSkeletonDataAsync("missing/kid.json", "missing/kid.atlas", nullptr, recorder());
    cache->addSkeletonDataAsync("kxskeleton/kid.json", "kxskeleton/kid.atlas", nullptr, nullptr);
    // One answer is expected from two requests; the drained task count makes sure that the second
    // load is over before its cache entry is checked below.
    ASSERT_TRUE(runUntilAnswered(1));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].atlasFile, "missing/kid.atlas");
    EXPECT_EQ(cache->getSkeletonData("missing/kid.json"), nullptr);
    EXPECT_NE(cache->getSkeletonData("kxskeleton/kid.json"), nullptr);
}

} // namespace
