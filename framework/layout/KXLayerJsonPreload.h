#pragma once

#include "platform/base/Ref.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pl {
class Texture2D;
}

struct PreloadJsonResourceInfo;

// One queued preload task.
struct PreloadInfo {
    using Callback = std::function<void(const std::string& file, void* userData)>;

    // The layout file, or the skeleton JSON file of a skeleton task; empty in a second pass.
    std::string jsonFile;
    // Empty for a layout task; the atlas of a skeleton task.
    std::string atlasFile;
    void* userData = nullptr;
    Callback callback;
    // Null in a first pass; in a second pass the result whose skeletons it loads.
    std::unique_ptr<PreloadJsonResourceInfo> resourceInfo;
    // The layout files above this one in its nesting, itself included: a nested file among them
    // would nest itself and is not queued again.
    std::set<std::string> nesting;
};

// What a first pass found for a task.
struct PreloadJsonResourceInfo {
    std::unique_ptr<PreloadInfo> preloadInfo;
    // Image files that existed when added.
    std::set<std::string> images;
    // Skeleton JSON file to atlas file.
    std::map<std::string, std::string> skeletons;
    // Nested layout files to preload in turn.
    std::set<std::string> layoutFiles;
    bool skeletonsLoaded = false;

    // Adds the path as written when the file utilities find the file.
    void addImage(const std::string& path);
};

// Loads in the background what layout files and skeleton pairs need, so that building them later
// finds it in the caches: images (decoded on the texture cache's loader, uploaded on the engine
// thread), atlas pages, skeleton data and, in turn, nested layouts. Two workers read and parse
// files and build skeleton data once its pages are in the texture cache; the engine thread starts
// the texture loads and calls back. Every "AsyncPreloadStartNotification" (user data: the task's)
// is matched by one "AsyncPreloadCompleteNotification" on the engine thread.
//
// The queues are guarded by their locks; the counters and the image state belong to the engine
// thread. Workers never touch nodes and never create textures. `shutdown` stops and joins them.
class KXLayerJsonPreload : public pl::Ref {
public:
    static constexpr const char* START_EVENT = "AsyncPreloadStartNotification";
    static constexpr const char* COMPLETE_EVENT = "AsyncPreloadCompleteNotification";
    static constexpr int WORKER_COUNT = 2;

    // Starts the workers on first use. Engine thread.
    static KXLayerJsonPreload* getInstance();
    // Stops and joins the workers of the singleton, if any, and drops its waiting tasks and
    // results without calling back; the next `getInstance` starts afresh. Engine thread.
    static void shutdown();
    // The number of workers the next start makes (at least 1; two by default).
    static void setWorkerCountOfNextStart(int count);

    ~KXLayerJsonPreload() override;

    void asyncPreload(const char* file, void* userData, const PreloadInfo::Callback& callback);
    void asyncPreloadSpine(const char* jsonFile, const char* atlasFile, void* userData,
                           const PreloadInfo::Callback& callback);
    // Blocks until the workers have run every task queued so far and queued its result, so that
    // stepped frames take each result on the same frame whatever the threads' speed; for the
    // host and tests. Returns at once when no preloader runs. Engine thread.
    static void waitForWorkers();
    // Tasks queued whose result the engine thread has not taken yet.
    int getTaskCount() const { return taskCount; }
    // Preloads announced by a start event whose complete event has not been sent yet; it is
    // already one lower when a complete event reaches its listeners.
    int getUnfinishedPreloadCount() const { return unfinishedPreloads; }

    // Adds the page images of an atlas (a non-empty line after an empty one) found next to it.
    static void parseAtlasFile(const char* atlasFile, PreloadJsonResourceInfo* info);

private:
    explicit KXLayerJsonPreload(int workers);

    void announceStart(void* userData);
    void asyncPreload(std::unique_ptr<PreloadInfo> task);
    void parseJsonThreadRun();
    std::unique_ptr<PreloadInfo> nextTask();
    static std::unique_ptr<PreloadJsonResourceInfo> runTask(std::unique_ptr<PreloadInfo> task);
    static void parseJson(PreloadJsonResourceInfo* info);
    static void parseSpineJson(PreloadJsonResourceInfo* info);
    void onCheckPreloadTimer(float dt);
    void queueNestedLayouts(PreloadJsonResourceInfo& info);
    void loadImages(std::unique_ptr<PreloadJsonResourceInfo> info);
    void onAsyncLoadImageCallback(pl::Texture2D* texture);
    void onAsyncLoadImageFailCallback();
    void onAsyncLoadImageAllCompleted(float dt);
    void doCallback(std::unique_ptr<PreloadJsonResourceInfo> info);
    void stopWorkers();

    std::deque<std::unique_ptr<PreloadInfo>> taskQueue;
    std::deque<std::unique_ptr<PreloadJsonResourceInfo>> resultQueue;
    std::mutex taskLock;
    std::mutex resultLock;
    std::mutex wakeLock;
    std::condition_variable wakeCondition;
    // Tasks handed to the workers whose result is not queued yet; under `resultLock`.
    int unfinishedTasks = 0;
    std::condition_variable tasksFinished;
    std::vector<std::thread> workers;
    // Set under `wakeLock` to end the workers.
    bool stopping = false;
    int taskCount = 0;
    int unfinishedPreloads = 0;
    bool loadingImages = false;
    int loadedImageCount = 0;
    std::unique_ptr<PreloadJsonResourceInfo> currentInfo;
    // The image loads of `currentInfo`; texture-cache answers of another generation, or for a
    // preloader shut down meanwhile, are ignored.
    unsigned int imageGeneration = 0;
};
