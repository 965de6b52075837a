/*
 * Finds assets by lower-cased path in a multimap and loads their recorded dependencies before
 * handing them out. InitializeClass puts the free functions here into the script service table;
 * they look the manager up on each call and return nothing while it is absent. Load and LoadAll
 * differ in how they walk the container, but both dereference an entry, preload its dependencies
 * and then test the type. Dependency look-ups are binary searches, so the records must be sorted
 * again after each change.
 */
#include "Runtime/Player/ResourceManager.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Managers/ScriptResourceServices.h"
#include "Runtime/Player/UnloadUnusedAssets.h"

#include "Runtime/Serialization/PreloadManagerOperation.h"
#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <unordered_set>

namespace
{
Object* LoadResourceForScripts(const std::string& path, const AssetTypeQuery& type)
{
    const ResourceManager* manager = GetResourceManagerPtr();
    return manager ? manager->Load(path, type) : nullptr;
}

void LoadAllResourcesForScripts(const std::string& folder, const AssetTypeQuery& type, std::vector<Object*>& out)
{
    if (const ResourceManager* manager = GetResourceManagerPtr())
        manager->LoadAll(folder, type, out);
}

void UnloadUnusedAssetsForScripts() { UnloadUnusedAssets(true); }

void QueuePreloadOperationForScripts(PreloadManagerOperation& operation)
{
    if (PreloadQueue* queue = GetPreloadManager())
    {
        queue->AddToQueue(operation);
        return;
    }
    // Without a queue both halves run here, in the order load then integrate, so the operation has
    // been carried out when the call returns.
    operation.Perform();
    operation.IntegrateMainThread();
}

// Sorting and searching must share this order, or the binary search in FindDependencies would miss
// records.
bool DependencyBefore(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
} // namespace

KELTO_IMPLEMENT_OBJECT(ResourceManager)

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerFromContext(ManagerContext::kResourceManager));
}

ResourceManager::ResourceManager(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ResourceManager::~ResourceManager() = default;

void ResourceManager::InitializeClass()
{
    ScriptResourceServices services;
    services.loadResource = &LoadResourceForScripts;
    services.loadAllResources = &LoadAllResourcesForScripts;
    services.getBuiltinResource = &GetBuiltinResource;
    services.unloadUnusedAssets = &UnloadUnusedAssetsForScripts;
    services.queuePreloadOperation = &QueuePreloadOperationForScripts;
    SetScriptResourceServices(services);
}

// A default-constructed table replaces the whole set, so no pointer to the functions above stays
// behind.
void ResourceManager::CleanupClass() { SetScriptResourceServices(ScriptResourceServices()); }

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Instance IDs are known only once the references are read, so the stored order cannot be
    // relied on. Writing leaves the records untouched.
    if constexpr (TransferFunction::IsReading())
        SortDependentAssets();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ResourceManager)

void ResourceManager::SortDependentAssets()
{
    // Records of the same asset keep their relative order, and FindDependencies returns the first
    // of them.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &DependencyBefore);
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

const ResourceManager_Dependency* ResourceManager::FindDependencies(int32_t instanceID) const
{
    ResourceManager_Dependency key;
    // Only the instance ID matters to the comparison, so the key's dependency list stays empty.
    key.m_Object = PPtr<Object>(instanceID);
    const auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, &DependencyBefore);
    // The search gives the first record whose ID is not smaller, which may belong to another
    // asset: with records 10 and 30, looking for 20 lands on 30 and must return null.
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*it;
}

void ResourceManager::PreloadDependencies(int32_t instanceID) const
{
    std::unordered_set<int32_t> visited;
    // Depth first in stored order, with an explicit stack of (record, next
    // dependency): a long chain in the data cannot exhaust the call stack.
    std::vector<std::pair<const ResourceManager_Dependency*, size_t>> stack;
    // Marking the ID before its dependencies are walked ends cycles: with A needing B and B
    // needing A, the second visit to A returns at once. Assets without a record are never pushed.
    auto visit = [&](int32_t id) {
        if (visited.count(id))
            return;
        if (const ResourceManager_Dependency* record = FindDependencies(id))
        {
            visited.insert(id);
            stack.emplace_back(record, 0);
        }
    };
    visit(instanceID);
    while (!stack.empty())
    {
        auto& [record, next] = stack.back();
        if (next == record->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The position advances before visit, because visit may grow the stack and invalidate both
        // record and next. The dependency itself lies in the manager's records, not in the stack,
        // so it stays valid.
        const PPtr<Object>& dependency = record->m_Dependencies[next++];
        dependency.Dereference();
        visit(dependency.GetInstanceID());
    }
}

void ResourceManager::CollectResources(const std::string& path, const AssetTypeQuery& type,
                                       std::vector<Object*>& out, bool stopAtFirst) const
{
    const Range range = GetPathRange(path);
    for (auto it = range.first; it != range.second; ++it)
    {
        Object* asset = it->second.Dereference();
        if (!asset)
            continue;
        // Dependencies are loaded before the type test, so an entry of another type still has its
        // dependencies loaded.
        PreloadDependencies(asset->GetInstanceID());
        Object* found = type.IsObjectOfType(*asset) ? asset : type.GetComponentOfType(*asset);
        if (!found)
            continue;
        out.push_back(found);
        if (stopAtFirst)
            return;
    }
}

Object* ResourceManager::Load(const std::string& path, const AssetTypeQuery& type) const
{
    std::vector<Object*> found;
    CollectResources(path, type, found, true);
    return found.empty() ? nullptr : found.front();
}

void ResourceManager::LoadAll(const std::string& folder, const AssetTypeQuery& type, std::vector<Object*>& out) const
{
    std::string prefix = ToLower(folder);
    // Trailing slashes go, so "Guns/" and "guns" select the same entries, and "/" selects
    // everything.
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    // Keys sharing a prefix are adjacent, so the walk can stop at the first key without it. A
    // sibling is skipped rather than ending the walk, because "a-b" sorts between "a" and "a/b".
    for (auto it = m_Container.lower_bound(prefix); it != m_Container.end(); ++it)
    {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0)
            break;
        // "a" covers "a" and "a/b", not "ab".
        if (!prefix.empty() && key.size() > prefix.size() && key[prefix.size()] != '/')
            continue;
        Object* asset = it->second.Dereference();
        if (!asset)
            continue;
        PreloadDependencies(asset->GetInstanceID());
        if (type.IsObjectOfType(*asset))
            out.push_back(asset);
        else if (Object* component = type.GetComponentOfType(*asset))
            out.push_back(component);
    }
}

void ResourceManager::AddResource(const std::string& path, PPtr<Object> asset) { m_Container.emplace(ToLower(path), asset); }

void ResourceManager::AddDependencies(PPtr<Object> asset, std::vector<PPtr<Object>> dependencies)
{
    ResourceManager_Dependency record;
    record.m_Object = asset;
    record.m_Dependencies = std::move(dependencies);
    m_DependentAssets.push_back(std::move(record));
    // This push may move the records, so pointers from FindDependencies do not outlive it.
    SortDependentAssets();
}
