// The scripting manager's class table: the engine's own managed classes and
// methods, looked up by name in this order when the manager is loaded. No
// include guard: each includer defines the two macros first.
//   KELTO_COMMON_CLASS(member, assembly, namespace, class, lookup)
//   KELTO_COMMON_METHOD(member, assembly, namespace, class, method, lookup)
// lookup: Required (missing: error), Optional (silent), Engine (engine
// assembly only, missing: error), EngineOptional, FloatArray (the array class
// of the named element class).

KELTO_COMMON_CLASS(scriptBehaviour, "KeltoEngine.dll", "KeltoEngine", "ScriptBehaviour", Required)
KELTO_COMMON_CLASS(component, "KeltoEngine.dll", "KeltoEngine", "Component", Required)
KELTO_COMMON_CLASS(scriptableObject, "KeltoEngine.dll", "KeltoEngine", "ScriptableObject", Required)
KELTO_COMMON_CLASS(vector2, "KeltoEngine.dll", "KeltoEngine", "Vector2", Required)
KELTO_COMMON_CLASS(vector3, "KeltoEngine.dll", "KeltoEngine", "Vector3", Required)
KELTO_COMMON_CLASS(vector4, "KeltoEngine.dll", "KeltoEngine", "Vector4", Required)
KELTO_COMMON_CLASS(rect, "KeltoEngine.dll", "KeltoEngine", "Rect", Required)
KELTO_COMMON_CLASS(rectOffset, "KeltoEngine.dll", "KeltoEngine", "RectOffset", Required)
KELTO_COMMON_CLASS(quaternion, "KeltoEngine.dll", "KeltoEngine", "Quaternion", Required)
KELTO_COMMON_CLASS(matrix4x4, "KeltoEngine.dll", "KeltoEngine", "Matrix4x4", Required)
KELTO_COMMON_CLASS(bounds, "KeltoEngine.dll", "KeltoEngine", "Bounds", Required)
KELTO_COMMON_CLASS(resolution, "KeltoEngine.dll", "KeltoEngine", "Resolution", Required)
KELTO_COMMON_CLASS(particle, "KeltoEngine.dll", "KeltoEngine", "Particle", Required)
KELTO_COMMON_CLASS(color, "KeltoEngine.dll", "KeltoEngine", "Color", Required)
KELTO_COMMON_CLASS(color32, "KeltoEngine.dll", "KeltoEngine", "Color32", Required)
KELTO_COMMON_CLASS(raycastHit, "KeltoEngine.dll", "KeltoEngine", "RaycastHit", Optional)
KELTO_COMMON_CLASS(raycastHit2D, "KeltoEngine.dll", "KeltoEngine", "RaycastHit2D", Optional)
KELTO_COMMON_CLASS(animationState, "KeltoEngine.dll", "KeltoEngine", "AnimationState", Optional)
KELTO_COMMON_CLASS(collider, "KeltoEngine.dll", "KeltoEngine", "Collider", Optional)
KELTO_COMMON_CLASS(camera, "KeltoEngine.dll", "KeltoEngine", "Camera", Required)
KELTO_COMMON_CLASS(renderTexture, "KeltoEngine.dll", "KeltoEngine", "RenderTexture", Required)
KELTO_COMMON_CLASS(layerMask, "KeltoEngine.dll", "KeltoEngine", "LayerMask", Required)
KELTO_COMMON_CLASS(waitForSeconds, "KeltoEngine.dll", "KeltoEngine", "WaitForSeconds", Required)
KELTO_COMMON_CLASS(waitForFixedUpdate, "KeltoEngine.dll", "KeltoEngine", "WaitForFixedUpdate", Required)
KELTO_COMMON_CLASS(waitForEndOfFrame, "KeltoEngine.dll", "KeltoEngine", "WaitForEndOfFrame", Required)
KELTO_COMMON_CLASS(characterInfo, "KeltoEngine.dll", "KeltoEngine", "CharacterInfo", Required)
KELTO_COMMON_METHOD(font_InvokeTextureRebuilt_Internal,
                   "KeltoEngine.dll", "KeltoEngine", "Font", "InvokeTextureRebuilt_Internal", Required)
