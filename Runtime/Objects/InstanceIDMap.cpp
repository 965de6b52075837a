#include "Runtime/Objects/InstanceIDMap.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
// The dependency sizes the table for an expected element count at half load:
// just under half the bucket count gives exactly kInitialBucketCount buckets.
constexpr size_t kExpectedElementsForInitialBuckets = InstanceIDMap::kInitialBucketCount / 2 - 1;
} // namespace

InstanceIDMap::InstanceIDMap() : m_Map(kExpectedElementsForInitialBuckets)
{
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

bool InstanceIDMap::Insert(Object* object)
{
    const int32_t instanceID = object->GetInstanceID();
    if (instanceID == 0 || instanceID == kEmptyKey || instanceID == kDeletedKey)
    {
        ErrorString(FormatString("Instance ID %d cannot be entered in the instance-ID map", instanceID));
        return false;
    }
    return m_Map.insert(Map::value_type(instanceID, object)).second;
}

void InstanceIDMap::Erase(int32_t instanceID)
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return;
    m_Map.erase(instanceID);
}
