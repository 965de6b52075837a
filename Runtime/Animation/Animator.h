#pragma once
// Animator (class 95): plays a controller asset on its game object, through
// an avatar when it has one. The component holds references and modes; what
// evaluation needs (avatar and controller records of the runtime, the
// bindings to this hierarchy) is built lazily and torn down whenever the
// avatar, the controller, a clip or the game object's activation changes.
// The per-frame passes are AnimatorManager's (AnimatorManager.h).
//
// Stream form (version 3), after the behaviour's fields: "m_Avatar"
// PPtr<Avatar>, "m_Controller" PPtr<RuntimeAnimatorController>,
// "m_CullingMode" int (1 cull by renderers, anything else always animates),
// "m_UpdateMode" int (0 normal, 1 animate physics, 2 unscaled time),
// "m_ApplyRootMotion" bool, align, "m_HasTransformHierarchy" bool,
// "m_AllowConstantClipSamplingOptimization" bool.
//
// Main thread, except Evaluate / EvaluateHumanPose / EvaluateIK /
// WriteSkeleton, which the passes run as jobs (each touches only this
// animator's records and its own hierarchy).

#include "Runtime/Animation/Memory/VorlixAllocator.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerEvaluation.h"
#include "Runtime/Animation/Vorlix/Module/VorlixAnimation.h"

#include "Runtime/Managers/UserList.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <string>
#include <vector>

class Avatar;
class Renderer;
class RuntimeAnimatorController;
class Transform;
struct AnimationSetBindings;
struct AnimatorGenericBindings;
struct AvatarTransformBindings;
namespace vorlix
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerClipMemories;
struct ControllerConstant;
struct SkeletonPose;
} // namespace vorlix

// Result of the trigger operations.
enum ParameterStatus : int32_t
{
    kParameterDone = 0,
    kParameterTypeMismatch = 1,
    kParameterDoesNotExist = 2,
    kParameterAnimatorNotInitialized = 3,
    kParameterDrivenByCurve = 4,
};

class Animator : public Behaviour, public vorlix::IAnimatorEvaluation
{
    KELTO_DECLARE_OBJECT(Animator, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    enum CullingMode : int32_t
    {
        kCullAlwaysAnimate = 0,
        kCullBasedOnRenderers = 1,
    };
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };

    Animator(MemLabel label, ObjectCreationMode mode);
    // Releases the runtime records, leaves both user lists and the renderers.
    ~Animator() override;

    // Message handlers, the manager and the animation module.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    void Deactivate(int32_t deactivateMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Building.
    // True when the avatar and controller records exist; otherwise one
    // rebuild, then the test again.
    bool IsInitialized();
    void Rebuild();
    // Releases every runtime record and leaves both user lists. Safe when
    // nothing is built.
    void ClearObject();
    // Joins or leaves the manager as (enabled, active, controller set) asks.
    void UpdateInManager();

    // --- Messages.
    void TransformChanged(int32_t mask);
    void OnComponentAdded(Object* component);

    // --- Culling.
    void InitVisibilityCulling();
    // Stores the flag; coming into view while playing poses the animator in
    // the same frame.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }

    // --- Triggers (status, nothing logged).
    ParameterStatus SetTrigger(int32_t id) { return SetTriggerValue(id, true); }
    ParameterStatus ResetTrigger(int32_t id) { return SetTriggerValue(id, false); }
    ParameterStatus SetTriggerValue(int32_t id, bool value);
    // The bool/trigger parameter's value; false when it has none.
    bool GetBoolParameter(int32_t id) const;

    // --- Accessors.
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    bool HasController() const { return !m_Controller.IsNull(); }
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    // The avatar constant in use, built first when missing.
    const vorlix::AvatarConstant* GetAvatarConstant() override;
    // The output skeleton pose once the optimised write made it; else null.
    const vorlix::SkeletonPose* GetEvaluatedSkeletonPose() const;
    bool IsHuman() const;
    int32_t GetLayerCount() const;

    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode) { m_CullingMode = mode; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool value) { m_ApplyRootMotion = value; }
    bool HasTransformHierarchy() const override { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool value) { m_HasTransformHierarchy = value; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }

    // --- What the passes use.
    int32_t& NormalListIndex() { return m_NormalListIndex; }
    int32_t& PhysicsListIndex() { return m_PhysicsListIndex; }
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    void SetInputDeltaTime(float deltaTime);
    // Jobs: state machines, clips and root motion; the human pose; IK and
    // retargeting (when its flag is set); the skeleton write (when its flag
    // is set).
    void Evaluate();
    void EvaluateHumanPose();
    void EvaluateIK();
    void WriteSkeleton();
    // Main thread.
    void FireAnimationEvents();
    void ApplyRootMotion();
    void SendOnAnimatorIK(int32_t layer);
    // The IK pass's and the skeleton write's flags.
    void SetPassFlags(bool ik, bool write);
    bool IsIKDue() const;
    bool IsWriteDue() const;
    bool IsIKLayer(int32_t layer) const;
    // The scene writes after the jobs: pending transform changes, exposed
    // transforms, floats and references.
    void WriteValues(float deltaTime);
    bool HasMemories() const;

    // The skin module's view (VorlixAnimation.h).
    const vorlix::AvatarMemory* GetAvatarMemory() const override { return m_AvatarMemory; }
    const vorlix::AvatarOutput* GetAvatarOutput() const override { return m_AvatarOutput; }
    int GetAvatarInstanceID() const override { return m_Avatar.GetInstanceID(); }
    std::string GetAvatarName() const override;
    bool CalculateSkinMatrices(const int16_t* nodes, int count, Matrix4x4f* out) override;

    // Tests.
    const std::vector<Renderer*>& GetRenderers() const { return m_Renderers; }
    const AnimatorGenericBindings* GetGenericBindings() const { return m_GenericBindings; }
    Transform* GetAvatarRoot();

private:
    void InitializeAvatar(const vorlix::AvatarConstant* constant);
    void InitializeController(const vorlix::ControllerConstant* constant, AnimationSetBindings* bindings);
    void CollectMaterialRenderers();
    void CollectRenderers(Transform& transform);
    void ClearRenderers();
    void ApplyBuiltinRootMotion();
    bool HasRootMotion() const;
    static void OnRendererEvent(void* userData, Object* object, int32_t kind);

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = true;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    int32_t m_NormalListIndex = -1;
    int32_t m_PhysicsListIndex = -1;
    bool m_Visible = false;
    vorlix::memory::VorlixAllocator m_Allocator{kMemAnimation};

    const vorlix::AvatarConstant* m_AvatarConstant = nullptr;
    vorlix::AvatarConstant* m_OwnedAvatarConstant = nullptr;
    vorlix::AvatarInput* m_AvatarInput = nullptr;
    vorlix::AvatarOutput* m_AvatarOutput = nullptr;
    vorlix::AvatarMemory* m_AvatarMemory = nullptr;
    vorlix::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    const vorlix::ControllerConstant* m_ControllerConstant = nullptr;
    AnimationSetBindings* m_SetBindings = nullptr;
    vorlix::ControllerClipMemories* m_ClipMemories = nullptr;
    AvatarTransformBindings* m_AvatarBindings = nullptr;
    AnimatorGenericBindings* m_GenericBindings = nullptr;
    vorlix::EvaluationSet m_EvaluationSet;

    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    std::vector<Renderer*> m_Renderers;
    std::vector<Object*> m_MaterialRenderers;
    UserListNode m_AvatarNode{this};
    UserListNode m_ControllerNode{this};
};
