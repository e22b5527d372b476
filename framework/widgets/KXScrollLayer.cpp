/*
 * Lays out items along one axis and scrolls them by moving the layer itself behind a fixed window,
 * scrollRect. Content comes from initWithItems(), which places given nodes one after another, or
 * from initWithSubNodes(), which measures children already in place. Both leave a content length
 * and a page count. getMinPosition() and getMaxPosition() derive the scroll range from that
 * length, the window, the first page position and the end spaces. The touch handlers slow drags
 * beyond this range and pass the finished drag to updateScrollPosition(). The axis helpers let
 * both directions share this code.
 */
#include "framework/widgets/KXScrollLayer.h"

#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXTrackBar.h"

#include "platform/base/Log.h"
#include "platform/engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the lowest item edge search starts.
const float kNoEdge = 99999;

// Slots of laid-out children: the gap to a neighbour is shared at its middle.
float midway(float from, float to) {
    return from + (to - from) / 2;
}

} // namespace

int KXScrollLayer::s_scheduleNo = 0;

bool KXScrollLayer::init() {
    if (!KXLayer::init()) {
        return false;
    }
    // The list itself takes no clicks; they come from the items, through handleItemClick().
    setClickAble(false);
    setMoveAble(true);
    setTouchSwallowsTouches(true);
    setRelativeMove(false);
    setMoveEffect(false);
    // The list moves along its own axis only.
    setHorizontalMove(isHScrollbox());
    setVerticalMove(!isHScrollbox());
    return true;
}

KXScrollLayer::~KXScrollLayer() {
    releasePendingInsertions();
    pl::retainAssign(pageChangedTrackbar, static_cast<KXTrackBar*>(nullptr));
}

void KXScrollLayer::onEnter() {
    KXLayer::onEnter();
    loadFirstPageOnce(true, false);
}

void KXScrollLayer::cleanup() {
    KXLayer::cleanup();
    releasePendingInsertions();
}

// --- Axis helpers

float KXScrollLayer::axisPosition() const {
    return isHScrollbox() ? position.x : position.y;
}

pl::Vec2 KXScrollLayer::withAxisPosition(float along) const {
    return isHScrollbox() ? pl::Vec2(along, position.y) : pl::Vec2(position.x, along);
}

float KXScrollLayer::slotLength(const KXScrollItem* item) const {
    return isHScrollbox() ? item->getSlotWidth() : item->getSlotHeight();
}

float KXScrollLayer::axisScale() const {
    return isHScrollbox() ? scaleX : scaleY;
}

float KXScrollLayer::pageSize() const {
    return isHScrollbox() ? scrollRect.size.width : scrollRect.size.height;
}

float KXScrollLayer::contentLength() const {
    return isHScrollbox() ? contentWidth : contentHeight;
}

void KXScrollLayer::setContentLength(float length) {
    (isHScrollbox() ? contentWidth : contentHeight) = length;
}

float KXScrollLayer::positionOfOffset(float offset) const {
    // Later items lie to the right or below, so the layer moves left or up to show them. From a
    // first page at 0, an offset of 300 gives x = -300 in a horizontal list and y = 300 in a
    // vertical one.
    return isHScrollbox() ? firstPagePosition.x - offset : firstPagePosition.y + offset;
}

// --- Building

void KXScrollLayer::setUpItemTouch(KXBase* base) const {
    // An item must not keep the touch to itself, or a drag that starts on it would not reach the
    // list.
    base->setTouchSwallowsTouches(false);
    // A list priority of -10 gives the items -11; 0 leaves the items' own priority as it is.
    if (touchPriority != 0) {
        base->setTouchPriority(touchPriority - 1);
    }
}

