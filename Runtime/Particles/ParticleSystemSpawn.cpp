/*
 * Creates new particles and carries living ones through a step. A system's own emission and the
 * commands queued for sub-emitters both end in SpawnParticles, which fills the slots added at the
 * buffer's tail and then advances the new particles by their own share of the step. SimulateStep
 * moves a range of particles by a full dt, and both run UpdateModules for the velocities. Callers
 * grow the buffer first and pass the index of the first new particle; kills shorten it again.
 * CacheSubEmitterData marks children as driven by their parent, which ends their own emission.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Managers/TimeManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// A negative maximum counts as 0; cast straight to size_t it would become a huge limit.
size_t ParticleLimit(ParticleSystem& system)
{
    return size_t(std::max(system.GetInitialModule().m_MaxNumParticles, 0));
}

// Kills a particle, through the death sub-emitters when the module is on.
void Kill(ParticleSystem& system, const ParticleSystemSettings& settings, ParticleSystemState& state,
          ParticleBuffer& buffer, size_t index, size_t& count)
{
    // Both ways lower count by one and leave the buffer's size alone, so callers must Resize to
    // count when their loop is done.
    if (system.GetSubEmittersModule().m_Enabled)
        KillParticle(settings, state, buffer, index, count);
    else
        count = buffer.KillParticle(index, count);
}

// The rotation looking along direction (up chosen away from it), placed at
// position; the identity rotation when none can be built.
Matrix4x4f CommandMatrix(const Vector3f& direction, const Vector3f& position)
{
    const float length = Magnitude(direction);
    const Vector3f d = length > 0.00001f ? direction / length : kVector3fZero;
    // Up leans on whichever of y and z the direction does not follow: along z, t is 1 and up is
    // (0, 1, 0); along y, t is 0 and up is (0, 0, 1).
    const float t = std::fabs(d.z);
    Quaternionf rotation(0, 0, 0, 1);
    LookRotationToQuaternion(d, Vector3f(0, t, 1.0f - t), rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}
} // namespace

void ParticleSystem::Emit(ParticleSystem& system, ParticleBuffer& buffer, int32_t rateCount, int32_t totalCount,
                          float t1, float stepLength, int32_t stepsAhead)
{
    if (totalCount <= 0)
        return;
    const size_t n = buffer.GetParticleCount();
    // With a limit of 100, 90 particles and 30 wanted, the buffer grows to 100 and 10 are spawned.
    // If the limit was lowered to 50 meanwhile, the buffer is cut to 50, first becomes 50 as well
    // and SpawnParticles returns at once.
    const size_t newCount = std::min(ParticleLimit(system), n + size_t(totalCount));
    if (!buffer.Resize(newCount))
        return;
    const size_t first = std::min(newCount, n);
    ParticleSystemSettings& settings = system.GetSettings();
    ParticleSystemState& state = system.GetState();
    const Matrix4x4f matrix = settings.localSpace ? Matrix4x4f::Identity() : state.localToWorld;
    SpawnParticles(system, settings, state, state.emission, matrix, buffer, first, rateCount,
                   state.emitterVelocity, stepLength, t1, stepsAhead);
}

// Expects the slots from first to the buffer's end to be new and uninitialised. The first
// rateCount of them are rate particles spread over the step, the rest are burst particles with
// offset 0, so a limit that cuts the count drops bursts before rate particles.
void ParticleSystem::SpawnParticles(ParticleSystem& system, const ParticleSystemSettings& settings,
                                    ParticleSystemState& state, const EmissionState& emission,
                                    const Matrix4x4f& emissionMatrix, ParticleBuffer& buffer, size_t first,
                                    int32_t rateCount, const Vector3f& emitterVelocity, float stepLength, float time,
                                    int32_t stepsAhead)
{
    size_t end = buffer.GetParticleCount();
    if (first >= end)
        return;
    InitParticles(system.GetInitialModule(), settings, buffer, emissionMatrix, first, time);
    if (system.GetShapeModule().m_Enabled)
        EmitShape(system.GetShapeModule(), settings, state, buffer, emissionMatrix, first, time);
    ApplyStartSpeed(system.GetInitialModule(), settings, buffer, first, time, emitterVelocity);

    const bool rotates = buffer.GetUsesRotationalSpeed();
    const bool births = system.GetSubEmittersModule().m_Enabled;
    // Backwards, so that a killed particle's slot takes an already advanced
    // one: walking forwards, the moved particle would be advanced with the
    // killed one's offset (a burst particle taking a rate particle's age).
    for (size_t i = end; i-- > first;)
    {
        const size_t k = i - first;
        float o = 0.0f;
        // The offset is the fraction of the step a particle has already lived. With a spacing of
        // 0.25 and an accumulator of 0.5, the first three get 0.125, 0.375 and 0.625. A negative
        // rateCount must become 0 before the cast, or every particle would count as a rate
        // particle.
        if (k < size_t(std::max(rateCount, 0)))
            o = std::clamp((float(k) + emission.m_ToEmitAccumulator) * emission.m_ParticleSpacing, 0.0f, 1.0f);
        const float m = o * stepLength;
        UpdateModules(system, settings, state, buffer, i, i + 1, m);
        // The matrix holds the emitter's latest position, so a particle is set back along the
        // emitter's path by the time since its birth. With an offset of 0.5, two steps still to
        // come and a step of 0.02 s, that is 0.05 s of emitter movement.
        buffer.position[i] -= emitterVelocity * ((o + float(stepsAhead)) * stepLength);
        buffer.lifetime[i] -= m;
        // A particle whose lifetime is shorter than its share of the step dies before it is ever
        // drawn; one left with exactly 0 stays.
        if (buffer.lifetime[i] < 0.0f)
        {
            Kill(system, settings, state, buffer, i, end);
            continue;
        }
        buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * (o * stepLength);
        if (rotates)
            buffer.rotation[i] += o * buffer.rotationalSpeed[i] * stepLength;
        if (births)
            EmitBirthSubEmitters(settings, state, buffer, i, i + 1, m);
    }
    buffer.Resize(end);
}

// Runs a parent's command on the child: spawns the particles at the command's position, facing
// along its velocity, then simulates them up to the command's age. They go to the child's staging
// buffer or straight to its main one.
void ParticleSystem::EmitFromCommand(ParticleSystem& child, const SubEmitterCommand& command, bool intoStaging)
{
    if (command.count <= 0)
        return;
    ParticleSystemSettings& settings = child.GetSettings();
    ParticleSystemState& state = child.GetState();
    Matrix4x4f matrix = CommandMatrix(command.velocity, command.position);
    Vector3f velocity = command.velocity;
    // Commands are in world space; a child simulating in local space needs both the matrix and the
    // velocity converted.
    if (settings.localSpace)
    {
        matrix = state.worldToLocal * matrix;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    float time = command.time;
    // A looping child reads its curves at the wrapped time: 12 s into a cycle of 5 s becomes 2 s.
    if (settings.looping && settings.duration > 0.0f)
        time = std::fmod(time, settings.duration);

    ParticleBuffer& target = intoStaging ? child.GetStagingParticles() : child.GetParticles();
    const size_t a = target.GetParticleCount();
    const size_t c = std::min(ParticleLimit(child), a + size_t(command.count));
    if (!target.Resize(c))
        return;
    const size_t first = std::min(c, a);
    EmissionState emission;
    emission.m_ParticleSpacing = command.particleSpacing;
    emission.m_ToEmitAccumulator = command.emitAccumulator;
    SpawnParticles(child, settings, state, emission, matrix, target, first, command.rateCount, velocity,
                   command.stepLength, time, 0);
    // The target buffer held no particles before, so the child may have left the live list.
    if (first == 0)
        child.AddToLiveList();

    const TimeManager* timeManager = GetTimeManager();
    const float fixedStep = timeManager ? timeManager->GetFixedDeltaTime() : 0.0f;
    // The lower bound keeps the loop below from running endlessly on a zero step.
    if (fixedStep > 0.0001f)
    {
        // Only whole fixed steps are made up: an age of 0.05 s with a step of 0.02 s gives two,
        // and the remaining 0.01 s is dropped. Starting at first leaves the child's older
        // particles untouched.
        for (float age = command.age; age >= fixedStep; age -= fixedStep)
            SimulateStep(child, settings, state, target, first, fixedStep);
    }
}

void ParticleSystem::ProcessSubEmitterCommands(ParticleSystem& system, ParticleSystemState& state)
{
    ParticleSystem* children[kSubEmitterKinds][kMaxSubEmittersPerKind] = {};
    int counts[kSubEmitterKinds];
    // The children are looked up once per kind, then commands index into these tables; a command
    // whose kind or index no longer fits is skipped.
    for (int kind = 0; kind < kSubEmitterKinds; ++kind)
        counts[kind] = GetSubEmitters(system.GetSubEmittersModule(), SubEmitterKind(kind), children[kind]);
    for (const SubEmitterCommand& command : state.subEmitterCommands)
    {
        if (command.kind < 0 || command.kind >= kSubEmitterKinds)
            continue;
        if (command.subEmitterIndex < 0 || command.subEmitterIndex >= counts[command.kind])
            continue;
        if (ParticleSystem* child = children[command.kind][command.subEmitterIndex])
            EmitFromCommand(*child, command, false);
    }
    state.subEmitterCommands.clear();
}

void ParticleSystem::UpdateModules(ParticleSystem& system, const ParticleSystemSettings& settings,
                                   ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end,
                                   float dt)
{
    // The order matters: the speed limit works on velocities that already hold gravity and forces,
    // and rotation by speed on the limited ones.
    ApplyGravityAndClear(system.GetInitialModule(), settings, state, buffer, first, end, dt);
    if (system.GetRotationModule().m_Enabled)
        UpdateRotation(system.GetRotationModule(), settings, state, buffer, first, end);
    if (system.GetVelocityModule().m_Enabled)
        UpdateVelocity(system.GetVelocityModule(), settings, state, buffer, first, end);
    if (system.GetForceModule().m_Enabled)
        UpdateForce(system.GetForceModule(), settings, state, buffer, first, end, dt);
    if (system.GetExternalForcesModule().m_Enabled)
        UpdateExternalForces(system.GetExternalForcesModule(), settings, state, buffer, first, end, dt);
    if (system.GetLimitVelocityModule().m_Enabled)
        UpdateLimitVelocity(system.GetLimitVelocityModule(), settings, state, buffer, first, end);
    if (system.GetRotationBySpeedModule().m_Enabled)
        UpdateRotationBySpeed(system.GetRotationBySpeedModule(), settings, state, buffer, first, end);
}

void ParticleSystem::SimulateStep(ParticleSystem& system, const ParticleSystemSettings& settings,
                                  ParticleSystemState& state, ParticleBuffer& buffer, size_t first, float dt)
{
    size_t count = buffer.GetParticleCount();
    UpdateModules(system, settings, state, buffer, first, count, dt);
    // On a kill, i stays put, because another particle has been moved into its slot and must still
    // be aged.
    for (size_t i = first; i < count;)
    {
        buffer.lifetime[i] -= dt;
        if (buffer.lifetime[i] < 0.0f)
            Kill(system, settings, state, buffer, i, count);
        else
            ++i;
    }
    // The dead tail has to go before the collision step, which is given no end index.
    buffer.Resize(count);
    const bool rotates = buffer.GetUsesRotationalSpeed();
    for (size_t i = first; i < count; ++i)
    {
        buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt;
        if (rotates)
            buffer.rotation[i] += buffer.rotationalSpeed[i] * dt;
    }
    if (system.GetSubEmittersModule().m_Enabled)
        EmitBirthSubEmitters(settings, state, buffer, first, count, dt);
    if (system.GetCollisionModule().m_Enabled)
        UpdateCollision(system.GetCollisionModule(), settings, state, buffer, first, dt);
}

int32_t ParticleSystem::CacheSubEmitterData(ParticleSystem& system, ParticleSystemState& state)
{
    const SubEmittersModule& module = system.GetSubEmittersModule();
    if (!module.m_Enabled)
        return 0;
    int32_t total = 0;
    for (int kind = 0; kind < kSubEmitterKinds; ++kind)
    {
        ParticleSystem* children[kMaxSubEmittersPerKind];
        SubEmitterDataList& list = state.subEmitterData[kind];
        list.count = GetSubEmitters(module, SubEmitterKind(kind), children);
        for (int32_t i = 0; i < list.count; ++i)
        {
            ParticleSystem& child = *children[i];
            SubEmitterData& data = list.records[i];
            data = SubEmitterData();
            data.emission = child.GetEmissionModule();
            data.child = &child;
            if (kind == int(SubEmitterKind::Birth))
            {
                data.childLifetime = child.GetInitialModule().m_StartLifetime.GetScalar();
                data.startDelay = child.GetSettings().startDelay;
                // A looping child has no end, so its duration is one that no time exceeds.
                data.duration = child.GetSettings().looping ? FLT_MAX : child.GetSettings().duration;
            }
            ParticleSystemState& childState = child.GetState();
            // The child now gets particles only through its parent; both the distance and the time
            // emission of the update test this flag.
            childState.stopEmitting = true;
            childState.invalidateProcedural = true;
            childState.isSubEmitter = true;
        }
        total += list.count;
    }
    return total;
}
