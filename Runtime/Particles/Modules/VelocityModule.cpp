/*
 * Adds a curve-driven velocity to particles and bounds the displacement it can cause.
 * UpdateVelocity adds the current curve value to animatedVelocity for a range of particles, while
 * UpdateVelocityProcedural covers the whole buffer and also moves positions by the integrated
 * curves. Both first ask GetSpaceConversion whether module-space vectors must be turned into the
 * simulation's space, and both use the same random offset.
 */
#include "Runtime/Particles/Modules/VelocityModule.h"

#include "Runtime/Particles/Modules/CurveLoops_Local.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/MinMaxAABB.h"

#include <utility>

namespace
{
// Poly is the polynomial form used for the integrals; the current value comes from the curves
// themselves in either case.
template<class Poly>
void AddProcedural(VelocityModule& module, bool convert, const Matrix4x4f& matrix, ParticleBuffer& buffer)
{
    MinMaxCurve* curves[3] = {&module.m_X, &module.m_Y, &module.m_Z};
    IntegratedAxes<Poly> axes;
    axes.Build(curves, false);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
        // One draw serves both the integral and the current value, so displacement and velocity
        // belong to the same curve between the minimum and the maximum.
        const Vector3f r = DrawThree(buffer.randomSeed[i] + kParticleRandomVelocity);
        // The integral runs over normalized age, so it is scaled to seconds: a constant 2 at t 0.5
        // integrates to 1, and a start lifetime of 4 s gives 4 units, the same as 2 units per
        // second for 2 s.
        Vector3f displacement = axes.Integrated(t, r) * buffer.startLifetime[i];
        Vector3f value;
        for (int axis = 0; axis < 3; ++axis)
            value[axis] = Evaluate(*curves[axis], t, r[axis]);
        if (convert)
        {
            displacement = matrix.MultiplyVector3(displacement);
            value = matrix.MultiplyVector3(value);
        }
        // This is the displacement since birth, not that of one step, so adding it again to the
        // same position would count it twice.
        buffer.position[i] += displacement;
        buffer.animatedVelocity[i] += value;
    }
}
} // namespace

VelocityModule::VelocityModule() : m_Enabled(false), m_InWorldSpace(false)
{
    m_X.SetConstant(0.0f);
    m_Y.SetConstant(0.0f);
    m_Z.SetConstant(0.0f);
}

bool GetSpaceConversion(bool moduleInWorldSpace, bool localSpace, const Matrix4x4f& localToWorld, Matrix4x4f& out)
{
    const bool world = !localSpace;
    // Module and simulation share a space, either both world or both local. The identity is still
    // written, so out is valid whatever the result.
    if (world == moduleInWorldSpace)
    {
        out.SetIdentity();
        return false;
    }
    if (world)
        out = localToWorld;
    else
        InvertMatrix4x4Affine(localToWorld, out);
    return true;
}

bool GetSpaceConversionPair(bool moduleInWorldSpace, bool localSpace, const Matrix4x4f& localToWorld,
                            Matrix4x4f& toModule, Matrix4x4f& back)
{
    // The conversion found here leads from module to simulation space, which is the way back;
    // toModule is its inverse.
    if (!GetSpaceConversion(moduleInWorldSpace, localSpace, localToWorld, back))
    {
        toModule.SetIdentity();
        return false;
    }
    InvertMatrix4x4Affine(back, toModule);
    return true;
}

void UpdateVelocity(VelocityModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                    ParticleBuffer& buffer, size_t first, size_t end)
{
    Matrix4x4f matrix;
    // Choosing the loop once spares particles the matrix multiplication when the spaces agree.
    if (GetSpaceConversion(module.m_InWorldSpace, settings.localSpace, state.localToWorld, matrix))
        ForEachCurveVector(module.m_X, module.m_Y, module.m_Z, buffer, first, end, kParticleRandomVelocity,
                           [&](size_t i, const Vector3f& v) { buffer.animatedVelocity[i] += matrix.MultiplyVector3(v); });
    else
        ForEachCurveVector(module.m_X, module.m_Y, module.m_Z, buffer, first, end, kParticleRandomVelocity,
                           [&](size_t i, const Vector3f& v) { buffer.animatedVelocity[i] += v; });
}

void UpdateVelocityProcedural(VelocityModule& module, const ParticleSystemSettings& settings,
                              const ParticleSystemState& state, ParticleBuffer& buffer)
{
    Matrix4x4f matrix;
    const bool convert = GetSpaceConversion(module.m_InWorldSpace, settings.localSpace, state.localToWorld, matrix);
    // The two-segment form needs all three curves to be optimized; a single one that is not sends
    // all the axes through the segmented form.
    if (AllOptimized(module.m_X, module.m_Y, module.m_Z))
        AddProcedural<TwoSegmentPolyCurve>(module, convert, matrix, buffer);
    else
        AddProcedural<SegmentedPolyCurve>(module, convert, matrix, buffer);
}

void TransformModuleBounds(MinMaxAABB& box, const Matrix4x4f& matrix)
{
    Matrix4x4f rotation = matrix;
    // The box holds displacements, so the system's position must not shift it.
    rotation.SetPosition(kVector3fZero);
    Matrix4x4f inverse;
    InvertMatrix4x4Affine(rotation, inverse);
    AABB turned;
    // The result is again aligned to the axes, so it can be larger than the box that went in.
    TransformAABBByCorners(AABB(box.GetCenter(), box.GetExtent()), inverse, turned);
    box = MinMaxAABB(turned.GetMin(), turned.GetMax());
}

void GetVelocityBounds(const VelocityModule& module, MinMaxAABB& box, const Matrix4x4f& matrix, float lifetime)
{
    const MinMaxCurve* curves[3] = {&module.m_X, &module.m_Y, &module.m_Z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // The integrals are over normalized age, so the lifetime scales them: a range of -0.5 to 2
        // over 3 s becomes -1.5 to 6.
        const std::pair<float, float> range = FindMinMaxIntegrated(*curves[axis]);
        box.m_Min[axis] = range.first * lifetime;
        box.m_Max[axis] = range.second * lifetime;
    }
    if (module.m_InWorldSpace)
        TransformModuleBounds(box, matrix);
}
