#pragma once

#include "platform/base/Geometry.h"
#include "platform/engine/Action.h"

#include <vector>

namespace pl {

// Base of the actions that move the target along a path of offsets from its position at start.
// Moves made by others in the meantime (another action in a spawn, a drag) carry the path
// along, so several moves add up.
class PositionAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;

protected:
    // Puts the target at `offset` from the (carried) start position.
    void placeAt(const Vec2& offset);
    // Puts the target exactly at the end of an absolute path when nothing else moved it;
    // otherwise carried along like any other point.
    void placeAtEnd(const Vec2& end);

    Vec2 startPosition;
    Vec2 previousPosition;

private:
    Vec2 positionAtStart;
};

// Moves by an offset, linearly in time. Subclasses may override `update` and read
// `startPosition`, taken when the action starts.
class MoveBy : public PositionAction {
public:
    static MoveBy* create(float seconds, const Vec2& offset);
    void update(float t) override;
    MoveBy* clone() const override { return create(duration, delta); }
    MoveBy* reverse() const override { return create(duration, -delta); }

protected:
    bool initWithOffset(float seconds, const Vec2& offset);

    Vec2 delta;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override { return create(duration, end); }
    MoveBy* reverse() const override { return nullptr; }

private:
    Vec2 end;
};

// Moves by an offset in `jumps` arcs of `height` above the straight line.
class JumpBy : public PositionAction {
public:
    // Null for a negative number of jumps.
    static JumpBy* create(float seconds, const Vec2& offset, float height, int jumps);
    void update(float t) override;
    JumpBy* clone() const override { return create(duration, delta, height, jumps); }
    JumpBy* reverse() const override { return create(duration, -delta, height, jumps); }

protected:
    bool initWithJumps(float seconds, const Vec2& offset, float arcHeight, int count);

    Vec2 delta;
    float height = 0;
    int jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float seconds, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override { return create(duration, end, height, jumps); }
    JumpBy* reverse() const override { return nullptr; }

private:
    Vec2 end;
};

// A cubic Bezier from the start: B(t) = 3(1-t)^2 t c1 + 3(1-t) t^2 c2 + t^3 end.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// The configuration's points are offsets from the start position.
class BezierBy : public PositionAction {
public:
    static BezierBy* create(float seconds, const BezierConfig& config);
    void update(float t) override;
    BezierBy* clone() const override { return create(duration, config); }
    BezierBy* reverse() const override;

protected:
    bool initWithConfig(float seconds, const BezierConfig& given);

    BezierConfig config;
};

// The configuration's points are positions in the parent's space.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float seconds, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierTo* clone() const override { return create(duration, absolute); }
    BezierBy* reverse() const override { return nullptr; }

private:
    BezierConfig absolute;
};

// A cardinal spline through the points, spending equal time on each segment. Tension 0 gives
// the Catmull-Rom curve, 1 straight lines. This kind's points are offsets from the start
// position; the first one need not be (0, 0), so the target may step there at once.
class CardinalSplineBy : public PositionAction {
public:
    // Null without points.
    static CardinalSplineBy* create(float seconds, const std::vector<Vec2>& points, float tension);
    void update(float t) override;
    CardinalSplineBy* clone() const override { return create(duration, points, tension); }
    // The same curve backwards, from where this one ends.
    CardinalSplineBy* reverse() const override;
    const std::vector<Vec2>& getPoints() const { return points; }

protected:
    bool initWithPoints(float seconds, const std::vector<Vec2>& given, float curveTension);

    std::vector<Vec2> points;
    float tension = 0;
};

// The points are positions in the parent's space.
class CardinalSplineTo : public CardinalSplineBy {
public:
    static CardinalSplineTo* create(float seconds, const std::vector<Vec2>& points, float tension);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CardinalSplineTo* clone() const override { return create(duration, absolute, tension); }
    CardinalSplineTo* reverse() const override;

private:
    std::vector<Vec2> absolute;
};

} // namespace pl
