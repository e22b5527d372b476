/*
 * Tests the asynchronous preloading of layouts and skeletons: which events and callbacks arrive,
 * in what order, and what the texture and skeleton caches hold afterwards. The fixture records
 * start and completion events in one list, and its helpers compare the two counts to decide when a
 * preload has finished. Work advances only while frames are stepped, so a test queues preloads,
 * runs frames until the counts balance, and then checks the list and the caches. The preloader and
 * both caches are singletons, so tests that compare runs empty the caches between them.
 */
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "tests/framework/layout/KXLayoutFixture.h"

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/render/TextureCache.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// One received event. The user data is kept as a bare pointer and compared by identity, which is
// how tests tell one preload's events from another's.
struct Notice {
    std::string event;
    void* userData;
};

class LayoutPreloader : public KXLayoutFixture {
protected:
    void SetUp() override {
        KXLayoutFixture::SetUp();
        auto* events = pl::Director::getInstance().getEventDispatcher();
        for (const char* name :
             {KXLayerJsonPreload::START_EVENT, KXLayerJsonPreload::COMPLETE_EVENT}) {
            // The name is captured by value because the loop variable changes, and one list takes
            // both events so that their relative order is kept.
            events->addCustomEventListener(name, [this, name](pl::EventCustom* event) {
                notices.push_back({name, event->getUserData()});
            });
        }
    }

    int count(const char* event) const {
        int n = 0;
        for (const Notice& notice : notices) {
            // Compares text, not pointers, since the left side is a std::string; the bool adds 0
            // or 1.
            n += notice.event == event;
        }
        return n;
    }
    bool allComplete() const {
        // Also true before any event has arrived, as 0 equals 0, so callers need a further sign
        // that work has begun or ended.
        return count(KXLayerJsonPreload::START_EVENT) == count(KXLayerJsonPreload::COMPLETE_EVENT);
    }
    // Runs frames until every start has its completion; false after five seconds.
    bool runUntilComplete() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            step();
            // The task count is checked too because balanced events alone don't prove that the
            // queue is empty.
            if (allComplete() && KXLayerJsonPreload::getInstance()->getTaskCount() == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static bool cached(const char* image) {
        return pl::TextureCache::getInstance().getTextureForKey(image) != nullptr;
    }
    // What a preload of `file` left in the caches.
    std::vector<bool> preloadResult(const char* file) {
        KXLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
        EXPECT_TRUE(runUntilComplete()) << file;
        // The order is fixed, as tests compare whole rows: images a, b and c, the skeleton's
        // image, then the skeleton data.
        return {cached("img/a.png"), cached("img/b.png"), cached("img/c.png"),
                cached("kxskeleton/kid.png"),
                KXSkeletonDataCache::getInstance()->getSkeletonData("kxskeleton/kid.json") !=
                    nullptr};
    }

    std::vector<Notice> notices;
};

} // namespace

TEST_F(LayoutPreloader, ALayoutWithoutResourcesCompletesAfterItsStart) {
    int tag = 0;
    std::vector<std::string> called;
    KXLayerJsonPreload* preload = KXLayerJsonPreload::getInstance();
    preload->asyncPreload("noanim.json", &tag, [&](const std::string& file, void* userData) {
        EXPECT_EQ(userData, &tag);
        // The callback runs before the completion event is sent, so no completion may be recorded
        // yet.
        EXPECT_EQ(count(KXLayerJsonPreload::COMPLETE_EVENT), 0);
        called.push_back(file);
    });
    EXPECT_EQ(preload->getTaskCount(), 1);
    // No frame has run so far: the start event is sent from within asyncPreload itself.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, KXLayerJsonPreload::START_EVENT);
    EXPECT_EQ(notices[0].userData, &tag);
    ASSERT_TRUE(runUntilComplete());
    EXPECT_EQ(called, std::vector<std::string>{"noanim.json"});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].event, KXLayerJsonPreload::COMPLETE_EVENT);
    EXPECT_EQ(notices[1].userData, &tag);
}

