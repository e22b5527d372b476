#pragma once

#include "framework/nodes/KXLayer.h"
#include "framework/utils/KXUtils.h"

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace pl {
class Image;
class RenderTexture;
class Sprite;
class Touch;
} // namespace pl
class KXPen;

// The change `doEventUndoChanged` reports.
enum class CanvasUndoType { Clear = 0, Push = 1, Undo = 2, PopFirstAndPush = 3 };

// A framework layer that holds a picture in an off-screen render texture and paints on it with
// a brush. Strokes come from its own touch listener (while touch drawing is on) or from the
// stroke entry points. A stroke can be built in a separate stroke render, then merged or
// dropped, or redrawn as a smooth curve through key points; a two-layer brush draws into two
// pen renders composited inner over outer. Undo keeps snapshots of the picture.
//
// Coordinates are the canvas's own space in pixels, origin lower left. Every render is
// canvasWidth x canvasHeight, anchored at its centre at the canvas's centre (integer halves).
// Every drawing call leaves the picture updated before it returns, queued or not. An erasing
// brush erases only strokes stamped straight into the picture (a one-layer brush with neither
// the stroke render nor smoothing): through the stroke render it erases the empty stroke.
// A size of 0 or less leaves the canvas without renders: it then draws nothing.
// Engine (GL) thread only.
class KXCanvas : public KXLayer {
public:
    using StrokeCallback = std::function<void(KXCanvas*, pl::Touch*)>;
    using UndoCallback = std::function<void(KXCanvas*, CanvasUndoType)>;
    using ImageList = std::vector<pl::Image*>;

    // Null when the layer cannot be made; the size is truncated to whole pixels.
    static KXCanvas* create(float width, float height);
    ~KXCanvas() override;

    bool init() override;
    // Nothing when the size is the current one; otherwise the picture is rebuilt at the new
    // size with the old one centred in it, the stroke render rebuilt empty, and the touch
    // rectangle reset to the whole canvas.
    void setCanvasSize(int width, int height);
    pl::Size getCanvasSize() const;

    // Shared by every canvas and brush: true queues drawing in the renderer and flushes it at
    // the end of each drawing call, false draws on the graphics context at once.
    static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }
    static void setUseRenderQueueMode(bool on) { s_useRenderQueueMode = on; }

    // --- Renders
    pl::RenderTexture* getRender() const { return pictureRender; }
    pl::Sprite* getCanvasSprite() const;
    // A new transparent render of the canvas's size, not added anywhere.
    pl::RenderTexture* _createRender();
    void recreateRender(bool flipOld);
    void createTempRender();
    void recreateTempRender();
    void createPenRender();
    void recreatePenRender();

    // --- Brush: a child at z order 100 while set.
    void setPen(KXPen* pen);
    KXPen* getPen() const { return pen; }

    // --- Drawing passes
    void beginDraw();
    void endDraw();
    // Components 0 to 1.
    void clear(float r, float g, float b, float a);
    void beginDrawWithClear(float r, float g, float b, float a);
    void drawPoint(const pl::Vec2& point);
    void drawLine(const pl::Vec2& from, const pl::Vec2& to);
    void drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2, const pl::Vec2& p3);
    void drawSmoothLine(const KXPointList& points, float smoothing);
    // Places the sprite there and draws it into the picture at once.
    void drawSprite(pl::Sprite* sprite, const pl::Vec2& position);
    // Nodes visited between the two draw into the picture; nothing is flushed.
    void beginRenderVisit();
    void endRenderVisit(bool unused);

    // --- Strokes
    void beginContinuousLine(bool useStrokeRender);
    void endContinuousLine(bool finish);
    void doTouchBegan(pl::Touch* touch);
    void doTouchMoved(pl::Touch* touch);
    void doTouchEnded(pl::Touch* touch);
    void setTouchDrawEnabled(bool enabled, bool discardStroke, bool smoothLine,
                             bool drawOnBeganOnly);
    bool isTouchDrawEnabled() const { return touchDrawEnabled; }
    // Added to every touch point: in the canvas's space, or to the touch's world location.
    void setTouchDrawOffset(const pl::Vec2& offset, bool inNodeSpace);
    const pl::Vec2& getTouchDrawOffset() const { return touchDrawOffset; }
    void setTouchDrawOutside(bool outside) { touchDrawOutside = outside; }
    void setTouchDrawFlipY(bool flip) { touchDrawFlipY = flip; }
    bool isTouchDrawFlipY() const { return touchDrawFlipY; }
    // Where a touch may start a stroke, until the next size change. (The mixin's hit rectangle
    // keeps its own two-argument form.)
    void setCustomizeTouchRect(const pl::Rect& rect) { touchDrawRect = rect; }
    using KXBase::setCustomizeTouchRect;
    bool isTouchDrawing() const { return touchDrawing; }
    const KXPointList* getTouchDrawPoints() const { return &touchDrawPoints; }
    const KXPointList* getTouchDrawSmoothPoints() const { return &touchDrawSmoothPoints; }
    void setOnTouchDrawBegan(StrokeCallback callback) { onTouchDrawBegan = std::move(callback); }
    void setOnTouchDrawBeganAfter(StrokeCallback callback) {
        onTouchDrawBeganAfter = std::move(callback);
    }
    void setOnTouchDrawEnd(StrokeCallback callback) { onTouchDrawEnd = std::move(callback); }
    void setOnTouchDrawing(StrokeCallback callback) { onTouchDrawing = std::move(callback); }
    // The points the smooth curve passes through: the first and last recorded points, and one
    // corner each time the direction has turned by more than 5 degrees over more than 10 pixels.
    static void computeBezierCurveKeyPoint(const KXPointList& source, KXPointList& keys);

    // --- Undo. Snapshots hold the picture's pixels in the texture's own row order, one
    // reference each, oldest first; a bound of 0 or less keeps none.
    // Off releases the stack; on adopts `images` when given, else empties or makes a stack.
    void setEnableUndo(bool enable, int maxCount, std::unique_ptr<ImageList> images = nullptr);
    bool isEnableUndo() const { return bool(undoImages); }
    bool isUndoAble() const { return undoImages && !undoImages->empty(); }
    int getUndoSize() const { return undoImages ? int(undoImages->size()) : 0; }
    void pushUndo();
    // Restores the newest snapshot; false when there is none, or when it has another size than
    // the picture (it is dropped).
    bool undo();
    void clearUndo(bool notify);
    void releaseUndoTextures();
    void setOnUndoChanged(UndoCallback callback) { onUndoChanged = std::move(callback); }
    virtual void doEventUndoChanged(CanvasUndoType type);

    // --- Pictures and copies
    // The caller owns the image (top row first); null on failure.
    pl::Image* getCanvasImageNew();
    // Fills an image of the canvas's size, bottom row first; false (and nothing done) for an
    // image of another size.
    bool readCanvasImage(pl::Image* image);
    void setRandomCanvasColorArray(const std::vector<pl::Color3B>& colours);
    // Clears to a palette colour, or to random red, green and blue without a palette.
    void clearWithRandomColor();
    void cloneTo(KXCanvas* other);
    KXBase* clone(bool withTouch, bool cloneOthers) override;

    // --- Touch entry points of the mixin
    bool touchBegan(pl::Touch* touch, pl::Event* event) override;
    void touchMoved(pl::Touch* touch, pl::Event* event) override;
    void touchEnded(pl::Touch* touch, pl::Event* event) override;
    void onEnter() override;
    void onExit() override;

