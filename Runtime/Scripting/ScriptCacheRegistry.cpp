#include "Runtime/Scripting/ScriptCacheRegistry.h"

#include "Runtime/Scripting/ScriptAssetCache.h"

#include <vector>

ScriptCacheRegistry::~ScriptCacheRegistry()
{
    std::vector<ScriptAssetCache*> caches;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& entry : m_Caches)
        {
            entry.second->m_Registry = nullptr;
            caches.push_back(entry.second);
        }
        m_Caches.clear();
    }
    // A held cache is now as one never registered: its last holder's
    // Release frees it when the one reference for nobody is all that is left.
    for (ScriptAssetCache* cache : caches)
    {
        if (cache->m_RefCount.load() == 1)
            delete cache;
    }
}

ScriptAssetCache* ScriptCacheRegistry::FindLocked(uint32_t keyHash, const std::string& key) const
{
    // Keys whose hashes collide share a bucket; the text tells them apart.
    const auto range = m_Caches.equal_range(keyHash);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second->GetKey() == key)
            return it->second;
    }
    return nullptr;
}

ScriptAssetCache* ScriptCacheRegistry::Find(uint32_t keyHash, const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return FindLocked(keyHash, key);
}

ScriptAssetCache* ScriptCacheRegistry::FindRetained(uint32_t keyHash, const std::string& key)
{
    // DropIfUnused reads the count under this lock, so a cache retained here
    // is never erased and freed by a Release racing with the lookup.
    std::lock_guard<std::mutex> lock(m_Mutex);
    ScriptAssetCache* cache = FindLocked(keyHash, key);
    if (cache)
        cache->m_RefCount.fetch_add(1);
    return cache;
}

ScriptAssetCache* ScriptCacheRegistry::Register(ScriptAssetCache* cache)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (ScriptAssetCache* registered = FindLocked(cache->GetKeyHash(), cache->GetKey()))
        return registered;
    m_Caches.emplace(cache->GetKeyHash(), cache);
    cache->m_Registry = this;
    return cache;
}

void ScriptCacheRegistry::DropIfUnused(ScriptAssetCache* cache)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (cache->GetRefCount() >= 2)
            return;
        const auto range = m_Caches.equal_range(cache->GetKeyHash());
        for (auto it = range.first; it != range.second; ++it)
        {
            if (it->second == cache)
            {
                m_Caches.erase(it);
                break;
            }
        }
        cache->m_Registry = nullptr;
    }
    // The registry's reference was the last one.
    delete cache;
}

size_t ScriptCacheRegistry::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Caches.size();
}
