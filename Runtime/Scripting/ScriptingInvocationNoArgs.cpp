/*
 * Calls managed methods and turns a managed exception into a null result plus a stored exception,
 * a log entry and an optional hand-on. The Invoke forms all go through the virtual InvokeCatching,
 * so they also serve a derived class that brings arguments. InvokeWithArgumentList makes every
 * check before it enters the runtime.
 */
#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWithArgumentList(void** arguments, int32_t argumentCount,
                                                                      ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    // A caller may pass no slot, yet the code below reads one. It is cleared before the checks, so
    // a refused call shows a null result and a null exception.
    if (!exception)
        exception = &local;
    *exception = nullptr;
    if (method.IsNull())
        return nullptr;
    if (!IsCurrentThreadAttachedToScripting())
    {
        // Managed code on a thread the collector does not know could lose
        // objects under it; the caller attaches first or skips the call.
        const std::string name = GetScriptingMethodFullName(method);
        ErrorString("Managed method " + name + " was not called: the calling thread is not attached to the "
                                               "scripting runtime.");
        return nullptr;
    }
    const int32_t parameterCount = GetScriptingMethodParamCount(method);
    // Only a shortage is refused: one argument for two parameters stops here, while three are
    // handed to the runtime as they are.
    if (argumentCount < parameterCount)
    {
        ErrorString(FormatString("Managed method %s takes %d arguments but was given %d; it was not called.",
                                 GetScriptingMethodFullName(method).c_str(), parameterCount, argumentCount));
        return nullptr;
    }

    ScriptingObjectPtr result = ScriptingRuntimeInvoke(method, object, arguments, exception);
    if (!*exception)
        return result;
    lastException = *exception;
    // A null context pointer switches off the log entry only; the hand-on still takes place.
    ReportInvocationException(*exception, logException ? &objectInstanceIDContextForException : nullptr);
    return nullptr;
}

void ReportInvocationException(ScriptingExceptionPtr exception, const int32_t* logContextInstanceID)
{
    // Logging comes before the notification, so that the catcher of unhandled exceptions can
    // recognise this exception as the one logged last and skip it.
    if (logContextInstanceID)
        LogScriptingException(exception, *logContextInstanceID, "");
    if (AreScriptExceptionsHandedOnAsUnhandled())
        ScriptingUnhandledExceptionNotification(exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeCatching(ScriptingExceptionPtr* exception)
{
    return InvokeWithArgumentList(nullptr, 0, exception);
}

bool ScriptingInvocationNoArgs::Check() const { return true; }

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeCatching(&exception);
}

bool ScriptingInvocationNoArgs::InvokeReturningBool(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    if (!exception)
        exception = &local;
    ScriptingObjectPtr result = InvokeCatching(exception);
    return !*exception && ScriptingBoxedBooleanValue(result);
}

bool ScriptingInvocationNoArgs::InvokeReturningBool()
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeReturningBool(&exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeIfArgumentsMatch()
{
    // A null result can therefore mean a refused call, a null return value or an exception;
    // lastException is set only by the last of these.
    if (!Check())
        return nullptr;
    return Invoke();
}
