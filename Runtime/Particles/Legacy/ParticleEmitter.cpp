/*
 * Runs emission for the legacy particles: each frame it walks the linked emitters, turns a rate
 * and a carried fraction into a whole number of new particles, grows the array and lets the
 * concrete class fill the new slots. UpdateEmitter fills the shared update context first, then
 * emits, then hands array and context to the animator and the collider, so particles born in a
 * frame already take part in its later steps. List membership follows the game object's active
 * state. The emitters share one rate generator, so the values an emitter draws depend on the draws
 * made before it.
 */
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

#include "Runtime/Particles/Legacy/LegacyParticles_Local.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Math/Rotations.h"

#include <algorithm>
#include <cstring>

KELTO_IMPLEMENT_OBJECT(ParticleEmitter)

namespace
{
ParticleRandom s_EmitterRandom(5);

// Being a function-local static, the list is constructed on first use, whatever order the globals
// of different source files are initialised in.
IntrusiveList<ParticleEmitter>& EmitterList()
{
    static IntrusiveList<ParticleEmitter> list;
    return list;
}

void UpdateAllEmittersService() { ParticleEmitter::UpdateAllEmitters(); }
} // namespace

ParticleEmitter::ParticleEmitter(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

// The list node is embedded in the emitter, so it has to leave the list before its memory goes;
// otherwise the next walk would follow a dangling node.
ParticleEmitter::~ParticleEmitter()
{
    m_ListNode.Unlink();
}

void ParticleEmitter::InitializeClass()
{
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Register(&ParticleEmitter::ReseedRandom);
    // The services are read as a whole, changed in one field and written back, which keeps the
    // entries set by others.
    PlayerServices services = GetPlayerServices();
    services.updateLegacyParticleEmitters = &UpdateAllEmittersService;
    SetPlayerServices(services);
}

void ParticleEmitter::CleanupClass()
{
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Unregister(&ParticleEmitter::ReseedRandom);
    PlayerServices services = GetPlayerServices();
    // The slot is cleared if it still holds this file's function; a replacement installed since
    // InitializeClass stays in place.
    if (services.updateLegacyParticleEmitters == &UpdateAllEmittersService)
    {
        services.updateLegacyParticleEmitters = nullptr;
        SetPlayerServices(services);
    }
}

void ParticleEmitter::ReseedRandom() { s_EmitterRandom.SetSeed(5); }
ParticleRandom& ParticleEmitter::GetEmitterRandom() { return s_EmitterRandom; }

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
    transfer.Transfer(m_Emit, "m_Emit", kMetaParticleSetting);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", kMetaParticleSetting);
    transfer.Transfer(m_MaxSize, "maxSize", kMetaParticleSetting);
    transfer.Transfer(m_MinEnergy, "minEnergy", kMetaParticleSetting);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", kMetaParticleSetting);
    transfer.Transfer(m_MinEmission, "minEmission", kMetaParticleSetting);
    transfer.Transfer(m_MaxEmission, "maxEmission", kMetaParticleSetting);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", kMetaParticleSetting);
    transfer.Transfer(m_LocalVelocity, "localVelocity", kMetaParticleSetting);
    transfer.Transfer(m_RndVelocity, "rndVelocity", kMetaParticleSetting);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity", kMetaParticleSetting);
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", kMetaParticleSetting);
    transfer.Transfer(m_RndRotation, "rndRotation", kMetaParticleSetting);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

Transform* ParticleEmitter::GetEmitterTransform() const
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

// Resetting the positions keeps the placement of the loaded object from counting as motion. A
// one-shot has to start empty, because EmitForTimeStep fires its burst when the array holds no
// particles.
void ParticleEmitter::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && gameObject->IsActiveInHierarchy())
        ResetEmitterPositions();
    if (m_OneShot)
        ClearParticles();
    RelinkByActiveState();
}

void ParticleEmitter::Deactivate(int32_t deactivateMode)
{
    Super::Deactivate(deactivateMode);
    m_UpdateContext.wasEmitting = false;
    UpdateListMembership(false);
}

void ParticleEmitter::RelinkByActiveState()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    UpdateListMembership(gameObject && gameObject->IsActiveInHierarchy());
}

