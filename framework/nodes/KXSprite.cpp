/*
 * Switches a sprite between a placeholder and the picture named by spriteFileName. Later loads
 * meet in loadSpriteTexture(bool), guarded by spriteLoaded: it looks up a sprite frame, or gets a
 * texture from the cache at once or by a callback, and asyncLoadCallback puts that texture in.
 * loadRequest ties a late answer to the request that is still current. Suffix swaps and the
 * disabled state work out another name and load it by the same path.
 */
#include "framework/nodes/KXSprite.h"

#include "framework/utils/KXUtils.h"

#include "platform/base/Log.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"

#include <cstring>

namespace {

const char* const kTag = "KXUtils";

// A separator starting with '|' marks a swap of the whole name: the suffix is then a complete file
// name, and removing it goes back to normalFileName.
bool isWholeFileSeparator(const char* separator) {
    return separator && separator[0] == '|';
}

} // namespace

const char* const KXSprite::PLACEHOLDER_FILE = "base/none.png";

// --- Creation

KXSprite* KXSprite::create() {
    return pooled<KXSprite>(new KXSprite(), [](KXSprite* s) { return s->init(); });
}

KXSprite* KXSprite::create(const char* file, bool premultiplied) {
    return pooled<KXSprite>(new KXSprite(),
                            [&](KXSprite* s) { return s->initWithFile(file, premultiplied); });
}

KXSprite* KXSprite::createWithSpriteFrame(pl::SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    return pooled<KXSprite>(new KXSprite(),
                            [&](KXSprite* s) { return s->initWithSpriteFrame(frame); });
}

KXSprite* KXSprite::createWithSpriteFrameName(const char* name) {
    pl::SpriteFrame* frame =
        name ? pl::SpriteFrameCache::getInstance().getSpriteFrameByName(name) : nullptr;
    KXSprite* sprite = createWithSpriteFrame(frame);
    if (sprite) {
        sprite->spriteFileName = name;
    }
    return sprite;
}

KXSprite* KXSprite::createWithSpriteFrame() {
    KXSprite* sprite = create();
    if (sprite) {
        // With this flag set, a later load looks the name up as a sprite frame, not as a file.
        sprite->fromSpriteFrame = true;
    }
    return sprite;
}

KXSprite* KXSprite::createWithTexture(pl::Texture2D* texture, const char* file) {
    KXSprite* sprite =
        pooled<KXSprite>(new KXSprite(), [&](KXSprite* s) { return s->initWithTexture(texture); });
    if (sprite && file) {
        sprite->spriteFileName = file;
    }
    return sprite;
}

KXSprite* KXSprite::spriteWithoutLoad(const char* file) {
    auto* sprite = new KXSprite();
    // The placeholder's result is not checked, so unlike the creators that use pooled() this one
    // has no null case.
    sprite->loadLazySpriteTexture();
    sprite->setSpriteFileName(file);
    sprite->autorelease();
    return sprite;
}

// --- Initialisation

bool KXSprite::initWithFile(const char* file, bool premultiplied) {
    spriteLoaded = true;
    setSpriteFileName(file);
    // A null file fails here before the premultiply setting is touched, though the name has been
    // emptied already.
    return file && withPremultiplied(premultiplied, [&] { return pl::Sprite::initWithFile(file); });
}

bool KXSprite::initWithFile(const char* file, const pl::Rect& rect, bool premultiplied) {
    spriteLoaded = true;
    setSpriteFileName(file);
    return file &&
           withPremultiplied(premultiplied, [&] { return pl::Sprite::initWithFile(file, rect); });
}

bool KXSprite::initWithSpriteFrameName(const char* name) {
    setSpriteFileName(name);
    pl::SpriteFrame* frame =
        name ? pl::SpriteFrameCache::getInstance().getSpriteFrameByName(name) : nullptr;
    return initWithSpriteFrame(frame);
}

