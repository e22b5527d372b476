/*
 * Actions that change a node over a span of time. Most are a NodeTween of up to three numbers:
 * creation checks and stores the given values, startWithTarget reads the node's current ones and
 * asks endFrom for the goal, and each update blends the two and writes the result to the node. A
 * concrete action supplies read and write, and endFrom where the goal depends on the start, as in
 * the By variants. Blink instead switches visibility and must restore it, and DelayTime only lets
 * time pass.
 */
#include "platform/engine/IntervalActions.h"

#include "platform/base/Log.h"
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

// A level of opacity or colour from an interpolated value.
std::uint8_t level(float value) {
    // Clamped before the conversion, because a blend or a sum can leave the range and 256 would
    // wrap to 0. Halves round up: 127.5 gives 128.
    return std::uint8_t(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

// The difference brought into (-180, 180].
float shorterTurn(float degrees) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough:
    // 350 becomes -10, -190 becomes 170, and -180 becomes 180.
    float turn = std::fmod(degrees, 360.0f);
    if (turn > 180) {
        turn -= 360;
    } else if (turn <= -180) {
        turn += 360;
    }
    return turn;
}

} // namespace

// --- NodeTween

bool NodeTween::initWithValues(float seconds, const Values& given) {
    // Checked before anything is stored, since one NaN or infinity would spread through every
    // blend into the node.
    for (float v : given) {
        if (!std::isfinite(v)) {
            logPrint(LOG_WARN, ACTIONS_TAG, "action value is not a finite number");
            return false;
        }
    }
    value = given;
    return initWithDuration(seconds);
}

void NodeTween::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // Read at the start and not at creation, so an action that follows another begins where that
    // one left the node, and a second run starts from fresh values.
    from = read(*node);
    to = endFrom(from);
}

void NodeTween::update(float t) {
    if (!target) {
        return;
    }
    Values now;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Weighted this way both ends are met exactly.
        now[i] = from[i] * (1 - t) + to[i] * t;
    }
    write(*target, now);
}

// --- Scale

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    return make<ScaleTo>(seconds, scaleX, scaleY);
}

NodeTween::Values ScaleTo::read(const Node& node) const {
    // The third slot is not used by two-value actions and is held at 0.
    return {node.getScaleX(), node.getScaleY(), 0};
}

void ScaleTo::write(Node& node, const Values& values) const {
    node.setScaleX(values[0]);
    node.setScaleY(values[1]);
}

ScaleBy* ScaleBy::create(float seconds, float factorX, float factorY) {
    return make<ScaleBy>(seconds, factorX, factorY);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so there is no reverse and callers must expect null. Otherwise
    // a factor of 2 is undone by 0.5.
    if (value[0] == 0 || value[1] == 0) {
        return nullptr;
    }
    return create(duration, 1 / value[0], 1 / value[1]);
}

NodeTween::Values ScaleBy::endFrom(const Values& start) const {
    // Factors multiply the scale found at the start: 3 with a factor of 2 ends at 6.
    return {start[0] * value[0], start[1] * value[1], 0};
}

// --- Rotate

RotateTo* RotateTo::create(float seconds, float degreesX, float degreesY) {
    return make<RotateTo>(seconds, degreesX, degreesY);
}

NodeTween::Values RotateTo::read(const Node& node) const {
    return {node.getRotationSkewX(), node.getRotationSkewY(), 0};
}

void RotateTo::write(Node& node, const Values& values) const {
    // Equal angles are one plain rotation and take the single setter; differing ones are set axis
    // by axis.
    if (values[0] == values[1]) {
        node.setRotation(values[0]);
        return;
    }
    node.setRotationSkewX(values[0]);
    node.setRotationSkewY(values[1]);
}

NodeTween::Values RotateTo::endFrom(const Values& start) const {
    // Takes the short way round. From 350 to 10 the difference of -340 becomes 20, so the node
    // ends at 370, which looks the same as 10.
    return {start[0] + shorterTurn(value[0] - start[0]),
            start[1] + shorterTurn(value[1] - start[1]), 0};
}

RotateBy* RotateBy::create(float seconds, float degreesX, float degreesY) {
    return make<RotateBy>(seconds, degreesX, degreesY);
}

NodeTween::Values RotateBy::endFrom(const Values& start) const {
    // Not shortened, unlike RotateTo: 720 degrees really makes two full turns.
    return {start[0] + value[0], start[1] + value[1], 0};
}

