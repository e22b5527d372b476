#pragma once

#include "platform/base/Geometry.h"
#include "platform/skeleton/Atlas.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace pl {

class Ref;

// The process-wide map from a key text to a texture that atlas pages take instead of loading
// the file of that name. It holds no reference on the textures. Safe from any thread.
class AttachmentTextureRegistry {
public:
    static AttachmentTextureRegistry& getInstance();

    // Enters the pair unless the key is present already.
    void add(const std::string& key, Ref* texture);
    Ref* find(const std::string& key) const;
    void remove(const std::string& key);
    void clear();
    // The registered texture retained once for the caller, or null; under the registry's lock,
    // so a concurrent remove cannot slip between lookup and retain.
    Ref* acquire(const std::string& key) const;

private:
    AttachmentTextureRegistry() = default;
    mutable std::mutex mutex;
    std::map<std::string, Ref*> textures;
};

// The page loader atlases use: the registry's texture under the page's path first, else the
// texture source's. The render layer gives the source (for instance its texture cache, which on
// a worker thread must only hand out textures it already has) and the way to read a texture's
// pixel size, used for pages whose atlas text gives none.
class PageTextureLoader : public AtlasTextureLoader {
public:
    // Returns the texture with one reference for the page, or null.
    using Source = std::function<Ref*(const std::string& path)>;
    using SizeOf = std::function<Size(Ref* texture)>;

    PageTextureLoader(Source source, SizeOf sizeOf)
        : source(std::move(source)), sizeOf(std::move(sizeOf)) {}
    bool loadPage(AtlasPage& page) override;
    void unloadPage(AtlasPage& page) override;

private:
    Source source;
    SizeOf sizeOf;
};

} // namespace pl
