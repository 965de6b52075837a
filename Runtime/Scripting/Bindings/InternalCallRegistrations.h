#pragma once
// The registration stubs of the internal calls: one function per internal
// call, defined next to its implementation in the binding file of its managed
// class. RegisterAllInternalCalls runs them all; nothing else does.

// BoundsBindings.cpp
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_Contains();
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance();
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay();

// ComponentBindings.cpp
void Register_KeltoEngine_Component_InternalGetTransform();
void Register_KeltoEngine_Component_InternalGetGameObject();
void Register_KeltoEngine_Component_get_rigidbody();
void Register_KeltoEngine_Component_get_camera();
void Register_KeltoEngine_Component_get_light();
void Register_KeltoEngine_Component_get_animation();
void Register_KeltoEngine_Component_get_renderer();
void Register_KeltoEngine_Component_get_audio();
void Register_KeltoEngine_Component_get_guiText();
void Register_KeltoEngine_Component_get_guiTexture();
void Register_KeltoEngine_Component_get_collider();
void Register_KeltoEngine_Component_GetComponent();
void Register_KeltoEngine_Component_GetComponents();
void Register_KeltoEngine_Component_GetComponentsForListInternal();
void Register_KeltoEngine_Component_set_active();
void Register_KeltoEngine_Component_get_tag();
void Register_KeltoEngine_Component_SendMessage();
void Register_KeltoEngine_Component_SendMessageUpwards();

// DebugBindings.cpp
void Register_KeltoEngine_Debug_Internal_Log();
void Register_KeltoEngine_Debug_Internal_LogException();
void Register_KeltoEngine_Debug_get_isDebugBuild();
void Register_KeltoEngine_Debug_INTERNAL_CALL_DrawLine();

// GameObjectBindings.cpp
void Register_KeltoEngine_GameObject_GetComponent();
void Register_KeltoEngine_GameObject_GetComponentByName();
void Register_KeltoEngine_GameObject_set_isStatic();
void Register_KeltoEngine_GameObject_GetComponentsForListInternal();
void Register_KeltoEngine_GameObject_GetComponentsInternal();
void Register_KeltoEngine_GameObject_get_transform();
void Register_KeltoEngine_GameObject_get_rigidbody();
void Register_KeltoEngine_GameObject_get_camera();
void Register_KeltoEngine_GameObject_get_light();
void Register_KeltoEngine_GameObject_get_animation();
void Register_KeltoEngine_GameObject_get_renderer();
void Register_KeltoEngine_GameObject_get_audio();
void Register_KeltoEngine_GameObject_get_guiText();
void Register_KeltoEngine_GameObject_get_guiTexture();
void Register_KeltoEngine_GameObject_get_layer();
void Register_KeltoEngine_GameObject_set_layer();
void Register_KeltoEngine_GameObject_get_active();
void Register_KeltoEngine_GameObject_set_active();
void Register_KeltoEngine_GameObject_SetActive();
void Register_KeltoEngine_GameObject_get_activeSelf();
void Register_KeltoEngine_GameObject_get_activeInHierarchy();
void Register_KeltoEngine_GameObject_SetActiveRecursively();
void Register_KeltoEngine_GameObject_get_tag();
void Register_KeltoEngine_GameObject_FindGameObjectWithTag();
void Register_KeltoEngine_GameObject_FindGameObjectsWithTag();
void Register_KeltoEngine_GameObject_SendMessage();
void Register_KeltoEngine_GameObject_BroadcastMessage();
void Register_KeltoEngine_GameObject_AddComponent();
void Register_KeltoEngine_GameObject_Internal_AddComponentWithType();
void Register_KeltoEngine_GameObject_Internal_CreateGameObject();
void Register_KeltoEngine_GameObject_Find();

// GizmosBindings.cpp
void Register_KeltoEngine_Gizmos_INTERNAL_CALL_DrawLine();
void Register_KeltoEngine_Gizmos_INTERNAL_CALL_DrawWireCube();
void Register_KeltoEngine_Gizmos_INTERNAL_CALL_DrawIcon();
void Register_KeltoEngine_Gizmos_INTERNAL_set_color();
void Register_KeltoEngine_Gizmos_INTERNAL_set_matrix();

