#pragma once

namespace pl {

// The easing curves: pure functions of the progress t in [0, 1] that answer 0 at t = 0 and 1 at
// t = 1 (elastic and back curves leave [0, 1] on the way). Ease actions and the layout
// timelines' key-frame tweens both use them.
enum class Ease {
    LINEAR,
    SINE_IN,
    SINE_OUT,
    SINE_IN_OUT,
    QUAD_IN,
    QUAD_OUT,
    QUAD_IN_OUT,
    CUBIC_IN,
    CUBIC_OUT,
    CUBIC_IN_OUT,
    QUART_IN,
    QUART_OUT,
    QUART_IN_OUT,
    QUINT_IN,
    QUINT_OUT,
    QUINT_IN_OUT,
    EXPO_IN,
    EXPO_OUT,
    EXPO_IN_OUT,
    CIRC_IN,
    CIRC_OUT,
    CIRC_IN_OUT,
    ELASTIC_IN,
    ELASTIC_OUT,
    ELASTIC_IN_OUT,
    BACK_IN,
    BACK_OUT,
    BACK_IN_OUT,
    BOUNCE_IN,
    BOUNCE_OUT,
    BOUNCE_IN_OUT,
    // t^rate, its mirror t^(1/rate), and both halves joined; rate 1 is linear.
    RATE_IN,
    RATE_OUT,
    RATE_IN_OUT,
    // A CSS-like cubic Bezier from (0, 0) to (1, 1) through the control points (x1, y1), (x2, y2).
    CUBIC_BEZIER,
};

namespace easing {

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// Polynomial curves of power k (2 quadratic ... 5 quintic).
float powerIn(float t, int k);
float powerOut(float t, int k);
float powerInOut(float t, int k);
float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);
float circIn(float t);
float circOut(float t);
float circInOut(float t);
// `period` in units of t; 0.3 is the usual one.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
// The control points' x values are held within [0, 1], so the curve is a function of t.
float cubicBezier(float t, float x1, float y1, float x2, float y2);

} // namespace easing

// One easing curve with its parameters: the rate of the rate curves, the period of the elastic
// ones, the control points of the Bezier one.
struct EaseCurve {
    Ease kind = Ease::LINEAR;
    float rate = 1;
    float period = 0.3f;
    float x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static EaseCurve of(Ease kind);
    static EaseCurve withRate(Ease kind, float rate);
    static EaseCurve elastic(Ease kind, float period);
    static EaseCurve cubicBezier(float x1, float y1, float x2, float y2);
    // The layouts' numbered tween types: 1-3 sine, 4-6 quadratic, 7-9 cubic, 10-12 quartic,
    // 13-15 quintic, 16-18 exponential, 19-21 circle (each in, out, in-out), 22 elastic in,
    // 23 back out, 24 back in-out, 25-27 bounce in, out, in-out; any other number is linear.
    static EaseCurve forTweenType(int type);

    float at(float t) const;
    // The curve played backwards in time: in and out swap, the Bezier's control points mirror.
    EaseCurve reversed() const;
};

} // namespace pl
