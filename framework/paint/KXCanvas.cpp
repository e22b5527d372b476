/*
 * Paints with a pen into an off-screen picture, by touch or by code, with smoothing, discardable
 * strokes and undo. A touch goes from touchBegan to doTouchBegan, which takes an undo snapshot,
 * starts a continuous line and draws the first dot; moves add segments, and the end finishes the
 * stroke. drawTarget chooses between pictureRender, the lasting picture, and strokeRender, which
 * holds a stroke until endContinuousLine merges or drops it; a double pen has two further renders.
 * Pen marks belong between beginDraw and endDraw, which open and close the pass.
 */
#include "framework/paint/KXCanvas.h"

#include "framework/paint/KXPen.h"
#include "framework/paint/KXPenDouble.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Touch.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <cstdlib>

namespace {

const char* const TAG = "KXUtils";
// Child order from the bottom: the finished picture, the current stroke, the double pen's two
// renders, then the pen itself.
const int PICTURE_Z = 0;
const int STROKE_Z = 10;
const int OUTER_PEN_Z = 98;
const int INNER_PEN_Z = 99;
const int PEN_Z = 100;
// Smooth strokes skip moves closer than this to the last drawn point, in pixels.
const double SMOOTH_MIN_MOVE = 5;

pl::Renderer* renderer() {
    return pl::RenderSystem::getRenderer();
}

pl::Vec2 centreOf(int width, int height) {
    return pl::Vec2(float(width / 2), float(height / 2));
}

float degreesFrom(const pl::Vec2& to, const pl::Vec2& from) {
    return KXUtils::radianToDegree(KXUtils::twoPointRadianNormal(to, from));
}

void releaseImages(KXCanvas::ImageList& images) {
    for (pl::Image* image : images) {
        image->release();
    }
    images.clear();
}

} // namespace

bool KXCanvas::s_useRenderQueueMode = true;

namespace {
const bool queueModeReset = pl::ProcessReset::add(pl::ProcessReset::SERVICES, "canvas queue mode",
                                                  [] { KXCanvas::setUseRenderQueueMode(true); });
} // namespace

KXCanvas::KXCanvas() {
    setTouchSwallowsTouches(true);
}

KXCanvas::~KXCanvas() {
    releaseUndoTextures();
}

KXCanvas* KXCanvas::create(float width, float height) {
    auto* canvas = new KXCanvas();
    if (!canvas->init()) {
        delete canvas;
        return nullptr;
    }
    canvas->autorelease();
    canvas->setCanvasSize(int(width), int(height));
    return canvas;
}

bool KXCanvas::init() {
    if (!KXLayer::init()) {
        return false;
    }
    KXUtils::randomize();
    return true;
}

void KXCanvas::setCanvasSize(int width, int height) {
    if (width == canvasWidth && height == canvasHeight) {
        return;
    }
    canvasWidth = width;
    canvasHeight = height;
    // A new size resets the drawing area to the full canvas, so a custom touchDrawRect has to be
    // set afterwards, as clone does.
    touchDrawRect = pl::Rect(0, 0, float(width), float(height));
    setContentSize(pl::Size(float(width), float(height)));
    recreateRender(true);
}

pl::Size KXCanvas::getCanvasSize() const {
    return pl::Size(float(canvasWidth), float(canvasHeight));
}

// --- Renders

pl::Sprite* KXCanvas::getCanvasSprite() const {
    return pictureRender ? pictureRender->getSprite() : nullptr;
}

pl::RenderTexture* KXCanvas::_createRender() {
    pl::RenderTexture* render = pl::RenderTexture::create(canvasWidth, canvasHeight);
    if (!render) {
        pl::logPrint(pl::LOG_ERROR, TAG, "KXCanvas: no %dx%d render", canvasWidth, canvasHeight);
        return nullptr;
    }
    render->getTexture()->setAntiAliasTexParameters();
    clearRender(render, 0, 0, 0, 0);
    render->setIgnoreAnchorPointForPosition(false);
    render->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    render->setPosition(centreOf(canvasWidth, canvasHeight));
    return render;
}

