#pragma once
// KeltoEngine.ListenerCall: one invokable call of an event, made from a
// persistent listener (by reflection) or from a delegate code added. The
// typed calls and their argument checks are in ActionListenerCall.h.
// Main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Delegate.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"

namespace KeltoEngine
{
using Aotrun::Ref;
using ObjectArray = Aotrun::ArrayOf<Ref<System::Object>>;

// Raises ArgumentException: the event passed count arguments to a call
// taking expected.
[[noreturn]] void RaiseListenerArgumentCount(int32_t count, int32_t expected);

class ListenerCall : public System::Object
{
    KELTO_MANAGED_CLASS(ListenerCall, System::Object)

    // Calls made from a delegate run no checks.
    void ctor() {}
    // Raises ArgumentNullException naming "target", then "function".
    KELTO_CTOR(protected, (Ref<System::Object> target, Ref<System::Reflection::MethodInfo> function));

    // Runs the call with the event's arguments (a call may ignore them).
    KELTO_METHOD(public_abstract, void, Invoke, (Ref<ObjectArray> args));
    // The call is method on the same target reference.
    KELTO_METHOD(public_abstract, bool, Find, (Ref<System::Object> targetObj, Ref<System::Reflection::MethodInfo> method));

    // True when the delegate's method is static, else when its target is
    // not a null reference (a destroyed engine object passes: a plain
    // reference test). A null delegate raises NullReferenceException.
    KELTO_METHOD(protected_static, bool, AllowInvoke, (Ref<System::Delegate> action));

public:
    // A null argument or an instance of expected passes; any other raises
    // ArgumentException naming both types.
    static void CheckArgument(System::Object* argument, RtClass* expected);

    // The delegate a call added by code holds; null for other calls.
    virtual System::Delegate* HeldDelegate() { return nullptr; }
};
} // namespace KeltoEngine
