/*
 * Forwards questions about state machines and names to the base controller, and answers for clips
 * by rewriting the base's list. The base may itself be an override, so these calls recurse down
 * the chain, with a per-thread depth counter that ends a cycle. Set bindings are the one result
 * kept here: a change message, a new base or destruction drops them, and the next request rebuilds
 * them.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(AnimatorOverrideController)

namespace
{
// Override controllers may name each other as bases (a bad or hostile
// file); the walk to the real controller stops after this many steps.
constexpr int kMaxBaseDepth = 16;
// Shared by all override controllers on the thread, so steps through different objects add up: 16
// nested walks pass, and the 17th sees no base.
thread_local int t_BaseDepth = 0;

struct BaseWalk
{
    BaseWalk() { ++t_BaseDepth; }
    ~BaseWalk() { --t_BaseDepth; }
    bool TooDeep() const { return t_BaseDepth > kMaxBaseDepth; }
};

// The cache is only dropped here; rebuilding waits for the next GetAnimationSetBindings, so
// several changes in a row cost one build.
void DropOverrideBindings(Object* receiver, int32_t, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->ClearAnimationSetBindings();
}
} // namespace

AnimatorOverrideController::AnimatorOverrideController(MemLabel label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Allocator(label), m_BaseNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Must run while m_Allocator still lives, since the bindings are given back to it.
    ClearAnimationSetBindings();
    m_BaseNode.Clear();
}

void AnimatorOverrideController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &DropOverrideBindings, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &DropOverrideBindings, 0);
}

void AnimatorOverrideController::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (RuntimeAnimatorController* base = GetController())
        base->GetUserList().AddUser(m_BaseNode);
    NotifyUsers(kOnDidModifyAnimatorController);
}

void AnimatorOverrideController::SetController(RuntimeAnimatorController* controller)
{
    ClearAnimationSetBindings();
    // The node leaves the old base's list first, so later changes of that base no longer reach
    // this controller.
    m_BaseNode.Clear();
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    if (controller != nullptr)
        controller->GetUserList().AddUser(m_BaseNode);
}

const vorlix::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    // The count rises before the base is called, so two controllers naming each other end with
    // null here instead of recursing without end.
    const BaseWalk walk;
    RuntimeAnimatorController* base = walk.TooDeep() ? nullptr : GetController();
    return base != nullptr ? base->GetAsset() : nullptr;
}

AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    if (m_SetBindings == nullptr)
        BuildAnimationSetBindings();
    return m_SetBindings;
}

RuntimeAnimatorController::ClipList AnimatorOverrideController::OverriddenClips(bool checked) const
{
    const BaseWalk walk;
    RuntimeAnimatorController* base = walk.TooDeep() ? nullptr : GetController();
    ClipList clips = base != nullptr ? base->GetAnimationClips() : ClipList();
    for (PPtr<AnimationClip>& clip : clips)
        for (const AnimationClipOverride& pair : m_Clips)
        {
            if (pair.m_OriginalClip.GetInstanceID() != clip.GetInstanceID())
                continue;
            if (!checked || pair.m_OverrideClip.Dereference() != nullptr)
                clip = pair.m_OverrideClip;
            // The first matching pair settles the clip, even when its override is missing. With
            // pairs A to B and B to C, clip A becomes B and never C.
            break;
        }
    return clips;
}

RuntimeAnimatorController::ClipList AnimatorOverrideController::GetAnimationClips() const { return OverriddenClips(true); }

RuntimeAnimatorController::ClipList AnimatorOverrideController::GetDependencyClips() const
{
    return OverriddenClips(false);
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    const BaseWalk walk;
    RuntimeAnimatorController* base = walk.TooDeep() ? nullptr : GetController();
    return base != nullptr ? base->StringFromID(id) : std::string();
}

void AnimatorOverrideController::BuildAnimationSetBindings()
{
    ClearAnimationSetBindings();
    RuntimeAnimatorController* base = GetController();
    const vorlix::ControllerConstant* constant = base != nullptr ? base->GetAsset() : nullptr;
    if (constant == nullptr)
    {
        // Swapping with an empty vector also gives the storage back, which clear() would not
        // promise.
        std::vector<AnimationClipOverride>().swap(m_Clips);
        return;
    }
    RegisterClipDependencies();
    // Uses the checked list, so a pair whose override is gone contributes the base's clip.
    m_SetBindings = CreateAnimationSetBindings(constant, ClipInstanceIDs(GetAnimationClips()), m_Allocator);
}

void AnimatorOverrideController::ClearAnimationSetBindings()
{
    DestroyAnimationSetBindings(m_SetBindings, m_Allocator);
    m_SetBindings = nullptr;
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AnimatorOverrideController)
