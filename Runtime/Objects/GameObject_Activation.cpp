// Whether a game object is active in the hierarchy, and the activation pass
// that wakes or deactivates the components of a subtree when that changes.
#include "Runtime/Objects/GameObject.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/LoadAwakeQueue.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/Transform_Local.h"

#include "Runtime/Core/Log/Log.h"

namespace Kelto
{
bool GameObject::IsActiveInHierarchy()
{
    if (m_IsActiveCached != kActiveStateUnknown)
        return m_IsActiveCached != 0;
    bool active = m_IsActive && !IsPersistent();
    // The object's own answer is stored before the parent is asked, so a nested query for this
    // object ends at the cache. With the switch on under an inactive parent, 1 is stored first and
    // then replaced by 0.
    m_IsActiveCached = active ? 1 : 0;
    if (active)
    {
        Transform* transform = GetTransform();
        Transform* parent = transform ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject)
        {
            active = parentObject->IsActiveInHierarchy();
            m_IsActiveCached = active ? 1 : 0;
        }
    }
    return active;
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    // Under an inactive parent the switch is kept, but the pass finds 0 before and 0 after and
    // wakes nothing; the parent's own activation reaches this object later.
    m_IsActive = true;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int32_t deactivateMode)
{
    // Must be asked before the switch changes: it also fills the cache with the old state, which
    // the pass compares against.
    const bool wasActive = IsActiveInHierarchy();
    m_IsActive = false;
    if (wasActive)
        ActivateAwakeRecursively(deactivateMode);
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::SetActiveRecursively(bool active)
{
    SetIsActiveRecursively(active);
    ActivateAwakeRecursively(0);
}

void GameObject::SetIsActiveRecursively(bool active)
{
    m_IsActive = active;
    Transform* transform = GetTransform();
    if (!transform)
        return;
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
            childObject->SetIsActiveRecursively(active);
    }
}

void GameObject::RefreshActivationAfterParentChange()
{
    // An unknown state holds nothing stale; the next query computes it from the new parent.
    if (m_IsActiveCached == kActiveStateUnknown)
        return;
    ActivateAwakeRecursively(0);
}

void GameObject::ActivateAwakeRecursively(int32_t deactivateMode)
{
    // Waking waits for the whole walk: components may rely on the rest of the
    // subtree being in its new state. The queue holds instance IDs, so a
    // component destroyed meanwhile is skipped.
    LoadAwakeQueue awakeQueue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(deactivateMode, awakeQueue);
    awakeQueue.AwakeInScriptOrder(kAwakeActivated);
}

void GameObject::ActivateAwakeRecursivelyInternal(int32_t deactivateMode, LoadAwakeQueue& awakeQueue)
{
    // The flag stays set while children and components are handled, so a handler that starts
    // another pass on this object is turned back here.
    if (m_IsActivating)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = true;

    // Clearing the cache forces a fresh answer to compare with the old one: old 1 with the switch
    // now off gives state false and changed true. An unknown old state counts as changed,
    // whichever state results.
    const uint8_t old = m_IsActiveCached;
    bool changed = true;
    if (old != kActiveStateUnknown)
        m_IsActiveCached = kActiveStateUnknown;
    const bool state = IsActiveInHierarchy();
    if (old != kActiveStateUnknown)
        changed = (old != 0) != state;

    if (Transform* transform = GetTransform())
    {
        // Children come after the recomputation above because their own state is derived from this
        // object's cache. They are visited even when this object did not change.
        ForEachChildSnapshot(*transform, [deactivateMode, &awakeQueue](Transform& child) {
            if (GameObject* childObject = child.GetGameObjectPtr())
                childObject->ActivateAwakeRecursivelyInternal(deactivateMode, awakeQueue);
        });
    }

    if (changed)
    {
        ListCursor cursor(*this);
        // The index is signed because a removal moves it back: if entry 0 is removed at index 0,
        // it becomes -1 and the increment returns to 0, where the next component now stands.
        for (; cursor.index < static_cast<ptrdiff_t>(m_Component.size()); ++cursor.index)
        {
            Component* component = ResolveComponentAt(static_cast<size_t>(cursor.index));
            if (!component)
                continue;
            if (state)
            {
                component->SetGameObjectInternal(this);
                awakeQueue.Add(*component);
            }
            else
            {
                component->Deactivate(deactivateMode);
                // The handler destroyed this game object. The cursor lives on the stack and can
                // still be read, but no member may be touched, not even to reset m_IsActivating.
                if (cursor.ownerDestroyed)
                    return;
            }
        }
        // Linking happens during the walk and waking after it, so a component woken by the queue
        // can already find this object in its active list.
        if (state)
            UpdateActiveListNode();
        else
            m_ActiveGONode.Unlink();
    }
    m_IsActivating = false;
}
} // namespace Kelto
