#pragma once
// MinMaxCurve: an animatable parameter of a particle module (lifetime, speed,
// size, rotation, emission rate, velocity, force, limit...): a constant, a
// curve over normalized time, or a per-particle random blend between two
// curves or two constants, all times a scalar.
//
// The setters keep the two-segment polynomial forms current: whenever the
// keys, the scalar or the mode change both forms are rebuilt, and
// IsOptimized() is true only when both could be built (a curve of at most
// three keys spanning [0, 1], or any constant mode). A curve the segmented
// form cannot hold (more than eight segments) is refused with a logged error
// and the old curve stays.
//
// Invariant while optimised: mode Constant: both forms are the scalar; Curve:
// both the maximum curve; TwoCurves: the minimum and the maximum curve;
// TwoConstants: the two constants (all times the scalar). Loops may therefore
// always blend (1 - r) min + r max of the forms.
//
// Thread: Evaluate reads the key curves through their evaluation caches, so
// one thread evaluates a given curve at a time (a system's modules run in one
// job); the polynomial forms may be read by any thread.

#include "Runtime/Particles/PolynomialCurve.h"

#include "Runtime/Core/Math/AnimationCurve.h"

#include <cstdint>
#include <utility>

enum class MinMaxCurveMode : int16_t
{
    Constant = 0,
    Curve = 1,
    TwoCurves = 2,
    TwoConstants = 3,
};

class MinMaxCurve
{
public:
    // Mode Constant, scalar 1; maximum curve keys (0, 1) and (1, 1), minimum
    // (0, 0) and (1, 0), both clamped; forms built from those, not optimised.
    MinMaxCurve();

    float GetScalar() const { return m_Scalar; }
    MinMaxCurveMode GetMode() const { return m_Mode; }
    bool IsOptimized() const { return m_IsOptimized; }
    const TwoSegmentPolyCurve& GetPolyMax() const { return m_PolyMax; }
    const TwoSegmentPolyCurve& GetPolyMin() const { return m_PolyMin; }
    const AnimationCurve& GetMaxCurve() const { return m_MaxCurve; }
    const AnimationCurve& GetMinCurve() const { return m_MinCurve; }
    // Mode TwoCurves or TwoConstants: the per-particle random blends.
    bool UsesRandom() const { return m_Mode == MinMaxCurveMode::TwoCurves || m_Mode == MinMaxCurveMode::TwoConstants; }

    void SetScalar(float scalar);
    void SetMode(MinMaxCurveMode mode);
    // False (with an error logged, curve unchanged) when the curve needs more
    // than eight polynomial segments.
    bool SetMaxCurve(const AnimationCurve& curve);
    bool SetMinCurve(const AnimationCurve& curve);

    // Shorthands: mode Constant with this scalar; mode TwoConstants with
    // scalar 1 and constant curves at min and max.
    void SetConstant(float value);
    void SetTwoConstants(float min, float max);
    // Mode Curve (or TwoCurves with a min curve) with the given scalar.
    bool SetCurve(float scalar, const AnimationCurve& max);
    bool SetTwoCurves(float scalar, const AnimationCurve& min, const AnimationCurve& max);

    // The keyed curves through their caches (no scalar applied).
    float EvaluateMaxCurve(float t) { return m_MaxCurve.Evaluate(t); }
    float EvaluateMinCurve(float t) { return m_MinCurve.Evaluate(t); }

private:
    void Rebuild();

    TwoSegmentPolyCurve m_PolyMax;
    TwoSegmentPolyCurve m_PolyMin;
    float m_Scalar;
    MinMaxCurveMode m_Mode;
    bool m_IsOptimized;
    AnimationCurve m_MaxCurve;
    AnimationCurve m_MinCurve;
};

// Replaces curve's keys by (0, value) and (1, value) with zero slopes, resets
// its cache and builds poly from it with scale 1.
bool SetConstantCurve(AnimationCurve& curve, TwoSegmentPolyCurve& poly, float value);

// The segmented forms of curve's lower and upper values: first from the
// maximum curve, second from the minimum curve in the random modes, else the
// maximum again; both times the scalar.
void BuildPolynomialPair(std::pair<SegmentedPolyCurve, SegmentedPolyCurve>& pair, const MinMaxCurve& curve);

// The value at normalized time t with random blend r in [0, 1].
float Evaluate(MinMaxCurve& curve, float t, float r);
// The polynomial blend of an optimised curve (any mode).
inline float EvaluateOptimized(const MinMaxCurve& curve, float t, float r)
{
    return (1.0f - r) * curve.GetPolyMin().Evaluate(t) + r * curve.GetPolyMax().Evaluate(t);
}

// Range of the keyed values (the stationary points of every segment
// included), times the scalar: with a negative scalar the first element may
// exceed the second.
std::pair<float, float> FindMinMax(const MinMaxCurve& curve);
// Range over [0, 1] of the single integral of both the lower and the upper curve.
std::pair<float, float> FindMinMaxIntegrated(const MinMaxCurve& curve);
// Range of the double integral, sampled at 0.05 steps over [0, 1].
std::pair<float, float> FindMinMaxDoubleIntegrated(const MinMaxCurve& curve);
