/*
 * Turns the ages, collisions and deaths of parent particles into emissions for child systems.
 * EmitBirthSubEmitters runs over a range of particles once per step, while EmitEventSubEmitters
 * handles a single particle at one moment; both go through EmitSubEmitter, which computes the
 * count and then emits at once or queues a command. They read the child records in
 * state.subEmitterData, which must be filled beforehand, and ReleaseSubEmitterData empties those
 * records together with the queue.
 */
#include "Runtime/Particles/Modules/SubEmittersModule.h"

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Objects/PPtr.h"

#include <algorithm>

namespace
{
const int32_t* References(const SubEmittersModule& module, SubEmitterKind kind)
{
    switch (kind)
    {
    case SubEmitterKind::Birth:
        return module.m_SubEmittersBirth;
    case SubEmitterKind::Collision:
        return module.m_SubEmittersCollision;
    case SubEmitterKind::Death:
        return module.m_SubEmittersDeath;
    }
    // Reached only for a value outside the enum; GetSubEmitters turns the null into a count of 0.
    return nullptr;
}

// The parent particle's position and velocity in world space.
void GetEmitPoint(const ParticleSystemSettings& settings, const ParticleSystemState& state,
                  const ParticleBuffer& buffer, size_t j, Vector3f& position, Vector3f& velocity)
{
    position = buffer.position[j];
    // The animated part is stored apart from the particle's own velocity, so the sum is what the
    // particle really moves with.
    velocity = buffer.velocity[j] + buffer.animatedVelocity[j];
    if (settings.localSpace)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        // A velocity is a direction with a length, so unlike the position it must not pick up the
        // system's translation.
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
}
} // namespace

ParticleSystem* ResolveSystemReference(int32_t instanceID)
{
    // The class check matters: an ID naming any other object must not be
    // used as a system.
    return PPtr<ParticleSystem>(instanceID).Dereference();
}

int GetSubEmitters(const SubEmittersModule& module, SubEmitterKind kind, ParticleSystem* out[kMaxSubEmittersPerKind])
{
    const int32_t* references = References(module, kind);
    if (!references)
        return 0;
    // The output is packed: references {0, 57} with a resolvable 57 give out[0] = that system and
    // a count of 1. An index into out can therefore differ from the slot in the module, and
    // entries from count on are not written.
    int count = 0;
    for (int i = 0; i < kMaxSubEmittersPerKind; ++i)
    {
        if (ParticleSystem* system = ResolveSystemReference(references[i]))
            out[count++] = system;
    }
    return count;
}

int CountSubEmitters(const SubEmittersModule& module, SubEmitterKind kind)
{
    ParticleSystem* systems[kMaxSubEmittersPerKind];
    return GetSubEmitters(module, kind, systems);
}

void EmitSubEmitter(EmissionState& emission, SubEmitterData& data, const ParticleSystemSettings& settings,
                    ParticleSystemState& state, const ParticleBuffer& buffer, SubEmitterKind kind, int32_t index,
                    size_t j, float t0, float dt, float duration)
{
    Vector3f position, velocity;
    GetEmitPoint(settings, state, buffer, j, position, velocity);
    // The window is cut at the end of the cycle: with t0 4.9, dt 0.2 and duration 5 it ends at 5,
    // not 5.1. The command below copies the emission's fields after this call, so keep that order.
    const EmissionCounts counts =
        ComputeEmissionCount(emission, data.emission, velocity, t0, std::min(duration, t0 + dt), dt, duration);
    // The caller still owns emission here, so a birth emitter stores its accumulator even in a
    // step that emits nothing.
    if (counts.total == 0)
        return;
    SubEmitterCommand command;
    command.particleSpacing = emission.m_ParticleSpacing;
    command.emitAccumulator = emission.m_ToEmitAccumulator;
    command.position = position;
    command.velocity = velocity;
    command.kind = int32_t(kind);
    command.subEmitterIndex = index;
    command.count = counts.total;
    command.rateCount = counts.continuous;
    command.stepLength = dt;
    command.time = t0;
    command.age = 0.0f;
    // Without queueing the child is touched right here, so this path belongs to the main thread. A
    // record without a child emits nothing.
    if (!state.queueSubEmitterCommands)
    {
        if (data.child)
            ParticleSystem::EmitFromCommand(*data.child, command, true);
        return;
    }
    // A queued command names its child by kind and index, not by pointer. The check keeps the
    // queue within the capacity set beforehand.
    if (state.subEmitterCommands.size() < state.subEmitterCommandCapacity)
        state.subEmitterCommands.push_back(command);
}

