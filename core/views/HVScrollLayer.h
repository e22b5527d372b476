#pragma once

#include "framework/nodes/KXLayer.h"
#include "platform/base/RefPtr.h"

#include <memory>
#include <vector>

// A clipped horizontal strip of nodes that the child drags sideways: bounded (the default),
// paged (snapping page by page), or endless (the items wrap around as a ring). The view's
// position is its centre; lengths are in design units along the strip. Engine thread only.
class HVScrollLayer : public KXLayer {
public:
    // Null when the view has no size.
    static HVScrollLayer* create(const pl::Size& size, const std::vector<pl::Node*>& nodes,
                                 bool endless, int margin);

    // The endless strip's scroll by frames.
    void update(float dt) override;
    using KXLayer::init;
    // A negative margin -m hides m units of the first and last items and lets a drag pull m
    // units beyond either end; a positive one only lets it pull; 0 or 1 stops hard. An endless
    // strip has none.
    virtual bool init(const pl::Size& size, const std::vector<pl::Node*>& nodes, bool endless,
                      int margin);

    // Moves the nodes into the strip (without moving them on screen), left to right from the
    // start, each by its bounding box.
    void addSubnodes(const std::vector<pl::Node*>& nodes);
    // One page per view width of the strip, at least one.
    void setPagingEnable(bool on);
    // The scroll bounds of a bounded or paged strip: the strip's x rests between them.
    float getMaxX() const;
    float getMinX() const;
    // The first item's x in the view's space; 0 without items.
    float getScrollOffset() const;
    // Page numbers count from 1; an endless strip wraps past either end.
    void turnToPage(int page);
    void turnToPrePage();
    void turnToNextPage();
    // The one scrolling operation: by `offset`, at once (duration 0.01 or less) or gliding;
    // `rubber` lets a bounded strip go beyond its bounds with growing resistance.
    void scrollWithOffset(float offset, float duration, bool rubber);

    bool scrollTouchAble(pl::Node* node, KXTouchEvent* event);
    bool scrollWillMove(pl::Node* node, KXTouchEvent* event);
    void scrollTouchEnd(pl::Node* node, KXTouchEvent* event);

    KXLayer* getStrip() const { return strip; }
    KXLayer* getTouchPad() const { return touchPad; }
    bool isTurning() const { return turning; }
    int getCurrentPage() const { return currentPage; }
    int getPageCount() const { return pageCount; }
    int getMargin() const { return margin; }
    float getLength() const { return length; }

protected:
    HVScrollLayer() = default;
    friend class pl::Creation;

private:
    struct RingItem {
        pl::RefPtr<pl::Node> node;
        RingItem* previous = nullptr;
        RingItem* next = nullptr;
    };

    // Lays the ring out around the view's centre (or the current page) again.
    void resetSubNodesPosition();
    void layOutPages();
    void layOutRing();
    void scrollRingInPieces(float offset);
    float viewWidth() const { return getContentSize().width; }
    void endTurn();

    KXLayer* strip = nullptr;
    KXLayer* touchPad = nullptr;
    std::vector<std::unique_ptr<RingItem>> ring;
    bool endless = false;
    int margin = 0;
    float length = 0;
    bool paging = false;
    int currentPage = 1;
    int pageCount = 1;
    float remaining = 0;
    float step = 0;
    bool turning = false;
};
