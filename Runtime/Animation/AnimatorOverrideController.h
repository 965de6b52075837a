#pragma once
// AnimatorOverrideController (class 221): a controller that plays another
// controller's state machines and parameters with some of its clips
// replaced. To an animator it is any RuntimeAnimatorController: the base's
// constant and names, the base's clips with each overridden one replaced,
// and set bindings of its own over that list, built on first request and
// dropped whenever the base controller or one of the clips reports a change.
//
// Stream form: "m_Name"; "m_Controller" PPtr<RuntimeAnimatorController>;
// "m_Clips" vector of AnimationClipOverride ("m_OriginalClip",
// "m_OverrideClip", both PPtr<AnimationClip>).
//
// Main thread.

#include "Runtime/Animation/Memory/VorlixAllocator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include <vector>

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static constexpr const char* kTypeName = "AnimationClipOverride";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    KELTO_DECLARE_OBJECT(AnimatorOverrideController, RuntimeAnimatorController)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    AnimatorOverrideController(MemLabel label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    static void InitializeClass();

    // Becomes a user of its base controller and tells its own users.
    void AwakeAfterLoad(AwakeMode mode) override;

    const vorlix::ControllerConstant* GetAsset() override;
    AnimationSetBindings* GetAnimationSetBindings() override;
    // The base's clips, each replaced by the override clip of the first pair
    // naming it when that clip exists.
    ClipList GetAnimationClips() const override;
    std::string StringFromID(uint32_t id) const override;
    // As GetAnimationClips, but a found pair always gives its override clip,
    // null or gone.
    ClipList GetDependencyClips() const override;

    // Rebuilds the cached set bindings; without a base controller (or its
    // constant) the pair list is emptied and nothing is cached.
    void BuildAnimationSetBindings();
    void ClearAnimationSetBindings();

    RuntimeAnimatorController* GetController() const { return m_Controller.Dereference(); }
    // A new base: the cached set goes and the controller listens to the new base.
    void SetController(RuntimeAnimatorController* controller);
    std::vector<AnimationClipOverride>& GetClips() { return m_Clips; }
    bool HasCachedSetBindings() const { return m_SetBindings != nullptr; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ClipList OverriddenClips(bool checked) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    AnimationSetBindings* m_SetBindings = nullptr;
    vorlix::memory::VorlixAllocator m_Allocator;
    UserListNode m_BaseNode;
};
