// One system's frame: the pre-update on the main thread, then the step in
// the system's job (sub-steps of at most 0.03 s, or the procedural rebuild).

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMaxSubStep = 0.03f;
constexpr size_t kMaxSubEmitterCommands = 1024;

// Cycle time t0 + elapsed: wrapped by the duration when looping, else held
// at it.
float CycleTimeAfter(const ParticleSystemSettings& settings, float t0, float elapsed)
{
    // From 4.9 s, 0.3 s later in a cycle of 5 s is 0.2 s when looping and 5 s otherwise. A looping
    // duration of 0 gives 0, since fmod by zero would be NaN.
    const float t1 = t0 + elapsed;
    if (settings.looping)
        return settings.duration > 0.0f ? std::fmod(t1, settings.duration) : 0.0f;
    return std::min(t1, settings.duration);
}

// The emission state is a separate parameter, so that the command estimate can count on a copy
// while the real steps advance the system's own. A disabled module leaves it unchanged.
EmissionCounts CountsFor(ParticleSystem& system, EmissionState& emission, float t0, float t1, float stepLength)
{
    EmissionModule& module = system.GetEmissionModule();
    if (!module.m_Enabled)
        return {0, 0};
    return ComputeEmissionCount(emission, module, system.GetState().emitterVelocity, t0, t1, stepLength,
                                system.GetSettings().duration);
}
} // namespace

// Without a fixed step, the scaled time is split into equal parts of at most kMaxSubStep: 0.05 s
// gives two steps of 0.025 s, and 0.1 s gives four of 0.025 s. The fixed step is returned whatever
// scaledDt is, and is 0 without a time manager, which Update treats as frozen.
float ParticleSystem::CalculateSubStepDelta(bool fixedTimeStep, float scaledDt)
{
    if (fixedTimeStep)
    {
        const TimeManager* time = GetTimeManager();
        return time ? time->GetFixedDeltaTime() : 0.0f;
    }
    if (scaledDt <= kMaxSubStep)
        return scaledDt;
    return scaledDt / std::ceil(scaledDt / kMaxSubStep);
}

// Runs in two stages: UpdateIncremental consumes the accumulated time in sub-steps, then
// procedural mode rebuilds the particles from the queued emissions. The bounds come last, from the
// final positions, and are also refreshed for a system that is not playing.
void ParticleSystem::Update(ParticleSystem& system, ParticleBuffer& buffer, bool fixedTimeStep, bool procedural,
                            int64_t raycastBudget, float dt)
{
    ParticleSystemSettings& settings = system.GetSettings();
    ParticleSystemState& state = system.GetState();
    state.raycastBudget = raycastBudget;
    const float scaledDt = std::max(settings.speed, 0.0f) * dt;
    const float subDt = CalculateSubStepDelta(fixedTimeStep, scaledDt);
    // Also NaN: a frozen system keeps even its bounds.
    if (!(subDt >= 0.00001f))
        return;
    if (state.playing)
    {
        state.accumulatedTime += scaledDt;
        // Distance emission is counted once for the whole frame. A
        // sub-emitter child never emits by itself, so stopEmitting holds here
        // as for time emission.
        if (system.GetEmissionModule().m_Type == EmissionType::Distance && !state.stopEmitting)
        {
            const float t0 = state.time;
            const float t1 = CycleTimeAfter(settings, t0, state.accumulatedTime);
            const EmissionCounts counts = CountsFor(system, state.emission, t0, t1, scaledDt);
            Emit(system, buffer, counts.continuous, counts.total, t1, scaledDt, 0);
        }
        UpdateIncremental(system, settings, state, buffer, 0, procedural, subDt);
        if (procedural)
            UpdateProcedural(system, settings, state, buffer);
    }
    UpdateBounds(system, buffer, state);
}