void KXScrollLayer::initWithItems(const KXRefList<KXScrollItem>& given, const pl::Rect& rect,
                                  const pl::Rect* touch, bool lazy, std::uint8_t effectOpacity,
                                  const pl::Color3B& effectColor, bool clickable,
                                  bool itemTouchRects, bool clip, float space, float firstOffset) {
    builtFromSubNodes = false;
    scrollRect = rect;
    touchRect = touch ? *touch : rect;
    lazyLoad = lazy;
    preSelectedItem = -2;
    selectedItem = -1;
    setCustomizeTouchRect(touchRect, true);
    itemSpace = std::max(space, 0.0f);
    // Full opacity with white changes nothing visible, so this pair stands for no click effect at
    // all.
    bool effectOff = effectOpacity == 255 && effectColor == pl::Color3B::WHITE;
    // The list's own items may be passed in to lay them out again; they need no copy then.
    if (&given != &items) {
        items = given;
    }
    // The item nodes may have no other owner than this list: hold them while the children go.
    KXRefList<pl::Node> holding;
    for (KXScrollItem* item : items) {
        holding.pushBack(item->getContentNode());
    }
    removeAllChildrenWithCleanup(true);
    background = nullptr;
    if (items.empty()) {
        return;
    }
    if (clip) {
        setClipArea(scrollRect, true);
    }
    bool horizontal = isHScrollbox();
    // The cursor is the leading edge of the next slot: the left side going right, or the top going
    // down. A rectangle at y = 100 with height 400 and a first offset of 10 starts at 490.
    float cursor =
        horizontal ? rect.origin.x + firstOffset : rect.origin.y + rect.size.height - firstOffset;
    // Across the axis the content is as large as the window. Along it the length starts at 0 and
    // layOutItem() adds slot by slot.
    contentWidth = horizontal ? 0 : rect.size.width;
    contentHeight = horizontal ? rect.size.height : 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        layOutItem(int(i), items.at(i), cursor, clickable, effectOff, effectOpacity, effectColor,
                   itemTouchRects);
    }
    // Slots are in the layer's own units, but scroll positions are in its parent's. The scale is
    // therefore applied once, after all slots are added.
    contentWidth *= scaleX;
    contentHeight *= scaleY;
    resetPages();
}

void KXScrollLayer::layOutItem(int index, KXScrollItem* item, float& cursor, bool clickable,
                               bool effectOff, std::uint8_t effectOpacity,
                               const pl::Color3B& effectColor, bool itemTouchRects) {
    KXBase* base = item->getContentBase();
    pl::Node* node = item->getContentNode();
    if (!node) {
        return;
    }
    // The tag becomes the place in this list and replaces an earlier one, such as the file index
    // set by KXScrollItem::create().
    node->setTag(index);
    bool horizontal = isHScrollbox();
    float slot = slotLength(item);
    pl::Vec2 anchor = node->getAnchorPoint();
    // With a gap, the anchor moves to the leading edge and the node sits right at the cursor.
    // Without one, the anchor stays and the node is shifted instead: cursor 100, slot 80 and
    // anchor 0.5 put a horizontal item at x = 140, and cursor 400 puts a vertical one at y = 360.
    if (itemSpace > 0) {
        node->setAnchorPoint(horizontal ? pl::Vec2(0, anchor.y) : pl::Vec2(anchor.x, 1));
    }
    float offset = itemSpace > 0 ? 0 : slot * (horizontal ? anchor.x : 1 - anchor.y);
    node->setPosition(horizontal ? pl::Vec2(cursor + offset, node->getPositionY())
                                 : pl::Vec2(node->getPositionX(), cursor - offset));
    cursor += horizontal ? slot + itemSpace : -(slot + itemSpace);
    // The gap after the last item counts too: three slots of 100 with a space of 10 make 330.
    // itemsLength() counts the same way.
    setContentLength(contentLength() + slot + itemSpace);

    base->saveCurrentProperties();
    setUpItemTouch(base);
    base->setClickAble(clickable);
    if (effectOff) {
        base->noClickMoveEffect();
    } else {
        base->setEffectOpacity(effectOpacity);
        base->setEffectColor(effectColor);
    }
    if (itemSelectedSeparator) {
        base->setSelectedSpriteSuffix(
            itemSelectedSeparator,
            itemSelectedSuffix.empty() ? nullptr : itemSelectedSuffix.c_str(), false);
    }
    // Only framework layers get this rectangle. Subtracting the node's position turns the list's
    // touch area into coordinates relative to the node.
    if (itemTouchRects && base->getKXInstanceType() == KXLayerType) {
        pl::Vec2 at = node->getPosition();
        base->setCustomizeTouchRect(
            horizontal ? pl::Rect(-offset, touchRect.origin.y - at.y, slot, touchRect.size.height)
                       : pl::Rect(touchRect.origin.x - at.x, -offset, touchRect.size.width, slot),
            true);
    }
    if (clickable) {
        // The node may outlive the list: only a child of this list reaches it.
        KXScrollLayer* list = this;
        base->setOnClick([list](pl::Node* clicked, KXTouchEvent* event) {
            if (clicked && clicked->getParent() == list) {
                list->handleItemClick(clicked, event);
            }
        });
    }
    addChild(node);
}