void KXCanvas::recreateRender(bool flipOld) {
    pl::Texture2D* old = pictureRender ? pictureRender->getTexture() : nullptr;
    if (old) {
        // Removing the render drops its hold on the texture, so this reference keeps the old
        // picture alive until it has been drawn into the new render.
        old->retain();
        removeRender(pictureRender);
    }
    pictureRender = _createRender();
    if (pictureRender) {
        addChild(pictureRender, PICTURE_Z);
    }
    if (old) {
        if (pictureRender) {
            pl::Sprite* copy = pl::Sprite::createWithTexture(old);
            // Drawn through a plain sprite, a render's texture comes out upside down, hence the
            // mirrored copy; cloneTo mirrors for the same reason.
            copy->setScaleY(flipOld ? -1.0f : 1.0f);
            copy->setPosition(centreOf(canvasWidth, canvasHeight));
            drawNodesInto(pictureRender, {copy}, false);
        }
        old->release();
    }
    recreateTempRender();
}

void KXCanvas::createTempRender() {
    if (strokeRender) {
        return;
    }
    strokeRender = _createRender();
    if (strokeRender) {
        // Hidden until a stroke starts; endContinuousLine reads the visibility as the sign that
        // there is a stroke to merge.
        strokeRender->setVisible(false);
        addChild(strokeRender, STROKE_Z);
    }
}

void KXCanvas::recreateTempRender() {
    removeRender(strokeRender);
    createTempRender();
}

void KXCanvas::createPenRender() {
    if (outerPenRender) {
        return;
    }
    outerPenRender = _createRender();
    innerPenRender = _createRender();
    // The two are used as a pair, so if one is missing both are given up. Neither has a parent
    // yet, and removeRender then just clears the pointers.
    if (!outerPenRender || !innerPenRender) {
        removeRender(outerPenRender);
        removeRender(innerPenRender);
        return;
    }
    outerPenRender->setVisible(false);
    innerPenRender->setVisible(false);
    addChild(outerPenRender, OUTER_PEN_Z);
    addChild(innerPenRender, INNER_PEN_Z);
}

void KXCanvas::recreatePenRender() {
    removeRender(outerPenRender);
    removeRender(innerPenRender);
    createPenRender();
}

void KXCanvas::removeRender(pl::RenderTexture*& render) {
    if (render) {
        if (render->getParent()) {
            removeChild(render, true);
        }
        render = nullptr;
    }
}

// --- Render passes under the queue switch

void KXCanvas::clearRender(pl::RenderTexture* render, float r, float g, float b, float a) {
    if (render) {
        // The static switch applies to this one call; the render's flag then goes back to true for
        // other uses, such as beginRenderVisit.
        render->setUseRenderQueue(s_useRenderQueueMode);
        render->clear(r, g, b, a);
        render->setUseRenderQueue(true);
    }
}

void KXCanvas::beginPass(pl::RenderTexture* render) {
    if (render) {
        render->setUseRenderQueue(s_useRenderQueueMode);
        render->begin();
        render->setUseRenderQueue(true);
    }
}

void KXCanvas::endPass(pl::RenderTexture* render) {
    if (render) {
        render->setUseRenderQueue(s_useRenderQueueMode);
        render->end();
        render->setUseRenderQueue(true);
    }
}

void KXCanvas::drawNodesInto(pl::RenderTexture* render, std::initializer_list<pl::Node*> nodes,
                             bool clearFirst) {
    if (clearFirst) {
        clearRender(render, 0, 0, 0, 0);
    }
    beginPass(render);
    for (pl::Node* node : nodes) {
        renderer()->visitAsRoot(node);
    }
    endPass(render);
    // Drawn at once, so that callers may hide or release what they passed as soon as this returns:
    // recreateRender releases the old texture right after.
    flush();
}

void KXCanvas::flush() {
    renderer()->render();
}

// --- Brush