void ParticleSystem::UpdateIncremental(ParticleSystem& system, const ParticleSystemSettings& settings,
                                       ParticleSystemState& state, ParticleBuffer& buffer, size_t first,
                                       bool procedural, float subDt)
{
    // The delay eats accumulated time first and only the excess is simulated: a delay of 0.01 s
    // against 0.03 s leaves 0.02 s, while a delay of 0.5 s against 0.02 s leaves 0.48 s to wait
    // and nothing to simulate.
    if (state.delayRemaining > 0.0f)
    {
        const float d = state.delayRemaining - state.accumulatedTime;
        state.delayRemaining = std::max(d, 0.0f);
        state.accumulatedTime = std::max(-d, 0.0f);
    }
    // A sub-step of 0 would divide by zero below and never end the loop. Time shorter than one
    // sub-step stays accumulated for a later frame.
    if (!(subDt > 0.0f) || state.accumulatedTime < subDt)
        return;
    // Sub-steps that follow the first one. In a frame of four this is 3, and the emissions get 3,
    // 2, 1 and 0, which tells SpawnParticles how far the emitter still was from its present
    // position.
    const int32_t stepsAhead = int32_t(state.accumulatedTime / subDt) - 1;
    const bool timeEmission = system.GetEmissionModule().m_Type != EmissionType::Distance;
    for (int32_t n = 0; state.accumulatedTime >= subDt; ++n)
    {
        const float t0 = state.time;
        AdvanceTime(state, settings, subDt);
        const float t1 = state.time;
        // Set before the emission below, so the step that reaches the end emits nothing more.
        // playing stays as it is, and the remaining particles go on moving and dying.
        if (!settings.looping && t1 >= settings.duration)
        {
            state.stopped = true;
            state.stopEmitting = true;
        }
        // Existing particles or emissions are aged before new ones are added; the new ones would
        // otherwise receive this whole step on top of their own share of it.
        if (procedural)
        {
            for (PendingEmission& pending : state.pendingEmissions)
                pending.age += subDt;
        }
        else
            SimulateStep(system, settings, state, buffer, first, subDt);
        if (timeEmission && !state.stopEmitting)
        {
            const EmissionCounts counts = CountsFor(system, state.emission, t0, t1, subDt);
            if (procedural)
                QueuePendingEmission(system, counts.continuous, counts.total, t1, subDt);
            else
                Emit(system, buffer, counts.continuous, counts.total, t1, subDt, std::max(stepsAhead - n, 0));
        }
        // What is left under one sub-step carries over: 0.05 s with a step of 0.02 s runs two
        // steps and keeps 0.01 s.
        state.accumulatedTime -= subDt;
        // Staged particles join after the step, so the next one is the first to simulate them
        // here.
        MergeStagingParticles(system);
        // The external forces read the bounds: keep them current between
        // sub-steps.
        if (!procedural && state.accumulatedTime >= subDt && system.GetExternalForcesModule().m_Enabled)
            UpdateBounds(system, buffer, state);
    }
}

// Appends the staged particles to the main buffer and empties the staging one. When the main
// buffer cannot grow, they stay staged for the next merge.
void ParticleSystem::MergeStagingParticles(ParticleSystem& system)
{
    ParticleBuffer& staging = system.m_StagingParticles;
    ParticleBuffer& main = system.m_Particles;
    const size_t m = staging.GetParticleCount();
    if (m == 0)
        return;
    const size_t c = main.GetParticleCount();
    if (!main.Resize(c + m))
        return;
    // The axis and the emit accumulators are copied only if the main buffer has these arrays.
    main.CopyRange(staging, c, main.GetUsesAxisOfRotation(), main.GetNumEmitAccumulators() > 0);
    staging.Resize(0);
}

// --- Procedural mode.

void ParticleSystem::QueuePendingEmission(ParticleSystem& system, int32_t rateCount, int32_t totalCount, float t1,
                                          float stepLength)
{
    ParticleSystemState& state = system.GetState();
    int64_t sum = 0;
    for (const PendingEmission& pending : state.pendingEmissions)
        sum += pending.count;
    // Summed in 64 bits so that large counts cannot overflow. With a maximum of 100, 90 queued and
    // 30 wanted, the limit is 100 and this emission gets 10. An emission counts in full until the
    // rebuild removes it, even if some of its particles have died.
    const int64_t limit =
        std::min<int64_t>(std::max(system.GetInitialModule().m_MaxNumParticles, 0), int64_t(totalCount) + sum);
    if (limit <= sum)
        return;
    DynamicArray<PendingEmission>& list = state.pendingEmissions;
    // The capacity goes 1, 2, 4 and so on; if the memory cannot be had, this emission is dropped.
    if (list.size() == list.capacity() && !list.reserve(list.capacity() != 0 ? list.capacity() * 2 : 1))
        return;
    PendingEmission pending;
    pending.time = t1;
    pending.age = 0.0f;
    pending.emitAccumulator = state.emission.m_ToEmitAccumulator;
    // Stored in seconds, not as a fraction of the step, because the rebuild no longer knows the
    // step: 0.25 of a 0.02 s step is 0.005 s.
    pending.spacing = state.emission.m_ParticleSpacing * stepLength;
    pending.count = int32_t(limit - sum);
    pending.rateCount = std::max(rateCount, 0);
    // One draw per emission: each rebuild replays its draws from here.
    pending.seed = system.GetInitialModule().m_Random.Get();
    list.push_back(pending);
}

