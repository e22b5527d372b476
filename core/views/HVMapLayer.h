#pragma once

#include "framework/nodes/KXLayer.h"
#include "platform/base/RefPtr.h"

namespace pl {
class FiniteTimeAction;
}

// A large content node seen through a clipped viewport: one finger drags it, two zoom it, and it
// never leaves the viewport uncovered. Near its edges the drag slows down in an outer band of the
// content, which springs back out of sight when the finger lifts; a quick swipe throws it
// further. The view's position is its centre; sizes are in design units. Engine thread only.
class HVMapLayer : public KXLayer {
public:
    // Null when the content is missing or has no size.
    static HVMapLayer* create(const pl::Size& size, pl::Node* content);

    using KXLayer::init;
    virtual bool init(const pl::Size& size, pl::Node* content);
    // Applies the finger's pending move while a drag lasts.
    void update(float dt) override;

    // Records the range and the current zoom (clamped into the range), applies the zoom and
    // gives the range to the pinch. The flag is recorded only.
    void setZoomInfo(bool zoomFlag, float minimum, float maximum, float current);
    // Scales the content to `zoom` and sizes the edge bands for it. The flag plays no part.
    void setCurZoom(float zoom, bool flag);

    bool layerTouchAble(pl::Node* node, KXTouchEvent* event);
    bool layerWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void layerTouchEnded(pl::Node* node, KXTouchEvent* event);

    KXLayer* getContentLayer() const { return contentLayer; }
    pl::Node* getContentNode() const { return contentNode; }
    float getMinZoom() const { return minZoom; }
    float getMaxZoom() const { return maxZoom; }
    float getCurZoom() const { return curZoom; }
    float getBandX() const { return bandX; }
    float getBandY() const { return bandY; }
    bool isDragging() const { return dragging; }

protected:
    HVMapLayer() = default;
    friend class pl::Creation;

private:
    // The content layer's edges in the viewport's space.
    pl::Rect contentBox() const;
    // The drag step along one axis: soft stop in the band, hard stop at the viewport's edges.
    static float limitDrag(float move, float low, float high, float length, float band);
    // What brings the content's edge back out to the band's outer line along one axis.
    static float springBack(float low, float high, float length, float band);
    // A fling along one axis, cut where the content's band would come into view.
    static float limitFling(float fling, float low, float high, float length, float band);
    // Runs the content layer's move with its touch off until the move ends.
    void moveContentLocked(pl::FiniteTimeAction* move);

    bool dragging = false;
    float bandX = 0;
    float bandY = 0;
    // The largest band, in viewport units.
    float edgeBand = 50;
    bool zoomFlag = false;
    float minZoom = 1;
    float curZoom = 1;
    float maxZoom = 1;
    // World-space finger movement not applied yet.
    pl::Vec2 pendingMove;
    KXLayer* contentLayer = nullptr;
    pl::RefPtr<pl::Node> contentNode;
};
