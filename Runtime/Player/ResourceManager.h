#pragma once
// ResourceManager: the global manager (class 147, context slot 12) with the
// build's resources container - resource paths (stored lower-case) to assets,
// equal paths kept in stored order - and, per container asset, the assets to
// load with it. Scripts load resources by path and type through it.
//
// Stored: "m_Container" (map of path to reference), "m_DependentAssets"
// (records of asset and dependencies; sorted by the asset's instance ID once
// read, so each look-up is a binary search). Nothing changes it after loading.
//
// Thread: main thread (look-ups dereference references, which may load).

#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AssetTypeQuery;

struct ResourceManager_Dependency
{
    static constexpr const char* kTypeName = "ResourceManager_Dependency";

    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(ResourceManager, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    using Container = std::multimap<std::string, PPtr<Object>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemLabel label, ObjectCreationMode mode);
    ~ResourceManager() override;

    bool IgnoreInDependencyScan() const override { return true; }

    // The scripts' resource services (ScriptResourceServices.h) are ours
    // while the class is initialised.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The entries whose key equals the path lower-cased (ASCII A-Z only);
    // keys are matched as stored, so a key with capitals is never found.
    Range GetPathRange(const std::string& path) const;
    // Loads every dependency reachable from the asset's record, each record
    // expanded once (cycles end); a dependency that cannot be loaded is
    // skipped, its own record still expanded.
    void PreloadDependencies(int32_t instanceID) const;

    // Walks the path's entries in order: each asset that resolves has its
    // dependencies preloaded, then contributes itself when it is of the type,
    // else its component of the type when it is a game object with one. With
    // stopAtFirst the walk ends at the first contribution.
    void CollectResources(const std::string& path, const AssetTypeQuery& type, std::vector<Object*>& out,
                          bool stopAtFirst) const;
    // The first resource of that path and type, or null.
    Object* Load(const std::string& path, const AssetTypeQuery& type) const;
    // Every resource at or below a folder path ("" is every resource), in key
    // order, of the type.
    void LoadAll(const std::string& folder, const AssetTypeQuery& type, std::vector<Object*>& out) const;

    // For builders and tests: adds an entry after those of the same path, and
    // a dependency record (the records are sorted again).
    void AddResource(const std::string& path, PPtr<Object> asset);
    void AddDependencies(PPtr<Object> asset, std::vector<PPtr<Object>> dependencies);

    const Container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependentAssets();
    const ResourceManager_Dependency* FindDependencies(int32_t instanceID) const;

    std::vector<ResourceManager_Dependency> m_DependentAssets;
    Container m_Container;
};

// The manager of context slot 12; null while none is loaded.
ResourceManager* GetResourceManagerPtr();
