#pragma once
// Delayed invocation: a script component calls one of its own parameterless
// methods by name after a delay, once or repeatedly (the scripting API's
// Invoke, InvokeRepeating and CancelInvoke), on top of the delayed-call
// manager. Each pending call owns a copy of the method name, freed whenever
// the call leaves the manager (run, cancelled, or dropped because its object
// is gone).
//
// Thread: main thread.

#include "Runtime/Objects/ScriptingFwd.h"

class Object;

// Schedules methodName on behaviour after delay seconds, then - with a
// positive repeat rate - every repeatRate seconds until cancelled or the
// object is gone. A repeat rate that is neither 0 nor above 0.00001 raises
// "Invoke repeat rate has to be larger than 0.00001F)" in the calling script
// and schedules nothing (internal calls only). Nothing is scheduled without
// a delayed-call manager.
void InvokeDelayed(Object* behaviour, ScriptingStringPtr methodName, float delay, float repeatRate);
// Cancels every pending delayed invocation of behaviour, whatever its method.
void CancelInvokeAll(Object* behaviour);
// The manager's callback for one pending invocation: calls the parameterless
// method of that name on the behaviour's script instance, if it has one.
void InvokeDelayedCallback(Object* behaviour, void* methodName);
