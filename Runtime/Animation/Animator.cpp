/*
 * Builds an animator's evaluation records from its avatar and controller, steps them frame by
 * frame and writes the result to transforms, float curves and references. Rebuild creates the
 * records and ClearObject frees them; a change of avatar, controller or motion just clears, and
 * the next IsInitialized call builds again. The pass steps near the end work on these shared
 * records: Evaluate fills the outputs, SetPassFlags decides whether EvaluateIK and WriteSkeleton
 * do anything, and WriteValues comes last because it publishes what they left. Handlers called on
 * the way may destroy the records, so steps that send messages look them up again. Renderer events
 * feed m_Visible when culling depends on renderers.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AvatarRootSearch.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Binding/AnimatorBindings.h"
#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>

using Kelto::GameObject;

KELTO_IMPLEMENT_OBJECT(Animator)

namespace
{
using namespace vorlix;

float4 ToFloat4(const Vector3f& v, float w) { return float4(v.x, v.y, v.z, w); }
float4 ToFloat4(const Quaternionf& q) { return float4(q.x, q.y, q.z, q.w); }
Vector3f ToVector3(float4 v) { return Vector3f(v.x(), v.y(), v.z()); }
Quaternionf ToQuaternion(float4 q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }

// Fills x with the world position, rotation and, on request, scale. With withScale false x.s keeps
// its old value, which ApplyRootMotion relies on when it refreshes just the pose.
void CopyWorldTransform(Transform& transform, xform& x, bool withScale)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    x.t = ToFloat4(position, 0.0f);
    x.q = ToFloat4(rotation);
    if (withScale)
        x.s = ToFloat4(transform.GetWorldScaleLossy(), 1.0f);
}

void OnTransformChangedMessage(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Animator*>(receiver)->TransformChanged(int32_t(data.data));
}

void ClearObjectMessage(Object* receiver, int32_t, MessageData&) { static_cast<Animator*>(receiver)->ClearObject(); }

// The message carries the new component as a pointer packed into the integer payload, hence the
// cast back.
void ComponentAddedMessage(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnComponentAdded(reinterpret_cast<Object*>(data.data));
}

// Compares the exact class ID, so an object of any other class, even one derived from Animator,
// resolves to null.
vorlix::IAnimatorEvaluation* ResolveAnimator(Object& object)
{
    return object.GetClassID() == Animator::kClassID ? static_cast<Animator*>(&object) : nullptr;
}
} // namespace

Animator::Animator(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animator::~Animator()
{
    // An animator destroyed without being deactivated first (an object
    // freed on its own, the engine's stop) still holds its records.
    ClearObject();
    // Each collected renderer holds this animator's raw pointer as event user data, so the
    // subscriptions must end before the memory goes.
    ClearRenderers();
    m_MaterialRenderers.clear();
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

// The three "did modify" messages share one handler that just frees the records. Nothing is
// rebuilt on the spot; the next IsInitialized or GetAvatarConstant call does it with the new data.
void Animator::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &ClearObjectMessage, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &ClearObjectMessage, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyAvatar, &ClearObjectMessage, 0);
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &ComponentAddedMessage, 0);
    AnimatorManager::Initialize();
    vorlix::CreateVorlixAnimation();
    vorlix::SetAnimatorResolver(&ResolveAnimator);
}

// Undoes InitializeClass in reverse order, so the resolver is gone before the animation module it
// serves is released.
void Animator::CleanupClass()
{
    vorlix::SetAnimatorResolver(nullptr);
    vorlix::ReleaseVorlixAnimation();
    AnimatorManager::Cleanup();
}

// The order and the names of the fields are the stored layout, together with the Align after
// m_ApplyRootMotion. Moving or renaming one changes how saved data is read.
template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kMetaNotAnimatable);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kMetaNotAnimatable);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
}
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Animator)

void Animator::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_CullingMode = kCullAlwaysAnimate;
    m_ApplyRootMotion = true;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

// --- Lifecycle -------------------------------------------------------------

void Animator::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // UpdateInManager counts membership of either list as present, so it would leave an animator
    // in its old list after m_UpdateMode changed. Taking it out first when it is missing from the
    // wanted list lets the later UpdateInManager add it anew. An animator in no list passes
    // through here as well.
    const bool physics = m_UpdateMode == kUpdateAnimatePhysics;
    const bool inWantedList = physics ? m_PhysicsListIndex != -1 : m_NormalListIndex != -1;
    if (!inWantedList)
        RemoveFromManager();
    Rebuild();
    InitVisibilityCulling();
    UpdateInManager();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

// Brings list membership in line with need: a controller must be set and IsInManagers must hold.
// It acts on a difference alone, so repeated calls change nothing. It does not notice that the
// animator sits in the wrong one of the two lists; AwakeAfterLoad handles that.
void Animator::UpdateInManager()
{
    const bool wanted = HasController() && IsInManagers();
    const bool present = m_NormalListIndex != -1 || m_PhysicsListIndex != -1;
    if (present && !wanted)
        RemoveFromManager();
    else if (wanted && !present)
        AddToManager();
}

void Animator::Deactivate(int32_t deactivateMode)
{
    Super::Deactivate(deactivateMode);
    // Nothing registers material-property bindings of renderers yet; the
    // list only forgets its targets.
    m_MaterialRenderers.clear();
    // An inactive animator keeps no records. Rebuild also refuses to run until the game object is
    // active in the hierarchy, so they stay absent for that long.
    ClearObject();
    ClearRenderers();
}

// --- Building --------------------------------------------------------------

bool Animator::HasMemories() const
{
    // Both levels are needed: Rebuild creates avatar memory even without a controller, while the
    // controller memory is added by InitializeController. An animator with an avatar but no usable
    // controller therefore answers false.
    return m_AvatarMemory != nullptr && !m_AvatarMemory->m_ControllerMemory.IsNull();
}

// Builds on demand, so callers can ask right before they need the records. It still returns false
// when the object is inactive or no usable controller is set, and in that case the next call tries
// again.
bool Animator::IsInitialized()
{
    if (HasMemories())
        return true;
    Rebuild();
    return HasMemories();
}

// Starts from nothing each time: the old records are freed, then the avatar part is built, then
// the controller part, which reads the avatar constant and hangs its own records inside the
// avatar's. An inactive object returns before the clear, so whatever it holds is left untouched.
void Animator::Rebuild()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    ClearObject();
    const vorlix::AvatarConstant* constant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        constant = avatar->GetAvatarConstant();
        // Joining the user lists here and below ties the animator to the assets whose constants it
        // borrows. ClearObject leaves both lists again.
        avatar->GetUserList().AddUser(m_AvatarNode);
    }
    InitializeAvatar(constant);
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
    {
        controller->GetUserList().AddUser(m_ControllerNode);
        const vorlix::ControllerConstant* controllerConstant = controller->GetAsset();
        AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
        // The controller part needs the constant, the bindings and their clip set together. If one
        // is missing, the animator is left with avatar records alone and HasMemories stays false.
        if (bindings != nullptr && controllerConstant != nullptr && bindings->animationSet != nullptr)
        {
            InitializeController(controllerConstant, bindings);
            CollectMaterialRenderers();
        }
    }
}

// Creates the avatar-level records. A null constant means no usable avatar, and an empty constant
// is made in its place so that later steps can dereference m_AvatarConstant without a test.
void Animator::InitializeAvatar(const vorlix::AvatarConstant* constant)
{
    if (constant == nullptr)
    {
        // Kept in a separate member because it belongs to the animator, while an avatar's constant
        // is borrowed. ClearObject frees this one alone, and GetAvatarRoot recognises the empty
        // avatar by comparing against it.
        m_OwnedAvatarConstant =
            CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), m_Allocator);
        constant = m_OwnedAvatarConstant;
    }
    // Must be set before GetAvatarRoot is called below, which reads it to choose between the
    // animator's own transform and the skeleton's root.
    m_AvatarConstant = constant;
    m_AvatarMemory = CreateAvatarMemory(*constant, m_Allocator);
    m_AvatarInput = CreateAvatarInput(*constant, m_Allocator);
    m_AvatarWorkspace = CreateAvatarWorkspace(*constant, m_Allocator);
    m_AvatarOutput = CreateAvatarOutput(*constant, m_HasTransformHierarchy, m_Allocator);
    Transform* root = GetAvatarRoot();
    if (root != nullptr)
        m_AvatarBindings = CreateAvatarTransformBindings(*root, constant, m_HasTransformHierarchy, m_Allocator);
    // Seeds the tracked pose with the current world transform, scale included, so root motion
    // continues from where the object stands.
    if (Transform* transform = GetGameObjectPtr()->GetTransform())
        CopyWorldTransform(*transform, m_AvatarMemory->m_AvatarX, true);
    m_EvaluationSet = vorlix::EvaluationSet();
    m_EvaluationSet.m_AvatarConstant = constant;
}

// Binds the controller's values to the transforms below the avatar root and allocates what
// evaluating them needs. The bindings come first, since their value layout sizes the controller
// memory, the workspace and the dynamic values. InitializeAvatar must have run, because these
// records are stored inside the avatar's.
void Animator::InitializeController(const vorlix::ControllerConstant* constant, AnimationSetBindings* bindings)
{
    m_ControllerConstant = constant;
    m_SetBindings = bindings;
    Transform* root = GetAvatarRoot();
    // Returning here leaves the controller memory unset, so HasMemories reports false and the
    // animator is treated as not initialised.
    if (root == nullptr)
        return;
    m_GenericBindings =
        CreateAnimatorGenericBindings(*bindings, *root, m_AvatarConstant, constant,
                                      m_AllowConstantClipSamplingOptimization, m_HasTransformHierarchy, m_Allocator);
    const AnimatorBindingConstant& binding = *m_GenericBindings->bindingConstant;
    const ControllerClipSet& clipSet = *bindings->animationSet;
    m_AvatarMemory->m_ControllerMemory = CreateControllerMemory(*constant, *m_AvatarConstant, *binding.values, m_Allocator);
    m_ClipMemories = CreateClipMemories(clipSet, true, m_Allocator);
    m_AvatarWorkspace->m_ControllerWorkspace =
        CreateControllerWorkspace(*constant, *m_AvatarConstant, clipSet, *binding.values, m_Allocator);
    m_AvatarOutput->m_DynamicValues = CreateValueArray(*binding.values, m_Allocator);
    m_AvatarInput->m_LayerRequests =
        constant->m_LayerCount > 0 ? memory::ConstructArray<StateRequest>(m_Allocator, constant->m_LayerCount, 4) : nullptr;

    // The evaluation set borrows these pointers from the generic bindings, the controller constant
    // and the clip set and owns none of them. It has to be reset whenever they go away, as
    // ClearObject does.
    m_EvaluationSet.m_DynamicValuesConstant = binding.values;
    m_EvaluationSet.m_DynamicValuesDefault = binding.defaultValues;
    m_EvaluationSet.m_GenericRootFlags = reinterpret_cast<const uint8_t*>(binding.layerRootMotion);
    m_EvaluationSet.m_ControllerConstant = constant;
    m_EvaluationSet.m_ClipSet = &clipSet;
    m_EvaluationSet.m_SkeletonBindingIndices = binding.nodeValueMap;
}

// Finds the transform that bindings are resolved from. Without an avatar, or with one that has no
// skeleton, that is the animator's own transform; otherwise the skeleton's names are searched for
// below it. A failed search falls back to the own transform, so null comes back just when there is
// no transform at all.
Transform* Animator::GetAvatarRoot()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr || m_AvatarConstant == nullptr || m_AvatarConstant == m_OwnedAvatarConstant)
        return transform;
    const vorlix::AvatarConstant& avatar = *m_AvatarConstant;
    if (avatar.m_AvatarSkeleton.IsNull())
        return transform;
    Transform* found = FindAvatarRoot(*avatar.m_AvatarSkeleton, avatar.m_SkeletonNameIDArray.Get(),
                                      avatar.m_SkeletonNameIDCount, *transform, m_HasTransformHierarchy);
    return found != nullptr ? found : transform;
}

void Animator::CollectMaterialRenderers()
{
    m_MaterialRenderers.clear();
    if (m_GenericBindings == nullptr)
        return;
    constexpr uint32_t kMaterialPropertyBinding = 22;
    for (size_t i = 0; i < m_GenericBindings->floatCurveCount; ++i)
    {
        const BoundCurve& curve = m_GenericBindings->floatCurves[i];
        if (curve.targetType != kMaterialPropertyBinding)
            continue;
        // Compares with the last entry alone, which merges neighbouring curves of one renderer.
        // Targets A, A, B, A give A, B, A, so a renderer can appear twice if its curves are not
        // adjacent.
        if (m_MaterialRenderers.empty() || m_MaterialRenderers.back() != curve.targetObject)
            m_MaterialRenderers.push_back(curve.targetObject);
    }
}

// Frees all evaluation records and returns the animator to the state before Rebuild. Records that
// hang inside others go before their holder: controller workspace, dynamic values and controller
// memory are reachable through the avatar records alone. The pointers are then nulled, which is
// what HasMemories and the pass steps test.
void Animator::ClearObject()
{
    // Sent while the records still exist, so a listener holding pointers into them can let go
    // before they are freed.
    Object::InvokeEvent(this, kObjectEventAnimatorUnbound);
    DestroyClipMemories(m_ClipMemories, m_Allocator);
    DestroyAnimatorGenericBindings(m_GenericBindings, m_Allocator);
    DestroyAvatarTransformBindings(m_AvatarBindings, m_Allocator);
    if (m_AvatarWorkspace != nullptr)
        DestroyControllerWorkspace(m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
    if (m_AvatarOutput != nullptr)
        DestroyValueArray(m_AvatarOutput->m_DynamicValues, m_Allocator);
    DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    DestroyAvatarInput(m_AvatarInput, m_Allocator);
    if (m_AvatarMemory != nullptr)
        DestroyControllerMemory(m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
    DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
    DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    DestroyAvatarConstant(m_OwnedAvatarConstant, m_Allocator);

    m_ClipMemories = nullptr;
    m_GenericBindings = nullptr;
    m_AvatarBindings = nullptr;
    m_AvatarOutput = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarMemory = nullptr;
    m_AvatarWorkspace = nullptr;
    m_OwnedAvatarConstant = nullptr;
    m_AvatarConstant = nullptr;
    m_ControllerConstant = nullptr;
    m_SetBindings = nullptr;
    m_EvaluationSet = vorlix::EvaluationSet();

    // Leaves the user lists of the controller and the avatar that Rebuild joined.
    m_ControllerNode.Clear();
    m_AvatarNode.Clear();
}

// --- Messages --------------------------------------------------------------

void Animator::TransformChanged(int32_t mask)
{
    if (!HasMemories())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return;
    // Each mask bit refreshes one part and leaves the others alone. A mask of 0x3 copies position
    // and rotation and keeps the scale; 0x8 copies the scale alone.
    xform& x = m_AvatarMemory->m_AvatarX;
    if (mask & 0x1)
        x.t = ToFloat4(transform->GetPosition(), 0.0f);
    if (mask & 0x2)
        x.q = ToFloat4(transform->GetRotation());
    if (mask & 0x8)
        x.s = ToFloat4(transform->GetWorldScaleLossy(), 1.0f);
}

void Animator::OnComponentAdded(Object* component)
{
    // A new renderer may change what visibility depends on, so the whole collection is redone.
    // Other components are ignored.
    if (component != nullptr && IsDerivedFrom(component->GetClassID(), ClassID::Renderer))
        InitVisibilityCulling();
}

// --- Culling ---------------------------------------------------------------

void Animator::InitVisibilityCulling()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Old subscriptions go first; otherwise collecting again would subscribe to the same renderers
    // twice.
    ClearRenderers();
    if (m_CullingMode != kCullBasedOnRenderers)
    {
        // Set directly instead of through SetVisible, so no catch-up update is run from here.
        // Without renderer culling the animator simply counts as visible.
        m_Visible = true;
        return;
    }
    if (Transform* transform = gameObject->GetTransform())
        CollectRenderers(*transform);
    // With nothing to look at, no event could ever report visibility, so the answer is fixed here.
    // If renderers were found, m_Visible keeps its value until one of their events arrives.
    if (m_Renderers.empty())
        m_Visible = false;
}

// Walks the transform and its whole subtree depth first, taking at most one renderer from each
// game object. Each one found is subscribed to with this animator as user data, and ClearRenderers
// must undo that.
void Animator::CollectRenderers(Transform& transform)
{
    if (GameObject* owner = transform.GetGameObjectPtr())
    {
        if (auto* renderer = static_cast<Renderer*>(owner->QueryComponentDerivedFrom(ClassID::Renderer)))
        {
            m_Renderers.push_back(renderer);
            Object::AddEvent(renderer, &OnRendererEvent, this);
        }
    }
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectRenderers(*child);
}

void Animator::ClearRenderers()
{
    for (Renderer* renderer : m_Renderers)
        Object::RemoveEvent(renderer, &OnRendererEvent, this);
    m_Renderers.clear();
}

// Turns the events of single renderers into one answer for the animator. Becoming visible settles
// it at once, while a loss of visibility or a destroyed renderer means asking the rest, since
// another may still be seen.
void Animator::OnRendererEvent(void* userData, Object* object, int32_t kind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    auto anyVisible = [&animator] {
        return std::any_of(animator.m_Renderers.begin(), animator.m_Renderers.end(),
                           [](const Renderer* renderer) { return renderer->IsVisibleInScene(); });
    };
    if (kind == kObjectEventBecameVisible)
        animator.SetVisible(true);
    else if (kind == kObjectEventBecameInvisible)
        animator.SetVisible(anyVisible());
    else if (kind == kObjectEventDestroyed)
    {
        std::vector<Renderer*>& renderers = animator.m_Renderers;
        // The dying renderer must leave the list before anyVisible runs, or it would be asked for
        // its visibility. The last entry fills its slot, as the order does not matter.
        auto found = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(object));
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        Object::RemoveEvent(object, &OnRendererEvent, userData);
        animator.SetVisible(anyVisible());
    }
}

// Records the new visibility and, on a change from hidden to visible during play, evaluates this
// animator at once so that it does not show the pose from before it was hidden. Going from visible
// to visible does nothing more.
void Animator::SetVisible(bool visible)
{
    const bool cameIntoView = visible && !m_Visible;
    m_Visible = visible;
    if (!cameIntoView || !GetIsPlaying())
        return;
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // IsInitialized stands last on purpose: it may trigger a full Rebuild, which is wasted work
    // when no time has passed or the animator is in no update list. Its success also guarantees
    // the avatar memory used below.
    if (deltaTime == 0.0f || (m_NormalListIndex == -1 && m_PhysicsListIndex == -1) || !IsInitialized())
        return;
    // The old flag is saved for the pass before it is overwritten, so the pass can tell a true
    // first evaluation from one forced by coming into view.
    const bool wasFirstEval = m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    // Until WriteSkeleton sets it again, GetEvaluatedSkeletonPose returns null instead of the pose
    // from before the animator was hidden.
    m_AvatarMemory->m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    UpdateAnimators(&self, 1, AnimatorPassTimes{wasFirstEval, true, deltaTime, 0.0f});
}

// --- Triggers --------------------------------------------------------------

ParameterStatus Animator::SetTriggerValue(int32_t id, bool value)
{
    // Tests run from the broadest cause to the narrowest: not built, unknown id, driven by a
    // curve, wrong type. The first that applies is returned and nothing is written.
    if (!HasMemories() || m_ControllerConstant == nullptr)
        return kParameterAnimatorNotInitialized;
    const ValueArrayConstant* parameters = m_ControllerConstant->m_Values.Get();
    const int32_t index = FindValueIndex(parameters, uint32_t(id));
    if (index < 0)
        return kParameterDoesNotExist;
    const ControllerClipSet* clipSet = m_EvaluationSet.m_ClipSet;
    // A map entry other than -1 means a clip curve supplies this parameter, so a value set by hand
    // is refused.
    if (clipSet != nullptr && clipSet->m_ParameterMap != nullptr && uint32_t(index) < clipSet->m_ParameterCount &&
        clipSet->m_ParameterMap[index] != -1)
        return kParameterDrivenByCurve;
    // Two indices are in play: index selects the parameter's description, while its m_Index
    // selects the slot in the bool array. Bools and triggers share that array, which is why both
    // types are accepted.
    const ValueConstant& parameter = parameters->m_ValueArray[index];
    if (parameter.m_Type != uint32_t(ValueType::Bool) && parameter.m_Type != uint32_t(ValueType::Trigger))
        return kParameterTypeMismatch;
    ValueArray& values = *m_AvatarMemory->m_ControllerMemory->m_Values;
    if (parameter.m_Index < values.m_BoolCount)
        values.m_BoolValues[parameter.m_Index] = value;
    return kParameterDone;
}

// Returns false for a missing animator, an unknown id or another type as well, so the result alone
// does not tell these from a parameter that is off.
bool Animator::GetBoolParameter(int32_t id) const
{
    if (!HasMemories() || m_ControllerConstant == nullptr)
        return false;
    const ValueArrayConstant* parameters = m_ControllerConstant->m_Values.Get();
    const int32_t index = FindValueIndex(parameters, uint32_t(id));
    if (index < 0)
        return false;
    const ValueConstant& parameter = parameters->m_ValueArray[index];
    const ValueArray& values = *m_AvatarMemory->m_ControllerMemory->m_Values;
    return (parameter.m_Type == uint32_t(ValueType::Bool) || parameter.m_Type == uint32_t(ValueType::Trigger)) &&
           parameter.m_Index < values.m_BoolCount && values.m_BoolValues[parameter.m_Index];
}

// --- Accessors -------------------------------------------------------------

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return m_Controller; }

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Compares instance IDs, with 0 standing for no controller, so setting the current one again
    // keeps the records and the playback state.
    if (m_Controller.GetInstanceID() == (controller != nullptr ? controller->GetInstanceID() : 0))
        return;
    m_Controller = controller;
    ClearObject();
    // Having a controller is a condition for being in the manager's lists, so setting one may add
    // the animator and setting null removes it.
    UpdateInManager();
}

Avatar* Animator::GetAvatar() const { return m_Avatar; }

// Clears even when the same avatar is set again. The manager's lists are not touched, as
// membership does not depend on the avatar.
void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = avatar;
    ClearObject();
}

// Builds on demand. The result is null if the object is inactive, and the animator's own empty
// constant if no avatar constant is available. ClearObject ends the validity of the pointer.
const vorlix::AvatarConstant* Animator::GetAvatarConstant()
{
    if (m_AvatarMemory == nullptr)
        Rebuild();
    return m_AvatarConstant;
}

// Non-null once WriteSkeleton has computed global bone poses, which it does just without a
// transform hierarchy. The pose belongs to the animator and dies with ClearObject.
const vorlix::SkeletonPose* Animator::GetEvaluatedSkeletonPose() const
{
    if (m_AvatarConstant == nullptr || m_AvatarMemory == nullptr || m_AvatarOutput == nullptr ||
        !m_AvatarMemory->m_SkeletonPoseOutputReady)
        return nullptr;
    return m_AvatarOutput->m_SkeletonPose;
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

int32_t Animator::GetLayerCount() const
{
    return m_ControllerConstant != nullptr ? int32_t(m_ControllerConstant->m_LayerCount) : 0;
}

std::string Animator::GetAvatarName() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetName() : std::string();
}

// --- Pass steps ------------------------------------------------------------

bool Animator::HasRootMotion() const
{
    return m_AvatarConstant != nullptr && (AvatarHasHuman(*m_AvatarConstant) || AvatarHasRootMotionBone(*m_AvatarConstant));
}

// Writes straight into the avatar input, so the records must already exist.
void Animator::SetInputDeltaTime(float deltaTime) { m_AvatarInput->m_DeltaTime = deltaTime; }

// Runs the state machines, then the controller that uses their result, and derives this step's
// root movement. The caller must have made sure that IsInitialized holds, since the records are
// dereferenced without a test.
void Animator::Evaluate()
{
    // Reset up front so that an animator without root motion reports no movement instead of the
    // previous step's.
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    EvaluateStateMachines(m_EvaluationSet, *m_AvatarInput, *m_AvatarMemory, *m_AvatarWorkspace);
    EvaluateController(m_EvaluationSet, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace,
                       *m_ClipMemories);
    MotionOutput* motion = m_AvatarOutput->m_MotionOutput;
    if (!HasRootMotion() || motion == nullptr)
        return;
    const xform& avatarX = m_AvatarMemory->m_AvatarX;
    // Turns the clip's movement into world units. With a delta of 0.1 along z, an avatar scale of
    // 2 and a human scale of 0.9 the length becomes 0.1 * 2 * 0.9 = 0.18, which is then rotated by
    // the avatar's rotation.
    float4 translation = motion->m_DX.t * avatarX.s;
    if (AvatarHasHuman(*m_AvatarConstant))
    {
        const float scale = m_AvatarConstant->m_Human->m_Scale;
        motion->m_TargetX.t = motion->m_TargetX.t * float4(scale);
        translation = translation * float4(scale);
    }
    // Taken before IntegrateAvatarX, so the delta uses the rotation the avatar had when the step
    // began.
    m_DeltaPosition = ToVector3(QuatRotate(QuatNormalize(avatarX.q), translation));
    IntegrateAvatarX(m_EvaluationSet, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory);
}

void Animator::EvaluateHumanPose()
{
    SolveFeetAndGoals(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace,
                      m_ControllerConstant);
}

// Does nothing unless SetPassFlags asked for the human pass. The human pose is first turned into a
// skeleton pose and that is then retargeted, so the two calls cannot be swapped. The flag stays
// set afterwards.
void Animator::EvaluateIK()
{
    ControllerWorkspace* workspace = m_AvatarWorkspace->m_ControllerWorkspace;
    if (workspace == nullptr || !workspace->m_HumanPassDue)
        return;
    HumanPoseToSkeleton(*m_AvatarConstant, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace, m_ControllerConstant);
    RetargetToAvatarSkeleton(*m_AvatarConstant, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace);
}

void Animator::SetPassFlags(bool ik, bool write)
{
    if (ControllerWorkspace* workspace = m_AvatarWorkspace != nullptr ? m_AvatarWorkspace->m_ControllerWorkspace : nullptr)
    {
        workspace->m_HumanPassDue = ik;
        workspace->m_SkeletonPassDue = write;
    }
}

bool Animator::IsIKDue() const
{
    const ControllerWorkspace* workspace = m_AvatarWorkspace != nullptr ? m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
    return workspace != nullptr && workspace->m_HumanPassDue;
}

bool Animator::IsWriteDue() const
{
    const ControllerWorkspace* workspace = m_AvatarWorkspace != nullptr ? m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
    return workspace != nullptr && workspace->m_SkeletonPassDue;
}

// Valid layers run from 0 to the layer count minus one; with two layers, 0 and 1 are looked up
// while -1 and 2 give false. The negative test comes before the unsigned cast, which would turn -1
// into a huge number.
bool Animator::IsIKLayer(int32_t layer) const
{
    if (m_ControllerConstant == nullptr || layer < 0 || uint32_t(layer) >= m_ControllerConstant->m_LayerCount)
        return false;
    const LayerConstant* constant = m_ControllerConstant->m_LayerArray[layer].Get();
    return constant != nullptr && constant->m_IKPass;
}

// Publishes the evaluated values in one of two ways. With a transform hierarchy they go into the
// transforms directly; without one the bone poses are computed in the output, and WriteValues
// later copies the exposed ones.
void Animator::WriteSkeleton()
{
    ControllerWorkspace* workspace = m_AvatarWorkspace->m_ControllerWorkspace;
    if (workspace == nullptr || !workspace->m_SkeletonPassDue)
        return;
    // Cleared at once, so a second call does nothing until SetPassFlags requests another write.
    workspace->m_SkeletonPassDue = false;
    const bool human = AvatarHasHuman(*m_AvatarConstant);
    if (m_HasTransformHierarchy)
    {
        // The human pose goes first and the generic values second, so a transform that both drive
        // ends up with the generic value.
        if (human && m_AvatarBindings != nullptr && m_AvatarOutput->m_SkeletonPose != nullptr)
            WriteSkeletonPoseToTransforms(*m_AvatarBindings, *m_AvatarOutput->m_SkeletonPose);
        GameObject* gameObject = GetGameObjectPtr();
        const Transform* own = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
        if (m_GenericBindings != nullptr && m_AvatarOutput->m_DynamicValues != nullptr)
            WriteTransformValues(*m_GenericBindings, *m_AvatarOutput->m_DynamicValues, own);
        return;
    }
    SkeletonPose* pose = m_AvatarOutput->m_SkeletonPose;
    if (m_AvatarConstant->m_AvatarSkeleton.IsNull() || pose == nullptr || m_GenericBindings == nullptr)
        return;
    const Skeleton& skeleton = *m_AvatarConstant->m_AvatarSkeleton;
    const SkeletonPose& defaults = m_AvatarConstant->m_DefaultPose.IsNull() ? *m_AvatarConstant->m_AvatarSkeletonPose
                                                                            : *m_AvatarConstant->m_DefaultPose;
    SkeletonPoseFromValues(skeleton, defaults, *m_AvatarOutput->m_DynamicValues,
                           m_GenericBindings->bindingConstant->nodeValueMap, *pose,
                           human ? m_AvatarConstant->m_HumanSkeletonReverseIndexArray.Get() : nullptr, 1);
    // The root bone takes the tracked world pose. It must be in place before the global pass
    // below, which carries it down to the other bones.
    if (!human && pose->m_Count > 0)
        pose->m_X[0] = m_AvatarMemory->m_AvatarX;
    // Source and target are the same pose: local values are replaced by global ones in place. The
    // ready flag follows just after that, because readers expect global poses.
    SkeletonPoseComputeGlobal(skeleton, *pose, *pose);
    m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

// Fires the events of the clips evaluated in this step. Handlers run arbitrary code, so the
// records and the clip count are read again in each round instead of being held across a call.
void Animator::FireAnimationEvents()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    const RuntimeAnimatorController::ClipList clips = controller->GetAnimationClips();
    for (int32_t i = 0;; ++i)
    {
        // An event handler may tear the animator down.
        if (!HasMemories() || m_AvatarWorkspace == nullptr || m_AvatarWorkspace->m_ControllerWorkspace == nullptr)
            return;
        const ControllerWorkspace& workspace = *m_AvatarWorkspace->m_ControllerWorkspace;
        if (i >= workspace.m_ClipInfoCount)
            return;
        // Copied by value, because the workspace that holds the entry may be freed by a handler
        // while the call below is still running.
        const ClipInfo info = workspace.m_ClipInfos[i];
        if (info.m_ClipIndex < 0 || size_t(info.m_ClipIndex) >= clips.size())
            continue;
        AnimationClip* clip = clips[size_t(info.m_ClipIndex)];
        if (clip == nullptr || !clip->HasEvents())
            continue;
        // A reversed clip swaps its two times: going from 0.6 back to 0.4 passes 0.4 and 0.6, the
        // ascending order a forward clip would give.
        if (info.m_Reverse)
            clip->FireAnimationEvents(*this, info.m_Time, info.m_PreviousTime);
        else
            clip->FireAnimationEvents(*this, info.m_PreviousTime, info.m_Time);
    }
}

// Chooses one way to move the object: a script handling kOnAnimatorMove takes over completely,
// then comes built-in root motion if enabled, then a root transform animated by generic curves. If
// none applies, the object stays where it is.
void Animator::ApplyRootMotion()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !HasMemories())
        return;
    if (gameObject->WillHandleMessage(kOnAnimatorMove))
    {
        MessageData none;
        SendMessage(kOnAnimatorMove, none);
    }
    else if (HasRootMotion() && m_ApplyRootMotion)
        ApplyBuiltinRootMotion();
    else if (m_GenericBindings != nullptr && HasRootTransformBinding(*m_GenericBindings))
    {
        if (Transform* transform = gameObject->GetTransform())
            WriteRootTransformValues(*m_GenericBindings, *m_AvatarOutput->m_DynamicValues, *transform);
    }
    // The handler may have torn the animator down or deactivated the object.
    gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    // Reads back where the object really ended up, since a handler or another receiver may have
    // placed it elsewhere. The next step then integrates from there. The scale is left as it was.
    if (transform != nullptr && m_AvatarMemory != nullptr)
        CopyWorldTransform(*transform, m_AvatarMemory->m_AvatarX, false);
}

// Offers the movement to other components first and moves the transform itself if none of them
// takes it.
void Animator::ApplyBuiltinRootMotion()
{
    const MotionOutput* motion = m_AvatarOutput != nullptr ? m_AvatarOutput->m_MotionOutput : nullptr;
    // Rotation and position are copied to locals before the message is sent, so they remain usable
    // even if a receiver clears the animator's records.
    const float4 rotation = m_AvatarMemory != nullptr ? QuatNormalize(m_AvatarMemory->m_AvatarX.q) : QuatIdentity();
    const float4 position = m_AvatarMemory != nullptr ? m_AvatarMemory->m_AvatarX.t : Zero4();
    AnimatorMoveData record{m_DeltaPosition, ToQuaternion(rotation), motion != nullptr ? motion->m_GravityWeight : 0.0f,
                            false};
    // The payload is the address of a local record, so receivers may use it during the call but
    // must not keep it. They answer by setting consumed, which stops the transform write below.
    MessageData data{kMessageParameterRootMotion, reinterpret_cast<intptr_t>(&record), nullptr};
    SendMessage(kOnAnimatorMoveBuiltin, data);
    if (record.consumed)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr)
        transform->SetPositionAndRotation(ToVector3(position), ToQuaternion(rotation));
}

void Animator::SendOnAnimatorIK(int32_t layer)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnAnimatorIK))
        return;
    MessageData data = MessageData::Int(layer);
    SendMessage(kOnAnimatorIK, data);
}

// Last step of a pass: makes the results visible to the rest of the engine. With a hierarchy
// WriteSkeleton already wrote the transforms, so change notices are enough; without one the
// exposed bones are copied from the finished pose. Float and reference curves follow in both
// cases.
void Animator::WriteValues(float deltaTime)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !HasMemories())
        return;
    Transform* transform = gameObject->GetTransform();
    if (m_HasTransformHierarchy)
    {
        if (transform != nullptr)
            SendTransformChanges(*transform, m_GenericBindings, m_AvatarBindings);
    }
    else if (m_AvatarConstant != nullptr && m_AvatarMemory->m_SkeletonPoseOutputReady &&
             m_AvatarOutput->m_SkeletonPose != nullptr && m_AvatarBindings != nullptr)
        WriteExposedTransforms(*m_AvatarBindings, *m_AvatarOutput->m_SkeletonPose);
    if (m_GenericBindings != nullptr && m_AvatarOutput->m_DynamicValues != nullptr)
    {
        const ValueArray& values = *m_AvatarOutput->m_DynamicValues;
        WriteFloatValues(m_GenericBindings->floatCurves,
                         std::min<size_t>(m_GenericBindings->floatCurveCount, values.m_FloatCount),
                         values.m_FloatValues.Get());
        WriteReferenceValues(m_GenericBindings->referenceCurves,
                             std::min<size_t>(m_GenericBindings->referenceCurveCount, values.m_IntCount),
                             values.m_IntValues.Get());
    }
    // A pass with zero delta time does not count as the first evaluation, so the flag survives
    // until time really advances.
    if (deltaTime != 0.0f && m_AvatarMemory != nullptr)
        m_AvatarMemory->m_FirstEval = false;
}