KELTO_COMMON_CLASS(www, "KeltoEngine.dll", "KeltoEngine", "WWW", Optional)
KELTO_COMMON_CLASS(mesh, "KeltoEngine.dll", "KeltoEngine", "Mesh", Optional)
KELTO_COMMON_CLASS(coroutine, "KeltoEngine.dll", "KeltoEngine", "Coroutine", Required)
KELTO_COMMON_CLASS(collision, "KeltoEngine.dll", "KeltoEngine", "Collision", Optional)
KELTO_COMMON_CLASS(contactPoint, "KeltoEngine.dll", "KeltoEngine", "ContactPoint", Optional)
KELTO_COMMON_CLASS(controllerColliderHit, "KeltoEngine.dll", "KeltoEngine", "ControllerColliderHit", Optional)
KELTO_COMMON_CLASS(collision2D, "KeltoEngine.dll", "KeltoEngine", "Collision2D", Optional)
KELTO_COMMON_CLASS(contactPoint2D, "KeltoEngine.dll", "KeltoEngine", "ContactPoint2D", Optional)
KELTO_COMMON_CLASS(engineObject, "KeltoEngine.dll", "KeltoEngine", "Object", Required)
KELTO_COMMON_CLASS(event, "KeltoEngine.dll", "KeltoEngine", "Event", Required)
KELTO_COMMON_CLASS(serializeField, "KeltoEngine.dll", "KeltoEngine", "SerializeField", Required)
KELTO_COMMON_CLASS(serializePrivateVariables, "KeltoEngine.dll", "KeltoEngine", "SerializePrivateVariables", Engine)
KELTO_COMMON_CLASS(hideInInspector, "KeltoEngine.dll", "KeltoEngine", "HideInInspector", Engine)
KELTO_COMMON_CLASS(formerlySerializedAsAttribute,
                   "KeltoEngine.dll", "KeltoEngine.Serialization", "FormerlySerializedAsAttribute", EngineOptional)
KELTO_COMMON_CLASS(iSerializationCallbackReceiver,
                   "KeltoEngine.dll", "KeltoEngine", "ISerializationCallbackReceiver", Required)
KELTO_COMMON_METHOD(iSerializationCallbackReceiver_OnBeforeSerialize,
                   "KeltoEngine.dll", "KeltoEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", Required)
KELTO_COMMON_METHOD(iSerializationCallbackReceiver_OnAfterDeserialize,
                   "KeltoEngine.dll", "KeltoEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", Required)
