#pragma once
// InstanceIDRemapper: the two-way binding between persistent objects, known
// by (path index, local ID), and the instance IDs handed out for them. IDs are
// positive even numbers: next ID + 2 each time. A preallocated range binds a
// whole level file at once without map entries: while it is set, an ID in
// [first, last] stands for (range path index, (ID - first) / 2).
//
// Thread: owned by the persistent manager and used under its main mutex.

#include <cstdint>
#include <map>

// An object stored in a file; path index -1 means no file.
struct SerializedObjectKey
{
    int32_t pathIndex = -1;
    int32_t localID = 0;

    friend bool operator<(const SerializedObjectKey& a, const SerializedObjectKey& b)
    {
        return a.pathIndex != b.pathIndex ? a.pathIndex < b.pathIndex : a.localID < b.localID;
    }
    friend bool operator==(const SerializedObjectKey& a, const SerializedObjectKey& b) = default;
};

class InstanceIDRemapper
{
public:
    // Path index -1 gives 0. A key of the range gives first + 2 x local ID;
    // a bound key its ID; any other key is bound to a new ID.
    int32_t KeyToInstanceID(const SerializedObjectKey& key);
    // False (key (-1, 0)) for an ID that is neither bound nor in the range.
    bool InstanceIDToKey(int32_t instanceID, SerializedObjectKey& key) const;
    // Unbinds the ID and its key; nothing for an unbound ID.
    void RemoveInstanceID(int32_t instanceID);

    // Sets the range (pathIndex -1 clears it).
    void SetPreallocatedRange(int32_t first, int32_t last, int32_t pathIndex);
    bool IsInPreallocatedRange(int32_t instanceID) const;
    int32_t GetRangeFirst() const { return m_RangeFirst; }
    int32_t GetRangeLast() const { return m_RangeLast; }

    int32_t GetNextID() const { return m_NextID; }
    void SetNextID(int32_t nextID) { m_NextID = nextID; }

private:
    std::map<SerializedObjectKey, int32_t> m_KeyToID;
    std::map<int32_t, SerializedObjectKey> m_IDToKey;
    int32_t m_NextID = 0;
    int32_t m_RangeFirst = 0;
    int32_t m_RangeLast = 0;
    int32_t m_RangePathIndex = -1;
};
