/*
 * Preloads what layouts and skeletons need, split between worker threads and the engine thread. A
 * queued task is parsed by a worker into a resource info, which a timer on the engine thread picks
 * up to queue nested layouts and load the images. An info with skeletons then goes back to the
 * workers for a second pass, so that skeleton data is built after its images; the callback and the
 * complete event end the preload. taskLock guards the queue of tasks, resultLock the results and
 * the unfinished count, and wakeLock the sleeping of workers.
 */
#include "framework/layout/KXLayerJsonPreload.h"

#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJson1x.h"
#include "framework/layout/KXLayerJson2x.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/utils/KXUtils.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "platform/render/TextureCache.h"

namespace {

const char* const TAG = "KXUtils";
const char* const CHECK_TIMER_KEY = "KXLayerJsonPreloadCheck";
const char* const ALL_LOADED_KEY = "KXLayerJsonPreloadImages";

KXLayerJsonPreload* instance = nullptr;
// Read only when getInstance builds the preloader, so a change leaves a running one as it is.
int workersOfNextStart = KXLayerJsonPreload::WORKER_COUNT;
// Grows across instances, so that no answer meant for an earlier instance matches a later one.
unsigned int lastImageGeneration = 0;

void dispatch(const char* event, void* userData) {
    pl::Director::getInstance().getEventDispatcher()->dispatchCustomEvent(event, userData);
}

pl::Scheduler& scheduler() {
    return *pl::Director::getInstance().getScheduler();
}

} // namespace

// Missing files are dropped here, so that loadImages requests only images that existed at parse
// time. Runs on worker threads through parseAtlasFile.
void PreloadJsonResourceInfo::addImage(const std::string& path) {
    if (!path.empty() && pl::FileUtils::getInstance().isFileExist(path)) {
        images.insert(path);
    }
}

// --- Life

namespace {
const bool preloaderReset =
    pl::ProcessReset::add(pl::ProcessReset::WORKERS, "layout preloader", [] {
        KXLayerJsonPreload::shutdown();
        KXLayerJsonPreload::setWorkerCountOfNextStart(KXLayerJsonPreload::WORKER_COUNT);
    });
} // namespace

KXLayerJsonPreload* KXLayerJsonPreload::getInstance() {
    if (!instance) {
        instance = new KXLayerJsonPreload(workersOfNextStart);
    }
    return instance;
}

// At least one worker is kept: with a count of 0 queued tasks would never run and waitForWorkers
// would block for good.
void KXLayerJsonPreload::setWorkerCountOfNextStart(int count) {
    workersOfNextStart = count < 1 ? 1 : count;
}

void KXLayerJsonPreload::shutdown() {
    if (instance) {
        instance->release();
        instance = nullptr;
    }
}

KXLayerJsonPreload::KXLayerJsonPreload(int workerCount) {
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back([this] { parseJsonThreadRun(); });
    }
}

KXLayerJsonPreload::~KXLayerJsonPreload() {
    // Workers use this object's queues and locks, so they are joined before anything else goes.
    stopWorkers();
    scheduler().unschedule(CHECK_TIMER_KEY, this);
    scheduler().unschedule(ALL_LOADED_KEY, this);
}

void KXLayerJsonPreload::stopWorkers() {
    {
        // Set under wakeLock, so that a worker cannot check the flag, miss the notification and
        // then sleep. The lock is let go before the joins because a waking worker needs it to
        // leave its wait.
        std::lock_guard<std::mutex> lock(wakeLock);
        stopping = true;
    }
    wakeCondition.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    workers.clear();
}

// --- Queuing (engine thread)

void KXLayerJsonPreload::asyncPreload(const char* file, void* userData,
                                      const PreloadInfo::Callback& callback) {
    auto task = std::make_unique<PreloadInfo>();
    task->jsonFile = file ? file : "";
    task->userData = userData;
    task->callback = callback;
    // The chain of nested layouts starts with the file itself, so a layout that names itself is
    // caught at once.
    task->nesting.insert(task->jsonFile);
    announceStart(userData);
    asyncPreload(std::move(task));
}

void KXLayerJsonPreload::asyncPreloadSpine(const char* jsonFile, const char* atlasFile,
                                           void* userData, const PreloadInfo::Callback& callback) {
    auto task = std::make_unique<PreloadInfo>();
    task->jsonFile = jsonFile ? jsonFile : "";
    // A non-empty atlas name is what makes runTask treat the task as a skeleton and not as a
    // layout.
    task->atlasFile = atlasFile ? atlasFile : "";
    task->userData = userData;
    task->callback = callback;
    announceStart(userData);
    asyncPreload(std::move(task));
}

// Pairs with doCallback, which lowers the count again. Nested layouts pass through here too, with
// null user data; the second pass for skeletons does not, as it continues a preload already
// counted.
void KXLayerJsonPreload::announceStart(void* userData) {
    ++unfinishedPreloads;
    dispatch(START_EVENT, userData);
}

