#pragma once
// InitialModule: the start values of every new particle (lifetime, speed,
// colour, size, rotation), the gravity modifier, the inherit-velocity factor,
// the particle limit and the module's own generator. Always active. The
// spawning code fills new particles through it and then lets the shape
// module place them; at the start of each step it applies gravity and clears
// the per-step accumulators.
//
// Start curves are evaluated at the normalized system time (emission time in
// the cycle / duration), never at a particle's age.
//
// Thread: the system's update job.

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemState;

// One emission queued by the procedural path: its cycle time, the age it has
// reached, its emit accumulator and spacing, its particle count and how many
// of those are rate particles (the rest are burst particles), and the seed
// its rebuilds draw their start values from (the same particles every frame).
struct PendingEmission
{
    float time;
    float age;
    float emitAccumulator;
    float spacing;
    int32_t count;
    int32_t rateCount;
    uint32_t seed;
};

class InitialModule
{
public:
    // Lifetime 5 s, speed 5, opaque white, size 1, rotation 0, no gravity,
    // no inherited velocity, at most 1000 particles, generator seeded 0.
    InitialModule();

    MinMaxCurve m_StartLifetime;   // seconds
    MinMaxCurve m_StartSpeed;      // factor of the emission direction
    MinMaxGradient m_StartColor;
    MinMaxCurve m_StartSize;
    MinMaxCurve m_StartRotation;   // radians
    float m_GravityModifier;       // multiplier of the physics gravity
    float m_InheritVelocity;       // fraction of the emitter velocity new particles get
    int32_t m_MaxNumParticles;
    ParticleRandom m_Random;
};

// Physics gravity times the modifier, turned into local space for a local
// simulation; zero without a physics module.
Vector3f GetGravity(const InitialModule& module, const ParticleSystemState& state,
                    const ParticleSystemSettings& settings);

// Gravity * dt added to the velocity of [first, end) (unless negligible);
// animated velocity, and rotational speed when in use, set to zero.
void ApplyGravityAndClear(const InitialModule& module, const ParticleSystemSettings& settings,
                          const ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end, float dt);

// Fills particles [first, count) emitted at cycle time emissionTime: at the
// matrix's origin flying along its z axis, with start values from one draw
// and a seed from the next.
void InitParticles(InitialModule& module, const ParticleSystemSettings& settings, ParticleBuffer& buffer,
                   const Matrix4x4f& emissionMatrix, size_t first, float emissionTime);

// Appends the particles of one procedural pending emission that are still
// alive at its age; the draws of skipped particles are spent.
void EmitPending(InitialModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                 ParticleBuffer& buffer, const PendingEmission& pending);

// Start speed of particles [first, count) from their seeds: velocity =
// velocity * speed + inheritVelocity * emitterVelocity (the procedural path
// passes a zero emitter velocity).
void ApplyStartSpeed(InitialModule& module, const ParticleSystemSettings& settings, ParticleBuffer& buffer,
                     size_t first, float emissionTime, const Vector3f& emitterVelocity);