void EmitBirthSubEmitters(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleBuffer& buffer,
                          size_t first, size_t end, float dt)
{
    SubEmitterDataList& children = state.subEmitterData[int(SubEmitterKind::Birth)];
    // Accumulator arrays at or beyond the buffer's own number are not kept at the particle count,
    // so children without one are left out rather than indexed.
    const size_t count = size_t(std::min(children.count, int32_t(buffer.GetNumEmitAccumulators())));
    for (size_t i = 0; i < count; ++i)
    {
        SubEmitterData& data = children.records[i];
        for (size_t j = first; j < end; ++j)
        {
            // Age at the start of the step, taking lifetime as already reduced by dt:
            // startLifetime 5, lifetime 3.9 and dt 0.1 give 1.0, and a start delay of 0.25 leaves
            // 0.75. A particle younger than one step counts as age 0 before the delay is taken
            // off.
            const float age = std::max(buffer.startLifetime[j] - buffer.lifetime[j] - dt, 0.0f) - data.startDelay;
            // Written as a negated test so that a NaN age is skipped too.
            if (!(age >= 0.0f && age < data.duration))
                continue;
            EmissionState emission;
            emission.m_ParticleSpacing = 0.0f;
            // The fraction of a particle still owed is kept per parent particle and per child, so
            // low rates add up over several steps; it is written back after the emission.
            emission.m_ToEmitAccumulator = buffer.emitAccumulator[i][j];
            EmitSubEmitter(emission, data, settings, state, buffer, SubEmitterKind::Birth, int32_t(i), j, age, dt,
                           data.duration);
            buffer.emitAccumulator[i][j] = emission.m_ToEmitAccumulator;
        }
    }
}

void EmitEventSubEmitters(const ParticleSystemSettings& settings, ParticleSystemState& state,
                          const ParticleBuffer& buffer, SubEmitterKind kind, size_t j)
{
    SubEmitterDataList& children = state.subEmitterData[int(kind)];
    for (int32_t i = 0; i < children.count; ++i)
    {
        // Events have no earlier step to carry over from, and what remains in the accumulator
        // afterwards is discarded. Over the 1e-4 s step a rate of 100 per second amounts to just
        // 0.01 particles.
        EmissionState emission;
        emission.m_ParticleSpacing = 0.0f;
        emission.m_ToEmitAccumulator = 0.0f;
        EmitSubEmitter(emission, children.records[i], settings, state, buffer, kind, i, j, 0.0f, 1e-4f, 1.0f);
    }
}

void KillParticle(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleBuffer& buffer,
                  size_t index, size_t& count)
{
    // Must come before the kill, which overwrites slot index with the last particle and would make
    // the children appear at that one's position.
    EmitEventSubEmitters(settings, state, buffer, SubEmitterKind::Death, index);
    count = buffer.KillParticle(index, count);
}

void ReleaseSubEmitterData(ParticleSystemState& state)
{
    for (SubEmitterDataList& list : state.subEmitterData)
    {
        // Goes through all the slots, not just the first count, so that no stale child pointer
        // stays behind.
        for (SubEmitterData& record : list.records)
            record = SubEmitterData();
        list.count = 0;
    }
    state.subEmitterCommands.ClearAndFree();
    // With a capacity of 0 the size check in EmitSubEmitter refuses further commands instead of
    // growing the freed queue.
    state.subEmitterCommandCapacity = 0;
}
