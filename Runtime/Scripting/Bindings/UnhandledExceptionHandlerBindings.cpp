// Internal calls of KeltoEngine.UnhandledExceptionHandler.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

namespace
{
// The managed handler calls this after it has logged an unhandled script
// exception. A script exception never ends the process: the frame goes on,
// on every thread.
void UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler() {}
} // namespace

void Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    RegisterInternalCall("KeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                         &UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler);
}
