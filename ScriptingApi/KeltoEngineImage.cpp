/*
 * Fills the scripting API's "KeltoEngine" image. One function walks a fixed list and calls
 * GetClass on the types named there, with RegisterEventClasses taking in the event types; the
 * public function hands that list to aotrun_add_image as a callback, once per process. The results
 * of the GetClass calls are dropped, as they are made for their effect. Registration has to come
 * before the runtime starts, as the math benchmark's main does it, and a new scripting type joins
 * the list through a line of its own.
 */
#include "ScriptingApi/KeltoEngineImage.h"

#include "Platform/Aotrun/Aotrun.h"
#include "ScriptingApi/Attributes/FieldPresentationAttributes.h"
#include "ScriptingApi/Attributes/FormerlySerializedAsAttribute.h"
#include "ScriptingApi/Attributes/ParameterDefaultAttribute.h"
#include "ScriptingApi/Attributes/RequiredComponentAttribute.h"
#include "ScriptingApi/Attributes/RuleAttribute.h"
#include "ScriptingApi/Attributes/ScriptClassMarkers.h"
#include "ScriptingApi/Attributes/ShortFormAttribute.h"
#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/AttributeHelperEngine.h"
#include "ScriptingApi/Core/AsyncOperation.h"
#include "ScriptingApi/Core/Coroutine.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Gizmos.h"
#include "ScriptingApi/Core/IPhone.h"
#include "ScriptingApi/Core/IPhoneUtils.h"
#include "ScriptingApi/Core/KeltoException.h"
#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/PlayerPrefs.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/StackTraceUtility.h"
#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Core/UnhandledExceptionHandler.h"
#include "ScriptingApi/Events/EventClasses.h"
#include "ScriptingApi/IMGUI/ControlStateCache.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIClip.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIScrollLayoutGroup.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIStyleState.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"
#include "ScriptingApi/IMGUI/UserAuthorizationDialog.h"
#include "ScriptingApi/IMGUI/GUIScrollViewState.h"
#include "ScriptingApi/IMGUI/GUISliderHandler.h"
#include "ScriptingApi/IMGUI/GUITextEditState.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Input/SendMouseEvents.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Color32.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Plane.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Collision.h"
#include "ScriptingApi/Physics/Joint.h"
#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Physics2D.h"
#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Animation/Animator.h"
#include "ScriptingApi/Core/AssetBundle.h"
#include "ScriptingApi/Core/CacheIndex.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Display.h"
#include "ScriptingApi/Rendering/Gradient.h"
#include "ScriptingApi/Rendering/Graphics.h"
#include "ScriptingApi/Rendering/Light.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"
#include "ScriptingApi/Rendering/RenderTexture.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Shader.h"
#include "ScriptingApi/Rendering/Sprite.h"
#include "ScriptingApi/Rendering/TextAsset.h"
#include "ScriptingApi/Rendering/TextMesh.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Social/GameCenterPlatform.h"
#include "ScriptingApi/Social/GcLeaderboard.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"
#include "ScriptingApi/Text/TextGenerator.h"
#include "ScriptingApi/Web/WWW.h"
#include "ScriptingApi/Web/WWWEscaping.h"
#include "ScriptingApi/Web/WWWForm.h"

#include <mutex>

