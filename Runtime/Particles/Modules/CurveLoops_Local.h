#pragma once
// What the per-particle loops of the particle modules share: the particle's
// normalized age, the choice of loop for one or three curves, the per-particle
// random blends and the by-speed modules' time. Only the particle modules
// include it.

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// (startLifetime - lifetime) / startLifetime; 0 for a particle born with no
// lifetime (it dies in the step anyway; a 0 / 0 must not reach its velocity).
inline float NormalizedAge(float lifetime, float startLifetime)
{
    return startLifetime > 0.0f ? (startLifetime - lifetime) / startLifetime : 0.0f;
}

// The loop for three curves, decided once per call so that loop bodies do not
// branch on modes.
enum class CurveLoop
{
    Constant,        // all three Constant: one vector for every particle
    OptimizedRandom, // all optimised, one of them random: blend both forms
    OptimizedMax,    // all optimised, none random: the upper forms alone
    General,         // anything else: Evaluate per axis
};

// Every optimised curve holds its lower and upper values in its two forms
// (equal when it is not random), so blending serves mixed modes as well.
inline CurveLoop ChooseCurveLoop(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    if (x.GetMode() == MinMaxCurveMode::Constant && y.GetMode() == MinMaxCurveMode::Constant &&
        z.GetMode() == MinMaxCurveMode::Constant)
        return CurveLoop::Constant;
    if (!x.IsOptimized() || !y.IsOptimized() || !z.IsOptimized())
        return CurveLoop::General;
    return x.UsesRandom() || y.UsesRandom() || z.UsesRandom() ? CurveLoop::OptimizedRandom : CurveLoop::OptimizedMax;
}

// Draws 1, 2 and 3 of a generator seeded with seed (x, y and z blends).
inline Vector3f DrawThree(uint32_t seed)
{
    ParticleRandom random(seed);
    const float rx = random.GetFloat();
    const float ry = random.GetFloat();
    const float rz = random.GetFloat();
    return Vector3f(rx, ry, rz);
}

// Calls apply(i, value) for particles [first, end) with the vector of the
// three curves at each particle's age, blended by draws 1, 2 and 3 of its
// seed plus seedConstant, through the loop ChooseCurveLoop picks.
template<class Apply>
void ForEachCurveVector(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const ParticleBuffer& buffer, size_t first,
                        size_t end, uint32_t seedConstant, Apply&& apply)
{
    switch (ChooseCurveLoop(x, y, z))
    {
    case CurveLoop::Constant:
    {
        const Vector3f v(x.GetScalar(), y.GetScalar(), z.GetScalar());
        for (size_t i = first; i < end; ++i)
            apply(i, v);
        break;
    }
    case CurveLoop::OptimizedRandom:
        for (size_t i = first; i < end; ++i)
        {
            const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
            const Vector3f r = DrawThree(buffer.randomSeed[i] + seedConstant);
            apply(i, Vector3f(EvaluateOptimized(x, t, r.x), EvaluateOptimized(y, t, r.y), EvaluateOptimized(z, t, r.z)));
        }
        break;
    case CurveLoop::OptimizedMax:
        for (size_t i = first; i < end; ++i)
        {
            const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
            apply(i, Vector3f(x.GetPolyMax().Evaluate(t), y.GetPolyMax().Evaluate(t), z.GetPolyMax().Evaluate(t)));
        }
        break;
    case CurveLoop::General:
        for (size_t i = first; i < end; ++i)
        {
            const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
            const Vector3f r = DrawThree(buffer.randomSeed[i] + seedConstant);
            apply(i, Vector3f(Evaluate(x, t, r.x), Evaluate(y, t, r.y), Evaluate(z, t, r.z)));
        }
        break;
    }
}

// The integrated forms of three curves, blended per particle.
template<class Poly>
struct IntegratedAxes
{
    Poly min[3];
    Poly max[3];

