/*
 * Turns a path and a type query into loaded objects. Load takes the run of container entries for
 * the path and walks it, resolving each asset and asking the query about it. On a match the
 * entry's slice of the preload table is dereferenced before the object is handed out. Transfer
 * fills the table and the container that these lookups read, so for a bundle read from data it has
 * to run first.
 */
#include "Runtime/Serialization/AssetBundle.h"

#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ConversionHelpers.h"

#include <algorithm>

namespace
{
constexpr int32_t kHideFlagsOfAssetBundle = 4;
constexpr int32_t kAssetBundleVersion = 3;
} // namespace

AssetBundle::AssetBundle(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(kHideFlagsOfAssetBundle);
}

AssetBundle::~AssetBundle() = default;

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAssetBundleVersion);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& path) const
{
    // With no matching key equal_range gives two equal iterators, so callers need no separate
    // not-found case.
    return m_Container.equal_range(ToLower(path));
}

void AssetBundle::PreloadSlice(const AssetInfo& info) const
{
    // The part of the slice inside the table; index and size come from
    // outside data (64 bits: their sum cannot overflow).
    const int64_t first = std::max<int64_t>(info.preloadIndex, 0);
    // With index 3, size 4 and a table of 5, end is min(7, 5) = 5 and entries 3 and 4 are loaded.
    // A negative size puts end below first, and nothing is loaded.
    const int64_t end = std::min<int64_t>(int64_t(info.preloadIndex) + info.preloadSize,
                                          static_cast<int64_t>(m_PreloadTable.size()));
    for (int64_t index = first; index < end; ++index)
        m_PreloadTable[static_cast<size_t>(index)].Dereference();
}

void AssetBundle::CollectAssets(const Range& range, const AssetTypeQuery& type, std::vector<Object*>& out,
                                bool stopAtFirst) const
{
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetInfo& info = it->second;
        Object* asset = info.asset.Dereference();
        if (!asset)
            continue;
        if (type.IsObjectOfType(*asset))
        {
            PreloadSlice(info);
            out.push_back(asset);
            if (stopAtFirst)
                return;
        }
        // Not an else: without stopAtFirst one entry can add both the asset and its component, and
        // its slice is then walked twice.
        if (Object* component = type.GetComponentOfType(*asset))
        {
            PreloadSlice(info);
            out.push_back(component);
            if (stopAtFirst)
                return;
        }
    }
}

Object* AssetBundle::Load(const std::string& path, const AssetTypeQuery& type) const
{
    std::vector<Object*> found;
    CollectAssets(GetPathRange(path), type, found, true);
    return found.empty() ? nullptr : found.front();
}

KELTO_IMPLEMENT_OBJECT(AssetBundle)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AssetBundle)
