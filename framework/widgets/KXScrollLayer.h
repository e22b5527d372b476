#pragma once

#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXRefList.h"
#include "framework/widgets/KXScrollItem.h"

#include "platform/base/Color.h"
#include "platform/base/Mat4.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KXTrackBar;
namespace pl {
class FiniteTimeAction;
}

// The framework's list: item nodes laid out in slots along one axis inside a visible window
// (the scroll rectangle, in the parent's space), dragged by one finger with a rubber band beyond
// the ends, flung after a quick release, or turned page by page. It can load its pages lazily,
// drives a page indicator, reports item taps, page changes and the end of every scroll
// movement, and animates the insertion and removal of single items.
//
// Positions along the axis are the list's own x (horizontal lists, which move left to show later
// items) or y (vertical lists, which move up). Lengths are design units; slot lengths are scaled
// by the list's scale on the axis. Every list has at least one page. Engine thread only; moves
// run tagged `kScrollActionTag`, and the one-shot timers of insertions and removals are keyed by
// a text and a counter shared by all lists.
class KXScrollLayer : public KXLayer {
public:
    using ItemClickCallback = std::function<void(pl::Node*, KXTouchEvent*)>;
    using PageChangeCallback = std::function<void(pl::Node*, int newPage, int oldPage)>;
    using ListCallback = std::function<void(KXScrollLayer*)>;

    static const int kScrollActionTag = 3101;
    // Numbers the one-shot timers of item insertion and removal for all lists together.
    static int s_scheduleNo;

    // Dragged along the subclass's axis only.
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    // Pending insertions can no longer finish: their nodes are given back.
    void cleanup() override;
    ~KXScrollLayer() override;

    // --- Building
    // Lays `items` out from the start of `scrollRect` (offset by `firstOffset`), `itemSpace`
    // (0 when negative) after every slot. A null `touchRect` means the scroll rectangle. The
    // item pressed effect is off for opacity 255 with white. With no items the children are
    // removed and the pages stay as they were.
    void initWithItems(const KXRefList<KXScrollItem>& items, const pl::Rect& scrollRect,
                       const pl::Rect* touchRect, bool lazyLoad, std::uint8_t effectOpacity,
                       const pl::Color3B& effectColor, bool clickable, bool itemTouchRects,
                       bool clip, float itemSpace, float firstOffset);
    // Makes the items from the framework children already placed in the list (by a layout), in
    // axis order (file order among equals); the scroll rectangle is the list's bounding box.
    void initWithSubNodes(bool clip);

    // --- Geometry and bounds
    void setScrollRect(const pl::Rect& rect);
    void resetScrollRectWithBoundingBox();
    const pl::Rect& getScrollRect() const { return scrollRect; }
    const pl::Rect& getTouchRect() const { return touchRect; }
    // Extra scroll room before the first and after the last item.
    void setScrollFirstLastSpace(float first, float last);
    void setScrollContentLength(float length);
    // The content length from the slots and the gap; settles unless paused.
    void refreshScrollContent();
    float getMinPosition() const;
    float getMaxPosition() const;
    const pl::Vec2& getFirstPagePosition() const { return firstPagePosition; }
    pl::Vec2 getLastPagePosition() const;
    // The axis position that shows item `index` at the start, never beyond the list's end.
    virtual float getItemScrollPosition(int index) = 0;
    float getItemSpace() const { return itemSpace; }
    float getContentWidth() const { return contentWidth; }
    float getContentHeight() const { return contentHeight; }