void KXCanvas::setPen(KXPen* newPen) {
    // Setting the same pen again must stop here: going on would remove it from its parent, which
    // may hold the last reference, before adding it back.
    if (newPen == pen) {
        return;
    }
    if (pen) {
        removeChild(pen, true);
    }
    pen = newPen;
    if (pen) {
        addChild(pen, PEN_Z);
    }
}

// --- Drawing passes

bool KXCanvas::isDoublePenInLine() const {
    return pen && pen->isDoublePen() && pen->isDrawContinuousLine();
}

pl::RenderTexture* KXCanvas::drawTarget() const {
    // A stroke that may be discarded or redrawn smoothly has to stay out of the picture until its
    // end, so it goes to strokeRender. beginDraw and endDraw each ask for the target anew, so
    // discardStroke and smoothLine must not change between them.
    const bool throughStroke = (discardStroke || smoothLine) && pen->isDrawContinuousLine();
    return throughStroke && strokeRender ? strokeRender : pictureRender;
}

void KXCanvas::beginDraw() {
    if (!pen) {
        return;
    }
    if (isDoublePenInLine()) {
        if (outerPenRender && innerPenRender) {
            // A double pen draws into its own renders, so no pass is opened; showing them here
            // lets endDraw visit them.
            outerPenRender->setVisible(true);
            innerPenRender->setVisible(true);
        }
        return;
    }
    beginPass(drawTarget());
}

void KXCanvas::endDraw() {
    if (!pen) {
        return;
    }
    if (isDoublePenInLine()) {
        if (outerPenRender && innerPenRender) {
            // The stroke is rebuilt from scratch on each step, outer render first and inner on
            // top, so a new outer segment cannot cover the inner line drawn earlier.
            clearRender(strokeRender, 0, 0, 0, 0);
            beginPass(strokeRender);
            renderer()->visitAsRoot(outerPenRender);
            renderer()->visitAsRoot(innerPenRender);
            endPass(strokeRender);
            // Hidden again, or the canvas would show them as children above the stroke they have
            // just been merged into.
            outerPenRender->setVisible(false);
            innerPenRender->setVisible(false);
        }
    } else {
        endPass(drawTarget());
    }
    // The queue is run before the batch index is reset, so the pen does not reuse a batch that a
    // waiting command still needs.
    if (s_useRenderQueueMode) {
        flush();
        pen->resetBatchIndex();
    }
}

void KXCanvas::clear(float r, float g, float b, float a) {
    // Without the queue the clear acts at once, so commands still waiting are drawn first; later
    // they would paint over the cleared picture.
    if (!s_useRenderQueueMode) {
        flush();
    }
    clearRender(pictureRender, r, g, b, a);
}

void KXCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    beginDraw();
}

void KXCanvas::drawPoint(const pl::Vec2& point) {
    if (pen) {
        pen->drawLine(point, point);
    }
}

void KXCanvas::drawLine(const pl::Vec2& from, const pl::Vec2& to) {
    if (pen) {
        pen->drawLine(from, to);
    }
}

void KXCanvas::drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                          const pl::Vec2& p3) {
    if (pen) {
        pen->drawBezier(p0, p1, p2, p3);
    }
}

void KXCanvas::drawSmoothLine(const KXPointList& points, float smoothing) {
    if (pen) {
        pen->drawSmoothLine(points, smoothing);
    }
}

void KXCanvas::drawSprite(pl::Sprite* sprite, const pl::Vec2& position) {
    if (!sprite) {
        return;
    }
    sprite->setPosition(position);
    drawNodesInto(pictureRender, {sprite}, false);
}

void KXCanvas::beginRenderVisit() {
    if (pictureRender) {
        pictureRender->begin();
    }
}

void KXCanvas::endRenderVisit(bool) {
    if (pictureRender) {
        pictureRender->end();
    }
}

// --- Strokes

void KXCanvas::setPenRenders(bool attach) {
    auto* doublePen = dynamic_cast<KXPenDouble*>(pen);
    if (doublePen) {
        doublePen->setPenRender(attach ? outerPenRender : nullptr,
                                attach ? innerPenRender : nullptr);
    }
}

