/*
 * Compares the easing curves with their formulas, computed here in double precision apart from the
 * code under test. A table pairs curves with formulas and is sampled inside the range, while a
 * separate test pins the ends at 0 and 1. Further tests cover the mapping from tween type numbers
 * to curves, the Bezier curve given by control points, and reversal. Nothing here needs an engine
 * fixture, as curves are plain values.
 */
#include "platform/engine/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace pl;

namespace {

const double PI = 3.14159265358979323846;

// Four parabolas that meet at height 1, with their low points at 0, 0.75, 0.9375 and 0.984375. For
// t 0.5 the second one applies: t - 1.5 / 2.75 is about -0.04545, its square times 7.5625 is
// 0.015625, and the result is 0.765625.
double bounceOutFormula(double t) {
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) {
        return n * t * t;
    }
    if (t < 2 / d) {
        return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
    }
    if (t < 2.5 / d) {
        return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
    }
    return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

struct FormulaCase {
    std::string name;
    EaseCurve curve;
    std::function<double(double)> formula;
};

// The published curves, written out independently of the code under test.
std::vector<FormulaCase> formulaTable() {
    // s sets how far the back curves overshoot: at t 0.5 the "in" curve is 0.25 * (2.70158 * 0.5 -
    // 1.70158), about -0.088, so below 0. s2 is the larger value used when the curve is squeezed
    // into halves. p is the period of the elastic curves.
    const double s = 1.70158, s2 = s * 1.525, p = 0.3;
    // Chooses the half by t; exactly 0.5 goes to the second one. The table's lambdas copy this
    // helper and the constants, so they stay valid after the function has returned.
    auto inOut = [](double t, auto in, auto out) { return t < 0.5 ? in(t) : out(t); };
    return {
        {"sine in", EaseCurve::of(Ease::SINE_IN),
         [](double t) { return 1 - std::cos(PI * t / 2); }},
        {"sine out", EaseCurve::of(Ease::SINE_OUT), [](double t) { return std::sin(PI * t / 2); }},
        {"sine in-out", EaseCurve::of(Ease::SINE_IN_OUT),
         [](double t) { return -(std::cos(PI * t) - 1) / 2; }},
        {"quad in", EaseCurve::of(Ease::QUAD_IN), [](double t) { return t * t; }},
        {"quad out", EaseCurve::of(Ease::QUAD_OUT), [](double t) { return 1 - (1 - t) * (1 - t); }},
        {"cubic in-out", EaseCurve::of(Ease::CUBIC_IN_OUT),
         [=](double t) {
             // At 0.25 this gives 4 / 64 = 0.0625 and at 0.75 it gives 1 - 0.125 / 2 = 0.9375, the
             // mirror image.
             return inOut(
                 t, [](double u) { return 4 * u * u * u; },
                 [](double u) { return 1 - std::pow(-2 * u + 2, 3) / 2; });
         }},
        {"quart out", EaseCurve::of(Ease::QUART_OUT),
         [](double t) { return 1 - std::pow(1 - t, 4); }},
        {"quint in", EaseCurve::of(Ease::QUINT_IN), [](double t) { return std::pow(t, 5); }},
        {"quint in-out", EaseCurve::of(Ease::QUINT_IN_OUT),
         [=](double t) {
             return inOut(
                 t, [](double u) { return 16 * std::pow(u, 5); },
                 [](double u) { return 1 - std::pow(-2 * u + 2, 5) / 2; });
         }},
        {"expo in", EaseCurve::of(Ease::EXPO_IN),
         [](double t) { return std::pow(2, 10 * t - 10); }},
        {"expo out", EaseCurve::of(Ease::EXPO_OUT),
         [](double t) { return 1 - std::pow(2, -10 * t); }},
        {"expo in-out", EaseCurve::of(Ease::EXPO_IN_OUT),
         [=](double t) {
             // Both halves give 0.5 in the middle, but at 0 the formula yields 2^-10 / 2 and not
             // 0.
             return inOut(
                 t, [](double u) { return std::pow(2, 20 * u - 10) / 2; },
                 [](double u) { return (2 - std::pow(2, -20 * u + 10)) / 2; });
         }},
        {"circ in", EaseCurve::of(Ease::CIRC_IN),
         [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {"circ out", EaseCurve::of(Ease::CIRC_OUT),
         [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {"circ in-out", EaseCurve::of(Ease::CIRC_IN_OUT),
         [=](double t) {
             return inOut(
                 t, [](double u) { return (1 - std::sqrt(1 - 4 * u * u)) / 2; },
                 [](double u) { return (std::sqrt(1 - std::pow(-2 * u + 2, 2)) + 1) / 2; });
         }},
        {"elastic in", EaseCurve::of(Ease::ELASTIC_IN),
         [=](double t) {
             // The shift by p / 4 makes the curve land on its end: at t 1 the sine is sin(-PI / 2)
             // = -1, and the minus sign in front turns that into 1.
             return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - p / 4) * 2 * PI / p);
         }},
        {"elastic out", EaseCurve::of(Ease::ELASTIC_OUT),
         [=](double t) { return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * PI / p) + 1; }},
        {"back in", EaseCurve::of(Ease::BACK_IN),
         [=](double t) { return t * t * ((s + 1) * t - s); }},
        {"back out", EaseCurve::of(Ease::BACK_OUT),
         [=](double t) { return 1 + (s + 1) * std::pow(t - 1, 3) + s * std::pow(t - 1, 2); }},
        {"back in-out", EaseCurve::of(Ease::BACK_IN_OUT),
         [=](double t) {
             // At 0.25 this is 0.25 * (3.5949 * 0.5 - 2.5949) / 2, about -0.1, so the curve first
             // runs backwards.
             return inOut(
                 t, [=](double u) { return std::pow(2 * u, 2) * ((s2 + 1) * 2 * u - s2) / 2; },
                 [=](double u) {
                     return (std::pow(2 * u - 2, 2) * ((s2 + 1) * (2 * u - 2) + s2) + 2) / 2;
                 });
         }},
        {"bounce in", EaseCurve::of(Ease::BOUNCE_IN),
         [](double t) { return 1 - bounceOutFormula(1 - t); }},
        {"bounce out", EaseCurve::of(Ease::BOUNCE_OUT), bounceOutFormula},
        {"bounce in-out", EaseCurve::of(Ease::BOUNCE_IN_OUT),
         [=](double t) {
             // The first half plays the bounce mirrored, the second plays it forwards, both at
             // double speed and half height. At 0.25 the result is (1 - 0.765625) / 2, about
             // 0.117.
             return inOut(
                 t, [](double u) { return (1 - bounceOutFormula(1 - 2 * u)) / 2; },
                 [](double u) { return (1 + bounceOutFormula(2 * u - 1)) / 2; });
         }},
        {"rate in 3", EaseCurve::withRate(Ease::RATE_IN, 3), [](double t) { return t * t * t; }},
        {"rate in 1 is linear", EaseCurve::withRate(Ease::RATE_IN, 1), [](double t) { return t; }},
        {"rate out 2", EaseCurve::withRate(Ease::RATE_OUT, 2),
         [](double t) { return std::sqrt(t); }},
        {"rate in-out 2", EaseCurve::withRate(Ease::RATE_IN_OUT, 2),
         [=](double t) {
             // At 0.25 this gives 0.125 and at 0.75 it gives 0.875. Rate out, in the row before,
             // is a root and not the mirror of rate in: with rate 2 it gives 0.5 at 0.25, where
             // quad out gives 0.4375.
             return inOut(
                 t, [](double u) { return 2 * u * u; },
                 [](double u) { return 1 - 2 * (1 - u) * (1 - u); });
         }},
    };
}

} // namespace

TEST(Easing, CurvesMatchTheirFormulas) {
    for (const FormulaCase& c : formulaTable()) {
        // The ends are left out because the bare formulas need not meet them: expo in gives 2^-10,
        // about 0.001, at 0, while the test of the ends demands 0.
        for (double t : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9}) {
            EXPECT_NEAR(c.curve.at(float(t)), c.formula(t), 1e-5) << c.name << " at " << t;
        }
    }
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so its values must be consecutive with LINEAR first and
    // CUBIC_BEZIER last. A kind added after CUBIC_BEZIER would not be covered.
    for (int kind = int(Ease::LINEAR); kind <= int(Ease::CUBIC_BEZIER); ++kind) {
        // The rate of 2 is there for the kinds that take one; the loop passes it to the others as
        // well.
        EaseCurve curve = EaseCurve::withRate(Ease(kind), 2);
        EXPECT_NEAR(curve.at(0), 0, 1e-6) << "kind " << kind;
        EXPECT_NEAR(curve.at(1), 1, 1e-6) << "kind " << kind;
    }
}

