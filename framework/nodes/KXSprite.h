#pragma once

#include "framework/nodes/KXProtectedNode.h"

#include "platform/render/Sprite.h"
#include "platform/render/TextureCache.h"

#include <cstdint>
#include <string>

namespace pl {
class SpriteFrame;
class Texture2D;
} // namespace pl

// The engine's sprite with the touch mixin. It remembers the file (or sprite-frame name) it
// shows, so it can start with the placeholder "base/none.png" and load its picture later, at
// once or through the texture cache's asynchronous load, drop it again, and swap to a selected
// or disabled variant by a file-name suffix. It has a protected node as a framework layer has.
//
// A load that fails leaves the sprite unloaded (the picture it showed stays) and logs, so a
// later load tries again. An asynchronous answer applies only while it is still the sprite's
// latest request and the sprite is still loaded; older answers are dropped. While a request
// runs the sprite holds a reference on itself. Engine thread.
class KXSprite : public KXProtectedNodeOwner<pl::Sprite> {
public:
    static const char* const PLACEHOLDER_FILE;

    static KXSprite* create();
    static KXSprite* create(const char* file, bool premultiplied);
    static KXSprite* spriteWithFile(const char* file) { return create(file, true); }
    static KXSprite* createWithSpriteFrame(pl::SpriteFrame* frame);
    static KXSprite* createWithSpriteFrameName(const char* name);
    // Empty, to be loaded later by the frame name set with `setSpriteFileName`.
    static KXSprite* createWithSpriteFrame();
    static KXSprite* createWithTexture(pl::Texture2D* texture, const char* file);
    // Shows the placeholder and remembers `file`; never null.
    static KXSprite* spriteWithoutLoad(const char* file);

    // Hands a constructed sprite to the release pool when `init(sprite)` succeeds; otherwise
    // destroys it and gives null.
    template <typename T, typename Init> static T* pooled(T* sprite, Init init) {
        if (!init(sprite)) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }

    int getKXInstanceType() const override { return KXSpriteType; }
    void visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
               std::uint32_t parentFlags) override;

    using pl::Sprite::initWithFile;
    bool initWithSpriteFrame(pl::SpriteFrame* frame) override;
    // The answer of an asynchronous load; `release` gives back the request's reference.
    virtual void asyncLoadCallback(pl::Texture2D* texture, bool release);
    virtual void asyncLoadFailCallback();
    // Shows the placeholder and marks the sprite unloaded.
    virtual void loadLazySpriteTexture();
    virtual bool initWithFile(const char* file, bool premultiplied);
    virtual bool initWithFile(const char* file, const pl::Rect& rect, bool premultiplied);
    virtual bool initWithSpriteFrameName(const char* name);
    // Loads the remembered file when the sprite is not loaded.
    void loadSpriteTexture(bool async) override;
    // Remembers `file` and loads it; with neither `async` nor `premultiplied` the colours are
    // decoded without premultiplying.
    virtual void loadSpriteTexture(const char* file, bool async, bool premultiplied);
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override;
    // Shows the placeholder again (anchor point, colour, opacity and flips kept) when loaded.
    void unloadSpriteTexture() override;
    pl::Size getContentScaleSize() override;
    pl::Rect getContentRectInWorld() override;
    pl::Rect getContentRectInNode() override;
    // The mixin's enabled state, then the disabled variant of the file when one is set.
    void setEnabled(bool enabled, bool recursive) override;
    KXBase* clone(bool withTouch, bool cloneOthers) override;

    const std::string& getSpriteFileName() const { return spriteFileName; }
    void setSpriteFileName(const char* file) { spriteFileName = file ? file : ""; }
    bool isSpriteLoaded() const { return spriteLoaded; }
    bool isFromSpriteFrame() const { return fromSpriteFrame; }

protected:
    KXSprite() = default;

    // Runs `init` with premultiplied alpha off around it when `premultiplied` is false.
    template <typename Init> static bool withPremultiplied(bool premultiplied, Init init);
    // Runs a re-initialisation that keeps anchor point, colour, opacity and flips.
    template <typename Init> bool keepingLook(Init init);
    void reloadSpriteFrame();
    void requestAsync();
    void markLoadFailed(const char* how);
    // The copy's texture, file facts, properties, colour, blend, flips and children.
    void copyInto(KXSprite* copy, bool withTouch, bool cloneOthers);

    std::string spriteFileName;
    bool spriteLoaded = true;
    bool fromSpriteFrame = false;
    // Counts load and unload requests; an asynchronous answer applies only to the latest.
    std::uint64_t loadRequest = 0;
};

template <typename Init> bool KXSprite::withPremultiplied(bool premultiplied, Init init) {
    if (premultiplied) {
        return init();
    }
    pl::TextureCache::setPremultipliedAlphaEnabled(false);
    bool done = init();
    pl::TextureCache::setPremultipliedAlphaEnabled(true);
    return done;
}
