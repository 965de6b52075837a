/*
 * Keeps a map from a pointer-sized key to the size, owner and call site of a block, and takes one
 * process-wide mutex before touching it. The first registration creates the map and nothing here
 * destroys it, so lookups, removals and the count treat a missing map as an empty registry.
 */
#include "Runtime/Core/Memory/ExternalAllocations.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/StlAllocator.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace
{
using Key = uintptr_t;
using Record = std::pair<const Key, ExternalAllocation>;
using RecordMap = std::map<Key, ExternalAllocation, std::less<Key>, StlAllocator<Record, kMemMemoryProfiler>>;

RecordMap* s_Records = nullptr;

// Built on first use: registrations may come from static initialisers.
Mutex& RegistryMutex()
{
    static Mutex mutex;
    return mutex;
}
} // namespace

void RegisterExternalAllocation(const void* key, size_t size, const void* owner, const char* file, int line)
{
    // The text is built under the lock, because it reads the stored record, but logged after the
    // inner scope ends, so the mutex is not held while logging.
    std::string duplicate;
    {
        Mutex_AutoLock lock(RegistryMutex());
        if (!s_Records)
            s_Records = KELTO_NEW(RecordMap, kMemMemoryProfiler)();
        // If the map itself cannot be allocated, the registration is dropped without a message.
        if (!s_Records)
            return;
        const Key at = reinterpret_cast<Key>(key);
        auto found = s_Records->find(at);
        if (found == s_Records->end())
        {
            // A null file is stored as an empty string, so the %s of a later duplicate message
            // never receives null.
            s_Records->emplace(at, ExternalAllocation{size, owner ? owner : key, file ? file : "", line});
            return;
        }
        const ExternalAllocation& first = found->second;
        duplicate = FormatString("allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                                 key, first.file, first.line, static_cast<int>(first.size), file ? file : "", line,
                                 static_cast<int>(size));
    }
    ErrorString(duplicate);
}

void UnregisterExternalAllocation(const void* key, const char*, int)
{
    if (!key)
        return;
    Mutex_AutoLock lock(RegistryMutex());
    if (s_Records)
        s_Records->erase(reinterpret_cast<Key>(key));
}

bool FindExternalAllocation(const void* key, ExternalAllocation* out)
{
    Mutex_AutoLock lock(RegistryMutex());
    if (!s_Records)
        return false;
    auto found = s_Records->find(reinterpret_cast<Key>(key));
    if (found == s_Records->end())
        return false;
    if (out)
        *out = found->second;
    return true;
}

size_t GetExternalAllocationCount()
{
    Mutex_AutoLock lock(RegistryMutex());
    return s_Records ? s_Records->size() : 0;
}
