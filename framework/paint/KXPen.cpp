/*
 * Turns strokes into rows of stamps. Public drawing calls open a step with beginDraw, cut curves
 * into short segments and pass them to _drawLine, which walks on from the last stamp and hands
 * each new position to _visitSprite; endDraw closes the step. The last stamp's position and the
 * first-segment flag carry the spacing across segments, and a nesting depth decides when they
 * start afresh. Appearance setters write to a whole pool of sprites, whose first entry the getters
 * read and new entries copy. Begin and end calls must be paired.
 */
#include "framework/paint/KXPen.h"

#include "framework/paint/KXCanvas.h"
#include "framework/paint/KXPenSprite.h"

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const char* const TAG = "KXUtils";
const pl::Color3B WHITE(255, 255, 255);
// Where `lastDrawPoint` stands at the start of a drawing step.
const pl::Vec2 NO_POINT(-99999, -99999);
// Control polygons longer than this are sampled as if they were this long.
const double LONGEST_CURVE = 1e7;

float degreesFrom(const pl::Vec2& to, const pl::Vec2& from) {
    return KXUtils::radianToDegree(KXUtils::twoPointRadianNormal(to, from));
}

// Non-negative remainder.
std::int64_t wrap(std::int64_t value, std::int64_t count) {
    // The remainder takes the sign of the dividend: wrap(-1, 5) gets -1 here and returns 4. count
    // must not be zero.
    const std::int64_t r = value % count;
    return r < 0 ? r + count : r;
}

} // namespace

KXPen* KXPen::create(const char* file) {
    auto* pen = new KXPen();
    if (!pen->init(file)) {
        delete pen;
        return nullptr;
    }
    pen->autorelease();
    return pen;
}

KXPen::~KXPen() {
    // Each pool entry carries one retain, the first sprite included, so penSprite needs no release
    // of its own.
    for (KXPenSprite* sprite : penSprites) {
        sprite->release();
    }
}

bool KXPen::init(const char* file) {
    if (!pl::Node::init() || !file) {
        return false;
    }
    penSprite = KXPenSprite::create(file);
    if (!penSprite) {
        pl::logPrint(pl::LOG_ERROR, TAG, "KXPen: cannot load the stamp %s", file);
        return false;
    }
    penSprite->retain();
    penSprites.push_back(penSprite);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    penImageFileName = file;
    return true;
}

void KXPen::setPenColor(const pl::Color3B& colour) {
    for (KXPenSprite* sprite : penSprites) {
        sprite->setColor(colour);
    }
}

pl::Color3B KXPen::getPenColor() const {
    return penSprite->getColor();
}

void KXPen::setPenOpacity(std::uint8_t opacity) {
    for (KXPenSprite* sprite : penSprites) {
        sprite->setOpacity(opacity);
    }
}

std::uint8_t KXPen::getPenOpacity() const {
    return penSprite->getOpacity();
}

void KXPen::setPenRotate(float degrees) {
    for (KXPenSprite* sprite : penSprites) {
        sprite->setRotation(degrees);
    }
}

float KXPen::getPenRotation() const {
    return penSprite->getRotation();
}

void KXPen::setPenBlendMode(const pl::BlendFunc& blend) {
    for (KXPenSprite* sprite : penSprites) {
        sprite->setBlendFunc(blend);
    }
}

pl::BlendFunc KXPen::getPenBlendMode() const {
    return penSprite->getBlendFunc();
}

void KXPen::setPenSize(float scale) {
    minPenSize = maxPenSize = scale;
    for (KXPenSprite* sprite : penSprites) {
        sprite->setScale(scale);
    }
}

float KXPen::getPenSize() const {
    return penSprite->getScale();
}

void KXPen::setRandomPenSize(float min, float max) {
    minPenSize = min;
    maxPenSize = max;
    if (min == max) {
        setPenSize(min);
    }
}

void KXPen::setPenEraserMode(bool eraser) {
    setPenBlendMode(eraser ? pl::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}
                           : pl::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
}

void KXPen::setAntiAliasTexParameters() {
    if (penSprite->getTexture()) {
        penSprite->getTexture()->setAntiAliasTexParameters();
    }
}

