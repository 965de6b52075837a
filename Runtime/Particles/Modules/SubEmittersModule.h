#pragma once
// SubEmittersModule: particles of a parent system spawn particles of other
// systems while they live (birth), when they collide and when they die. Per
// parent particle it computes how many child particles to emit, from where
// and with which velocity, and hands them to the child at once or queues
// them as SubEmitterCommands that the main thread applies after the jobs.
//
// Thread: the parent's update job; a child is touched directly only when the
// parent does not queue (main thread).

#include "Runtime/Particles/Modules/EmissionModule.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
struct ParticleSystemSettings;
struct ParticleSystemState;

enum class SubEmitterKind : int32_t
{
    Birth = 0,
    Collision = 1,
    Death = 2,
};
inline constexpr int kSubEmitterKinds = 3;
inline constexpr int kMaxSubEmittersPerKind = 2;

// An emission into a child system, queued by the parent's job or applied at once.
struct alignas(16) SubEmitterCommand
{
    float particleSpacing; // with emitAccumulator: the spawn's EmissionState
    float emitAccumulator;
    Vector3f position;     // world position of the parent particle
    Vector3f velocity;     // its world velocity; also the emission direction
    int32_t kind;          // SubEmitterKind
    int32_t subEmitterIndex;
    int32_t count;
    int32_t rateCount;     // of count, spread over the step
    float stepLength;
    float time;            // in the child's cycle
    float age;             // seconds since queued
};

// A child's emission settings copied for one frame (the job must not read
// the child).
struct SubEmitterData
{
    EmissionModule emission;
    float childLifetime = 0.0f; // birth only, as the rest below
    float startDelay = 0.0f;
    float duration = 0.0f;      // the largest float for a looping child
    ParticleSystem* child = nullptr;
};

// The children of one kind (at most two).
struct SubEmitterDataList
{
    SubEmitterData records[kMaxSubEmittersPerKind];
    int32_t count = 0;
};

struct SubEmittersModule
{
    bool m_Enabled = false;
    // ParticleSystem instance IDs, 0 for none.
    int32_t m_SubEmittersBirth[kMaxSubEmittersPerKind] = {0, 0};
    int32_t m_SubEmittersCollision[kMaxSubEmittersPerKind] = {0, 0};
    int32_t m_SubEmittersDeath[kMaxSubEmittersPerKind] = {0, 0};
};

// 0 gives null; an ID of anything but a ParticleSystem gives null as well.
ParticleSystem* ResolveSystemReference(int32_t instanceID);
// The systems of kind in order, unresolvable ones skipped; returns their count.
int GetSubEmitters(const SubEmittersModule& module, SubEmitterKind kind, ParticleSystem* out[kMaxSubEmittersPerKind]);
int CountSubEmitters(const SubEmittersModule& module, SubEmitterKind kind);

void EmitBirthSubEmitters(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleBuffer& buffer,
                          size_t first, size_t end, float dt);
// One sub-emitter emission for parent particle j (see the collision and death
// shorthand below): emits at once into the child's staging buffer, or queues
// a command (dropped when the queue is full).
void EmitSubEmitter(EmissionState& emission, SubEmitterData& data, const ParticleSystemSettings& settings,
                    ParticleSystemState& state, const ParticleBuffer& buffer, SubEmitterKind kind, int32_t index,
                    size_t j, float t0, float dt, float duration);
// Collision and death: bursts at time 0 and the rate over 1e-4 s.
void EmitEventSubEmitters(const ParticleSystemSettings& settings, ParticleSystemState& state,
                          const ParticleBuffer& buffer, SubEmitterKind kind, size_t j);
// Fires the death sub-emitters of particle index, then moves the last
// particle into its slot; count decreases by one.
void KillParticle(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleBuffer& buffer,
                  size_t index, size_t& count);
void ReleaseSubEmitterData(ParticleSystemState& state);
