/*
 * Computes easing curves as stateless functions of progress, and picks one of them by the kind
 * stored in an EaseCurve. The static makers fill in a kind and the parameters it needs, and at()
 * passes those on to the matching function. Progress is not clamped on the way in, so each
 * function deals with values outside [0, 1] in its own manner. Reversing depends on the order of
 * the Ease enumerators, so new kinds have to keep the in, out, in-out grouping.
 */
#include "platform/engine/Easing.h"

#include <algorithm>
#include <cmath>

namespace pl {
namespace easing {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float BACK = 1.70158f;
constexpr float BACK_IN_OUT = BACK * 1.525f;

// The exponential and elastic formulas miss their end values slightly, by 2^-10 or about 0.001 in
// expoIn(0), so the exact ends are returned as they are.
bool atEnd(float t) {
    return t == 0 || t == 1;
}

// One coordinate of a cubic Bezier from 0 to 1 with inner control values a and b.
float bezier(float u, float a, float b) {
    float v = 1 - u;
    // The term with v cubed is absent because the start value is 0. With u = 0.5, a = 0 and b = 1
    // this gives 0 + 0.375 + 0.125 = 0.5.
    return 3 * v * v * u * a + 3 * v * u * u * b + u * u * u;
}

} // namespace

float sineIn(float t) {
    return 1 - std::cos(t * PI / 2);
}

float sineOut(float t) {
    return std::sin(t * PI / 2);
}

float sineInOut(float t) {
    return -(std::cos(PI * t) - 1) / 2;
}

float powerIn(float t, int k) {
    return std::pow(t, float(k));
}

float powerOut(float t, int k) {
    return 1 - std::pow(1 - t, float(k));
}

float powerInOut(float t, int k) {
    if (t < 0.5f) {
        // The factor 2^(k-1) makes the halves meet at 0.5. For k = 2, t = 0.25 gives 2 * 0.0625 =
        // 0.125, and t = 0.75 gives 1 - 0.25 / 2 = 0.875 below.
        return std::pow(2.0f, float(k - 1)) * std::pow(t, float(k));
    }
    return 1 - std::pow(2 - 2 * t, float(k)) / 2;
}

float expoIn(float t) {
    return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
}

float expoOut(float t) {
    return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}

float expoInOut(float t) {
    if (atEnd(t)) {
        return t;
    }
    if (t < 0.5f) {
        return std::pow(2.0f, 20 * t - 10) / 2;
    }
    return (2 - std::pow(2.0f, 10 - 20 * t)) / 2;
}

// Square roots are held at 0 so progress beyond [0, 1] from an outer easing stays a number.
float circIn(float t) {
    return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}

float circOut(float t) {
    return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
}

float circInOut(float t) {
    if (t < 0.5f) {
        return (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2;
    }
    // Runs from 1 down to 0 over the second half; t = 0.75 gives u = 0.5 and a result of about
    // 0.933.
    float u = 2 - 2 * t;
    return (std::sqrt(std::max(0.0f, 1 - u * u)) + 1) / 2;
}

float elasticIn(float t, float period) {
    if (atEnd(t)) {
        return t;
    }
    // From -1 to 0, so the power swells the wave from about 0.001 to full size. The quarter-period
    // shift puts the sine at -1 when u is 0, which the leading minus turns into the end value 1.
    float u = t - 1;
    return -std::pow(2.0f, 10 * u) * std::sin((u - period / 4) * 2 * PI / period);
}

float elasticOut(float t, float period) {
    if (atEnd(t)) {
        return t;
    }
    // The wave dies away instead of growing: near t = 0 it is -1, which the added 1 lifts to 0,
    // and it then settles around 1.
    return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * 2 * PI / period) + 1;
}

float elasticInOut(float t, float period) {
    if (atEnd(t)) {
        return t;
    }
    // Runs from -1 to 1 so each half can use its own growing or fading wave; both give 0.5 at u =
    // 0.
    float u = 2 * t - 1;
    float wave = std::sin((u - period / 4) * 2 * PI / period);
    if (u < 0) {
        return -0.5f * std::pow(2.0f, 10 * u) * wave;
    }
    return 0.5f * std::pow(2.0f, -10 * u) * wave + 1;
}

float backIn(float t) {
    // Negative while t is below BACK / (BACK + 1), about 0.63; t = 0.5 gives about -0.088.
    return t * t * ((BACK + 1) * t - BACK);
}

float backOut(float t) {
    float u = t - 1;
    return 1 + (BACK + 1) * u * u * u + BACK * u * u;
}

float backInOut(float t) {
    float u = 2 * t;
    if (t < 0.5f) {
        return u * u * ((BACK_IN_OUT + 1) * u - BACK_IN_OUT) / 2;
    }
    // Moves the second half to the range -1 to 0. At t = 0.5 u becomes -1 and the result is (-1 +
    // 2) / 2 = 0.5, where the first half ends too.
    u -= 2;
    return (u * u * ((BACK_IN_OUT + 1) * u + BACK_IN_OUT) + 2) / 2;
}

// Four parabolas of the same steepness, each shifted to its own centre and lifted so its low point
// is 0.75, 0.9375 or 0.984375 after the first. Since n equals d * d, neighbours meet at 1: at t =
// 2 / d the second gives 0.25 + 0.75.
float bounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) {
        return n * t * t;
    }
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float bounceIn(float t) {
    return 1 - bounceOut(1 - t);
}