// Matrix4x4Bindings.cpp
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Inverse();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Transpose();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Invert();
void Register_KeltoEngine_Matrix4x4_get_isIdentity();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_TRS();
void Register_KeltoEngine_Matrix4x4_Ortho();
void Register_KeltoEngine_Matrix4x4_Perspective();

// ObjectBindings.cpp
void Register_KeltoEngine_Object_CompareBaseObjectsInternal();
void Register_KeltoEngine_Object_Internal_CloneSingle();
void Register_KeltoEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle();
void Register_KeltoEngine_Object_Destroy();
void Register_KeltoEngine_Object_DestroyObject();
void Register_KeltoEngine_Object_DestroyImmediate();
void Register_KeltoEngine_Object_FindObjectsOfType();
void Register_KeltoEngine_Object_get_name();
void Register_KeltoEngine_Object_set_name();
void Register_KeltoEngine_Object_DontDestroyOnLoad();
void Register_KeltoEngine_Object_set_hideFlags();
void Register_KeltoEngine_Object_ToString();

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

// TransformBindings.cpp
void Register_KeltoEngine_Transform_INTERNAL_get_position();
void Register_KeltoEngine_Transform_INTERNAL_set_position();
void Register_KeltoEngine_Transform_INTERNAL_get_localPosition();
void Register_KeltoEngine_Transform_INTERNAL_set_localPosition();
void Register_KeltoEngine_Transform_INTERNAL_get_localEulerAngles();
void Register_KeltoEngine_Transform_INTERNAL_set_localEulerAngles();
void Register_KeltoEngine_Transform_INTERNAL_get_rotation();
void Register_KeltoEngine_Transform_INTERNAL_set_rotation();
void Register_KeltoEngine_Transform_INTERNAL_get_localRotation();
void Register_KeltoEngine_Transform_INTERNAL_set_localRotation();
void Register_KeltoEngine_Transform_INTERNAL_get_localScale();
void Register_KeltoEngine_Transform_INTERNAL_set_localScale();
void Register_KeltoEngine_Transform_get_parentInternal();
void Register_KeltoEngine_Transform_set_parentInternal();
void Register_KeltoEngine_Transform_SetParent();
void Register_KeltoEngine_Transform_INTERNAL_get_worldToLocalMatrix();
void Register_KeltoEngine_Transform_INTERNAL_get_localToWorldMatrix();
void Register_KeltoEngine_Transform_INTERNAL_CALL_LookAt();
void Register_KeltoEngine_Transform_INTERNAL_CALL_TransformDirection();
void Register_KeltoEngine_Transform_INTERNAL_CALL_InverseTransformDirection();
void Register_KeltoEngine_Transform_INTERNAL_CALL_TransformPoint();
void Register_KeltoEngine_Transform_INTERNAL_CALL_InverseTransformPoint();
void Register_KeltoEngine_Transform_get_root();
void Register_KeltoEngine_Transform_get_childCount();
void Register_KeltoEngine_Transform_DetachChildren();
void Register_KeltoEngine_Transform_SetAsFirstSibling();
void Register_KeltoEngine_Transform_Find();
void Register_KeltoEngine_Transform_INTERNAL_get_lossyScale();
void Register_KeltoEngine_Transform_GetChild();

// UnhandledExceptionHandlerBindings.cpp
void Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
void Register_KeltoEngine_UnhandledExceptionHandler_IsLoggedByEngine();

// Defines the registration stub of one internal call:
// Register_KeltoEngine_<Class>_<method>, registering function under
// "KeltoEngine.<Class>::<method>".
#define KELTO_REGISTER_ICALL(Class, method, function)                                     \
    void Register_KeltoEngine_##Class##_##method()                                     \
    {                                                                                  \
        RegisterInternalCall("KeltoEngine." #Class "::" #method, &function);             \
    }