// A call that changes nothing leaves the emitter at its place in the update order. One that is
// unlinked and linked again goes to the front and is therefore updated last.
void ParticleEmitter::UpdateListMembership(bool linked)
{
    if (linked == m_ListNode.IsLinked())
        return;
    if (linked)
        EmitterList().PushFront(m_ListNode);
    else
        m_ListNode.Unlink();
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    RelinkByActiveState();
    // Movement made while emission was off must not show up as emitter velocity in the first step
    // after it is turned on.
    if (emit)
        ResetEmitterPositions();
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    RelinkByActiveState();
}

void ParticleEmitter::ResetEmitterPositions()
{
    Transform* transform = GetEmitterTransform();
    m_EmitterPosition = m_UseWorldSpace && transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::UpdateAllEmitters()
{
    TimeManager* time = GetTimeManager();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    // The negated comparison also returns for a NaN delta, and a missing time manager counts as a
    // delta of 0.
    if (!(dt >= 0.0001f))
        return;
    // Oldest first: emitters are linked at the front. The next node is read
    // before the update, which may unlink the current emitter.
    IntrusiveList<ParticleEmitter>& list = EmitterList();
    ListNode<ParticleEmitter>* node = list.End()->previous;
    while (node != list.End())
    {
        ListNode<ParticleEmitter>* next = node->previous;
        node->owner->UpdateEmitter(dt);
        node = next;
    }
}

void ParticleEmitter::UpdateEmitter(float dt)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActiveInHierarchy() || !m_Enabled)
        return;
    ParticleUpdateContext& context = m_UpdateContext;
    context.maxSize = m_MaxSize;
    context.maxParticleSize = m_MaxSize;
    context.maxEnergy = std::clamp(m_MaxEnergy, 0.0f, 1e20f);
    context.worldSpace = m_UseWorldSpace;
    // The flag is raised here but not lowered when emission stops; Deactivate clears it.
    if (m_Emit)
        context.wasEmitting = true;
    context.emit = m_Emit;

    ParticleAnimator* animator = gameObject->QueryComponent<ParticleAnimator>();
    if (m_Emit)
    {
        // A spent one-shot whose object is about to be destroyed is not refilled.
        const bool spent = animator && m_OneShot && m_Particles.empty() && animator->IsAutodestructDue(context);
        if (!spent)
            EmitForTimeStep(dt);
    }
    if (animator)
        animator->UpdateAnimator(m_Particles, context, dt);
    if (WorldParticleCollider* collider = gameObject->QueryComponent<WorldParticleCollider>())
        collider->UpdateParticles(m_Particles, context, dt);
    // The renderer is not given the array. It is queued last and later finds this emitter through
    // the game object, reading the particles as the steps above left them.
    if (ParticleRenderer* renderer = gameObject->QueryComponent<ParticleRenderer>())
        renderer->QueueForSceneUpdate();
}