void KXScrollLayer::resetPages() {
    float size = pageSize();
    // A remainder of up to a twentieth of a page opens no new page. With a page of 500, a length
    // of 1020 gives 2 pages and 1030 gives 3. An empty list or a window without size still has one
    // page.
    float pages = size > 0 ? contentLength() / size : 0;
    float whole = std::floor(pages);
    pageCount = std::max(1.0f, whole + (pages - whole > 0.05f ? 1 : 0));
    currentPage = 0;
    lastShownPage = 0;
    firstPageLoaded = false;
}

void KXScrollLayer::initWithSubNodes(bool clip) {
    builtFromSubNodes = true;
    // The layer's present box in its parent becomes the window, so size, scale and position must
    // be set before this call.
    scrollRect = getBoundingBox();
    if (clip) {
        setClipArea(scrollRect, true);
    }
    touchRect = scrollRect;
    setCustomizeTouchRect(touchRect, true);
    preSelectedItem = -2;
    selectedItem = -1;
    items.clear();

    bool horizontal = isHScrollbox();
    std::vector<pl::Node*> nodes;
    for (pl::Node* child : children) {
        // Children that are not framework nodes stay in the layer but do not become items.
        if (KXBase::convertToKXBase(child)) {
            nodes.push_back(child);
        }
    }
    if (horizontal) {
        // The slots below are measured between neighbours, so the nodes must be in reading order,
        // whatever order they were added in. Equal positions keep their child order.
        std::stable_sort(nodes.begin(), nodes.end(), compareNodeByPositionX);
    } else {
        // The swapped arguments sort from high to low, because a vertical list reads from the top.
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](pl::Node* a, pl::Node* b) { return compareNodeByPositionY(b, a); });
    }
    const pl::Size& size = contentSize;
    float farEdge = horizontal ? 0 : kNoEdge;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        KXBase* base = KXBase::convertToKXBase(nodes[i]);
        setUpItemTouch(base);
        pl::Rect box = nodes[i]->getBoundingBox();
        pl::Rect previous = i > 0 ? nodes[i - 1]->getBoundingBox() : pl::Rect();
        bool hasNext = i + 1 < nodes.size();
        pl::Rect next = hasNext ? nodes[i + 1]->getBoundingBox() : pl::Rect();
        float start, end;
        if (horizontal) {
            // The first slot begins at the layer's edge, the last ends with its own box, and gaps
            // between are halved. Boxes from 10 to 90 and from 110 to 190 get the slots 0 to 100
            // and 100 to 190.
            start = i == 0 ? 0 : midway(previous.getMaxX(), box.getMinX());
            end = hasNext ? midway(box.getMaxX(), next.getMinX()) : box.getMaxX();
            farEdge = std::max(farEdge, box.getMaxX());
        } else {
            // The same from the top down: in a layer 400 high, boxes from 300 to 380 and from 180
            // to 280 meet at 290, and both slots are 110 long.
            start = i == 0 ? size.height : midway(previous.getMinY(), box.getMaxY());
            end = hasNext ? midway(box.getMinY(), next.getMaxY()) : box.getMinY();
            // Taken over all boxes, since a large item can reach further than the one sorted last.
            farEdge = std::min(farEdge, box.getMinY());
        }
        nodes[i]->setTag(int(i));
        items.pushBack(horizontal ? KXScrollItem::create(base, end - start, size.height)
                                  : KXScrollItem::create(base, size.width, start - end));
    }
    if (horizontal) {
        contentWidth = farEdge * scaleX;
        contentHeight = scrollRect.size.height;
    } else {
        contentWidth = scrollRect.size.width;
        // Measured from the window's top to the lowest edge: a window of 400 with an edge at -200
        // and scale 1 gives 600. Without items the edge is still kNoEdge, which must not enter the
        // sum.
        contentHeight = items.empty() ? 0 : scrollRect.size.height - farEdge * scaleY;
    }
    // Wherever the layer stands now counts as the first page, and scroll offsets are measured from
    // here.
    firstPagePosition = position;
    resetPages();
}

