// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/AssetBundle.h"
#include "ScriptingApi/Core/CacheIndex.h"

#include "ScriptingApi/Core/EngineObjectCalls_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
// The engine entry is looked up by the exact signature text, so a changed parameter type must be
// changed both there and in the function pointer cast. The Refs are handed over as raw pointers,
// and EngineResult turns the untyped return into the Ref that callers see.
Ref<KeltoEngine::Object> AssetBundle::Load(Ref<System::String> name, Ref<System::Type> type)
{
    return EngineResult<KeltoEngine::Object>(
        KELTO_ICALL(System::Object* (*)(System::Object*, System::String*, System::Object*),
                    "KeltoEngine.AssetBundle::Load(System.String,System.Type)")(this, name.Get(), type.Get()));
}

// Passes Object's own type as the filter, which every engine object wrapper satisfies, so the
// first asset under the name is returned whatever its kind.
Ref<KeltoEngine::Object> AssetBundle::Load(Ref<System::String> name) { return Load(name, Aotrun::TypeObjectOf<KeltoEngine::Object>()); }

Ref<AssetBundleRequest> AssetBundle::LoadAsync(Ref<System::String> name, Ref<System::Type> type)
{
    Ref<AssetBundleRequest> request = Aotrun::New<AssetBundleRequest>();
    // The bundle, name and type are stored before the engine call because get_asset repeats Load
    // from these three fields. The engine gets the same values as arguments as well.
    request->m_AssetBundle = this;
    request->m_Path = name;
    request->m_Type = type;
    KELTO_ICALL(void (*)(System::Object*, System::Object*, System::String*, System::Object*),
                "KeltoEngine.AssetBundle::Internal_LoadAsync(KeltoEngine.AssetBundleRequest,System.String,System.Type)")(
        this, request.Get(), name.Get(), type.Get());
    return request;
}

Ref<AssetBundle> AssetBundle::CreateFromFile(Ref<System::String> path)
{
    return EngineResult<AssetBundle>(KELTO_ICALL(System::Object* (*)(System::String*),
                                                 "KeltoEngine.AssetBundle::CreateFromFile(System.String)")(path.Get()));
}

Ref<AssetBundleCreateRequest> AssetBundle::CreateFromMemory(Ref<Aotrun::Array<uint8_t>> binary)
{
    // The request is created here and handed to the engine, then returned without waiting. The
    // caller reads the bundle later through get_assetBundle.
    Ref<AssetBundleCreateRequest> request = Aotrun::New<AssetBundleCreateRequest>();
    KELTO_ICALL(void (*)(System::Object*, System::Array*),
                "KeltoEngine.AssetBundle::Internal_CreateFromMemory(KeltoEngine.AssetBundleCreateRequest,System.Byte[])")(
        request.Get(), binary.Get());
    return request;
}

Ref<AssetBundle> AssetBundle::CreateFromMemoryImmediate(Ref<Aotrun::Array<uint8_t>> binary)
{
    return EngineResult<AssetBundle>(
        KELTO_ICALL(System::Object* (*)(System::Array*),
                    "KeltoEngine.AssetBundle::CreateFromMemoryImmediate(System.Byte[])")(binary.Get()));
}

// Nothing is cached: each read calls Load again with the stored name and type.
Ref<KeltoEngine::Object> AssetBundleRequest::get_asset() { return m_AssetBundle->Load(m_Path, m_Type); }

// Asks the engine with the request itself as the key; unlike AssetBundleRequest, this class
// declares no managed fields to answer from.
Ref<AssetBundle> AssetBundleCreateRequest::get_assetBundle()
{
    return EngineResult<AssetBundle>(KELTO_ICALL(System::Object* (*)(System::Object*),
                                                 "KeltoEngine.AssetBundleCreateRequest::get_assetBundle()")(this));
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()")(this);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::AssetBundle, "KeltoEngine", "KeltoEngine", "AssetBundle") { c.Sealed(); }
// CacheIndex.h is included for this registration; nothing else in the file uses the struct.
KELTO_REGISTER_CLASS(KeltoEngine::CacheIndex, "KeltoEngine", "KeltoEngine", "CacheIndex") {}
KELTO_REGISTER_CLASS(KeltoEngine::AssetBundleRequest, "KeltoEngine", "KeltoEngine", "AssetBundleRequest") { c.Sealed(); }
KELTO_REGISTER_CLASS(KeltoEngine::AssetBundleCreateRequest, "KeltoEngine", "KeltoEngine", "AssetBundleCreateRequest")
{
    c.Sealed();
}
