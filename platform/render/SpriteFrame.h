#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/base/Value.h"

#include <map>
#include <string>

namespace pl {

class Texture2D;

// A rectangle of a texture that a sprite shows. The rectangle is in texture pixels measured
// from the texture's top-left corner; `rotated` means the picture lies turned 90 degrees
// clockwise in the texture, so the rectangle's width runs down the texture. `offset` moves the
// trimmed picture from the centre of its untrimmed `originalSize`.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture; }
    const Rect& getRect() const { return rect; }
    bool isRotated() const { return rotated; }
    const Vec2& getOffset() const { return offset; }
    const Size& getOriginalSize() const { return originalSize; }

private:
    SpriteFrame() = default;
    bool init(Texture2D* frameTexture, const Rect& frameRect, bool isRotated,
              const Vec2& frameOffset, const Size& frameOriginalSize);

    Texture2D* texture = nullptr;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Frames by name, filled from sprite-sheet property lists (formats 0 to 3: "frames" with
// x/y/width/height, frame/offset/sourceSize, or textureRect/spriteOffset/spriteSourceSize).
// Frames stay until removed. Engine thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    ~SpriteFrameCache();

    // The texture is "metadata"/"textureFileName" beside the plist, or the plist's name with
    // ".png". False and a log line when the plist or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Drops the frames of every sheet (the frames on one texture) that nothing uses any more: no
    // frame of it is held outside this cache and its texture is held only by these frames and
    // the texture cache. A sheet with one frame on show stays whole, so that the rest of it can
    // still be looked up.
    void removeUnusedSpriteFrames();

private:
    SpriteFrameCache() = default;
    bool addFrames(const ValueMap& frames, int format, Texture2D* texture);
    static SpriteFrame* frameFromEntry(const ValueMap& entry, int format, Texture2D* texture);

    std::map<std::string, SpriteFrame*> frames;
};

} // namespace pl
