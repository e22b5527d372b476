/*
 * Shows a node through a fixed viewport with drag, pinch and fling. The content sits centred in
 * contentLayer, whose position and scale do the moving. Touch callbacks leave the wanted step in
 * pendingMove, and update() applies it once a frame, slowed near the edges. On release the content
 * springs back or flings, with touches locked meanwhile. Low and high are the content's edges
 * along one axis in view coordinates; the band is a margin that a drag may reveal and springing
 * back hides.
 */
#include "core/views/HVMapLayer.h"

#include "core/helpers/CoreLog.h"
#include "platform/engine/Actions.h"

#include <algorithm>
#include <cmath>

namespace {

// Touches shorter than this (milliseconds, from 1) can fling.
constexpr std::int64_t kFlingMaxDuration = 299;
constexpr float kFlingMinDistance = 5;
constexpr float kSettleSeconds = 0.3f;
// Creation alone gives the pinch this much room above the cover zoom.
constexpr float kDefaultMaxZoomFactor = 1.5f;

} // namespace

HVMapLayer* HVMapLayer::create(const pl::Size& size, pl::Node* content) {
    return pl::create<HVMapLayer>(size, content);
}

bool HVMapLayer::init(const pl::Size& size, pl::Node* content) {
    if (!content || content->getContentSize().width <= 0 || content->getContentSize().height <= 0) {
        CORE_LOG(pl::LOG_ERROR, "no content to show, or content of no size");
        return false;
    }
    if (!KXLayer::init()) {
        return false;
    }
    contentNode = content;
    setContentSize(size);
    setClipArea(pl::Rect(pl::Vec2::ZERO, size), false);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    // The viewport is the view's touch area, not the content it holds.
    setCustomizeTouchRect(pl::Rect(pl::Vec2::ZERO, size), true);

    const pl::Size& contentSize = content->getContentSize();
    contentLayer = KXLayer::create();
    contentLayer->setContentSize(contentSize);
    contentLayer->setIgnoreAnchorPointForPosition(false);
    contentLayer->setAnchorPoint({0.5f, 0.5f});
    contentLayer->setPosition(size.width / 2, size.height / 2);
    contentLayer->setTouchSwallowsTouches(false);
    contentLayer->noClickMoveEffect();
    addChild(contentLayer);

    if (pl::Node* parent = content->getParent()) {
        parent->removeChild(content, false);
    }
    contentLayer->addChild(content, -1);
    content->setScale(1);
    // Centred in its holder also when it is a layer, which otherwise sits by its corner.
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint({0.5f, 0.5f});
    content->setPosition(contentSize.width / 2, contentSize.height / 2);

    // Must be set before setZoomInfo(), which derives bandX and bandY from it through
    // setCurZoom().
    edgeBand = 50;
    // The larger ratio makes the content cover the view on both axes. An 800x600 view over
    // 1600x1000 content gives 0.5 and 0.6; at 0.6 the content measures 960x600.
    float fit = std::max(size.width / contentSize.width, size.height / contentSize.height);
    setZoomInfo(true, fit, kDefaultMaxZoomFactor * fit, fit);

    contentLayer->setMoveAble(true);
    contentLayer->setZoomAble(true, false);
    contentLayer->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return layerTouchAble(node, event); });
    contentLayer->setOnWillMoveTo(
        [this](pl::Node* node, KXTouchEvent* event) { return layerWillMoveTo(node, event); });
    contentLayer->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { layerTouchEnded(node, event); });
    scheduleUpdate();
    return true;
}

void HVMapLayer::setZoomInfo(bool flag, float minimum, float maximum, float current) {
    zoomFlag = flag;
    minZoom = minimum;
    maxZoom = maximum;
    if (current < minimum) {
        current = minimum;
    }
    if (current > maximum) {
        current = maximum;
    }
    setCurZoom(current, false);
    contentLayer->setZoomMinScale(minimum);
    contentLayer->setZoomMaxScale(maximum);
}

void HVMapLayer::setCurZoom(float zoom, bool) {
    curZoom = zoom;
    contentLayer->setScale(zoom);
    if (edgeBand <= 0.1f) {
        bandX = bandY = edgeBand;
        return;
    }
    const pl::Size& content = contentLayer->getContentSize();
    const pl::Size& view = getContentSize();
    // Half the overhang is the most a band can take, so both edges can keep theirs at once.
    // Content of 960x600 in an 800x600 view has 80 to spare per side in x and gets the full 50; y
    // has 0 and gets none.
    bandX = std::min(edgeBand, std::max(0.0f, (content.width * zoom - view.width) / 2));
    bandY = std::min(edgeBand, std::max(0.0f, (content.height * zoom - view.height) / 2));
}

