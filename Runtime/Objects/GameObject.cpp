/*
 * Implements the game object as an ordered list of class ID and component reference pairs, plus a
 * name, layer, tag and a node in one of two active lists. Lookups and messages filter on the
 * stored class ID first and resolve a component only when it matches. Adding or removing a
 * component refreshes the combined message mask. Loops that call into components register a
 * cursor, so the list may shrink, or the object be destroyed, while they run.
 */
#include "Runtime/Objects/GameObject.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"

#include <utility>

namespace Kelto
{
namespace
{
// Null before InitializeClass and after CleanupClass; game objects then stay out of any active
// list.
ActiveGameObjectLists* s_ActiveLists = nullptr;
GameObject::ConflictingClassesFunction s_ConflictingClasses = nullptr;
} // namespace

KELTO_IMPLEMENT_OBJECT(GameObject)

GameObject::GameObject(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
    m_ActiveGONode.owner = this;
}

GameObject::~GameObject()
{
    // These cursors belong to loops still running further up the stack. The flag makes them return
    // without touching this object's members.
    for (ListCursor* cursor = m_Cursors; cursor; cursor = cursor->next)
        cursor->ownerDestroyed = true;
    // The node is part of this object, so leaving it linked would give the list a pointer to freed
    // memory.
    m_ActiveGONode.Unlink();
    m_Name.Release();
}

void GameObject::InitializeClass()
{
    if (!s_ActiveLists)
        s_ActiveLists = KELTO_NEW(ActiveGameObjectLists, kMemBaseObject)();
}

void GameObject::CleanupClass()
{
    KELTO_DELETE(s_ActiveLists, kMemBaseObject);
    s_ActiveLists = nullptr;
    CleanupMessageHandlers();
}

ActiveGameObjectLists* GameObject::GetActiveGameObjectLists() { return s_ActiveLists; }

void GameObject::SetConflictingClassesFunction(ConflictingClassesFunction function)
{
    s_ConflictingClasses = function;
}

// The mode is ignored: the message mask and list membership are worked out afresh from the current
// components, activity and tag.
void GameObject::AwakeAfterLoad(AwakeMode)
{
    UpdateSupportedMessages();
    UpdateActiveListNode();
}

void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name) { m_Name.Assign(name ? name : "", GetMemoryLabel()); }

// Resolves each component to pass the flags on; AddComponentInternal gives later additions the
// same flags.
void GameObject::SetHideFlags(int32_t flags)
{
    Object::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = ResolveComponentAt(i))
            component->SetHideFlags(flags);
    }
}

Component* GameObject::ResolveComponentAt(size_t index)
{
    LazyPPtr<Component>& reference = m_Component[index].component;
    if (reference.IsResolved())
        return reference.Resolve();
    const int32_t instanceID = reference.GetInstanceID();
    Component* component = static_cast<Component*>(DereferenceInstanceID(instanceID, ClassID::Component));
    // The list may have changed during the dereference, leaving the reference above dangling. The
    // entry is therefore looked up again by index, and the result is cached only if it still holds
    // the same instance ID and is unresolved.
    if (index < m_Component.size() && m_Component[index].component.GetInstanceID() == instanceID &&
        !m_Component[index].component.IsResolved())
        m_Component[index].component.Set(component);
    return component;
}

int32_t GameObject::GetComponentClassIDAtIndex(int32_t index) const
{
    // Checked while still signed: -1 cast to size_t would become a huge index.
    if (index < 0 || index >= GetComponentCount())
        return -1;
    return m_Component[static_cast<size_t>(index)].classID;
}

Component* GameObject::GetComponentPtrAtIndex(int32_t index)
{
    if (index < 0 || index >= GetComponentCount())
        return nullptr;
    return ResolveComponentAt(static_cast<size_t>(index));
}

int32_t GameObject::GetComponentIndex(const Component* component)
{
    if (!component)
        return -1;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component.RefersTo(component))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// An entry that matches but cannot be resolved does not end the search; a later one of the same