KELTO_COMMON_CLASS(rpc, "KeltoEngine.dll", "KeltoEngine", "RPC", Optional)
KELTO_COMMON_CLASS(hostData, "KeltoEngine.dll", "KeltoEngine", "HostData", Optional)
KELTO_COMMON_CLASS(bitStream, "KeltoEngine.dll", "KeltoEngine", "BitStream", Optional)
KELTO_COMMON_CLASS(networkPlayer, "KeltoEngine.dll", "KeltoEngine", "NetworkPlayer", Optional)
KELTO_COMMON_CLASS(networkViewID, "KeltoEngine.dll", "KeltoEngine", "NetworkViewID", Optional)
KELTO_COMMON_CLASS(networkMessageInfo, "KeltoEngine.dll", "KeltoEngine", "NetworkMessageInfo", Optional)
KELTO_COMMON_CLASS(guiStyle, "KeltoEngine.dll", "KeltoEngine", "GUIStyle", Required)
KELTO_COMMON_CLASS(textGenerator, "KeltoEngine.dll", "KeltoEngine", "TextGenerator", Required)
KELTO_COMMON_CLASS(animationCurve, "KeltoEngine.dll", "KeltoEngine", "AnimationCurve", Required)
KELTO_COMMON_CLASS(boneWeight, "KeltoEngine.dll", "KeltoEngine", "BoneWeight", Required)
KELTO_COMMON_CLASS(terrain, "KeltoEngine.dll", "KeltoEngine", "Terrain", Optional)
KELTO_COMMON_CLASS(detailPrototype, "KeltoEngine.dll", "KeltoEngine", "DetailPrototype", Optional)
KELTO_COMMON_CLASS(treePrototype, "KeltoEngine.dll", "KeltoEngine", "TreePrototype", Optional)
KELTO_COMMON_CLASS(treeInstance, "KeltoEngine.dll", "KeltoEngine", "TreeInstance", Optional)
KELTO_COMMON_CLASS(splatPrototype, "KeltoEngine.dll", "KeltoEngine", "SplatPrototype", Optional)
KELTO_COMMON_CLASS(animationEvent, "KeltoEngine.dll", "KeltoEngine", "AnimationEvent", Required)
KELTO_COMMON_CLASS(assetBundleRequest, "KeltoEngine.dll", "KeltoEngine", "AssetBundleRequest", Required)
KELTO_COMMON_CLASS(resourceRequest, "KeltoEngine.dll", "KeltoEngine", "ResourceRequest", Optional)
KELTO_COMMON_CLASS(asyncOperation, "KeltoEngine.dll", "KeltoEngine", "AsyncOperation", Required)
KELTO_COMMON_CLASS(assetBundleCreateRequest, "KeltoEngine.dll", "KeltoEngine", "AssetBundleCreateRequest", Required)
KELTO_COMMON_CLASS(cacheIndex, "KeltoEngine.dll", "KeltoEngine", "CacheIndex", Required)
KELTO_COMMON_CLASS(cachedFile, "KeltoEngine.dll", "KeltoEngine", "CachedFile", Optional)
KELTO_COMMON_CLASS(keyframe, "KeltoEngine.dll", "KeltoEngine", "Keyframe", Required)
KELTO_COMMON_CLASS(eventSecondEntry, "KeltoEngine.dll", "KeltoEngine", "Event", Required)
KELTO_COMMON_CLASS(imageEffectOpaque, "KeltoEngine.dll", "KeltoEngine", "ImageEffectOpaque", Optional)
KELTO_COMMON_CLASS(imageEffectTransformsToLDR,
                   "KeltoEngine.dll", "KeltoEngine", "ImageEffectTransformsToLDR", Optional)
KELTO_COMMON_CLASS(iEnumerator, "mscorlib.dll", "System.Collections", "IEnumerator", Required)
KELTO_COMMON_CLASS(systemObject, "mscorlib.dll", "System", "Object", Required)
KELTO_COMMON_CLASS(systemString, "mscorlib.dll", "System", "String", Required)
KELTO_COMMON_CLASS(int32, "mscorlib.dll", "System", "Int32", Required)
KELTO_COMMON_CLASS(int64, "mscorlib.dll", "System", "Int64", Required)
KELTO_COMMON_CLASS(floatSingle, "mscorlib.dll", "System", "Single", Required)
KELTO_COMMON_CLASS(floatDouble, "mscorlib.dll", "System", "Double", Required)
KELTO_COMMON_CLASS(byte, "mscorlib.dll", "System", "Byte", Required)
KELTO_COMMON_CLASS(intPtr, "mscorlib.dll", "System", "IntPtr", Required)
KELTO_COMMON_CLASS(uInt16, "mscorlib.dll", "System", "UInt16", Required)
KELTO_COMMON_CLASS(uInt32, "mscorlib.dll", "System", "UInt32", Required)
KELTO_COMMON_CLASS(int16, "mscorlib.dll", "System", "Int16", Required)
KELTO_COMMON_CLASS(boolean, "mscorlib.dll", "System", "Boolean", Required)
KELTO_COMMON_CLASS(multicastDelegate, "mscorlib.dll", "System", "MulticastDelegate", Required)
KELTO_COMMON_METHOD(attributeHelperEngine_GetRequiredComponents,
                   "KeltoEngine.dll", "KeltoEngine", "AttributeHelperEngine", "GetRequiredComponents", Required)
KELTO_COMMON_METHOD(attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion,
                   "KeltoEngine.dll", "KeltoEngine", "AttributeHelperEngine",
                   "GetParentTypeDisallowingMultipleInclusion", Required)