pl::Rect HVMapLayer::contentBox() const {
    return contentLayer->getBoundingBox();
}

bool HVMapLayer::layerTouchAble(pl::Node*, KXTouchEvent* event) {
    dragging = event && containsTouchLocation(event->touch);
    // A move the last drag left unapplied must not jump the content at this one's first frame.
    pendingMove = pl::Vec2::ZERO;
    return dragging;
}

bool HVMapLayer::layerWillMoveTo(pl::Node*, KXTouchEvent* event) {
    // The step waits for update(), which limits it; the false answer refuses the layer's own move.
    pendingMove = event->deltaFromLast;
    return false;
}

float HVMapLayer::limitDrag(float move, float low, float high, float length, float band) {
    // Steps ending in the band shrink with depth. With length 800 and band 50, a high edge at 840
    // is 10 deep, so a step of -10 becomes -20 / 12, about -1.7.
    if (move < 0 && high + move <= length + band) {
        move = move * 2 / (std::fabs(high - (length + band)) + 2);
    } else if (move >= 0 && low + move >= -band) {
        move = move * 2 / (std::fabs(low + band) + 2);
    }
    // The two clamps stop the edges at the view's border so that no gap opens. The low edge comes
    // last and wins when both apply.
    if (high + move <= length) {
        move = length - high;
    }
    if (low + move >= 0) {
        move = -low;
    }
    return move;
}

void HVMapLayer::update(float) {
    if (!dragging) {
        return;
    }
    pl::Rect box = contentBox();
    const pl::Size& view = getContentSize();
    float dx = limitDrag(pendingMove.x, box.getMinX(), box.getMaxX(), view.width, bandX);
    float dy = limitDrag(pendingMove.y, box.getMinY(), box.getMaxY(), view.height, bandY);
    pendingMove = pl::Vec2::ZERO;
    contentLayer->setPosition(contentLayer->getPosition() + pl::Vec2(dx, dy));
}

float HVMapLayer::springBack(float low, float high, float length, float band) {
    // With band 50, a low edge at -20 gives -30 and so lands on -50. Edges farther out than the
    // band give 0.
    if (low >= -band) {
        return -band - low;
    }
    if (high <= length + band) {
        return length + band - high;
    }
    return 0;
}

float HVMapLayer::limitFling(float fling, float low, float high, float length, float band) {
    // A fling that would reach the border stops a band outside it: with high 1000, length 800 and
    // band 50, -300 would end at 700, so it becomes -150 and ends at 850.
    if (fling < 0 && high + fling <= length) {
        fling = length + band - high;
    }
    if (fling > 0 && low + fling >= 0) {
        fling = -band - low;
    }
    return fling;
}

void HVMapLayer::moveContentLocked(pl::FiniteTimeAction* move) {
    // Touches stay off until the closing callback runs, so stopping contentLayer's actions midway
    // would leave it disabled.
    contentLayer->setEnabled(false, true);
    KXLayer* layer = contentLayer;
    contentLayer->runAction(pl::Sequence::create(
        move, pl::CallFunc::create([layer] { layer->setEnabled(true, true); })));
}

void HVMapLayer::layerTouchEnded(pl::Node*, KXTouchEvent* event) {
    dragging = false;
    pl::Rect box = contentBox();
    const pl::Size& view = getContentSize();
    pl::Vec2 back(springBack(box.getMinX(), box.getMaxX(), view.width, bandX),
                  springBack(box.getMinY(), box.getMaxY(), view.height, bandY));
    // Springing back takes precedence over a fling. Offsets of up to 1 unit are added without
    // animation at the end when no fling follows.
    if (std::fabs(back.x) > 1 || std::fabs(back.y) > 1) {
        moveContentLocked(pl::MoveBy::create(kSettleSeconds, back));
        return;
    }
    std::int64_t duration = event->duration;
    const pl::Vec2& swipe = event->deltaFromStartWorld;
    if (duration >= 1 && duration <= kFlingMaxDuration &&
        (std::fabs(swipe.x) > kFlingMinDistance || std::fabs(swipe.y) > kFlingMinDistance)) {
        // Quicker swipes travel farther: 100 ms gives a factor of 2, so a swipe of (60, 10) asks
        // for (120, 20) before limiting. The minimum of 1 ms also rules out division by zero.
        float speed = 200.0f / float(duration);
        pl::Vec2 fling(
            limitFling(speed * swipe.x, box.getMinX(), box.getMaxX(), view.width, bandX),
            limitFling(speed * swipe.y, box.getMinY(), box.getMaxY(), view.height, bandY));
        moveContentLocked(pl::MoveTo::create(kSettleSeconds, contentLayer->getPosition() + fling));
        return;
    }
    contentLayer->setPosition(contentLayer->getPosition() + back);
}
