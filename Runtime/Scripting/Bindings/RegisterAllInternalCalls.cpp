// Every internal call of the engine, grouped by managed class in the
// case-insensitive alphabetical order of the classes' full names. A binding
// file adds its stubs to InternalCallRegistrations.h and here.
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"

void RegisterAllInternalCalls()
{
    // KeltoEngine.AsyncOperation
    Register_KeltoEngine_AsyncOperation_get_isDone();
    Register_KeltoEngine_AsyncOperation_get_progress();
    Register_KeltoEngine_AsyncOperation_InternalDestroy();
    // KeltoEngine.Bounds
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_Contains();
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance();
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay();
    // KeltoEngine.LayerMask
    Register_KeltoEngine_LayerMask_LayerToName();
    Register_KeltoEngine_LayerMask_NameToLayer();
    // KeltoEngine.Matrix4x4
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Inverse();
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Transpose();
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Invert();
    Register_KeltoEngine_Matrix4x4_get_isIdentity();
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_TRS();
    Register_KeltoEngine_Matrix4x4_Ortho();
    Register_KeltoEngine_Matrix4x4_Perspective();
    // KeltoEngine.Quaternion
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_AngleAxis();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_FromToRotation();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_LookRotation();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Slerp();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Inverse();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad();
    // KeltoEngine.Random
    Register_KeltoEngine_Random_Range();
    Register_KeltoEngine_Random_RandomRangeInt();
    Register_KeltoEngine_Random_GetRandomUnitCircle();
    // KeltoEngine.SystemInfo
    Register_KeltoEngine_SystemInfo_get_operatingSystem();
    Register_KeltoEngine_SystemInfo_get_systemMemorySize();
    Register_KeltoEngine_SystemInfo_get_graphicsMemorySize();
    Register_KeltoEngine_SystemInfo_get_deviceModel();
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
