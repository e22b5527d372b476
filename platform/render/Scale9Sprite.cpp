/*
 * Draws a picture cut into a 3x3 grid, so that it can fill a node of another size while its
 * corners keep their size and its edges stretch along one axis only. The ways of loading a file or
 * frame all end in initWithTexture, which stores the picture. A change of picture, insets, size or
 * colour calls rebuild, which computes up to nine quads in node space; draw merely hands these to
 * the renderer.
 */
#include "platform/render/Scale9Sprite.h"

#include "platform/base/Log.h"
#include "platform/render/CachedProgram.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/QuadColor.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <algorithm>

namespace pl {

namespace {

const char* const TAG = "pl.render";
const char* const GRAY_PROGRAM = "pl.ShaderGrayScale";

GLProgram* grayProgram() {
    return cachedProgram(GRAY_PROGRAM, GLProgram::POSITION_TEXTURE_COLOR_NO_MVP_VERT,
                         GLProgram::POSITION_TEXTURE_COLOR_GRAY_FRAG);
}

// Takes over the new sprite: it is deleted when either step fails, so callers get null, and
// autoreleased on success, so a caller who keeps it must retain it.
template <typename Init> Scale9Sprite* made(Scale9Sprite* sprite, Init init) {
    if (!sprite->init() || !init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// Three spans [0, a], [a, a + b], [a + b, total] of a length, as (start, length) pairs.
struct Spans {
    float start[3];
    float length[3];
};

// First 10 and middle 20 in a total of 64 give starts 0, 10, 30 and lengths 10, 20, 34.
// effectiveInsets keeps first + middle within the total.
Spans spans(float first, float middle, float total) {
    float last = total - first - middle;
    return {{0, first, first + middle}, {first, middle, last}};
}

// The target spans: the ends keep their length, shrunk in proportion when they do not fit.
Spans stretched(const Spans& source, float total) {
    // Ends of 10 and 34 keep their length in a target of 100 and leave 56 for the middle. In a
    // target of 22 they are halved to 5 and 17, and the middle gets 0. Testing ends > 0 avoids a
    // division by zero.
    float ends = source.length[0] + source.length[2];
    float shrink = ends > total && ends > 0 ? total / ends : 1;
    float first = source.length[0] * shrink;
    float last = source.length[2] * shrink;
    return {{0, first, total - last}, {first, std::max(0.f, total - first - last), last}};
}

} // namespace

Scale9Sprite* Scale9Sprite::create() {
    return made(new Scale9Sprite(), [](Scale9Sprite*) { return true; });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return made(new Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& textureRect,
                                   const Rect& insets) {
    return made(new Scale9Sprite(),
                [&](Scale9Sprite* s) { return s->initWithFile(file, textureRect, insets); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& insets, const std::string& file) {
    return made(new Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(file, insets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& insets) {
    return made(new Scale9Sprite(),
                [&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, insets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& insets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LOG_ERROR, TAG, "no sprite frame named \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, insets);
}

Scale9Sprite::~Scale9Sprite() {
    releaseAndClear(texture);
    releaseAndClear(grayState);
}

bool Scale9Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& insets) {
    Texture2D* loaded = TextureCache::getInstance().addImage(file);
    return loaded &&
           initWithTexture(loaded, Rect(Vec2::ZERO, loaded->getContentSize()), false, insets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& textureRect,
                                const Rect& insets) {
    Texture2D* loaded = TextureCache::getInstance().addImage(file);
    return loaded && initWithTexture(loaded, textureRect, false, insets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& insets) {
    return setSpriteFrame(frame, insets);
}

// Can also change the picture of a living sprite, but then initWithTexture overwrites the size,
// insets and blend function set before. A null frame leaves the old picture in place.
bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& insets) {
    if (!frame) {
        logPrint(LOG_ERROR, TAG, "no nine-slice sprite from a null sprite frame");
        return false;
    }
    return initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated(), insets);
}

bool Scale9Sprite::initWithTexture(Texture2D* newTexture, const Rect& textureRect, bool isRotated,
                                   const Rect& insets) {
    if (!newTexture) {
        logPrint(LOG_ERROR, TAG, "no nine-slice sprite from a null texture");
        return false;
    }
    retainAssign(texture, newTexture);
    rect = textureRect;
    rotated = isRotated;
    originalSize = textureRect.size;
    capInsets = insets;
    // Blend function and vertex colours must both match how the texture stores alpha, or
    // translucent parts come out too dark or too bright.
    bool premultiplied = texture->hasPremultipliedAlpha();
    blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    opacityModifyRGB = premultiplied;
    // The base version is called so that rebuild runs just once, after the fields it reads are
    // set.
    Node::setContentSize(originalSize);
    rebuild();
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    capInsets = insets;
    rebuild();
}

void Scale9Sprite::setScale9Enabled(bool on) {
    scale9Enabled = on;
    rebuild();
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    rebuild();
}

void Scale9Sprite::setState(State value) {
    state = value;
    // The gray state is made on first use and kept. Without its program it stays null, and the
    // renderer draws with its default state. The quads do not depend on it, so nothing is rebuilt.
    if (state == State::GRAY && !grayState) {
        GLProgram* program = grayProgram();
        retainAssign(grayState, program ? GLProgramState::create(program) : nullptr);
    }
}

void Scale9Sprite::setOpacityModifyRGB(bool on) {
    opacityModifyRGB = on;
    rebuild();
}

// The displayed colour and opacity are baked into the vertices, so a change needs new quads.
void Scale9Sprite::onDisplayedColorOrOpacityChanged() {
    rebuild();
}

// The cap insets in force: the given ones held inside the picture, or the middle third.
Rect Scale9Sprite::effectiveInsets() const {
    float w = rect.size.width, h = rect.size.height;
    // Without insets, a 90 x 60 picture gets (30, 20, 30, 20).
    if (capInsets.size.width <= 0 && capInsets.size.height <= 0 && capInsets.origin == Vec2::ZERO) {
        return Rect(w / 3, h / 3, w / 3, h / 3);
    }
    // The origin is clamped first because the size may only use what it leaves: in a width of 90,
    // left 80 and width 30 become 80 and 10.
    float left = std::clamp(capInsets.origin.x, 0.f, w);
    float top = std::clamp(capInsets.origin.y, 0.f, h);
    return Rect(left, top, std::clamp(capInsets.size.width, 0.f, w - left),
                std::clamp(capInsets.size.height, 0.f, h - top));
}

void Scale9Sprite::rebuild() {
    quads.clear();
    if (!texture || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    if (!scale9Enabled) {
        addSlice(Rect(Vec2::ZERO, rect.size), Rect(Vec2::ZERO, contentSize));
        return;
    }
    Rect insets = effectiveInsets();
    // Source rows run from the top of the picture, target rows from the bottom of the node.
    Spans sourceX = spans(insets.origin.x, insets.size.width, rect.size.width);
    Spans sourceY = spans(insets.origin.y, insets.size.height, rect.size.height);
    Spans targetX = stretched(sourceX, contentSize.width);
    Spans targetY = stretched(sourceY, contentSize.height);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rect source(sourceX.start[column], sourceY.start[row], sourceX.length[column],
                        sourceY.length[row]);
            // Flips the rows: with heights 20, 60, 20 in a node 100 high, the picture's top row
            // covers 80 to 100 and its bottom row 0 to 20.
            float targetTop = contentSize.height - targetY.start[row];
            Rect target(targetX.start[column], targetTop - targetY.length[row],
                        targetX.length[column], targetY.length[row]);
            addSlice(source, target);
        }
    }
}

// A rotated 40 x 20 picture stored at (100, 50) has its corner (0, 0) at texture pixel (120, 50)
// and (40, 0) at (120, 90). It fills 20 x 40 there, while rect.size keeps the upright size.
Tex2F Scale9Sprite::texCoord(float pictureX, float pictureY) const {
    float wide = float(texture->getPixelsWide()), high = float(texture->getPixelsHigh());
    if (rotated) {
        // The picture lies turned clockwise: its x runs down the texture, its y leftwards.
        return {(rect.origin.x + rect.size.height - pictureY) / wide,
                (rect.origin.y + pictureX) / high};
    }
    return {(rect.origin.x + pictureX) / wide, (rect.origin.y + pictureY) / high};
}

// One quad showing `source` (picture pixels, top-left origin) over `target` (node space).
void Scale9Sprite::addSlice(const Rect& source, const Rect& target) {
    // Zero insets or a small target leave empty slices; skipping them means fewer than nine quads.
    if (source.size.width <= 0 || source.size.height <= 0 || target.size.width <= 0 ||
        target.size.height <= 0) {
        return;
    }
    V3F_C4B_T2F_Quad quad{};
    quad.bl.vertices = Vec3(target.getMinX(), target.getMinY(), 0);
    quad.br.vertices = Vec3(target.getMaxX(), target.getMinY(), 0);
    quad.tl.vertices = Vec3(target.getMinX(), target.getMaxY(), 0);
    quad.tr.vertices = Vec3(target.getMaxX(), target.getMaxY(), 0);
    quad.tl.texCoords = texCoord(source.getMinX(), source.getMinY());
    quad.bl.texCoords = texCoord(source.getMinX(), source.getMaxY());
    quad.tr.texCoords = texCoord(source.getMaxX(), source.getMinY());
    quad.br.texCoords = texCoord(source.getMaxX(), source.getMaxY());
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors =
        quadColor(displayedColor, displayedOpacity, opacityModifyRGB);
    quads.push_back(quad);
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!renderer || !texture || quads.empty()) {
        return;
    }
    // The quads stay in node space and addQuads applies the transform, so moving the node needs no
    // rebuild.
    GLProgramState* drawnWith = state == State::GRAY ? grayState : programState;
    renderer->addQuads(globalZOrder, texture, drawnWith, blendFunc, quads.data(), quads.size(),
                       transform);
}

} // namespace pl
