/*
 * Implements a layer that can clip its drawing to a rectangle, measure its content and pass
 * texture and cloning work on to its framework children. When clipping is on, `visit` wraps the
 * drawing in a renderer group whose two callbacks set the scissor box and put the old state back.
 * The box worked out in normal drawing is kept, because screen capture derives its own box from
 * it. Content is measured in world space first and converted to node space from there.
 */
#include "framework/nodes/KXLayer.h"

#include "framework/utils/KXUtils.h"

#include "platform/engine/Director.h"
#include "platform/render/Renderer.h"

#include <algorithm>

namespace {

// Start value for the edge search in `getContentRectInWorld`, where a left edge still equal to it
// means that no edge was found.
constexpr float kNoEdge = 99999.0f;

template <typename Fn> void forEachDirectFrameworkChild(pl::Node* node, Fn fn) {
    // The loop runs over a copy of the list, so a callback that changes the child list does not
    // break the iteration. The copy holds bare pointers and does not keep the children alive.
    for (pl::Node* child : std::vector<pl::Node*>(node->getChildren())) {
        if (KXBase* base = KXBase::convertToKXBase(child)) {
            fn(base);
        }
    }
}

// Whole pixels, fractions cut off, as GL takes a scissor box.
pl::Rect wholePixels(const pl::Rect& r) {
    // The cut is towards zero: 10.7 becomes 10 and -0.5 becomes 0.
    return pl::Rect(float(int(r.origin.x)), float(int(r.origin.y)), float(int(r.size.width)),
                    float(int(r.size.height)));
}

} // namespace

KXLayer* KXLayer::create() {
    auto* layer = new KXLayer();
    // A layer that fails to initialise has not been given to the autorelease pool yet, so it is
    // deleted directly.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool KXLayer::init() {
    return pl::Layer::init();
}

// --- Drawing

void KXLayer::visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
                    std::uint32_t parentFlags) {
    if (!visible) {
        return;
    }
    if (!clipEnabled) {
        visitProtectedNode(renderer, parentTransform, parentFlags);
        return;
    }
    // The scissor work is handed over as callbacks to the group, which must be closed by
    // `endGroup` after the visit so that the clip covers this layer's content only.
    renderer->beginGroup(
        globalZOrder, [this, renderer] { onBeforeVisitScissor(renderer); },
        [this, renderer] { onAfterVisitScissor(renderer); });
    visitProtectedNode(renderer, parentTransform, parentFlags);
    renderer->endGroup();
}

// Converts the clip area to world space, then scales and shifts it into the viewport. With a
// viewport origin of 100 and a scale of 2, a world x of 50 becomes 200 and a width of 30 becomes
// 60. A layer without a parent uses its own space.
pl::Rect KXLayer::clipBoxInFramebuffer() const {
    pl::Mat4 toWorld =
        clipInParentSpace && parent ? parent->getNodeToWorldTransform() : getNodeToWorldTransform();
    pl::Rect world = toWorld.transformRect(clipArea);
    const pl::Director& director = pl::Director::getInstance();
    pl::Rect viewport = director.getViewportRect();
    float sx = director.getScaleX();
    float sy = director.getScaleY();
    return pl::Rect(viewport.origin.x + sx * world.origin.x,
                    viewport.origin.y + sy * world.origin.y, sx * world.size.width,
                    sy * world.size.height);
}

// Undoes the viewport shift, and the scale too unless the capture has frame size, then adds the
// capture offset. With a stored x of 200, a viewport origin of 100 and a scale of 2, x is 50
// before the offset. It relies on `scissorRect` from an earlier normal draw.
pl::Rect KXLayer::captureClipBox() const {
    const pl::Director& director = pl::Director::getInstance();
    pl::Rect viewport = director.getViewportRect();
    pl::Rect box(scissorRect.origin - viewport.origin, scissorRect.size);
    if (!KXUtils::s_isCaptureScreenFrameSize) {
        float sx = director.getScaleX();
        float sy = director.getScaleY();
        box = pl::Rect(box.origin.x / sx, box.origin.y / sy, box.size.width / sx,
                       box.size.height / sy);
    }
    box.origin += KXUtils::s_isCaptureScreenOffset;
    return box;
}

void KXLayer::onBeforeVisitScissor(pl::Renderer* renderer) {
    scissorWasEnabled = renderer->isScissorEnabled();
    if (scissorWasEnabled) {
        previousScissorRect = renderer->getScissorBox();
    }
    previousViewport = renderer->getViewport();
    renderer->setScissorEnabled(true);
    // The early return leaves `scissorRect` as it was, since `captureClipBox` needs the box of the
    // last normal draw.
    if (KXUtils::s_isCaptureScreen) {
        pl::Rect box = wholePixels(captureClipBox());
        renderer->setScissorBox(box.origin.x, box.origin.y, box.size.width, box.size.height);
        return;
    }
    scissorRect = wholePixels(clipBoxInFramebuffer());
    // Inside another clip, only the common part may be drawn: x from 0 to 100 outside and 60 to
    // 160 inside leaves 60 to 100. Boxes that do not meet give an empty one.
    if (scissorWasEnabled) {
        scissorRect = scissorRect.intersectsRect(previousScissorRect)
                          ? wholePixels(scissorRect.intersection(previousScissorRect))
                          : pl::Rect();
    }
    renderer->setScissorBox(scissorRect.origin.x, scissorRect.origin.y, scissorRect.size.width,
                            scissorRect.size.height);
}