    // --- Pages
    float getPageCount() const { return pageCount; }
    // In page mode the page last shown, otherwise the page of the current position (fractional).
    float getCurrentPage() const;
    float getPageFromPosition(float position) const;
    // The first and last item index of `page` and the page's position (written with `first`);
    // `first` is -1 when the page has no item.
    virtual void getPageItems(float page, int* first, int* last, float* pagePosition);
    // Null when the current page has no item.
    KXScrollItem* getCurrentPageFirstItem();
    // Out of range: clamped when page moves are animated, wrapped around otherwise.
    void showPage(float page, bool asyncLoad, bool animated);
    void showCurrPage(bool animated) { showPage(currentPage, true, animated); }
    void showNextPage() { showPage(currentPage + 1, true, true); }
    void showPrevPage() { showPage(currentPage - 1, true, true); }
    void loadFirstPageOnce(bool asyncLoad, bool animated);
    void showPageAndHideOther(float page);
    void showLast(bool asyncLoad, bool animated);
    void setFirstPageLoaded(bool loaded) { firstPageLoaded = loaded; }
    // Also whether the list can be dragged.
    void setIsPageScrollAni(bool on);
    bool getIsPageScrollAni() const { return isPageScrollAni; }
    // A release turns whole pages (while page moves are animated).
    void setPageMode(bool on) { pageMode = on; }
    bool isPageMode() const { return pageMode; }
    // Given the page count and the current page now, and every page change after; shown only
    // for more than one page. Held by reference while set.
    void setPageChangedTrackbar(KXTrackBar* bar);
    KXTrackBar* getPageChangedTrackbar() const { return pageChangedTrackbar; }

    // --- Items
    const KXRefList<KXScrollItem>& getItems() const { return items; }
    // For lists that lay their items out themselves; `refreshScrollContent` after a change.
    KXRefList<KXScrollItem>& getItems() { return items; }
    int getItemCount() const { return int(items.size()); }
    // Null out of range.
    KXScrollItem* getItem(int index) const;
    // The item whose node is `node`; null when the node is not in the list.
    KXScrollItem* getItem(pl::Node* node) const;
    // The node's index in the list, -1 when it is not in it.
    int getItemIndex(pl::Node* node) const;
    // Puts `item` at `index` (clamped) and moves the later items one slot on over
    // `moveDuration` after `delay`; the node joins the list at the returned point (the list's
    // space) when they are done, then `done` runs. The list holds the node meanwhile.
    pl::Vec2 insertItem(int index, KXScrollItem* item, float moveDuration, const ListCallback& done,
                        float delay);
    pl::Vec2 addItem(KXScrollItem* item, float moveDuration, const ListCallback& done, float delay);
    // Takes the item out and moves the later items one slot back over `duration`; out of range
    // or not in the list: nothing happens. With `removeNode` the node leaves its parent.
    void removeItem(int index, float duration, bool removeNode, const ListCallback& done);
    void removeItem(KXScrollItem* item, float duration, bool removeNode, const ListCallback& done);
    void removeItem(pl::Node* node, float duration, bool removeNode, const ListCallback& done);
    void setSelectedItem(int index);
    int getSelectedItem() const { return selectedItem; }
    int getPreSelectedItem() const { return preSelectedItem; }
    // Handed to every item's selected-texture setting by the next `initWithItems`; the
    // separator must outlive the list (a literal).
    void setSpriteItemSelectedSuffix(const char* separator, const char* suffix);

    // --- Scrolling control and callbacks
    void pauseScroll();
    // Scrolling comes back 0.1 s later, unless paused again meanwhile.
    void resumeScroll();
    bool isScrollPaused() const { return scrollPaused; }
    // On: drags are clamped to the bounds plus the given room; no rubber band, no overshoot.
    void setLimitScroll(bool on, float beyondHighest, float beyondLowest);
    // Settles the list after a release of `drag` along the axis after `durationMs`; (0, 0) only
    // brings it back inside its bounds (or re-shows the current page in page mode).
    void updateScrollPosition(float drag, std::int64_t durationMs);
    void setOnItemClick(const ItemClickCallback& callback) { itemClickCallback = callback; }
    void setOnPageChange(const PageChangeCallback& callback) { pageChangeCallback = callback; }
    void setOnScrollStoped(const ListCallback& callback) { scrollStopedCallback = callback; }
    // The end of every scroll movement; calls the scroll-stopped callback.
    virtual void doEventScrollStoped(pl::Node* node);
    // Scrolls with the items, behind them; replaces (and removes) the previous one.
    void setBackground(KXBase* base, float x, float y);
    // Keeps the protected node's layout background centred on the scroll rectangle.
    void lockLayerJsonBackground();

    virtual bool isHScrollbox() const = 0;

    // --- Touch
    bool doEventTouchAble(KXTouchEvent* event) override;
    bool doEventWillMoveTo(KXTouchEvent* event) override;
    void doEventMoveEnded(KXTouchEvent* event) override;
    // With the custom rectangle (set by building), in the parent's space; otherwise where the
    // framework children are.
    bool containsTouchLocation(pl::Touch* touch) override;

protected:
    KXScrollLayer() = default;

