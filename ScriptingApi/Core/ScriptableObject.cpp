// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/ScriptableObject.h"

#include "ScriptingApi/Core/EngineObjectCalls_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
// Passes this very wrapper to the engine, which links it in place; that is why nothing is
// returned.
void ScriptableObject::ctor() { Internal_CreateScriptableObject(this); }

void ScriptableObject::Internal_CreateScriptableObject(Ref<ScriptableObject> self)
{
    // The method is static, so self is an ordinary parameter and does appear in the signature,
    // unlike the hidden this of an instance call.
    KELTO_ICALL(void (*)(System::Object*),
                "KeltoEngine.ScriptableObject::Internal_CreateScriptableObject(KeltoEngine.ScriptableObject)")(self.Get());
}

// A bare class name cannot say which of two classes in different namespaces is meant; the overload
// taking a type can.
Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<System::String> className)
{
    return EngineResult<ScriptableObject>(KELTO_ICALL(System::Object* (*)(System::String*),
                                                      "KeltoEngine.ScriptableObject::CreateInstance(System.String)")(
        className.Get()));
}

// The template CreateInstance<T>() also comes through here and then casts the result to T.
Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<System::Type> type) { return CreateInstanceFromType(type); }

Ref<ScriptableObject> ScriptableObject::CreateInstanceFromType(Ref<System::Type> type)
{
    return EngineResult<ScriptableObject>(KELTO_ICALL(System::Object* (*)(System::Object*),
                                                      "KeltoEngine.ScriptableObject::CreateInstanceFromType(System.Type)")(
        type.Get()));
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::ScriptableObject, "KeltoEngine", "KeltoEngine", "ScriptableObject") {}
