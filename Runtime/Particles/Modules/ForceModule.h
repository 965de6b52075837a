#pragma once
// ForceModule: accelerates particles by a force that follows three curves
// over their normalized age; force * dt is added to velocity each step. The
// per-particle blends are fixed for a particle's life (from its seed) or,
// with m_RandomizePerFrame, drawn anew each step from the module's generator.
// The procedural path adds the closed form: the double integral to the
// position and the single integral to the velocity.
//
// Thread: the system's update job; with m_RandomizePerFrame the generator
// advances in particle index order.

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"

#include <cstddef>

class Matrix4x4f;
class MinMaxAABB;
class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemState;

class ForceModule
{
public:
    // Disabled, three zero constants, local space, fixed blends, seeded 0.
    ForceModule();

    bool m_Enabled;
    MinMaxCurve m_X; // units per second squared
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    bool m_InWorldSpace;
    bool m_RandomizePerFrame;
    ParticleRandom m_Random; // used only with m_RandomizePerFrame
};

void UpdateForce(ForceModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                 ParticleBuffer& buffer, size_t first, size_t end, float dt);
void UpdateForceProcedural(ForceModule& module, const ParticleSystemSettings& settings,
                           const ParticleSystemState& state, ParticleBuffer& buffer);
// Range of the displacement over a life of lifetime seconds (see GetVelocityBounds).
void GetForceBounds(const ForceModule& module, MinMaxAABB& box, const Matrix4x4f& matrix, float lifetime);
