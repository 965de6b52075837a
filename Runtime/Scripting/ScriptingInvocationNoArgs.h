#pragma once
// ScriptingInvocationNoArgs: one call of a managed method without arguments,
// and the base of ScriptingInvocation. The engine fills in the method and the
// target, invokes, and gets the result; a managed exception never reaches the
// engine as a native exception: it becomes the last exception, one log entry
// (unless logging is off) and the runtime's unhandled-exception notification.
//
// Lifetime: on the stack of the thread that built it. That thread must be
// the main thread or attached to the runtime (ScriptingThreadAttach.h); on a
// thread that is not, nothing is called, an error is logged and the result
// is null.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

// What an invocation does with a raise: one log entry tagged with
// *logContextInstanceID (none when null), then the unhandled-exception
// notification when scripts' exceptions are handed on.
void ReportInvocationException(ScriptingExceptionPtr exception, const int32_t* logContextInstanceID);

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethod invokedMethod) : method(invokedMethod) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // The call itself; *exception receives the thrown exception or null.
    virtual ScriptingObjectPtr InvokeCatching(ScriptingExceptionPtr* exception);
    // Whether the call may be made; always true here.
    virtual bool Check() const;

    // InvokeCatching with a slot of its own: the result, null when it threw.
    ScriptingObjectPtr Invoke();
    // True exactly when nothing was thrown and the method returned a boxed
    // boolean holding true.
    bool InvokeReturningBool(ScriptingExceptionPtr* exception);
    bool InvokeReturningBool();
    // Check() first: null without calling when it fails, else Invoke().
    ScriptingObjectPtr InvokeIfArgumentsMatch();

    ScriptingMethod method;             // the null method must not be invoked
    ScriptingObjectPtr object = nullptr; // the target; null for a static method
    int32_t objectInstanceIDContextForException = 0; // tags the exception's log entry
    bool logException = true;
    ScriptingExceptionPtr lastException = nullptr; // of the latest call that threw

protected:
    // Steps shared by both classes: clear the slot, call, and on an exception
    // store, log and hand it on. Null without a call for the null method, on
    // an unattached thread, and when fewer arguments are given than the
    // method has parameters (the runtime would read missing ones).
    ScriptingObjectPtr InvokeWithArgumentList(void** arguments, int32_t argumentCount,
                                              ScriptingExceptionPtr* exception);
};