void KXLayerJsonPreload::asyncPreload(std::unique_ptr<PreloadInfo> task) {
    {
        std::lock_guard<std::mutex> lock(resultLock);
        // Raised before the task is visible to workers; otherwise a fast worker could lower the
        // count first, and waitForWorkers could see 0 with work still queued.
        ++unfinishedTasks;
    }
    {
        std::lock_guard<std::mutex> lock(taskLock);
        taskQueue.push_back(std::move(task));
    }
    {
        // nextTask holds wakeLock from its look at the queue until it waits, so taking it here
        // keeps the notification from falling between the two.
        std::lock_guard<std::mutex> lock(wakeLock);
        wakeCondition.notify_one();
    }
    // The check timer runs only while tasks are outstanding: the step from 0 to 1 starts it, and
    // onCheckPreloadTimer stops it at 0.
    if (++taskCount == 1) {
        scheduler().schedule([this](float dt) { onCheckPreloadTimer(dt); }, this, 0, false,
                             CHECK_TIMER_KEY);
    }
}

// --- Workers

std::unique_ptr<PreloadInfo> KXLayerJsonPreload::nextTask() {
    std::unique_lock<std::mutex> wake(wakeLock);
    for (;;) {
        // Checked before the queue, so on shutdown tasks still queued are left unrun.
        if (stopping) {
            return nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(taskLock);
            if (!taskQueue.empty()) {
                std::unique_ptr<PreloadInfo> task = std::move(taskQueue.front());
                taskQueue.pop_front();
                return task;
            }
        }
        wakeCondition.wait(wake);
    }
}

void KXLayerJsonPreload::parseJsonThreadRun() {
    while (std::unique_ptr<PreloadInfo> task = nextTask()) {
        std::unique_ptr<PreloadJsonResourceInfo> result = runTask(std::move(task));
        {
            // The result is stored and the count lowered under one lock, so whoever sees 0 also
            // finds the results in the queue.
            std::lock_guard<std::mutex> lock(resultLock);
            resultQueue.push_back(std::move(result));
            --unfinishedTasks;
        }
        tasksFinished.notify_all();
    }
}

// Blocks until the queued tasks have been run by workers. Their results still wait for the check
// timer, so images and callbacks may be outstanding on return.
void KXLayerJsonPreload::waitForWorkers() {
    if (!instance) {
        return;
    }
    std::unique_lock<std::mutex> lock(instance->resultLock);
    instance->tasksFinished.wait(lock, [] { return instance->unfinishedTasks == 0; });
}

std::unique_ptr<PreloadJsonResourceInfo>
KXLayerJsonPreload::runTask(std::unique_ptr<PreloadInfo> task) {
    // Second pass: the info from the first pass comes back with its original preloadInfo, which
    // holds the callback and user data; the task that carried it is dropped.
    if (task->resourceInfo) {
        std::unique_ptr<PreloadJsonResourceInfo> info = std::move(task->resourceInfo);
        for (const auto& [json, atlas] : info->skeletons) {
            KXSkeletonDataCache::getInstance()->addSkeletonData(json.c_str(), atlas.c_str());
        }
        info->skeletonsLoaded = true;
        return info;
    }
    auto info = std::make_unique<PreloadJsonResourceInfo>();
    info->preloadInfo = std::move(task);
    if (info->preloadInfo->atlasFile.empty()) {
        parseJson(info.get());
    } else {
        parseSpineJson(info.get());
    }
    return info;
}

void KXLayerJsonPreload::parseJson(PreloadJsonResourceInfo* info) {
    JsonDocument root = KXLayerJson::readJsonFromFile(info->preloadInfo->jsonFile.c_str());
    // An unreadable file leaves the info empty, and it still goes through the result queue, so its
    // callback and complete event come as usual.
    if (!root || !root->IsObject()) {
        return;
    }
    if (KXLayerJson::isJson1x(*root)) {
        KXLayerJson1x::parseJsonPreloadRoot(info, *root);
    } else {
        KXLayerJson2x::parseJsonPreloadRoot(info, *root);
    }
}

void KXLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* info) {
    const PreloadInfo& task = *info->preloadInfo;
    parseAtlasFile(task.atlasFile.c_str(), info);
    info->skeletons[task.jsonFile] = task.atlasFile;
}

// Takes as an image name a line that directly follows an empty one. For "\na.png\nsize: 4,4\n" the
// empty first line marks a.png, which is added with the atlas's folder in front, while the size
// line follows a non-empty line and is skipped.
void KXLayerJsonPreload::parseAtlasFile(const char* atlasFile, PreloadJsonResourceInfo* info) {
    std::string bytes = KXLayerJson::readJsonFileData(atlasFile);
    std::string folder = KXUtils::getFilePath(atlasFile);
    bool previousEmpty = false;
    bool first = true;
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        std::string line = bytes.substr(start, end - start);
        // Without this, an empty line in a file with CRLF endings would hold "\r" and not count as
        // empty.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!first && previousEmpty && !line.empty()) {
            info->addImage(folder + line);
        }
        previousEmpty = line.empty();
        first = false;
    }
}

