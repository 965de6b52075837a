#pragma once
// KeltoEngine.SetupCoroutine: calls a script method by name through the
// runtime's binder, for messages and coroutines started by name with a value
// the engine cannot pass directly. The engine finds the class and its
// methods by these names; it treats the result as the method's (an
// enumerator starts a coroutine). Nothing is caught. Main thread.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class SetupCoroutine : public System::Object
{
    KELTO_MANAGED_CLASS(SetupCoroutine, System::Object)

    // behaviour.methodName(variable), or () when variable is null, among the
    // instance methods of behaviour's class, public or not. A null
    // behaviour raises NullReferenceException; no method of that name taking
    // the arguments raises MissingMethodException.
    KELTO_METHOD(public_static, Aotrun::Ref<System::Object>, InvokeMember,
                 (Aotrun::Ref<System::Object> behaviour, Aotrun::Ref<System::String> name,
                  Aotrun::Ref<System::Object> variable));
    // The same among the static methods of klass.
    KELTO_METHOD(public_static, Aotrun::Ref<System::Object>, InvokeStatic,
                 (Aotrun::Ref<System::Type> klass, Aotrun::Ref<System::String> name,
                  Aotrun::Ref<System::Object> variable));
};
} // namespace KeltoEngine