void KXCanvas::beginContinuousLine(bool useStrokeRender) {
    if (!pen) {
        return;
    }
    const bool doublePen = pen->isDoublePen();
    if (doublePen) {
        createPenRender();
        clearRender(outerPenRender, 0, 0, 0, 0);
        clearRender(innerPenRender, 0, 0, 0, 0);
        setPenRenders(true);
    }
    // A plain pen with useStrokeRender true, as touches pass it, skips this unless the stroke may
    // be discarded or smoothed; its marks go straight to the picture.
    if (doublePen || !useStrokeRender || discardStroke || smoothLine) {
        createTempRender();
        clearRender(strokeRender, 0, 0, 0, 0);
        if (strokeRender) {
            strokeRender->setVisible(true);
        }
    }
    pen->beginDrawContinuousLine();
}

void KXCanvas::redrawSmooth() {
    // The raw stroke is replaced: the pen gets back the colour saved in doTouchBegan, its line is
    // restarted, the renders are cleared and the key points are drawn in one pass.
    pen->restorePenColor();
    computeBezierCurveKeyPoint(touchDrawPoints, touchDrawSmoothPoints);
    pen->endDrawContinuousLine();
    pen->beginDrawContinuousLine();
    if (pen->isDoublePen()) {
        clearRender(outerPenRender, 0, 0, 0, 0);
        clearRender(innerPenRender, 0, 0, 0, 0);
    }
    clearRender(strokeRender, 0, 0, 0, 0);
    beginDraw();
    pen->drawSmoothLine(touchDrawSmoothPoints, 0);
    endDraw();
}

void KXCanvas::endContinuousLine(bool finish) {
    if (!pen) {
        return;
    }
    if (strokeRender && strokeRender->isVisible()) {
        if (finish && smoothLine && !discardStroke) {
            redrawSmooth();
        }
        // Only a finished stroke with discardStroke on is dropped; with finish false even a
        // discardable stroke is merged into the picture.
        if (!(finish && discardStroke)) {
            drawNodesInto(pictureRender, {strokeRender}, false);
        }
        strokeRender->setVisible(false);
    }
    if (pen->isPenAutoRotate()) {
        beginDraw();
        pen->endDrawContinuousLine();
        endDraw();
    } else {
        pen->endDrawContinuousLine();
    }
    // The pen lets go of the renders between strokes, so it does not keep pointers that a later
    // removeRender would make stale.
    setPenRenders(false);
}

pl::Vec2 KXCanvas::touchPoint(pl::Touch* touch) const {
    // The order matters once the canvas is scaled: at scale 2, an offset of (10, 0) moves the
    // point by 10 canvas units when added after the conversion, but by 5 when added before it.
    pl::Vec2 point = touchOffsetInNodeSpace
                         ? convertToNodeSpace(touch->getLocation()) + touchDrawOffset
                         : convertToNodeSpace(touch->getLocation() + touchDrawOffset);
    if (touchDrawFlipY) {
        point.y = float(canvasHeight) - point.y;
    }
    return point;
}

void KXCanvas::doTouchBegan(pl::Touch* touch) {
    if (!pen || !touch) {
        return;
    }
    touchDrawing = true;
    const pl::Vec2 point = touchPoint(touch);
    if (onTouchDrawBegan) {
        onTouchDrawBegan(this, touch);
    }
    // The snapshot comes before the first mark, so one undo takes back the whole stroke; whatever
    // onTouchDrawBegan draws is already part of the snapshot.
    if (isEnableUndo()) {
        pushUndo();
    }
    lastStrokePoint = point;
    if (smoothLine) {
        KXUtils::clearCcpArray(&touchDrawPoints);
        KXUtils::clearCcpArray(&touchDrawSmoothPoints);
        touchDrawPoints.push_back(std::make_unique<pl::Vec2>(point));
        pen->backupPenColor();
    }
    beginContinuousLine(true);
    beginDraw();
    drawPoint(lastStrokePoint);
    endDraw();
    if (onTouchDrawBeganAfter) {
        onTouchDrawBeganAfter(this, touch);
    }
}

