#pragma once
// The registry of enabled GUI elements, by instance ID. Enabling and
// disabling only queue a change; the changes are applied, in order, at the
// start of each GUI layer render (and only there), so hit tests see the
// registry as of the last render. Elements are resolved on every use: a
// destroyed one resolves to null and is skipped.
//
// Main thread only.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class GUIElementRegistry
{
public:
    void QueueChange(bool add, int32_t instanceID) { m_Pending.emplace_back(add, instanceID); }
    void ApplyPendingChanges();
    // Ascending instance IDs.
    const std::set<int32_t>& GetElements() const { return m_Elements; }
    void Clear();

private:
    std::set<int32_t> m_Elements;
    std::vector<std::pair<bool, int32_t>> m_Pending;
};

GUIElementRegistry& GetGUIElementRegistry();