namespace
{
// Every class of the scripting API, as one explicit list.
void RegisterKeltoEngineClasses()
{
    using namespace KeltoEngine;
    // Core
    Object::GetClass();
    // Component has no header of its own among the includes, and neither does Behaviour below;
    // both arrive through other headers, so removing an include that looks unused can break lines
    // in this list.
    Component::GetClass();
    GameObject::GetClass();
    Transform::GetClass();
    TransformEnumerator::GetClass();
    Behaviour::GetClass();
    // The base that game scripts derive from, as the mouse tests' Recorder and Vanisher do.
    ScriptBehaviour::GetClass();
    CoroutineYieldBase::GetClass();
    WaitForSeconds::GetClass();
    WaitForFixedUpdate::GetClass();
    WaitForEndOfFrame::GetClass();
    Coroutine::GetClass();
    // Reached by name from the engine, so a search for C++ callers does not show whether this line
    // is needed.
    SetupCoroutine::GetClass();
    Debug::GetClass();
    Gizmos::GetClass();
    // Exception types are managed classes too and take a line like the rest; PlayerPrefsException
    // and ExitGUIException stand further down, beside the areas they belong to.
    KeltoException::GetClass();
    StackTraceUtility::GetClass();
    UnhandledExceptionHandler::GetClass();
    AsyncOperation::GetClass();
    // Web requests
    WWW::GetClass();
    WWWForm::GetClass();
    WWWEscaping::GetClass();
    // From here to Time the entries are core classes again and have nothing to do with web
    // requests.
    LayerMask::GetClass();
    Random::GetClass();
    SystemInfo::GetClass();
    Time::GetClass();
    // Math
    Vector2::GetClass();
    // Vector2 to Quaternion, Ray and Color come in through the included math headers, such as
    // those of Matrix4x4 and Bounds, and have no include line of their own.
    Vector3::GetClass();
    Vector4::GetClass();
    Quaternion::GetClass();
    Matrix4x4::GetClass();
    Bounds::GetClass();
    Ray::GetClass();
    Plane::GetClass();
    Color::GetClass();
    Color32::GetClass();
    Rect::GetClass();
    // Application, preferences and input
    Application::GetClass();
    PlayerPrefs::GetClass();
    PlayerPrefsException::GetClass();
    Input::GetClass();
    // A value struct needs its line just as a class does. Its TouchPhase enum has none in this
    // list.
    Touch::GetClass();
    iPhone::GetClass();
    iPhoneUtils::GetClass();
    // The immediate-mode GUI types begin here, although the heading above speaks of application,
    // preferences and input. They run on through the layout group to UserAuthorizationDialog.
    ControlStateCache::GetClass();
    Event::GetClass();
    GUIContent::GetClass();
    GUIStyleState::GetClass();
    RectOffset::GetClass();
    Internal_DrawArguments::GetClass();
    GUIStyle::GetClass();
    GUISkinSettings::GetClass();
    SkinChangedHandler::GetClass();
    GUISkin::GetClass();
    TouchScreenKeyboard_InternalConstructorHelperArguments::GetClass();
    TouchScreenKeyboard::GetClass();
    GUITextEditState::GetClass();
    GUISliderDragState::GetClass();
    GUISliderHandler::GetClass();
    GUIScrollViewState::GetClass();
    ExitGUIException::GetClass();
    GUIUtility::GetClass();
    GUIClip::GetClass();
    WindowFunction::GetClass();
    GUI::GetClass();
    // Automatic layout
    GUILayoutHint::GetClass();
    GUILayoutItem::GetClass();
    GUIWordWrapItem::GetClass();
    GUIGridItem::GetClass();
    GUILayoutItemGroup::GetClass();
    GUIScrollLayoutGroup::GetClass();
    GUILayoutState::GetClass();
    GUILayoutUtility::GetClass();
    GUILayout::GetClass();
    GUILayoutWindow::GetClass();
    UserAuthorizationDialog::GetClass();
    // Attributes of the interface
    Serialization::FormerlySerializedAsAttribute::GetClass();
    // FormerlySerializedAsAttribute above needs its Serialization prefix because the using
    // directive opens KeltoEngine alone; the attributes from here on sit directly in that
    // namespace.
    ParameterDefaultAttribute::GetClass();
    ShortFormAttribute::GetClass();
    RuleAttribute::GetClass();
    // Resources and asset bundles
    Resources::GetClass();
    ResourceRequest::GetClass();
    AssetBundle::GetClass();
    CacheIndex::GetClass();
    AssetBundleRequest::GetClass();
    AssetBundleCreateRequest::GetClass();
    ScriptableObject::GetClass();
    // The attribute classes continue here, after the resource classes, and run to
    // FieldLinesAttribute. Look in both places before adding one, or it may end up listed twice.
    RequiredComponentAttribute::GetClass();
    DisallowMultipleInclusionAttribute::GetClass();
    EditorScriptAttribute::GetClass();
    InternalCallAttribute::GetClass();
    SerializeFieldAttribute::GetClass();
    SerializePrivateVariablesAttribute::GetClass();
    HideInInspectorAttribute::GetClass();
    ImageEffectOpaque::GetClass();
    ImageEffectTransformsToLDR::GetClass();
    FieldPresentationAttribute::GetClass();
    FieldHintAttribute::GetClass();
    FieldGapAttribute::GetClass();
    FieldLimitsAttribute::GetClass();
    FieldLinesAttribute::GetClass();
    // Helpers the engine calls by name (SetupCoroutine is with the coroutines)
    AttributeHelperEngine::GetClass();
    // Events
    RegisterEventClasses();
    // Rendering
    Camera::GetClass();
    Light::GetClass();
    Display::GetClass();
    DisplaysChangedHandler::GetClass();
    RenderBuffer::GetClass();
    Mesh::GetClass();
    MeshFilter::GetClass();
    Renderer::GetClass();
    TextMesh::GetClass();
    ParticleEmitter::GetClass();
    Particle::GetClass();
    BoneWeight::GetClass();
    Material::GetClass();
    Shader::GetClass();
    TextAsset::GetClass();
    Sprite::GetClass();
    // Sits in the nested Sprites namespace, hence the prefix.
    Sprites::DataUtility::GetClass();
    Texture::GetClass();
    Texture2D::GetClass();
    RenderTexture::GetClass();
    Graphics::GetClass();
    InternalDrawTextureArguments::GetClass();
    Screen::GetClass();
    Resolution::GetClass();
    Gradient::GetClass();
    GradientColorKey::GetClass();
    GradientAlphaKey::GetClass();
    // Fonts, text generation and the screen-space GUI elements
    Font::GetClass();
    TextGenerator::GetClass();
    TextGenerationSettings::GetClass();
    UIVertex::GetClass();
    UICharInfo::GetClass();
    UILineInfo::GetClass();
    CharacterInfo::GetClass();
    GUIElement::GetClass();
    GUITexture::GetClass();
    GUIText::GetClass();
    GUILayer::GetClass();
    // Physics: the classes collision messages name
    Rigidbody::GetClass();
    Collider::GetClass();
    BoxCollider::GetClass();
    SphereCollider::GetClass();
    CapsuleCollider::GetClass();
    RaycastCollider::GetClass();
    PhysicMaterial::GetClass();
    ContactPoint::GetClass();
    Collision::GetClass();
    // Audio starts here, under the physics heading, and ends with AudioSource; the physics list
    // resumes below with MeshCollider.
    PCMReaderCallback::GetClass();
    PCMSetPositionCallback::GetClass();
    AudioClip::GetClass();
    AudioListener::GetClass();
    AudioSource::GetClass();
    // Physics: queries and the colliders' and bodies' operations
    MeshCollider::GetClass();
    // Listed next to TerrainCollider, in the physics group, and not with the rendering classes.
    TerrainData::GetClass();
    TerrainCollider::GetClass();
    RaycastHit::GetClass();
    Physics::GetClass();
    Rigidbody2D::GetClass();
    Collider2D::GetClass();
    RaycastHit2D::GetClass();
    Physics2D::GetClass();
    Joint::GetClass();
    SpringJoint::GetClass();
    CharacterController::GetClass();
    ControllerColliderHit::GetClass();
    // Mouse events from the player loop
    MouseHit::GetClass();
    // The engine reaches the mouse dispatch through a method kept in the scripting manager's
    // common classes, which is also how MouseEventTest::Frame invokes it, so this class has to be
    // part of the image.
    SendMouseEvents::GetClass();
    // Legacy animation and the animator's records
    Keyframe::GetClass();
    AnimationClip::GetClass();
    AnimationState::GetClass();
    Animation::GetClass();
    AnimationStateEnumerator::GetClass();
    AnimationEvent::GetClass();
    AnimationCurve::GetClass();
    Animator::GetClass();
    AnimationInfo::GetClass();
    AnimatorStateInfo::GetClass();
    AnimatorTransitionInfo::GetClass();
    HumanLimit::GetClass();
    HumanBone::GetClass();
    SkeletonBone::GetClass();
    // The social platform and its data objects
    SocialPlatforms::IUserProfile::GetClass();
    // The social types are grouped by kind: the I-prefixed ones first, then the Social ones with
    // Range among them, then those for Game Center.
    SocialPlatforms::ILocalUser::GetClass();
    SocialPlatforms::IAchievement::GetClass();
    SocialPlatforms::IAchievementDescription::GetClass();
    SocialPlatforms::IScore::GetClass();
    SocialPlatforms::ILeaderboard::GetClass();
    SocialPlatforms::SocialUserProfile::GetClass();
    SocialPlatforms::SocialLocalUser::GetClass();
    SocialPlatforms::SocialAchievement::GetClass();
    SocialPlatforms::SocialAchievementDescription::GetClass();
    SocialPlatforms::Range::GetClass();
    SocialPlatforms::SocialScore::GetClass();
    SocialPlatforms::SocialLeaderboard::GetClass();
    // The last six entries sit one namespace deeper, in SocialPlatforms::GameCenter, and need the
    // full prefix.
    SocialPlatforms::GameCenter::GcUserProfileData::GetClass();
    SocialPlatforms::GameCenter::GcAchievementDescriptionData::GetClass();
    SocialPlatforms::GameCenter::GcAchievementData::GetClass();
    SocialPlatforms::GameCenter::GcScoreData::GetClass();
    SocialPlatforms::GameCenter::GcLeaderboard::GetClass();
    SocialPlatforms::GameCenter::GameCenterPlatform::GetClass();
}
} // namespace

// Can be called again without adding the image twice, which lets several start-up paths in one
// process call it without coordinating.
void RegisterKeltoEngineImage()
{
    // One flag for the whole process. If two threads arrive together, the second waits until the
    // first has finished; if the callback throws, the flag stays unset and the next call tries
    // again.
    static std::once_flag s_Once;
    // Passes the list function as a pointer, so this line does not run it itself. The image name
    // carries no extension, whereas the mouse tests' start-up list spells the assembly
    // "KeltoEngine.dll".
    std::call_once(s_Once, [] { aotrun_add_image("KeltoEngine", &RegisterKeltoEngineClasses); });
}
