/*
 * Replays queued changes into the element set and hands out the single shared registry.
 */
#include "Runtime/Text/GUIElementRegistry.h"

void GUIElementRegistry::ApplyPendingChanges()
{
    // Order matters: adding ID 5 and then removing it leaves 5 out.
    for (const auto& [add, instanceID] : m_Pending)
    {
        if (add)
            m_Elements.insert(instanceID);
        else
            m_Elements.erase(instanceID);
    }
    m_Pending.clear();
}

void GUIElementRegistry::Clear()
{
    m_Elements.clear();
    m_Pending.clear();
}

GUIElementRegistry& GetGUIElementRegistry()
{
    static GUIElementRegistry s_Registry;
    return s_Registry;
}
