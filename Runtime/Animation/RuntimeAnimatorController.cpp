/*
 * Carries change messages between clips, controllers and their users through two link lists.
 * RegisterClipDependencies rebuilds the links to the clips that the derived class names, and
 * NotifyUsers passes a message on to whatever plays the controller.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(RuntimeAnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Users(this), m_Dependencies(this)
{
}

// The derived part is already destroyed here, so a user that gets this message must not ask the
// controller for its constant or clips. The lists themselves live until the body ends.
RuntimeAnimatorController::~RuntimeAnimatorController() { NotifyUsers(kOnDidModifyAnimatorController); }

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(RuntimeAnimatorController)

void RuntimeAnimatorController::RegisterClipDependencies()
{
    const ClipList clips = GetDependencyClips();
    // Old links go first, so that registering again does not add a second link to a clip that was
    // already there.
    m_Dependencies.Clear();
    m_Dependencies.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference.Dereference())
            clip->AddMotionDependency(m_Dependencies);
}

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message) { m_Users.SendNotification(message); }

std::vector<int32_t> ClipInstanceIDs(const RuntimeAnimatorController::ClipList& clips)
{
    std::vector<int32_t> ids;
    ids.reserve(clips.size());
    // Reads the IDs without resolving the clips, so entry i of the result belongs to clip i even
    // when that clip cannot be found.
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}
