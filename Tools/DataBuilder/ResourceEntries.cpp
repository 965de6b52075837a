// The resource container of a build: "resource" entries of descriptions (or
// of code) go into every resource manager of the build when it is written.
#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/ReferencedIDCollector.h"

#include "Runtime/Player/ResourceManager.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Objects/ConversionHelpers.h"

#include <algorithm>
#include <set>

bool DataBuilder::AddResourceEntry(const std::string& path, Object& object)
{
    // A std::string can hold an embedded NUL, where a reader of C strings would stop, so such a
    // path is refused.
    if (path.empty() || path.find('\0') != std::string::npos)
        return Fail("a resource path is a text that is not empty");
    // The container is searched lower-cased: paths differing in case collide.
    const std::string key = ToLower(path);
    // emplace leaves an existing entry alone: after "UI/Icon", "ui/icon" is refused and the first
    // object keeps the path.
    if (!m_ResourceEntries.emplace(key, object.GetInstanceID()).second)
        return Fail("the resource path '" + path + "' is given twice");
    return true;
}

bool DataBuilder::PrepareResources()
{
    if (m_ResourceEntries.empty())
        return true;
    bool found = false;
    for (const auto& [instanceID, location] : m_Locations)
    {
        ResourceManager* manager = dynamic_cast<ResourceManager*>(Object::FindByInstanceID(instanceID));
        if (!manager)
            continue;
        found = true;
        for (const auto& [path, assetID] : m_ResourceEntries)
        {
            // The manager can hold several entries under one path, so the whole range is searched
            // for this asset. The same path with another asset does not count as built, and the
            // new entry is added beside it.
            const ResourceManager::Range range = manager->GetPathRange(path);
            if (std::any_of(range.first, range.second,
                            [id = assetID](const auto& entry) { return entry.second.GetInstanceID() == id; }))
                continue; // built before
            manager->AddResource(path, PPtr<Object>(assetID));
            std::set<int32_t> dependencies;
            CollectReferencedIDs(Object::FindByInstanceID(assetID), dependencies);
            // An asset may refer to itself and is not its own dependency. The set gives the rest
            // once each, in ascending ID order.
            dependencies.erase(assetID);
            if (!dependencies.empty())
                manager->AddDependencies(PPtr<Object>(assetID),
                                         std::vector<PPtr<Object>>(dependencies.begin(), dependencies.end()));
        }
    }
    // Reached only with entries to place, so a build without resources needs no manager.
    if (!found)
        return Fail("resource entries (\"" + m_ResourceEntries.begin()->first +
                    "\"...) need a ResourceManager in the build");
    return true;
}
