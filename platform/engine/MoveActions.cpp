/*
 * Moves a target along a path by turning an action's progress t into a position. The relative
 * kinds work out an offset for t and pass it to placeAt, which adds whatever else has moved the
 * target since the last step. The absolute kinds keep the points they were given, turn them into
 * offsets in startWithTarget, once startPosition is known, and then reuse the relative update;
 * from t = 1 on they go through placeAtEnd instead. startWithTarget must therefore run before
 * update.
 */
#include "platform/engine/MoveActions.h"

#include "platform/base/Log.h"
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

bool finite(const Vec2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finitePoints(std::initializer_list<Vec2> points) {
    if (std::all_of(points.begin(), points.end(), finite)) {
        return true;
    }
    logPrint(LOG_WARN, ACTIONS_TAG, "action point is not finite");
    return false;
}

// One coordinate of the curve. The start point is 0, so its (1-t)^3 term drops out. With c1 = 0,
// c2 = 10, end = 10 and t = 0.5 the sum is 0 + 3.75 + 1.25 = 5.
float cubicBezier(float c1, float c2, float end, float t) {
    float u = 1 - t;
    return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
}

// The cardinal spline between p1 and p2 at lt in [0, 1]: the Hermite curve whose tangents are
// s (p2 - p0) and s (p3 - p1), with s = (1 - tension) / 2.
Vec2 cardinalPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                   float lt) {
    float s = (1 - tension) / 2;
    float t2 = lt * lt;
    float t3 = t2 * lt;
    float h00 = 2 * t3 - 3 * t2 + 1;
    float h10 = t3 - 2 * t2 + lt;
    float h01 = -2 * t3 + 3 * t2;
    float h11 = t3 - t2;
    // The tangents are folded into the weights of the four points. The weights add up to h00 + h01
    // = 1, so shifting all points shifts the curve by the same amount. At lt = 0 only p1 counts
    // and at lt = 1 only p2, which makes neighbouring segments meet.
    return p0 * (-s * h10) + p1 * (h00 - s * h11) + p2 * (s * h10 + h01) + p3 * (s * h11);
}

} // namespace

// --- PositionAction

void PositionAction::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    startPosition = node->getPosition();
    previousPosition = startPosition;
    // Stays fixed for the whole run, while startPosition drifts with foreign moves; comparing the
    // two tells placeAtEnd whether the path was carried.
    positionAtStart = startPosition;
}

void PositionAction::placeAt(const Vec2& offset) {
    if (!target) {
        return;
    }
    // Must come before previousPosition is overwritten. With start (0, 0), last placement (10, 0)
    // and a drag to (10, 5), the base becomes (0, 5), so an offset of (20, 0) lands on (20, 5).
    startPosition += target->getPosition() - previousPosition;
    previousPosition = startPosition + offset;
    target->setPosition(previousPosition);
}

void PositionAction::placeAtEnd(const Vec2& end) {
    // Writing the end itself avoids the rounding of start + (end - start). The second test covers
    // a move made since the last step, which startPosition does not include yet.
    if (target && startPosition == positionAtStart && target->getPosition() == previousPosition) {
        previousPosition = end;
        target->setPosition(end);
        return;
    }
    placeAt(end - positionAtStart);
}

// --- Move

MoveBy* MoveBy::create(float seconds, const Vec2& offset) {
    auto* action = new MoveBy();
    return finishCreate(action, action->initWithOffset(seconds, offset));
}

bool MoveBy::initWithOffset(float seconds, const Vec2& offset) {
    delta = offset;
    return finitePoints({offset}) && initWithDuration(seconds);
}

void MoveBy::update(float t) {
    placeAt(delta * t);
}

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    auto* action = new MoveTo();
    action->end = position;
    // The position goes in as the offset only to be checked; startWithTarget replaces delta before
    // it is used.
    return finishCreate(action, action->initWithOffset(seconds, position));
}

void MoveTo::startWithTarget(Node* node) {
    MoveBy::startWithTarget(node);
    delta = end - startPosition;
}

void MoveTo::update(float t) {
    // Progress beyond 1 is held at the end here, whereas MoveBy runs on past its offset.
    if (t >= 1) {
        placeAtEnd(end);
        return;
    }
    MoveBy::update(t);
}

// --- Jump

JumpBy* JumpBy::create(float seconds, const Vec2& offset, float height, int jumps) {
    auto* action = new JumpBy();
    return finishCreate(action, action->initWithJumps(seconds, offset, height, jumps));
}

bool JumpBy::initWithJumps(float seconds, const Vec2& offset, float arcHeight, int count) {
    // Zero jumps is allowed: the arc term then stays 0 and the target moves in a straight line.
    if (count < 0 || !std::isfinite(arcHeight)) {
        logPrint(LOG_WARN, ACTIONS_TAG, "jump of %d arcs of height %g", count, double(arcHeight));
        return false;
    }
    delta = offset;
    height = arcHeight;
    jumps = count;
    return finitePoints({offset}) && initWithDuration(seconds);
}

void JumpBy::update(float t) {
    // Fraction of the current arc; 4 * arc * (1 - arc) is 0 at its ends and 1 in the middle. With
    // 2 jumps, height 50 and t = 0.125, arc is 0.25 and the lift 37.5. At t = 1 the remainder is
    // 0, so the jump ends exactly on the offset.
    float arc = std::fmod(t * float(jumps), 1.0f);
    placeAt(Vec2(delta.x * t, height * 4 * arc * (1 - arc) + delta.y * t));
}

