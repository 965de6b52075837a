/*
 * Keeps a particle parameter in two representations, key curves and a pair of two-segment
 * polynomials with the scalar multiplied in, and computes values and ranges from them. The setters
 * change mode, scalar or keys and then go through Rebuild, which refreshes the polynomials and
 * decides whether they may be used. Evaluate answers the constant modes directly, then prefers the
 * polynomials, and otherwise reads the keys. The integral ranges work on copies of the
 * polynomials, or on segmented forms from BuildPolynomialPair when the curve is not optimised, and
 * collect extremes in a Range.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
void SetTwoKeys(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
}

AnimationCurve OneKeyCurve(float value)
{
    AnimationCurve curve;
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
    return curve;
}

void BuildConstant(TwoSegmentPolyCurve& poly, float value)
{
    // Callers multiply any scalar into value beforehand, so the scale here stays 1.
    BuildOptimized(poly, OneKeyCurve(value), 1.0f);
}

float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

bool AcceptCurve(const AnimationCurve& curve)
{
    const int segments = CountPolynomialSegments(curve);
    if (segments <= SegmentedPolyCurve::kMaxSegments)
        return true;
    ErrorString(FormatString("Particle curve refused: its %d keys need %d polynomial segments, at most %d fit",
                             curve.GetKeyCount(), segments, SegmentedPolyCurve::kMaxSegments));
    return false;
}

// Starts inverted, so the first Add sets both ends. A NaN given to Add changes nothing:
// comparisons with it are false, and std::min and std::max then return their first argument.
struct Range
{
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();

    void Add(float v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

void FoldKeys(Range& range, const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    range.Add(curve.GetKey(0).value);
    for (int i = 0; i + 1 < keys; ++i)
    {
        const PolySegment s = SegmentFromKeys(curve, i);
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        float roots[2];
        // Roots are in time local to the segment's first key. With a = 0, b = -4, c = 4, d = 0 and
        // length 1 the derivative is -8t + 4, its root 0.5, and the value there 1 although both
        // ends are 0.
        const int count = QuadraticPolynomialRoots(3.0f * s.a, 2.0f * s.b, s.c, roots);
        for (int r = 0; r < count; ++r)
        {
            if (roots[r] >= 0.0f && roots[r] < length)
                range.Add(s.Evaluate(roots[r]));
        }
        range.Add(s.Evaluate(length));
    }
}

// Stationary points of an integrated segment are the roots of its own cubic:
// the divided coefficients times 4, 3, 2 and 1 restore it.
template<class IntegralAt>
void FoldIntegratedSegment(Range& range, const PolySegment& s, float start, float end, IntegralAt integralAt)
{
    float roots[3];
    const int count = CubicPolynomialRoots(4.0f * s.a, 3.0f * s.b, 2.0f * s.c, s.d, roots);
    for (int r = 0; r < count; ++r)
    {
        // The roots are local to the segment while integralAt takes curve time, hence the added
        // start.
        if (roots[r] >= 0.0f && start + roots[r] < end)
            range.Add(integralAt(start + roots[r]));
    }
    // The start needs no Add: it is the end of the segment before, or time 0, whose integral
    // RangeOfIntegral has already folded in.
    range.Add(integralAt(end));
}

void FoldIntegrated(Range& range, const TwoSegmentPolyCurve& poly)
{
    auto at = [&](float t) { return poly.EvaluateIntegrated(t); };
    FoldIntegratedSegment(range, poly.segments[0], 0.0f, poly.splitTime, at);
    FoldIntegratedSegment(range, poly.segments[1], poly.splitTime, 1.0f, at);
}

void FoldIntegrated(Range& range, const SegmentedPolyCurve& poly)
{
    auto at = [&](float t) { return poly.EvaluateIntegrated(t); };
    for (int i = 0; i < poly.segmentCount; ++i)
        FoldIntegratedSegment(range, poly.segments[i], poly.SegmentStart(i), poly.timeValue[i], at);
}

template<class Poly>
void FoldDoubleIntegrated(Range& range, const Poly& poly)
{
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        // Samples run from 0.05 to 1, the last one only to within rounding because t accumulates
        // in float.
        t += 0.05f;
        range.Add(poly.EvaluateDoubleIntegrated(t));
    }
}
// Both forms of curve (the optimised pair, else the segmented pair)
// integrated once or twice, folded into one range that starts at 0.
template<class Poly>
void FoldPair(Range& range, Poly max, Poly min, bool twice)
{
    // max and min are copies because integration rewrites them in place, while the curve's own
    // forms must stay unintegrated for evaluation. Integration has to come before the folding,
    // which reads the integrated coefficients.
    if (twice)
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
        FoldDoubleIntegrated(range, max);
        FoldDoubleIntegrated(range, min);
    }
    else
    {
        max.Integrate();
        min.Integrate();
        FoldIntegrated(range, max);
        FoldIntegrated(range, min);
    }
}

std::pair<float, float> RangeOfIntegral(const MinMaxCurve& curve, bool twice)
{
    Range range;
    // Either integral is 0 at time 0, so the result contains 0. The forms already carry the scalar
    // and it is not applied again: a constant 2 gives (0, 2) for the single integral and about (0,
    // 1) for the double one.
    range.Add(0.0f);
    if (curve.IsOptimized())
        FoldPair(range, curve.GetPolyMax(), curve.GetPolyMin(), twice);
    else
    {
        std::pair<SegmentedPolyCurve, SegmentedPolyCurve> pair;
        BuildPolynomialPair(pair, curve);
        FoldPair(range, pair.first, pair.second, twice);
    }
    return {range.min, range.max};
}
} // namespace

// The minimum form is built from 0 here, not from the scalar 1 that mode Constant calls for, so
// the optimised flag stays false until a setter runs Rebuild. Evaluate is unaffected, since it
// returns the scalar in this mode.
MinMaxCurve::MinMaxCurve() : m_Scalar(1.0f), m_Mode(MinMaxCurveMode::Constant), m_IsOptimized(false)
{
    SetTwoKeys(m_MaxCurve, 1.0f);
    SetTwoKeys(m_MinCurve, 0.0f);
    BuildOptimized(m_PolyMax, m_MaxCurve, 1.0f);
    BuildOptimized(m_PolyMin, m_MinCurve, 1.0f);
}

void MinMaxCurve::SetScalar(float scalar)
{
    m_Scalar = scalar;
    Rebuild();
}

void MinMaxCurve::SetMode(MinMaxCurveMode mode)
{
    m_Mode = mode;
    Rebuild();
}

bool MinMaxCurve::SetMaxCurve(const AnimationCurve& curve)
{
    // The test comes before any member changes, so a refused curve leaves keys, forms and flag as
    // they were.
    if (!AcceptCurve(curve))
        return false;
    m_MaxCurve = curve;
    m_MaxCurve.InvalidateCache();
    Rebuild();
    return true;
}

bool MinMaxCurve::SetMinCurve(const AnimationCurve& curve)
{
    if (!AcceptCurve(curve))
        return false;
    m_MinCurve = curve;
    m_MinCurve.InvalidateCache();
    Rebuild();
    return true;
}

void MinMaxCurve::SetConstant(float value)
{
    m_Mode = MinMaxCurveMode::Constant;
    SetScalar(value);
}

void MinMaxCurve::SetTwoConstants(float min, float max)
{
    m_Mode = MinMaxCurveMode::TwoConstants;
    m_Scalar = 1.0f;
    SetConstantCurve(m_MinCurve, m_PolyMin, min);
    SetConstantCurve(m_MaxCurve, m_PolyMax, max);
    Rebuild();
}

bool MinMaxCurve::SetCurve(float scalar, const AnimationCurve& max)
{
    // Tested here as well as in SetMaxCurve, because mode and scalar would otherwise already have
    // changed when the curve is refused.
    if (!AcceptCurve(max))
        return false;
    m_Mode = MinMaxCurveMode::Curve;
    m_Scalar = scalar;
    return SetMaxCurve(max);
}

bool MinMaxCurve::SetTwoCurves(float scalar, const AnimationCurve& min, const AnimationCurve& max)
{
    if (!AcceptCurve(min) || !AcceptCurve(max))
        return false;
    m_Mode = MinMaxCurveMode::TwoCurves;
    m_Scalar = scalar;
    // Stored without a Rebuild of its own; the one inside SetMaxCurve then builds both forms from
    // the new pair.
    m_MinCurve = min;
    m_MinCurve.InvalidateCache();
    return SetMaxCurve(max);
}

// Multiplies the scalar into both forms, which is why a change of scalar or mode alone needs it
// too. An unknown mode leaves the forms alone and clears the flag.
void MinMaxCurve::Rebuild()
{
    bool built = true;
    switch (m_Mode)
    {
    case MinMaxCurveMode::Constant:
        BuildConstant(m_PolyMax, m_Scalar);
        BuildConstant(m_PolyMin, m_Scalar);
        break;
    case MinMaxCurveMode::TwoConstants:
        BuildConstant(m_PolyMax, m_Scalar * FirstKeyValue(m_MaxCurve));
        BuildConstant(m_PolyMin, m_Scalar * FirstKeyValue(m_MinCurve));
        break;
    case MinMaxCurveMode::Curve:
        // Both forms come from the maximum curve, so a blend gives the same value for any r. If
        // the first build fails the second is skipped and m_PolyMin keeps its earlier content, so
        // the forms may be read only while the flag is set.
        built = BuildOptimized(m_PolyMax, m_MaxCurve, m_Scalar) && BuildOptimized(m_PolyMin, m_MaxCurve, m_Scalar);
        break;
    case MinMaxCurveMode::TwoCurves:
        built = BuildOptimized(m_PolyMax, m_MaxCurve, m_Scalar) && BuildOptimized(m_PolyMin, m_MinCurve, m_Scalar);
        break;
    default:
        built = false;
        break;
    }
    m_IsOptimized = built;
}

bool SetConstantCurve(AnimationCurve& curve, TwoSegmentPolyCurve& poly, float value)
{
    SetTwoKeys(curve, value);
    curve.InvalidateCache();
    return BuildOptimized(poly, curve, 1.0f);
}

void BuildPolynomialPair(std::pair<SegmentedPolyCurve, SegmentedPolyCurve>& pair, const MinMaxCurve& curve)
{
    // The constant modes take their constants, as Evaluate does: a curve left
    // over from an earlier mode must not leak into them.
    if (curve.GetMode() == MinMaxCurveMode::Constant || curve.GetMode() == MinMaxCurveMode::TwoConstants)
    {
        // In mode Constant a key of 1 times the scalar gives the scalar itself; TwoConstants
        // scales the first key of each curve.
        const bool single = curve.GetMode() == MinMaxCurveMode::Constant;
        BuildPolynomial(pair.first, OneKeyCurve(single ? 1.0f : FirstKeyValue(curve.GetMaxCurve())), curve.GetScalar());
        BuildPolynomial(pair.second, OneKeyCurve(single ? 1.0f : FirstKeyValue(curve.GetMinCurve())), curve.GetScalar());
        return;
    }
    BuildPolynomial(pair.first, curve.GetMaxCurve(), curve.GetScalar());
    BuildPolynomial(pair.second, curve.UsesRandom() ? curve.GetMinCurve() : curve.GetMaxCurve(), curve.GetScalar());
}

float Evaluate(MinMaxCurve& curve, float t, float r)
{
    switch (curve.GetMode())
    {
    case MinMaxCurveMode::Constant:
        return curve.GetScalar();
    case MinMaxCurveMode::TwoConstants:
        // Only the first key of each curve counts, and an empty curve counts as 0. With scalar 1,
        // constants 2 and 5 and r = 0.25 the result is 0.75 * 2 + 0.25 * 5 = 2.75.
        return (1.0f - r) * (curve.GetScalar() * FirstKeyValue(curve.GetMinCurve())) +
               r * (curve.GetScalar() * FirstKeyValue(curve.GetMaxCurve()));
    default:
        break;
    }
    if (curve.IsOptimized())
        return EvaluateOptimized(curve, t, r);
    // The keyed curves carry no scalar, unlike the polynomial forms, so it is applied to each
    // value here.
    float v = curve.EvaluateMaxCurve(t) * curve.GetScalar();
    if (curve.GetMode() == MinMaxCurveMode::TwoCurves)
        v = r * v + (1.0f - r) * (curve.EvaluateMinCurve(t) * curve.GetScalar());
    return v;
}

std::pair<float, float> FindMinMax(const MinMaxCurve& curve)
{
    Range range;
    FoldKeys(range, curve.GetMaxCurve());
    if (curve.UsesRandom())
        FoldKeys(range, curve.GetMinCurve());
    return {curve.GetScalar() * range.min, curve.GetScalar() * range.max};
}

std::pair<float, float> FindMinMaxIntegrated(const MinMaxCurve& curve)
{
    return RangeOfIntegral(curve, false);
}

std::pair<float, float> FindMinMaxDoubleIntegrated(const MinMaxCurve& curve)
{
    return RangeOfIntegral(curve, true);
}