KELTO_COMMON_METHOD(setupCoroutine_InvokeMember,
                   "KeltoEngine.dll", "KeltoEngine", "SetupCoroutine", "InvokeMember", Required)
KELTO_COMMON_METHOD(setupCoroutine_InvokeStatic,
                   "KeltoEngine.dll", "KeltoEngine", "SetupCoroutine", "InvokeStatic", Required)
KELTO_COMMON_METHOD(attributeHelperEngine_CheckIsEditorScript,
                   "KeltoEngine.dll", "KeltoEngine", "AttributeHelperEngine", "CheckIsEditorScript", Required)
KELTO_COMMON_METHOD(stackTraceUtility_ExtractStackTrace,
                   "KeltoEngine.dll", "KeltoEngine", "StackTraceUtility", "ExtractStackTrace", Required)
KELTO_COMMON_METHOD(stackTraceUtility_ExtractStringFromExceptionInternal,
                   "KeltoEngine.dll", "KeltoEngine", "StackTraceUtility",
                   "ExtractStringFromExceptionInternal", Required)
KELTO_COMMON_METHOD(stackTraceUtility_PostprocessStacktrace,
                   "KeltoEngine.dll", "KeltoEngine", "StackTraceUtility", "PostprocessStacktrace", Required)
KELTO_COMMON_METHOD(iEnumerator_MoveNext, "mscorlib.dll", "System.Collections", "IEnumerator", "MoveNext", Required)
KELTO_COMMON_METHOD(application_CallLogCallback,
                   "KeltoEngine.dll", "KeltoEngine", "Application", "CallLogCallback", Required)
KELTO_COMMON_METHOD(iEnumerator_get_Current,
                   "mscorlib.dll", "System.Collections", "IEnumerator", "get_Current", Required)
KELTO_COMMON_METHOD(iDisposable_Dispose, "mscorlib.dll", "System", "IDisposable", "Dispose", Required)
KELTO_COMMON_METHOD(guiUtility_BeginGUI, "KeltoEngine.dll", "KeltoEngine", "GUIUtility", "BeginGUI", Required)
KELTO_COMMON_METHOD(guiUtility_EndGUI, "KeltoEngine.dll", "KeltoEngine", "GUIUtility", "EndGUI", Required)
KELTO_COMMON_METHOD(guiUtility_EndGUIFromException,
                   "KeltoEngine.dll", "KeltoEngine", "GUIUtility", "EndGUIFromException", Required)
KELTO_COMMON_METHOD(gui_CallWindowDelegate, "KeltoEngine.dll", "KeltoEngine", "GUI", "CallWindowDelegate", Required)
KELTO_COMMON_METHOD(event_Internal_MakeMasterEventCurrent,
                   "KeltoEngine.dll", "KeltoEngine", "Event", "Internal_MakeMasterEventCurrent", Required)
KELTO_COMMON_METHOD(guiLayoutUtility_ForgetDestroyedOwners,
                   "KeltoEngine.dll", "KeltoEngine", "GUILayoutUtility", "ForgetDestroyedOwners", Required)
KELTO_COMMON_METHOD(sendMouseEvents_DoSendMouseEvents,
                   "KeltoEngine.dll", "KeltoEngine", "SendMouseEvents", "DoSendMouseEvents", Required)
KELTO_COMMON_METHOD(stackTraceUtility_SetProjectFolder,
                   "KeltoEngine.dll", "KeltoEngine", "StackTraceUtility", "SetProjectFolder", Required)
KELTO_COMMON_CLASS(systemEnum, "mscorlib.dll", "System", "Enum", Required)
KELTO_COMMON_CLASS(floatSingleArray, "mscorlib.dll", "System", "Single", FloatArray)
KELTO_COMMON_CLASS(gradient, "KeltoEngine.dll", "KeltoEngine", "Gradient", Required)
KELTO_COMMON_CLASS(gradientColorKey, "KeltoEngine.dll", "KeltoEngine", "GradientColorKey", Required)
KELTO_COMMON_CLASS(gradientAlphaKey, "KeltoEngine.dll", "KeltoEngine", "GradientAlphaKey", Required)
KELTO_COMMON_CLASS(proceduralPropertyDescription,
                   "KeltoEngine.dll", "KeltoEngine", "ProceduralPropertyDescription", Optional)
