/*
 * Declares parameterless functions that each tie a managed method name to a native function,
 * together with a macro that writes the usual body. A binding file includes this header,
 * implements its native functions and then defines its stubs, by macro or by hand; running a stub
 * hands the name and the function's address to RegisterInternalCall. Adding an internal call
 * therefore takes a declaration here, a definition in a binding file and a call from
 * RegisterAllInternalCalls. A stub that is called but not defined fails at link time, while one
 * that is defined but not called leaves its name unregistered.
 */
#pragma once
// The registration stubs of the internal calls: one function per internal
// call, defined next to its implementation in the binding file of its managed
// class. RegisterAllInternalCalls runs them all; nothing else does.

// AsyncOperationBindings.cpp
void Register_KeltoEngine_AsyncOperation_get_isDone();
// C# compiles a property into accessor methods named get_X and set_X, so the prefix is part of the
// method name and has to stay in the stub's name as well.
void Register_KeltoEngine_AsyncOperation_get_progress();
void Register_KeltoEngine_AsyncOperation_InternalDestroy();

// ApplicationBindings.cpp
void Register_KeltoEngine_Application_Quit();
// The return type and parameters of the native function do not show in these declarations; they
// are found at the definition in the binding file. A stub itself takes nothing and returns
// nothing.
void Register_KeltoEngine_Application_get_loadedLevel();
void Register_KeltoEngine_Application_get_loadedLevelName();
void Register_KeltoEngine_Application_LoadLevelAsync();
void Register_KeltoEngine_Application_get_levelCount();
void Register_KeltoEngine_Application_get_isPlaying();
void Register_KeltoEngine_Application_get_isEditor();
void Register_KeltoEngine_Application_get_isWebPlayer();
void Register_KeltoEngine_Application_get_platform();
// One stub covers one accessor. This one stands for the setter alone and registers nothing for
// reading the property.
void Register_KeltoEngine_Application_set_runInBackground();
void Register_KeltoEngine_Application_get_dataPath();
void Register_KeltoEngine_Application_get_persistentDataPath();
void Register_KeltoEngine_Application_get_absoluteURL();
void Register_KeltoEngine_Application_get_keltoVersion();
void Register_KeltoEngine_Application_OpenURL();
void Register_KeltoEngine_Application_set_targetFrameRate();
void Register_KeltoEngine_Application_get_systemLanguage();
void Register_KeltoEngine_Application_SetLogCallbackDefined();
void Register_KeltoEngine_Application_get_internetReachability();
void Register_KeltoEngine_Application_ReplyToUserAuthorizationRequest();
// Underscores inside the method part are literal. With the macro, Application and
// GetUserAuthorizationRequestMode_Internal give this function and a registered name ending in
// "::GetUserAuthorizationRequestMode_Internal".
void Register_KeltoEngine_Application_GetUserAuthorizationRequestMode_Internal();

// BehaviourBindings.cpp
void Register_KeltoEngine_Behaviour_get_enabled();
// Getter and setter are registered separately, so a change to one native function's signature does
// not carry over to the other.
void Register_KeltoEngine_Behaviour_set_enabled();
void Register_KeltoEngine_Behaviour_get_isActiveAndEnabled();
// The groups follow binding files, not classes: from here on the class part is ScriptBehaviour. A
// .NET constructor's metadata name is ".ctor", whose dot cannot appear in a C++ identifier, and
// the macro would turn the method part ctor into "::ctor" without it.
void Register_KeltoEngine_ScriptBehaviour_ctor();
void Register_KeltoEngine_ScriptBehaviour_Internal_CancelInvokeAll();
void Register_KeltoEngine_ScriptBehaviour_Invoke();
void Register_KeltoEngine_ScriptBehaviour_InvokeRepeating();
void Register_KeltoEngine_ScriptBehaviour_StartCoroutine_Auto();
// StartCoroutine and StartCoroutine_Auto are two names with a stub each. The suffix belongs to the
// method name, and registering one does not cover the other.
void Register_KeltoEngine_ScriptBehaviour_StartCoroutine();
void Register_KeltoEngine_ScriptBehaviour_StopCoroutine();
void Register_KeltoEngine_ScriptBehaviour_StopCoroutineViaEnumerator_Auto();
void Register_KeltoEngine_ScriptBehaviour_StopCoroutine_Auto();
void Register_KeltoEngine_ScriptBehaviour_set_useGUILayout();
// Coroutine is a third managed class in this group, so in the macro's form the registered name
// begins with "KeltoEngine.Coroutine::".
void Register_KeltoEngine_Coroutine_ReleaseCoroutine();

