// Internal calls of KeltoEngine.AssetBundle and its requests: bundles opened
// from a file or from bytes, assets read by name and managed type, directly
// or through a request that completes on a later frame.
#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/Bindings/ScriptingTypeAssetQuery.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/AssetBundleLoading.h"

#include "Runtime/Serialization/AssetBundle.h"

#include "Runtime/Objects/ClassIDs.h"

namespace
{
// The type is checked before the receiver, so a call where both are null or dead raises for the
// type. A type that resolves to no class raises too, because the query needs both the managed type
// and its class. The query goes to the bundle along with the name, and the asset that comes back
// is returned as its wrapper.
ScriptingObjectPtr AssetBundle_CUSTOM_Load(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
{
    RaiseIfNull(type);
    ScriptingClass* klass = RaiseIfNull(ScriptingClassFromSystemType(type));
    AssetBundle* bundle = ScriptingWrapperToStrict<AssetBundle>(self);
    const ScriptingTypeAssetQuery query(type, klass);
    return GetOrCreateScriptingWrapper(bundle->Load(ScriptingStringToCppString(name), query));
}

// The engine class that a load request preloads: the type's, or the root
// object class for script types.
int32_t EngineClassOfType(ScriptingObjectPtr type)
{
    ScriptingClass* klass = ScriptingClassFromSystemType(type);
    const ScriptingManager* manager = GetScriptingManager();
    // Three cases end in -1 here: a type without a scripting class, no scripting manager, and a
    // class for which the manager answers -1. The next line turns each of them into Object, so the
    // request still gets a class to preload and does not fail.
    const int32_t classID = klass && manager ? manager->GetClassIDFromScriptingClass(klass) : -1;
    return classID == -1 ? ClassID::Object : classID;
}

// The script side made the request; it gets the operation.
void AssetBundle_CUSTOM_Internal_LoadAsync(ScriptingObjectPtr self, ScriptingObjectPtr request,
                                           ScriptingStringPtr name, ScriptingObjectPtr type)
{
    // Only the type is tested for null here. A type that is present but has no class is accepted
    // and preloads as Object, whereas the direct Load raises for it.
    RaiseIfNull(type);
    AssetBundle* bundle = ScriptingWrapperToStrict<AssetBundle>(self);
    AttachAsyncOperationToWrapper(RaiseIfNull(request), AssetBundleLoadAssetOperation::Create(
                                                             *bundle, ScriptingStringToCppString(name),
                                                             EngineClassOfType(type)));
}

ScriptingObjectPtr AssetBundle_CUSTOM_CreateFromFile(ScriptingStringPtr path)
{
    return GetOrCreateScriptingWrapper(LoadAssetBundleFromFile(ScriptingStringToCppString(path)));
}

// Yields the address of the first element and writes the length to size; nothing is copied here,
// so the pointer is good only as long as the array is. An empty array has no element 0 to point
// at, so it gives null with size 0. The array itself must not be null, which both callers check
// first.
const uint8_t* ByteArrayData(ScriptingArrayPtr bytes, size_t& size)
{
    size = static_cast<size_t>(GetScriptingArrayLength(bytes));
    return size ? GetScriptingArrayElementPtr<uint8_t>(bytes, 0) : nullptr;
}

ScriptingObjectPtr AssetBundle_CUSTOM_CreateFromMemoryImmediate(ScriptingArrayPtr binary)
{
    // A null array raises, but an empty one passes and reaches the loader as a null pointer with
    // size 0.
    RaiseIfNull(binary);
    size_t size = 0;
    const uint8_t* data = ByteArrayData(binary, size);
    return GetOrCreateScriptingWrapper(LoadAssetBundleFromMemory(data, size));
}

// The counterpart of CreateFromMemoryImmediate that answers through a request: the bytes go to a
// create operation, which is attached to the request object made by the script side.
// CreateOperationOf later finds the operation there.
void AssetBundle_CUSTOM_Internal_CreateFromMemory(ScriptingObjectPtr request, ScriptingArrayPtr binary)
{
    RaiseIfNull(binary);
    size_t size = 0;
    const uint8_t* data = ByteArrayData(binary, size);
    AttachAsyncOperationToWrapper(RaiseIfNull(request), AssetBundleCreateOperation::FromMemory(data, size));
}

// The cast is unchecked: a wrapper's field only says AsyncOperation, so this may be used only for
// request wrappers that Internal_CreateFromMemory filled. A null wrapper, or one whose operation
// was released, raises the null exception.
AssetBundleCreateOperation& CreateOperationOf(ScriptingObjectPtr self)
{
    AsyncOperation* operation = GetAsyncOperationOfWrapper(self);
    if (!operation)
        RaiseNullException("GetRef");
    return *static_cast<AssetBundleCreateOperation*>(operation);
}

ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    // The operation hands out a reference to the bundle, which is resolved again on each read of
    // the property, so nothing found earlier is kept here.
    return GetOrCreateScriptingWrapper(CreateOperationOf(self).GetAssetBundle().Dereference());
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    CreateOperationOf(self).DisableCompatibilityChecks();
}
} // namespace

void Register_KeltoEngine_AssetBundle_Load()
{
    // The string must match the managed class and method, and the function's parameters must match
    // the managed declaration, with the receiver first for instance methods.
    RegisterInternalCall("KeltoEngine.AssetBundle::Load", &AssetBundle_CUSTOM_Load);
}

void Register_KeltoEngine_AssetBundle_Internal_LoadAsync()
{
    RegisterInternalCall("KeltoEngine.AssetBundle::Internal_LoadAsync", &AssetBundle_CUSTOM_Internal_LoadAsync);
}

void Register_KeltoEngine_AssetBundle_CreateFromFile()
{
    RegisterInternalCall("KeltoEngine.AssetBundle::CreateFromFile", &AssetBundle_CUSTOM_CreateFromFile);
}

void Register_KeltoEngine_AssetBundle_Internal_CreateFromMemory()
{
    RegisterInternalCall("KeltoEngine.AssetBundle::Internal_CreateFromMemory",
                         &AssetBundle_CUSTOM_Internal_CreateFromMemory);
}

void Register_KeltoEngine_AssetBundle_CreateFromMemoryImmediate()
{
    RegisterInternalCall("KeltoEngine.AssetBundle::CreateFromMemoryImmediate",
                         &AssetBundle_CUSTOM_CreateFromMemoryImmediate);
}

void Register_KeltoEngine_AssetBundleCreateRequest_get_assetBundle()
{
    RegisterInternalCall("KeltoEngine.AssetBundleCreateRequest::get_assetBundle",
                         &AssetBundleCreateRequest_Get_Custom_PropAssetBundle);
}

void Register_KeltoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks()
{
    RegisterInternalCall("KeltoEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                         &AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks);
}
