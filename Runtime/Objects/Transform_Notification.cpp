// Delivery of transform changes down the hierarchy.
#include "Runtime/Objects/Transform.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform_Local.h"

void Transform::SendTransformChanged(uint32_t mask)
{
    const uint32_t pending = m_PendingChangeMask;
    const uint32_t combined = pending | mask;
    // A transform with changes of its own did not change only through an ancestor.
    const uint32_t own = pending != 0 ? (combined & ~kChangedByAncestor) : combined;
    const uint32_t childMask = combined | kChangedByAncestor | kPositionChanged;

    // Cleared before any handler runs, so that a change made by a handler
    // starts a delivery of its own.
    m_PendingChangeMask = 0;
    m_CacheValid = false;

    if (m_SendChangeMessage || (own & kParentChanged))
    {
        if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        {
            const int32_t instanceID = GetInstanceID();
            if (m_SendChangeMessage)
            {
                MessageData data = MessageData::Int(static_cast<int32_t>(own));
                gameObject->SendMessageAny(kOnTransformChanged, data);
            }
            if (own & (kParentChanged | kSiblingOrderChanged))
            {
                gameObject->RefreshActivationAfterParentChange();
                MessageData none;
                gameObject->SendMessageAny(kOnTransformParentChanged, none);
            }
            // A handler may have destroyed this transform.
            if (!IsStillAlive(this, instanceID))
                return;
        }
    }

    ForEachChildSnapshot(*this, [childMask](Transform& child) { child.SendTransformChanged(childMask); });
}

void Transform::InvalidateCachedMatrices()
{
    // No handler runs here: the child list cannot change under the walk.
    m_CacheValid = false;
    for (int32_t i = 0; i < GetChildCount(); ++i)
    {
        if (Transform* child = GetChild(i))
            child->InvalidateCachedMatrices();
    }
}

void Transform::SendPendingChanges()
{
    if (m_PendingChangeMask != 0)
    {
        SendTransformChanged(m_PendingChangeMask);
        return;
    }
    ForEachChildSnapshot(*this, [](Transform& child) { child.SendPendingChanges(); });
}

void Transform::SendBeforeTransformParentChanged()
{
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
    {
        const int32_t instanceID = GetInstanceID();
        MessageData none;
        gameObject->SendMessageAny(kOnBeforeTransformParentChanged, none);
        if (!IsStillAlive(this, instanceID))
            return;
    }
    ForEachChildSnapshot(*this, [](Transform& child) { child.SendBeforeTransformParentChanged(); });
}

void Transform::BroadcastMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
    {
        const int32_t instanceID = GetInstanceID();
        gameObject->SendMessageAny(message, data);
        if (!IsStillAlive(this, instanceID))
            return;
    }
    ForEachChildSnapshot(*this, [&message, &data](Transform& child) { child.BroadcastMessageToHierarchy(message, data); });
}
