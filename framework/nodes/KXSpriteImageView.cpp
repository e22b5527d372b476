/*
 * Shows a picture through a nine-slice child and keeps that child in step with the view's size,
 * caps and grey state. init builds the child first; a load then fills it through loadIntoScale9,
 * and loadTextureAfter marks the view loaded and settles its size. The stretching switch and the
 * caps are stored in the view as well as passed on, because initScale9Sprite can replace the
 * child. keptContentSize records the requested size and, with its flag on, outlasts a change of
 * picture.
 */
#include "framework/nodes/KXSpriteImageView.h"

KXSpriteImageView* KXSpriteImageView::create() {
    return pooled<KXSpriteImageView>(new KXSpriteImageView(), [](auto* v) { return v->init(); });
}

KXSpriteImageView* KXSpriteImageView::create(const char* file, bool premultiplied) {
    return pooled<KXSpriteImageView>(new KXSpriteImageView(),
                                     [&](auto* v) { return v->initWithFile(file, premultiplied); });
}

bool KXSpriteImageView::init() {
    if (!KXSprite::init()) {
        return false;
    }
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// May run again on a view that already has a nine-slice, as when clone calls initWithFile on an
// initialised copy; the old child leaves first, so two pictures do not overlap.
void KXSpriteImageView::initScale9Sprite() {
    if (scale9Sprite) {
        scale9Sprite->removeFromParent();
    }
    scale9Sprite = pl::Scale9Sprite::create();
    scale9Sprite->setAnchorPoint(pl::Vec2::ZERO);
    scale9Sprite->setScale9Enabled(scale9Enabled);
    scale9Sprite->setCapInsets(capInsets);
    scale9Sprite->setCascadeColorEnabled(true);
    scale9Sprite->setCascadeOpacityEnabled(true);
    getProtectedNode()->addChild(scale9Sprite);
}

bool KXSpriteImageView::loadIntoScale9(const char* file, const pl::Rect* rect, bool premultiplied) {
    return file && withPremultiplied(premultiplied, [&] {
               return rect ? scale9Sprite->initWithFile(file, *rect, capInsets)
                           : scale9Sprite->initWithFile(file, capInsets);
           });
}

bool KXSpriteImageView::initWithFileRect(const char* file, const pl::Rect* rect,
                                         bool premultiplied) {
    if (!init() || !loadIntoScale9(file, rect, premultiplied)) {
        return false;
    }
    return loadTextureAfter(file);
}

bool KXSpriteImageView::initWithFile(const char* file, bool premultiplied) {
    return initWithFileRect(file, nullptr, premultiplied);
}

bool KXSpriteImageView::initWithFile(const char* file, const pl::Rect& rect, bool premultiplied) {
    return initWithFileRect(file, &rect, premultiplied);
}

bool KXSpriteImageView::loadTextureAfter(const char* file) {
    spriteLoaded = true;
    setSpriteFileName(file);
    if (!keepContentSizeFlag || keptContentSize == pl::Size::ZERO) {
        // Calls the base version because this class's setContentSize would record the picture's
        // size as the kept one, and with the flag on the next picture could not bring its own.
        pl::Node::setContentSize(scale9Sprite->getContentSize());
    } else {
        setContentSize(keptContentSize);
    }
    scale9Sprite->setColor(pl::Color3B::WHITE);
    scale9Sprite->setOpacity(255);
    return true;
}

void KXSpriteImageView::loadSpriteTexture(bool) {
    if (spriteLoaded) {
        return;
    }
    ++loadRequest;
    initScale9Sprite();
    // A copy, because loadTextureAfter hands the name to setSpriteFileName, and the pointer should
    // not lead into the member the name came from.
    std::string file = spriteFileName;
    if (loadIntoScale9(file.c_str(), nullptr, true)) {
        loadTextureAfter(file.c_str());
    } else {
        markLoadFailed("cannot load");
    }
}

void KXSpriteImageView::loadLazySpriteTexture() {
    if (!scale9Sprite) {
        initScale9Sprite();
    }
    loadIntoScale9(PLACEHOLDER_FILE, nullptr, true);
    pl::Node::setContentSize(scale9Sprite->getContentSize());
    // Left unloaded, so a later loadSpriteTexture does not return early and replaces the
    // placeholder with the file.
    spriteLoaded = false;
}

void KXSpriteImageView::asyncLoadCallback(pl::Texture2D*, bool release) {
    if (release) {
        this->release();
    }
}

// --- Size and stretching

void KXSpriteImageView::setContentSize(const pl::Size& size) {
    // With the flag on, the first non-zero size sticks: 100 x 50 is stored, and a later 200 x 80
    // changes neither the stored size nor the node. With it off, each call stores its size, ready
    // for the flag.
    if (!keepContentSizeFlag || keptContentSize == pl::Size::ZERO) {
        keptContentSize = size;
        pl::Node::setContentSize(size);
    }
    refreshScale9Sprite();
}

void KXSpriteImageView::refreshScale9Sprite() {
    if (!scale9Sprite) {
        return;
    }
    if (scale9Enabled) {
        // The nine-slice does the stretching itself here, so a scale left over from whole-picture
        // mode goes back to 1.
        scale9Sprite->setScale(1);
        scale9Sprite->setContentSize(contentSize);
        return;
    }
    pl::Size picture = scale9Sprite->getOriginalSize();
    scale9Sprite->setContentSize(picture);
    // Per axis, so a picture without width or height never divides by zero.
    if (picture.width != 0) {
        // A 50 x 20 picture in a 100 x 60 view is scaled by 2 across and by 3 up.
        scale9Sprite->setScaleX(contentSize.width / picture.width);
    }
    if (picture.height != 0) {
        scale9Sprite->setScaleY(contentSize.height / picture.height);
    }
}

void KXSpriteImageView::setScale9Enabled(bool on) {
    scale9Enabled = on;
    if (scale9Sprite) {
        scale9Sprite->setScale9Enabled(on);
    }
    refreshScale9Sprite();
}

void KXSpriteImageView::setCapInsets(const pl::Rect& insets) {
    capInsets = insets;
    if (scale9Sprite) {
        scale9Sprite->setCapInsets(insets);
    }
}

void KXSpriteImageView::setBlendFunc(const pl::BlendFunc& blend) {
    if (scale9Sprite) {
        scale9Sprite->setBlendFunc(blend);
    }
}

void KXSpriteImageView::setGrayEnabled(bool gray, bool recursive) {
    if (scale9Sprite) {
        scale9Sprite->setState(gray ? pl::Scale9Sprite::State::GRAY
                                    : pl::Scale9Sprite::State::NORMAL);
    }
    KXSprite::setGrayEnabled(gray, recursive);
}

// --- Cloning

KXBase* KXSpriteImageView::clone(bool withTouch, bool cloneOthers) {
    KXSpriteImageView* copy = create();
    if (!copy) {
        return nullptr;
    }
    if (!spriteFileName.empty() && spriteLoaded) {
        copy->initWithFile(spriteFileName.c_str(), true);
        copy->setContentSize(keptContentSize);
    } else if (!spriteFileName.empty()) {
        // Not loaded here: the copy shows the placeholder too and loads the file when asked.
        copy->loadLazySpriteTexture();
        // The placeholder load does not touch this name, so loadSpriteTexture on the copy finds
        // the real file here.
        copy->spriteFileName = spriteFileName;
    }
    copy->keptContentSize = keptContentSize;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(scale9Sprite->getBlendFunc());
    // Copied after the sizes: with the flag on and a kept size stored, setContentSize would leave
    // the copy's size alone.
    copy->keepContentSizeFlag = keepContentSizeFlag;
    copy->setCapInsets(capInsets);
    copy->setScale9Enabled(scale9Enabled);
    cloneSubNodes(this, copy, withTouch, cloneOthers);
    return copy;
}