// The sampled rows up to 19 fit groups of three: in, out, in-out. Number 22 departs from that, as
// elastic in stands before back out and back in-out. Numbers outside the table, here 28, 0 and -1,
// fall back to linear.
TEST(Easing, TweenTypesFollowTheLayoutTable) {
    struct Row {
        int type;
        Ease expected;
    };
    for (Row row :
         {Row{1, Ease::SINE_IN}, Row{6, Ease::QUAD_IN_OUT}, Row{7, Ease::CUBIC_IN},
          Row{12, Ease::QUART_IN_OUT}, Row{14, Ease::QUINT_OUT}, Row{18, Ease::EXPO_IN_OUT},
          Row{19, Ease::CIRC_IN}, Row{22, Ease::ELASTIC_IN}, Row{23, Ease::BACK_OUT},
          Row{24, Ease::BACK_IN_OUT}, Row{25, Ease::BOUNCE_IN}, Row{27, Ease::BOUNCE_IN_OUT},
          Row{28, Ease::LINEAR}, Row{0, Ease::LINEAR}, Row{-1, Ease::LINEAR}}) {
        EXPECT_EQ(int(EaseCurve::forTweenType(row.type).kind), int(row.expected))
            << "type " << row.type;
    }
}

TEST(Easing, CubicBezierFollowsItsParametricCurve) {
    struct Points {
        float x1, y1, x2, y2;
    };
    // The x values stay within 0..1, so one x belongs to one point of the curve. The y values may
    // leave that range, as in the third set, and the fourth set is the straight diagonal.
    for (Points p : {Points{0.25f, 0.1f, 0.25f, 1}, Points{0.42f, 0, 0.58f, 1},
                     Points{0.2f, 1.6f, 0.8f, -0.6f}, Points{0, 0, 1, 1}}) {
        // Goes the easy way round: picks the parameter u, computes the point and hands over only
        // x, from which the function must find y. For the first set and u 0.05, x is 0.03575 and y
        // about 0.0208.
        for (double u = 0.05; u < 1; u += 0.1) {
            double v = 1 - u;
            double x = 3 * v * v * u * p.x1 + 3 * v * u * u * p.x2 + u * u * u;
            double y = 3 * v * v * u * p.y1 + 3 * v * u * u * p.y2 + u * u * u;
            EXPECT_NEAR(easing::cubicBezier(float(x), p.x1, p.y1, p.x2, p.y2), y, 1e-4)
                << p.x1 << "," << p.y1 << "," << p.x2 << "," << p.y2 << " at u " << u;
        }
    }
}

// Reversing turns the curve about its middle: for quad out at 0.2, 1 - curve(0.8) = 1 - 0.96 =
// 0.04, which is what quad in gives there.
TEST(Easing, ReversedCurveIsTheCurveBackwardsInTime) {
    for (Ease kind : {Ease::SINE_IN, Ease::QUAD_OUT, Ease::CUBIC_IN_OUT, Ease::EXPO_IN,
                      Ease::CIRC_OUT, Ease::BACK_IN, Ease::BOUNCE_OUT, Ease::ELASTIC_IN}) {
        EaseCurve curve = EaseCurve::of(kind);
        EaseCurve back = curve.reversed();
        for (float t : {0.2f, 0.5f, 0.7f}) {
            EXPECT_NEAR(back.at(t), 1 - curve.at(1 - t), 1e-4) << "kind " << int(kind);
        }
    }
    // Handled apart from the loop because this curve carries control points, which reversing has
    // to carry over too.
    EaseCurve bezier = EaseCurve::cubicBezier(0.1f, 0.7f, 0.4f, 0.9f);
    for (float t : {0.2f, 0.5f, 0.7f}) {
        EXPECT_NEAR(bezier.reversed().at(t), 1 - bezier.at(1 - t), 1e-4);
    }
}
