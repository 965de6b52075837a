/*
 * Builds an AssetBundle object from assets that the build already holds. AddAssetBundle checks all
 * inputs first, then creates the bundle, appends one preload slice per container entry and one for
 * the main asset, and places the bundle last, so a failure in any earlier step leaves nothing
 * placed.
 */
#include "Tools/DataBuilder/AssetBundleBuilder.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/AssetBundle.h"
#include "Runtime/Serialization/ReferencedIDCollector.h"

#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <climits>
#include <set>

namespace
{
// Appends what asset depends on strongly (itself excluded) to the preload
// table; the entry's slice covers the appended references.
bool MakePreloadSlice(AssetBundle& bundle, Object& asset, AssetInfo& info, std::string& error)
{
    // The set drops duplicates and orders the slice by instance ID. Slices are not shared: an
    // object that two assets need is listed in both.
    std::set<int32_t> dependencies;
    CollectReferencedIDs(&asset, dependencies);
    dependencies.erase(asset.GetInstanceID());
    // Checked before anything is written, since index and size are stored as 32-bit signed values.
    if (bundle.m_PreloadTable.size() + dependencies.size() > INT32_MAX)
    {
        error = "the preload table of the bundle grows beyond 2147483647 entries";
        return false;
    }
    // The index is taken before appending: with 5 entries in the table and 2 dependencies, the
    // slice is index 5, size 2.
    info.preloadIndex = static_cast<int32_t>(bundle.m_PreloadTable.size());
    info.preloadSize = static_cast<int32_t>(dependencies.size());
    info.asset = &asset;
    for (const int32_t instanceID : dependencies)
        bundle.m_PreloadTable.push_back(PPtr<Object>(instanceID));
    return true;
}
} // namespace

AssetBundle* AddAssetBundle(DataBuilder& builder, const std::string& fileName, const AssetBundleBuildSettings& settings,
                            std::string& error, int32_t localID)
{
    for (size_t i = 0; i < settings.assets.size(); ++i)
    {
        const AssetBundleBuildEntry& entry = settings.assets[i];
        if (!entry.asset || !builder.IsPlaced(*entry.asset))
        {
            error = FormatString("Asset bundle '%s': the asset of '%s' is not placed in a file of the build",
                                 settings.bundleName.c_str(), entry.path.c_str());
            return nullptr;
        }
    }
    if (settings.mainAsset && !builder.IsPlaced(*settings.mainAsset))
    {
        error = FormatString("Asset bundle '%s': its main asset is not placed in a file of the build",
                             settings.bundleName.c_str());
        return nullptr;
    }

    AssetBundle* bundle = KELTO_NEW(AssetBundle, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(bundle);
    // Adopted before the steps that can still fail, which is why the error returns below do not
    // delete the bundle.
    builder.AdoptObject(*bundle);
    bundle->SetName(settings.bundleName.c_str());
    for (const AssetBundleBuildEntry& entry : settings.assets)
    {
        AssetInfo info;
        if (!MakePreloadSlice(*bundle, *entry.asset, info, error))
            return nullptr;
        bundle->m_Container.emplace(ToLower(entry.path), info);
    }
    // A main asset that is also a container entry gets a second slice of its own.
    if (settings.mainAsset && !MakePreloadSlice(*bundle, *settings.mainAsset, bundle->m_MainAsset, error))
        return nullptr;
    if (builder.AddObject(fileName, *bundle, localID) == 0)
    {
        error = builder.GetError();
        return nullptr;
    }
    return bundle;
}