TEST_F(LayoutPreloader, ImagesSkeletonsAndNestedLayoutsAreLoadedBeforeCompletion) {
    int tag = 0;
    bool skeletonAtCallback = false;
    bool imagesAtCallback = false;
    KXLayerJsonPreload::getInstance()->asyncPreload(
        "pre.json", &tag, [&](const std::string&, void*) {
            // Cache state is sampled inside the callback, since a check after the wait could not
            // show that loading came first.
            skeletonAtCallback = KXSkeletonDataCache::getInstance()->getSkeletonData(
                                     "kxskeleton/kid.json") != nullptr;
            imagesAtCallback = cached("img/a.png") && cached("img/c.png") && cached("img/b.png") &&
                               cached("kxskeleton/kid.png");
        });
    bool nestedImageAtItsCompletion = false;
    pl::Director::getInstance().getEventDispatcher()->addCustomEventListener(
        KXLayerJsonPreload::COMPLETE_EVENT, [&](pl::EventCustom* event) {
            // The outer preload carries &tag, so null user data marks the nested layout's
            // completion.
            if (!event->getUserData()) {
                nestedImageAtItsCompletion = cached("img/d.png");
            }
        });
    ASSERT_TRUE(runUntilComplete());
    EXPECT_TRUE(nestedImageAtItsCompletion);
    EXPECT_TRUE(skeletonAtCallback);
    EXPECT_TRUE(imagesAtCallback);
    // An image that can't be loaded stays out of the cache and doesn't hold up completion.
    EXPECT_FALSE(cached("img/missing.png"));
    // The nested layout: one more start, with no user data, and its completion.
    EXPECT_EQ(count(KXLayerJsonPreload::START_EVENT), 2);
    EXPECT_EQ(count(KXLayerJsonPreload::COMPLETE_EVENT), 2);
    EXPECT_EQ(notices[1].event, KXLayerJsonPreload::START_EVENT);
    EXPECT_EQ(notices[1].userData, nullptr);
    // With four events in all, the outer start comes first and the nested start second, so the
    // outer completion arriving last means the nested layout finished before it.
    EXPECT_EQ(notices.back().userData, &tag);
}

// Every start announced, the nested layout's included, counts until its completion is sent.
TEST_F(LayoutPreloader, UnfinishedCountFollowsTheAnnouncedPreloads) {
    KXLayerJsonPreload* preloader = KXLayerJsonPreload::getInstance();
    preloader->asyncPreload("pre.json", nullptr, nullptr);
    preloader->asyncPreload("noanim.json", nullptr, nullptr);
    // Still 2 because no frame has run and the nested layout of pre.json has not been announced.
    EXPECT_EQ(preloader->getUnfinishedPreloadCount(), 2);
    std::vector<int> atCompletions;
    std::vector<int> atStarts;
    auto* events = pl::Director::getInstance().getEventDispatcher();
    // These listeners are added after both asyncPreload calls, so they miss the two outer starts
    // and see one start but three completions.
    events->addCustomEventListener(KXLayerJsonPreload::COMPLETE_EVENT, [&](pl::EventCustom*) {
        atCompletions.push_back(preloader->getUnfinishedPreloadCount());
    });
    events->addCustomEventListener(KXLayerJsonPreload::START_EVENT, [&](pl::EventCustom*) {
        atStarts.push_back(preloader->getUnfinishedPreloadCount());
    });
    ASSERT_TRUE(runUntilComplete());
    EXPECT_EQ(atStarts.size(), 1u) << "the nested layout";
    ASSERT_EQ(atCompletions.size(), 3u);
    // The count drops before the event is sent, so the last listener call already reads 0.
    EXPECT_EQ(atCompletions.back(), 0);
    EXPECT_EQ(preloader->getUnfinishedPreloadCount(), 0);
}

