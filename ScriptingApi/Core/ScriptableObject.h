#pragma once
// KeltoEngine.ScriptableObject: the base class of script-defined data
// objects that belong to no game object. The engine object behind each is a
// script behaviour (class 114) without game object. Made with CreateInstance
// (or loaded from data); `new` works too, with a warning.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"

namespace KeltoEngine
{
class ScriptableObject : public Object
{
    KELTO_MANAGED_CLASS(ScriptableObject, Object)

    // Gives an instance made with `new` its engine object (logging that
    // CreateInstance should have been used); an instance the engine made is
    // left alone.
    void ctor();

    // An instance of the script class with that name (without namespace);
    // null, with an error logged, when no script has that name, its class
    // does not derive from ScriptableObject, or it did not compile.
    KELTO_METHOD(public_static, Ref<ScriptableObject>, CreateInstance, (Ref<System::String> className));
    // An instance of type; null for a null type.
    KELTO_METHOD(public_static, Ref<ScriptableObject>, CreateInstance, (Ref<System::Type> type));
    // CreateInstance(typeof(T)) cast to T.
    template<class T>
    static Ref<T> CreateInstance()
    {
        return Aotrun::Cast<T>(CreateInstance(Aotrun::TypeObjectOf<T>()));
    }

private:
    KELTO_METHOD(private_static, void, Internal_CreateScriptableObject, (Ref<ScriptableObject> self));
    KELTO_METHOD(private_static, Ref<ScriptableObject>, CreateInstanceFromType, (Ref<System::Type> type));

public:
};
} // namespace KeltoEngine