// --- Results (engine thread)

void KXLayerJsonPreload::onCheckPreloadTimer(float) {
    // One result at a time: currentInfo and loadedImageCount serve a single batch, so further
    // results wait in the queue.
    if (loadingImages) {
        return;
    }
    std::unique_ptr<PreloadJsonResourceInfo> result;
    {
        std::lock_guard<std::mutex> lock(resultLock);
        if (resultQueue.empty()) {
            return;
        }
        result = std::move(resultQueue.front());
        resultQueue.pop_front();
    }
    // Must come before the result is moved away below and before taskCount drops: with one task
    // and one nested layout the count goes 1, 2, 1 and the timer keeps running.
    queueNestedLayouts(*result);
    if (result->skeletonsLoaded) {
        doCallback(std::move(result));
    } else {
        loadImages(std::move(result));
    }
    if (--taskCount == 0) {
        scheduler().unschedule(CHECK_TIMER_KEY, this);
    }
}

void KXLayerJsonPreload::queueNestedLayouts(PreloadJsonResourceInfo& info) {
    for (const std::string& file : info.layoutFiles) {
        const std::set<std::string>& nesting = info.preloadInfo->nesting;
        // The set holds only the chain of files leading here. A nesting B nesting A stops at the
        // second A, but a layout used by two siblings is queued once for each.
        if (nesting.count(file)) {
            pl::logPrint(pl::LOG_ERROR, TAG, "preload: layout %s nests itself; not queued again",
                         file.c_str());
            continue;
        }
        auto task = std::make_unique<PreloadInfo>();
        task->jsonFile = file;
        task->nesting = nesting;
        task->nesting.insert(file);
        announceStart(nullptr);
        asyncPreload(std::move(task));
    }
    // An info with skeletons comes through the check timer again after its second pass; cleared,
    // its nested layouts are not queued twice.
    info.layoutFiles.clear();
}

void KXLayerJsonPreload::loadImages(std::unique_ptr<PreloadJsonResourceInfo> info) {
    loadedImageCount = 0;
    loadingImages = true;
    currentInfo = std::move(info);
    if (currentInfo->images.empty()) {
        // With no images, this one call raises the count to 1, which is not below 0, and so
        // schedules the completion.
        onAsyncLoadImageCallback(nullptr);
        return;
    }
    imageGeneration = ++lastImageGeneration;
    // Captures the generation and not `this`, so an answer that arrives after a shutdown or for an
    // earlier batch finds no match and is ignored.
    auto current = [generation = imageGeneration] {
        return instance && instance->imageGeneration == generation ? instance : nullptr;
    };
    std::vector<std::string> images(currentInfo->images.begin(), currentInfo->images.end());
    for (const std::string& image : images) {
        pl::TextureCache::getInstance().addImageAsync(
            image,
            [current](pl::Texture2D* texture) {
                if (KXLayerJsonPreload* preload = current()) {
                    preload->onAsyncLoadImageCallback(texture);
                }
            },
            [current] {
                if (KXLayerJsonPreload* preload = current()) {
                    preload->onAsyncLoadImageFailCallback();
                }
            });
    }
}

void KXLayerJsonPreload::onAsyncLoadImageCallback(pl::Texture2D*) {
    if (!currentInfo) {
        return;
    }
    ++loadedImageCount;
    if (loadedImageCount < static_cast<int>(currentInfo->images.size())) {
        return;
    }
    // Runs once, on a later scheduler update, so completion never happens inside a texture
    // callback or within the loop of loadImages.
    scheduler().schedule([this](float dt) { onAsyncLoadImageAllCompleted(dt); }, this, 0, 0, 0,
                         false, ALL_LOADED_KEY);
}

void KXLayerJsonPreload::onAsyncLoadImageFailCallback() {
    // A failed image counts as answered; otherwise the batch would never reach its size and the
    // preloader would stay blocked.
    onAsyncLoadImageCallback(nullptr);
}

void KXLayerJsonPreload::onAsyncLoadImageAllCompleted(float) {
    // The batch is released before going on, so the check timer can take the next result while the
    // skeletons are built.
    std::unique_ptr<PreloadJsonResourceInfo> info = std::move(currentInfo);
    loadingImages = false;
    if (!info) {
        return;
    }
    if (info->skeletons.empty()) {
        doCallback(std::move(info));
        return;
    }
    auto secondPass = std::make_unique<PreloadInfo>();
    secondPass->resourceInfo = std::move(info);
    asyncPreload(std::move(secondPass));
}

void KXLayerJsonPreload::doCallback(std::unique_ptr<PreloadJsonResourceInfo> info) {
    // The reference stays valid to the end because this function owns the info. The callback still
    // sees this preload counted as unfinished, whereas listeners of the complete event do not.
    const PreloadInfo& task = *info->preloadInfo;
    if (task.callback) {
        task.callback(std::string(task.jsonFile), task.userData);
    }
    --unfinishedPreloads;
    dispatch(COMPLETE_EVENT, task.userData);
}
