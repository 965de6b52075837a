#include "Runtime/Core/Utilities/InitCleanup.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>

bool InitCleanupRegistry::Register(InitCleanupCallback init, InitCleanupCallback cleanup, int order)
{
    if (m_Count >= kMaxEntries)
    {
        ErrorString("Too many initialise and clean-up registrations; increase InitCleanupRegistry::kMaxEntries");
        return false;
    }
    m_Entries[m_Count++] = Entry{order, init, cleanup};
    return true;
}

void InitCleanupRegistry::RunInitCallbacks()
{
    if (m_Count == 0)
        return;
    // Stable, so equal orders keep registration order: nothing may rely on it,
    // but it makes runs reproducible.
    std::stable_sort(m_Entries, m_Entries + m_Count,
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (int i = 0; i < m_Count; ++i) // count is re-read: callbacks may register more
    {
        if (m_Entries[i].init)
            m_Entries[i].init();
    }
}

void InitCleanupRegistry::RunCleanupCallbacks()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup)
            m_Entries[i].cleanup();
    }
}

InitCleanupRegistry& GetInitCleanupRegistry()
{
    static InitCleanupRegistry registry;
    return registry;
}
