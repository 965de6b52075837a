// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/Resources.h"

#include "ScriptingApi/Core/EngineObjectCalls_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
Ref<KeltoEngine::Object> Resources::Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance)
{
    // The type object travels as a plain object pointer, yet the string must still say
    // System.Type, because the lookup goes by the managed signature and not by the C++ pointer
    // type.
    return EngineResult<KeltoEngine::Object>(
        KELTO_ICALL(System::Object* (*)(System::String*, System::Object*),
                    "KeltoEngine.Resources::Load(System.String,System.Type)")(path.Get(), systemTypeInstance.Get()));
}

// Every engine object wrapper is an Object, so this type filters nothing out: if two assets share
// a path, the first one comes back whatever its class. Pass a type to reach the other.
Ref<KeltoEngine::Object> Resources::Load(Ref<System::String> path) { return Load(path, Aotrun::TypeObjectOf<KeltoEngine::Object>()); }

Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>> Resources::LoadAll(Ref<System::String> path, Ref<System::Type> systemTypeInstance)
{
    // The array's element class is the requested type, so it is handed on as an array of Object
    // references by .NET array covariance.
    return EngineArrayResult<KeltoEngine::Object>(
        KELTO_ICALL(System::Array* (*)(System::String*, System::Object*),
                    "KeltoEngine.Resources::LoadAll(System.String,System.Type)")(path.Get(), systemTypeInstance.Get()));
}

Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>> Resources::LoadAll(Ref<System::String> path)
{
    return LoadAll(path, Aotrun::TypeObjectOf<KeltoEngine::Object>());
}

Ref<KeltoEngine::Object> Resources::GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path)
{
    // Type comes before path, the reverse of Load; the pointer type, the signature and the
    // arguments have to agree on this order.
    return EngineResult<KeltoEngine::Object>(
        KELTO_ICALL(System::Object* (*)(System::Object*, System::String*),
                    "KeltoEngine.Resources::GetBuiltinResource(System.Type,System.String)")(type.Get(), path.Get()));
}

void Resources::UnloadUnusedAssets() { KELTO_ICALL(void (*)(), "KeltoEngine.Resources::UnloadUnusedAssets()")(); }

// Nothing is cached: each call repeats the load, and null comes back when nothing matches.
Ref<KeltoEngine::Object> ResourceRequest::get_asset() { return Resources::Load(m_Path, m_Type); }
} // namespace KeltoEngine

// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(KeltoEngine::Resources, "KeltoEngine", "KeltoEngine", "Resources")
{
    c.Abstract().Sealed();
}

KELTO_REGISTER_CLASS(KeltoEngine::ResourceRequest, "KeltoEngine", "KeltoEngine", "ResourceRequest") {}