bool KXSprite::initWithSpriteFrame(pl::SpriteFrame* frame) {
    spriteLoaded = true;
    fromSpriteFrame = true;
    return pl::Sprite::initWithSpriteFrame(frame);
}

void KXSprite::loadLazySpriteTexture() {
    // The engine's own initWithFile is called directly, so spriteFileName still names the real
    // picture for the next load.
    pl::Sprite::initWithFile(PLACEHOLDER_FILE);
    spriteLoaded = false;
}

// --- Loading

template <typename Init> bool KXSprite::keepingLook(Init init) {
    // Initialising again may reset these values, so they are read first and put back afterwards,
    // whether or not `init` succeeded.
    pl::Vec2 anchor = getAnchorPoint();
    std::uint8_t opacity = getOpacity();
    pl::Color3B color = getColor();
    bool flipX = flippedX;
    bool flipY = flippedY;
    bool done = init();
    setAnchorPoint(anchor);
    setOpacity(opacity);
    setColor(color);
    setFlippedX(flipX);
    setFlippedY(flipY);
    return done;
}

void KXSprite::reloadSpriteFrame() {
    // initWithSpriteFrame sets spriteLoaded before the engine's result is known, so a failure has
    // to clear it again.
    if (!keepingLook([this] { return initWithSpriteFrameName(spriteFileName.c_str()); })) {
        markLoadFailed("no sprite frame");
    }
}

void KXSprite::markLoadFailed(const char* how) {
    spriteLoaded = false;
    pl::logPrint(pl::LOG_WARN, kTag, "KXSprite: %s \"%s\", not loaded", how,
                 spriteFileName.c_str());
}

void KXSprite::requestAsync() {
    // The callbacks hold a bare `this`, so the sprite keeps itself alive until the answer comes.
    // Each way through them gives this reference back exactly once.
    retain();
    std::uint64_t request = loadRequest;
    pl::TextureCache::getInstance().addImageAsync(
        spriteFileName,
        [this, request](pl::Texture2D* texture) {
            // Load, unload and load again take loadRequest from 0 to 1, 2 and 3, so the answer to
            // request 1 is dropped. The flag also catches a direct loadLazySpriteTexture call,
            // which clears it without moving the counter.
            if (request == loadRequest && spriteLoaded) {
                asyncLoadCallback(texture, true);
            } else {
                release();
            }
        },
        [this, request] {
            if (request == loadRequest && spriteLoaded) {
                asyncLoadFailCallback();
            } else {
                release();
            }
        });
}

void KXSprite::loadSpriteTexture(bool async) {
    if (spriteLoaded) {
        return;
    }
    ++loadRequest;
    // Set before the picture is there: another plain load during an asynchronous request then
    // returns early instead of asking twice. markLoadFailed takes it back on failure.
    spriteLoaded = true;
    if (fromSpriteFrame) {
        reloadSpriteFrame();
    } else if (async) {
        requestAsync();
    } else {
        pl::Texture2D* texture = pl::TextureCache::getInstance().addImage(spriteFileName);
        if (texture) {
            // No reference was taken on this path, so none may be released.
            asyncLoadCallback(texture, false);
        } else {
            markLoadFailed("cannot load");
        }
    }
}

void KXSprite::loadSpriteTexture(const char* file, bool async, bool premultiplied) {
    setSpriteFileName(file);
    // Clearing the flag gets past the guard in loadSpriteTexture(bool), even when `file` is the
    // name already shown.
    spriteLoaded = false;
    // withPremultiplied restores the setting as soon as the call returns, so it is used only for
    // the synchronous load; with `async` set, a false `premultiplied` has no effect.
    if (async || premultiplied) {
        loadSpriteTexture(async);
        return;
    }
    withPremultiplied(false, [this] {
        loadSpriteTexture(false);
        return true;
    });
}

void KXSprite::asyncLoadCallback(pl::Texture2D* texture, bool release) {
    if (texture) {
        keepingLook([this, texture] { return initWithTexture(texture); });
    }
    if (release) {
        // Comes last, because it may drop the final reference and destroy the sprite. The
        // parameter hides the method's name, hence `this->`.
        this->release();
    }
}

