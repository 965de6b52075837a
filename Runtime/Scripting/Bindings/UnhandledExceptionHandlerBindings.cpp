// Internal calls of KeltoEngine.UnhandledExceptionHandler.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStartup.h"

namespace
{
// The managed handler calls this after it has logged an unhandled script
// exception. A script exception never ends the process: the frame goes on,
// on every thread.
void UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler() {}

// The engine logs a script exception where it catches it and then hands it
// on as unhandled: the managed catcher logs only the others.
bool UnhandledExceptionHandler_CUSTOM_IsLoggedByEngine(ScriptingObjectPtr exception)
{
    return WasScriptingExceptionLoggedLast(exception);
}
} // namespace

void Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    RegisterInternalCall("KeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                         &UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler);
}

KELTO_REGISTER_ICALL(UnhandledExceptionHandler, IsLoggedByEngine, UnhandledExceptionHandler_CUSTOM_IsLoggedByEngine)
