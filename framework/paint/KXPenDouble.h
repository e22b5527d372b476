#pragma once

#include "framework/paint/KXPen.h"

// A two-layer brush: the outer brush is itself, the inner one its child. Inside the canvas's
// continuous line each layer draws into a render of its own, so the stroke shows the whole
// inner layer over the whole outer one (an outlined line). Every drawing and size call goes to
// both layers; the size read is the outer one's. Engine (GL) thread only.
class KXPenDouble : public KXPen {
public:
    // Null when either picture does not load.
    static KXPenDouble* create(const char* outerFile, unsigned char outerOpacity,
                               const char* innerFile);
    bool init(const char* outerFile, unsigned char outerOpacity, const char* innerFile);

    KXPen* getInnerPen() const { return innerPen; }
    // The renders the two layers draw into inside a continuous line; null for none.
    void setPenRender(pl::RenderTexture* outer, pl::RenderTexture* inner);

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const pl::Vec2& from, const pl::Vec2& to) override;
    void drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                    const pl::Vec2& p3) override;
    void drawQuadraticBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2) override;
    void setPenSize(float scale) override;
    void setDrawStep(int step) override;
    bool isDoublePen() const override { return true; }

private:
    KXPenDouble() = default;
    using KXPen::init;

    KXPen* innerPen = nullptr;
};
