/*
 * Keeps the global list of systems that the frame update walks. Each system holds its own slot in
 * m_LiveIndex, -1 when unlisted, so listing twice does nothing and removal needs no search.
 * Removal moves the last entry into the freed slot, so list order is not stable and a walk that
 * removes must look at the same slot again.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Objects/GameObject.h"

namespace
{
DynamicArray<ParticleSystem*> s_LiveParticleSystems(kMemParticles);
} // namespace

DynamicArray<ParticleSystem*>& GetLiveParticleSystems()
{
    return s_LiveParticleSystems;
}

KELTO_IMPLEMENT_OBJECT(ParticleSystem)

ParticleSystem::ParticleSystem(MemLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_Settings(std::make_unique<ParticleSystemSettings>()),
      m_State(std::make_unique<ParticleSystemState>()), m_VelocityModule(std::make_unique<VelocityModule>()),
      m_ForceModule(std::make_unique<ForceModule>()), m_LimitVelocityModule(std::make_unique<LimitVelocityModule>())
{
}

ParticleSystem::~ParticleSystem()
{
    // A destroyed system must never stay in the list the frame update walks.
    RemoveFromLiveList();
}

void ParticleSystem::AddToLiveList()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    AppendToLiveList();
}

void ParticleSystem::AppendToLiveList()
{
    if (m_LiveIndex >= 0)
        return;
    DynamicArray<ParticleSystem*>& list = s_LiveParticleSystems;
    // Room is secured first: when it cannot be had, the system stays unlisted with index -1.
    if (list.size() == list.capacity() && !list.reserve(list.capacity() != 0 ? list.capacity() * 2 : 1))
        return;
    m_LiveIndex = int32_t(list.size());
    list.push_back(this);
}

void ParticleSystem::RemoveFromLiveList()
{
    if (m_LiveIndex < 0)
        return;
    DynamicArray<ParticleSystem*>& list = s_LiveParticleSystems;
    const size_t index = size_t(m_LiveIndex);
    m_LiveIndex = -1;
    ParticleSystem* last = list.back();
    list[index] = last;
    // With A, B, C listed, removing A puts C in slot 0 with index 0; a last entry that removes
    // itself must keep -1.
    if (last != this)
        last->m_LiveIndex = int32_t(index);
    list.pop_back();
}
