/*
 * Keeps a component's place in the per-frame managers in step with one condition: it is enabled
 * and its game object is active in the hierarchy. Loading and SetEnabled both end in
 * UpdateEnabledState, which compares that condition with m_IsInManagers and acts only on a
 * difference. Deactivate unregisters without consulting the condition.
 */
#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ObjectTransferFlags.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(Behaviour)

Behaviour::Behaviour(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

Behaviour::~Behaviour() = default;

void Behaviour::InitializeClass() { CreateBehaviourManagers(); }

void Behaviour::CleanupClass() { DestroyBehaviourManagers(); }

void Behaviour::AwakeAfterLoad(AwakeMode mode)
{
    Component::AwakeAfterLoad(mode);
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    UpdateEnabledState(gameObject && gameObject->IsActiveInHierarchy());
}

void Behaviour::Deactivate(int32_t)
{
    // m_Enabled is left alone, so a later UpdateEnabledState(true) registers an enabled behaviour
    // again.
    if (!m_IsInManagers)
        return;
    m_IsInManagers = false;
    RemoveFromManager();
}

void Behaviour::Update() {}
void Behaviour::FixedUpdate() {}
void Behaviour::LateUpdate() {}

void Behaviour::SetEnabled(bool enabled)
{
    // Compares truth values, not bytes: a loaded m_Enabled of 2 counts as enabled, and
    // SetEnabled(true) leaves it at 2.
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    UpdateEnabledState(gameObject && gameObject->IsActiveInHierarchy());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool belongs = active && GetEnabled();
    if (belongs && !m_IsInManagers)
    {
        m_IsInManagers = true;
        AddToManager();
    }
    else if (!belongs && m_IsInManagers)
    {
        m_IsInManagers = false;
        RemoveFromManager();
    }
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaCheckBox | kMetaHidden);
    // The switch is a single byte; aligning here keeps the fields a subclass transfers next on a
    // boundary.
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Behaviour)