KELTO_COMMON_CLASS(animatorStateInfo, "KeltoEngine.dll", "KeltoEngine", "AnimatorStateInfo", Required)
KELTO_COMMON_CLASS(animatorTransitionInfo, "KeltoEngine.dll", "KeltoEngine", "AnimatorTransitionInfo", Required)
KELTO_COMMON_CLASS(animationInfo, "KeltoEngine.dll", "KeltoEngine", "AnimationInfo", Optional)
KELTO_COMMON_CLASS(skeletonBone, "KeltoEngine.dll", "KeltoEngine", "SkeletonBone", Required)
KELTO_COMMON_CLASS(humanBone, "KeltoEngine.dll", "KeltoEngine", "HumanBone", Required)
KELTO_COMMON_CLASS(uiVertex, "KeltoEngine.dll", "KeltoEngine", "UIVertex", Required)
KELTO_COMMON_CLASS(uiCharInfo, "KeltoEngine.dll", "KeltoEngine", "UICharInfo", Required)
KELTO_COMMON_CLASS(uiLineInfo, "KeltoEngine.dll", "KeltoEngine", "UILineInfo", Required)
KELTO_COMMON_CLASS(gameCenterPlatform,
                   "KeltoEngine.dll", "KeltoEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", Required)
KELTO_COMMON_CLASS(gcAchievementData,
                   "KeltoEngine.dll", "KeltoEngine.SocialPlatforms.GameCenter", "GcAchievementData", Required)
KELTO_COMMON_CLASS(gcAchievementDescriptionData,
                   "KeltoEngine.dll", "KeltoEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData",
                   Required)
KELTO_COMMON_CLASS(gcScoreData, "KeltoEngine.dll", "KeltoEngine.SocialPlatforms.GameCenter", "GcScoreData", Required)
KELTO_COMMON_CLASS(gcUserProfileData,
                   "KeltoEngine.dll", "KeltoEngine.SocialPlatforms.GameCenter", "GcUserProfileData", Required)
KELTO_COMMON_CLASS(webCamDevice, "KeltoEngine.dll", "KeltoEngine", "WebCamDevice", Optional)
KELTO_COMMON_CLASS(display, "KeltoEngine.dll", "KeltoEngine", "Display", Required)
KELTO_COMMON_METHOD(display_RecreateDisplayList,
                   "KeltoEngine.dll", "KeltoEngine", "Display", "RecreateDisplayList", Required)
KELTO_COMMON_METHOD(display_FireDisplaysUpdated,
                   "KeltoEngine.dll", "KeltoEngine", "Display", "FireDisplaysUpdated", Required)
KELTO_COMMON_CLASS(adBannerView, "KeltoEngine.dll", "KeltoEngine", "ADBannerView", Optional)
KELTO_COMMON_CLASS(adInterstitialAd, "KeltoEngine.dll", "KeltoEngine", "ADInterstitialAd", Optional)
KELTO_COMMON_METHOD(adBannerView_FireBannerWasClicked,
                   "KeltoEngine.dll", "KeltoEngine", "ADBannerView", "FireBannerWasClicked", Optional)
KELTO_COMMON_METHOD(adBannerView_FireBannerWasLoaded,
                   "KeltoEngine.dll", "KeltoEngine", "ADBannerView", "FireBannerWasLoaded", Optional)
KELTO_COMMON_METHOD(adInterstitialAd_FireInterstitialWasLoaded,
                   "KeltoEngine.dll", "KeltoEngine", "ADInterstitialAd", "FireInterstitialWasLoaded", Optional)
KELTO_COMMON_CLASS(localNotification, "KeltoEngine.dll", "KeltoEngine", "LocalNotification", Optional)
KELTO_COMMON_CLASS(remoteNotification, "KeltoEngine.dll", "KeltoEngine", "RemoteNotification", Optional)
