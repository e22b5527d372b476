#pragma once

#include "framework/nodes/KXLayer.h"

#include <vector>

namespace pl {
class Image;
}
class KXCanvas;
struct KXTouchEvent;

// Stands in for a cover node: a painting canvas that shows the node's picture, lets the
// owner's strokes erase it, and tells how much of it is gone by testing the centre pixel of
// each cell of a grid laid over the layer. The layer does not listen for touches; its owner
// forwards them. Lengths are design units, one per canvas pixel. Engine thread only.
class HVEraserLayer : public KXLayer {
public:
    // Null when the layer or its canvas cannot be made (a null node or one without a size).
    static HVEraserLayer* create(pl::Node* cover, const pl::Size& cellSize);
    ~HVEraserLayer() override;

    using KXLayer::init;
    // Takes the cover's place (size, anchor, position, scale, and z order + 1 in its parent),
    // copies its picture into the canvas and hides it.
    virtual bool init(pl::Node* cover, const pl::Size& cellSize);

    void setPen(const char* file, float size, float rotation);
    void renderNodeInCanvas(pl::Node* node);

    void eraseTouchBegin(KXTouchEvent* event, const pl::Vec2& offset);
    void eraseTouchMove(KXTouchEvent* event);
    void eraseTouchEnd(KXTouchEvent* event);
    // One brush stamp at a world point, where the picture (as of the last coverage check) is
    // opaque and more than a cell width from the last stamp. Whether it stamped.
    bool erasePoint(const pl::Vec2& worldPoint);
    void eraseAll();
    // Whether at most (1 - ratio) of the cells over the picture still have an opaque centre.
    // With an interval in ms, a call within it of the last accepted one answers false unseen.
    bool isEraseFinish(int interval, float ratio);

    KXCanvas* getCanvas() const { return canvas; }
    int getCellTotal() const { return cellTotal; }
    // The cells still counted as not erased.
    int getCellCount() const { return int(cells.size()); }

protected:
    HVEraserLayer() = default;

private:
    bool initCanvas();
    void buildGrid();
    void refreshImage();
    bool checkCoverage(bool exact, int interval, float ratio);

    // Owned by the layer as a child.
    KXCanvas* canvas = nullptr;
    std::vector<pl::Rect> cells;
    // Retained; top row first.
    pl::Image* image = nullptr;
    int cellTotal = 0;
    pl::Vec2 lastPoint;
    pl::Size cellSize;
};