float bounceInOut(float t) {
    if (t < 0.5f) {
        return (1 - bounceOut(1 - 2 * t)) / 2;
    }
    return (1 + bounceOut(2 * t - 1)) / 2;
}

// Powers of negative progress with a fractional rate are not numbers; such progress is held at 0.
float rateIn(float t, float rate) {
    return std::pow(std::max(t, 0.0f), rate);
}

float rateOut(float t, float rate) {
    return std::pow(std::max(t, 0.0f), 1 / rate);
}

float rateInOut(float t, float rate) {
    float u = 2 * t;
    if (u < 1) {
        return 0.5f * rateIn(u, rate);
    }
    // Beyond t = 1 the argument 2 - u turns negative and rateIn holds it at 0, so the result stays
    // 1. With rate 2, t = 0.75 gives 1 - 0.5 * 0.25 = 0.875.
    return 1 - 0.5f * rateIn(2 - u, rate);
}

float cubicBezier(float t, float x1, float y1, float x2, float y2) {
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0 : 1;
    }
    // Only the x values are clamped; y1 and y2 may lie outside [0, 1] and let the curve overshoot.
    x1 = std::clamp(x1, 0.0f, 1.0f);
    x2 = std::clamp(x2, 0.0f, 1.0f);
    // x(u) rises from 0 to 1, so halving the interval finds the u with x(u) = t.
    float low = 0, high = 1;
    // Thirty halvings leave a width of about 1e-9, finer than float spacing near 1, so no
    // tolerance test is needed.
    for (int i = 0; i < 30; ++i) {
        float mid = (low + high) / 2;
        (bezier(mid, x1, x2) < t ? low : high) = mid;
    }
    return bezier((low + high) / 2, y1, y2);
}

} // namespace easing

EaseCurve EaseCurve::of(Ease kind) {
    EaseCurve curve;
    curve.kind = kind;
    return curve;
}

EaseCurve EaseCurve::withRate(Ease kind, float rate) {
    EaseCurve curve = of(kind);
    curve.rate = rate;
    return curve;
}

EaseCurve EaseCurve::elastic(Ease kind, float period) {
    EaseCurve curve = of(kind);
    curve.period = period;
    return curve;
}

EaseCurve EaseCurve::cubicBezier(float x1, float y1, float x2, float y2) {
    EaseCurve curve = of(Ease::CUBIC_BEZIER);
    curve.x1 = x1;
    curve.y1 = y1;
    curve.x2 = x2;
    curve.y2 = y2;
    return curve;
}

EaseCurve EaseCurve::forTweenType(int type) {
    // The position is type - 1. Types 1 to 22 match the enumerator values, but after that some
    // kinds are left out, so 23 is BACK_OUT and a plain cast would pick the wrong curve.
    static constexpr Ease TABLE[] = {
        Ease::SINE_IN,      Ease::SINE_OUT,    Ease::SINE_IN_OUT,   Ease::QUAD_IN,
        Ease::QUAD_OUT,     Ease::QUAD_IN_OUT, Ease::CUBIC_IN,      Ease::CUBIC_OUT,
        Ease::CUBIC_IN_OUT, Ease::QUART_IN,    Ease::QUART_OUT,     Ease::QUART_IN_OUT,
        Ease::QUINT_IN,     Ease::QUINT_OUT,   Ease::QUINT_IN_OUT,  Ease::EXPO_IN,
        Ease::EXPO_OUT,     Ease::EXPO_IN_OUT, Ease::CIRC_IN,       Ease::CIRC_OUT,
        Ease::CIRC_IN_OUT,  Ease::ELASTIC_IN,  Ease::BACK_OUT,      Ease::BACK_IN_OUT,
        Ease::BOUNCE_IN,    Ease::BOUNCE_OUT,  Ease::BOUNCE_IN_OUT,
    };
    constexpr int count = int(sizeof(TABLE) / sizeof(TABLE[0]));
    return of(type >= 1 && type <= count ? TABLE[type - 1] : Ease::LINEAR);
}

