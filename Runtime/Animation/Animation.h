#pragma once
// Animation (class 111): the legacy animation component. It owns one
// AnimationState per legacy clip of its clip list, plays, cross-fades,
// queues and stops them for scripts, advances them once per frame (or fixed
// step) from the legacy animation manager, and writes the blend of the
// playing states to the properties of its game object and its descendants.
//
// Stream form (version 3, a file format), after the behaviour's fields:
// "m_Animation" PPtr<AnimationClip>, "m_Animations" vector of them,
// "m_WrapMode" int, "m_PlayAutomatically" and "m_AnimatePhysics" bools,
// align, "m_CullingType" int (0 always animate, 1 only while a renderer
// below is visible; 2 and 3 read as 1).
//
// Main thread only.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/LegacyCurveBinding.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
class Renderer;
class Transform;

class Animation : public Behaviour
{
    KELTO_DECLARE_OBJECT(Animation, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    enum PlayMode : int32_t
    {
        kStopLayer = 0,
        kQueuedPlay = 1,
        kStopAllLayers = 4,
    };
    enum QueueMode : int32_t
    {
        kAfterOthers = 0,
        kPlayImmediately = 2,
    };
    enum CullingType : int32_t
    {
        kCullAlwaysAnimate = 0,
        kCullBasedOnRenderers = 1,
    };
    static constexpr int32_t kMaxActiveStates = 32;

    using States = std::vector<AnimationState*>;

    Animation(MemLabel label, ObjectCreationMode mode);
    // Stops listening on renderers, destroys the states, leaves the manager.
    ~Animation() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void Deactivate(int32_t deactivateMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Script-facing operations.
    bool Play(const std::string& name, int32_t playMode);
    void CrossFade(const std::string& name, float fadeLength, int32_t playMode);
    AnimationState* CrossFadeQueued(const std::string& name, float fadeLength, int32_t queueMode, int32_t playMode);
    bool PlayDefaultAnimation(int32_t playMode);
    void Stop();
    bool IsPlaying(const std::string& name);
    bool IsAnyStatePlaying() const;
    AnimationState* GetState(const std::string& name) { return FindState(name); }
    AnimationState* GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
    void SetWrapMode(int32_t mode);
    int32_t GetWrapMode() const { return m_WrapMode; }
    AnimationClip* GetClip() const;
    void SetClip(AnimationClip* clip);

    // Engine-facing operations.
    void UpdateAnimation(double time);
    AnimationState* FindState(const std::string& name);
    AnimationState* FindStateByClip(AnimationClip* clip);
    void BuildAnimationStates();
    void PlayState(AnimationState& state, int32_t playMode, bool clearQueue, float fadeLength);
    AnimationState* QueueState(AnimationState& state, int32_t queueMode, int32_t playMode, float fadeLength);
    // Blends the playing states onto the bound properties.
    void Sample();

    // Serialized fields.
    std::vector<PPtr<AnimationClip>>& GetClips() { return m_Animations; }
    void SetDefaultClipID(int32_t instanceID) { m_Animation.SetInstanceID(instanceID); }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value) { m_AnimatePhysics = value; }
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type) { m_CullingType = type; }

    // Runtime state (tests and the manager).
    const States& GetStates() const { return m_AnimationStates; }
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    int32_t GetQueueLength() const { return int32_t(m_Queue.size()); }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

private:
    struct QueuedAnimation
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };

    AnimationState* CloneAnimationStateForQueue(AnimationState& source);
    void ProcessQueue();
    bool IsStateAttached(const AnimationState& state) const;
    void ReportNotFound(const std::string& name);
    void ReportNotAttached(const AnimationState& state);

    void RebuildRendererList();
    void ClearRendererList();
    void RecomputeVisibility();
    static void OnRendererEvent(void* userData, Object* object, int32_t kind);

    // Sampling (AnimationSampling.cpp).
    // Drops the bindings (for a rebind) when a bound target went away.
    void ValidateBoundCurves();
    // Fills m_BoundTargets from m_BoundCurves.
    void CollectBoundTargets();
    void RebuildBindings();
    void SortStates();
    bool SelectActiveStates();
    void BlendMasked();
    void BlendGeneric();
    void ClearBindings();

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = kWrapDefault;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = kCullAlwaysAnimate;

    States m_AnimationStates;
    std::vector<QueuedAnimation> m_Queue;
    std::vector<Renderer*> m_ContainedRenderers;
    bool m_Visible = false;
    uint32_t m_DirtyMask = 0;
    std::vector<LegacyBoundCurve> m_BoundCurves;
    // Each distinct target of the bound records once, checked every sample
    // (a bone's position, rotation and scale share one target).
    struct BoundTarget
    {
        Object* object;
        int32_t instanceID;
    };
    std::vector<BoundTarget> m_BoundTargets;
    std::vector<Transform*> m_AffectedTransforms;
    int32_t m_AffectedTransformMask = 0;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int32_t m_ActiveStateCount = 0;
    ListNode<Animation> m_ManagerNode{this};
};
