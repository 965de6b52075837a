#pragma once
// What the scripting bindings need of the player's resources (the resources
// container, the built-in resources, unloading, the preload queue) comes
// through this one table: the bindings sit below the player, which fills the
// entries when its classes initialise. An entry left null means the service
// is absent; callers answer null or do nothing.
//
// Set and read on the main thread.

#include <cstdint>
#include <string>
#include <vector>

class AssetTypeQuery;
class Object;
class PreloadManagerOperation;

struct ScriptResourceServices
{
    // The first resource of the path (any case) and type, its dependencies
    // preloaded; null when none.
    Object* (*loadResource)(const std::string& path, const AssetTypeQuery& type) = nullptr;
    // Every resource at or below a folder path ("" for all) of the type.
    void (*loadAllResources)(const std::string& folder, const AssetTypeQuery& type,
                             std::vector<Object*>& out) = nullptr;
    // The built-in resource of exactly (class ID, name), or null.
    Object* (*getBuiltinResource)(int32_t classID, const std::string& name) = nullptr;
    // One run of unloading the assets that nothing references.
    void (*unloadUnusedAssets)() = nullptr;
    // Queues an operation on the preload queue (which retains it). Null
    // without a queue: the caller performs the operation at once.
    void (*queuePreloadOperation)(PreloadManagerOperation& operation) = nullptr;
};

const ScriptResourceServices& GetScriptResourceServices();
void SetScriptResourceServices(const ScriptResourceServices& services);
