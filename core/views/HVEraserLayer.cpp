/*
 * Copies a cover's picture into a canvas, rubs it away with an eraser pen and measures progress on
 * a grid. init() takes over the cover's placement, makes the canvas, draws the cover into it and
 * builds the cells. Cells with a transparent centre drop out at once, and the number left becomes
 * cellTotal. Strokes change the canvas but not the image field, a read-back that coverage checks
 * renew. Those checks also remove erased cells from the list, so later ones have fewer to test.
 */
#include "core/views/HVEraserLayer.h"

#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "core/views/KXRotatePen.h"
#include "framework/nodes/KXTouchEvent.h"
#include "framework/paint/KXCanvas.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace {

const char* const ERASER_BRUSH = "pen/solid_brush.png";
const char* const ERASE_CHECK_KEY = "erase_check";

pl::Vec2 centreOf(const pl::Size& size) {
    return pl::Vec2(size.width / 2, size.height / 2);
}

} // namespace

HVEraserLayer* HVEraserLayer::create(pl::Node* cover, const pl::Size& cellSize) {
    auto* layer = new HVEraserLayer();
    if (!layer->init(cover, cellSize)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

HVEraserLayer::~HVEraserLayer() {
    if (image) {
        image->release();
    }
}

bool HVEraserLayer::init(pl::Node* cover, const pl::Size& size) {
    if (!KXLayer::init()) {
        return false;
    }
    // A cell size of 0 would keep the loops in buildGrid() from advancing.
    if (!cover || cover->getContentSize().width < 1 || cover->getContentSize().height < 1 ||
        size.width <= 0 || size.height <= 0) {
        CORE_LOG(pl::LOG_ERROR, "HVEraserLayer: no cover picture or no cell size");
        return false;
    }
    setContentSize(cover->getContentSize());
    setIgnoreAnchorPointForPosition(cover->isIgnoreAnchorPointForPosition());
    setAnchorPoint(cover->getAnchorPoint());
    setPosition(cover->getPosition());
    setScaleX(cover->getScaleX());
    setScaleY(cover->getScaleY());
    if (cover->getParent()) {
        cover->getParent()->addChild(this, cover->getLocalZOrder() + 1);
    }
    cellSize = size;
    if (!initCanvas()) {
        return false;
    }
    renderNodeInCanvas(cover);
    cover->setVisible(false);
    return true;
}

bool HVEraserLayer::initCanvas() {
    const pl::Size size = getContentSize();
    canvas = KXCanvas::create(size.width, size.height);
    if (!canvas) {
        return false;
    }
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setAnchorPoint({0.5f, 0.5f});
    canvas->setPosition(centreOf(size));
    addChild(canvas);
    canvas->setTouchDrawEnabled(false, false, false, false);
    canvas->setTouchDrawOutside(true);
    canvas->setTouchSwallowsTouches(false);
    setPen(ERASER_BRUSH, 1, 0);
    refreshImage();
    // The first read-back doubles as a test: without an image no coverage can be measured, so
    // init() fails.
    return image != nullptr;
}

void HVEraserLayer::setPen(const char* file, float size, float rotation) {
    KXRotatePen* pen = KXRotatePen::create(file);
    if (!pen) {
        CORE_LOG(pl::LOG_ERROR, "HVEraserLayer: no brush %s", file);
        return;
    }
    pen->setPenRotate(rotation);
    pen->setPenSize(size);
    pen->setPenEraserMode(true);
    canvas->setPen(pen);
}

void HVEraserLayer::renderNodeInCanvas(pl::Node* node) {
    const pl::Vec2 position = node->getPosition();
    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    const pl::Vec2 anchor = node->getAnchorPoint();
    const bool ignoreAnchor = node->isIgnoreAnchorPointForPosition();
    const bool visible = node->isVisible();

    // The node is drawn centred and unscaled because the canvas has its unscaled size and the
    // layer itself carries the scale. The old values return below, after render() has run the
    // queued draw.
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(centreOf(getContentSize()));
    node->setScale(1.0f);
    node->setVisible(true);
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    canvas->beginRenderVisit();
    renderer->visitAsRoot(node);
    canvas->endRenderVisit(true);
    renderer->render();

    node->setVisible(visible);
    node->setIgnoreAnchorPointForPosition(ignoreAnchor);
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);

    buildGrid();
    // Exact mode walks the whole grid, so cells over transparent parts are gone before cellTotal
    // is taken. The interval of 0 bypasses the throttle.
    checkCoverage(true, 0, 1.0f);
    cellTotal = int(cells.size());
}

void HVEraserLayer::buildGrid() {
    const pl::Size size = getContentSize();
    cells.clear();
    // The last cells can stick out: width 100 with cells of 30 gives starts at 0, 30, 60 and 90,
    // and the last centre, 105, lies outside the picture.
    for (float y = 0; y < size.height; y += cellSize.height) {
        for (float x = 0; x < size.width; x += cellSize.width) {
            cells.emplace_back(x, y, cellSize.width, cellSize.height);
        }
    }
}

void HVEraserLayer::eraseTouchBegin(KXTouchEvent* event, const pl::Vec2& offset) {
    if (!event) {
        return;
    }
    canvas->setTouchDrawOffset(offset, true);
    canvas->doTouchBegan(event->touch);
}

void HVEraserLayer::eraseTouchMove(KXTouchEvent* event) {
    if (event) {
        canvas->doTouchMoved(event->touch);
    }
}

void HVEraserLayer::eraseTouchEnd(KXTouchEvent* event) {
    canvas->doTouchEnded(event ? event->touch : nullptr);
}

bool HVEraserLayer::erasePoint(const pl::Vec2& worldPoint) {
    const pl::Vec2 point = convertToNodeSpace(worldPoint);
    // lastPoint changes on a stamp, not on a refusal, so small movements add up until they exceed
    // a cell width.
    if (point.distance(lastPoint) <= cellSize.width) {
        return false;
    }
    if (HVUtils::isPointTransparentInImage(point, image)) {
        return false;
    }
    lastPoint = point;
    canvas->beginDraw();
    canvas->drawPoint(canvas->convertToNodeSpace(convertToWorldSpace(point)));
    canvas->endDraw();
    return true;
}

void HVEraserLayer::eraseAll() {
    cells.clear();
    // A plain clear: the pass pair of a clear-and-draw would stay open without a brush.
    canvas->clear(0, 0, 0, 0);
}

bool HVEraserLayer::isEraseFinish(int interval, float ratio) {
    return checkCoverage(false, interval, ratio);
}

void HVEraserLayer::refreshImage() {
    // When the read-back fails, the older image stays in use.
    pl::Image* fresh = canvas->getCanvasImageNew();
    if (!fresh) {
        return;
    }
    if (image) {
        image->release();
    }
    image = fresh;
}

bool HVEraserLayer::checkCoverage(bool exact, int interval, float ratio) {
    if (interval > 0 && !HVUtils::canClick(ERASE_CHECK_KEY, interval)) {
        return false;
    }
    // The fraction is cut off: 50 cells at ratio 0.75 allow 12.5, so 12 opaque cells pass and 13
    // do not.
    const int limit = int((1 - ratio) * float(cellTotal));
    refreshImage();
    if (!image) {
        return false;
    }
    const float width = float(image->getWidth());
    const float height = float(image->getHeight());
    int count = 0;
    for (auto cell = cells.begin(); cell != cells.end();) {
        const pl::Vec2 centre(cell->getMidX(), cell->getMidY());
        const float row = height - centre.y;
        // A centre outside the image has no pixel to test. Its cell stays in the list but is not
        // counted as opaque.
        if (centre.x <= 0 || centre.x >= width || row <= 0 || row >= height) {
            ++cell;
            continue;
        }
        if (HVUtils::isPointTransparentInImage(centre, image)) {
            cell = cells.erase(cell);
            continue;
        }
        ++count;
        // One cell over the limit settles the answer. Cells behind it wait for a later check, so
        // the list can still hold erased ones.
        if (count > limit && !exact) {
            return false;
        }
        ++cell;
    }
    return count <= limit;
}