// class may still be returned.
Component* GameObject::QueryComponentExactClass(int32_t classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].classID != classID)
            continue;
        if (Component* component = ResolveComponentAt(i))
            return component;
    }
    return nullptr;
}

Component* GameObject::QueryComponentDerivedFrom(int32_t classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (!IsDerivedFrom(m_Component[i].classID, classID))
            continue;
        if (Component* component = ResolveComponentAt(i))
            return component;
    }
    return nullptr;
}

Transform* GameObject::GetTransform()
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (!IsTransformClassID(m_Component[i].classID))
            continue;
        // The entry's class ID came from a file: trust only the object's own class.
        Component* component = ResolveComponentAt(i);
        if (component && IsTransformClassID(component->GetClassID()))
            return static_cast<Transform*>(component);
    }
    return nullptr;
}

// Counts by stored class ID without resolving, so an entry whose component cannot be resolved
// still counts, although QueryComponentDerivedFrom would skip it.
int32_t GameObject::CountDerivedComponents(int32_t classID)
{
    int32_t count = 0;
    for (const ComponentPair& entry : m_Component)
    {
        if (IsDerivedFrom(entry.classID, classID))
            ++count;
    }
    return count;
}

// The result is the first conflicting entry in component order, whatever the order of the conflict
// list. An installed function replaces the built-in lookup entirely.
Component* GameObject::FindConflictingComponent(int32_t classID)
{
    std::vector<int32_t> conflicting;
    if (s_ConflictingClasses)
        s_ConflictingClasses(classID, conflicting);
    else
        conflicting = GetConflictingComponentClasses(classID);
    for (size_t i = 0; i < m_Component.size() && !conflicting.empty(); ++i)
    {
        for (int32_t other : conflicting)
        {
            if (IsDerivedFrom(m_Component[i].classID, other))
            {
                if (Component* component = ResolveComponentAt(i))
                    return component;
            }
        }
    }
    return nullptr;
}

void GameObject::AddComponentInternal(Component& component)
{
    ComponentPair& entry = m_Component.emplace_back();
    entry.classID = component.GetClassID();
    // Last use of the entry reference: the calls below may add components, and growth of the
    // vector would invalidate it.
    entry.component.Set(&component);
    component.SetHideFlags(GetHideFlags());
    // The owner is set before the awake call so that the component can already reach its game
    // object there.
    component.SetGameObjectInternal(this);
    component.AwakeAfterLoad(IsActiveInHierarchy() ? kAwakeActivated : kAwakePlain);
    MessageData data = MessageData::ForObject(&component, ClassID::Component);
    // The new component is already in the list, so it receives this message too if its class
    // listens for it.
    SendMessageAny(kOnDidAddComponent, data);
    UpdateSupportedMessages();
}

void GameObject::RemoveComponentAtIndex(int32_t index)
{
    if (index < 0 || index >= GetComponentCount())
        return;
    // Resolved before the entry is erased, since the pointer is needed afterwards to clear the
    // owner. The component is only detached here, not destroyed.
    Component* component = ResolveComponentAt(static_cast<size_t>(index));
    EraseComponentEntry(static_cast<size_t>(index));
    if (component)
        component->SetGameObjectInternal(nullptr);
    UpdateSupportedMessages();
}

// Unlike AddComponentInternal this copies no hide flags, wakes nothing, sends no message and
// leaves the message mask as it was; the mask includes the component after the next
// UpdateSupportedMessages, for example from AwakeAfterLoad.
void GameObject::AttachComponentSilently(Component& component)
{
    ComponentPair& entry = m_Component.emplace_back();
    entry.classID = component.GetClassID();
    entry.component.Set(&component);
    component.SetGameObjectInternal(this);
}

