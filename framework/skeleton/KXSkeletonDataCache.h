#pragma once

#include "platform/base/Ref.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pl {
class Atlas;
class AtlasAttachmentLoader;
class SkeletonData;
} // namespace pl

// One parsed skeleton file pair, shared by every skeleton node made on it: the skeleton data,
// the atlas its attachments point into and the attachment loader bound to that atlas. Made by
// the cache with one reference (the cache's); each node made on it holds one more.
class KXSkeletonData : public pl::Ref {
public:
    KXSkeletonData(std::unique_ptr<pl::SkeletonData> skeletonData, std::unique_ptr<pl::Atlas> atlas,
                   std::unique_ptr<pl::AtlasAttachmentLoader> attachmentLoader);
    // Disposes the skeleton data, then the atlas (giving back its page textures), then the loader.
    ~KXSkeletonData() override;

    const pl::SkeletonData* getSkeletonData() const { return skeletonData.get(); }
    const pl::Atlas* getAtlas() const { return atlas.get(); }

private:
    std::unique_ptr<pl::SkeletonData> skeletonData;
    std::unique_ptr<pl::Atlas> atlas;
    std::unique_ptr<pl::AtlasAttachmentLoader> attachmentLoader;
};

// The process-wide cache of parsed skeleton file pairs, keyed by the skeleton JSON path exactly
// as given (the atlas path is not part of the key). Used from the engine thread and from the
// layout preloader's workers: the lock covers lookups, insertions and removals only, so files
// are read and parsed outside it. A load on a worker never creates a texture: the page images
// must be in the texture cache already, or the load fails as a missing atlas does.
class KXSkeletonDataCache {
public:
    static KXSkeletonDataCache* getInstance();
    // Gives back the references of the data no node uses; data still in use stays with its nodes.
    virtual ~KXSkeletonDataCache();

    // The cached data of `jsonFile`, loading the pair first when it is missing; null (and log
    // lines) when the load fails. The caller gets no reference of its own. When two threads load
    // the same file at once, the first insertion wins and both get that data.
    KXSkeletonData* addSkeletonData(const char* jsonFile, const char* atlasFile);
    // The JSON path, the atlas path and the user data of a background load.
    using AsyncCallback = std::function<void(const std::string& jsonFile,
                                             const std::string& atlasFile, void* userData)>;
    // Loads the pair in the background through the layout preloader (which puts the atlas pages
    // into the texture cache first), then calls `callback` on the engine thread whether the load
    // worked or not; an empty callback is not called. Engine thread.
    void addSkeletonDataAsync(const char* jsonFile, const char* atlasFile, void* userData,
                              AsyncCallback callback);
    // Lookup only.
    KXSkeletonData* getSkeletonData(const char* jsonFile);
    // Gives back the cache's reference; nodes made on the data keep theirs and keep working.
    void removeSkeletonData(const char* jsonFile);
    // Drops every entry that no skeleton node holds.
    void removeUnusedSkeletonData();
    void removeAllSkeletonData();

private:
    KXSkeletonDataCache() = default;
    KXSkeletonData* find(const std::string& jsonFile);
    static KXSkeletonData* load(const char* jsonFile, const char* atlasFile);

    std::mutex mutex;
    std::map<std::string, KXSkeletonData*> entries;
};