    // From optimised curves (TwoSegmentPolyCurve) or through
    // BuildPolynomialPair (SegmentedPolyCurve); integrated once or twice.
    void Build(const MinMaxCurve* const curves[3], bool twice)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            if constexpr (std::is_same_v<Poly, TwoSegmentPolyCurve>)
            {
                min[axis] = curves[axis]->GetPolyMin();
                max[axis] = curves[axis]->GetPolyMax();
            }
            else
            {
                std::pair<SegmentedPolyCurve, SegmentedPolyCurve> pair;
                BuildPolynomialPair(pair, *curves[axis]);
                max[axis] = pair.first;
                min[axis] = pair.second;
            }
            if (twice)
            {
                min[axis].DoubleIntegrate();
                max[axis].DoubleIntegrate();
            }
            else
            {
                min[axis].Integrate();
                max[axis].Integrate();
            }
        }
    }
    Vector3f Integrated(float t, const Vector3f& r) const
    {
        Vector3f d;
        for (int axis = 0; axis < 3; ++axis)
            d[axis] = (1.0f - r[axis]) * min[axis].EvaluateIntegrated(t) + r[axis] * max[axis].EvaluateIntegrated(t);
        return d;
    }
    Vector3f DoubleIntegrated(float t, const Vector3f& r) const
    {
        Vector3f d;
        for (int axis = 0; axis < 3; ++axis)
            d[axis] = (1.0f - r[axis]) * min[axis].EvaluateDoubleIntegrated(t) +
                      r[axis] * max[axis].EvaluateDoubleIntegrated(t);
        return d;
    }
};

// t clamped to [0, 1]; NaN (a speed range with equal ends, a resting
// particle) counts as 0 so that no NaN reaches a curve or a size.
inline float ClampTime01(float t)
{
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// (scale, offset) that map a speed s to s * scale + offset, min to 0 and max
// to 1. Equal ends give an infinite scale; ClampTime01 counts the resulting
// NaN times as 0 (one end of the gradient or curve).
inline std::pair<float, float> GetRangeScaleOffset(const float range[2])
{
    const float scale = 1.0f / (range[1] - range[0]);
    return {scale, -(range[0] * scale)};
}

// The time of the by-speed modules: |velocity + animatedVelocity| mapped by
// (scale, offset) into [0, 1].
inline float SpeedTime(const ParticleBuffer& buffer, size_t i, float scale, float offset)
{
    return ClampTime01(Magnitude(buffer.velocity[i] + buffer.animatedVelocity[i]) * scale + offset);
}

// Calls apply(i, value) for particles [first, end) with one curve's value at
// time(i), blended by the first draw of the particle's seed plus
// seedConstant; the loop is chosen once per call by the curve's mode.
template<class Time, class Apply>
void ForEachCurveValue(MinMaxCurve& curve, const ParticleBuffer& buffer, size_t first, size_t end,
                       uint32_t seedConstant, Time&& time, Apply&& apply)
{
    if (curve.GetMode() == MinMaxCurveMode::Constant)
    {
        const float v = curve.GetScalar();
        for (size_t i = first; i < end; ++i)
            apply(i, v);
    }
    else if (!curve.IsOptimized())
    {
        for (size_t i = first; i < end; ++i)
            apply(i, Evaluate(curve, time(i), ParticleRandom::FirstFloat(buffer.randomSeed[i] + seedConstant)));
    }
    else if (!curve.UsesRandom())
    {
        const TwoSegmentPolyCurve& max = curve.GetPolyMax();
        for (size_t i = first; i < end; ++i)
            apply(i, max.Evaluate(time(i)));
    }
    else
    {
        for (size_t i = first; i < end; ++i)
            apply(i, EvaluateOptimized(curve, time(i), ParticleRandom::FirstFloat(buffer.randomSeed[i] + seedConstant)));
    }
}

inline bool AllOptimized(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return x.IsOptimized() && y.IsOptimized() && z.IsOptimized();
}
