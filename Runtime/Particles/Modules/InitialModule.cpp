/*
 * Gives new particles their start state and begins a step with gravity. InitParticles fills slots
 * that already exist and EmitPending appends its own, but both draw from the module's generator in
 * the same order. The velocity they write is only a direction until ApplyStartSpeed scales it.
 * ApplyGravityAndClear also zeroes the animated velocity and rotational speed, so it has to run
 * before anything that adds to them in the step.
 */
#include "Runtime/Particles/Modules/InitialModule.h"

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <algorithm>

namespace
{
float NormalizedSystemTime(const ParticleSystemSettings& settings, float time)
{
    // A system without a duration samples its start curves at 0.
    return settings.duration > 0.0f ? time / settings.duration : 0.0f;
}

struct StartValues
{
    uint32_t color;
    float size;
    float lifetime;
    float rotation;
};

// One draw serves all the start values: its float blends the curves, its
// byte the colours.
StartValues DrawStartValues(InitialModule& module, float s)
{
    // Sharing the word ties the values together: with random ranges, a particle high in its size
    // range is equally high in its lifetime range.
    const uint32_t word = module.m_Random.Get();
    const float f = ParticleRandom::ToFloat(word);
    const uint32_t w = ParticleRandom::ToByte(word);
    StartValues values;
    values.color = Evaluate(module.m_StartColor, s, w);
    values.size = Evaluate(module.m_StartSize, s, f);
    values.lifetime = Evaluate(module.m_StartLifetime, s, f);
    values.rotation = Evaluate(module.m_StartRotation, s, f);
    return values;
}

// lifetime is the time left and values.lifetime the full span; the gap between them is the age the
// particle starts with. With 4 left of 5, its normalized age is 0.2 at once.
void WriteParticle(InitialModule& module, ParticleBuffer& buffer, size_t i, const Matrix4x4f& matrix,
                   const StartValues& values, float lifetime)
{
    buffer.position[i] = matrix.GetPosition();
    buffer.velocity[i] = matrix.GetAxis(2);
    buffer.animatedVelocity[i] = kVector3fZero;
    buffer.lifetime[i] = lifetime;
    buffer.startLifetime[i] = std::max(values.lifetime, 0.0f);
    buffer.size[i] = std::max(values.size, 0.0f);
    buffer.rotation[i] = values.rotation;
    if (buffer.GetUsesRotationalSpeed())
        buffer.rotationalSpeed[i] = 0.0f;
    buffer.color[i] = Color32::FromUInt32(values.color);
    // The particle's second draw, after the one for its start values. Later blends are derived
    // from this seed plus a constant per use, so adding or moving a draw changes the particles
    // that follow.
    buffer.randomSeed[i] = module.m_Random.Get();
    if (buffer.GetUsesAxisOfRotation())
        buffer.axisOfRotation[i] = Vector3f(0, 0, 1);
    for (int a = 0; a < buffer.GetNumEmitAccumulators(); ++a)
        buffer.emitAccumulator[a][i] = 0.0f;
}
} // namespace

InitialModule::InitialModule() : m_GravityModifier(0.0f), m_InheritVelocity(0.0f), m_MaxNumParticles(1000)
{
    m_StartLifetime.SetConstant(5.0f);
    m_StartSpeed.SetConstant(5.0f);
    m_StartSize.SetConstant(1.0f);
    m_StartRotation.SetConstant(0.0f);
}

Vector3f GetGravity(const InitialModule& module, const ParticleSystemState& state,
                    const ParticleSystemSettings& settings)
{
    IPhysics* physics = GetPhysicsModule();
    // Without a physics module particles simply do not fall.
    if (!physics)
        return kVector3fZero;
    Vector3f gravity = physics->GetGravity() * module.m_GravityModifier;
    // Gravity comes in world space, while a local-space system keeps its velocities in its own
    // space.
    if (settings.localSpace)
        gravity = state.worldToLocal.MultiplyVector3(gravity);
    return gravity;
}

void ApplyGravityAndClear(const InitialModule& module, const ParticleSystemSettings& settings,
                          const ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    const Vector3f g = GetGravity(module, state, settings) * dt;
    // Skips the loop when the step would change velocity by less than about 0.0001, the root of
    // this limit.
    if (SqrMagnitude(g) >= 9.999999e-9f)
    {
        for (size_t i = first; i < end; ++i)
            buffer.velocity[i] += g;
    }
    // Runs even when gravity is skipped, so that what is added to these arrays lasts for one step
    // only.
    std::fill(buffer.animatedVelocity.begin() + first, buffer.animatedVelocity.begin() + end, kVector3fZero);
    if (buffer.GetUsesRotationalSpeed())
        std::fill(buffer.rotationalSpeed.begin() + first, buffer.rotationalSpeed.begin() + end, 0.0f);
}

void InitParticles(InitialModule& module, const ParticleSystemSettings& settings, ParticleBuffer& buffer,
                   const Matrix4x4f& emissionMatrix, size_t first, float emissionTime)
{
    // One time serves the whole batch: start curves follow the system's cycle, not the age of a
    // particle.
    const float s = NormalizedSystemTime(settings, emissionTime);
    for (size_t i = first; i < buffer.GetParticleCount(); ++i)
    {
        const StartValues values = DrawStartValues(module, s);
        WriteParticle(module, buffer, i, emissionMatrix, values, std::max(values.lifetime, 0.0f));
    }
}

void EmitPending(InitialModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                 ParticleBuffer& buffer, const PendingEmission& pending)
{
    const float s = NormalizedSystemTime(settings, pending.time);
    // In local space the emitter is the origin, so particles start there unrotated.
    const Matrix4x4f matrix = settings.localSpace ? Matrix4x4f::Identity() : state.localToWorld;
    for (int32_t i = 0; i < pending.count; ++i)
    {
        const StartValues values = DrawStartValues(module, s);
        float remaining = std::max(values.lifetime, 0.0f) - pending.age;
        // The first rateCount particles are spread back in time, each one spacing older than the
        // one before; the rest share pending.age. With lifetime 1, age 0.125, spacing 0.25 and
        // accumulator 0.5, particle 2 has 1 - 0.125 - 2.5 * 0.25 = 0.25 left.
        if (i < pending.rateCount)
            remaining -= (float(i) + pending.emitAccumulator) * pending.spacing;
        // It would have died already. Its start values are drawn all the same, but no seed is, as
        // WriteParticle does not run.
        if (remaining < 0.0f)
            continue;
        const size_t index = buffer.GetParticleCount();
        // When the buffer cannot grow, the rest of the batch is dropped and the particles already
        // written stay.
        if (!buffer.Resize(index + 1))
            return;
        WriteParticle(module, buffer, index, matrix, values, remaining);
    }
}

void ApplyStartSpeed(InitialModule& module, const ParticleSystemSettings& settings, ParticleBuffer& buffer,
                     size_t first, float emissionTime, const Vector3f& emitterVelocity)
{
    const float s = NormalizedSystemTime(settings, emissionTime);
    const Vector3f inherited = emitterVelocity * module.m_InheritVelocity;
    for (size_t i = first; i < buffer.GetParticleCount(); ++i)
    {
        // A separate constant keeps the speed blend apart from the draw that set size and
        // lifetime.
        const float r = ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomStartSpeed);
        // Speed scales the direction first and the inherited part is added unscaled: direction (0,
        // 0, 1), speed 5 and inherited (1, 0, 0) give (1, 0, 5). A second call would scale the
        // result again, so first must skip particles already done.
        buffer.velocity[i] = buffer.velocity[i] * Evaluate(module.m_StartSpeed, s, r) + inherited;
    }
}