JumpTo* JumpTo::create(float seconds, const Vec2& position, float height, int jumps) {
    auto* action = new JumpTo();
    action->end = position;
    return finishCreate(action, action->initWithJumps(seconds, position, height, jumps));
}

void JumpTo::startWithTarget(Node* node) {
    JumpBy::startWithTarget(node);
    delta = end - startPosition;
}

void JumpTo::update(float t) {
    if (t >= 1) {
        placeAtEnd(end);
        return;
    }
    JumpBy::update(t);
}

// --- Bezier

BezierBy* BezierBy::create(float seconds, const BezierConfig& config) {
    auto* action = new BezierBy();
    return finishCreate(action, action->initWithConfig(seconds, config));
}

bool BezierBy::initWithConfig(float seconds, const BezierConfig& given) {
    config = given;
    return finitePoints({given.endPosition, given.controlPoint1, given.controlPoint2}) &&
           initWithDuration(seconds);
}

void BezierBy::update(float t) {
    const BezierConfig& c = config;
    placeAt(Vec2(cubicBezier(c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t),
                 cubicBezier(c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t)));
}

// Seen from the old end, the old start lies at -end and the control points swap roles. End (10, 0)
// with controls (2, 5) and (8, 5) gives end (-10, 0) with controls (-2, 5) and (-8, 5).
BezierBy* BezierBy::reverse() const {
    const Vec2& end = config.endPosition;
    return create(duration, {-end, config.controlPoint2 - end, config.controlPoint1 - end});
}

BezierTo* BezierTo::create(float seconds, const BezierConfig& config) {
    auto* action = new BezierTo();
    action->absolute = config;
    return finishCreate(action, action->initWithConfig(seconds, config));
}

void BezierTo::startWithTarget(Node* node) {
    BezierBy::startWithTarget(node);
    // Only config is rebased. absolute stays as given, so clones and later starts don't depend on
    // where this run began.
    config = {absolute.endPosition - startPosition, absolute.controlPoint1 - startPosition,
              absolute.controlPoint2 - startPosition};
}

void BezierTo::update(float t) {
    if (t >= 1) {
        placeAtEnd(absolute.endPosition);
        return;
    }
    BezierBy::update(t);
}

// --- Cardinal spline

CardinalSplineBy* CardinalSplineBy::create(float seconds, const std::vector<Vec2>& points,
                                           float tension) {
    auto* action = new CardinalSplineBy();
    return finishCreate(action, action->initWithPoints(seconds, points, tension));
}

bool CardinalSplineBy::initWithPoints(float seconds, const std::vector<Vec2>& given,
                                      float curveTension) {
    if (given.empty() || !std::all_of(given.begin(), given.end(), finite) ||
        !std::isfinite(curveTension)) {
        logPrint(LOG_WARN, ACTIONS_TAG, "spline needs finite points and tension (%zu points)",
                 given.size());
        return false;
    }
    points = given;
    tension = curveTension;
    return initWithDuration(seconds);
}

void CardinalSplineBy::update(float t) {
    int last = int(points.size()) - 1;
    // A single point has no segment, and the clamp below would get an upper bound of -1, less than
    // its lower one.
    if (last == 0) {
        placeAt(points[0]);
        return;
    }
    // Equal time per segment; progress beyond [0, 1] extends the first or last segment.
    float scaled = t * float(last);
    // With 4 points, t = 0.5 gives scaled 1.5: segment 1, halfway. At t = 1 scaled is 3, and the
    // clamp keeps segment 2 with a local progress of 1.
    int segment = std::clamp(int(std::floor(scaled)), 0, last - 1);
    // The first and last segments lack an outer neighbour, so the end point is used twice.
    auto at = [&](int i) { return points[std::size_t(std::clamp(i, 0, last))]; };
    placeAt(cardinalPoint(at(segment - 1), at(segment), at(segment + 1), at(segment + 2), tension,
                          scaled - float(segment)));
}

// Points (0, 0), (10, 0), (10, 20) become (0, 0), (0, -20), (-10, -20).
CardinalSplineBy* CardinalSplineBy::reverse() const {
    std::vector<Vec2> back(points.rbegin(), points.rend());
    Vec2 end = points.back();
    for (Vec2& p : back) {
        p -= end;
    }
    return create(duration, back, tension);
}

CardinalSplineTo* CardinalSplineTo::create(float seconds, const std::vector<Vec2>& points,
                                           float tension) {
    auto* action = new CardinalSplineTo();
    action->absolute = points;
    return finishCreate(action, action->initWithPoints(seconds, points, tension));
}

void CardinalSplineTo::startWithTarget(Node* node) {
    CardinalSplineBy::startWithTarget(node);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Both vectors were filled from the same points in create, so their lengths match.
        points[i] = absolute[i] - startPosition;
    }
}

void CardinalSplineTo::update(float t) {
    if (t >= 1) {
        placeAtEnd(absolute.back());
        return;
    }
    CardinalSplineBy::update(t);
}

// Unlike the other absolute kinds this one can be reversed before it has started, because its
// first point is given rather than taken from the target.
CardinalSplineTo* CardinalSplineTo::reverse() const {
    return create(duration, std::vector<Vec2>(absolute.rbegin(), absolute.rend()), tension);
}

} // namespace pl