void KXLayer::onAfterVisitScissor(pl::Renderer* renderer) {
    renderer->setViewport(int(previousViewport.origin.x), int(previousViewport.origin.y),
                          int(previousViewport.size.width), int(previousViewport.size.height));
    // An outer clip gets its box back, so siblings drawn later are still clipped; otherwise the
    // scissor test is simply turned off.
    if (scissorWasEnabled) {
        renderer->setScissorBox(previousScissorRect.origin.x, previousScissorRect.origin.y,
                                previousScissorRect.size.width, previousScissorRect.size.height);
    } else {
        renderer->setScissorEnabled(false);
    }
}

void KXLayer::setClipArea(const pl::Rect& area, bool inParentSpace) {
    clipArea = area;
    clipInParentSpace = inParentSpace;
    // Setting an area also turns the clipping on, even for an empty rectangle.
    clipEnabled = true;
}

// --- Rectangles

pl::Rect KXLayer::getSelfRectInNode() {
    return pl::Rect(pl::Vec2::ZERO, contentSize);
}

pl::Rect KXLayer::getSelfRectInWorld() {
    return getNodeToWorldTransform().transformRect(getSelfRectInNode());
}

// Leaves the edges at their start values, so here the content rectangle comes from the children
// alone.
void KXLayer::initContentRectInWorldEdge(float*, float*, float*, float*) {}

pl::Rect KXLayer::getContentRectInWorld() {
    if (children.empty()) {
        return getSelfRectInWorld();
    }
    float minX = kNoEdge;
    float minY = kNoEdge;
    float maxX = -kNoEdge;
    float maxY = -kNoEdge;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    // Grows the edges to enclose each child: x ranges of 10 to 40 and 30 to 90 give 10 to 90.
    // Plain children do not count.
    forEachDirectFrameworkChild(this, [&](KXBase* child) {
        pl::Rect r = child->getContentRectInWorld();
        minX = std::min(minX, r.getMinX());
        minY = std::min(minY, r.getMinY());
        maxX = std::max(maxX, r.getMaxX());
        maxY = std::max(maxY, r.getMaxY());
    });
    // Nothing has moved the left edge, as when all children are plain, so the layer's own
    // rectangle is the answer.
    if (minX == kNoEdge) {
        return getSelfRectInWorld();
    }
    return pl::Rect(minX, minY, maxX - minX, maxY - minY);
}

pl::Rect KXLayer::getContentRectInNode() {
    return getWorldToNodeTransform().transformRect(getContentRectInWorld());
}

pl::Size KXLayer::getContentScaleSize() {
    // The size is in world units, so the scale of the layer and its parents is included.
    return getContentRectInWorld().size;
}

// --- Textures

void KXLayer::spriteTexture(bool load, bool async) {
    // Visibility goes with the textures: loading shows the layer and unloading hides it.
    setVisible(load);
    forEachDirectFrameworkChild(this, [load, async](KXBase* child) {
        if (load) {
            child->loadSpriteTexture(async);
        } else {
            child->unloadSpriteTexture();
        }
    });
}

void KXLayer::loadSpriteTexture(bool async) {
    spriteTexture(true, async);
}

void KXLayer::unloadSpriteTexture() {
    spriteTexture(false, false);
}

void KXLayer::loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) {
    // Unlike `spriteTexture`, the suffix calls leave the layer's visibility alone.
    forEachDirectFrameworkChild(
        this, [=](KXBase* child) { child->loadSpriteTextureAddSuffix(separator, suffix, async); });
}

void KXLayer::loadSpriteTextureRemoveSuffix(const char* separator, bool async) {
    forEachDirectFrameworkChild(
        this, [=](KXBase* child) { child->loadSpriteTextureRemoveSuffix(separator, async); });
}

// --- Cloning

KXBase* KXLayer::clone(bool withTouch, bool cloneOthers) {
    // The copy comes back autoreleased, so the caller has to add it to a parent or retain it to
    // keep it.
    KXLayer* copy = KXLayer::create();
    if (!copy) {
        return nullptr;
    }
    copy->setContentSize(contentSize);
    copy->setIgnoreAnchorPointForPosition(ignoreAnchorPointForPosition);
    copyProperties(this, copy, withTouch);
    // Protected children are copied apart from the ordinary ones, which `cloneSubNodes` takes from
    // the normal child list.
    cloneProtectedChildrenInto(copy, withTouch, cloneOthers);
    cloneSubNodes(this, copy, withTouch, cloneOthers);
    return copy;
}
