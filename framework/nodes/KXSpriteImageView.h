#pragma once

#include "framework/nodes/KXSprite.h"

#include "platform/render/Scale9Sprite.h"

// A framework sprite that shows its picture through a nine-slice sprite in its protected node:
// cap insets, nine-slice stretching on or off (off stretches the picture as a whole), and an
// optional content size that stays fixed whatever picture is loaded. Loads are always
// immediate. Engine thread.
class KXSpriteImageView : public KXSprite {
public:
    static KXSpriteImageView* create();
    // Null when the picture cannot be loaded.
    static KXSpriteImageView* create(const char* file, bool premultiplied);

    bool init() override;
    // Replaces the nine-slice with a new empty one carrying the view's settings.
    void initScale9Sprite();
    using KXSprite::initWithFile;
    bool initWithFile(const char* file, bool premultiplied) override;
    bool initWithFile(const char* file, const pl::Rect& rect, bool premultiplied) override;
    // After a picture reached the nine-slice: the view is loaded and takes the picture's size
    // unless a kept size is set.
    virtual bool loadTextureAfter(const char* file);
    using KXSprite::loadSpriteTexture;
    void loadSpriteTexture(bool async) override;
    void loadLazySpriteTexture() override;
    void asyncLoadCallback(pl::Texture2D* texture, bool release) override;

    // Ignored while a kept size is set; the nine-slice follows in every case.
    void setContentSize(const pl::Size& size) override;
    void refreshScale9Sprite();
    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return scale9Enabled; }
    void setCapInsets(const pl::Rect& insets);
    const pl::Rect& getCapInsets() const { return capInsets; }
    void keepContentSize(bool on) { keepContentSizeFlag = on; }
    const pl::Size& getKeptContentSize() const { return keptContentSize; }
    pl::Scale9Sprite* getScale9Sprite() const { return scale9Sprite; }
    // The nine-slice's blend function.
    void setBlendFunc(const pl::BlendFunc& blend);

    // The nine-slice's grey state, then the mixin's.
    void setGrayEnabled(bool gray, bool recursive) override;
    KXBase* clone(bool withTouch, bool cloneOthers) override;

protected:
    KXSpriteImageView() = default;

    // Loads `file` into the nine-slice, with the rectangle when given; false when it cannot.
    bool loadIntoScale9(const char* file, const pl::Rect* rect, bool premultiplied);
    bool initWithFileRect(const char* file, const pl::Rect* rect, bool premultiplied);

    // A child of the protected node; the protected node holds it.
    pl::Scale9Sprite* scale9Sprite = nullptr;
    bool scale9Enabled = false;
    pl::Rect capInsets;
    bool keepContentSizeFlag = false;
    pl::Size keptContentSize;
};