protected:
    KXCanvas();

private:
    static bool s_useRenderQueueMode;

    pl::Vec2 touchPoint(pl::Touch* touch) const;
    // The render a pass of the one-layer brush draws into now.
    pl::RenderTexture* drawTarget() const;
    bool isDoublePenInLine() const;
    void clearRender(pl::RenderTexture* render, float r, float g, float b, float a);
    void beginPass(pl::RenderTexture* render);
    void endPass(pl::RenderTexture* render);
    void drawNodesInto(pl::RenderTexture* render, std::initializer_list<pl::Node*> nodes,
                       bool clearFirst);
    void flush();
    void setPenRenders(bool attach);
    void redrawSmooth();
    void removeRender(pl::RenderTexture*& render);
    void logUndo(const char* operation, const char* text, int count);

    pl::Vec2 lastStrokePoint;
    int canvasWidth = 0;
    int canvasHeight = 0;
    pl::RenderTexture* pictureRender = nullptr;
    pl::RenderTexture* strokeRender = nullptr;
    pl::RenderTexture* outerPenRender = nullptr;
    pl::RenderTexture* innerPenRender = nullptr;
    KXPen* pen = nullptr;
    bool touchDrawing = false;
    bool touchDrawEnabled = false;
    bool smoothLine = false;
    bool discardStroke = false;
    bool drawOnBeganOnly = false;
    bool touchDrawOutside = false;
    pl::Rect touchDrawRect;
    pl::Vec2 touchDrawOffset;
    bool touchOffsetInNodeSpace = true;
    bool touchDrawFlipY = false;
    std::vector<pl::Color3B> randomCanvasColors;
    StrokeCallback onTouchDrawBegan;
    StrokeCallback onTouchDrawBeganAfter;
    StrokeCallback onTouchDrawEnd;
    StrokeCallback onTouchDrawing;
    std::unique_ptr<ImageList> undoImages;
    int maxUndoCount = 0;
    UndoCallback onUndoChanged;
    KXPointList touchDrawPoints;
    KXPointList touchDrawSmoothPoints;
};