void GameObject::EraseComponentEntry(size_t index)
{
    if (index >= m_Component.size())
        return;
    m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(index));
    for (ListCursor* cursor = m_Cursors; cursor; cursor = cursor->next)
    {
        // Keeps running loops on course. With a cursor at 3, erasing entry 1 moves it to 2, and
        // the loop's increment reaches 3, the former entry 4. Erasing entry 0 under a cursor at 0
        // gives -1, which is why the index is signed.
        if (static_cast<ptrdiff_t>(index) <= cursor->index)
            --cursor->index;
    }
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandlerTable* table = GetMessageHandlerTable();
    if (!table || message.messageIndex < 0)
        return;
    ListCursor cursor(*this);
    // The size is read again on each step, so components appended by a handler also get the
    // message.
    for (; cursor.index < static_cast<ptrdiff_t>(m_Component.size()); ++cursor.index)
    {
        const size_t index = static_cast<size_t>(cursor.index);
        const int32_t classID = m_Component[index].classID;
        // The bit test comes first: a component that does not listen stays unloaded.
        if (!table->HasMessageCallback(classID, message.messageIndex))
            continue;
        if (Component* component = ResolveComponentAt(index))
        {
            table->HandleMessage(component, classID, message.messageIndex, data);
            // The handler may have destroyed this game object. The cursor lives on the stack and
            // can still be read, but no member can.
            if (cursor.ownerDestroyed)
                return;
        }
    }
}

// The class-level bit only says that a callback exists; the component is then asked itself, and
// the first yes ends the search.
bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandlerTable* table = GetMessageHandlerTable();
    if (!table || message.messageIndex < 0)
        return false;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t classID = m_Component[i].classID;
        if (!table->HasMessageCallback(classID, message.messageIndex))
            continue;
        Component* component = ResolveComponentAt(i);
        if (component && table->WillHandleMessage(component, classID, message.messageIndex))
            return true;
    }
    return false;
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    // During destruction the mask stays 0 and components are not told of the change.
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = ResolveComponentAt(i))
            mask |= component->GetSupportedMessages();
    }
    m_SupportedMessages = mask;
    // Components hear only of a real change: going from 0x1 to 0x5 notifies all of them, while
    // adding another component that supports 0x4 leaves 0x5 and notifies none.
    if (mask == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = ResolveComponentAt(i))
            component->SupportedMessagesDidChange(mask);
    }
}

void GameObject::SetLayer(int32_t layer)
{
    // A rejected layer keeps the old value and sends no message.
    if (layer < 0 || layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = static_cast<uint32_t>(layer);
    MessageData none;
    // Sent after the store so that handlers read the new layer, and sent even when the value is
    // unchanged.
    SendMessageAny(kOnLayersChanged, none);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // Changing between zero and non-zero moves the node to the other list. An unlinked object only
    // stores the tag; its list is chosen when it is next linked.
    if (m_ActiveGONode.IsLinked())
        UpdateActiveListNode();
}

void GameObject::WillDestroyGameObject()
{
    // Set before any component is called, so that removals during teardown do not rebuild the
    // message mask.
    m_IsDestroying = true;
    ListCursor cursor(*this);
    for (; cursor.index < static_cast<ptrdiff_t>(m_Component.size()); ++cursor.index)
    {
        if (Component* component = ResolveComponentAt(static_cast<size_t>(cursor.index)))
        {
            component->WillDestroyComponent();
            if (cursor.ownerDestroyed)
                return;
        }
    }
}

void GameObject::UpdateActiveListNode()
{
    // Unlinking first keeps the node out of two lists at once and is all that an inactive object
    // needs. Relinking puts the node at the back, even in the same list.
    m_ActiveGONode.Unlink();
    if (!s_ActiveLists || !IsActiveInHierarchy())
        return;
    (m_Tag != 0 ? s_ActiveLists->tagged : s_ActiveLists->untagged).PushBack(m_ActiveGONode);
}
} // namespace Kelto
