#pragma once

#include "platform/base/Geometry.h"
#include "platform/engine/Action.h"

#include <functional>

namespace pl {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override { return create(); }
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override { return create(); }
    ActionInstant* reverse() const override { return Show::create(); }
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override { return create(); }
    ToggleVisibility* reverse() const override { return create(); }
};

// Puts the target at a position in its parent's space.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override { return create(position); }

private:
    Vec2 position;
};

// Calls a function, with or without the target. Null without a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    static CallFunc* create(std::function<void(Node*)> function);
    void update(float t) override;
    CallFunc* clone() const override { return create(function); }

private:
    std::function<void(Node*)> function;
};

// Removes the target from its parent, by default with clean-up (its actions and schedules stop).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override { return create(cleanup); }

private:
    bool cleanup = true;
};

// Sets the mirroring of a target that is `Flippable`; other targets are left as they are.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float t) override;
    FlipX* clone() const override { return create(flipped); }
    FlipX* reverse() const override { return create(!flipped); }

private:
    bool flipped = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    void update(float t) override;
    FlipY* clone() const override { return create(flipped); }
    FlipY* reverse() const override { return create(!flipped); }

private:
    bool flipped = false;
};

} // namespace pl