bool compareNodeByPositionX(pl::Node* a, pl::Node* b) {
    return a->getPositionX() < b->getPositionX();
}

bool compareNodeByPositionY(pl::Node* a, pl::Node* b) {
    return a->getPositionY() < b->getPositionY();
}

// --- Geometry and bounds

float KXScrollLayer::getMinPosition() const {
    if (isHScrollbox()) {
        float x = firstPagePosition.x;
        // The content's overhang is the way to the left: from x = 0, a length of 800 in a window
        // of 300 gives -500. Content shorter than the window would give a value above x, so the
        // minimum keeps it at x. The last space extends the range further.
        return std::min(x - (contentWidth - scrollRect.size.width), x) - lastSpace;
    }
    return firstPagePosition.y - firstSpace;
}

float KXScrollLayer::getMaxPosition() const {
    if (isHScrollbox()) {
        return firstPagePosition.x + firstSpace;
    }
    float y = firstPagePosition.y;
    // The mirror of the horizontal minimum, as a vertical list moves up: from y = 0, a length of
    // 900 in a window of 400 gives 500, and short content gives 0, before the last space is added.
    return std::max(y + (contentHeight - scrollRect.size.height), y) + lastSpace;
}

pl::Vec2 KXScrollLayer::getLastPagePosition() const {
    // The end of the content is reached at the lowest x, but at the highest y.
    return withAxisPosition(isHScrollbox() ? getMinPosition() : getMaxPosition());
}

void KXScrollLayer::setScrollRect(const pl::Rect& rect) {
    scrollRect = rect;
    if (isClipAreaEnabled()) {
        setClipArea(rect, true);
    }
    touchRect = rect;
    setCustomizeTouchRect(touchRect, true);
    // The window size is part of the scroll range, so the limits are renewed before the position
    // is updated against them.
    applyLimitRect();
    updateScrollPosition(0, 0);
}

void KXScrollLayer::resetScrollRectWithBoundingBox() {
    // Set first, because setScrollRect() works out the new limits from it.
    firstPagePosition = position;
    setScrollRect(getBoundingBox());
}

void KXScrollLayer::setScrollFirstLastSpace(float first, float last) {
    firstSpace = first;
    lastSpace = last;
    applyLimitRect();
    updateScrollPosition(0, 0);
}

void KXScrollLayer::setScrollContentLength(float length) {
    // The length has to include the layer's scale already, as it does after the items are laid
    // out. refreshScrollContent() gets such a value from itemsLength().
    setContentLength(length);
    applyLimitRect();
}

float KXScrollLayer::itemsLength(int index) const {
    float length = 0;
    // Counts the item at `index` as well. Slots of 100 with a space of 10 and a scale of 0.5 give
    // 110 for index 1. An index of -1 gives 0, and one past the end gives the length of the whole
    // list.
    for (int i = 0; i <= index && i < getItemCount(); ++i) {
        length += (slotLength(items.at(std::size_t(i))) + itemSpace) * axisScale();
    }
    return length;
}

void KXScrollLayer::refreshScrollContent() {
    setScrollContentLength(itemsLength(getItemCount() - 1));
    // While scrolling is paused only the limits change, and the layer stays where it is.
    if (!scrollPaused) {
        updateScrollPosition(0, 0);
    }
}

// --- Touch