// Rebuilds the whole buffer from the queued emissions and their ages, so changes made to single
// particles in an earlier frame do not survive. Start values are drawn again and each particle is
// then placed directly at its current age instead of being stepped there.
void ParticleSystem::UpdateProcedural(ParticleSystem& system, const ParticleSystemSettings& settings,
                                      ParticleSystemState& state, ParticleBuffer& buffer)
{
    buffer.Resize(0);
    const Matrix4x4f matrix = settings.localSpace ? Matrix4x4f::Identity() : state.localToWorld;
    InitialModule& initial = system.GetInitialModule();
    const Vector3f g = GetGravity(initial, state, settings);
    DynamicArray<PendingEmission>& list = state.pendingEmissions;
    for (size_t e = 0; e < list.size();)
    {
        // A copy, since the slot may be overwritten below.
        const PendingEmission pending = list[e];
        const size_t first = buffer.GetParticleCount();
        // Every rebuild draws the same start values and shape positions for
        // the emission; drawing on from the generators would give the
        // particles new sizes, colours and places every frame.
        initial.m_Random.SetSeed(pending.seed);
        // A different seed, so that the shape does not repeat the draws of the start values.
        system.GetShapeModule().m_Random.SetSeed(pending.seed + 1);
        EmitPending(initial, settings, state, buffer, pending);
        const size_t end = buffer.GetParticleCount();
        // The last entry fills the gap, so e must not advance and the list keeps no order.
        if (end == first)
        {
            // Every particle of it has outlived its lifetime.
            list[e] = list.back();
            list.pop_back();
            continue;
        }
        if (system.GetShapeModule().m_Enabled)
            EmitShape(system.GetShapeModule(), settings, state, buffer, matrix, first, pending.time);
        ApplyStartSpeed(initial, settings, buffer, first, pending.time, kVector3fZero);
        for (size_t i = first; i < end; ++i)
        {
            // The start values left each particle its remaining lifetime:
            // the difference is its age (rate particles spread by the
            // spacing, bursts all of the emission's age; particles that had
            // died were left out).
            const float a = buffer.startLifetime[i] - buffer.lifetime[i];
            // The position needs the start velocity, so it comes before the velocity's own update.
            // Going up at 10 under a gravity of -9.8, a particle aged 2 s has risen 20 - 19.6 =
            // 0.4 and moves at -9.6.
            buffer.position[i] += buffer.velocity[i] * a + g * (0.5f * a * a);
            buffer.velocity[i] += g * a;
        }
        ++e;
    }
    // These work on the whole buffer at once, so they wait until every emission has been placed.
    if (system.GetRotationModule().m_Enabled)
        UpdateRotationProcedural(system.GetRotationModule(), buffer);
    if (system.GetVelocityModule().m_Enabled)
        UpdateVelocityProcedural(system.GetVelocityModule(), settings, state, buffer);
    if (system.GetForceModule().m_Enabled)
        UpdateForceProcedural(system.GetForceModule(), settings, state, buffer);
}

// --- Pre-update (main thread).

