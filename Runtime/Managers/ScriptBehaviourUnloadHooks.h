#pragma once
// What the unused-asset collector needs of script behaviours (class 114)
// beyond what every component offers: the script asset, the enumerators of
// the active coroutines and the notification before unloading. The scripting
// layer fills the table at start-up; without a table (or with a null entry)
// that part is skipped: no script reference is followed, no coroutine is
// walked, no notification is sent.
//
// Main thread; set at start-up and shutdown only.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

class Object;

struct ScriptBehaviourUnloadHooks
{
    // The instance ID of the behaviour's script asset ("m_Script"); 0 for none.
    int32_t (*getScriptInstanceID)(Object& behaviour);
    // Calls visit once with the enumerator object of each active coroutine.
    void (*forEachCoroutineEnumerator)(Object& behaviour, void (*visit)(ScriptingObjectPtr enumerator, void* userData),
                                       void* userData);
    // The scripting bridge's notification before unloading ("OnDisable", then
    // "OnDisableINTERNAL" while the instance exists); answers whether the
    // managed instance still exists.
    bool (*notifyScriptBeforeUnload)(Object& behaviour);
};

// The table is copied; null removes it.
void SetScriptBehaviourUnloadHooks(const ScriptBehaviourUnloadHooks* hooks);
// Null when none is set.
const ScriptBehaviourUnloadHooks* GetScriptBehaviourUnloadHooks();
