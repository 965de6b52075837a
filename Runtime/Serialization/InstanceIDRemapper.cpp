/*
 * Translates between stored objects and instance IDs in both directions. The preallocated range is
 * tried first and answered by arithmetic; other keys go through two maps that mirror each other,
 * so each binding is added to or removed from both together.
 */
#include "Runtime/Serialization/InstanceIDRemapper.h"

#include "Runtime/Core/Log/Log.h"

#include <climits>

int32_t InstanceIDRemapper::KeyToInstanceID(const SerializedObjectKey& key)
{
    if (key.pathIndex == -1)
        return 0;
    // Computed in 64 bits because doubling a large local ID overflows 32. With a range of 100 to
    // 200, local ID 50 gives 200, while 51 would give 202 and is bound through the map instead.
    if (m_RangePathIndex != -1 && key.pathIndex == m_RangePathIndex && key.localID >= 0 &&
        int64_t(m_RangeFirst) + 2 * int64_t(key.localID) <= m_RangeLast)
        return m_RangeFirst + 2 * key.localID;
    const auto it = m_KeyToID.find(key);
    if (it != m_KeyToID.end())
        return it->second;
    if (m_NextID > INT_MAX - 2)
    {
        // Never wrap into negative (runtime) IDs.
        ErrorString("Out of persistent instance IDs");
        return 0;
    }
    m_NextID += 2;
    m_KeyToID.emplace(key, m_NextID);
    m_IDToKey.emplace(m_NextID, key);
    return m_NextID;
}

bool InstanceIDRemapper::InstanceIDToKey(int32_t instanceID, SerializedObjectKey& key) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        key = {m_RangePathIndex, (instanceID - m_RangeFirst) / 2};
        return true;
    }
    const auto it = m_IDToKey.find(instanceID);
    if (it == m_IDToKey.end())
    {
        key = {-1, 0};
        return false;
    }
    key = it->second;
    return true;
}

void InstanceIDRemapper::RemoveInstanceID(int32_t instanceID)
{
    const auto it = m_IDToKey.find(instanceID);
    if (it == m_IDToKey.end())
        return;
    m_KeyToID.erase(it->second);
    m_IDToKey.erase(it);
}

void InstanceIDRemapper::SetPreallocatedRange(int32_t first, int32_t last, int32_t pathIndex)
{
    m_RangeFirst = first;
    m_RangeLast = last;
    m_RangePathIndex = pathIndex;
}

bool InstanceIDRemapper::IsInPreallocatedRange(int32_t instanceID) const
{
    // The path test matters while no range is set: the default bounds 0 to 0 would otherwise claim
    // ID 0.
    return m_RangePathIndex != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast;
}