int KXPen::getPenTextureSize() const {
    const pl::Size size = penSprite->getContentSize();
    return int(std::max(size.width * penSprite->getScaleX(), size.height * penSprite->getScaleY()));
}

void KXPen::setRandomPenRotate(bool on, int range) {
    randomPenRotate = on;
    randomPenRotateRange = range;
}

void KXPen::setPenAutoRotate(bool on) {
    penAutoRotate = on;
}

void KXPen::setPenColorArray(const std::vector<pl::Color3B>& colours) {
    penColorArray = colours;
}

void KXPen::setRandomPenColorEveryPoint(bool on) {
    randomPenColorEveryPoint = on;
}

pl::Color3B KXPen::getPenRandomColor() const {
    if (!penColorArray.empty()) {
        return penColorArray[KXUtils::randomInt(int(penColorArray.size()))];
    }
    const auto r = std::uint8_t(KXUtils::randomInt(256));
    const auto g = std::uint8_t(KXUtils::randomInt(256));
    const auto b = std::uint8_t(KXUtils::randomInt(256));
    return pl::Color3B(r, g, b);
}

void KXPen::randomPenColor() {
    if (smoothPenColorEveryPoint) {
        randomSmoothPenColor();
    } else {
        setPenColor(getPenRandomColor());
    }
}

void KXPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    smoothPenColorEveryPoint = on;
    smoothColorSteps = steps;
    if (on) {
        randomSmoothPenColor();
    }
}

void KXPen::randomSmoothPenColor() {
    smoothColorIndex = KXUtils::randomInt(int(penColorArray.size()));
    smoothColorStep = KXUtils::randomInt(colourSteps());
}

pl::Color3B KXPen::blendedColour() const {
    if (penColorArray.empty()) {
        return WHITE;
    }
    const int count = int(penColorArray.size());
    // setPenColorArray leaves the index alone, so it may lie beyond a new, shorter palette;
    // wrapping keeps both lookups in range and blends the last entry into the first.
    const pl::Color3B& from = penColorArray[std::size_t(wrap(smoothColorIndex, count))];
    const pl::Color3B& to = penColorArray[std::size_t(wrap(smoothColorIndex + 1, count))];
    const float t = float(smoothColorStep) / float(colourSteps());
    // With 10 steps, step 5 between channel values 0 and 200 gives t = 0.5 and 100. The clamp
    // covers a t above 1, possible once the step count is lowered.
    auto channel = [t](int a, int b) {
        return std::uint8_t(std::clamp(int(float(a) + t * float(b - a)), 0, 255));
    };
    return pl::Color3B(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b));
}

pl::Color3B KXPen::getNextSmoothPenColor() {
    if (penColorArray.empty()) {
        return WHITE;
    }
    if (++smoothColorStep > colourSteps()) {
        smoothColorStep = 0;
        smoothColorIndex = int(wrap(smoothColorIndex + 1, std::int64_t(penColorArray.size())));
    }
    return blendedColour();
}

void KXPen::setSmoothPenColor(std::int64_t index, std::int64_t step) {
    const std::int64_t steps = colourSteps();
    // Counting an empty palette as one entry keeps wrap from dividing by zero; blendedColour then
    // answers white.
    const std::int64_t count = std::max<std::int64_t>(1, std::int64_t(penColorArray.size()));
    if (std::llabs(step) > steps) {
        index = step / steps + index;
        step %= steps;
        if (step <= 0) {
            step += steps;
        }
    } else if (step < 0) {
        // A small step back borrows from the transition before: with 10 steps, index 1 and step -3
        // become index 0 and step 7.
        index -= 1;
        step += steps;
    }
    smoothColorIndex = int(wrap(index, count));
    smoothColorStep = int(step);
    setPenColor(blendedColour());
}

void KXPen::backupPenColor() {
    backupColor = getPenColor();
    backupColorIndex = smoothColorIndex;
    backupColorStep = smoothColorStep;
}

void KXPen::restorePenColor() {
    setPenColor(backupColor);
    smoothColorIndex = backupColorIndex;
    smoothColorStep = backupColorStep;
}

void KXPen::setDrawStep(int step) {
    if (step > 0) {
        drawStep = step;
    }
}