void KXCanvas::doTouchMoved(pl::Touch* touch) {
    if (!pen || !touch || drawOnBeganOnly) {
        return;
    }
    const pl::Vec2 point = touchPoint(touch);
    if (smoothLine) {
        // lastStrokePoint stays where it is on a skipped move, so small moves add up: after two
        // moves of 3 the same way, the first is skipped at 3 and the second is drawn at 6.
        if (point.distance(lastStrokePoint) < SMOOTH_MIN_MOVE) {
            return;
        }
        touchDrawPoints.push_back(std::make_unique<pl::Vec2>(point));
    }
    beginDraw();
    drawLine(lastStrokePoint, point);
    endDraw();
    lastStrokePoint = point;
    if (onTouchDrawing) {
        onTouchDrawing(this, touch);
    }
}

void KXCanvas::doTouchEnded(pl::Touch* touch) {
    if (!pen) {
        return;
    }
    endContinuousLine(true);
    if (onTouchDrawEnd) {
        onTouchDrawEnd(this, touch);
    }
    touchDrawing = false;
}

void KXCanvas::setTouchDrawEnabled(bool enabled, bool discard, bool smooth, bool onBeganOnly) {
    touchDrawEnabled = enabled;
    discardStroke = discard;
    smoothLine = smooth;
    drawOnBeganOnly = onBeganOnly;
}

void KXCanvas::setTouchDrawOffset(const pl::Vec2& offset, bool inNodeSpace) {
    touchDrawOffset = offset;
    touchOffsetInNodeSpace = inNodeSpace;
}

// Reduces a touch path to its corners. From an anchor it follows the direction to the next points;
// once that has turned by more than 5 degrees and the run is longer than 10, the sharpest corner
// in the run is kept. For (0,0), (10,0), (20,0), (20,10), (20,20) the run starts level, the fourth
// point lies about 27 degrees off, and (20,0) with its right angle is kept; with both ends the
// result is (0,0), (20,0), (20,20).
void KXCanvas::computeBezierCurveKeyPoint(const KXPointList& source, KXPointList& keys) {
    KXUtils::clearCcpArray(&keys);
    const std::size_t count = source.size();
    auto at = [&source](std::size_t i) { return *source[i]; };
    auto keep = [&keys](const pl::Vec2& point) {
        keys.push_back(std::make_unique<pl::Vec2>(point));
    };
    if (count <= 2) {
        for (std::size_t i = 0; i < count; ++i) {
            keep(at(i));
        }
        return;
    }
    keep(at(0));
    pl::Vec2 anchor = at(0);
    bool angleSet = false;
    float runAngle = 0;
    std::size_t runStart = 0;
    double runLength = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (i == count - 1) {
            keep(at(i));
            break;
        }
        runLength += at(i - 1).distance(at(i));
        const float direction = degreesFrom(at(i), anchor);
        if (!angleSet) {
            runAngle = direction;
            angleSet = true;
            runStart = i;
            continue;
        }
        // Both limits must be passed: the length limit ignores jitter close to the anchor, where a
        // tiny shift makes a large angle.
        if (KXUtils::subDegree(direction, runAngle) <= 5 || runLength <= 10) {
            continue;
        }
        float best = 999;
        std::size_t key = i;
        // Looks at three neighbouring points at a time: a straight path gives 180 degrees at the
        // middle one, and a smaller value means a sharper corner. When the run has fewer than
        // three points, the key stays at i.
        for (std::size_t j = runStart; j + 2 <= i; ++j) {
            const float corner = KXUtils::subDegree(degreesFrom(at(j), at(j + 1)),
                                                    degreesFrom(at(j + 2), at(j + 1)));
            if (corner < best) {
                best = corner;
                key = j + 1;
            }
        }
        keep(at(key));
        // The next run starts from the current point, not from the kept corner, so the points
        // between them are not examined again.
        anchor = at(i);
        angleSet = false;
        runLength = 0;
    }
}

// --- Undo

void KXCanvas::logUndo(const char* operation, const char* text, int count) {
    pl::logPrint(pl::LOG_DEBUG, TAG, "%s: %s %d", operation, text, count);
}

