#pragma once
// KeltoEngine.Resources: assets of the build's resources folders found by
// path (compared in lower case) and type, every asset of a folder, the
// engine's built-in resources, and the unloading of assets nothing uses.
// ResourceRequest carries a pending load by path and type.
//
// Thread: main thread only.

#include "ScriptingApi/Core/AsyncOperation.h"
#include "ScriptingApi/Core/Object.h"

namespace KeltoEngine
{
class Resources : public System::Object
{
    KELTO_MANAGED_CLASS(Resources, System::Object)

    // The first asset at path whose wrapper is an instance of type, else a
    // game object's component of type; null when none. A null type raises
    // NullReferenceException "(null)".
    KELTO_METHOD(public_static, Ref<KeltoEngine::Object>, Load, (Ref<System::String> path, Ref<System::Type> systemTypeInstance));
    // Load(path, typeof(Object)).
    KELTO_METHOD(public_static, Ref<KeltoEngine::Object>, Load, (Ref<System::String> path));
    // Every asset at or below the folder path ("" for all) of type, in path
    // order; an array of type's class.
    KELTO_METHOD(public_static, Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>>, LoadAll,
                 (Ref<System::String> path, Ref<System::Type> systemTypeInstance));
    KELTO_METHOD(public_static, Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>>, LoadAll, (Ref<System::String> path));
    // The engine's built-in resource of the type's engine class with that
    // file name ("Arial.ttf"), when its wrapper is an instance of type. An
    // empty path raises ArgumentException "Invalid path".
    KELTO_METHOD(public_static, Ref<KeltoEngine::Object>, GetBuiltinResource, (Ref<System::Type> type, Ref<System::String> path));
    // Frees every loaded asset that nothing references any more; done when it
    // returns.
    KELTO_METHOD(public_static, void, UnloadUnusedAssets, ());
};

class ResourceRequest : public AsyncOperation
{
    KELTO_MANAGED_CLASS(ResourceRequest, AsyncOperation)

    KELTO_FIELD(internal, Ref<System::String>, m_Path);
    KELTO_FIELD(internal, Ref<System::Type>, m_Type);

    // Resources.Load(its path, its type).
    KELTO_METHOD(public, Ref<KeltoEngine::Object>, get_asset, ());
};
} // namespace KeltoEngine
