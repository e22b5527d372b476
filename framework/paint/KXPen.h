#pragma once

#include "framework/utils/KXUtils.h"

#include "platform/base/Color.h"
#include "platform/engine/Node.h"
#include "platform/render/RenderTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pl {
class RenderTexture;
}
class KXPenSprite;

// A brush: stamps copies of a small picture at even steps along lines and curves into whatever
// render-texture pass is open (normally the painting canvas's). It draws nothing itself when
// visited; the canvas holds it as a child. Stamps have a colour (one, a random one per stamp,
// or a sequence blending through a palette), a size (fixed or random per stamp), a rotation
// (fixed, random per stamp, or along the stroke) and a blend function (painting or erasing).
//
// Drawing steps: the stamp spacing runs on across every segment of one step, the first segment
// also stamping its start. A continuous line is one step from `beginDrawContinuousLine` to
// `endDrawContinuousLine`; outside one, every `drawLine` is a step of its own. Distances and
// positions are pixels of the render being painted. Engine (GL) thread only.
class KXPen : public pl::Node {
public:
    static KXPen* create(const char* file);
    ~KXPen() override;

    using pl::Node::init;
    // False when the stamp picture does not load.
    virtual bool init(const char* file);

    // --- Stamp appearance: setters act on every stamp, getters read the first.
    void setPenColor(const pl::Color3B& colour);
    pl::Color3B getPenColor() const;
    void setPenOpacity(std::uint8_t opacity);
    std::uint8_t getPenOpacity() const;
    void setPenRotate(float degrees);
    float getPenRotation() const;
    void setPenBlendMode(const pl::BlendFunc& blend);
    pl::BlendFunc getPenBlendMode() const;
    // Fixes the stamp scale.
    virtual void setPenSize(float scale);
    virtual float getPenSize() const;
    // Each stamp's scale drawn from [min, max); equal bounds fix the size at once.
    void setRandomPenSize(float min, float max);
    // Erasing multiplies what lies under a stamp by one minus its alpha (ZERO,
    // ONE_MINUS_SRC_ALPHA); painting blends premultiplied stamps over it (ONE,
    // ONE_MINUS_SRC_ALPHA).
    void setPenEraserMode(bool eraser);
    void setAntiAliasTexParameters();
    // The larger side of the stamp at its scale, truncated.
    int getPenTextureSize() const;
    KXPenSprite* getPenSprite() const { return penSprite; }
    const std::string& getPenImageFileName() const { return penImageFileName; }

    // Whole degrees from -range + 1 to range per stamp; a range of 0 or less turns nothing.
    void setRandomPenRotate(bool on, int range);
    // Stamps turned along the direction of drawing.
    void setPenAutoRotate(bool on);
    bool isPenAutoRotate() const { return penAutoRotate; }

    // --- Colour modes
    void setPenColorArray(const std::vector<pl::Color3B>& colours);
    void setRandomPenColorEveryPoint(bool on);
    bool isRandomPenColorEveryPoint() const { return randomPenColorEveryPoint; }
    // A palette entry at random; without a palette random red, green and blue in that order.
    pl::Color3B getPenRandomColor() const;
    virtual void randomPenColor();
    // Every stamp takes the next colour of the sequence; `steps` stamps per palette transition
    // (less than 1 counts as 1).
    void setSmoothPenColorEveryPoint(bool on, int steps);
    bool isSmoothPenColorEveryPoint() const { return smoothPenColorEveryPoint; }
    void randomSmoothPenColor();
    // Moves the sequence one step on and returns its colour; white without a palette.
    pl::Color3B getNextSmoothPenColor();
    // Places the sequence (normalising a step beyond one transition) and takes its colour.
    void setSmoothPenColor(std::int64_t index, std::int64_t step);
    virtual void backupPenColor();
    virtual void restorePenColor();

    // --- Drawing
    // Steps of 0 or less are ignored.
    virtual void setDrawStep(int step);
    int getDrawStep() const { return drawStep; }
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    bool isDrawContinuousLine() const { return drawContinuousLine; }
    // The render this brush's own passes draw into inside a continuous line; not owned.
    void setDrawContinuousLineRender(pl::RenderTexture* render) { continuousLineRender = render; }
    void beginDrawStep();
    void endDrawStep();
    void beginDraw();
    void endDraw();
    // The next stamp uses the first pooled sprite again (after the canvas has flushed).
    void resetBatchIndex() { batchIndex = -1; }

    virtual void drawLine(const pl::Vec2& from, const pl::Vec2& to);
    virtual void drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                            const pl::Vec2& p3);
    virtual void drawQuadraticBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2);
    // Cubic pieces through the points; a closed list (first equals last) closes smoothly.
    // Smoothing 0 chooses it per corner.
    virtual void drawSmoothLine(const KXPointList& points, float smoothing);
    // The control points around p1: first on the p0 side, second on the p2 side.
    static void computeControlPoint(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                                    std::pair<pl::Vec2, pl::Vec2>& out, float smoothing);

    virtual bool isDoublePen() const { return false; }
    // A one-layer brush of the same picture, size range, colour, opacity, rotation, blend and
    // step; palettes and modes are not copied.
    virtual KXPen* clone();

protected:
    KXPen() = default;

    // One stamp at `position`, turned along from -> to when stamps follow the stroke.
    void _visitSprite(const pl::Vec2& position, const pl::Vec2& from, const pl::Vec2& to);
    // False when the segment was shorter than a step and drew nothing.
    bool _drawLine(const pl::Vec2& from, const pl::Vec2& to);
    void _drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                     const pl::Vec2& p3);
    void _drawQuadraticBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2);

private:
    KXPenSprite* stampSprite();
    void applyStampVariations(KXPenSprite* sprite, const pl::Vec2& from, const pl::Vec2& to);
    bool isInsideContinuousLineRender() const;
    pl::Color3B blendedColour() const;
    int colourSteps() const { return smoothColorSteps < 1 ? 1 : smoothColorSteps; }
    void drawOpenSmoothLine(const std::vector<pl::Vec2>& p, float smoothing);
    void drawClosedSmoothLine(const std::vector<pl::Vec2>& p, float smoothing);

    std::string penImageFileName;
    KXPenSprite* penSprite = nullptr;
    std::vector<KXPenSprite*> penSprites;
    int batchIndex = -1;
    pl::Vec2 lastDrawPoint;
    bool firstDraw = false;
    int drawStep = 1;
    int drawStepDepth = 0;
    bool randomPenColorEveryPoint = false;
    std::vector<pl::Color3B> penColorArray;
    bool smoothPenColorEveryPoint = false;
    int smoothColorSteps = 1;
    int smoothColorIndex = 0;
    int smoothColorStep = 0;
    pl::Color3B backupColor{0, 0, 0};
    int backupColorIndex = 0;
    int backupColorStep = 0;
    bool drawContinuousLine = false;
    pl::RenderTexture* continuousLineRender = nullptr;
    bool randomPenRotate = false;
    int randomPenRotateRange = 0;
    bool penAutoRotate = false;
    bool autoRotateFirstPending = false;
    float minPenSize = 1;
    float maxPenSize = 1;
};
