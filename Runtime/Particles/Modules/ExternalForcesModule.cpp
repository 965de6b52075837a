/*
 * Adds wind to particle velocities from snapshots taken beforehand. The pulse of each source is
 * evaluated at capture, with one game time for the whole list, so all particles updated from a
 * snapshot see the same strength. The snapshots stay in the state until the next capture or a
 * release, and an empty set leaves velocities as they are.
 */
#include "Runtime/Particles/Modules/ExternalForcesModule.h"

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Objects/WindSources.h"

#include <cmath>

WindSnapshot MakeWindSnapshot(const WindSourceParams& source, double time)
{
    const float a = float(time) * 3.1415927f * source.pulseFrequency;
    // At time 0 the three cosines sum to 3, so a pulse magnitude of 0.5 gives a factor of about
    // 1.5. A magnitude of 0 gives a steady 1, and a large one can take the factor below zero,
    // which reverses the wind.
    const float pulse = source.pulseMagnitude * ((std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f) + 1.0f;
    WindSnapshot snapshot;
    snapshot.sourcePosition = source.position;
    snapshot.sourceForward = source.forward;
    snapshot.sourceMode = source.mode;
    snapshot.sourceRadius = source.radius;
    snapshot.sourceStrength = source.strength * pulse;
    return snapshot;
}

void CaptureWindSnapshots(const ParticleSystemSettings&, ParticleSystemState& state)
{
    // Cleared before the early returns, so that wind from an earlier capture is not applied again
    // once the sources are gone.
    state.windSnapshots.clear();
    const WindSourceList& list = GetWindSourceList();
    if (list.IsEmpty())
        return;
    // Counted first so that one reservation covers the whole list; the second pass adds at most
    // one snapshot per node.
    size_t count = 0;
    for (const WindSourceNode* node = list.First(); node != list.End(); node = node->next)
        ++count;
    if (!state.windSnapshots.reserve(count))
        return; // no wind this frame rather than a partial set
    const double time = GetWindGameTime();
    for (const WindSourceNode* node = list.First(); node != list.End(); node = node->next)
    {
        WindSourceParams params;
        if (node->owner && node->owner->GetParams(params))
            state.windSnapshots.push_back(MakeWindSnapshot(params, time));
    }
}

void ReleaseWindSnapshots(ParticleSystemState& state)
{
    state.windSnapshots.ClearAndFree();
}

void UpdateExternalForces(const ExternalForcesModule& module, const ParticleSystemSettings& settings,
                          const ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    // Stays the identity in world space. In local space it takes the wind's world-space vectors
    // and centres into the space of the particles.
    Matrix4x4f m;
    m.SetIdentity();
    if (settings.localSpace)
        InvertMatrix4x4Affine(state.localToWorld, m);
    const AABB bounds(MinMaxAABB(state.boundsMin, state.boundsMax));
    for (const WindSnapshot& source : state.windSnapshots)
    {
        const float c = source.sourceStrength * module.m_Multiplier;
        if (source.sourceMode == 0)
        {
            // The same for every particle, so it is worked out once outside the loop.
            const Vector3f push = m.MultiplyVector3(source.sourceForward) * (c * dt);
            for (size_t i = first; i < end; ++i)
                buffer.velocity[i] += push;
        }
        else if (source.sourceMode == 1)
        {
            const Vector3f centre = m.MultiplyPoint3(source.sourcePosition);
            if (!IntersectAABBSphere(bounds, Sphere(centre, source.sourceRadius)))
                continue;
            const float radius = source.sourceRadius;
            for (size_t i = first; i < end; ++i)
            {
                const Vector3f d = centre - buffer.position[i];
                const float dist = Magnitude(d);
                // At the centre there is no direction to pull in, and the division by dist below
                // would blow up.
                if (dist <= 1e-5f)
                    continue;
                float k = dist / radius;
                // Also covers a radius of 0: the quotient is then infinite and becomes 1, which
                // means no pull.
                k = k > 0.0f ? (k < 1.0f ? k : 1.0f) : 0.0f;
                // Dividing by dist turns d into a unit direction. The falloff is 1 at the centre,
                // 0.75 at half the radius (1 - 0.5 * 0.5) and 0 from the radius outwards.
                buffer.velocity[i] += d * (c * (1.0f - k * k) * dt / dist);
            }
        }
    }
}
