/*
 * Paints strokes into one texture per region. Touches feed a hidden canvas that gathers the brush
 * marks. While a stroke is open, visit() composites them into strokeRender or, for the eraser,
 * takes them straight out of the region textures. drawTouchEnd() then bakes strokeRender into the
 * regions and empties the canvas. A stroke runs through drawTouchAble, drawTouchMove and
 * drawTouchEnd, and the drawing flag makes the last two do nothing outside it.
 */
#include "core/views/HVDrawLayer.h"

#include "core/helpers/CoreLog.h"
#include "core/views/HVEraserLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/nodes/KXTouchEvent.h"
#include "framework/paint/KXCanvas.h"
#include "framework/paint/KXPen.h"
#include "platform/engine/Director.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <cmath>

namespace {

const char* const DEFAULT_BRUSH = "pen/solid_brush.png";
const int BASE_Z = 10;
const int REGION_Z = 20;
const int STROKE_Z = 30;
const int COVERAGE_Z = 1000;
// A region name this short names no region: the stroke colours all of them.
const std::size_t SHORTEST_REGION_NAME = 3;

// Keeps the destination only where the source has alpha, in the source's colour.
const pl::BlendFunc CLIP_TO_DESTINATION{GL_DST_ALPHA, GL_ZERO};
// Keeps the destination only where the source has alpha.
const pl::BlendFunc KEEP_UNDER_SOURCE{GL_ZERO, GL_SRC_ALPHA};
// Removes the destination under the source.
const pl::BlendFunc REMOVE_UNDER_SOURCE{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};

pl::Renderer* renderer() {
    return pl::RenderSystem::getRenderer();
}

pl::Vec2 centreOf(const pl::Size& size) {
    return pl::Vec2(size.width / 2, size.height / 2);
}

void purgeCaches() {
    pl::Director::getInstance().purgeCachedData();
}

} // namespace

