/*
 * Loads, holds and tears down a controller constant together with the set bindings built from it.
 * Transfer reads the constant, the name table and the clips, and drops a constant that fails its
 * checks; AwakeAfterLoad then builds the bindings, so it has to run after a read. Both live in one
 * allocator, so resetting that frees them together. A read over live data tells the users before
 * the old constant is overwritten, and the destructor tells them before it frees the memory.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Constants/AnimatorConstantTransfer.h"

#include "Runtime/Animation/Vorlix/RenamedFields.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

KELTO_IMPLEMENT_OBJECT(AnimatorController)

namespace
{
void RelayMotionChange(Object* receiver, int32_t, MessageData&)
{
    // Only passes the news on: the controller's own set bindings are left as they are here.
    static_cast<AnimatorController*>(receiver)->NotifyUsers(kOnDidModifyAnimatorController);
}
} // namespace

void RegisterAnimatorConstantRenames()
{
    for (const vorlix::RenamedField& field : vorlix::kRenamedFields)
        RegisterRenamedField(field.typeName, field.oldName, field.newName);
}

AnimatorController::AnimatorController(MemLabel label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode)
{
}

AnimatorController::~AnimatorController()
{
    // Users are told first, while the constant and the bindings they may point to still exist; the
    // allocator reset at the end takes both away.
    NotifyUsers(kOnDidModifyAnimatorController);
    m_TOS.clear();
    m_SetBindings = nullptr;
    m_Controller = nullptr;
    m_Allocator.Reset();
}

void AnimatorController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &RelayMotionChange, 0);
    RegisterAnimatorConstantRenames();
}

void AnimatorController::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // A repeated awake, or a controller without a constant, builds nothing. Transfer clears
    // m_SetBindings when it reads, so the awake after a second read passes this test and builds
    // again.
    if (m_SetBindings != nullptr || m_Controller == nullptr)
        return;
    RegisterClipDependencies();
    m_SetBindings = CreateAnimationSetBindings(m_Controller, ClipInstanceIDs(GetAnimationClips()), m_Allocator);
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void AnimatorController::DropSetBindings()
{
    DestroyAnimationSetBindings(m_SetBindings, m_Allocator);
    m_SetBindings = nullptr;
}

void AnimatorController::DropConstant()
{
    // The bindings need no separate destruction here: Transfer has already dropped them, and
    // whatever memory they used goes with the reset.
    m_SetBindings = nullptr;
    m_Controller = nullptr;
    m_Allocator.Reset();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsReading())
    {
        // What was built from the former constant goes, and its users drop
        // what they hold of it, before the constant is overwritten.
        if (m_SetBindings != nullptr || m_Controller != nullptr)
        {
            DropSetBindings();
            NotifyUsers(kOnDidModifyAnimatorController);
        }
    }
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    const bool complete = ConstantTransfer::TransferAssetConstant(m_Controller, m_ControllerSize, m_Allocator,
                                                                  "m_Controller", transfer);
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        if (m_Controller == nullptr)
            return;
        // Indices inside the constant are checked against the clips read.
        const bool shortRead = transfer.GetCachedReader().HasError();
        // The order of the tests matters: a constant that was not read whole never reaches
        // ValidateController, because the first two conditions cut the evaluation short.
        if (!complete || shortRead ||
            !vorlix::ValidateController(*m_Controller, uint32_t(m_AnimationClips.size()), GetInstanceID()))
        {
            LogWithMode(FormatString("The animator controller '%s' holds a controller that %s; it keeps none.",
                                     GetName(), complete && !shortRead ? "cannot be used" : "is cut short or inconsistent"),
                        kModeError, GetInstanceID(), __LINE__);
            DropConstant();
        }
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AnimatorController)