// BoundsBindings.cpp
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_Contains();
// INTERNAL_CALL_ is part of the method name, not a mark added by the macro. In
// Matrix4x4Bindings.cpp and ObjectBindings.cpp the functions behind such names receive vectors,
// rotations and matrices by address.
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance();
void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay();

// ComponentBindings.cpp
void Register_KeltoEngine_Component_InternalGetTransform();
void Register_KeltoEngine_Component_InternalGetGameObject();
// The property names from get_rigidbody to get_guiTexture come back in the GameObject group. The
// class part keeps the two sets of C++ functions, and the names they register, apart.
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
// Differs from GetComponents by its suffix alone, so take care to pair the right native function
// with the right name; RegisterInternalCall is given a string and an address, and the macro does
// not compare signatures.
void Register_KeltoEngine_Component_GetComponentsForListInternal();
void Register_KeltoEngine_Component_set_active();
void Register_KeltoEngine_Component_get_tag();
void Register_KeltoEngine_Component_SendMessage();
void Register_KeltoEngine_Component_SendMessageUpwards();

// DebugBindings.cpp
void Register_KeltoEngine_Debug_Internal_Log();
// Internal_Log and Internal_LogException are whole method names. Shortening one here without
// changing the definition and the call would leave the linker looking for a function that does not
// exist.
void Register_KeltoEngine_Debug_Internal_LogException();
void Register_KeltoEngine_Debug_get_isDebugBuild();
void Register_KeltoEngine_Debug_INTERNAL_CALL_DrawLine();

// DisplayBindings.cpp
void Register_KeltoEngine_Display_GetSystemExtImpl();
void Register_KeltoEngine_Display_GetRenderingExtImpl();
void Register_KeltoEngine_Display_GetRenderingBuffersImpl();
void Register_KeltoEngine_Display_SetRenderingResolutionImpl();
void Register_KeltoEngine_Display_ActivateDisplayImpl();

// EventBindings.cpp
void Register_KeltoEngine_Event_Init();
void Register_KeltoEngine_Event_Cleanup();
void Register_KeltoEngine_Event_get_rawType();
// type and rawType have a getter stub each, so neither stands in for the other.
void Register_KeltoEngine_Event_get_type();
void Register_KeltoEngine_Event_GetTypeForControl();
void Register_KeltoEngine_Event_Internal_GetMousePosition();
void Register_KeltoEngine_Event_Internal_GetMouseDelta();
void Register_KeltoEngine_Event_get_modifiers();
void Register_KeltoEngine_Event_get_character();
void Register_KeltoEngine_Event_set_character();
void Register_KeltoEngine_Event_get_commandName();
void Register_KeltoEngine_Event_get_keyCode();
void Register_KeltoEngine_Event_Internal_SetNativeEvent();
void Register_KeltoEngine_Event_Use();
void Register_KeltoEngine_Event_PopEvent();

// GameObjectBindings.cpp
void Register_KeltoEngine_GameObject_GetComponent();
// The name built by the macro has no parameter list, so two native functions of one class cannot
// be told apart by their argument types. Each needs a method name of its own, as GetComponent and
// GetComponentByName have.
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
// SetActive and set_active are different stubs, told apart by letter case and the underscore. C++
// names are case-sensitive, so a slip between them still compiles and links but runs the other
// stub.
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
// INTERNAL_set_ marks a property setter. The one shown in InputBindings.cpp, for the composition
// cursor, takes its struct value by const pointer and returns nothing.
void Register_KeltoEngine_Gizmos_INTERNAL_set_color();
void Register_KeltoEngine_Gizmos_INTERNAL_set_matrix();

// LayerMaskBindings.cpp
void Register_KeltoEngine_LayerMask_LayerToName();
// LayerMaskBindings.cpp writes its two stubs out by hand. There the string literal is not derived
// from the function's name, so a rename has to be made in both places.
void Register_KeltoEngine_LayerMask_NameToLayer();

