#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Action.h"

#include <array>

namespace pl {

// Moves up to three of the target's values in a straight line, from where they are when the
// action starts to an end worked out then. Rotations and skews are in degrees.
class NodeTween : public ActionInterval {
public:
    using Values = std::array<float, 3>;

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Makes, checks and autoreleases a tween of kind T.
    template <typename T, typename... Args> static T* make(float seconds, Args... values) {
        auto* action = new T();
        return finishCreate(action, action->initWithValues(seconds, {float(values)...}));
    }
    bool initWithValues(float seconds, const Values& given);
    virtual Values read(const Node& node) const = 0;
    virtual void write(Node& node, const Values& values) const = 0;
    // The end of the run, from the values at its start.
    virtual Values endFrom(const Values& start) const { return value; }

    // What the action was made with: an end, an offset or factors.
    Values value{};
    Values from{};
    Values to{};
};

class ScaleTo : public NodeTween {
public:
    static ScaleTo* create(float seconds, float scale) { return create(seconds, scale, scale); }
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    ScaleTo* clone() const override { return create(duration, value[0], value[1]); }

protected:
    Values read(const Node& node) const override;
    void write(Node& node, const Values& values) const override;
};

// Multiplies the scales at start by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float factor) { return create(seconds, factor, factor); }
    static ScaleBy* create(float seconds, float factorX, float factorY);
    ScaleBy* clone() const override { return create(duration, value[0], value[1]); }
    // Null when a factor is 0.
    ScaleBy* reverse() const override;

protected:
    Values endFrom(const Values& start) const override;
};

// Turns the rotation's x and y parts (the whole rotation when they are equal) the shorter way
// to the angles: each difference is brought into (-180, 180].
class RotateTo : public NodeTween {
public:
    static RotateTo* create(float seconds, float degrees) {
        return create(seconds, degrees, degrees);
    }
    static RotateTo* create(float seconds, float degreesX, float degreesY);
    RotateTo* clone() const override { return create(duration, value[0], value[1]); }

protected:
    Values read(const Node& node) const override;
    void write(Node& node, const Values& values) const override;
    Values endFrom(const Values& start) const override;
};

// Turns by the full angles, several turns included.
class RotateBy : public RotateTo {
public:
    static RotateBy* create(float seconds, float degrees) {
        return create(seconds, degrees, degrees);
    }
    static RotateBy* create(float seconds, float degreesX, float degreesY);
    RotateBy* clone() const override { return create(duration, value[0], value[1]); }
    RotateBy* reverse() const override { return create(duration, -value[0], -value[1]); }

protected:
    Values endFrom(const Values& start) const override;
};

class SkewTo : public NodeTween {
public:
    static SkewTo* create(float seconds, float degreesX, float degreesY);
    SkewTo* clone() const override { return create(duration, value[0], value[1]); }

protected:
    Values read(const Node& node) const override;
    void write(Node& node, const Values& values) const override;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float seconds, float degreesX, float degreesY);
    SkewBy* clone() const override { return create(duration, value[0], value[1]); }
    SkewBy* reverse() const override { return create(duration, -value[0], -value[1]); }

protected:
    Values endFrom(const Values& start) const override;
};

// Opacity steps are rounded to the nearest level.
class FadeTo : public NodeTween {
public:
    static FadeTo* create(float seconds, std::uint8_t opacity);
    FadeTo* clone() const override { return create(duration, std::uint8_t(value[0])); }

protected:
    Values read(const Node& node) const override;
    void write(Node& node, const Values& values) const override;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    FadeIn* clone() const override { return create(duration); }
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    FadeOut* clone() const override { return create(duration); }
    FadeTo* reverse() const override { return FadeIn::create(duration); }
};

// Colour channels are rounded to the nearest level and held within [0, 255].
class TintTo : public NodeTween {
public:
    static TintTo* create(float seconds, const Color3B& color);
    TintTo* clone() const override;

protected:
    Values read(const Node& node) const override;
    void write(Node& node, const Values& values) const override;
};

// Adds the channel offsets to the colour at start.
class TintBy : public TintTo {
public:
    static TintBy* create(float seconds, int red, int green, int blue);
    TintBy* clone() const override;
    TintBy* reverse() const override;

protected:
    Values endFrom(const Values& start) const override;
};

// Shows and hides the target `times` times over the duration; the visibility it had at start is
// back when the blink ends or is stopped.
class Blink : public ActionInterval {
public:
    // Null for no blinks.
    static Blink* create(float seconds, unsigned int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override { return create(duration, times); }
    Blink* reverse() const override { return clone(); }

private:
    unsigned int times = 1;
    bool visibleAtStart = true;
};

// Waits. A subclass may choose a new duration in `startWithTarget` before calling this one's.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    DelayTime* clone() const override { return create(duration); }
    DelayTime* reverse() const override { return clone(); }
};

} // namespace pl