HVDrawLayer* HVDrawLayer::create(const pl::Size& size) {
    auto* layer = new HVDrawLayer();
    if (!layer->init(size)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

HVDrawLayer::~HVDrawLayer() = default;

bool HVDrawLayer::init(const pl::Size& size) {
    if (!KXLayer::init()) {
        return false;
    }
    setContentSize(size);
    setIgnoreAnchorPointForPosition(false);
    initCanvas();
    strokeRender = createRender(size, centreOf(size), STROKE_Z);
    if (!canvas || !strokeRender) {
        CORE_LOG(pl::LOG_ERROR, "HVDrawLayer: no %gx%g canvas", size.width, size.height);
        return false;
    }
    return true;
}

// Leaves canvas null when the canvas or its render is lacking, which init() turns into a failure.
// Its own touch drawing is off because the owner's touches are passed on by hand.
void HVDrawLayer::initCanvas() {
    const pl::Size size = getContentSize();
    canvas = KXCanvas::create(std::floor(size.width), std::floor(size.height));
    if (!canvas || !canvas->getRender()) {
        canvas = nullptr;
        return;
    }
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setAnchorPoint({0.5f, 0.5f});
    canvas->setPosition(centreOf(size));
    canvas->setTouchDrawEnabled(false, false, false, false);
    canvas->setTouchDrawOutside(false);
    canvas->setVisible(false);
    canvas->saveCurrentProperties();
    addChild(canvas);
    setPen(DEFAULT_BRUSH, 1, 1);
    canvas->getRender()->getTexture()->setAntiAliasTexParameters();
}

pl::RenderTexture* HVDrawLayer::createRender(const pl::Size& size, const pl::Vec2& position,
                                             int z) {
    pl::RenderTexture* render =
        pl::RenderTexture::create(int(std::floor(size.width)), int(std::floor(size.height)));
    if (!render) {
        return nullptr;
    }
    render->clear(0, 0, 0, 0);
    render->setPosition(position);
    render->getTexture()->setAntiAliasTexParameters();
    addChild(render, z);
    return render;
}

pl::RenderTexture* HVDrawLayer::getRegionRender(const std::string& name) const {
    auto found = regionRenders.find(name);
    return found == regionRenders.end() ? nullptr : found->second;
}

pl::RenderTexture* HVDrawLayer::addRenderTexture(const std::string& name, pl::Node* node) {
    if (!node) {
        return nullptr;
    }
    const pl::Size nodeSize = node->getContentSize();
    const pl::Size size = getContentSize();
    // One unit of slack absorbs fractional sizes: a 1024x768 layer takes a 1023.5x768 node as
    // layer-sized and centres it at (511.75, 384), whatever position the node has.
    const bool layerSized = std::fabs(nodeSize.width - size.width) <= 1 &&
                            std::fabs(nodeSize.height - size.height) <= 1;
    const pl::Vec2 position = layerSized ? centreOf(nodeSize) : node->getPosition();

    pl::RenderTexture* render = getRegionRender(name);
    if (!render) {
        render = createRender(nodeSize, position, REGION_Z);
        if (!render) {
            return nullptr;
        }
        regionRenders[name] = render;
    }

    // The old mask goes before a copy is tried, so a node that is neither a framework layer nor a
    // KXSprite leaves the region with its texture but no shape for paint strokes.
    auto previous = regionMasks.find(name);
    if (previous != regionMasks.end()) {
        removeChild(previous->second, true);
        regionMasks.erase(previous);
    }
    KXBase* framework = KXBase::convertToKXBase(node);
    KXBase* copy = nullptr;
    if (framework && framework->getKXInstanceType() == KXBase::KXLayerType) {
        copy = static_cast<KXLayer*>(framework)->KXLayer::clone(false, false);
    } else if (auto* sprite = dynamic_cast<KXSprite*>(node)) {
        copy = sprite->KXSprite::clone(false, false);
    }
    pl::Node* mask = copy ? copy->nodeInstance() : nullptr;
    if (!mask) {
        CORE_LOG(pl::LOG_WARN, "HVDrawLayer: region %s has no framework shape", name.c_str());
        return render;
    }
    mask->setPosition(position);
    mask->setVisible(false);
    addChild(mask);
    regionMasks[name] = mask;
    return render;
}

// Mode and pen change together: when the file gives no pen, the earlier pen and mode stay. The
// step loses its fraction, so 1.8 becomes 1.
void HVDrawLayer::setPen(const char* file, float size, float step) {
    KXPen* pen = KXPen::create(file);
    if (!pen) {
        CORE_LOG(pl::LOG_ERROR, "HVDrawLayer: no pen %s", file);
        return;
    }
    pen->setPenSize(size);
    pen->setDrawStep(int(step));
    canvas->setPen(pen);
    mode = PEN;
}

void HVDrawLayer::changeToEraser(float, bool all) {
    eraseAll = all;
    mode = ERASER;
}

void HVDrawLayer::changeCommonSprite(const char* file) {
    commonSprite = KXSprite::spriteWithFile(file);
    if (commonSprite) {
        commonSprite->setBlendFunc(CLIP_TO_DESTINATION);
        commonSprite->setPosition(centreOf(getContentSize()));
        commonSpriteFile = file;
    } else {
        CORE_LOG(pl::LOG_ERROR, "HVDrawLayer: no pattern %s", file);
        commonSpriteFile.clear();
    }
    mode = COMMON_PATTERN;
    purgeCaches();
}

void HVDrawLayer::changeRenderSprite(const std::string& name, KXSprite* sprite) {
    if (sprite) {
        regionSprites[name] = sprite;
        sprite->setBlendFunc(CLIP_TO_DESTINATION);
        // The position is copied once, so the region has to exist before its pattern is set;
        // otherwise the sprite keeps the position it came with.
        if (pl::RenderTexture* render = getRegionRender(name)) {
            sprite->setPosition(render->getPosition());
        }
    } else {
        regionSprites.erase(name);
    }
    mode = REGION_PATTERNS;
    purgeCaches();
}

bool HVDrawLayer::takesPart(const std::string& region) const {
    return currentRegion.size() < SHORTEST_REGION_NAME || currentRegion == region;
}

// Unlike in takesPart(), an empty name does not stand for all regions: without eraseAll, a stroke
// that names no region erases nothing.
bool HVDrawLayer::isErased(const std::string& region) const {
    return eraseAll || currentRegion == region;
}

void HVDrawLayer::drawTouchAble(KXTouchEvent* event, const char* region, const pl::Vec2& offset) {
    if (!event) {
        return;
    }
    currentRegion = region ? region : "";
    drawing = true;
    canvas->setTouchDrawOffset(offset, true);
    canvas->doTouchBegan(event->touch);
    if (coverageLayer) {
        coverageLayer->eraseTouchBegin(event, offset);
    }
}

void HVDrawLayer::drawTouchMove(KXTouchEvent* event) {
    if (!event || !drawing) {
        return;
    }
    canvas->doTouchMoved(event->touch);
    if (coverageLayer) {
        coverageLayer->eraseTouchMove(event);
    }
}

void HVDrawLayer::drawTouchEnd(KXTouchEvent* event) {
    if (!drawing) {
        return;
    }
    canvas->doTouchEnded(event ? event->touch : nullptr);
    if (coverageLayer) {
        coverageLayer->eraseTouchEnd(event);
    }
    drawing = false;
    // Eraser strokes have already changed the region textures during visit(). Paint has so far
    // reached strokeRender alone and still needs copying.
    if (mode != ERASER) {
        bakeStroke();
    }
    canvas->clear(0, 0, 0, 0);
    renderer()->render();
    purgeCaches();
}

void HVDrawLayer::bakeStroke() {
    for (auto& [name, render] : regionRenders) {
        if (takesPart(name)) {
            render->begin();
            drawInto(render, strokeRender);
            render->end();
        }
    }
    // The queued draws read strokeRender, so they must run before it is removed. The fresh
    // transparent one keeps the baked stroke from showing a second time above its region.
    renderer()->render();
    removeChild(strokeRender, true);
    const pl::Size size = getContentSize();
    strokeRender = createRender(size, centreOf(size), STROKE_Z);
}

void HVDrawLayer::visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
                        std::uint32_t parentFlags) {
    KXLayer::visit(renderer, parentTransform, parentFlags);
    if (drawing) {
        drawStrokePass();
    }
}

// Shifts the node from layer coordinates to the target's, which start at its lower left corner. A
// 100x60 target at (300, 200) starts at (250, 170), so a node at (300, 200) is drawn at (50, 30),
// the target's centre. The old position is restored because masks and patterns are reused by later
// passes.
void HVDrawLayer::drawInto(pl::RenderTexture* target, pl::Node* node) {
    const pl::Vec2 lowerLeft = target->getPosition() - pl::Vec2(float(target->getPixelsWide()) / 2,
                                                                float(target->getPixelsHigh()) / 2);
    const pl::Vec2 position = node->getPosition();
    node->setPosition(position - lowerLeft);
    renderer()->visitAsRoot(node);
    node->setPosition(position);
}

void HVDrawLayer::drawStrokePass() {
    if (!strokeRender) {
        return;
    }
    canvas->setVisible(true);
    if (mode == ERASER) {
        eraseUnderStroke();
    } else {
        compositeStroke();
    }
    canvas->setVisible(false);
}

void HVDrawLayer::compositeStroke() {
    strokeRender->beginWithClear(0, 0, 0, 0);
    // The masks come first because they lay down the alpha that the next blends read. Each is
    // shown just for its own draw.
    for (auto& [name, mask] : regionMasks) {
        if (takesPart(name)) {
            mask->setVisible(true);
            drawInto(strokeRender, mask);
            mask->setVisible(false);
        }
    }
    // The pen's marks are multiplied by the mask's alpha. For patterns the canvas thins the mask
    // instead: mask alpha 1 under stroke alpha 0.5 leaves 0.5, and the pattern drawn next is
    // multiplied by that, so it appears at half strength.
    canvas->getCanvasSprite()->setBlendFunc(mode == PEN ? CLIP_TO_DESTINATION : KEEP_UNDER_SOURCE);
    drawInto(strokeRender, canvas);
    if (mode == COMMON_PATTERN && commonSprite) {
        drawInto(strokeRender, commonSprite);
    } else if (mode == REGION_PATTERNS) {
        for (auto& [name, sprite] : regionSprites) {
            if (takesPart(name)) {
                drawInto(strokeRender, sprite);
            }
        }
    }
    strokeRender->end();
    renderer()->render();
}

// Scales region colour by one minus the stroke's alpha, so opaque marks leave nothing. baseRender
// is not in this loop, which is why protected colour survives.
void HVDrawLayer::eraseUnderStroke() {
    canvas->getCanvasSprite()->setBlendFunc(REMOVE_UNDER_SOURCE);
    for (auto& [name, render] : regionRenders) {
        if (isErased(name)) {
            render->begin();
            drawInto(render, canvas);
            render->end();
            renderer()->render();
        }
    }
}

void HVDrawLayer::protectRender(const std::string&) {
    const pl::Size size = getContentSize();
    if (!baseRender) {
        baseRender = createRender(size, centreOf(size), BASE_Z);
        if (!baseRender) {
            return;
        }
    }
    // Opened without a clear, so colour protected by earlier calls stays and the new colour goes
    // on top.
    baseRender->begin();
    for (auto& entry : regionRenders) {
        drawInto(baseRender, entry.second);
    }
    baseRender->end();
    // The copies must run before the regions are cleared below, or they would read empty textures.
    renderer()->render();
    for (auto& entry : regionRenders) {
        entry.second->clear(0, 0, 0, 0);
    }
    renderer()->render();
}

void HVDrawLayer::showFullContent() {
    // An opaque canvas acts as a stroke over everything, so the masks stay whole. With paint, the
    // result lasts in strokeRender until the next stroke pass, which starts again from the emptied
    // canvas; drawTouchEnd() has to come before that to bake it.
    canvas->clear(1, 0, 0, 1);
    if (drawing) {
        drawStrokePass();
    }
    canvas->clear(0, 0, 0, 0);
    renderer()->render();
}

void HVDrawLayer::enableDrawFinish(const pl::Size& cellSize) {
    if (coverageLayer || !commonSprite) {
        return;
    }
    // The coverage layer hides the node it is given, so it gets a sprite of its own and
    // commonSprite stays drawable. This cover has no parent, so the new layer must be added here.
    KXSprite* cover = KXSprite::spriteWithFile(commonSpriteFile.c_str());
    coverageLayer = cover ? HVEraserLayer::create(cover, cellSize) : nullptr;
    if (!coverageLayer) {
        return;
    }
    coverageLayer->setPosition(centreOf(getContentSize()));
    coverageLayer->setVisible(false);
    addChild(coverageLayer, COVERAGE_Z);
}

bool HVDrawLayer::isDrawFinish(float ratio, int interval) {
    // The coverage layer is erased where strokes pass, so its erased share is the covered share
    // here. isEraseFinish() takes the two values in the opposite order.
    return coverageLayer && coverageLayer->isEraseFinish(interval, ratio);
}
