/*
 * Keeps parsed skeleton data in one map for the whole process, so a file that is already cached
 * need not be read again. A request looks in the map, reads and parses without the lock on a miss,
 * then locks again to insert, by which time another thread may have put the same path there.
 * Ownership goes by reference count: an entry stands for one reference, and taking the entry out
 * gives that reference back. Callers receive plain pointers, so whoever keeps one must hold a
 * reference of its own.
 */
#include "framework/skeleton/KXSkeletonDataCache.h"

#include "framework/layout/KXLayerJsonPreload.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonJson.h"

#include <utility>

namespace {
const char* const TAG = "KXUtils";
}

KXSkeletonData::KXSkeletonData(std::unique_ptr<pl::SkeletonData> skeletonData,
                               std::unique_ptr<pl::Atlas> atlas,
                               std::unique_ptr<pl::AtlasAttachmentLoader> attachmentLoader)
    : skeletonData(std::move(skeletonData)), atlas(std::move(atlas)),
      attachmentLoader(std::move(attachmentLoader)) {}

KXSkeletonData::~KXSkeletonData() {
    // The order is spelled out because members left to themselves are destroyed in reverse order
    // of declaration: the loader first and the skeleton data last, after the atlas its attachments
    // point into.
    skeletonData.reset();
    atlas.reset();
    attachmentLoader.reset();
}

namespace {
// The constant exists for its initializer, which registers the callback during static
// initialization. If no cache has been made by the time the callback runs, getInstance makes an
// empty one and there is nothing to release.
const bool skeletonDataReset = pl::ProcessReset::add(pl::ProcessReset::CACHES, "skeleton data", [] {
    KXSkeletonDataCache::getInstance()->removeAllSkeletonData();
});
} // namespace

KXSkeletonDataCache* KXSkeletonDataCache::getInstance() {
    // Made on first use, safely even when a worker and the engine thread both get there first;
    // never destroyed while the process runs.
    static KXSkeletonDataCache* instance = new KXSkeletonDataCache();
    return instance;
}

KXSkeletonDataCache::~KXSkeletonDataCache() {
    removeUnusedSkeletonData();
}

KXSkeletonData* KXSkeletonDataCache::find(const std::string& jsonFile) {
    // The mutex is not recursive, so this must not be called by code that already holds it.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(jsonFile);
    return it == entries.end() ? nullptr : it->second;
}

KXSkeletonData* KXSkeletonDataCache::getSkeletonData(const char* jsonFile) {
    return jsonFile ? find(jsonFile) : nullptr;
}

// Touches no member of the cache and therefore needs no lock. Until the last line everything is
// held by local unique pointers, so an early return frees whatever was made so far.
KXSkeletonData* KXSkeletonDataCache::load(const char* jsonFile, const char* atlasFile) {
    std::unique_ptr<pl::Atlas> atlas =
        pl::Atlas::createFromFile(atlasFile, pl::SkeletonAnimation::pageTextureLoader());
    if (!atlas) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "create spine atlas failed: %s, %s", jsonFile, atlasFile);
        return nullptr;
    }
    auto loader = std::make_unique<pl::AtlasAttachmentLoader>(*atlas);
    pl::SkeletonJson reader(*loader);
    std::unique_ptr<pl::SkeletonData> data = reader.readSkeletonDataFile(jsonFile);
    // A reader error is logged but does not end the load; only missing data does.
    if (!reader.getError().empty()) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "create spine read skeleton data file error: %s, %s, %s",
                     reader.getError().c_str(), jsonFile, atlasFile);
    }
    if (!data) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "create spine data failed: %s, %s", jsonFile, atlasFile);
        return nullptr;
    }
    // The loader refers to the atlas object itself. Moving the unique pointers changes their
    // owner, not the object's address, so that reference stays valid.
    return new KXSkeletonData(std::move(data), std::move(atlas), std::move(loader));
}

KXSkeletonData* KXSkeletonDataCache::addSkeletonData(const char* jsonFile, const char* atlasFile) {
    if (!jsonFile || !atlasFile) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "create spine data failed: no file name");
        return nullptr;
    }
    // On a hit the atlas path is not looked at: the data comes back with the atlas it was first
    // loaded with.
    if (KXSkeletonData* cached = find(jsonFile)) {
        return cached;
    }
    KXSkeletonData* loaded = load(jsonFile, atlasFile);
    if (!loaded) {
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(mutex);
    // An existing entry is left untouched by emplace; the flag in the result tells whether this
    // thread's data went in.
    auto inserted = entries.emplace(jsonFile, loaded);
    if (inserted.second) {
        return loaded;
    }
    // Another thread loaded the same file meanwhile: its data may already be in a node's hands,
    // so it stays and this copy goes.
    KXSkeletonData* winner = inserted.first->second;
    // Unlocked before the release, which destroys the losing copy, so other threads do not wait
    // while its atlas is disposed of.
    lock.unlock();
    loaded->release();
    return winner;
}

void KXSkeletonDataCache::addSkeletonDataAsync(const char* jsonFile, const char* atlasFile,
                                               void* userData, AsyncCallback callback) {
    PreloadInfo::Callback done;
    // Calling an empty std::function throws, so an empty callback is not wrapped and the preloader
    // receives an empty one instead.
    if (callback) {
        // The preloader reports the JSON path only; the atlas path travels with the callback.
        done = [atlas = std::string(atlasFile ? atlasFile : ""), callback = std::move(callback)](
                   const std::string& file, void* data) { callback(file, atlas, data); };
    }
    KXLayerJsonPreload::getInstance()->asyncPreloadSpine(jsonFile, atlasFile, userData, done);
}

void KXSkeletonDataCache::removeSkeletonData(const char* jsonFile) {
    if (!jsonFile) {
        return;
    }
    KXSkeletonData* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = entries.find(jsonFile);
        if (it == entries.end()) {
            return;
        }
        // The pointer is taken out under the lock and released after it, so a disposal does not
        // hold up other lookups.
        removed = it->second;
        entries.erase(it);
    }
    removed->release();
}

void KXSkeletonDataCache::removeUnusedSkeletonData() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = entries.begin(); it != entries.end();) {
        // A count of 1 means that the cache's own reference is the last one, so the release
        // destroys the data.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void KXSkeletonDataCache::removeAllSkeletonData() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : entries) {
        // Unlike the removal of unused data, no count is checked: data that a node still holds
        // survives this release, but the cache forgets it and the next request loads a new copy.
        entry.second->release();
    }
    entries.clear();
}