void KXCanvas::setEnableUndo(bool enable, int maxCount, std::unique_ptr<ImageList> images) {
    if (!enable) {
        releaseUndoTextures();
        return;
    }
    if (images) {
        releaseUndoTextures();
        undoImages = std::move(images);
    } else if (undoImages) {
        clearUndo(false);
    } else {
        undoImages = std::make_unique<ImageList>();
        undoImages->reserve(std::size_t(std::max(0, maxCount)));
    }
    maxUndoCount = std::max(0, maxCount);
}

void KXCanvas::pushUndo() {
    if (!undoImages || !pictureRender) {
        return;
    }
    if (maxUndoCount <= 0) {
        logUndo("pushUndo", "no room, bound", maxUndoCount);
        return;
    }
    bool dropped = false;
    // With a bound of 3 and three snapshots stored, the oldest goes first and the count is 3 again
    // after the push.
    if (int(undoImages->size()) >= maxUndoCount) {
        undoImages->front()->release();
        undoImages->erase(undoImages->begin());
        dropped = true;
        logUndo("pushUndo", "pop first:", int(undoImages->size()));
    }
    // Queued marks must reach the render before it is read, or the snapshot would miss them.
    flush();
    pl::Image* snapshot = pictureRender->newImage(false);
    if (!snapshot) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "%s: %s", "pushUndo", "get render image failed.");
        return;
    }
    undoImages->push_back(snapshot);
    doEventUndoChanged(dropped ? CanvasUndoType::PopFirstAndPush : CanvasUndoType::Push);
    logUndo("pushUndo", "push undo:", int(undoImages->size()));
}

bool KXCanvas::undo() {
    if (!isUndoAble() || !pictureRender) {
        return false;
    }
    logUndo("undo", "undo:", int(undoImages->size()));
    pl::Image* snapshot = undoImages->back();
    undoImages->pop_back();
    // setCanvasSize keeps the snapshots, so one of another size can turn up; it is used up, but
    // the picture stays and no event is sent.
    const bool fits = snapshot->getWidth() == canvasWidth && snapshot->getHeight() == canvasHeight;
    if (fits) {
        // Marks still queued would otherwise be drawn over the restored picture.
        flush();
        pictureRender->replaceTextureWithImage(snapshot);
        pictureRender->getTexture()->setAntiAliasTexParameters();
        pictureRender->reattachTexture();
    } else {
        pl::logPrint(pl::LOG_ERROR, TAG, "undo: dropped a %dx%d snapshot of a %dx%d canvas",
                     snapshot->getWidth(), snapshot->getHeight(), canvasWidth, canvasHeight);
    }
    snapshot->release();
    if (fits) {
        doEventUndoChanged(CanvasUndoType::Undo);
    }
    return fits;
}

void KXCanvas::clearUndo(bool notify) {
    if (undoImages) {
        // The list itself stays, so pushUndo goes on storing snapshots; releaseUndoTextures drops
        // the list as well, and pushUndo then does nothing.
        releaseImages(*undoImages);
    }
    if (notify) {
        doEventUndoChanged(CanvasUndoType::Clear);
    }
}

void KXCanvas::releaseUndoTextures() {
    if (undoImages) {
        clearUndo(false);
        undoImages.reset();
    }
}

void KXCanvas::doEventUndoChanged(CanvasUndoType type) {
    if (onUndoChanged) {
        onUndoChanged(this, type);
    }
}

// --- Pictures and copies

pl::Image* KXCanvas::getCanvasImageNew() {
    if (!pictureRender) {
        return nullptr;
    }
    flush();
    // The caller owns the image and must release it, as the undo list does with its snapshots.
    return pictureRender->newImage(true);
}

bool KXCanvas::readCanvasImage(pl::Image* image) {
    if (!pictureRender || !image || image->getWidth() != canvasWidth ||
        image->getHeight() != canvasHeight) {
        pl::logPrint(pl::LOG_ERROR, TAG, "readCanvasImage: the image is not %dx%d", canvasWidth,
                     canvasHeight);
        return false;
    }
    flush();
    return pictureRender->readIntoImage(image);
}