TEST_F(LayoutPreloader, OneWorkerAndTwoGiveTheSameResults) {
    std::vector<std::vector<bool>> results;
    for (int workers : {1, 2}) {
        // The worker count applies to the next start, so the running preloader has to be shut down
        // first.
        KXLayerJsonPreload::shutdown();
        KXLayerJsonPreload::setWorkerCountOfNextStart(workers);
        KXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        pl::TextureCache::getInstance().removeAllTextures();
        // The caches are not emptied between the two files, so the second row also shows what
        // pre.json left behind.
        for (const char* file : {"pre.json", "pre1x.json"}) {
            results.push_back(preloadResult(file));
        }
    }
    ASSERT_EQ(results.size(), 4u);
    // Rows 0 and 1 come from one worker, rows 2 and 3 from two; equal file positions are compared.
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], results[3]);
    EXPECT_EQ(results[1], (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(LayoutPreloader, MissingAndMalformedFilesStillComplete) {
    expectLog("layout truncated.json is not JSON: Missing a name for object member. at offset 300");
    expectLog("atlas: cannot read missing/kid.atlas");
    std::vector<std::string> called;
    auto callback = [&](const std::string& file, void*) { called.push_back(file); };
    KXLayerJsonPreload* preload = KXLayerJsonPreload::getInstance();
    preload->asyncPreload("missing.json", nullptr, callback);
    preload->asyncPreload("truncated.json", nullptr, callback);
    preload->asyncPreload("array.json", nullptr, callback);
    EXPECT_EQ(preload->getTaskCount(), 3);
    int tag = 0;
    preload->asyncPreloadSpine("missing/kid.json", "missing/kid.atlas", &tag,
                               [&](const std::string& file, void* userData) {
                                   EXPECT_EQ(userData, &tag);
                                   called.push_back(file);
                               });
    ASSERT_TRUE(runUntilComplete());
    // Completion order across workers isn't fixed, so the names are sorted. "missing.json"
    // precedes "missing/kid.json" because '.' sorts before '/'.
    std::sort(called.begin(), called.end());
    EXPECT_EQ(called, (std::vector<std::string>{"array.json", "missing.json", "missing/kid.json",
                                                "truncated.json"}));
}

TEST_F(LayoutPreloader, DeeplyNestedFilesAreRefusedOnTheWorkers) {
    std::string deep = writableFolder() + "deep.json";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before a worker reads it. Its 100000 open brackets go far past the limit of 200 levels.
    std::ofstream(deep) << "{\"Content\":" << std::string(100000, '[');
    bool called = false;
    KXLayerJsonPreload::getInstance()->asyncPreload(
        deep.c_str(), nullptr, [&](const std::string&, void*) { called = true; });
    ASSERT_TRUE(runUntilComplete());
    EXPECT_TRUE(called);
    EXPECT_TRUE(logged("nested deeper than 200 levels"));
}

TEST_F(LayoutPreloader, SelfNestingLayoutsAreNotQueuedAgain) {
    KXLayerJsonPreload* preload = KXLayerJsonPreload::getInstance();
    preload->asyncPreload("cycle.json", nullptr, nullptr);
    preload->asyncPreload("cycle_a.json", nullptr, nullptr);
    // If the cycle were queued again each time, the counts would not settle and this wait would
    // run out.
    ASSERT_TRUE(runUntilComplete());
    // cycle.json once; cycle_a.json, then cycle_b.json, which would queue cycle_a.json again.
    EXPECT_EQ(count(KXLayerJsonPreload::START_EVENT), 3);
    EXPECT_TRUE(logged("nests itself"));
}

TEST_F(LayoutPreloader, AtlasPagesAreTheLinesAfterAnEmptyLine) {
    PreloadJsonResourceInfo info;
    KXLayerJsonPreload::parseAtlasFile("atlas_scan.atlas", &info);
    EXPECT_EQ(info.images, (std::set<std::string>{"img/b.png"}));
    // A missing atlas adds nothing and keeps the pages already collected.
    KXLayerJsonPreload::parseAtlasFile("missing.atlas", &info);
    EXPECT_EQ(info.images.size(), 1u);
    info.addImage("img/missing.png");
    info.addImage("img/a.png");
    info.addImage("img/a.png");
    // The missing image is not added, and adding img/a.png twice leaves one entry.
    EXPECT_EQ(info.images, (std::set<std::string>{"img/a.png", "img/b.png"}));
}

TEST_F(LayoutPreloader, ShutdownWithTasksInFlightEndsTheWorkers) {
    KXLayerJsonPreload* preload = KXLayerJsonPreload::getInstance();
    // Queues many preloads so that work is likely to be pending when the shutdown comes.
    for (int i = 0; i < 20; ++i) {
        preload->asyncPreload("pre.json", nullptr, nullptr);
    }
    step(3);
    KXLayerJsonPreload::shutdown();
    step(3);
    // A fresh preloader works from the start.
    KXLayerJsonPreload::getInstance()->asyncPreload("noanim.json", nullptr, nullptr);
    notices.clear();
    EXPECT_TRUE(runUntilComplete());
}

// The host steps frames this way: workers and texture decodes finish before each frame, so a
// preload completes on the same frame however fast the threads are.
TEST_F(LayoutPreloader, WaitingForTheWorkersBeforeEachFrameFixesTheCompletionFrame) {
    auto framesToComplete = [this](const char* file) {
        KXLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
        int frames = 0;
        // The start event is sent inside asyncPreload, so the counts already differ on entry: 1 to
        // 0 in the first run, 3 to 2 in the second, as pre.json brings one nested layout.
        while (!allComplete() && frames < 600) {
            KXLayerJsonPreload::waitForWorkers();
            pl::TextureCache::getInstance().waitForAsyncDecodes();
            step();
            ++frames;
        }
        return frames;
    };
    int first = framesToComplete("pre.json");
    // Without emptying both caches the second run would find everything loaded and might need
    // fewer frames.
    pl::TextureCache::getInstance().removeAllTextures();
    KXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int second = framesToComplete("pre.json");
    // Two runs that both hit the cap would compare equal at 600, so the first must be shown to
    // have finished.
    EXPECT_LT(first, 600);
    EXPECT_EQ(first, second);
}
