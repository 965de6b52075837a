#pragma once
// ExternalForcesModule: the scene's wind sources push particles. The
// pre-update copies every source into a WindSnapshot on the main thread; the
// update step (possibly on a worker) applies the snapshots, so it reads no
// scene objects. Directional sources push along their forward axis;
// spherical ones pull towards their centre with a falloff, and only when the
// sphere touches the system's current bounds.

#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemState;
struct WindSourceParams;

struct alignas(16) WindSnapshot
{
    Vector3f sourcePosition; // world space
    Vector3f sourceForward;
    int32_t sourceMode;      // 0 directional, 1 spherical
    float sourceRadius;
    float sourceStrength;    // main strength times the pulse factor
};

struct ExternalForcesModule
{
    bool m_Enabled = false;
    float m_Multiplier = 1.0f; // scales every source's strength
};

// Main thread: fills state's snapshots from the global wind-source list, in
// list order; sources that cannot describe themselves are left out.
void CaptureWindSnapshots(const ParticleSystemSettings& settings, ParticleSystemState& state);
// Frees the snapshots.
void ReleaseWindSnapshots(ParticleSystemState& state);
// One snapshot of a source at time (seconds): strength = main strength *
// (pulse magnitude * (cos a + cos 0.375a + cos 0.05a) * 0.333 + 1), a = time
// * pi * pulse frequency.
WindSnapshot MakeWindSnapshot(const WindSourceParams& source, double time);
void UpdateExternalForces(const ExternalForcesModule& module, const ParticleSystemSettings& settings,
                          const ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end, float dt);
