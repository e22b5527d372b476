/*
 * Keeps the one quad that a sprite draws in step with its texture, rectangle, flips and trim
 * offset. Successful init paths go through the rectangle form of initWithTexture, which sets the
 * texture first and the rectangle second; a sprite frame then continues into setSpriteFrame.
 * Colours, corner positions and texture coordinates each have their own update function, so a
 * setter must run the ones that read the field it changed. draw only queues the finished quad.
 */
#include "platform/render/Sprite.h"

#include "platform/base/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <utility>

namespace pl {

namespace {

const char* const TAG = "pl.render";

// A failed init deletes the sprite at once and yields null, so no half-built object leaves the
// factories. On success the sprite is autoreleased: a caller that keeps it must retain it.
template <typename Init> Sprite* made(Sprite* sprite, Init init) {
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

Sprite* Sprite::create() {
    return made(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return made(new Sprite(),
                [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LOG_ERROR, TAG, "no sprite frame named \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::~Sprite() {
    releaseAndClear(texture);
    releaseAndClear(frame);
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* loaded = TextureCache::getInstance().addImage(file);
    if (!loaded) {
        return false;
    }
    return initWithTexture(loaded, Rect(Vec2::ZERO, loaded->getContentSize()), false);
}

bool Sprite::initWithFile(const std::string& file, const Rect& textureRect) {
    Texture2D* loaded = TextureCache::getInstance().addImage(file);
    return loaded && initWithTexture(loaded, textureRect, false);
}

bool Sprite::initWithTexture(Texture2D* newTexture) {
    // The full-picture rectangle is read from the texture, so null is refused here; the overload
    // taking a rectangle accepts null, which init relies on.
    if (!newTexture) {
        logPrint(LOG_ERROR, TAG, "no sprite from a null texture");
        return false;
    }
    return initWithTexture(newTexture, Rect(Vec2::ZERO, newTexture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* newTexture, const Rect& textureRect, bool rotated) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Cleared before the rectangle is set, because the quad updates read them; a sprite
    // initialised again would otherwise keep its old mirroring.
    flippedX = flippedY = false;
    frameOffset = Vec2::ZERO;
    setTexture(newTexture);
    setTextureRect(textureRect, rotated, textureRect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* newFrame) {
    if (!newFrame) {
        logPrint(LOG_ERROR, TAG, "no sprite from a null sprite frame");
        return false;
    }
    if (!initWithTexture(newFrame->getTexture(), newFrame->getRect(), newFrame->isRotated())) {
        return false;
    }
    // Replaces the trimmed content size set by the init above with the frame's original size, and
    // brings in the trim offset.
    setSpriteFrame(newFrame);
    return true;
}

void Sprite::setTexture(Texture2D* newTexture) {
    retainAssign(texture, newTexture);
    // Having no texture counts as premultiplied. The blend function and opacity mode are
    // overwritten here, so custom ones must be set after the texture.
    bool premultiplied = !texture || texture->hasPremultipliedAlpha();
    blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    opacityModifyRGB = premultiplied;
    updateColor();
    updateQuadTexCoords();
}

void Sprite::setTextureRect(const Rect& textureRect) {
    setTextureRect(textureRect, false, textureRect.size);
}

void Sprite::setTextureRect(const Rect& textureRect, bool rotated, const Size& untrimmedSize) {
    rect = textureRect;
    rectRotated = rotated;
    // Must precede updateQuadVertices, which centres the rectangle in the content size.
    setContentSize(untrimmedSize);
    updateQuadTexCoords();
    updateQuadVertices();
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (!newFrame) {
        return;
    }
    retainAssign(frame, newFrame);
    // Skipping setTexture for an unchanged texture keeps a custom blend function and opacity mode
    // while frames of one sheet are swapped.
    if (newFrame->getTexture() != texture) {
        setTexture(newFrame->getTexture());
    }
    frameOffset = newFrame->getOffset();
    setTextureRect(newFrame->getRect(), newFrame->isRotated(), newFrame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* candidate) const {
    // Matches by texture and rectangle, not by pointer, so two frame objects cutting the same area
    // both count as displayed.
    return candidate && candidate->getTexture() == texture && candidate->getRect() == rect;
}

void Sprite::setFlippedX(bool flipped) {
    flippedX = flipped;
    updateQuadTexCoords();
    // The trim offset is mirrored along with the picture, so the corners move too.
    updateQuadVertices();
}

void Sprite::setFlippedY(bool flipped) {
    flippedY = flipped;
    updateQuadTexCoords();
    updateQuadVertices();
}

void Sprite::setOpacityModifyRGB(bool on) {
    opacityModifyRGB = on;
    updateColor();
}

void Sprite::onDisplayedColorOrOpacityChanged() {
    updateColor();
}

void Sprite::updateColor() {
    Color4B color(displayedColor, displayedOpacity);
    if (opacityModifyRGB) {
        auto scaled = [this](std::uint8_t c) {
            // Adding 127 rounds to the nearest value: 200 at opacity 127 gives (25400 + 127) / 255
            // = 100, where plain division would give 99.
            return std::uint8_t((unsigned(c) * displayedOpacity + 127) / 255);
        };
        color = Color4B(scaled(color.r), scaled(color.g), scaled(color.b), displayedOpacity);
    }
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
}

void Sprite::updateQuadVertices() {
    Vec2 offset(flippedX ? -frameOffset.x : frameOffset.x,
                flippedY ? -frameOffset.y : frameOffset.y);
    // Centres the trimmed rectangle in the untrimmed size, then shifts it. A 60 by 40 rectangle in
    // a 100 by 80 content size with offset (5, -3) spans x 25 to 85 and y 17 to 57.
    float x1 = offset.x + (contentSize.width - rect.size.width) / 2;
    float y1 = offset.y + (contentSize.height - rect.size.height) / 2;
    float x2 = x1 + rect.size.width;
    float y2 = y1 + rect.size.height;
    quad.bl.vertices = Vec3(x1, y1, 0);
    quad.br.vertices = Vec3(x2, y1, 0);
    quad.tl.vertices = Vec3(x1, y2, 0);
    quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::updateQuadTexCoords() {
    if (!texture) {
        return;
    }
    float wide = float(texture->getPixelsWide());
    float high = float(texture->getPixelsHigh());
    // A rotated picture lies turned clockwise: its width runs down the texture.
    float spanX = rectRotated ? rect.size.height : rect.size.width;
    // A 60 by 40 picture stored rotated covers 40 texels across and 60 down.
    float spanY = rectRotated ? rect.size.width : rect.size.height;
    float left = rect.origin.x / wide;
    float right = (rect.origin.x + spanX) / wide;
    float top = rect.origin.y / high;
    float bottom = (rect.origin.y + spanY) / high;
    if (!rectRotated) {
        if (flippedX) {
            std::swap(left, right);
        }
        if (flippedY) {
            std::swap(top, bottom);
        }
        quad.tl.texCoords = {left, top};
        quad.bl.texCoords = {left, bottom};
        quad.tr.texCoords = {right, top};
        quad.br.texCoords = {right, bottom};
        return;
    }
    // Moving right across a rotated picture moves down the texture, so a horizontal flip swaps top
    // and bottom, and a vertical one left and right.
    if (flippedX) {
        std::swap(top, bottom);
    }
    if (flippedY) {
        std::swap(left, right);
    }
    // The picture's top-left corner lies at the top right of its texture area.
    quad.tl.texCoords = {right, top};
    quad.bl.texCoords = {left, top};
    quad.tr.texCoords = {right, bottom};
    quad.br.texCoords = {left, bottom};
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // An empty rectangle or a missing texture queues nothing.
    if (!renderer || !texture || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    renderer->addQuads(globalZOrder, texture, programState, blendFunc, &quad, 1, transform);
}

} // namespace pl