// --- Skew

SkewTo* SkewTo::create(float seconds, float degreesX, float degreesY) {
    return make<SkewTo>(seconds, degreesX, degreesY);
}

NodeTween::Values SkewTo::read(const Node& node) const {
    return {node.getSkewX(), node.getSkewY(), 0};
}

void SkewTo::write(Node& node, const Values& values) const {
    node.setSkewX(values[0]);
    node.setSkewY(values[1]);
}

SkewBy* SkewBy::create(float seconds, float degreesX, float degreesY) {
    return make<SkewBy>(seconds, degreesX, degreesY);
}

NodeTween::Values SkewBy::endFrom(const Values& start) const {
    return {start[0] + value[0], start[1] + value[1], 0};
}

// --- Fade

FadeTo* FadeTo::create(float seconds, std::uint8_t opacity) {
    return make<FadeTo>(seconds, opacity);
}

NodeTween::Values FadeTo::read(const Node& node) const {
    return {float(node.getOpacity()), 0, 0};
}

void FadeTo::write(Node& node, const Values& values) const {
    node.setOpacity(level(values[0]));
}

FadeIn* FadeIn::create(float seconds) {
    return make<FadeIn>(seconds, 255);
}

FadeTo* FadeIn::reverse() const {
    // The reverse fades to 0, not back to the opacity the fade in started from.
    return FadeOut::create(duration);
}

FadeOut* FadeOut::create(float seconds) {
    return make<FadeOut>(seconds, 0);
}

// --- Tint

TintTo* TintTo::create(float seconds, const Color3B& color) {
    return make<TintTo>(seconds, color.r, color.g, color.b);
}

TintTo* TintTo::clone() const {
    // The stored floats came from whole levels of 0 to 255, so converting them back loses nothing.
    return create(duration, Color3B(level(value[0]), level(value[1]), level(value[2])));
}

NodeTween::Values TintTo::read(const Node& node) const {
    const Color3B& color = node.getColor();
    return {float(color.r), float(color.g), float(color.b)};
}

void TintTo::write(Node& node, const Values& values) const {
    node.setColor(Color3B(level(values[0]), level(values[1]), level(values[2])));
}

TintBy* TintBy::create(float seconds, int red, int green, int blue) {
    return make<TintBy>(seconds, red, green, blue);
}

TintBy* TintBy::clone() const {
    return create(duration, int(value[0]), int(value[1]), int(value[2]));
}

TintBy* TintBy::reverse() const {
    // Undoes the tint only where no channel hit a limit: red 200 plus 100 shows as 255, and the
    // reverse then ends at 155.
    return create(duration, -int(value[0]), -int(value[1]), -int(value[2]));
}

NodeTween::Values TintBy::endFrom(const Values& start) const {
    // The sum is left unclamped and is limited when written. Red 200 plus 100 aims at 300, so it
    // stays at 255 from about t = 0.55 on.
    return {start[0] + value[0], start[1] + value[1], start[2] + value[2]};
}

// --- Blink

Blink* Blink::create(float seconds, unsigned int times) {
    auto* action = new Blink();
    action->times = times;
    if (times == 0) {
        logPrint(LOG_WARN, ACTIONS_TAG, "blink without blinks");
    }
    // Zero blinks is refused because update divides by times.
    return finishCreate(action, times > 0 && action->initWithDuration(seconds));
}

void Blink::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    visibleAtStart = node->isVisible();
}

void Blink::stop() {
    // Stopping in mid-blink could leave the node hidden. The visibility is restored before the
    // base class's stop, while the target is still at hand.
    if (target) {
        target->setVisible(visibleAtStart);
    }
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target) {
        return;
    }
    // The end is handled apart because the remainder at t = 1 is about 0, which would hide the
    // node.
    if (t >= 1) {
        target->setVisible(visibleAtStart);
        return;
    }
    // Each blink is hidden in its first half and visible in its second. With 2 blinks a slice is
    // 0.5: t = 0.1 hides, 0.3 shows, 0.6 hides and 0.8 shows.
    float slice = 1.0f / float(times);
    target->setVisible(std::fmod(t, slice) > slice / 2);
}

// --- Delay

DelayTime* DelayTime::create(float seconds) {
    // Needs a duration alone, since there is nothing to blend or write.
    auto* action = new DelayTime();
    return finishCreate(action, action->initWithDuration(seconds));
}

} // namespace pl
