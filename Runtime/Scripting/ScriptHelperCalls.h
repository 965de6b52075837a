#pragma once
// The engine's calls of the script helpers it finds by name when the
// scripting manager loads (KeltoEngine.AttributeHelperEngine and
// KeltoEngine.SetupCoroutine, entries of CommonScriptingClasses): what a
// script class requires when it is added as a component, which class of its
// ancestry allows one instance per game object, whether it is an editor
// script, and calling a script method by name with one value. A helper that
// was not found is not called: the answer is then "nothing" (no
// requirements, no single-instance class, not an editor script, no result).
// An exception of a helper is logged by the invocation and answers the same.
//
// Main thread.

#include "Runtime/Objects/ScriptingFwd.h"

#include <vector>

struct CommonScriptingClasses;

// The required component classes of klass, null entries left out.
std::vector<ScriptingClass*> GetScriptRequiredComponents(const CommonScriptingClasses& table, ScriptingClass* klass);
// The most distant class of klass's ancestry that allows one instance per
// game object; null when none does.
ScriptingClass* GetScriptClassDisallowingMultipleInclusion(const CommonScriptingClasses& table,
                                                          ScriptingClass* klass);
bool IsEditorScriptClass(const CommonScriptingClasses& table, ScriptingClass* klass);
// target.methodName(value) through the runtime's binder (value null: no
// arguments); the method's result. *exception receives what it threw (null
// when the helper is missing or nothing was thrown); it is logged.
ScriptingObjectPtr InvokeScriptMethodWithValue(const CommonScriptingClasses& table, ScriptingObjectPtr target,
                                               const char* methodName, ScriptingObjectPtr value,
                                               ScriptingExceptionPtr* exception);