    // The sum of (slot + gap) x scale over items 0..index.
    float itemsLength(int index) const;
    // The axis position showing content offset `offset` at the start of the window.
    float positionOfOffset(float offset) const;

private:
    struct PendingInsertion {
        // Held by reference until the insertion ends or is dropped.
        pl::Node* node;
        pl::Vec2 target;
        ListCallback done;
        std::string key;
    };

    // Axis helpers: the quantity along the list's axis.
    float axisPosition() const;
    pl::Vec2 withAxisPosition(float position) const;
    float slotLength(const KXScrollItem* item) const;
    float axisScale() const;
    float pageSize() const;
    float contentLength() const;
    void setContentLength(float length);

    void layOutItem(int index, KXScrollItem* item, float& cursor, bool clickable, bool effectOff,
                    std::uint8_t effectOpacity, const pl::Color3B& effectColor,
                    bool itemTouchRects);
    void setUpItemTouch(KXBase* base) const;
    void resetPages();
    void handleItemClick(pl::Node* node, KXTouchEvent* event);
    float pagePositionOf(float page);
    void lazyLoadPage(float page, bool async);
    // Runs the moves in sequence, tagged, ending with `doEventScrollStoped`.
    void runScrollAction(pl::FiniteTimeAction* move);
    void runScrollActions(std::vector<pl::FiniteTimeAction*> moves);
    // An ease-sine move along the axis, in (`easeIn`) or out.
    pl::FiniteTimeAction* moveTo(float seconds, float position, bool easeIn) const;
    void bounceTo(float bound, float overshoot);
    void applyLimitRect();
    pl::Vec2 insertionTarget(int index, KXScrollItem* item) const;
    void shiftLaterItems(int from, float along, float delay, float duration);
    void finishInsertion(const std::string& key);
    void releasePendingInsertions();
    std::string nextTimerKey(const char* text);
    void placeLayoutBackground();

    bool lazyLoad = false;
    KXRefList<KXScrollItem> items;
    bool builtFromSubNodes = false;
    float contentWidth = 0;
    float contentHeight = 0;
    float pageCount = 1;
    float currentPage = 0;
    float lastShownPage = 0;
    pl::Rect scrollRect;
    pl::Rect touchRect;
    int selectedItem = -1;
    int preSelectedItem = -2;
    float itemSpace = 0;
    KXTrackBar* pageChangedTrackbar = nullptr;
    KXBase* background = nullptr;
    ItemClickCallback itemClickCallback;
    PageChangeCallback pageChangeCallback;
    ListCallback scrollStopedCallback;
    bool isPageScrollAni = true;
    bool firstPageLoaded = false;
    const char* itemSelectedSeparator = nullptr;
    std::string itemSelectedSuffix;
    bool scrollPaused = false;
    bool limitScroll = false;
    float limitBeyondHighest = 0;
    float limitBeyondLowest = 0;
    pl::Vec2 firstPagePosition;
    pl::Vec2 lastTouchPoint;
    float firstSpace = 0;
    float lastSpace = 0;
    bool pageMode = false;
    std::vector<PendingInsertion> pendingInsertions;
    bool backgroundLocked = false;
    bool backgroundPlaced = false;
    pl::Mat4 lastBackgroundTransform;
};

// Scrolls horizontally: items left to right.
class KXHScrollLayer : public KXScrollLayer {
public:
    static KXHScrollLayer* create();
    bool isHScrollbox() const override { return true; }
    float getItemScrollPosition(int index) override;

protected:
    KXHScrollLayer() = default;
};

// Scrolls vertically: items top to bottom.
class KXVScrollLayer : public KXScrollLayer {
public:
    static KXVScrollLayer* create();
    bool isHScrollbox() const override { return false; }
    float getItemScrollPosition(int index) override;

protected:
    KXVScrollLayer() = default;
};

// Whether node a's x (or y) is strictly smaller than node b's.
bool compareNodeByPositionX(pl::Node* a, pl::Node* b);
bool compareNodeByPositionY(pl::Node* a, pl::Node* b);
