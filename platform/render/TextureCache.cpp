/*
 * Maps keys to textures and loads missing ones, either at once on the GL thread or through a
 * worker. An asynchronous request leaves its callbacks in `pending`, and its id travels with the
 * file through `requests`, the worker, `decoded` and `arrived` until a poll on the engine thread
 * delivers it. `mutex` guards the texture map and `queueMutex` what the worker shares; the
 * remaining request state has no lock and belongs to the engine thread. Neither mutex is
 * recursive, so a method holding one must not call another that takes it.
 */
#include "platform/render/TextureCache.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "platform/render/GLContext.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <atomic>

namespace pl {

namespace {

const char* const TAG = "pl.render";

std::mutex premultiplySwitchLock;
std::atomic<bool> premultiplyOn{true};
// A thread stores only its own id here or clears it while holding the lock, so comparing with
// one's own id is reliable without the lock.
std::atomic<std::thread::id> premultiplySwitchOwner{};

} // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

namespace {
const bool textureLoadsReset = ProcessReset::add(
    ProcessReset::WORKERS, "texture loads", [] { TextureCache::getInstance().cancelAsyncLoads(); });
const bool texturesReset = ProcessReset::add(
    ProcessReset::CACHES, "textures", [] { TextureCache::getInstance().removeAllTextures(); });
} // namespace

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep. The worker finishes a decode already begun, then leaves without taking
        // further requests.
        stopping = true;
    }
    queueChanged.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
    // After the join nothing else adds results, so the lists are emptied without the lock.
    for (Decoded& result : decoded) {
        releaseAndClear(result.image);
    }
    for (Arrived& entry : arrived) {
        releaseAndClear(entry.result.image);
    }
    removeAllTextures();
}

void TextureCache::setPremultipliedAlphaEnabled(bool on) {
    std::thread::id self = std::this_thread::get_id();
    if (!on) {
        if (premultiplySwitchOwner.load() == self) {
            logPrint(LOG_ERROR, TAG, "premultiplied alpha is already off on this thread");
            return;
        }
        premultiplySwitchLock.lock();
        premultiplySwitchOwner = self;
        premultiplyOn = false;
        return;
    }
    if (premultiplySwitchOwner.load() != self) {
        return;
    }
    // Flag and owner are restored before the unlock; done later, these writes could overwrite
    // those of a thread that was waiting to switch off.
    premultiplyOn = true;
    premultiplySwitchOwner = std::thread::id();
    premultiplySwitchLock.unlock();
}

bool TextureCache::isPremultipliedAlphaEnabled() {
    return premultiplyOn;
}

// The key is tried as it stands first, since an image may be stored under a key that names no
// file. The lock is dropped before the path search, so callers take it again and must look the
// result up anew.
std::string TextureCache::resolveKey(const std::string& key) const {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (textures.count(key)) {
            return key;
        }
    }
    return FileUtils::getInstance().fullPathForFilename(key);
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    std::string resolved = resolveKey(key);
    std::lock_guard<std::mutex> lock(mutex);
    auto found = textures.find(resolved);
    return found == textures.end() ? nullptr : found->second;
}

// Takes over the creator's reference without retaining; the pointer returned is borrowed from the
// cache.
Texture2D* TextureCache::insert(const std::string& key, Texture2D* texture) {
    std::lock_guard<std::mutex> lock(mutex);
    Texture2D*& slot = textures[key];
    if (slot != texture) {
        releaseAndClear(slot);
        slot = texture;
    }
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
    if (fullPath.empty()) {
        logPrint(LOG_ERROR, TAG, "no texture: file \"%s\" not found", file.c_str());
        return nullptr;
    }
    // Stands before the thread check because a hit needs no GL call.
    if (Texture2D* cached = getTextureForKey(fullPath)) {
        return cached;
    }
    if (!GLContext::isGLThread()) {
        logPrint(LOG_ERROR, TAG, "no texture for \"%s\": not cached and off the GL thread",
                 file.c_str());
        return nullptr;
    }
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath, premultiplyOn)) {
        texture = addImage(image, fullPath);
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    if (!image || key.empty()) {
        logPrint(LOG_ERROR, TAG, "no texture: missing image or key");
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        // A failed upload ends before insert, so a texture already under the key stays.
        texture->release();
        return nullptr;
    }
    return insert(key, texture);
}

void TextureCache::removeTexture(Texture2D* texture) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = textures.begin(); it != textures.end(); ++it) {
        // The pointer is only compared until it matches, so null or a texture not held here
        // changes nothing. One match is enough: each texture made by addImage goes under a single
        // key.
        if (it->second == texture) {
            texture->release();
            textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    std::string resolved = resolveKey(key);
    std::lock_guard<std::mutex> lock(mutex);
    auto found = textures.find(resolved);
    if (found != textures.end()) {
        found->second->release();
        textures.erase(found);
    }
}

void TextureCache::removeAllTextures() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : textures) {
        entry.second->release();
    }
    textures.clear();
}

void TextureCache::removeUnusedTextures() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = textures.begin(); it != textures.end();) {
        // Counts references, not pointers: a texture that someone looked up but did not retain is
        // dropped here too.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextureCache::holds(const Texture2D* texture) const {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(textures.begin(), textures.end(),
                       [texture](const auto& entry) { return entry.second == texture; });
}

std::size_t TextureCache::getTextureCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return textures.size();
}

namespace {
std::size_t bytesOf(const Texture2D* texture) {
    return std::size_t(texture->getPixelsWide()) * std::size_t(texture->getPixelsHigh()) * 4;
}
} // namespace

