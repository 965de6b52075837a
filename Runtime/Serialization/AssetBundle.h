#pragma once
// AssetBundle: the serialized index of a downloadable content package. Its
// container maps asset paths (stored lower-case) to assets, each with the
// slice of the preload table that must be loaded before it; scripts load an
// asset by path and type. The compatibility records are kept as read and not
// checked against anything.
//
// Thread: main thread (lookups dereference references, which may load).

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AssetTypeQuery;

// An asset of the container and its slice [preloadIndex, preloadIndex +
// preloadSize) of the preload table.
struct AssetInfo
{
    static constexpr const char* kTypeName = "AssetInfo";

    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

struct AssetBundleScriptInfo
{
    static constexpr const char* kTypeName = "AssetBundleScriptInfo";
    static constexpr bool kMightContainPPtr = false;

    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

class AssetBundle : public NamedObject
{
    KELTO_DECLARE_OBJECT(AssetBundle, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Equal paths keep their insertion (and stored) order.
    using Container = std::multimap<std::string, AssetInfo>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    // Hide flags 4, runtime compatibility 1, everything else empty.
    AssetBundle(MemLabel label, ObjectCreationMode mode);
    ~AssetBundle() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool IgnoreInDependencyScan() const override { return true; }

    // The entries whose key equals the path lower-cased (ASCII A-Z only);
    // keys are compared exactly, so a key stored with capitals is never found.
    Range GetPathRange(const std::string& path) const;
    // Walks the range in order. An entry whose asset resolves (loading it
    // when needed) contributes the asset when it is of the type, and the
    // asset's component of the type when the asset is a game object that has
    // one; each contribution first loads the entry's preload slice. With
    // stopAtFirst the walk ends at the first contribution.
    void CollectAssets(const Range& range, const AssetTypeQuery& type, std::vector<Object*>& out,
                       bool stopAtFirst) const;
    // The first asset of that path and type, or null.
    Object* Load(const std::string& path, const AssetTypeQuery& type) const;

    // Loads the objects of m_PreloadTable[preloadIndex, preloadIndex +
    // preloadSize); indices outside the table are skipped.
    void PreloadSlice(const AssetInfo& info) const;

    uint32_t m_RuntimeCompatibility = 1;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t>> m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
};
