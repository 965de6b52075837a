#pragma once
// Scriptable objects made from code: each is a script behaviour (class 114)
// without game object, with a run-time instance ID, its script set from the
// class (or the named script), reset and awoken (Awake, then OnEnable). The
// results are the behaviours' script instances.
//
// Thread: main thread.

#include "Runtime/Objects/ScriptingFwd.h"

#include <string>

// An instance of the type's class; null for a null type, a type without
// class, or a class the behaviour cannot instantiate (nothing is left
// behind then).
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType);
// An instance of the class of the script named className (without
// namespace) in the scripting manager's script set. Null, with an error,
// when no script has that name, its class does not derive from
// ScriptableObject, or the script has no class.
ScriptingObjectPtr CreateScriptableObjectFromName(const std::string& className);
// For an instance made by the managed constructor: unless it is linked
// already, warns that CreateInstance should be used and gives it a behaviour
// of its own class, with the instance as its script instance. Null: nothing.
void AttachScriptableObject(ScriptingObjectPtr instance);
