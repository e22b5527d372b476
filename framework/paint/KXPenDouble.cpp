/*
 * Keeps two brushes in step: each override runs the base version on this brush, then sends the
 * same call to the inner one. Smooth lines need no override, as the base builds them from the
 * virtual line and curve calls. The forwarding calls need the inner brush, which exists only after
 * a successful init.
 */
#include "framework/paint/KXPenDouble.h"

#include "platform/base/Log.h"

KXPenDouble* KXPenDouble::create(const char* outerFile, unsigned char outerOpacity,
                                 const char* innerFile) {
    auto* pen = new KXPenDouble();
    if (!pen->init(outerFile, outerOpacity, innerFile)) {
        delete pen;
        return nullptr;
    }
    pen->autorelease();
    return pen;
}

bool KXPenDouble::init(const char* outerFile, unsigned char outerOpacity, const char* innerFile) {
    if (!KXPen::init(outerFile)) {
        return false;
    }
    // Has to wait for the base init, which puts the first sprite in the pool; the inner brush
    // keeps its own opacity.
    setPenOpacity(outerOpacity);
    innerPen = KXPen::create(innerFile);
    if (!innerPen) {
        pl::logPrint(pl::LOG_ERROR, "KXUtils", "KXPenDouble: cannot load the inner stamp %s",
                     innerFile ? innerFile : "(null)");
        return false;
    }
    addChild(innerPen, 1);
    return true;
}

void KXPenDouble::setPenRender(pl::RenderTexture* outer, pl::RenderTexture* inner) {
    setDrawContinuousLineRender(outer);
    innerPen->setDrawContinuousLineRender(inner);
}

void KXPenDouble::beginDrawContinuousLine() {
    KXPen::beginDrawContinuousLine();
    innerPen->beginDrawContinuousLine();
}

void KXPenDouble::endDrawContinuousLine() {
    KXPen::endDrawContinuousLine();
    innerPen->endDrawContinuousLine();
}

void KXPenDouble::drawLine(const pl::Vec2& from, const pl::Vec2& to) {
    // The outer pass is closed before the inner one opens, so the two passes never nest.
    KXPen::drawLine(from, to);
    innerPen->drawLine(from, to);
}

void KXPenDouble::drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                             const pl::Vec2& p3) {
    // The base cuts the curve up with the non-virtual _drawLine, so the inner layer is not stamped
    // a second time through drawLine.
    KXPen::drawBezier(p0, p1, p2, p3);
    innerPen->drawBezier(p0, p1, p2, p3);
}

void KXPenDouble::drawQuadraticBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2) {
    KXPen::drawQuadraticBezier(p0, p1, p2);
    innerPen->drawQuadraticBezier(p0, p1, p2);
}

void KXPenDouble::setPenSize(float scale) {
    KXPen::setPenSize(scale);
    innerPen->setPenSize(scale);
}

void KXPenDouble::setDrawStep(int step) {
    KXPen::setDrawStep(step);
    innerPen->setDrawStep(step);
}