// InputBindings.cpp
void Register_KeltoEngine_Input_GetKeyInt();
// Key queries by number and by name have separate method names, Int and String, because the
// registered string says nothing about parameters.
void Register_KeltoEngine_Input_GetKeyString();
void Register_KeltoEngine_Input_GetKeyUpInt();
void Register_KeltoEngine_Input_GetKeyDownInt();
void Register_KeltoEngine_Input_GetKeyDownString();
void Register_KeltoEngine_Input_GetAxis();
void Register_KeltoEngine_Input_GetAxisRaw();
void Register_KeltoEngine_Input_GetButton();
void Register_KeltoEngine_Input_GetButtonDown();
void Register_KeltoEngine_Input_GetButtonUp();
void Register_KeltoEngine_Input_GetMouseButton();
void Register_KeltoEngine_Input_GetMouseButtonDown();
void Register_KeltoEngine_Input_GetMouseButtonUp();
void Register_KeltoEngine_Input_ResetInputAxes();
// The native function returns void and writes the vector through a pointer argument; the managed
// declaration has to pass an address to match.
void Register_KeltoEngine_Input_INTERNAL_get_mousePosition();
void Register_KeltoEngine_Input_INTERNAL_get_mouseScrollDelta();
void Register_KeltoEngine_Input_get_anyKey();
void Register_KeltoEngine_Input_get_inputString();
// Unlike the mouse vectors above, the touch record is returned by value, so its layout has to
// agree on the managed and native sides.
void Register_KeltoEngine_Input_GetTouch();
void Register_KeltoEngine_Input_get_touchCount();
void Register_KeltoEngine_Input_set_imeCompositionMode();
void Register_KeltoEngine_Input_get_compositionString();
void Register_KeltoEngine_Input_INTERNAL_set_compositionCursorPos();

// IPhoneBindings.cpp
void Register_KeltoEngine_iPhone_get_generation();

// IPhoneUtilsBindings.cpp
void Register_KeltoEngine_iPhoneUtils_INTERNAL_CALL_PlayMovie();

// Matrix4x4Bindings.cpp
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Inverse();
// The Matrix4x4 stubs are also written without the macro, so the registered string and the
// function's name are kept in step by hand.
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Transpose();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Invert();
void Register_KeltoEngine_Matrix4x4_get_isIdentity();
void Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_TRS();
// Ortho and Perspective take plain floats and return the matrix by value; their names have no
// INTERNAL_CALL_ prefix, unlike TRS, which takes its three inputs by address.
void Register_KeltoEngine_Matrix4x4_Ortho();
void Register_KeltoEngine_Matrix4x4_Perspective();

// ObjectBindings.cpp
void Register_KeltoEngine_Object_CompareBaseObjectsInternal();
void Register_KeltoEngine_Object_Internal_CloneSingle();
// Object is the class part and all that follows, both prefixes included, is the method part, as
// the macro call in ObjectBindings.cpp shows.
void Register_KeltoEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle();
void Register_KeltoEngine_Object_Destroy();
// Destroy and DestroyObject are two managed names for one native function, Object_CUSTOM_Destroy.
// A change to that function reaches both.
void Register_KeltoEngine_Object_DestroyObject();
void Register_KeltoEngine_Object_DestroyImmediate();
void Register_KeltoEngine_Object_FindObjectsOfType();
void Register_KeltoEngine_Object_get_name();
void Register_KeltoEngine_Object_set_name();
void Register_KeltoEngine_Object_DontDestroyOnLoad();
void Register_KeltoEngine_Object_set_hideFlags();
void Register_KeltoEngine_Object_ToString();

// PlayerPrefsBindings.cpp
void Register_KeltoEngine_PlayerPrefs_TrySetInt();
// The doubled Set is part of the name. Tidying it here alone would declare a different function
// and leave callers of this one without a declaration.
void Register_KeltoEngine_PlayerPrefs_TrySetSetString();
void Register_KeltoEngine_PlayerPrefs_GetInt();
void Register_KeltoEngine_PlayerPrefs_GetString();
void Register_KeltoEngine_PlayerPrefs_HasKey();
void Register_KeltoEngine_PlayerPrefs_DeleteAll();

// QuaternionBindings.cpp
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_AngleAxis();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_FromToRotation();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_LookRotation();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Slerp();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Inverse();
// Internal_ is part of the method part here, after INTERNAL_CALL_; both prefixes have to be kept
// in the registered name.
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad();
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad();

