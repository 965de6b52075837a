#pragma once
// The registration stubs of the internal calls: one function per internal
// call, defined next to its implementation in the binding file of its managed
// class. RegisterAllInternalCalls runs them all; nothing else does.

// AsyncOperationBindings.cpp
void Register_KeltoEngine_AsyncOperation_get_isDone();
void Register_KeltoEngine_AsyncOperation_get_progress();
void Register_KeltoEngine_AsyncOperation_InternalDestroy();

// BoundsBindings.cpp
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_Contains();
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance();
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay();

// LayerMaskBindings.cpp
void Register_KeltoEngine_LayerMask_LayerToName();
void Register_KeltoEngine_LayerMask_NameToLayer();

// Matrix4x4Bindings.cpp
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Inverse();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Transpose();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Invert();
void Register_KeltoEngine_Matrix4x4_get_isIdentity();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_TRS();
void Register_KeltoEngine_Matrix4x4_Ortho();
void Register_KeltoEngine_Matrix4x4_Perspective();

// QuaternionBindings.cpp
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_AngleAxis();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_FromToRotation();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_LookRotation();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Slerp();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Inverse();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad();

// RandomBindings.cpp
void Register_KeltoEngine_Random_Range();
void Register_KeltoEngine_Random_RandomRangeInt();
void Register_KeltoEngine_Random_GetRandomUnitCircle();

// SystemInfoBindings.cpp
void Register_KeltoEngine_SystemInfo_get_operatingSystem();
void Register_KeltoEngine_SystemInfo_get_systemMemorySize();
void Register_KeltoEngine_SystemInfo_get_graphicsMemorySize();
void Register_KeltoEngine_SystemInfo_get_deviceModel();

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
