// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "ScriptingApi/Core/Coroutine.h"
#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
namespace
{
using ScriptBehaviourCoroutineCall = System::Object* (*)(System::Object*, System::Object*);
using ScriptBehaviourEnumeratorCall = void (*)(System::Object*, System::Object*);
} // namespace

void ScriptBehaviour::Invoke(Ref<System::String> methodName, float time)
{
    // For an instance method this goes first in the native argument list but is not part of the
    // managed signature: the string names two parameters, the function pointer type has three.
    KELTO_ICALL(void (*)(System::Object*, System::String*, float),
                "KeltoEngine.ScriptBehaviour::Invoke(System.String,System.Single)")(this, methodName.Get(), time);
}

void ScriptBehaviour::InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate)
{
    // With time 2 and repeatRate 0.5 the calls fall due after 2, 2.5 and 3 seconds, and so on.
    // Both values are floats, so the compiler would not catch them being swapped.
    KELTO_ICALL(void (*)(System::Object*, System::String*, float, float),
                "KeltoEngine.ScriptBehaviour::InvokeRepeating(System.String,System.Single,System.Single)")(
        this, methodName.Get(), time, repeatRate);
}

void ScriptBehaviour::CancelInvoke() { Internal_CancelInvokeAll(); }

void ScriptBehaviour::Internal_CancelInvokeAll()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.ScriptBehaviour::Internal_CancelInvokeAll()")(this);
}

// Forwards to the _Auto method, so both names reach the same internal call and behave alike.
Ref<Coroutine> ScriptBehaviour::StartCoroutine(Ref<System::Collections::IEnumerator> routine)
{
    return StartCoroutine_Auto(routine);
}

Ref<Coroutine> ScriptBehaviour::StartCoroutine_Auto(Ref<System::Collections::IEnumerator> routine)
{
    // The enumerator's pointer is passed on with its address unchanged, so this relies on an
    // interface reference pointing at the start of the managed object.
    System::Object* started = KELTO_ICALL(
        ScriptBehaviourCoroutineCall, "KeltoEngine.ScriptBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)")(
        this, reinterpret_cast<System::Object*>(routine.Get()));
    return Aotrun::As<Coroutine>(Ref<System::Object>(started));
}

Ref<Coroutine> ScriptBehaviour::StartCoroutine(Ref<System::String> methodName, Ref<System::Object> value)
{
    System::Object* started =
        KELTO_ICALL(System::Object* (*)(System::Object*, System::String*, System::Object*),
                    "KeltoEngine.ScriptBehaviour::StartCoroutine(System.String,System.Object)")(this, methodName.Get(),
                                                                                              value.Get());
    // The internal call is typed as returning a plain object, so the result is narrowed to
    // Coroutine here. Callers have to expect null, for instance when the named method is not one
    // that starts a coroutine.
    return Aotrun::As<Coroutine>(Ref<System::Object>(started));
}

// Leaving the value out is the same as passing null; the engine cannot tell the two apart.
Ref<Coroutine> ScriptBehaviour::StartCoroutine(Ref<System::String> methodName)
{
    return StartCoroutine(methodName, nullptr);
}

void ScriptBehaviour::StopCoroutine(Ref<System::String> methodName)
{
    KELTO_ICALL(void (*)(System::Object*, System::String*), "KeltoEngine.ScriptBehaviour::StopCoroutine(System.String)")(
        this, methodName.Get());
}

// A bare nullptr would fit all three StopCoroutine overloads and not compile; the caller has to
// pass a typed Ref.
void ScriptBehaviour::StopCoroutine(Ref<System::Collections::IEnumerator> routine)
{
    StopCoroutineViaEnumerator_Auto(routine);
}

void ScriptBehaviour::StopCoroutine(Ref<Coroutine> routine) { StopCoroutine_Auto(routine); }

void ScriptBehaviour::StopCoroutineViaEnumerator_Auto(Ref<System::Collections::IEnumerator> routine)
{
    KELTO_ICALL(ScriptBehaviourEnumeratorCall,
                "KeltoEngine.ScriptBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)")(
        this, reinterpret_cast<System::Object*>(routine.Get()));
}

void ScriptBehaviour::StopCoroutine_Auto(Ref<Coroutine> routine)
{
    // Shares its function pointer type with the enumerator variant, as both take this and one
    // object and return nothing. Coroutine converts to the object pointer by itself, so no cast is
    // needed here.
    KELTO_ICALL(ScriptBehaviourEnumeratorCall, "KeltoEngine.ScriptBehaviour::StopCoroutine_Auto(KeltoEngine.Coroutine)")(
        this, routine.Get());
}

// Static, so no behaviour is involved: the message goes to Debug::Log and no internal call of this
// class is used.
void ScriptBehaviour::LogMessage(Ref<System::Object> message) { Debug::Log(message); }

void ScriptBehaviour::set_useGUILayout(bool value)
{
    KELTO_ICALL(void (*)(System::Object*, bool), "KeltoEngine.ScriptBehaviour::set_useGUILayout(System.Boolean)")(
        this, value);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::ScriptBehaviour, "KeltoEngine", "KeltoEngine", "ScriptBehaviour") {}
