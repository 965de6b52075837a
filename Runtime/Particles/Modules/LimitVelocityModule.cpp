/*
 * Compares the sum of velocity and animatedVelocity with a curve-driven limit and folds the
 * correction into velocity. UpdateLimitVelocity either picks a limit source to suit the curve and
 * runs LimitSpeed with it, or limits each axis in its own loop, changing space around the
 * comparison when needed. animatedVelocity must already hold this step's value, because anything
 * added to it later escapes the limit.
 */
#include "Runtime/Particles/Modules/LimitVelocityModule.h"

#include "Runtime/Particles/Modules/CurveLoops_Local.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include <cmath>

namespace
{
template<class LimitAt>
void LimitSpeed(ParticleBuffer& buffer, size_t first, size_t end, float dampen, LimitAt limitAt)
{
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f total = buffer.velocity[i] + buffer.animatedVelocity[i];
        const float speed = Magnitude(total);
        // A near-zero speed gives a zero direction instead of a division by almost nothing;
        // velocity then ends as minus animatedVelocity.
        const Vector3f direction = speed > 1e-5f ? total / speed : kVector3fZero;
        const float limit = limitAt(i);
        // Taking the animated part off again makes the two fields add up to the damped total.
        // Speed 10, limit 4 and dampen 0.25 give 4 * 0.25 + 0.75 * 10 = 8.5.
        buffer.velocity[i] = direction * DampedLimit(speed, limit, dampen) - buffer.animatedVelocity[i];
    }
}
} // namespace

LimitVelocityModule::LimitVelocityModule()
    : m_Enabled(false), m_InWorldSpace(false), m_SeparateAxes(false), m_Dampen(1.0f)
{
    m_X.SetConstant(1.0f);
    m_Y.SetConstant(1.0f);
    m_Z.SetConstant(1.0f);
    m_Magnitude.SetConstant(1.0f);
}

void UpdateLimitVelocity(LimitVelocityModule& module, const ParticleSystemSettings& settings,
                         const ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end)
{
    const float dampen = module.m_Dampen;
    if (!module.m_SeparateAxes)
    {
        MinMaxCurve& curve = module.m_Magnitude;
        // Drawn from the particle's stored seed, so its place between two curves stays the same
        // from step to step.
        auto seedDraw = [&](size_t i) {
            return ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomLimitVelocity);
        };
        auto age = [&](size_t i) { return NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]); };
        if (curve.GetMode() == MinMaxCurveMode::Constant)
        {
            const float limit = curve.GetScalar();
            LimitSpeed(buffer, first, end, dampen, [&](size_t) { return limit; });
        }
        else if (curve.IsOptimized() && curve.UsesRandom())
            LimitSpeed(buffer, first, end, dampen, [&](size_t i) { return EvaluateOptimized(curve, age(i), seedDraw(i)); });
        else if (curve.IsOptimized())
            LimitSpeed(buffer, first, end, dampen, [&](size_t i) { return curve.GetPolyMax().Evaluate(age(i)); });
        else
            LimitSpeed(buffer, first, end, dampen, [&](size_t i) { return Evaluate(curve, age(i), seedDraw(i)); });
        return;
    }

    Matrix4x4f toModule, back;
    const bool convert =
        GetSpaceConversionPair(module.m_InWorldSpace, settings.localSpace, state.localToWorld, toModule, back);
    for (size_t i = first; i < end; ++i)
    {
        Vector3f total = buffer.velocity[i] + buffer.animatedVelocity[i];
        if (convert)
            total = toModule.MultiplyVector3(total);
        const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
        const Vector3f r = DrawThree(buffer.randomSeed[i] + kParticleRandomLimitVelocity);
        // The sign survives the limit: with dampen 1 and limit 2, a component of -5 becomes -2.
        total.x = DampedLimit(total.x, Evaluate(module.m_X, t, r.x), dampen);
        total.y = DampedLimit(total.y, Evaluate(module.m_Y, t, r.y), dampen);
        total.z = DampedLimit(total.z, Evaluate(module.m_Z, t, r.z), dampen);
        if (convert)
            total = back.MultiplyVector3(total);
        buffer.velocity[i] = total - buffer.animatedVelocity[i];
    }
}
