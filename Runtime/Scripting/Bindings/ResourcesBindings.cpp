// Internal calls of KeltoEngine.Resources: the build's resources by path and
// managed type, every resource of a folder, the built-in resources, and the
// unloading of unused assets, through the player's resource services.
#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/Bindings/ScriptingTypeAssetQuery.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/ScriptResourceServices.h"

#include "Runtime/Objects/ConversionHelpers.h"

#include <vector>

namespace
{
// Raises to the script when the type object is null or has no scripting class behind it. The
// callers use the returned class without another test, so they rely on the raise not coming back.
ScriptingClass* RequireTypeClass(ScriptingObjectPtr systemType)
{
    RaiseIfNull(systemType);
    ScriptingClass* klass = ScriptingClassFromSystemType(systemType);
    return RaiseIfNull(klass);
}

ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    // The type is checked before the service, so a null type raises even when no loader is set.
    ScriptingClass* klass = RequireTypeClass(systemTypeInstance);
    const auto load = GetScriptResourceServices().loadResource;
    if (!load)
        return nullptr;
    const ScriptingTypeAssetQuery query(systemTypeInstance, klass);
    // The path is lowercased before the lookup, so "Textures/Wood" is asked for as
    // "textures/wood". The query carries both the type object and its class to the loader, which
    // does the type filtering.
    return GetOrCreateScriptingWrapper(load(ToLower(ScriptingStringToCppString(path)), query));
}

ScriptingArrayPtr Resources_CUSTOM_LoadAll(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    ScriptingClass* klass = RequireTypeClass(systemTypeInstance);
    // Stays empty when no loadAll service is set, and the script then gets an array of length zero
    // rather than null.
    std::vector<Object*> found;
    if (const auto loadAll = GetScriptResourceServices().loadAllResources)
        loadAll(ScriptingStringToCppString(path), ScriptingTypeAssetQuery(systemTypeInstance, klass), found);
    // The array's element class is the asked type when it is an engine-object
    // class, else KeltoEngine.Object (script interfaces).
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(void*), static_cast<int32_t>(found.size()));
    // Keeps the order in which the service delivered the objects: found[0] becomes element 0. Each
    // native object is replaced by its managed wrapper on the way.
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElement(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(found[i]));
    return array;
}

// Raises for a bad type or an empty path, but returns null when the class has no ID, no service is
// set or the result does not fit the asked type.
ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path)
{
    ScriptingClass* klass = RequireTypeClass(type);
    const std::string name = ScriptingStringToCppString(path);
    if (name.empty())
        RaiseArgumentException("Invalid path");
    const ScriptingManager* manager = GetScriptingManager();
    // Uses -1 for a missing manager as well, so the single test below covers both that case and a
    // class without an ID.
    const int32_t classID = manager ? manager->GetClassIDFromScriptingClass(klass) : -1;
    const auto get = GetScriptResourceServices().getBuiltinResource;
    if (classID == -1 || !get)
        return nullptr;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(get(classID, name));
    // The lookup goes by native class ID, so the wrapper's managed class is compared with the
    // asked one afterwards. The null test comes first because the class is read from the wrapper.
    if (!wrapper || !ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass))
        return nullptr;
    return wrapper;
}

void Resources_CUSTOM_UnloadUnusedAssets()
{
    // Without the service the call does nothing, and the script is not told.
    if (const auto unload = GetScriptResourceServices().unloadUnusedAssets)
        unload();
}
} // namespace

// The four registrations only bind names to functions. The services are fetched anew on each call,
// so they may be set after this has run.
void Register_KeltoEngine_Resources_Load()
{
    RegisterInternalCall("KeltoEngine.Resources::Load", &Resources_CUSTOM_Load);
}

void Register_KeltoEngine_Resources_LoadAll()
{
    RegisterInternalCall("KeltoEngine.Resources::LoadAll", &Resources_CUSTOM_LoadAll);
}

void Register_KeltoEngine_Resources_GetBuiltinResource()
{
    RegisterInternalCall("KeltoEngine.Resources::GetBuiltinResource", &Resources_CUSTOM_GetBuiltinResource);
}

void Register_KeltoEngine_Resources_UnloadUnusedAssets()
{
    RegisterInternalCall("KeltoEngine.Resources::UnloadUnusedAssets", &Resources_CUSTOM_UnloadUnusedAssets);
}
