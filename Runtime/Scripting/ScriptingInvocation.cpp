/*
 * Binds a managed method by class and name and calls it with the stored argument list; thread
 * checks, the refusal of too few arguments and exception handling are left to the base class's
 * InvokeWithArgumentList.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(
          FindScriptingMethod(FindScriptingClass(assemblyName, nameSpace, className), methodName, -1))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs(FindScriptingMethod(klass, methodName, -1))
{
}

ScriptingObjectPtr ScriptingInvocation::InvokeCatching(ScriptingExceptionPtr* exception)
{
    return InvokeImpl(exception);
}

bool ScriptingInvocation::Check() const
{
    // The null test comes first because the parameter count is read from the method.
    return ScriptingInvocationNoArgs::Check() && !method.IsNull() &&
           arguments.GetCount() == GetScriptingMethodParamCount(method);
}

void ScriptingInvocation::AdjustArgumentCount()
{
    const int32_t parameterCount = GetScriptingMethodParamCount(method);
    // Only a surplus changes: three arguments for a two-parameter method become two, while one
    // stays one and the call is then refused.
    if (arguments.GetCount() > parameterCount)
        arguments.SetCount(parameterCount);
}

ScriptingObjectPtr ScriptingInvocation::InvokeImpl(ScriptingExceptionPtr* exception)
{
    return InvokeWithArgumentList(arguments.GetArgumentList(), arguments.GetCount(), exception);
}
