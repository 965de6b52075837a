/*
 * Applies a curve-driven force either step by step or in closed form. UpdateForce adds one step's
 * change to velocity, while UpdateForceProcedural adds everything gathered since birth, so running
 * it twice on the same values would count the force twice. Both blend with the same seed constant,
 * so a particle follows the same curves on either path unless blends are redrawn each step.
 */
#include "Runtime/Particles/Modules/ForceModule.h"

#include "Runtime/Particles/Modules/CurveLoops_Local.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Core/Math/MinMaxAABB.h"

#include <utility>

namespace
{
template<class Poly>
void AddProcedural(ForceModule& module, bool convert, const Matrix4x4f& matrix, ParticleBuffer& buffer)
{
    const MinMaxCurve* curves[3] = {&module.m_X, &module.m_Y, &module.m_Z};
    // Build integrates its polynomials in place, so the single and the double integral each need
    // their own copy.
    IntegratedAxes<Poly> once, twice;
    once.Build(curves, false);
    twice.Build(curves, true);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
        const float life = buffer.startLifetime[i];
        const Vector3f r = DrawThree(buffer.randomSeed[i] + kParticleRandomForce);
        // The integrals run over normalized age, so each one owes a factor of life. A constant
        // force of 2 over a full life of 3 s gives velocity 2 * 3 = 6 and displacement 0.5 * 2 * 9
        // = 9, as for any constant acceleration.
        Vector3f position = twice.DoubleIntegrated(t, r) * (life * life);
        Vector3f velocity = once.Integrated(t, r) * life;
        if (convert)
        {
            position = matrix.MultiplyVector3(position);
            velocity = matrix.MultiplyVector3(velocity);
        }
        buffer.position[i] += position;
        buffer.velocity[i] += velocity;
    }
}
} // namespace

ForceModule::ForceModule() : m_Enabled(false), m_InWorldSpace(false), m_RandomizePerFrame(false)
{
    m_X.SetConstant(0.0f);
    m_Y.SetConstant(0.0f);
    m_Z.SetConstant(0.0f);
}

void UpdateForce(ForceModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                 ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    Matrix4x4f matrix;
    const bool convert = GetSpaceConversion(module.m_InWorldSpace, settings.localSpace, state.localToWorld, matrix);
    auto add = [&](size_t i, const Vector3f& force) {
        buffer.velocity[i] += (convert ? matrix.MultiplyVector3(force) : force) * dt;
    };
    if (module.m_RandomizePerFrame)
    {
        for (size_t i = first; i < end; ++i)
        {
            const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
            // Drawn into locals because C++ leaves the evaluation order of arguments open; drawing
            // inside the call could swap the axes' numbers.
            const float rx = module.m_Random.GetFloat();
            const float ry = module.m_Random.GetFloat();
            const float rz = module.m_Random.GetFloat();
            add(i, Vector3f(Evaluate(module.m_X, t, rx), Evaluate(module.m_Y, t, ry), Evaluate(module.m_Z, t, rz)));
        }
        // The seeded loop below would add the force a second time.
        return;
    }
    ForEachCurveVector(module.m_X, module.m_Y, module.m_Z, buffer, first, end, kParticleRandomForce, add);
}

void UpdateForceProcedural(ForceModule& module, const ParticleSystemSettings& settings,
                           const ParticleSystemState& state, ParticleBuffer& buffer)
{
    Matrix4x4f matrix;
    const bool convert = GetSpaceConversion(module.m_InWorldSpace, settings.localSpace, state.localToWorld, matrix);
    // The optimised form reads polynomials the curves already hold, so all three must have them;
    // one that does not sends every axis through the segmented form.
    if (AllOptimized(module.m_X, module.m_Y, module.m_Z))
        AddProcedural<TwoSegmentPolyCurve>(module, convert, matrix, buffer);
    else
        AddProcedural<SegmentedPolyCurve>(module, convert, matrix, buffer);
}

void GetForceBounds(const ForceModule& module, MinMaxAABB& box, const Matrix4x4f& matrix, float lifetime)
{
    const MinMaxCurve* curves[3] = {&module.m_X, &module.m_Y, &module.m_Z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Scaled by lifetime squared like the displacement in AddProcedural: a range of -0.5 to 1
        // over 4 s becomes -8 to 16.
        const std::pair<float, float> range = FindMinMaxDoubleIntegrated(*curves[axis]);
        box.m_Min[axis] = range.first * lifetime * lifetime;
        box.m_Max[axis] = range.second * lifetime * lifetime;
    }
    // For a force in local space the box is left as it is and matrix is not used.
    if (module.m_InWorldSpace)
        TransformModuleBounds(box, matrix);
}
