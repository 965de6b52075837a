#pragma once
// The registration stubs of the internal calls: one function per internal
// call, defined next to its implementation in the binding file of its managed
// class. RegisterAllInternalCalls runs them all; nothing else does.

// RandomBindings.cpp
void Register_KeltoEngine_Random_Range();
void Register_KeltoEngine_Random_RandomRangeInt();
void Register_KeltoEngine_Random_GetRandomUnitCircle();

// TimeBindings.cpp
void Register_KeltoEngine_Time_get_time();
void Register_KeltoEngine_Time_get_timeSinceLevelLoad();
void Register_KeltoEngine_Time_get_deltaTime();
void Register_KeltoEngine_Time_get_unscaledTime();
void Register_KeltoEngine_Time_get_unscaledDeltaTime();
void Register_KeltoEngine_Time_get_fixedDeltaTime();
void Register_KeltoEngine_Time_set_fixedDeltaTime();
void Register_KeltoEngine_Time_get_timeScale();
void Register_KeltoEngine_Time_set_timeScale();
void Register_KeltoEngine_Time_get_frameCount();
void Register_KeltoEngine_Time_get_realtimeSinceStartup();

// UnhandledExceptionHandlerBindings.cpp
void Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
