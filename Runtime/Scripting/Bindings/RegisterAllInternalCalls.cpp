// Every internal call of the engine, grouped by managed class in the
// case-insensitive alphabetical order of the classes' full names. A binding
// file adds its stubs to InternalCallRegistrations.h and here.
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"

void RegisterAllInternalCalls()
{
    // KeltoEngine.Random
    Register_KeltoEngine_Random_Range();
    Register_KeltoEngine_Random_RandomRangeInt();
    Register_KeltoEngine_Random_GetRandomUnitCircle();
    // KeltoEngine.Time
    Register_KeltoEngine_Time_get_time();
    Register_KeltoEngine_Time_get_timeSinceLevelLoad();
    Register_KeltoEngine_Time_get_deltaTime();
    Register_KeltoEngine_Time_get_unscaledTime();
    Register_KeltoEngine_Time_get_unscaledDeltaTime();
    Register_KeltoEngine_Time_get_fixedDeltaTime();
    Register_KeltoEngine_Time_set_fixedDeltaTime();
    Register_KeltoEngine_Time_get_timeScale();
    Register_KeltoEngine_Time_set_timeScale();
    Register_KeltoEngine_Time_get_frameCount();
    Register_KeltoEngine_Time_get_realtimeSinceStartup();
    // KeltoEngine.UnhandledExceptionHandler
    Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
}
