// Every internal call of the engine, grouped by managed class in the
// case-insensitive alphabetical order of the classes' full names. A binding
// file adds its stubs to InternalCallRegistrations.h and here.
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"

// Calls one registration function per managed method. A function that is declared and defined but
// not called here is not registered by this list, and the build gives no error for it; a call
// whose definition is gone fails at link time. The function name joins namespace, class and method
// with underscores, so Register_KeltoEngine_Random_Range registers "KeltoEngine.Random::Range".
void RegisterAllInternalCalls()
{
    // KeltoEngine.AsyncOperation
    Register_KeltoEngine_AsyncOperation_get_isDone();
    // The get_ prefix is the name .NET compilers give a property's getter. A managed property
    // therefore appears here as its accessor, and a property with both accessors needs two
    // registrations.
    Register_KeltoEngine_AsyncOperation_get_progress();
    Register_KeltoEngine_AsyncOperation_InternalDestroy();
    // KeltoEngine.Application
    Register_KeltoEngine_Application_Quit();
    Register_KeltoEngine_Application_get_loadedLevel();
    Register_KeltoEngine_Application_get_loadedLevelName();
    Register_KeltoEngine_Application_LoadLevelAsync();
    Register_KeltoEngine_Application_get_levelCount();
    Register_KeltoEngine_Application_get_isPlaying();
    Register_KeltoEngine_Application_get_isEditor();
    Register_KeltoEngine_Application_get_isWebPlayer();
    Register_KeltoEngine_Application_get_platform();
    // For runInBackground, as for targetFrameRate below, this list holds the setter alone. A
    // managed getter bound to an internal call would need its own function and its own line here.
    Register_KeltoEngine_Application_set_runInBackground();
    Register_KeltoEngine_Application_get_dataPath();
    Register_KeltoEngine_Application_get_persistentDataPath();
    Register_KeltoEngine_Application_get_absoluteURL();
    Register_KeltoEngine_Application_get_keltoVersion();
    Register_KeltoEngine_Application_OpenURL();
    Register_KeltoEngine_Application_set_targetFrameRate();
    Register_KeltoEngine_Application_get_systemLanguage();
    Register_KeltoEngine_Application_SetLogCallbackDefined();
    Register_KeltoEngine_Application_get_internetReachability();
    Register_KeltoEngine_Application_ReplyToUserAuthorizationRequest();
    // The _Internal suffix belongs to the method name. Dropping it to tidy the list would break
    // the link with the function's declaration and definition.
    Register_KeltoEngine_Application_GetUserAuthorizationRequestMode_Internal();
    // KeltoEngine.Behaviour
    Register_KeltoEngine_Behaviour_get_enabled();
    Register_KeltoEngine_Behaviour_set_enabled();
    // Read-only beside the enabled pair above: isActiveAndEnabled has no setter in this group, so
    // scripts change it through other state and not through this entry.
    Register_KeltoEngine_Behaviour_get_isActiveAndEnabled();
    // KeltoEngine.Bounds
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_Contains();
    // INTERNAL_CALL_ is part of the managed method's name. In the Quaternion bindings, functions
    // registered under this prefix take their vector and quaternion arguments by address, so the
    // native signature has to use pointers for them.
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance();
    Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay();
    // KeltoEngine.Component
    Register_KeltoEngine_Component_InternalGetTransform();
    Register_KeltoEngine_Component_InternalGetGameObject();
    // The shortcut getters from here to collider are separate entries, not one call with a type
    // argument. Adding a shortcut takes a new function and a new line, and GameObject needs its
    // own, because the class is part of the registered name.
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
    // Component and GameObject both have a GetComponentsForListInternal. The class name keeps the
    // two registrations apart, so changing one binding leaves the other as it was.
    Register_KeltoEngine_Component_GetComponentsForListInternal();
    Register_KeltoEngine_Component_set_active();
    Register_KeltoEngine_Component_get_tag();
    Register_KeltoEngine_Component_SendMessage();
    // Message sending is split between the classes: SendMessageUpwards is listed for Component and
    // BroadcastMessage for GameObject, while SendMessage is listed for both.
    Register_KeltoEngine_Component_SendMessageUpwards();
    // KeltoEngine.Coroutine
    Register_KeltoEngine_Coroutine_ReleaseCoroutine();
    // KeltoEngine.Debug
    Register_KeltoEngine_Debug_Internal_Log();
    // Exceptions have their own entry beside Internal_Log, so a change to how plain messages are
    // bound does not carry over to logged exceptions.
    Register_KeltoEngine_Debug_Internal_LogException();
    Register_KeltoEngine_Debug_get_isDebugBuild();
    Register_KeltoEngine_Debug_INTERNAL_CALL_DrawLine();
    // KeltoEngine.Display
    Register_KeltoEngine_Display_GetSystemExtImpl();
    // The Impl suffix is again part of the method name, and the group uses it throughout. A new
    // Display call has to be spelled here exactly as its function is declared.
    Register_KeltoEngine_Display_GetRenderingExtImpl();
    Register_KeltoEngine_Display_GetRenderingBuffersImpl();
    Register_KeltoEngine_Display_SetRenderingResolutionImpl();
    Register_KeltoEngine_Display_ActivateDisplayImpl();
    // KeltoEngine.Event
    Register_KeltoEngine_Event_Init();
    Register_KeltoEngine_Event_Cleanup();
    Register_KeltoEngine_Event_get_rawType();
    // type and rawType are two registrations with similar names. Swapping their functions would
    // still compile if the signatures matched, and would show only when a script reads the wrong
    // one.
    Register_KeltoEngine_Event_get_type();
    Register_KeltoEngine_Event_GetTypeForControl();
    Register_KeltoEngine_Event_Internal_GetMousePosition();
    Register_KeltoEngine_Event_Internal_GetMouseDelta();
    Register_KeltoEngine_Event_get_modifiers();
    Register_KeltoEngine_Event_get_character();
    // character is the one property in this group with both a getter and a setter; modifiers,
    // commandName and keyCode are listed with getters only.
    Register_KeltoEngine_Event_set_character();
    Register_KeltoEngine_Event_get_commandName();
    Register_KeltoEngine_Event_get_keyCode();
    Register_KeltoEngine_Event_Internal_SetNativeEvent();
    Register_KeltoEngine_Event_Use();
    Register_KeltoEngine_Event_PopEvent();
    // KeltoEngine.GameObject
    Register_KeltoEngine_GameObject_GetComponent();
    // The lookup by name is a method of its own rather than an overload of GetComponent. The
    // registration strings carry no parameter types, so two overloads under one name could not be
    // told apart by that string.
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
    // set_active and SetActive differ only in the underscore and the capitals, yet they are
    // separate managed methods. Both lines are needed: one serves the property, the other the
    // method call.
    Register_KeltoEngine_GameObject_set_active();
    Register_KeltoEngine_GameObject_SetActive();
    Register_KeltoEngine_GameObject_get_activeSelf();
    // activeSelf and activeInHierarchy are listed as getters only. Writes to the active state go
    // through set_active, SetActive or SetActiveRecursively.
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
    // color and matrix are listed as setters only, under the INTERNAL_set_ form that Transform
    // also uses for its vector and rotation properties.
    Register_KeltoEngine_Gizmos_INTERNAL_set_color();
    Register_KeltoEngine_Gizmos_INTERNAL_set_matrix();
    // KeltoEngine.LayerMask
    Register_KeltoEngine_LayerMask_LayerToName();
    // The two directions of the layer mapping are independent registrations, so both must be kept
    // for a script to go from a name to a layer and back.
    Register_KeltoEngine_LayerMask_NameToLayer();
    // KeltoEngine.Input
    Register_KeltoEngine_Input_GetKeyInt();
    // Int and String in these names stand in for overloads, as the registered text has no
    // signature. Key-held and key-down queries exist in both forms; the key-up query is listed in
    // the Int form only.
    Register_KeltoEngine_Input_GetKeyString();
    Register_KeltoEngine_Input_GetKeyUpInt();
    Register_KeltoEngine_Input_GetKeyDownInt();
    Register_KeltoEngine_Input_GetKeyDownString();
    Register_KeltoEngine_Input_GetAxis();
    Register_KeltoEngine_Input_GetAxisRaw();
    Register_KeltoEngine_Input_GetButton();
    Register_KeltoEngine_Input_GetButtonDown();
    Register_KeltoEngine_Input_GetButtonUp();
    Register_KeltoEngine_Input_GetMouseButton();
    Register_KeltoEngine_Input_GetMouseButtonDown();
    Register_KeltoEngine_Input_GetMouseButtonUp();
    Register_KeltoEngine_Input_ResetInputAxes();
    // mousePosition and mouseScrollDelta use the INTERNAL_get_ form, unlike anyKey or touchCount.
    // In the Random bindings, getters of this form return nothing and write their result through
    // an output pointer.
    Register_KeltoEngine_Input_INTERNAL_get_mousePosition();
    Register_KeltoEngine_Input_INTERNAL_get_mouseScrollDelta();
    Register_KeltoEngine_Input_get_anyKey();
    Register_KeltoEngine_Input_get_inputString();
    Register_KeltoEngine_Input_GetTouch();
    Register_KeltoEngine_Input_get_touchCount();
    Register_KeltoEngine_Input_set_imeCompositionMode();
    Register_KeltoEngine_Input_get_compositionString();
    Register_KeltoEngine_Input_INTERNAL_set_compositionCursorPos();
    // KeltoEngine.iPhone
    Register_KeltoEngine_iPhone_get_generation();
    // KeltoEngine.iPhoneUtils
    Register_KeltoEngine_iPhoneUtils_INTERNAL_CALL_PlayMovie();
    // KeltoEngine.Matrix4x4
    Register_KeltoEngine_Matrix4x4_INTERNAL_CALL_Inverse();
    // Inverse and Invert in this group are different methods whose names differ in the last
    // letters. Check the ending when editing, since mixing them up still gives a valid function
    // name.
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
    // Destroy, DestroyObject and DestroyImmediate each have their own registration. Removing one
    // as an apparent duplicate would leave its managed method without the binding made here.
    Register_KeltoEngine_Object_DestroyObject();
    Register_KeltoEngine_Object_DestroyImmediate();
    Register_KeltoEngine_Object_FindObjectsOfType();
    Register_KeltoEngine_Object_get_name();
    Register_KeltoEngine_Object_set_name();
    Register_KeltoEngine_Object_DontDestroyOnLoad();
    Register_KeltoEngine_Object_set_hideFlags();
    Register_KeltoEngine_Object_ToString();
    // KeltoEngine.PlayerPrefs
    Register_KeltoEngine_PlayerPrefs_TrySetInt();
    // Matches the doubled "Set" in the PlayerPrefs bindings. Correcting the spelling on this line
    // alone would name a function that does not exist.
    Register_KeltoEngine_PlayerPrefs_TrySetSetString();
    Register_KeltoEngine_PlayerPrefs_GetInt();
    Register_KeltoEngine_PlayerPrefs_GetString();
    Register_KeltoEngine_PlayerPrefs_HasKey();
    Register_KeltoEngine_PlayerPrefs_DeleteAll();
    // KeltoEngine.Quaternion
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_AngleAxis();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_FromToRotation();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_LookRotation();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Slerp();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Inverse();
    // The two Euler conversions carry both INTERNAL_CALL_ and Internal_ in their names; the
    // registered string keeps both parts, as in
    // "KeltoEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad".
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad();
    Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad();
    // KeltoEngine.Random
    Register_KeltoEngine_Random_Range();
    Register_KeltoEngine_Random_RandomRangeInt();
    Register_KeltoEngine_Random_GetRandomUnitCircle();
    // The three INTERNAL_get_ entries are property getters, while GetRandomUnitCircle is a plain
    // method. All four write to an output pointer; Range and RandomRangeInt return their number
    // directly.
    Register_KeltoEngine_Random_INTERNAL_get_insideUnitSphere();
    Register_KeltoEngine_Random_INTERNAL_get_onUnitSphere();
    Register_KeltoEngine_Random_INTERNAL_get_rotation();
    // KeltoEngine.ScriptBehaviour
    Register_KeltoEngine_ScriptBehaviour_ctor();
    Register_KeltoEngine_ScriptBehaviour_Internal_CancelInvokeAll();
    Register_KeltoEngine_ScriptBehaviour_Invoke();
    Register_KeltoEngine_ScriptBehaviour_InvokeRepeating();
    Register_KeltoEngine_ScriptBehaviour_StartCoroutine_Auto();
    // StartCoroutine and StartCoroutine_Auto are separate entries, and stopping has three. The
    // suffixes tell apart methods that a registration string without parameter types could not
    // separate as overloads.
    Register_KeltoEngine_ScriptBehaviour_StartCoroutine();
    Register_KeltoEngine_ScriptBehaviour_StopCoroutine();
    Register_KeltoEngine_ScriptBehaviour_StopCoroutineViaEnumerator_Auto();
    Register_KeltoEngine_ScriptBehaviour_StopCoroutine_Auto();
    Register_KeltoEngine_ScriptBehaviour_set_useGUILayout();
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
    // Of the Time properties only fixedDeltaTime and timeScale have setters here; the others are
    // read-only through this list.
    Register_KeltoEngine_Time_set_fixedDeltaTime();
    Register_KeltoEngine_Time_get_timeScale();
    Register_KeltoEngine_Time_set_timeScale();
    Register_KeltoEngine_Time_get_frameCount();
    Register_KeltoEngine_Time_get_realtimeSinceStartup();
    // KeltoEngine.TouchScreenKeyboard
    Register_KeltoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper();
    // The line above repeats the class name because the managed method's own name begins with
    // TouchScreenKeyboard. The first occurrence is the class and the second belongs to the method.
    Register_KeltoEngine_TouchScreenKeyboard_Destroy();
    Register_KeltoEngine_TouchScreenKeyboard_get_text();
    Register_KeltoEngine_TouchScreenKeyboard_set_text();
    Register_KeltoEngine_TouchScreenKeyboard_set_hideInput();
    Register_KeltoEngine_TouchScreenKeyboard_get_active();
    // text and active are listed with both accessors, hideInput with a setter only, and done and
    // wasCanceled with getters only.
    Register_KeltoEngine_TouchScreenKeyboard_set_active();
    Register_KeltoEngine_TouchScreenKeyboard_get_done();
    Register_KeltoEngine_TouchScreenKeyboard_get_wasCanceled();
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
    // SetParent is registered beside the parentInternal accessors as a third way to the parent
    // link, so a change to parenting rules has to consider both set_parentInternal and SetParent.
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
    // lossyScale is listed with a getter only, as are the two matrices above; position, rotation
    // and scale can be written through their own INTERNAL_set_ entries.
    Register_KeltoEngine_Transform_INTERNAL_get_lossyScale();
    Register_KeltoEngine_Transform_GetChild();
    // KeltoEngine.UnhandledExceptionHandler
    Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
    Register_KeltoEngine_UnhandledExceptionHandler_IsLoggedByEngine();
    // KeltoEngine.Resources
    Register_KeltoEngine_Resources_Load();
    Register_KeltoEngine_Resources_LoadAll();
    Register_KeltoEngine_Resources_GetBuiltinResource();
    Register_KeltoEngine_Resources_UnloadUnusedAssets();
    // KeltoEngine.AssetBundle and its requests
    Register_KeltoEngine_AssetBundle_Load();
    Register_KeltoEngine_AssetBundle_Internal_LoadAsync();
    Register_KeltoEngine_AssetBundle_CreateFromFile();
    Register_KeltoEngine_AssetBundle_Internal_CreateFromMemory();
    Register_KeltoEngine_AssetBundle_CreateFromMemoryImmediate();
    // From here the entries belong to AssetBundleCreateRequest, a class of its own. Its
    // registration strings need that class name and not AssetBundle's.
    Register_KeltoEngine_AssetBundleCreateRequest_get_assetBundle();
    Register_KeltoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks();
    // KeltoEngine.ScriptableObject
    Register_KeltoEngine_ScriptableObject_Internal_CreateScriptableObject();
    Register_KeltoEngine_ScriptableObject_CreateInstance();
    Register_KeltoEngine_ScriptableObject_CreateInstanceFromType();
    // KeltoEngine.SocialPlatforms.GameCenter
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI();
    // The class changes from GameCenterPlatform to GcLeaderboard here. Both have an
    // Internal_LoadScores, so the class part of the name is what keeps the two registrations
    // distinct. The underscores also join the nested namespace, so a name cannot be split into
    // class and method by counting them.
    Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading();
    Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose();
    // KeltoEngine.WWW
    Register_KeltoEngine_WWW_DestroyWWW();
    Register_KeltoEngine_WWW_InitWWW();
    Register_KeltoEngine_WWW_get_isDone();
    Register_KeltoEngine_WWW_get_error();
    Register_KeltoEngine_WWW_get_bytes();
    Register_KeltoEngine_WWW_get_responseHeadersString();
}
