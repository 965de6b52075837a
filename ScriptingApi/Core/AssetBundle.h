#pragma once
// KeltoEngine.AssetBundle: a downloadable package of assets, opened from a
// file or from bytes, whose assets are read by name (compared in lower case)
// and type - at once, or through a request that completes on a later frame.
//
// Thread: main thread only.

#include "ScriptingApi/Core/AsyncOperation.h"
#include "ScriptingApi/Core/Object.h"

namespace KeltoEngine
{
class AssetBundleRequest;
class AssetBundleCreateRequest;

class AssetBundle : public Object
{
    KELTO_MANAGED_CLASS(AssetBundle, Object)

    // The first asset stored under name whose wrapper is an instance of type,
    // else a game object's component of type; null when none. A null type
    // raises NullReferenceException "(null)", a destroyed bundle the
    // null-object exception.
    KELTO_METHOD(public, Ref<KeltoEngine::Object>, Load, (Ref<System::String> name, Ref<System::Type> type));
    KELTO_METHOD(public, Ref<KeltoEngine::Object>, Load, (Ref<System::String> name));
    // The same as a request: the asset is loaded on a later frame, then its
    // asset is the result of Load.
    KELTO_METHOD(public, Ref<AssetBundleRequest>, LoadAsync, (Ref<System::String> name, Ref<System::Type> type));
    // A bundle opened from a file; null (with an error) when the file is no
    // bundle.
    KELTO_METHOD(public_static, Ref<AssetBundle>, CreateFromFile, (Ref<System::String> path));
    // A bundle opened from bytes (copied), over frames.
    KELTO_METHOD(public_static, Ref<AssetBundleCreateRequest>, CreateFromMemory, (Ref<Aotrun::Array<uint8_t>> binary));
    // The same at once.
    KELTO_METHOD(public_static, Ref<AssetBundle>, CreateFromMemoryImmediate, (Ref<Aotrun::Array<uint8_t>> binary));
};

class AssetBundleRequest : public AsyncOperation
{
    KELTO_MANAGED_CLASS(AssetBundleRequest, AsyncOperation)

    KELTO_FIELD(internal, Ref<AssetBundle>, m_AssetBundle);
    KELTO_FIELD(internal, Ref<System::String>, m_Path);
    KELTO_FIELD(internal, Ref<System::Type>, m_Type);

    // The bundle's Load(name, type); a null bundle raises
    // NullReferenceException.
    KELTO_METHOD(public, Ref<KeltoEngine::Object>, get_asset, ());
};

class AssetBundleCreateRequest : public AsyncOperation
{
    KELTO_MANAGED_CLASS(AssetBundleCreateRequest, AsyncOperation)

    // The bundle the operation opened; null while loading or after a failure.
    KELTO_METHOD(public, Ref<AssetBundle>, get_assetBundle, ());
    KELTO_METHOD(public, void, DisableCompatibilityChecks, ());
};
} // namespace KeltoEngine