// RandomBindings.cpp
void Register_KeltoEngine_Random_Range();
void Register_KeltoEngine_Random_RandomRangeInt();
void Register_KeltoEngine_Random_GetRandomUnitCircle();
void Register_KeltoEngine_Random_INTERNAL_get_insideUnitSphere();
void Register_KeltoEngine_Random_INTERNAL_get_onUnitSphere();
void Register_KeltoEngine_Random_INTERNAL_get_rotation();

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
// In this group fixedDeltaTime and timeScale have a setter stub beside the getter; the other time
// values have a getter alone.
void Register_KeltoEngine_Time_set_fixedDeltaTime();
void Register_KeltoEngine_Time_get_timeScale();
void Register_KeltoEngine_Time_set_timeScale();
void Register_KeltoEngine_Time_get_frameCount();
void Register_KeltoEngine_Time_get_realtimeSinceStartup();

// TouchScreenKeyboardBindings.cpp
void Register_KeltoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper();
void Register_KeltoEngine_TouchScreenKeyboard_Destroy();
void Register_KeltoEngine_TouchScreenKeyboard_get_text();
void Register_KeltoEngine_TouchScreenKeyboard_set_text();
void Register_KeltoEngine_TouchScreenKeyboard_set_hideInput();
void Register_KeltoEngine_TouchScreenKeyboard_get_active();
void Register_KeltoEngine_TouchScreenKeyboard_set_active();
void Register_KeltoEngine_TouchScreenKeyboard_get_done();
void Register_KeltoEngine_TouchScreenKeyboard_get_wasCanceled();

// TransformBindings.cpp
void Register_KeltoEngine_Transform_INTERNAL_get_position();
// Position, rotation, their local forms, localEulerAngles and localScale come as getter and setter
// pairs. The two matrices and lossyScale further down have a getter alone.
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
// SetParent and set_parentInternal are separate entries, so a change in how a parent is assigned
// may concern two native functions.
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

// ResourcesBindings.cpp
void Register_KeltoEngine_Resources_Load();
void Register_KeltoEngine_Resources_LoadAll();
void Register_KeltoEngine_Resources_GetBuiltinResource();
void Register_KeltoEngine_Resources_UnloadUnusedAssets();

// AssetBundleBindings.cpp
void Register_KeltoEngine_AssetBundle_Load();
void Register_KeltoEngine_AssetBundle_Internal_LoadAsync();
void Register_KeltoEngine_AssetBundle_CreateFromFile();
void Register_KeltoEngine_AssetBundle_Internal_CreateFromMemory();
void Register_KeltoEngine_AssetBundle_CreateFromMemoryImmediate();
// The class part is AssetBundleCreateRequest, not AssetBundle: no underscore follows AssetBundle
// here, while AssetBundle_CreateFromFile has one.
void Register_KeltoEngine_AssetBundleCreateRequest_get_assetBundle();
void Register_KeltoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks();

// ScriptableObjectBindings.cpp
void Register_KeltoEngine_ScriptableObject_Internal_CreateScriptableObject();
void Register_KeltoEngine_ScriptableObject_CreateInstance();
void Register_KeltoEngine_ScriptableObject_CreateInstanceFromType();

// SocialPlatformBindings.cpp
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
// If the managed class name contains namespace dots, the macro cannot build this stub: a dotted
// name cannot be pasted into an identifier, and one written with underscores would be registered
// with underscores. The string then has to be spelled out in a handwritten stub.
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI();
// From here the class part ends in GcLeaderboard instead of GameCenterPlatform. Both classes have
// an Internal_LoadScores, so the class part is what separates the two stubs.
void Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading();
void Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose();

// Defines the registration stub of one internal call:
// Register_KeltoEngine_<Class>_<method>, registering function under
// "KeltoEngine.<Class>::<method>".
#define KELTO_REGISTER_ICALL(Class, method, function)                                     \
    void Register_KeltoEngine_##Class##_##method()                                     \
    {                                                                                  \
        RegisterInternalCall("KeltoEngine." #Class "::" #method, &function);             \
    }

// WWWBindings.cpp
void Register_KeltoEngine_WWW_DestroyWWW();
// These declarations may follow the macro because it is expanded where a binding file uses it.
// That file must also have RegisterInternalCall declared, which this header does not do.
void Register_KeltoEngine_WWW_InitWWW();
void Register_KeltoEngine_WWW_get_isDone();
void Register_KeltoEngine_WWW_get_error();
void Register_KeltoEngine_WWW_get_bytes();
void Register_KeltoEngine_WWW_get_responseHeadersString();
