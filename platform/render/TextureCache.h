#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pl {

class Image;
class Texture2D;

// The textures of the game by key: the full path of the file they came from, or the key an
// image was added under. The cache holds one reference to each texture.
//
// Threads: lookups (`getTextureForKey`, and `addImage` of a file already cached) are safe from
// any thread. Creating a texture needs the GL thread: `addImage` of a new file elsewhere gives
// null and a log line. Asynchronous loads decode on a worker and upload on the GL thread; their
// callbacks come on the engine thread on a later tick than the request, also for a file that is
// cached already, one callback per request.
class TextureCache {
public:
    using Loaded = std::function<void(Texture2D*)>;
    using Failed = std::function<void()>;

    static TextureCache& getInstance();
    ~TextureCache();

    // Loads a file found through the search paths, premultiplied unless the switch below is off.
    // A file already cached gives the cached texture whatever the switch says. Null and a log
    // line when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& file);
    // A texture of the image under `key`; an existing texture under that key is replaced.
    Texture2D* addImage(const Image* image, const std::string& key);
    // Asynchronous load, always premultiplied. Engine thread.
    void addImageAsync(const std::string& file, Loaded onLoaded, Failed onFailed = nullptr);

    // By key, or by the full path the name resolves to; null when absent.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture whose only reference is the cache's.
    void removeUnusedTextures();
    std::size_t getTextureCount() const;
    // The pixel bytes of every cached texture (four a texel), what they take in GL memory.
    std::size_t getTotalBytes() const;
    // The part of it that only the cache holds: what the next `removeUnusedTextures` frees.
    std::size_t getUnusedBytes() const;
    // Whether the cache holds a reference to this texture under some key.
    bool holds(const Texture2D* texture) const;
    // Blocks until the worker has decoded every request made so far; for tests and shutdown.
    void waitForAsyncDecodes();
    // Forgets every asynchronous request still waiting for its callback, so that none comes
    // later; what was decoded is dropped. For a reset of the engine and tests.
    void cancelAsyncLoads();

    // The premultiplied-alpha switch of synchronous loads. Off takes a process-wide lock and
    // clears the flag; on sets the flag and releases the lock, so another thread that switches
    // it off waits until then. Switching off twice on one thread is refused with a log line
    // instead of deadlocking; switching on without off does nothing.
    static void setPremultipliedAlphaEnabled(bool on);
    static bool isPremultipliedAlphaEnabled();

private:
    struct Request {
        std::uint64_t id;
        std::string fullPath;
    };
    struct Decoded {
        std::uint64_t id;
        std::string fullPath;
        Image* image; // owned; null when decoding failed
    };
    struct Pending {
        std::uint64_t id;
        Loaded onLoaded;
        Failed onFailed;
    };
    struct Arrived {
        Decoded result;
        bool seen;
    };

    TextureCache() = default;
    std::string resolveKey(const std::string& key) const;
    Texture2D* insert(const std::string& key, Texture2D* texture);
    void startWorker();
    void workerLoop();
    void pollDeliveries();
    void deliver(const Decoded& result);
    Texture2D* textureFromDecoded(const Decoded& result);

    mutable std::mutex mutex;
    std::map<std::string, Texture2D*> textures;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Request> requests;
    std::vector<Decoded> decoded;
    std::size_t decodesInFlight = 0;
    bool stopping = false;
    std::thread worker;

    // Engine thread only.
    std::uint64_t nextRequestId = 1;
    std::vector<Pending> pending;
    std::vector<Arrived> arrived;
    bool polling = false;
};

} // namespace pl
