/*
 * Finds a parameterless instance method by name on the class of an object's managed wrapper and
 * runs it.
 */
#include "Runtime/Scripting/ScriptInstanceCalls.h"

#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/Object.h"

bool CallScriptMethodByName(Object& object, const char* name)
{
    ScriptingObjectPtr instance = object.GetCachedScriptingObject();
    if (!instance || !name)
        return false;
    const ScriptingMethod method = FindScriptingMethodWithFlags(
        GetScriptingObjectClass(instance), name, -1, kScriptingSearchInstanceOnly | kScriptingSearchNoParameters);
    if (method.IsNull())
        return false;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = object.GetInstanceID();
    invocation.logException = true;
    invocation.Invoke();
    // True means the method was found and invoked, even if it threw: the outcome of Invoke is not
    // examined here.
    return true;
}
