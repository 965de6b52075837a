#pragma once
// RuntimeAnimatorController (class 93, abstract): what an animator plays.
// The base of the AnimatorController asset and of the override controller:
// it defines what an animator asks of any controller (its constant, its set
// bindings, its clips, the names behind name IDs) and owns the two link
// lists through which changes travel: the users (animators, override
// controllers whose base it is) and the dependency links to the clips it
// plays, whose "OnDidModifyMotion" reaches it through them.
//
// Stream form: the NamedObject part only. Main thread.

#include "Runtime/Managers/UserList.h"

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
struct AnimationSetBindings;
struct MessageIdentifier;
namespace vorlix
{
struct ControllerConstant;
}

class RuntimeAnimatorController : public NamedObject
{
    KELTO_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    using ClipList = std::vector<PPtr<AnimationClip>>;

    RuntimeAnimatorController(MemLabel label, ObjectCreationMode mode);
    // Tells the users ("OnDidModifyAnimatorController"); both lists detach.
    ~RuntimeAnimatorController() override;

    // Null when there is none.
    virtual const vorlix::ControllerConstant* GetAsset() = 0;
    // Null when not built.
    virtual AnimationSetBindings* GetAnimationSetBindings() = 0;
    // The clips in clip-index order (a new list).
    virtual ClipList GetAnimationClips() const = 0;
    // The text of a name ID; empty when unknown.
    virtual std::string StringFromID(uint32_t id) const = 0;
    // The clips whose changes the controller must hear about.
    virtual ClipList GetDependencyClips() const = 0;
    // Re-links the dependency list to every clip of GetDependencyClips (a
    // clip listed twice is linked twice; one that does not resolve is
    // skipped).
    virtual void RegisterClipDependencies();

    // The message, without argument, to every user, last first.
    void NotifyUsers(const MessageIdentifier& message);
    UserList& GetUserList() { return m_Users; }
    UserList& GetDependencyList() { return m_Dependencies; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    UserList m_Users;
    UserList m_Dependencies;
};

// The instance IDs of a clip list.
std::vector<int32_t> ClipInstanceIDs(const RuntimeAnimatorController::ClipList& clips);