std::size_t TextureCache::getTotalBytes() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t bytes = 0;
    for (const auto& entry : textures) {
        bytes += bytesOf(entry.second);
    }
    return bytes;
}

std::size_t TextureCache::getUnusedBytes() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t bytes = 0;
    for (const auto& entry : textures) {
        if (entry.second->getReferenceCount() == 1) {
            bytes += bytesOf(entry.second);
        }
    }
    return bytes;
}

void TextureCache::addImageAsync(const std::string& file, Loaded onLoaded, Failed onFailed) {
    if (!polling) {
        Director::getInstance().getScheduler()->scheduleSystemUpdate(
            this, [this](float) { pollDeliveries(); });
        polling = true;
    }
    std::uint64_t id = nextRequestId++;
    // Recorded before the file is looked for, so that a missing file also finds its callbacks on
    // delivery.
    pending.push_back({id, std::move(onLoaded), std::move(onFailed)});
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
    if (fullPath.empty()) {
        logPrint(LOG_ERROR, TAG, "no texture: file \"%s\" not found", file.c_str());
    }
    if (fullPath.empty() || getTextureForKey(fullPath)) {
        // Nothing to decode: the entry starts unseen, so one poll marks it and the next delivers
        // it. A missing file travels with an empty path and no image, which ends in onFailed.
        arrived.push_back({{id, fullPath, nullptr}, false});
        return;
    }
    startWorker();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        requests.push_back({id, fullPath});
        // Raised under the same lock as the push, so a waiter cannot see a queued request that is
        // not counted.
        ++decodesInFlight;
    }
    // The worker and waitForAsyncDecodes sleep on the same condition variable; waking just one
    // could wake the wrong one.
    queueChanged.notify_all();
}

void TextureCache::startWorker() {
    if (!worker.joinable()) {
        worker = std::thread([this] { workerLoop(); });
    }
}

void TextureCache::workerLoop() {
    std::unique_lock<std::mutex> lock(queueMutex);
    for (;;) {
        queueChanged.wait(lock, [this] { return stopping || !requests.empty(); });
        if (stopping) {
            return;
        }
        Request request = std::move(requests.front());
        requests.pop_front();
        // Decoding runs unlocked, so the engine thread can queue and poll meanwhile.
        lock.unlock();
        auto* image = new Image();
        if (!image->initWithImageFile(request.fullPath, true)) {
            releaseAndClear(image);
        }
        lock.lock();
        // A failed decode is passed on as well, with a null image, so that its request gets an
        // answer. The push comes before the count drops, both under the lock: whoever sees zero
        // finds every result in `decoded`.
        decoded.push_back({request.id, std::move(request.fullPath), image});
        --decodesInFlight;
        queueChanged.notify_all();
    }
}

void TextureCache::waitForAsyncDecodes() {
    std::unique_lock<std::mutex> lock(queueMutex);
    queueChanged.wait(lock, [this] { return decodesInFlight == 0; });
}

void TextureCache::cancelAsyncLoads() {
    // Waiting comes first; otherwise the worker could add a result after the lists were cleared,
    // and a later poll would still make a texture of it.
    waitForAsyncDecodes();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        for (Decoded& result : decoded) {
            releaseAndClear(result.image);
        }
        decoded.clear();
    }
    for (Arrived& entry : arrived) {
        releaseAndClear(entry.result.image);
    }
    arrived.clear();
    pending.clear();
}

// Runs once per tick. A result first seen by one poll is delivered by the next, so every
// callback comes on a later tick than its request, wherever in a tick the request was made.
void TextureCache::pollDeliveries() {
    // Due entries move to a list of their own because a callback may request or cancel loads,
    // which changes `arrived`.
    std::vector<Arrived> due;
    for (auto it = arrived.begin(); it != arrived.end();) {
        if (it->seen) {
            due.push_back(std::move(*it));
            it = arrived.erase(it);
        } else {
            // A cached file asked for before the poll of tick 5 is marked in tick 5 and delivered
            // in tick 6; asked for after that poll, it is marked in 6 and delivered in 7.
            it->seen = true;
            ++it;
        }
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        for (Decoded& result : decoded) {
            // Enters as seen because this poll is its first sight; the loop above has already run,
            // so it waits for the next one.
            arrived.push_back({std::move(result), true});
        }
        decoded.clear();
    }
    // Runs with `queueMutex` free, so a callback may call addImageAsync without deadlock.
    for (Arrived& entry : due) {
        deliver(entry.result);
    }
}

void TextureCache::deliver(const Decoded& result) {
    Pending request{};
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->id == result.id) {
            // Moved out and erased before the callback runs, since the callback may add to
            // `pending`. If an earlier callback in this poll cancelled the loads, no record is
            // found, both functions stay empty and nothing is called.
            request = std::move(*it);
            pending.erase(it);
            break;
        }
    }
    Texture2D* texture = textureFromDecoded(result);
    if (texture && request.onLoaded) {
        request.onLoaded(texture);
    } else if (!texture && request.onFailed) {
        request.onFailed();
    }
}

Texture2D* TextureCache::textureFromDecoded(const Decoded& result) {
    Image* image = result.image;
    // Looks again because the file may have been cached since the request: of two requests for one
    // new file, both decode, the first delivered uploads, and the second gets that texture and
    // drops its image.
    Texture2D* texture = result.fullPath.empty() ? nullptr : getTextureForKey(result.fullPath);
    if (!texture && image) {
        texture = addImage(image, result.fullPath);
    }
    // The image's ownership ends here whatever the outcome. Only the local pointer is cleared, not
    // the one in `result`, so a result must be delivered once only.
    releaseAndClear(image);
    return texture;
}

} // namespace pl
