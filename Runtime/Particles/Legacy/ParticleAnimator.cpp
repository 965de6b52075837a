/*
 * Advances an emitter's particles by one time step and keeps their bounds and largest reachable
 * size in the shared context. UpdateAnimator is the entry: with particles present it resets the
 * bounds, lets Simulate age, remove, colour and move them, then derives the size; with none left
 * it decides whether the game object is to be destroyed. All animators draw from one generator, so
 * the random forces depend on the order in which they are updated.
 */
#include "Runtime/Particles/Legacy/ParticleAnimator.h"

#include "Runtime/Particles/Legacy/LegacyParticles_Local.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/DestroyObjectDelayed.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(ParticleAnimator)

namespace
{
ParticleRandom s_AnimatorRandom(2);

// Delayed calls with a negative delay are due at the next processing.
constexpr float kNextDelayedCallRun = -100.0f;

float ClampDamping(float value) { return std::clamp(value, 0.0f, 1.0f); }
} // namespace

ParticleAnimator::ParticleAnimator(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
ParticleAnimator::~ParticleAnimator() = default;

void ParticleAnimator::InitializeClass()
{
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Register(&ParticleAnimator::ReseedRandom);
}

void ParticleAnimator::CleanupClass()
{
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Unregister(&ParticleAnimator::ReseedRandom);
}

void ParticleAnimator::ReseedRandom() { s_AnimatorRandom.SetSeed(2); }
ParticleRandom& ParticleAnimator::GetAnimatorRandom() { return s_AnimatorRandom; }

void ParticleAnimator::SetDamping(float value) { m_Damping = ClampDamping(value); }

// 0 is off, 1 is on with no particles seen yet, 2 is on after some were seen. Switching on again
// leaves a 2 alone, so reading a stored true does not forget them.
void ParticleAnimator::SetAutodestruct(bool value)
{
    if (!value)
        m_AutodestructState = 0;
    else if (m_AutodestructState == 0)
        m_AutodestructState = 1;
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Every pass keeps the damping in range, so no stored value escapes it.
    m_Damping = ClampDamping(m_Damping);
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    transfer.Transfer(m_ColorAnimation[0], "colorAnimation[0]", kMetaParticleSetting);
    transfer.Transfer(m_ColorAnimation[1], "colorAnimation[1]", kMetaParticleSetting);
    transfer.Transfer(m_ColorAnimation[2], "colorAnimation[2]", kMetaParticleSetting);
    transfer.Transfer(m_ColorAnimation[3], "colorAnimation[3]", kMetaParticleSetting);
    transfer.Transfer(m_ColorAnimation[4], "colorAnimation[4]", kMetaParticleSetting);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", kMetaParticleSetting);
    transfer.Transfer(m_RndForce, "rndForce", kMetaParticleSetting);
    transfer.Transfer(m_Force, "force", kMetaParticleSetting);
    transfer.Transfer(m_Damping, "damping", kMetaParticleSetting);
    // The clamp above ran before this read, so the value just read needs its own.
    m_Damping = ClampDamping(m_Damping);
    transfer.Transfer(m_StopSimulation, "stopSimulation", kMetaHidden);
    bool autodestruct = m_AutodestructState != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (TransferFunction::IsReading())
        SetAutodestruct(autodestruct);
}

bool ParticleAnimator::IsAutodestructDue(const ParticleUpdateContext& context) const
{
    if (m_AutodestructState == 0 || !GetIsPlaying())
        return false;
    // In state 1 an emitter that has yet to emit is spared; it is due only once emission was on
    // and is now off.
    return m_AutodestructState == 2 || (context.wasEmitting && !context.emit);
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, ParticleUpdateContext& context, float dt)
{
    if (particles.empty())
    {
        if (IsAutodestructDue(context))
            DestroyObjectDelayed(GetGameObjectPtr(), kNextDelayedCallRun);
        return;
    }
    if (m_AutodestructState == 1)
        m_AutodestructState = 2;
    // Comes after the state change, so a stopped system still counts as having had particles; its
    // bounds stay as they were.
    if (m_StopSimulation)
        return;
    context.ResetBounds();
    Simulate(particles, context, dt);
    // With growth 0.1, a maxSize of 2 and a maxEnergy of 3 the result is 2 * 1.1^3 = 2.662; with
    // negative growth maxSize itself is the limit.
    context.maxParticleSize =
        m_SizeGrow < 0.0f ? context.maxSize : context.maxSize * std::pow(1.0f + m_SizeGrow, context.maxEnergy);
}

// Goes from keys[0] at birth to keys[4] at death. With energy 5 of 8, t is 2.5, k is 2 and w is
// 128, halfway from keys[2] to keys[1].
Color32 ParticleAnimator::AnimatedColor(const Color32 keys[5], float energy, float startEnergy)
{
    const float t = std::min(4.0f * energy / startEnergy, 3.99999f);
    // t is below 4 here, and at least 0 for a living particle.
    const int k = std::clamp(int(t), 0, 3);
    const uint32_t w = uint32_t(std::clamp(int((t - float(k)) * 255.0f + 0.5f), 0, 255));
    const uint32_t c0 = keys[4 - k].AsUInt32();
    const uint32_t c1 = keys[3 - k].AsUInt32();
    // Two channels are blended per word, each with eight spare bits above it. The second pair's
    // difference is taken eight bits lower, so multiplying by w brings it back into place without
    // a shift.
    constexpr uint32_t kM1 = 0x00FF00FFu, kM2 = 0xFF00FF00u;
    const uint32_t laneOne = ((c0 & kM1) + ((w * ((c1 & kM1) - (c0 & kM1))) >> 8)) & kM1;
    const uint32_t laneTwo = ((c0 & kM2) + w * (((c1 >> 8) & kM1) - ((c0 >> 8) & kM1))) & kM2;
    const uint32_t packed = laneOne | laneTwo;
    return Color32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
}

void ParticleAnimator::Simulate(ParticleArray& particles, ParticleUpdateContext& context, float dt)
{
    const Vector3f forceStep = m_Force * dt;
    const Vector3f randomStep = m_RndForce * dt;
    Vector3f axis;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    // The axis must be in the space the velocities are in, so the one given in the other space is
    // turned first.
    if (context.worldSpace)
        axis = m_WorldRotationAxis + (transform ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis);
    else
        axis = m_LocalRotationAxis +
               (transform ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis);
    const Vector3f axisStep = axis * dt;
    // Powers of dt make damping and growth independent of the frame rate: two steps of 0.01 s
    // multiply to the same as one of 0.02 s.
    const float dampingFactor = std::pow(m_Damping, dt);
    const float growFactor = std::pow(1.0f + m_SizeGrow, dt);
    ParticleRandom& random = s_AnimatorRandom;

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& p = particles[i];
        p.energy -= dt;
        if (p.energy <= 0.0f)
        {
            // i stays put, since the last particle now sits here and has not been aged yet; a
            // removed one takes no draws.
            RemoveParticleSwapBack(particles, i);
            continue;
        }
        if (m_DoesAnimateColor)
            p.color = AnimatedColor(m_ColorAnimation, p.energy, p.startEnergy);
        const float rx = random.GetFloat();
        const float ry = random.GetFloat();
        const float rz = random.GetFloat();
        p.velocity = p.velocity * dampingFactor + forceStep +
                     Vector3f(randomStep.x * (1.0f - rx) - randomStep.x * rx, randomStep.y * (1.0f - ry) - randomStep.y * ry,
                              randomStep.z * (1.0f - rz) - randomStep.z * rz);
        // Turns the velocity already damped and pushed, and the move below uses the result;
        // reordering changes the paths.
        p.velocity += Cross(axisStep, p.velocity);
        p.position += p.velocity * dt;
        p.size *= growFactor;
        context.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ParticleAnimator)