void KXPen::beginDrawStep() {
    // Only the outermost begin resets the spacing. Inside a continuous line the depth is already
    // 1, so each drawLine raises it to 2 and the stroke goes on from the last stamp.
    if (++drawStepDepth == 1) {
        firstDraw = true;
        lastDrawPoint = NO_POINT;
    }
}

void KXPen::endDrawStep() {
    --drawStepDepth;
}

bool KXPen::isInsideContinuousLineRender() const {
    return continuousLineRender && drawContinuousLine;
}

void KXPen::beginDraw() {
    if (isInsideContinuousLineRender()) {
        // The render follows the canvas's queue mode for this pass; endDraw closes the pass and
        // only then turns queueing on again. Both test the same condition, so the line state and
        // the render must not change in between.
        continuousLineRender->setUseRenderQueue(KXCanvas::isUseRenderQueueMode());
        continuousLineRender->begin();
    }
    beginDrawStep();
}

void KXPen::endDraw() {
    if (isInsideContinuousLineRender()) {
        continuousLineRender->end();
        continuousLineRender->setUseRenderQueue(true);
    }
    endDrawStep();
}

void KXPen::beginDrawContinuousLine() {
    drawContinuousLine = true;
    autoRotateFirstPending = penAutoRotate;
    drawStepDepth = 0;
    beginDrawStep();
}

void KXPen::endDrawContinuousLine() {
    // Still pending means that no segment reached a full step, as with a tap. One stamp goes down
    // at the last point, with a small random offset as its heading. drawContinuousLine is cleared
    // only afterwards, so that this stamp still lands in the stroke's own render.
    if (autoRotateFirstPending) {
        beginDraw();
        const pl::Vec2 turn(float(KXUtils::randomInt(10)), float(KXUtils::randomInt(10)));
        _visitSprite(lastDrawPoint, lastDrawPoint, lastDrawPoint + turn);
        endDraw();
        autoRotateFirstPending = false;
    }
    drawContinuousLine = false;
    endDrawStep();
}

void KXPen::drawLine(const pl::Vec2& from, const pl::Vec2& to) {
    beginDraw();
    _drawLine(from, to);
    endDraw();
}

void KXPen::drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                       const pl::Vec2& p3) {
    beginDraw();
    _drawBezier(p0, p1, p2, p3);
    endDraw();
}

void KXPen::drawQuadraticBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2) {
    beginDraw();
    _drawQuadraticBezier(p0, p1, p2);
    endDraw();
}

// With the queue off a stamp is drawn at once, so one sprite serves for all. With it on, each
// stamp takes the next pool entry, batchIndex counting up from -1 so that the first is penSprite,
// until resetBatchIndex starts over.
KXPenSprite* KXPen::stampSprite() {
    if (!KXCanvas::isUseRenderQueueMode()) {
        return penSprite;
    }
    const std::size_t index = std::size_t(++batchIndex);
    if (index < penSprites.size()) {
        return penSprites[index];
    }
    KXPenSprite* sprite = KXPenSprite::createWithTexture(penSprite->getTexture());
    if (!sprite) {
        return penSprite;
    }
    // Earlier setter calls never reached this sprite, so it copies the look of the first one
    // before joining the pool.
    sprite->setScaleX(penSprite->getScaleX());
    sprite->setScaleY(penSprite->getScaleY());
    sprite->setOpacity(penSprite->getOpacity());
    sprite->setColor(penSprite->getColor());
    sprite->setRotation(penSprite->getRotation());
    sprite->setBlendFunc(penSprite->getBlendFunc());
    sprite->retain();
    penSprites.push_back(sprite);
    return sprite;
}

void KXPen::applyStampVariations(KXPenSprite* sprite, const pl::Vec2& from, const pl::Vec2& to) {
    if (randomPenColorEveryPoint) {
        sprite->setColor(getPenRandomColor());
    } else if (smoothPenColorEveryPoint) {
        sprite->setColor(getNextSmoothPenColor());
    }
    if (randomPenRotate) {
        const int range = randomPenRotateRange;
        // lrand48 is never negative: for a range of 30 the remainder runs from 0 to 59 and the
        // angle from 30 down to -29.
        sprite->setRotation(range > 0 ? float(range - ::lrand48() % (2 * range)) : 0.0f);
    } else if (penAutoRotate) {
        sprite->setRotation(-degreesFrom(to, from));
    }
    if (minPenSize != maxPenSize) {
        sprite->setScale(minPenSize + pl::Random::nextFloat() * (maxPenSize - minPenSize));
    }
}