bool KXScrollLayer::doEventTouchAble(KXTouchEvent* event) {
    // A finger put down catches a list that is still gliding. The point stored next is where
    // doEventWillMoveTo() measures its first step from.
    stopActionByTag(kScrollActionTag);
    lastTouchPoint = event->point;
    return KXLayer::doEventTouchAble(event);
}

bool KXScrollLayer::doEventWillMoveTo(KXTouchEvent* event) {
    if (!limitScroll) {
        pl::Vec2 world = event->touch ? event->touch->getLocation() : lastTouchPoint;
        pl::Vec2 touchPoint = parent ? parent->convertToNodeSpace(world) : world;
        pl::Vec2 step = touchPoint - lastTouchPoint;
        lastTouchPoint = touchPoint;
        bool horizontal = isHScrollbox();
        float d = horizontal ? step.x : step.y;
        float c = axisPosition();
        float lowest = getMinPosition();
        float highest = getMaxPosition();
        // Tests the position before this step, so the step that crosses the bound still runs at
        // full speed.
        if (c < lowest || c > highest) {
            float bound = c < lowest ? lowest : highest;
            // The further out, the less a drag moves the list: a step of 10 counts as 5 when it is
            // 50 past the bound and as 2.5 at 150. The result overwrites the event's point, which
            // the base handler then receives.
            float damped = c + d * 50 / (std::fabs(c - bound) + 50);
            (horizontal ? event->point.x : event->point.y) = damped;
        }
    }
    return KXLayer::doEventWillMoveTo(event);
}

void KXScrollLayer::doEventMoveEnded(KXTouchEvent* event) {
    KXLayer::doEventMoveEnded(event);
    if (enabled && !scrollPaused) {
        // The whole way since the touch began, not the last step, goes on together with the time
        // it took.
        pl::Vec2 drag = event->deltaFromStartWorld;
        updateScrollPosition(isHScrollbox() ? drag.x : drag.y, event->duration);
    }
}

bool KXScrollLayer::containsTouchLocation(pl::Touch* touch) {
    if (!touch) {
        return false;
    }
    if (!customTouchRectEnabled) {
        return getContentRectInNode().containsPoint(convertTouchToNodeSpace(touch));
    }
    pl::Vec2 world = touch->getLocation();
    // A rectangle kept in the parent's space stays in place while the layer scrolls beneath it.
    // Otherwise the touch is compared in world coordinates.
    pl::Vec2 point = customTouchRectInNode && parent ? parent->convertToNodeSpace(world) : world;
    return customTouchRect.containsPoint(point);
}

void KXScrollLayer::handleItemClick(pl::Node* node, KXTouchEvent* event) {
    if (event && event->touch) {
        pl::Vec2 world = event->touch->getLocation();
        // An item can reach beyond the window, and a click on that part must not count. An event
        // without a touch has no place to check and goes straight to the callback.
        if (!touchRect.containsPoint(parent ? parent->convertToNodeSpace(world) : world)) {
            return;
        }
    }
    if (itemClickCallback) {
        itemClickCallback(node, event);
    }
}

// --- Subclasses

namespace {
template <typename List> List* createList(List* list) {
    return KXSprite::pooled<List>(list, [](List* made) { return made->init(); });
}
} // namespace

KXHScrollLayer* KXHScrollLayer::create() {
    return createList(new KXHScrollLayer());
}

KXVScrollLayer* KXVScrollLayer::create() {
    return createList(new KXVScrollLayer());
}

float KXHScrollLayer::getItemScrollPosition(int index) {
    // The offset runs to the end of the item, and the bound stops it at the last page. With a
    // first page at 0 and slots of 100, index 1 gives -200, or -150 if that is the lowest
    // position.
    return std::max(positionOfOffset(itemsLength(index)), getMinPosition());
}

float KXVScrollLayer::getItemScrollPosition(int index) {
    // Scrolling goes upwards here, so the bound is the highest position: the same item gives 200,
    // or 150 if the range ends there.
    return std::min(positionOfOffset(itemsLength(index)), getMaxPosition());
}
