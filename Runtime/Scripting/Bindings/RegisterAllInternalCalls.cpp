// Every internal call of the engine, grouped by managed class in the
// case-insensitive alphabetical order of the classes' full names. A binding
// file adds its stubs to InternalCallRegistrations.h and here.
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"

void RegisterAllInternalCalls()
{
    // KeltoEngine.UnhandledExceptionHandler
    Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
}