void KXPen::_visitSprite(const pl::Vec2& position, const pl::Vec2& from, const pl::Vec2& to) {
    KXPenSprite* sprite = stampSprite();
    sprite->setPosition(position);
    applyStampVariations(sprite, from, to);
    pl::RenderSystem::getRenderer()->visitAsRoot(sprite);
}

// Measures from the last stamp, using `from` only for a step's first segment. With a step of 10, a
// first line from x = 0 to 25 stamps at 0, 10 and 20; the next, to x = 32, starts at 20 and stamps
// at 30.
bool KXPen::_drawLine(const pl::Vec2& from, const pl::Vec2& to) {
    pl::Vec2 start = lastDrawPoint;
    if (firstDraw) {
        start = from;
        lastDrawPoint = from;
    }
    const double d = start.distance(to);
    const double s = drawStep;
    // An infinite distance would keep the loop below running without end.
    if (!std::isfinite(d)) {
        pl::logPrint(pl::LOG_ERROR, TAG, "KXPen: a line to a point at no finite distance");
        return false;
    }
    if (d < s) {
        // lastDrawPoint stays put, so that several short moves add up until they are a full step
        // away from it.
        if (!firstDraw) {
            return false;
        }
        // An auto-rotating brush places no stamp here; in a continuous line the pending flag makes
        // up for it, once a direction is known or at the end.
        if (!penAutoRotate) {
            _visitSprite(to, to, to);
        }
        lastDrawPoint = to;
    } else {
        // Starting at 0 also stamps the start point. The step is at least 1, as setDrawStep
        // refuses less, so t advances and d is not zero here.
        for (double t = firstDraw && !penAutoRotate ? 0 : s; t <= d; t += s) {
            const pl::Vec2 q = start + (to - start) * float(t / d);
            if (autoRotateFirstPending) {
                _visitSprite(start, start, q);
                autoRotateFirstPending = false;
            }
            _visitSprite(q, lastDrawPoint, q);
            lastDrawPoint = q;
        }
    }
    firstDraw = false;
    return true;
}

void KXPen::_drawBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                        const pl::Vec2& p3) {
    double length = p0.distance(p1) + p1.distance(p2) + p2.distance(p3);
    // Casting a non-finite or huge double to int is undefined, so the length is bounded first.
    length = std::isfinite(length) ? std::min(length, LONGEST_CURVE) : 0;
    // One sample for every 4 pixels of the control polygon, which is at least as long as the
    // curve: a length of 100 gives 25 samples, t going from 0 to 0.96. The closing _drawLine aims
    // at p3 itself and alone covers curves too short for a sample.
    const int n = int(length) / 4;
    pl::Vec2 previous = p0;
    const double dt = n > 0 ? 1.0 / n : 0;
    double t = 0;
    for (int i = 0; i < n; ++i, t += dt) {
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
        const pl::Vec2 point(float(a * p0.x + b * p1.x + c * p2.x + e * p3.x),
                             float(a * p0.y + b * p1.y + c * p2.y + e * p3.y));
        if (_drawLine(previous, point)) {
            previous = point;
        }
    }
    _drawLine(previous, p3);
}

void KXPen::_drawQuadraticBezier(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2) {
    // Raises the quadratic to a cubic of the same shape, each inner control point two thirds of
    // the way from an end to p1: x = 0, 30, 60 gives 20 and 40.
    const double c1x = p0.x + 2.0 / 3.0 * (double(p1.x) - p0.x);
    const double c1y = p0.y + 2.0 / 3.0 * (double(p1.y) - p0.y);
    const pl::Vec2 c1{float(c1x), float(c1y)};
    const pl::Vec2 c2(float(c1x + (double(p2.x) - p0.x) / 3.0),
                      float(c1y + (double(p2.y) - p0.y) / 3.0));
    _drawBezier(p0, c1, c2, p2);
}

