// Every internal call of the engine, grouped by managed class in the
// case-insensitive alphabetical order of the classes' full names. A binding
// file adds its stubs to InternalCallRegistrations.h and here.
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"

void RegisterAllInternalCalls()
{
    // KeltoEngine.Bounds
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_Contains();
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance();
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay();
    // KeltoEngine.Component
    Register_KeltoEngine_Component_InternalGetTransform();
    Register_KeltoEngine_Component_InternalGetGameObject();
    Register_KeltoEngine_Component_get_rigidbody();
    Register_KeltoEngine_Component_get_camera();
    Register_KeltoEngine_Component_get_light();
    Register_KeltoEngine_Component_get_animation();
    Register_KeltoEngine_Component_get_renderer();
    Register_KeltoEngine_Component_get_audio();
    Register_KeltoEngine_Component_get_guiText();
    Register_KeltoEngine_Component_get_guiTexture();
    Register_KeltoEngine_Component_get_collider();
    Register_KeltoEngine_Component_GetComponent();
    Register_KeltoEngine_Component_GetComponents();
    Register_KeltoEngine_Component_GetComponentsForListInternal();
    Register_KeltoEngine_Component_set_active();
    Register_KeltoEngine_Component_get_tag();
    Register_KeltoEngine_Component_SendMessage();
    Register_KeltoEngine_Component_SendMessageUpwards();
    // KeltoEngine.Debug
    Register_KeltoEngine_Debug_Internal_Log();
    Register_KeltoEngine_Debug_Internal_LogException();
    Register_KeltoEngine_Debug_get_isDebugBuild();
    Register_KeltoEngine_Debug_INTERNAL_CALL_DrawLine();
    // KeltoEngine.GameObject
    Register_KeltoEngine_GameObject_GetComponent();
    Register_KeltoEngine_GameObject_GetComponentByName();
    Register_KeltoEngine_GameObject_set_isStatic();
    Register_KeltoEngine_GameObject_GetComponentsForListInternal();
    Register_KeltoEngine_GameObject_GetComponentsInternal();
    Register_KeltoEngine_GameObject_get_transform();
    Register_KeltoEngine_GameObject_get_rigidbody();
    Register_KeltoEngine_GameObject_get_camera();
    Register_KeltoEngine_GameObject_get_light();
    Register_KeltoEngine_GameObject_get_animation();
    Register_KeltoEngine_GameObject_get_renderer();
    Register_KeltoEngine_GameObject_get_audio();
    Register_KeltoEngine_GameObject_get_guiText();
    Register_KeltoEngine_GameObject_get_guiTexture();
    Register_KeltoEngine_GameObject_get_layer();
    Register_KeltoEngine_GameObject_set_layer();
    Register_KeltoEngine_GameObject_get_active();
    Register_KeltoEngine_GameObject_set_active();
    Register_KeltoEngine_GameObject_SetActive();
    Register_KeltoEngine_GameObject_get_activeSelf();
    Register_KeltoEngine_GameObject_get_activeInHierarchy();
    Register_KeltoEngine_GameObject_SetActiveRecursively();
    Register_KeltoEngine_GameObject_get_tag();
    Register_KeltoEngine_GameObject_FindGameObjectWithTag();
    Register_KeltoEngine_GameObject_FindGameObjectsWithTag();
    Register_KeltoEngine_GameObject_SendMessage();
    Register_KeltoEngine_GameObject_BroadcastMessage();
    Register_KeltoEngine_GameObject_AddComponent();
    Register_KeltoEngine_GameObject_Internal_AddComponentWithType();
    Register_KeltoEngine_GameObject_Internal_CreateGameObject();
    Register_KeltoEngine_GameObject_Find();
    // KeltoEngine.Gizmos
    Register_KeltoEngine_Gizmos_INTERNAL_CALL_DrawLine();
    Register_KeltoEngine_Gizmos_INTERNAL_CALL_DrawWireCube();
    Register_KeltoEngine_Gizmos_INTERNAL_CALL_DrawIcon();
    Register_KeltoEngine_Gizmos_INTERNAL_set_color();
    Register_KeltoEngine_Gizmos_INTERNAL_set_matrix();
    // KeltoEngine.Matrix4x4
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Inverse();
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Transpose();
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Invert();
    Register_KeltoEngine_Matrix4x4_get_isIdentity();
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_TRS();
    Register_KeltoEngine_Matrix4x4_Ortho();
    Register_KeltoEngine_Matrix4x4_Perspective();
    // KeltoEngine.Object
    Register_KeltoEngine_Object_CompareBaseObjectsInternal();
    Register_KeltoEngine_Object_Internal_CloneSingle();
    Register_KeltoEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle();
    Register_KeltoEngine_Object_Destroy();
    Register_KeltoEngine_Object_DestroyObject();
    Register_KeltoEngine_Object_DestroyImmediate();
    Register_KeltoEngine_Object_FindObjectsOfType();
    Register_KeltoEngine_Object_get_name();
    Register_KeltoEngine_Object_set_name();
    Register_KeltoEngine_Object_DontDestroyOnLoad();
    Register_KeltoEngine_Object_set_hideFlags();
    Register_KeltoEngine_Object_ToString();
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
    // KeltoEngine.Transform
    Register_KeltoEngine_Transform_INTERNAL_get_position();
    Register_KeltoEngine_Transform_INTERNAL_set_position();
    Register_KeltoEngine_Transform_INTERNAL_get_localPosition();
    Register_KeltoEngine_Transform_INTERNAL_set_localPosition();
    Register_KeltoEngine_Transform_INTERNAL_get_localEulerAngles();
    Register_KeltoEngine_Transform_INTERNAL_set_localEulerAngles();
    Register_KeltoEngine_Transform_INTERNAL_get_rotation();
    Register_KeltoEngine_Transform_INTERNAL_set_rotation();
    Register_KeltoEngine_Transform_INTERNAL_get_localRotation();
    Register_KeltoEngine_Transform_INTERNAL_set_localRotation();
    Register_KeltoEngine_Transform_INTERNAL_get_localScale();
    Register_KeltoEngine_Transform_INTERNAL_set_localScale();
    Register_KeltoEngine_Transform_get_parentInternal();
    Register_KeltoEngine_Transform_set_parentInternal();
    Register_KeltoEngine_Transform_SetParent();
    Register_KeltoEngine_Transform_INTERNAL_get_worldToLocalMatrix();
    Register_KeltoEngine_Transform_INTERNAL_get_localToWorldMatrix();
    Register_KeltoEngine_Transform_INTERNAL_CALL_LookAt();
    Register_KeltoEngine_Transform_INTERNAL_CALL_TransformDirection();
    Register_KeltoEngine_Transform_INTERNAL_CALL_InverseTransformDirection();
    Register_KeltoEngine_Transform_INTERNAL_CALL_TransformPoint();
    Register_KeltoEngine_Transform_INTERNAL_CALL_InverseTransformPoint();
    Register_KeltoEngine_Transform_get_root();
    Register_KeltoEngine_Transform_get_childCount();
    Register_KeltoEngine_Transform_DetachChildren();
    Register_KeltoEngine_Transform_SetAsFirstSibling();
    Register_KeltoEngine_Transform_Find();
    Register_KeltoEngine_Transform_INTERNAL_get_lossyScale();
    Register_KeltoEngine_Transform_GetChild();
    // KeltoEngine.UnhandledExceptionHandler
    Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
    Register_KeltoEngine_UnhandledExceptionHandler_IsLoggedByEngine();
}
