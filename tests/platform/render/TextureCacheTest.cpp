/*
 * Exercises the shared texture cache: loading by path or key, memory totals, removal, the
 * premultiply switch, asynchronous loads and use from several threads. Textures are created on the
 * GL thread; other threads can look up what is cached but get null for the rest. Asynchronous
 * requests are decoded apart from the caller and answered through callbacks on later ticks, so
 * those tests have to step the frame loop. The cache and the premultiply switch outlive a single
 * test, so a test that turns the switch off must turn it on again.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

pl::TextureCache& cache() {
    return pl::TextureCache::getInstance();
}

// Lets the asynchronous test compare the frame of a request with the frame of its callback.
unsigned long long frameNumber() {
    return pl::Director::getInstance().getTotalFrames();
}

} // namespace

using TextureCacheTest = RenderFixture;

// A relative name and its full path lead to one entry, for loading as well as for lookup, so the
// count stays at 1 after all four calls.
TEST_F(TextureCacheTest, SyncLoadIsKeyedByFullPath) {
    pl::Texture2D* texture = cache().addImage("quad_2x2.png");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, cache().addImage(fixture("quad_2x2.png")));
    EXPECT_EQ(texture, cache().getTextureForKey("quad_2x2.png"));
    EXPECT_EQ(texture, cache().getTextureForKey(fixture("quad_2x2.png")));
    EXPECT_EQ(2, texture->getPixelsWide());
    EXPECT_EQ(2, texture->getPixelsHigh());
    EXPECT_EQ(pl::Size(2, 2), texture->getContentSize());
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_NE(0u, texture->getName());
    EXPECT_EQ(1u, cache().getTextureCount());
}

TEST_F(TextureCacheTest,
       TotalBytesCountFourATexelOfEveryCachedTextureAndUnusedOnesThoseOnlyTheCacheHolds) {
    // The cache is one shared instance, so the zero also shows that no texture is left in it from
    // before.
    EXPECT_EQ(0u, cache().getTotalBytes());
    cache().addImage("quad_2x2.png");
    cache().addImage("sheet.png");
    // 4 texels of one picture and 8 of the other, at four bytes each, make 48 bytes.
    EXPECT_EQ((2u * 2 + 4 * 2) * 4, cache().getTotalBytes());
    EXPECT_EQ(cache().getTotalBytes(), cache().getUnusedBytes());
    // The extra reference makes this texture count as used. Unused bytes fall from 48 to the 32 of
    // the sheet, while the total is unaffected.
    pl::RefPtr<pl::Texture2D> held = cache().getTextureForKey("quad_2x2.png");
    EXPECT_EQ(4u * 2 * 4, cache().getUnusedBytes());
    cache().removeTextureForKey("sheet.png");
    EXPECT_EQ(2u * 2 * 4, cache().getTotalBytes());
    EXPECT_EQ(0u, cache().getUnusedBytes());
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesGiveNullAndALogLine) {
    expectLog("no texture: file \"missing.png\" not found");
    expectLog("image data is neither PNG nor JPEG");
    expectLog("cannot decode the image \"");
    expectLog("PNG: read beyond end of data");
    for (const char* name : {"missing.png", "not_an_image.png", "truncated.png"}) {
        // Cleared for each name, so that every file has to produce a log line of its own.
        pl::LogCapture::clear();
        EXPECT_EQ(nullptr, cache().addImage(name)) << name;
        EXPECT_FALSE(pl::LogCapture::entries().empty()) << name;
    }
    // A failed load leaves no entry behind.
    EXPECT_EQ(0u, cache().getTextureCount());
}

TEST_F(TextureCacheTest, PremultiplySwitchChangesNewLoadsButNotCachedOnes) {
    pl::Texture2D* cached = cache().addImage("sheet.png");
    // From here to the matching call with true this thread holds the lock described by the next
    // test, so another thread switching off would wait.
    pl::TextureCache::setPremultipliedAlphaEnabled(false);
    EXPECT_FALSE(pl::TextureCache::isPremultipliedAlphaEnabled());
    pl::Texture2D* straight = cache().addImage("quad_2x2.png");
    EXPECT_EQ(cached, cache().addImage("sheet.png"));
    // The switch goes back on before the fatal assertion below. A return from the test while it
    // was still off would leave it off, and locked, for the tests that follow.
    pl::TextureCache::setPremultipliedAlphaEnabled(true);
    ASSERT_NE(nullptr, straight);
    EXPECT_FALSE(straight->hasPremultipliedAlpha());
    EXPECT_TRUE(cached->hasPremultipliedAlpha());
    EXPECT_TRUE(pl::TextureCache::isPremultipliedAlphaEnabled());
}

// Switching off takes the lock and switching on gives it back, so two threads can't both be in an
// off period. The other thread must stay inside its first call until this thread has switched on
// again.
TEST_F(TextureCacheTest, SwitchHoldsAProcessWideLockFromOffToOn) {
    pl::TextureCache::setPremultipliedAlphaEnabled(false);
    // Atomic because this thread reads it while the other may be writing it.
    std::atomic<bool> otherSwitchedOff{false};
    std::thread other([&] {
        pl::TextureCache::setPremultipliedAlphaEnabled(false);
        otherSwitchedOff = true;
        pl::TextureCache::setPremultipliedAlphaEnabled(true);
    });
    // Gives the other thread time to reach its call. A slow start can't make the check below fail,
    // since the flag stays false as well if the thread has not got that far.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherSwitchedOff) << "the other thread waits while the switch is off";
    // Has to come before the join: the other thread waits for this call, and joining first would
    // leave both waiting forever.
    pl::TextureCache::setPremultipliedAlphaEnabled(true);
    other.join();
    EXPECT_TRUE(otherSwitchedOff);
    EXPECT_TRUE(pl::TextureCache::isPremultipliedAlphaEnabled());
}

TEST_F(TextureCacheTest, SwitchingOffTwiceOnOneThreadIsRefusedNotADeadlock) {
    pl::TextureCache::setPremultipliedAlphaEnabled(false);
    pl::LogCapture::clear();
    // A plain lock would make the thread wait for itself here. The call must return and log
    // instead.
    pl::TextureCache::setPremultipliedAlphaEnabled(false);
    EXPECT_TRUE(pl::LogCapture::contains("premultiplied alpha is already off on this thread"));
    pl::TextureCache::setPremultipliedAlphaEnabled(true);
    pl::TextureCache::setPremultipliedAlphaEnabled(true);
    // Proves that the lock is free again: if this thread still held it, the other's call with
    // false would block and the join would not return.
    std::thread other([] {
        pl::TextureCache::setPremultipliedAlphaEnabled(false);
        pl::TextureCache::setPremultipliedAlphaEnabled(true);
    });
    other.join();
    EXPECT_TRUE(pl::TextureCache::isPremultipliedAlphaEnabled());
}

TEST_F(TextureCacheTest, ImagesUnderKeysCanBeFoundReplacedAndRemoved) {
    expectLog("no texture: missing image or key");
    pl::Image image;
    const unsigned char bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(image.initWithRawData(bytes, 1, 1, true));
    pl::Texture2D* first = cache().addImage(&image, "_K_KX_SC");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, cache().getTextureForKey("_K_KX_SC"));
    // Adding under a key in use replaces the entry, so the count stays at 1. The pointer first
    // isn't used after this, as the cache no longer keeps that texture under the key.
    pl::Texture2D* second = cache().addImage(&image, "_K_KX_SC");
    EXPECT_EQ(second, cache().getTextureForKey("_K_KX_SC"));
    EXPECT_EQ(1u, cache().getTextureCount());
    cache().removeTextureForKey("_K_KX_SC");
    EXPECT_EQ(nullptr, cache().getTextureForKey("_K_KX_SC"));
    EXPECT_EQ(nullptr, cache().addImage(nullptr, "key"));

    pl::Texture2D* file = cache().addImage("quad_2x2.png");
    cache().removeTextureForKey("quad_2x2.png");
    EXPECT_EQ(nullptr, cache().getTextureForKey(fixture("quad_2x2.png")))
        << "a relative name removes the entry of its full path";
    // Loaded again because the old pointer can't be relied on once its entry is gone; this time
    // the removal goes by texture instead of by name.
    file = cache().addImage("quad_2x2.png");
    cache().removeTexture(file);
    EXPECT_EQ(0u, cache().getTextureCount());
}

TEST_F(TextureCacheTest, PurgeDropsOnlyTexturesNothingElseHolds) {
    pl::Texture2D* held = cache().addImage("quad_2x2.png");
    cache().addImage("sheet.png");
    // Adds a reference beside the cache's own, which is what saves this texture from the purge.
    // The release at the end balances it.
    held->retain();
    cache().removeUnusedTextures();
    EXPECT_EQ(1u, cache().getTextureCount());
    EXPECT_EQ(held, cache().getTextureForKey("quad_2x2.png"));
    EXPECT_EQ(nullptr, cache().getTextureForKey("sheet.png"));
    held->release();
}

// Five requests cover a new file, the same file again while its load is pending, a cached file, a
// missing one and one that can't be decoded. Each must be answered once the call has returned, on
// a later frame, even when the texture is already cached. Results are stored by label, so the
// order of arrival doesn't matter.
TEST_F(TextureCacheTest, AsyncLoadsCompleteOnLaterTicksInAnyOrderWithFailures) {
    expectLog("no texture: file \"missing.png\" not found");
    expectLog("image data is neither PNG nor JPEG");
    expectLog("cannot decode the image \"");
    cache().addImage("sheet.png");
    std::map<std::string, std::string> outcome;
    std::map<std::string, unsigned long long> arrivedOnFrame;
    unsigned long long requestFrame = 0;
    // The callbacks copy name and label, since these parameters are gone by the time they run. The
    // maps are captured by reference and must outlive the callbacks.
    auto request = [&](const std::string& name, const std::string& label) {
        cache().addImageAsync(
            name,
            [&, name, label](pl::Texture2D* texture) {
                outcome[label] = texture == cache().getTextureForKey(name) ? "loaded" : "wrong";
                arrivedOnFrame[label] = frameNumber();
            },
            [&, label] {
                outcome[label] = "failed";
                arrivedOnFrame[label] = frameNumber();
            });
    };
    // Requests made inside a tick, as a preloader's update would make them.
    int target = 0;
    auto* scheduler = pl::Director::getInstance().getScheduler();
    scheduler->schedule(
        [&](float) {
            requestFrame = frameNumber();
            request("quad_2x2.png", "new");
            request("quad_2x2.png", "new again");
            request("sheet.png", "cached");
            request("missing.png", "missing");
            request("not_an_image.png", "undecodable");
            EXPECT_TRUE(outcome.empty()) << "no callback comes inside the call";
        },
        &target, 0, 0, 0, false, "requests");
    step(1);
    // Decoding must be over before the loop below, so that the few ticks it allows don't depend on
    // the speed of a worker. The callbacks still need those ticks.
    cache().waitForAsyncDecodes();
    // Stops as soon as all five labels have an outcome; after five ticks the comparison below
    // reports what is absent.
    for (int i = 0; i < 5 && outcome.size() < 5; ++i) {
        step(1);
    }
    EXPECT_EQ((std::map<std::string, std::string>{{"new", "loaded"},
                                                  {"new again", "loaded"},
                                                  {"cached", "loaded"},
                                                  {"missing", "failed"},
                                                  {"undecodable", "failed"}}),
              outcome);
    for (const auto& entry : arrivedOnFrame) {
        // Strictly greater: a callback in the frame of the request would already be too early.
        EXPECT_GT(entry.second, requestFrame) << entry.first;
    }
    // The two requests for one file share an entry, which makes two with the sheet; the failed
    // loads add none.
    EXPECT_EQ(2u, cache().getTextureCount());
}

// Three workers read the cache while this thread keeps adding and removing other entries. Their
// lookups of the cached picture must succeed each time, and their attempts to load an uncached one
// must give null.
TEST_F(TextureCacheTest, WorkerThreadsLookUpSafelyAndNeverCreateTextures) {
    expectLog("no texture for \"sheet.png\": not cached and off the GL thread");
    pl::Texture2D* texture = cache().addImage("quad_2x2.png");
    std::atomic<int> found{0};
    std::atomic<int> created{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Each round adds up to 2 to found, one for the lookup and one for addImage, which
                // returns the cached texture even off the GL thread.
                found += cache().getTextureForKey("quad_2x2.png") == texture;
                found += cache().addImage("quad_2x2.png") == texture;
                created += cache().addImage("sheet.png") != nullptr;
            }
        });
    }
    pl::Image image;
    const unsigned char bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(image.initWithRawData(bytes, 1, 1, true));
    for (int i = 0; i < 50; ++i) {
        // Adds one key and removes the one two places ahead, so entries come and go throughout:
        // "key 0" is added at i = 0 and removed at i = 3. The workers' picture is left alone, so
        // the pointer they compare with stays valid.
        cache().addImage(&image, "key " + std::to_string(i % 5));
        cache().removeTextureForKey("key " + std::to_string((i + 2) % 5));
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // 3 workers with 200 rounds of 2 lookups make 1200. The counters are read after the joins,
    // when they are final.
    EXPECT_EQ(3 * 200 * 2, found);
    EXPECT_EQ(0, created);
    EXPECT_EQ(nullptr, cache().getTextureForKey("sheet.png"));
}

// One request could succeed and the other must fail, so both kinds of callback are covered. The
// cancel comes before any tick, and the four steps give a stray callback the chance to arrive; the
// finished load must not enter the cache either.
TEST_F(TextureCacheTest, CancelledAsyncLoadsNeverCallBack) {
    expectLog("no texture: file \"missing.png\" not found");
    int calls = 0;
    cache().addImageAsync(
        "quad_2x2.png", [&calls](pl::Texture2D*) { ++calls; }, [&calls] { ++calls; });
    cache().addImageAsync(
        "missing.png", [&calls](pl::Texture2D*) { ++calls; }, [&calls] { ++calls; });
    cache().cancelAsyncLoads();
    step(4);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0u, cache().getTextureCount());
}
