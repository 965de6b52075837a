#pragma once
// The process-wide map from instance ID to object: an open-addressing sparsehash
// dense_hash_map with empty key -1 and deleted key -2, 131072 buckets at start,
// the dependency's own growth and shrink rule (grow past half full, shrink
// below a fifth after erasures, never below 32 buckets) and Robert Jenkins'
// 32-bit integer hash. Memory label "BaseObject".
//
// This header pulls in sparsehash: include it only where the map itself is
// needed (iteration, hot lookups). Object::FindByInstanceID is the light way.
//
// Threads: every change happens under the object registry lock; main-thread
// lookups read without it (Object.h).

#include "Runtime/Objects/LabelledAllocator.h"
#include "Runtime/Objects/ObjectsFwd.h"

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>
#include <utility>

struct InstanceIDHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t h = static_cast<uint32_t>(key);
        h = (h + 0x7ED55D16u) + (h << 12);
        h = (h ^ 0xC761C23Cu) ^ (h >> 19);
        h = (h + 0x165667B1u) + (h << 5);
        h = (h + 0xD3A2646Cu) ^ (h << 9);
        h = (h + 0xFD7046C5u) + (h << 3);
        h = (h ^ 0xB55A4F09u) ^ (h >> 16);
        return h;
    }
};

class InstanceIDMap
{
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr size_t kInitialBucketCount = 131072;

    using Map = google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                       LabelledAllocator<std::pair<const int32_t, Object*>, kMemBaseObject>>;

    InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // Enters (object's ID, object). An ID already present keeps its first
    // object (returns false); the reserved keys and 0 are refused with an error.
    bool Insert(Object* object);
    void Erase(int32_t instanceID);
    Object* Find(int32_t instanceID) const
    {
        const Map::const_iterator it = m_Map.find(instanceID);
        return it != m_Map.end() ? it->second : nullptr;
    }

    size_t Size() const { return m_Map.size(); }
    size_t BucketCount() const { return m_Map.bucket_count(); }

    // Visits every entry in bucket order: function(instanceID, object). The
    // map must not change during the walk.
    template<class Function>
    void ForEach(Function&& function) const
    {
        for (const auto& entry : m_Map)
            function(entry.first, entry.second);
    }

private:
    Map m_Map;
};

// The process-wide map; null before ObjectStaticInitialize and after
// ObjectStaticCleanup.
InstanceIDMap* GetInstanceIDMap();
