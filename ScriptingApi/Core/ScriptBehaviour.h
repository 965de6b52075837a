#pragma once
// KeltoEngine.ScriptBehaviour: the base class of every game script. The
// engine makes the script object when it makes or loads the script
// component; a script object constructed by scripts stays unlinked. Methods
// of the script's own class are called by name after a delay (Invoke,
// InvokeRepeating) and coroutines - methods returning an enumerator - are
// resumed by the engine after each yielded value (WaitForSeconds,
// WaitForFixedUpdate, WaitForEndOfFrame, a Coroutine, an AsyncOperation;
// anything else: the next frame).
//
// Thread: main thread only.

#include "ScriptingApi/Core/Behaviour.h"

#include <cstdint>

namespace KeltoEngine
{
class Coroutine;

class ScriptBehaviour : public Behaviour
{
    KELTO_MANAGED_CLASS(ScriptBehaviour, Behaviour)

    // methodName (a parameterless method) after time seconds.
    KELTO_METHOD(public, void, Invoke, (Ref<System::String> methodName, float time));
    // methodName after time seconds, then every repeatRate seconds; a rate
    // neither 0 nor above 0.00001 raises KeltoException.
    KELTO_METHOD(public, void, InvokeRepeating, (Ref<System::String> methodName, float time, float repeatRate));
    // Cancels every pending Invoke and InvokeRepeating of this behaviour.
    KELTO_METHOD(public, void, CancelInvoke, ());
    // Runs routine to its first yield now; null when it ended there or the
    // game object is inactive (logged). A null routine raises
    // NullReferenceException.
    KELTO_METHOD(public, Ref<Coroutine>, StartCoroutine, (Ref<System::Collections::IEnumerator> routine));
    // Calls the method of that name with value (the message-call rules); a
    // method declared to return IEnumerator starts a coroutine.
    KELTO_METHOD(public, Ref<Coroutine>, StartCoroutine, (Ref<System::String> methodName, Ref<System::Object> value));
    KELTO_METHOD(public, Ref<Coroutine>, StartCoroutine, (Ref<System::String> methodName));
    KELTO_METHOD(public, Ref<Coroutine>, StartCoroutine_Auto, (Ref<System::Collections::IEnumerator> routine));
    // Every coroutine started under that method name stops.
    KELTO_METHOD(public, void, StopCoroutine, (Ref<System::String> methodName));
    KELTO_METHOD(public, void, StopCoroutine, (Ref<System::Collections::IEnumerator> routine));
    KELTO_METHOD(public, void, StopCoroutine, (Ref<Coroutine> routine));
    KELTO_METHOD(public_static, void, LogMessage, (Ref<System::Object> message));
    // Whether the immediate-mode GUI pass lays this script out automatically.
    KELTO_METHOD(public, void, set_useGUILayout, (bool value));

private:
    KELTO_METHOD(private, void, Internal_CancelInvokeAll, ());
    KELTO_METHOD(private, void, StopCoroutineViaEnumerator_Auto, (Ref<System::Collections::IEnumerator> routine));
    KELTO_METHOD(private, void, StopCoroutine_Auto, (Ref<Coroutine> routine));

public:
};
} // namespace KeltoEngine