void ParticleSystem::PreUpdate(ParticleSystem& system, const ParticleSystemSettings& settings,
                               ParticleSystemState& state, bool fixedTimeStep, float dt)
{
    Transform* transform = system.GetGameObjectPtr() ? system.GetGameObjectPtr()->GetTransform() : nullptr;
    if (transform)
    {
        // Must be read before the matrix is replaced, as the velocity is the difference of the two
        // positions.
        const Vector3f oldPosition = state.localToWorld.GetPosition();
        state.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        InvertMatrix4x4Affine(state.localToWorld, state.worldToLocal);
        state.emitterScale = transform->GetWorldScaleLossy();
        // Moving 0.1 units in 0.02 s gives a velocity of 5. A tiny dt would blow up the quotient,
        // so the last velocity is kept. Particles in local space move with the emitter and need no
        // correction.
        if (state.playing && dt > 0.0001f)
            state.emitterVelocity =
                settings.localSpace ? kVector3fZero : (state.localToWorld.GetPosition() - oldPosition) / dt;
    }
    MergeStagingParticles(system);
    Kelto::GameObject* gameObject = system.GetGameObjectPtr();
    if (ParticleSystemRenderer* renderer = gameObject ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr)
    {
        // What the bounds need of the renderer, read before the job.
        system.m_Stretch.stretched = renderer->m_RenderMode == ParticleRenderMode::Stretched;
        system.m_Stretch.velocityScale = renderer->m_VelocityScale;
        system.m_Stretch.lengthScale = renderer->m_LengthScale;
        // Meshes are turned about the axis arrays, so these must exist before particles are
        // spawned in the job.
        if (renderer->m_RenderMode == ParticleRenderMode::Mesh)
            ParticleSystemRenderer::EnableAxisOfRotationInHierarchy(system, true);
    }
    // The rotation modules need this array. Both buffers get it, because the merge passes no
    // switch for it as it does for the axis.
    if (system.GetRotationModule().m_Enabled || system.GetRotationBySpeedModule().m_Enabled)
    {
        if (!system.m_Particles.GetUsesRotationalSpeed())
            system.m_Particles.SetUsesRotationalSpeed();
        if (!system.m_StagingParticles.GetUsesRotationalSpeed())
            system.m_StagingParticles.SetUsesRotationalSpeed();
    }
    const SubEmittersModule& subEmitters = system.GetSubEmittersModule();
    if (subEmitters.m_Enabled)
    {
        const int births = CountSubEmitters(subEmitters, SubEmitterKind::Birth);
        // Birth sub-emitters need an emit accumulator each; the staging buffer gets the same
        // number, so that a merge copies matching arrays.
        if (births >= 1)
        {
            system.m_Particles.SetNumEmitAccumulators(births);
            system.m_StagingParticles.SetNumEmitAccumulators(births);
        }
    }
    const int32_t n = CacheSubEmitterData(system, state);
    if (state.queueSubEmitterCommands)
    {
        const size_t estimate = EstimateSubEmitterCommands(system, state, fixedTimeStep, dt);
        // Children times commands per child: 3 children with an estimate of 45 reserve 135, while
        // 8 with 200 would need 1600 and are capped at 1024. If the reservation fails, the
        // capacity is 0.
        const size_t capacity = std::min(size_t(std::max(n, 0)) * estimate, kMaxSubEmitterCommands);
        state.subEmitterCommands.clear();
        state.subEmitterCommandCapacity = state.subEmitterCommands.reserve(capacity) ? capacity : 0;
    }
    if (system.GetCollisionModule().m_Enabled)
        CapturePlanes(system.GetCollisionModule(), settings, state);
    if (system.GetExternalForcesModule().m_Enabled)
        CaptureWindSnapshots(settings, state);
}

// Estimates the commands one child may receive this frame, by replaying the emission over the
// sub-steps and counting every particle once per step. Deaths are ignored, so d only grows.
// Starting with 10 particles and emitting 5 in each of two steps, e is 15 + 20 = 35 and the result
// is 35 + 5 + 20 = 60.
size_t ParticleSystem::EstimateSubEmitterCommands(ParticleSystem& system, ParticleSystemState& state,
                                                  bool fixedTimeStep, float dt)
{
    const ParticleSystemSettings& settings = system.GetSettings();
    // The step runs on scaled time: estimate over the same sub-steps.
    const float scaledDt = std::max(settings.speed, 0.0f) * dt;
    const float subDt = CalculateSubStepDelta(fixedTimeStep, scaledDt);
    size_t d = system.m_Particles.GetParticleCount();
    // No whole sub-step fits into this frame's time, so the particles present are counted once.
    if (!(subDt > 0.0f) || subDt > scaledDt)
        return 5 + d;
    EmissionState emission = state.emission; // a copy: the step's counts stay untouched
    size_t e = 0;
    float t0 = state.time;
    const float start = state.time;
    for (float remaining = scaledDt; remaining >= subDt;)
    {
        remaining -= subDt;
        const float t1 = CycleTimeAfter(settings, start, scaledDt - remaining);
        // When looping, t1 - t0 turns negative at the wrap, so the sub-step itself is used.
        // Otherwise t1 is held at the duration and the last step shrinks: from 4.99 s to 5 s it is
        // 0.01 s.
        const float stepLength = settings.looping ? subDt : t1 - t0;
        if (system.GetEmissionModule().m_Enabled)
            d += size_t(std::max(CountsFor(system, emission, t0, t1, stepLength).total, 0));
        e += d;
        t0 = t1;
    }
    return e + 5 + d;
}
