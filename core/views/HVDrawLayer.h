#pragma once

#include "framework/nodes/KXLayer.h"
#include "platform/base/RefPtr.h"

#include <map>
#include <string>

namespace pl {
class RenderTexture;
}
class HVEraserLayer;
class KXCanvas;
class KXSprite;
struct KXTouchEvent;

// A colouring surface for a picture made of named regions. Each region keeps a render texture
// of its own; a stroke is composited live into a layer-sized stroke render, clipped to the
// shapes of the regions it may colour, and baked into their textures when the finger lifts.
// A stroke paints with the pen (mode 1), reveals one pattern picture (mode 2) or a pattern per
// region (mode 3), or erases earlier colour (mode 0). An optional hidden eraser layer follows
// the strokes to tell how much of the pattern they have covered.
//
// The layer does not listen for touches: its owner forwards them. Coordinates are the layer's
// own, one pixel per unit; render textures sit by their centre. Engine thread only.
class HVDrawLayer : public KXLayer {
public:
    enum Mode { ERASER = 0, PEN = 1, COMMON_PATTERN = 2, REGION_PATTERNS = 3 };

    // Null when the layer or its canvas cannot be made.
    static HVDrawLayer* create(const pl::Size& size);
    ~HVDrawLayer() override;

    using KXLayer::init;
    virtual bool init(const pl::Size& size);
    void visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
               std::uint32_t parentFlags) override;

    void initCanvas();
    // A transparent render of the size in whole pixels, centred on `position`, added at `z`.
    pl::RenderTexture* createRender(const pl::Size& size, const pl::Vec2& position, int z);
    // Makes the region `name` with the node's shape as its mask: at the node's position, or
    // at the layer's centre for a node as large as the layer. A region made before keeps its
    // texture and takes the new mask. Null when the texture cannot be made.
    pl::RenderTexture* addRenderTexture(const std::string& name, pl::Node* node);

    void setPen(const char* file, float size, float step);
    void changeToEraser(float size, bool eraseAll);
    void changeCommonSprite(const char* file);
    // The sprite is retained for the region; a null sprite takes the region's pattern away.
    void changeRenderSprite(const std::string& name, KXSprite* sprite);

    // `region`: the one region the stroke colours; null, empty or shorter than three
    // characters for all of them.
    void drawTouchAble(KXTouchEvent* event, const char* region, const pl::Vec2& offset);
    void drawTouchMove(KXTouchEvent* event);
    void drawTouchEnd(KXTouchEvent* event);

    // Moves the colouring so far into a base picture under the regions, out of reach of later
    // eraser strokes. The name plays no part.
    void protectRender(const std::string& name);
    // During a stroke: gives every region the stroke colours its whole shape in the current
    // paint.
    void showFullContent();
    // Makes the hidden coverage layer over the common pattern (once, with a pattern chosen).
    void enableDrawFinish(const pl::Size& cellSize);
    // Whether the strokes have covered `ratio` of the common pattern; false without coverage.
    bool isDrawFinish(float ratio, int interval);

    KXCanvas* getCanvas() const { return canvas; }
    int getMode() const { return mode; }
    bool isDrawing() const { return drawing; }
    pl::RenderTexture* getStrokeRender() const { return strokeRender; }
    pl::RenderTexture* getBaseRender() const { return baseRender; }
    pl::RenderTexture* getRegionRender(const std::string& name) const;
    HVEraserLayer* getCoverageLayer() const { return coverageLayer; }

protected:
    HVDrawLayer() = default;

private:
    bool takesPart(const std::string& region) const;
    bool isErased(const std::string& region) const;
    // Draws the node into the open pass of `target` at its place in the layer.
    static void drawInto(pl::RenderTexture* target, pl::Node* node);
    void drawStrokePass();
    void compositeStroke();
    void eraseUnderStroke();
    void bakeStroke();

    // Children of the layer; the layer's scene graph holds them.
    KXCanvas* canvas = nullptr;
    pl::RenderTexture* strokeRender = nullptr;
    pl::RenderTexture* baseRender = nullptr;
    std::map<std::string, pl::RenderTexture*> regionRenders;
    // Retained, drawn only into the stroke render.
    pl::RefPtr<KXSprite> commonSprite;
    std::string commonSpriteFile;
    std::map<std::string, pl::RefPtr<KXSprite>> regionSprites;
    // Hidden children, the regions' shapes.
    std::map<std::string, pl::Node*> regionMasks;
    int mode = PEN;
    bool eraseAll = false;
    bool drawing = false;
    std::string currentRegion;
    HVEraserLayer* coverageLayer = nullptr;
};
