// Internal calls of KeltoEngine.Behaviour, KeltoEngine.ScriptBehaviour and
// KeltoEngine.Coroutine: the enabled switch, delayed invocation and
// coroutines. The receiver is unwrapped strictly (a null or destroyed object
// raises the null-object exception).
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/DelayedInvoke.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

#include <string>

namespace
{
// The class ID given to the strict unwrap is what the cast relies on, so the two must name the
// same class.
Behaviour& UnwrapBehaviour(ScriptingObjectPtr self)
{
    return *static_cast<Behaviour*>(ScriptingWrapperToObjectStrict(self, ClassID::Behaviour));
}

// The receiver of a coroutine call: a live script behaviour, or the
// argument exception with text.
ScriptBehaviour& UnwrapCoroutineOwner(ScriptingObjectPtr self, const char* text)
{
    // Unwrapped as a plain Object on purpose: a receiver of the wrong class then gets as far as
    // the test below and raises the argument exception with the caller's text, which tells the
    // script what it did wrong. Asking for ScriptBehaviour here would leave that test nothing to
    // report.
    Object* object = ScriptingWrapperToObjectStrict(self, ClassID::Object);
    if (object->GetInstanceID() == 0 || !IsDerivedFrom(object->GetClassID(), ClassID::ScriptBehaviour))
        RaiseArgumentException("%s", text);
    return *static_cast<ScriptBehaviour*>(object);
}

// Passed as the argument of a "%s" format, so a percent sign in these texts would be printed as it
// stands.
constexpr const char* kStartOnlyOnScripts = "Coroutines can only be started from a ScriptBehaviour";
constexpr const char* kStopOnlyOnScripts = "Coroutines can only be stopped on a ScriptBehaviour";

bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self) { return UnwrapBehaviour(self).GetEnabled(); }

void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value) { UnwrapBehaviour(self).SetEnabled(value); }

bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self)
{
    // Asks whether the behaviour is registered with the managers, not what its enabled switch
    // says; get_enabled reads the switch alone, so the two properties can differ.
    return UnwrapBehaviour(self).IsInManagers();
}

// The native side has nothing to do on construction, but the entry has to exist because it is
// registered under the managed constructor's name.
void ScriptBehaviour_CUSTOM_ctor(ScriptingObjectPtr) {}

void ScriptBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    CancelInvokeAll(ScriptingWrapperToStrict<ScriptBehaviour>(self));
}

// Shares InvokeDelayed with InvokeRepeating and differs only in the repeat rate: a call with time
// 2 arrives as time 2, rate 0, while InvokeRepeating with time 2 and rate 0.5 passes both numbers
// on.
void ScriptBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    InvokeDelayed(ScriptingWrapperToStrict<ScriptBehaviour>(self), methodName, time, 0.0f);
}

void ScriptBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time,
                                            float repeatRate)
{
    InvokeDelayed(ScriptingWrapperToStrict<ScriptBehaviour>(self), methodName, time, repeatRate);
}

ScriptingObjectPtr ScriptBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // The routine is tested before the receiver, so a null routine on a dead behaviour raises for
    // the routine.
    RaiseIfNull(routine);
    return UnwrapCoroutineOwner(self, kStartOnlyOnScripts).StartCoroutineFromEnumerator(routine);
}

// Starts by method name, where the _Auto variant takes an enumerator that already exists. Only the
// name must be non-null; value goes on as it is, so null is accepted here.
ScriptingObjectPtr ScriptBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                         ScriptingObjectPtr value)
{
    RaiseIfNull(methodName);
    ScriptBehaviour& behaviour = UnwrapCoroutineOwner(self, kStartOnlyOnScripts);
    // A copy of its own for the call: the script may change what it named.
    const std::string name = ScriptingStringToCppString(methodName);
    return behaviour.StartCoroutineByName(name.c_str(), value);
}

void ScriptBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    // The receiver goes through the typed strict unwrap and not UnwrapCoroutineOwner, so the
    // kStopOnlyOnScripts text is not used on this path.
    ScriptBehaviour* behaviour = ScriptingWrapperToStrict<ScriptBehaviour>(self);
    const std::string name = ScriptingStringToCppString(methodName);
    behaviour->StopCoroutineByName(name.c_str());
}

// Stops by the enumerator object the script passed to StartCoroutine_Auto, whereas
// StopCoroutine_Auto below takes the Coroutine object. Both check the routine first and then the
// receiver.
void ScriptBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    RaiseIfNull(routine);
    UnwrapCoroutineOwner(self, kStopOnlyOnScripts).StopCoroutineByEnumerator(routine);
}

void ScriptBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // Two different nulls are caught, the inner one first: a null script object, and a script
    // object that no longer has a native coroutine behind it. The receiver is unwrapped only after
    // both pass.
    Coroutine* coroutine = RaiseIfNull(GetCoroutineFromScripting(RaiseIfNull(routine)));
    UnwrapCoroutineOwner(self, kStopOnlyOnScripts).StopCoroutine(coroutine);
}

void ScriptBehaviour_Set_Custom_PropUseGUILayout(ScriptingObjectPtr self, bool value)
{
    ScriptingWrapperToStrict<ScriptBehaviour>(self)->SetUseGUILayout(value);
}

void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    ReleaseCoroutineFromScript(GetCoroutineFromScripting(self));
}
} // namespace

KELTO_REGISTER_ICALL(Behaviour, get_enabled, Behaviour_Get_Custom_PropEnabled)
KELTO_REGISTER_ICALL(Behaviour, set_enabled, Behaviour_Set_Custom_PropEnabled)
KELTO_REGISTER_ICALL(Behaviour, get_isActiveAndEnabled, Behaviour_Get_Custom_PropIsActiveAndEnabled)
void Register_KeltoEngine_ScriptBehaviour_ctor()
{
    // Registered by hand, unlike its neighbours, because the managed name is ".ctor": the leading
    // dot cannot be part of a C++ function name, so the string and the function's suffix have to
    // differ.
    RegisterInternalCall("KeltoEngine.ScriptBehaviour::.ctor", &ScriptBehaviour_CUSTOM_ctor);
}
KELTO_REGISTER_ICALL(ScriptBehaviour, Internal_CancelInvokeAll, ScriptBehaviour_CUSTOM_Internal_CancelInvokeAll)
KELTO_REGISTER_ICALL(ScriptBehaviour, Invoke, ScriptBehaviour_CUSTOM_Invoke)
KELTO_REGISTER_ICALL(ScriptBehaviour, InvokeRepeating, ScriptBehaviour_CUSTOM_InvokeRepeating)
KELTO_REGISTER_ICALL(ScriptBehaviour, StartCoroutine_Auto, ScriptBehaviour_CUSTOM_StartCoroutine_Auto)
KELTO_REGISTER_ICALL(ScriptBehaviour, StartCoroutine, ScriptBehaviour_CUSTOM_StartCoroutine)
KELTO_REGISTER_ICALL(ScriptBehaviour, StopCoroutine, ScriptBehaviour_CUSTOM_StopCoroutine)
KELTO_REGISTER_ICALL(ScriptBehaviour, StopCoroutineViaEnumerator_Auto,
                     ScriptBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto)
KELTO_REGISTER_ICALL(ScriptBehaviour, StopCoroutine_Auto, ScriptBehaviour_CUSTOM_StopCoroutine_Auto)
KELTO_REGISTER_ICALL(ScriptBehaviour, set_useGUILayout, ScriptBehaviour_Set_Custom_PropUseGUILayout)
KELTO_REGISTER_ICALL(Coroutine, ReleaseCoroutine, Coroutine_CUSTOM_ReleaseCoroutine)
