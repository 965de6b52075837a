/*
 * Checks particle curves by comparing two polynomial forms, one with two segments and one with up
 * to eight, against the keyframe curves they are built from. The helpers at the top supply named
 * curves and plain numerical integrals as a reference. The tests build a form, evaluate or
 * integrate it, and compare the result with that reference at a grid of times within a small
 * tolerance. Others cover the range searches, the cubic root solver, and how the setters rebuild
 * the forms or refuse a curve.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

// Curves with slopes, each spanning [0, 1] with at most three keys, plus ones
// that do not span it or have more keys (segmented form only).
struct NamedCurve
{
    const char* name;
    AnimationCurve curve;
    // The result BuildOptimized must return. It is true for a lone key at any time, and for two or
    // three keys that start at 0 and end at 1.
    bool optimizable;
};

// Other tests pick entries by index: [4] must stay the curve with keys inside (0, 1) and [5] the
// five-key curve that has no two-segment form. Add new curves at the end.
std::vector<NamedCurve> TestCurves()
{
    return {
        {"one key", MakeCurve({Keyframe(0.3f, 2.5f)}), true},
        {"two keys", MakeCurve({Keyframe(0, 1, 0, 2), Keyframe(1, 3, -1, 0)}), true},
        {"three keys", MakeCurve({Keyframe(0, 0, 0, 4), Keyframe(0.4f, 2, 1, 1), Keyframe(1, -1, -3, 0)}), true},
        {"stepped", MakeCurve({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 3)}), true},
        {"inner span", MakeCurve({Keyframe(0.2f, 1, 0, 1), Keyframe(0.7f, 4, 2, 0)}), false},
        {"five keys", MakeCurve({Keyframe(0, 0, 0, 1), Keyframe(0.25f, 1, 1, -1), Keyframe(0.5f, 0, 0, 0),
                                 Keyframe(0.75f, -2, 2, 2), Keyframe(1, 1, 1, 1)}),
         false},
    };
}

// Evaluates its own copy, so callers can pass const curves.
float Keyed(AnimationCurve curve, float t)
{
    return curve.Evaluate(t);
}

// Simpson's rule over [0, t].
double Integrate(const std::function<double(double)>& f, double t, int steps = 2000)
{
    // The callers' grids start at t = 0, where the range is empty and the integral is 0.
    if (t <= 0)
        return 0;
    // Simpson's weights run 1, 4, 2, 4, ..., 4, 1, which needs an even number of steps. An odd
    // count would give the last inner point weight 2 and spoil the result.
    const double h = t / steps;
    double sum = f(0) + f(t);
    for (int i = 1; i < steps; ++i)
        sum += f(i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// Sampled once per 1/200: keeps the numeric double integral cheap.
std::vector<double> RunningIntegral(const std::function<double(double)>& f, int samples)
{
    // values[i] is the integral from 0 to i / samples, so there is one more value than there are
    // intervals and values[0] stays 0. With 400 samples, values[100] is the integral up to 0.25.
    std::vector<double> values(size_t(samples) + 1, 0.0);
    for (int i = 1; i <= samples; ++i)
    {
        const double a = double(i - 1) / samples, b = double(i) / samples;
        // Simpson's rule on one interval, exact for a cubic. The test curves' keys fall on
        // interval borders (0.4 is 160 / 400), so no interval straddles two different cubics.
        values[size_t(i)] = values[size_t(i) - 1] + (b - a) / 6 * (f(a) + 4 * f((a + b) / 2) + f(b));
    }
    return values;
}
} // namespace

// The scalar 1.5 is folded into the polynomials at build time, while the keyed curve knows nothing
// of it, so the expected value multiplies it in separately.
TEST(MinMaxCurveTests, BothPolynomialFormsMatchTheKeyframeCurveOnAGrid)
{
    for (const NamedCurve& c : TestCurves())
    {
        SCOPED_TRACE(c.name);
        SegmentedPolyCurve segmented;
        ASSERT_TRUE(BuildPolynomial(segmented, c.curve, 1.5f));
        TwoSegmentPolyCurve two;
        // The return value is checked for both outcomes. After a refusal the contents of two are
        // not evaluated below.
        EXPECT_EQ(BuildOptimized(two, c.curve, 1.5f), c.optimizable);
        for (int i = 0; i <= 100; ++i)
        {
            // The grid holds the key times 0.2, 0.25, 0.4, 0.5, 0.7 and 0.75 to within rounding,
            // so the joins between segments are tested as well as their insides.
            const float t = float(i) / 100.0f;
            // At its end key a step jumps in the keyed curve; the polynomial
            // segment holds the step up to the end.
            if (t == 1.0f && std::string(c.name) == "stepped")
                continue;
            const float expected = Keyed(c.curve, t) * 1.5f;
            EXPECT_NEAR(segmented.Evaluate(t), expected, 1e-5f) << "segmented at " << t;
            if (c.optimizable)
            {
                EXPECT_NEAR(two.Evaluate(t), expected, 1e-5f) << "two-segment at " << t;
            }
        }
    }
}

// The blend weight r runs from the lower value at 0 to the upper value at 1; modes with a single
// value ignore it. Each case states its own formula, and the general path, the optimised path and
// the segmented pair are all held to it.
TEST(MinMaxCurveTests, EveryModeEvaluatesAsItsDefinitionInBothPaths)
{
    const AnimationCurve max = MakeCurve({Keyframe(0, 1, 0, 2), Keyframe(0.5f, 3, 0, 0), Keyframe(1, 2, -1, 0)});
    const AnimationCurve min = MakeCurve({Keyframe(0, -1, 0, 1), Keyframe(1, 0.5f, 0.5f, 0)});
    const AnimationCurve longMax = TestCurves()[5].curve;

    struct Case
    {
        const char* name;
        std::function<void(MinMaxCurve&)> set;
        std::function<float(float t, float r)> expected;
        // Whether the two-segment path is expected to be available. One long curve of a pair is
        // enough to rule it out, as the last case shows.
        bool optimized;
    };
    // The lambdas hold the curves above by reference, so the table must not outlive them. For the
    // two constants 3 and 7, r = 0.3 gives 0.7 * 3 + 0.3 * 7 = 4.2.
    const std::vector<Case> cases = {
        {"constant", [](MinMaxCurve& c) { c.SetConstant(-2.5f); }, [](float, float) { return -2.5f; }, true},
        {"curve", [&](MinMaxCurve& c) { c.SetCurve(2.0f, max); },
         [&](float t, float) { return Keyed(max, t) * 2.0f; }, true},
        {"two curves", [&](MinMaxCurve& c) { c.SetTwoCurves(2.0f, min, max); },
         [&](float t, float r) { return (1 - r) * Keyed(min, t) * 2.0f + r * Keyed(max, t) * 2.0f; }, true},
        {"two constants", [](MinMaxCurve& c) { c.SetTwoConstants(3.0f, 7.0f); },
         [](float, float r) { return (1 - r) * 3.0f + r * 7.0f; }, true},
        {"long curve", [&](MinMaxCurve& c) { c.SetCurve(0.5f, longMax); },
         [&](float t, float) { return Keyed(longMax, t) * 0.5f; }, false},
        {"two curves, one long", [&](MinMaxCurve& c) { c.SetTwoCurves(1.0f, longMax, max); },
         [&](float t, float r) { return (1 - r) * Keyed(longMax, t) + r * Keyed(max, t); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve curve;
        c.set(curve);
        EXPECT_EQ(curve.IsOptimized(), c.optimized);
        for (float r : {0.0f, 0.3f, 1.0f})
        {
            for (int i = 0; i <= 50; ++i)
            {
                const float t = float(i) / 50.0f;
                EXPECT_NEAR(Evaluate(curve, t, r), c.expected(t, r), 1e-5f) << "t " << t << " r " << r;
                // Both forms of an optimised curve hold its lower and upper values.
                if (curve.IsOptimized())
                {
                    // EvaluateOptimized is called only behind the flag, since the long curves have
                    // no two-segment form to read.
                    EXPECT_NEAR(EvaluateOptimized(curve, t, r), c.expected(t, r), 1e-5f);
                }
            }
        }
        // The segmented pair holds the same lower and upper values.
        std::pair<SegmentedPolyCurve, SegmentedPolyCurve> pair;
        // The order of the pair is upper first, then lower: first is compared at r = 1 and second
        // at r = 0. In the modes with a single value both halves must be equal.
        BuildPolynomialPair(pair, curve);
        for (int i = 0; i <= 20; ++i)
        {
            const float t = float(i) / 20.0f;
            EXPECT_NEAR(pair.first.Evaluate(t), c.expected(t, 1.0f), 1e-5f);
            EXPECT_NEAR(pair.second.Evaluate(t), c.expected(t, 0.0f), 1e-5f);
        }
    }
}

TEST(MinMaxCurveTests, PartEdgeCases)
{
    // One key: its value times the scalar in both forms.
    const AnimationCurve one = MakeCurve({Keyframe(0.6f, 4.0f)});
    TwoSegmentPolyCurve two;
    SegmentedPolyCurve segmented;
    ASSERT_TRUE(BuildOptimized(two, one, 0.5f));
    ASSERT_TRUE(BuildPolynomial(segmented, one, 0.5f));
    for (float t : {0.0f, 0.6f, 1.0f})
    {
        EXPECT_FLOAT_EQ(two.Evaluate(t), 2.0f);
        EXPECT_FLOAT_EQ(segmented.Evaluate(t), 2.0f);
    }

    // Keys inside (0, 1): constant end segments hold the end values.
    const AnimationCurve inner = TestCurves()[4].curve;
    // Two keys at 0.2 and 0.7 make one span, and a constant segment on either side brings the
    // count to three. At 0.1 the curve therefore holds the first key's 1, and at 0.9 the last
    // key's 4.
    ASSERT_TRUE(BuildPolynomial(segmented, inner, 1.0f));
    EXPECT_EQ(segmented.segmentCount, 3);
    EXPECT_FLOAT_EQ(segmented.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(segmented.Evaluate(0.1f), 1.0f);
    EXPECT_FLOAT_EQ(segmented.Evaluate(0.9f), 4.0f);
    // timeValue[2] is the end of the last segment. It lies a little past 1, so t = 1 still falls
    // inside that segment.
    EXPECT_FLOAT_EQ(segmented.timeValue[2], 1.01f);

    // At exactly splitTime the first segment applies.
    TwoSegmentPolyCurve split{};
    split.splitTime = 0.5f;
    split.segments[0].d = 1.0f;
    split.segments[1].d = 2.0f;
    EXPECT_EQ(split.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(split.Evaluate(0.50001f), 2.0f);

    // The segmented integrals beyond 1.01 are 1.0.
    ASSERT_TRUE(BuildPolynomial(segmented, inner, 3.0f));
    // Integrate and DoubleIntegrate change the object they are called on, so each needs its own
    // copy of the plain polynomial, taken before either call.
    SegmentedPolyCurve doubled = segmented;
    segmented.Integrate();
    doubled.DoubleIntegrate();
    EXPECT_EQ(segmented.EvaluateIntegrated(1.02f), 1.0f);
    EXPECT_EQ(doubled.EvaluateDoubleIntegrated(1.5f), 1.0f);

    // A negative scalar gives the products in key order.
    MinMaxCurve negative;
    // The keys run from 1 to 3, so the pair is -2 * 1 and -2 * 3. Here first is greater than
    // second: with a negative scalar, callers cannot take the pair as sorted.
    negative.SetCurve(-2.0f, MakeCurve({Keyframe(0, 1), Keyframe(1, 3)}));
    const std::pair<float, float> range = FindMinMax(negative);
    EXPECT_FLOAT_EQ(range.first, -2.0f);
    EXPECT_FLOAT_EQ(range.second, -6.0f);

    // The default curve is the constant 1.
    MinMaxCurve fresh;
    EXPECT_EQ(Evaluate(fresh, 0.4f, 0.7f), 1.0f);
    // The default curve already evaluates, but its flag is still false; the modes test expects
    // true once SetConstant has run.
    EXPECT_FALSE(fresh.IsOptimized());
}

// Compares the closed-form single and double integrals with numerical ones at 21 times. The
// tolerance is 1e-4, wider than for plain values, as the double reference uses the coarser
// trapezoid rule.
TEST(MinMaxCurveTests, IntegralsMatchNumericIntegration)
{
    for (const NamedCurve& c : TestCurves())
    {
        if (std::string(c.name) == "stepped")
            continue; // the Hermite form of a step has no smooth integral to compare with
        SCOPED_TRACE(c.name);
        const AnimationCurve curve = c.curve;
        auto f = [&](double t) { return double(Keyed(curve, float(t))) * 1.5; };
        const std::vector<double> running = RunningIntegral(f, 400);

        SegmentedPolyCurve once, twice;
        BuildPolynomial(once, curve, 1.5f);
        // The copy has to be taken before Integrate, because DoubleIntegrate starts from the plain
        // polynomial.
        twice = once;
        once.Integrate();
        twice.DoubleIntegrate();
        // For curves without a two-segment form these stay zeroed and are not evaluated.
        TwoSegmentPolyCurve onceTwo{}, twiceTwo{};
        if (c.optimizable)
        {
            BuildOptimized(onceTwo, curve, 1.5f);
            twiceTwo = onceTwo;
            onceTwo.Integrate();
            twiceTwo.DoubleIntegrate();
        }
        for (int i = 0; i <= 20; ++i)
        {
            const double t = i / 20.0;
            const double expected = Integrate(f, t);
            // Trapezoid over the running single integral (400 samples).
            double doubleExpected = 0;
            // i * 20 is the index of t in the 400-step table: for i = 5, t is 0.25 and the sum
            // covers the first 100 intervals.
            for (int k = 1; k <= i * 20; ++k)
                doubleExpected += (running[size_t(k - 1)] + running[size_t(k)]) / 2 / 400;
            EXPECT_NEAR(once.EvaluateIntegrated(float(t)), expected, 1e-4) << t;
            EXPECT_NEAR(twice.EvaluateDoubleIntegrated(float(t)), doubleExpected, 1e-4) << t;
            if (c.optimizable)
            {
                EXPECT_NEAR(onceTwo.EvaluateIntegrated(float(t)), expected, 1e-4) << t;
                EXPECT_NEAR(twiceTwo.EvaluateDoubleIntegrated(float(t)), doubleExpected, 1e-4) << t;
            }
        }
    }
}

TEST(MinMaxCurveTests, RangeSearchesContainDenseSamplingAndReachIt)
{
    // The steep slopes push the extremes between the keys. At t = 0.25 the curve is 0.25 + 0.5 *
    // (6 + 4) / 8 = 0.875, above each of its key values, so a search that looked at keys alone
    // would fail.
    const AnimationCurve wave =
        MakeCurve({Keyframe(0, 0, 0, 6), Keyframe(0.5f, 0.5f, -4, -4), Keyframe(1, -0.2f, 3, 0)});
    const AnimationCurve other = MakeCurve({Keyframe(0, -1, 0, 2), Keyframe(1, 1, 2, 0)});
    const AnimationCurve longCurve = TestCurves()[5].curve;
    struct Case
    {
        const char* name;
        std::function<void(MinMaxCurve&)> set;
    };
    const std::vector<Case> cases = {
        {"curve", [&](MinMaxCurve& c) { c.SetCurve(2.0f, wave); }},
        {"two curves", [&](MinMaxCurve& c) { c.SetTwoCurves(1.0f, other, wave); }},
        {"segmented", [&](MinMaxCurve& c) { c.SetTwoCurves(1.0f, longCurve, wave); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve curve;
        c.set(curve);
        // The value range starts empty, but the integral ranges start at 0, because an integral
        // from 0 is 0 at t = 0 and that point belongs to the range.
        double lo = INFINITY, hi = -INFINITY, loI = 0, hiI = 0, loD = 0, hiD = 0;
        // The two ends of the blend are enough: any r between them gives a weighted mean of the
        // two curves, which cannot leave their joint range, and the same holds for the integrals.
        for (float r : {0.0f, 1.0f})
        {
            auto f = [&](double t) { return double(Evaluate(curve, float(t), r)); };
            const std::vector<double> running = RunningIntegral(f, 2000);
            double twice = 0;
            for (int i = 0; i <= 2000; ++i)
            {
                lo = std::min(lo, f(i / 2000.0));
                hi = std::max(hi, f(i / 2000.0));
                loI = std::min(loI, running[size_t(i)]);
                hiI = std::max(hiI, running[size_t(i)]);
                if (i > 0)
                    twice += (running[size_t(i) - 1] + running[size_t(i)]) / 2 / 2000;
                // The range of the double integral is taken at 21 times, 0, 0.05, ..., 1, although
                // the sum itself advances in all 2000 steps.
                if (i % 100 == 0)
                {
                    loD = std::min(loD, twice);
                    hiD = std::max(hiD, twice);
                }
            }
        }
        const std::pair<float, float> range = FindMinMax(curve);
        EXPECT_NEAR(range.first, lo, 1e-3);
        EXPECT_NEAR(range.second, hi, 1e-3);
        const std::pair<float, float> integrated = FindMinMaxIntegrated(curve);
        EXPECT_NEAR(integrated.first, loI, 1e-4);
        EXPECT_NEAR(integrated.second, hiI, 1e-4);
        const std::pair<float, float> doubled = FindMinMaxDoubleIntegrated(curve);
        EXPECT_NEAR(doubled.first, loD, 1e-4);
        EXPECT_NEAR(doubled.second, hiD, 1e-4);
    }
}

TEST(MinMaxCurveTests, CubicSolverFindsTheRealRoots)
{
    struct Case
    {
        // Coefficients from the highest power down: a x^3 + b x^2 + c x + d.
        float a, b, c, d;
        std::vector<float> roots;
    };
    const std::vector<Case> cases = {
        {1, -6, 11, -6, {1, 2, 3}},      // three distinct roots
        {2, 0, 0, -16, {2}},             // one real root
        {1, 0, 0, 1, {-1}},              // sqrt(q^2) - q cancels: the other cube root serves
        {1, -3, 3, -1, {1}},             // a triple root
        {0.00001f, 1, -3, 2, {1, 2}},    // a below 1e-4: the quadratic
        {0, 0, 2, -1, {0.5f}},           // linear
        {0, 0, 0, 1, {}},                // constant: none
        {0, 1, 0, 1, {}},                // quadratic without real roots
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        float roots[3];
        const int count = CubicPolynomialRoots(c.a, c.b, c.c, c.d, roots);
        std::vector<float> found(roots, roots + count);
        // Checks both ways: each expected root must be found, and each found root must solve the
        // cubic. Repeats are allowed, so a triple root may come back more than once.
        for (float expected : c.roots)
        {
            const bool hit = std::any_of(found.begin(), found.end(), [&](float r) { return std::fabs(r - expected) < 2e-3f; });
            EXPECT_TRUE(hit) << "root " << expected << " missing";
        }
        for (float r : found)
        {
            ASSERT_TRUE(std::isfinite(r));
            // With a triple root this check alone is weak: a root off by 0.05 still gives about
            // 0.0001. The 2e-3 distance above catches that. For the tiny a, the quadratic's root 2
            // leaves 0.00001 * 8 = 0.00008, well within the limit.
            const float value = ((c.a * r + c.b) * r + c.c) * r + c.d;
            EXPECT_NEAR(value, 0.0f, 1e-3f) << "root " << r;
        }
    }
}

TEST(MinMaxCurveTests, SettersRebuildTheFormsAndRefuseCurvesTooLongForTheSegmentedForm)
{
    MinMaxCurve curve;
    curve.SetCurve(1.0f, MakeCurve({Keyframe(0, 1), Keyframe(1, 3)}));
    ASSERT_TRUE(curve.IsOptimized());
    // The new scalar must reach both stored forms: 3 * 2 = 6 at the end key. In Curve mode the
    // minimum form equals the maximum form.
    curve.SetScalar(2.0f);
    EXPECT_FLOAT_EQ(curve.GetPolyMax().Evaluate(1.0f), 6.0f);
    EXPECT_FLOAT_EQ(curve.GetPolyMin().Evaluate(1.0f), 6.0f);
    curve.SetMode(MinMaxCurveMode::TwoCurves); // min curve is the default 0
    EXPECT_FLOAT_EQ(curve.GetPolyMin().Evaluate(0.5f), 0.0f);

    // A five-key minimum curve cannot be optimised: the flag clears.
    ASSERT_TRUE(curve.SetMinCurve(TestCurves()[5].curve));
    EXPECT_FALSE(curve.IsOptimized());
    curve.SetMode(MinMaxCurveMode::Curve); // only the maximum counts now
    EXPECT_TRUE(curve.IsOptimized());

    // Ten keys inside (0, 1) need eleven segments: refused, logged, old curve kept.
    std::vector<Keyframe> keys;
    // The keys run from 0.05 to 0.86, giving nine spans between them and a constant segment at
    // each end.
    for (int i = 0; i < 10; ++i)
        keys.push_back(Keyframe(0.05f + 0.09f * float(i), float(i)));
    AnimationCurve tooLong;
    tooLong.Assign(keys.data(), keys.data() + keys.size());
    // Must exist before the refused call, so that it can catch the message.
    ConsoleCapture console;
    EXPECT_FALSE(curve.SetMaxCurve(tooLong));
    EXPECT_TRUE(console.Contains("Particle curve refused: its 10 keys need 11 polynomial segments, at most 8 fit"));
    EXPECT_EQ(curve.GetMaxCurve().GetKeyCount(), 2);
    EXPECT_TRUE(curve.IsOptimized());
    // Nine keys on [0, 1] fit exactly.
    keys.clear();
    // The first key is at 0 and the last at 1, so no end segments are added and nine keys give
    // eight spans, the most that fit.
    for (int i = 0; i < 9; ++i)
        keys.push_back(Keyframe(float(i) / 8.0f, float(i % 3)));
    AnimationCurve nine;
    nine.Assign(keys.data(), keys.data() + keys.size());
    EXPECT_TRUE(curve.SetMaxCurve(nine));
    SegmentedPolyCurve segmented;
    BuildPolynomial(segmented, nine, 1.0f);
    EXPECT_EQ(segmented.segmentCount, 8);
}
