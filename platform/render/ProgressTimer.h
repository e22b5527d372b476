#pragma once

#include "platform/base/RefPtr.h"
#include "platform/engine/IntervalActions.h"
#include "platform/engine/Node.h"
#include "platform/render/RenderTypes.h"

namespace pl {

class Sprite;

// Shows part of a sprite as a bar: a rectangle of the sprite's picture that grows with the
// percentage from the midpoint (in the sprite's unit square, (0, 0) its lower-left corner) along
// the axes the bar change rate names. A rate of 1 on an axis makes the shown extent on it the
// percentage; 0 shows the whole extent. So rate (1, 0) with midpoint (0, y) fills from the left,
// rate (0, 1) with midpoint (x, 0) fills upwards, and midpoint 0.5 grows from the middle.
//
// The timer takes the sprite's content size; the sprite is held, not added as a child, and
// draws with its texture, blend, program and colour, tinted by the timer's displayed colour
// and opacity. The shown part is one quad of the renderer's batched quads. Engine (GL) thread.
class ProgressTimer : public Node {
public:
    // The bar is the only type drawn on this platform.
    enum class Type { BAR };

    // Null and a log line without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    Sprite* getSprite() const { return sprite; }
    void setType(Type type) { barType = type; }
    Type getType() const { return barType; }

    // Held within [0, 100]; a value that is not a finite number is ignored with a log line.
    void setPercentage(float percent);
    float getPercentage() const { return percentage; }
    // Each component held within [0, 1].
    void setMidpoint(const Vec2& point);
    const Vec2& getMidpoint() const { return midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return changeRate; }

    // The shown part in the sprite's unit square.
    Rect getShownArea() const;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    friend class Creation;
    ProgressTimer() = default;

    RefPtr<Sprite> sprite;
    Type barType = Type::BAR;
    float percentage = 0;
    Vec2 midpoint{0.5f, 0.5f};
    Vec2 changeRate{1, 1};
};

// Runs a progress timer's percentage from what it is when the action starts to `percent`
// over the duration. On any other target it does nothing (with a log line).
class ProgressTo : public NodeTween {
public:
    static ProgressTo* create(float seconds, float percent);
    ProgressTo* clone() const override { return create(duration, value[0]); }
    void startWithTarget(Node* target) override;

protected:
    Values read(const Node& node) const override;
    void write(Node& node, const Values& values) const override;
};

} // namespace pl
