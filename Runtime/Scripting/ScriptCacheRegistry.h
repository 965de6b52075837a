#pragma once
// ScriptCacheRegistry: the scripting manager's table of shared script caches,
// one per class key. It is looked up by the key's hash and the key text is
// compared as well, so two classes whose keys hash alike get caches of their
// own. The registry owns one reference of every cache it holds.
//
// Thread: any; one mutex guards the table (script assets may be built on the
// loading thread).

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class ScriptAssetCache;

class ScriptCacheRegistry
{
public:
    ScriptCacheRegistry() = default;
    // Frees the caches no holder has; a cache still held stays alive,
    // unregistered, and its registry reference becomes the one reference an
    // unregistered cache keeps for nobody (freed with its last holder).
    ~ScriptCacheRegistry();
    ScriptCacheRegistry(const ScriptCacheRegistry&) = delete;
    ScriptCacheRegistry& operator=(const ScriptCacheRegistry&) = delete;

    // The cache registered under key (hash and text); null when none.
    ScriptAssetCache* Find(uint32_t keyHash, const std::string& key) const;
    // Find, adding a reference for the caller under the registry's lock, so
    // that another thread's last Release cannot free the cache in between.
    ScriptAssetCache* FindRetained(uint32_t keyHash, const std::string& key);
    // Stores cache under its key when no cache has that key yet (taking over
    // the cache's initial reference) and answers the cache now registered.
    ScriptAssetCache* Register(ScriptAssetCache* cache);
    // Called after a holder released cache: when only the registry's
    // reference is left, erases the entry and frees the cache.
    void DropIfUnused(ScriptAssetCache* cache);
    size_t GetCount() const;

private:
    ScriptAssetCache* FindLocked(uint32_t keyHash, const std::string& key) const;

    mutable std::mutex m_Mutex;
    std::unordered_multimap<uint32_t, ScriptAssetCache*> m_Caches;
};