void KXCanvas::setRandomCanvasColorArray(const std::vector<pl::Color3B>& colours) {
    randomCanvasColors = colours;
}

void KXCanvas::clearWithRandomColor() {
    if (!randomCanvasColors.empty()) {
        const pl::Color3B& c =
            randomCanvasColors[KXUtils::randomInt(int(randomCanvasColors.size()))];
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
        return;
    }
    // lrand48 gives 0 to 2^31 - 1, so this factor brings a channel into the range 0 to 1.
    const float scale = 1.0f / 2147483648.0f;
    const float r = float(::lrand48()) * scale;
    const float g = float(::lrand48()) * scale;
    const float b = float(::lrand48()) * scale;
    clear(r, g, b, 1);
}

void KXCanvas::cloneTo(KXCanvas* other) {
    if (!other || !pictureRender) {
        return;
    }
    pl::Sprite* copy = pl::Sprite::createWithTexture(pictureRender->getTexture());
    copy->setScaleY(-1);
    copy->setPosition(centreOf(other->canvasWidth, other->canvasHeight));
    // The target is cleared first and the picture is centred without being resized, so a smaller
    // canvas crops it.
    other->drawNodesInto(other->pictureRender, {copy}, true);
    other->setPen(pen ? pen->clone() : nullptr);
}

KXBase* KXCanvas::clone(bool withTouch, bool cloneOthers) {
    KXCanvas* copy = KXCanvas::create(float(canvasWidth), float(canvasHeight));
    if (!copy) {
        return nullptr;
    }
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, withTouch);
    cloneTo(copy);
    copy->setTouchDrawEnabled(touchDrawEnabled, discardStroke, smoothLine, drawOnBeganOnly);
    copy->setTouchDrawOffset(touchDrawOffset, true);
    copy->touchDrawFlipY = touchDrawFlipY;
    copy->touchDrawOutside = touchDrawOutside;
    // With undo on, the copy starts with an empty list under the same bound; the snapshots are not
    // copied.
    copy->setEnableUndo(isEnableUndo(), maxUndoCount);
    copy->touchDrawRect = touchDrawRect;
    if (withTouch) {
        copy->onTouchDrawBegan = onTouchDrawBegan;
        copy->onTouchDrawBeganAfter = onTouchDrawBeganAfter;
        copy->onTouchDrawEnd = onTouchDrawEnd;
        copy->onTouchDrawing = onTouchDrawing;
        copy->onUndoChanged = onUndoChanged;
    }
    cloneSubNodes(this, copy, withTouch, cloneOthers);
    return copy;
}

// --- Touch entry points

bool KXCanvas::touchBegan(pl::Touch* touch, pl::Event* event) {
    if (!touchDrawEnabled || !isEnabled() || touchDrawing) {
        return false;
    }
    // The area is tested with offset and flip applied, so it is the drawn point that must lie
    // inside, not the finger.
    if (!touchDrawOutside && !touchDrawRect.containsPoint(touchPoint(touch))) {
        return false;
    }
    KXBase::touchBegan(touch, event);
    // The stroke owns this finger even when the mixin's own rules (clicks, drags) took no part
    // in it, so that its moves and its end reach the canvas.
    touchId = touch->getID();
    doTouchBegan(touch);
    return true;
}

void KXCanvas::touchMoved(pl::Touch* touch, pl::Event* event) {
    if (touchDrawEnabled) {
        KXBase::touchMoved(touch, event);
        doTouchMoved(touch);
    }
}

void KXCanvas::touchEnded(pl::Touch* touch, pl::Event* event) {
    if (touchDrawEnabled) {
        KXBase::touchEnded(touch, event);
        doTouchEnded(touch);
    }
    // Reset even when drawing was switched off during the stroke, so the canvas does not stay tied
    // to this finger.
    touchId = -1;
}

void KXCanvas::onEnter() {
    KXLayer::onEnter();
    addTouchEventListener(true, false);
}

void KXCanvas::onExit() {
    removeTouchEventListener();
    KXLayer::onExit();
}