void ParticleEmitter::EmitForTimeStep(float dt)
{
    uint32_t goal;
    if (m_OneShot)
        goal = m_MaxEmission > float(kMaxLegacyParticles) ? kMaxLegacyParticles
                                                           : TruncateCount(m_MaxEmission + 0.5f, kMaxLegacyParticles);
    else
    {
        // Rate times longest life estimates how many particles are alive at once, rounded up: 2.5
        // gives 3. The default 50 * 3 = 150 gives 151, because the sum with 0.99999994 rounds to
        // 151 in float.
        const float product = m_MaxEmission * m_MaxEnergy;
        goal = product > float(kMaxLegacyParticles) ? kMaxLegacyParticles + 1
                                                    : TruncateCount(product + 0.99999994f, kMaxLegacyParticles + 1);
    }
    if (goal > m_Particles.capacity())
        m_Particles.reserve(goal);

    // The rate is requested even when a one-shot has nothing to emit; moving this into a branch
    // would shift the random sequence for later emitters.
    const float rate = std::min(float(goal), RandomBetween(s_EmitterRandom, m_MinEmission, m_MaxEmission));
    uint32_t count;
    // For a one-shot the drawn value is the size of the whole burst, rounded to nearest, not a
    // rate per second. It fires again once the array is empty.
    if (m_OneShot)
        count = m_Particles.empty() ? TruncateCount(rate + 0.5f, kMaxLegacyParticles) : 0;
    else
    {
        // A negative sum emits nothing and stays owed, as a saturating
        // conversion leaves it.
        const float amount = rate * dt + m_EmissionAccumulator;
        // The fraction is carried to the next step: rate 50 and dt 0.05 give 2.5, so two particles
        // now and 0.5 owed; the next step reaches 3.0 and emits three.
        count = TruncateCount(amount, 0xFFFFFFFFu);
        m_EmissionAccumulator = amount - float(count);
    }
    // Particles that do not fit the capacity are dropped rather than owed, since the accumulator
    // has already been reduced by them.
    count = std::min<uint32_t>(count, uint32_t(m_Particles.capacity() - m_Particles.size()));

    // The positions advance even when nothing is emitted, so their difference covers one step and
    // matches the factor 1 / dt below.
    if (m_UseWorldSpace)
    {
        m_PreviousEmitterPosition = m_EmitterPosition;
        Transform* transform = GetEmitterTransform();
        m_EmitterPosition = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    }
    else
        m_EmitterPosition = m_PreviousEmitterPosition = Vector3f(0, 0, 0);

    if (count >= 1)
        Emit(count, dt > 0.00001f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::Emit(uint32_t count, float velocityFactor)
{
    if (count == 0)
        return;
    // Before the first emission the previous position can still be the initial origin; without
    // this reset the distance from there would be added to the start velocity.
    if (m_FirstEmission)
    {
        ResetEmitterPositions();
        m_FirstEmission = false;
    }
    // Counted wide: a sum past 2^32 fills the array instead of wrapping to a
    // smaller size.
    const size_t old = m_Particles.size();
    const size_t newSize = size_t(std::min<uint64_t>(uint64_t(old) + count, kMaxLegacyParticles));
    if (newSize <= old)
        return;
    const size_t added = newSize - old;
    // Growth at least doubles the array, so a run of small emissions does not reallocate every
    // time: 100 held and 10 added reserve 200. If the reservation fails, nothing is emitted.
    if (newSize > m_Particles.capacity() && !m_Particles.reserve(old + std::max(old, added)))
        return;
    m_Particles.resize_uninitialized(newSize);
    // The resize leaves the new slots uninitialised, so they are cleared to give fields that
    // InitNewParticles does not set a defined value.
    std::memset(static_cast<void*>(m_Particles.data() + old), 0, added * sizeof(Particle));

    Vector3f velocity;
    Matrix3x3f rotation;
    ComputeEmitVelocity(velocityFactor, velocity, rotation);
    InitNewParticles(m_Particles, velocity, rotation, old);
}

void ParticleEmitter::ScriptEmit(int32_t count)
{
    ResetEmitterPositions();
    if (count > 0)
        Emit(uint32_t(count), 0.0f);
}

// In world space the emitter's motion is added: 0.5 units in a step of 0.02 s is 25 per second,
// and the default scale 0.05 leaves 1.25. In local space the particles move with the emitter, so
// there is no such term, and the world velocity is rotated into the emitter's frame instead.
void ParticleEmitter::ComputeEmitVelocity(float velocityFactor, Vector3f& velocity, Matrix3x3f& rotation)
{
    Transform* transform = GetEmitterTransform();
    const Quaternionf worldRotation = transform ? transform->GetRotation() : kQuaternionfIdentity;
    if (m_UseWorldSpace)
    {
        if (transform)
            m_EmitterPosition = transform->GetPosition();
        QuaternionToMatrix3x3(worldRotation, rotation);
        velocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                   (m_EmitterPosition - m_PreviousEmitterPosition) * velocityFactor * m_EmitterVelocityScale;
    }
    else
    {
        rotation.SetIdentity();
        velocity = m_LocalVelocity + RotateVectorByQuat(Inverse(worldRotation), m_WorldVelocity);
    }
}

void ParticleEmitter::InitParticleEnergy(ParticleRandom& random, Particle& particle, float dt) const
{
    const float energy = std::clamp(RandomBetween(random, m_MinEnergy, m_MaxEnergy), 0.0f, 1e20f);
    particle.startEnergy = energy;
    // Energy starts above startEnergy, a head start for a particle that is aged in the frame of
    // its birth. The ratio of the two can therefore exceed 1, which WriteUVs clamps.
    particle.energy = energy + dt + 0.001f;
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ParticleEmitter)