float EaseCurve::at(float t) const {
    using namespace easing;
    switch (kind) {
    case Ease::LINEAR:
        return t;
    case Ease::SINE_IN:
        return sineIn(t);
    case Ease::SINE_OUT:
        return sineOut(t);
    case Ease::SINE_IN_OUT:
        return sineInOut(t);
    case Ease::QUAD_IN:
        return powerIn(t, 2);
    case Ease::QUAD_OUT:
        return powerOut(t, 2);
    case Ease::QUAD_IN_OUT:
        return powerInOut(t, 2);
    case Ease::CUBIC_IN:
        return powerIn(t, 3);
    case Ease::CUBIC_OUT:
        return powerOut(t, 3);
    case Ease::CUBIC_IN_OUT:
        return powerInOut(t, 3);
    case Ease::QUART_IN:
        return powerIn(t, 4);
    case Ease::QUART_OUT:
        return powerOut(t, 4);
    case Ease::QUART_IN_OUT:
        return powerInOut(t, 4);
    case Ease::QUINT_IN:
        return powerIn(t, 5);
    case Ease::QUINT_OUT:
        return powerOut(t, 5);
    case Ease::QUINT_IN_OUT:
        return powerInOut(t, 5);
    case Ease::EXPO_IN:
        return expoIn(t);
    case Ease::EXPO_OUT:
        return expoOut(t);
    case Ease::EXPO_IN_OUT:
        return expoInOut(t);
    case Ease::CIRC_IN:
        return circIn(t);
    case Ease::CIRC_OUT:
        return circOut(t);
    case Ease::CIRC_IN_OUT:
        return circInOut(t);
    case Ease::ELASTIC_IN:
        return elasticIn(t, period);
    case Ease::ELASTIC_OUT:
        return elasticOut(t, period);
    case Ease::ELASTIC_IN_OUT:
        return elasticInOut(t, period);
    case Ease::BACK_IN:
        return backIn(t);
    case Ease::BACK_OUT:
        return backOut(t);
    case Ease::BACK_IN_OUT:
        return backInOut(t);
    case Ease::BOUNCE_IN:
        return bounceIn(t);
    case Ease::BOUNCE_OUT:
        return bounceOut(t);
    case Ease::BOUNCE_IN_OUT:
        return bounceInOut(t);
    case Ease::RATE_IN:
        return rateIn(t, rate);
    case Ease::RATE_OUT:
        return rateOut(t, rate);
    case Ease::RATE_IN_OUT:
        return rateInOut(t, rate);
    case Ease::CUBIC_BEZIER:
        // Qualified because inside the struct the plain name finds the static maker
        // EaseCurve::cubicBezier first.
        return easing::cubicBezier(t, x1, y1, x2, y2);
    }
    return t;
}

EaseCurve EaseCurve::reversed() const {
    EaseCurve curve = *this;
    if (kind == Ease::CUBIC_BEZIER) {
        // Turning the curve around swaps the two points and subtracts each from 1: (0.25, 0.1),
        // (0.25, 1) becomes (0.75, 0), (0.75, 0.9). The values are read from this object, not from
        // the copy being overwritten.
        curve.x1 = 1 - x2;
        curve.y1 = 1 - y2;
        curve.x2 = 1 - x1;
        curve.y2 = 1 - y1;
        return curve;
    }
    // Each family is listed in, out, in-out; the rate family the same way.
    int index = int(kind) - int(Ease::SINE_IN);
    // Remainder 0 is an in curve and steps forward, 1 is an out curve and steps back, 2 is its own
    // reverse. QUAD_OUT has index 4, remainder 1, and becomes QUAD_IN. LINEAR has index -1 and
    // needs its own test, or it would step to a value below the enum.
    if (kind != Ease::LINEAR && index % 3 != 2) {
        curve.kind = Ease(int(kind) + (index % 3 == 0 ? 1 : -1));
    }
    return curve;
}

} // namespace pl
