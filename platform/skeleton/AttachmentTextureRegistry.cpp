/*
 * Supplies atlas pages with textures, preferring ones registered under the page's path over the
 * texture source. A page receives one reference along with its texture, whichever way it came, and
 * unloadPage gives that back.
 */
#include "platform/skeleton/AttachmentTextureRegistry.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/base/Ref.h"

namespace pl {

AttachmentTextureRegistry& AttachmentTextureRegistry::getInstance() {
    static AttachmentTextureRegistry instance;
    return instance;
}

namespace {
// Registered during static initialisation; the registry itself is first built when something calls
// getInstance.
const bool attachmentTexturesReset =
    ProcessReset::add(ProcessReset::CACHES, "attachment textures",
                      [] { AttachmentTextureRegistry::getInstance().clear(); });
} // namespace

void AttachmentTextureRegistry::add(const std::string& key, Ref* texture) {
    std::lock_guard<std::mutex> lock(mutex);
    textures.emplace(key, texture);
}

Ref* AttachmentTextureRegistry::find(const std::string& key) const {
    // The result carries no reference, unlike that of acquire.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = textures.find(key);
    return it == textures.end() ? nullptr : it->second;
}

void AttachmentTextureRegistry::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    textures.erase(key);
}

void AttachmentTextureRegistry::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    textures.clear();
}

Ref* AttachmentTextureRegistry::acquire(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = textures.find(key);
    // An entry registered with a null texture counts as missing, so loadPage goes on to the
    // source.
    if (it == textures.end() || !it->second) {
        return nullptr;
    }
    it->second->retain();
    return it->second;
}

bool PageTextureLoader::loadPage(AtlasPage& page) {
    Ref* texture = AttachmentTextureRegistry::getInstance().acquire(page.path);
    if (!texture && source) {
        texture = source(page.path);
    }
    if (!texture) {
        logPrint(LOG_WARN, "pl.skeleton", "atlas: no texture for page %s", page.path.c_str());
        return false;
    }
    page.texture = texture;
    // One missing dimension replaces both: a page of 512 by 0 takes width and height from the
    // texture.
    if ((page.width <= 0 || page.height <= 0) && sizeOf) {
        Size size = sizeOf(texture);
        page.width = int(size.width);
        page.height = int(size.height);
    }
    return true;
}

void PageTextureLoader::unloadPage(AtlasPage& page) {
    releaseAndClear(page.texture);
}

} // namespace pl