void KXSprite::asyncLoadFailCallback() {
    // Writes members, so it must run before the release.
    markLoadFailed("cannot load");
    release();
}

void KXSprite::unloadSpriteTexture() {
    if (!spriteLoaded) {
        return;
    }
    // Makes a running request outdated, so its late answer cannot replace the placeholder.
    ++loadRequest;
    // The flips too, so that a sprite loaded again shows the way it did.
    keepingLook([this] {
        loadLazySpriteTexture();
        return true;
    });
}

// --- Suffix swaps and the disabled state

void KXSprite::loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) {
    if (isWholeFileSeparator(separator)) {
        loadSpriteTexture(suffix, async, true);
        return;
    }
    if (spriteFileName.empty() || !separator || !suffix) {
        return;
    }
    std::string name = KXUtils::addFileSuffix(spriteFileName.c_str(), separator, suffix);
    // An unchanged name means there is nothing to swap, and skipping it avoids a needless reload.
    if (name != spriteFileName) {
        loadSpriteTexture(name.c_str(), async, true);
    }
}

void KXSprite::loadSpriteTextureRemoveSuffix(const char* separator, bool async) {
    if (isWholeFileSeparator(separator)) {
        // The current name holds no trace of the one it replaced, so the way back is
        // normalFileName.
        loadSpriteTexture(normalFileName.c_str(), async, true);
        return;
    }
    if (spriteFileName.empty() || !separator) {
        return;
    }
    std::string name = KXUtils::removeFileSuffix(spriteFileName.c_str(), separator);
    if (name != spriteFileName) {
        loadSpriteTexture(name.c_str(), async, true);
    }
}

void KXSprite::setEnabled(bool on, bool recursive) {
    KXBase::setEnabled(on, recursive);
    // Without a separator there is no disabled variant, and only the mixin's state changes.
    if (!disabledSeparator) {
        return;
    }
    if (on) {
        // Both swaps load synchronously, so the picture is settled before this returns. A '|'
        // separator reloads on each call, even when the state stays the same.
        loadSpriteTextureRemoveSuffix(disabledSeparator, false);
    } else {
        loadSpriteTextureAddSuffix(disabledSeparator, disabledSuffix.c_str(), false);
    }
}

// --- Rectangles and drawing

pl::Rect KXSprite::getContentRectInNode() {
    return pl::Rect(pl::Vec2::ZERO, contentSize);
}

pl::Rect KXSprite::getContentRectInWorld() {
    return getNodeToWorldTransform().transformRect(getContentRectInNode());
}

pl::Size KXSprite::getContentScaleSize() {
    return pl::Size(contentSize.width * scaleX, contentSize.height * scaleX);
}

void KXSprite::visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
                     std::uint32_t parentFlags) {
    visitProtectedNode(renderer, parentTransform, parentFlags);
}

// --- Cloning

void KXSprite::copyInto(KXSprite* copy, bool withTouch, bool cloneOthers) {
    // The texture goes in first, since initialising could reset the look and properties copied
    // below.
    if (texture) {
        copy->initWithTexture(texture);
    }
    copy->spriteFileName = spriteFileName;
    copy->fromSpriteFrame = fromSpriteFrame;
    // A copy of an unloaded sprite is unloaded too, and can load the picture later from the copied
    // name.
    copy->spriteLoaded = spriteLoaded;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(flippedX);
    copy->setFlippedY(flippedY);
    cloneProtectedChildrenInto(copy, withTouch, cloneOthers);
    cloneSubNodes(this, copy, withTouch, cloneOthers);
}

KXBase* KXSprite::clone(bool withTouch, bool cloneOthers) {
    // Makes a plain KXSprite; a subclass that needs its own type has to override this and can fill
    // its copy with copyInto.
    KXSprite* copy = create();
    if (!copy) {
        return nullptr;
    }
    copyInto(copy, withTouch, cloneOthers);
    return copy;
}