void KXPen::computeControlPoint(const pl::Vec2& p0, const pl::Vec2& p1, const pl::Vec2& p2,
                                std::pair<pl::Vec2, pl::Vec2>& out, float smoothing) {
    if (smoothing == 0) {
        // Compares the directions from p1 to its two neighbours. A path that nearly doubles back
        // gets smoothing 0, which puts both control points on p1 and keeps the corner sharp.
        const float turn = KXUtils::subDegree(degreesFrom(p0, p1), degreesFrom(p2, p1));
        if (turn <= 15) {
            smoothing = 0;
        } else if (turn >= 135) {
            smoothing = 1.0f / 3.0f;
        } else {
            smoothing = (turn - 15) / 90 * (1.0f / 3.0f);
        }
    }
    const float d01 = float(p1.distance(p0));
    const float d12 = float(p2.distance(p1));
    // Coincident points have no direction to share out: both control points stay on p1.
    const float k = d01 + d12 > 0 ? smoothing * d01 / (d01 + d12) : 0;
    const float m = d01 + d12 > 0 ? smoothing - k : 0;
    // Both control points lie on a line through p1 parallel to p0-p2, so neighbouring curves meet
    // without a kink. With smoothing 1/3 and x = 0, 30, 90, k is 1/9 and m 2/9, giving 20 and 50:
    // each a third of its own segment away.
    out.first = p1 + (p0 - p2) * k;
    out.second = p1 - (p0 - p2) * m;
}

void KXPen::drawSmoothLine(const KXPointList& points, float smoothing) {
    std::vector<pl::Vec2> p;
    for (const auto& point : points) {
        if (point) {
            p.push_back(*point);
        }
    }
    if (p.empty()) {
        return;
    }
    if (p.size() < 3) {
        drawLine(p.front(), p.back());
    } else if (p.front() == p.back()) {
        drawClosedSmoothLine(p, smoothing);
    } else {
        drawOpenSmoothLine(p, smoothing);
    }
}

// Needs at least 3 points. The ends have no outer neighbour to compute a control point from, so
// the first and last pieces are quadratic. Outside a continuous line each piece is a step of its
// own and restarts the spacing.
void KXPen::drawOpenSmoothLine(const std::vector<pl::Vec2>& p, float smoothing) {
    const std::size_t n = p.size();
    std::vector<std::pair<pl::Vec2, pl::Vec2>> control(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        computeControlPoint(p[i - 1], p[i], p[i + 1], control[i], smoothing);
    }
    drawQuadraticBezier(p[0], control[1].first, p[1]);
    for (std::size_t i = 1; i + 2 < n; ++i) {
        drawBezier(p[i], control[i].second, control[i + 1].first, p[i + 1]);
    }
    drawQuadraticBezier(p[n - 2], control[n - 2].second, p[n - 1]);
}

void KXPen::drawClosedSmoothLine(const std::vector<pl::Vec2>& p, float smoothing) {
    // The last point repeats the first and is no corner of its own. With 5 entries the loop is 4,
    // and corner 0 has p[3] and p[1] as neighbours.
    const std::size_t loop = p.size() - 1;
    std::vector<std::pair<pl::Vec2, pl::Vec2>> control(loop);
    for (std::size_t i = 0; i < loop; ++i) {
        computeControlPoint(p[(i + loop - 1) % loop], p[i], p[(i + 1) % loop], control[i],
                            smoothing);
    }
    for (std::size_t i = 0; i < loop; ++i) {
        drawBezier(p[i], control[i].second, control[(i + 1) % loop].first, p[i + 1]);
    }
}

KXPen* KXPen::clone() {
    KXPen* copy = KXPen::create(penImageFileName.c_str());
    if (!copy) {
        return nullptr;
    }
    copy->setPenSize(getPenSize());
    // Must follow setPenSize, which sets both bounds to one scale and would wipe out a random
    // range.
    copy->minPenSize = minPenSize;
    copy->maxPenSize = maxPenSize;
    copy->setPenColor(getPenColor());
    copy->setPenOpacity(getPenOpacity());
    copy->setPenRotate(getPenRotation());
    copy->setPenBlendMode(getPenBlendMode());
    copy->setDrawStep(getDrawStep());
    return copy;
}
