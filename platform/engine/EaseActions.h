#pragma once

#include "platform/engine/Action.h"
#include "platform/engine/Easing.h"

namespace pl {

// Runs an interval action along an easing curve: the same duration, and progress t becomes
// curve(t) for the inner action. Holds a reference on the inner action.
class ActionEase : public ActionInterval {
public:
    // Null (with a log line) without an inner action or with a rate or period that is not a
    // positive number.
    static ActionEase* create(ActionInterval* inner, const EaseCurve& curve);
    ~ActionEase() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override;
    // The mirrored curve around the inner action's reverse; null when that has none.
    ActionEase* reverse() const override;

    ActionInterval* getInnerAction() const { return inner; }
    const EaseCurve& getCurve() const { return curve; }

protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* action, const EaseCurve& easeCurve);

private:
    ActionInterval* inner = nullptr;
    EaseCurve curve;
};

// Named makers for each curve, e.g. `EaseBackOut::create(move)`, `EaseIn::create(move, 2)`.
template <Ease K> struct EaseOf {
    static ActionEase* create(ActionInterval* inner) {
        return ActionEase::create(inner, EaseCurve::of(K));
    }
};
template <Ease K> struct EaseRateOf {
    static ActionEase* create(ActionInterval* inner, float rate) {
        return ActionEase::create(inner, EaseCurve::withRate(K, rate));
    }
};
template <Ease K> struct EaseElasticOf {
    static ActionEase* create(ActionInterval* inner, float period = 0.3f) {
        return ActionEase::create(inner, EaseCurve::elastic(K, period));
    }
};
struct EaseBezier {
    static ActionEase* create(ActionInterval* inner, float x1, float y1, float x2, float y2) {
        return ActionEase::create(inner, EaseCurve::cubicBezier(x1, y1, x2, y2));
    }
};

using EaseSineIn = EaseOf<Ease::SINE_IN>;
using EaseSineOut = EaseOf<Ease::SINE_OUT>;
using EaseSineInOut = EaseOf<Ease::SINE_IN_OUT>;
using EaseQuadraticIn = EaseOf<Ease::QUAD_IN>;
using EaseQuadraticOut = EaseOf<Ease::QUAD_OUT>;
using EaseQuadraticInOut = EaseOf<Ease::QUAD_IN_OUT>;
using EaseCubicIn = EaseOf<Ease::CUBIC_IN>;
using EaseCubicOut = EaseOf<Ease::CUBIC_OUT>;
using EaseCubicInOut = EaseOf<Ease::CUBIC_IN_OUT>;
using EaseQuarticIn = EaseOf<Ease::QUART_IN>;
using EaseQuarticOut = EaseOf<Ease::QUART_OUT>;
using EaseQuarticInOut = EaseOf<Ease::QUART_IN_OUT>;
using EaseQuinticIn = EaseOf<Ease::QUINT_IN>;
using EaseQuinticOut = EaseOf<Ease::QUINT_OUT>;
using EaseQuinticInOut = EaseOf<Ease::QUINT_IN_OUT>;
using EaseExponentialIn = EaseOf<Ease::EXPO_IN>;
using EaseExponentialOut = EaseOf<Ease::EXPO_OUT>;
using EaseExponentialInOut = EaseOf<Ease::EXPO_IN_OUT>;
using EaseCircleIn = EaseOf<Ease::CIRC_IN>;
using EaseCircleOut = EaseOf<Ease::CIRC_OUT>;
using EaseCircleInOut = EaseOf<Ease::CIRC_IN_OUT>;
using EaseElasticIn = EaseElasticOf<Ease::ELASTIC_IN>;
using EaseElasticOut = EaseElasticOf<Ease::ELASTIC_OUT>;
using EaseElasticInOut = EaseElasticOf<Ease::ELASTIC_IN_OUT>;
using EaseBackIn = EaseOf<Ease::BACK_IN>;
using EaseBackOut = EaseOf<Ease::BACK_OUT>;
using EaseBackInOut = EaseOf<Ease::BACK_IN_OUT>;
using EaseBounceIn = EaseOf<Ease::BOUNCE_IN>;
using EaseBounceOut = EaseOf<Ease::BOUNCE_OUT>;
using EaseBounceInOut = EaseOf<Ease::BOUNCE_IN_OUT>;
using EaseIn = EaseRateOf<Ease::RATE_IN>;
using EaseOut = EaseRateOf<Ease::RATE_OUT>;
using EaseInOut = EaseRateOf<Ease::RATE_IN_OUT>;

} // namespace pl
