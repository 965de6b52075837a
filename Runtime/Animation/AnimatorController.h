#pragma once
// AnimatorController (class 91): the asset that drives an animator. It holds
// a prebuilt controller constant of the animation runtime (layers, state
// machines with states, transitions and blend trees, parameters and their
// defaults) in its own chained allocator, the clips its blend trees play,
// and a name table from name IDs back to text. After loading it builds the
// set bindings of its clips once; a clip that changes reaches it as
// "OnDidModifyMotion", which it relays to its users as
// "OnDidModifyAnimatorController".
//
// Stream form (version 2): "m_Name"; "m_ControllerSize" uint; "m_Controller"
// (AnimatorConstantTransfer.h); "m_TOS" map; "m_AnimationClips" vector of
// PPtr<AnimationClip>; align.
//
// Reading is hardened against bad files and downloaded bundles: a constant
// that ends early, holds arrays of one count stored with two, or is refused
// by the runtime's checks is dropped with a logged error (the controller then
// has none). Reading a live controller again drops its set bindings (its
// users are told) and AwakeAfterLoad builds them anew.
//
// Main thread (a read may run on the loading thread).

#include "Runtime/Animation/Memory/ChainedAllocator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include <map>
#include <string>

class AnimatorController : public RuntimeAnimatorController
{
    KELTO_DECLARE_OBJECT(AnimatorController, RuntimeAnimatorController)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    using NameTable = std::map<uint32_t, std::string>;

    AnimatorController(MemLabel label, ObjectCreationMode mode);
    ~AnimatorController() override;

    static void InitializeClass();

    // Builds the set bindings once, when a constant exists and none are built.
    void AwakeAfterLoad(AwakeMode mode) override;

    const vorlix::ControllerConstant* GetAsset() override { return m_Controller; }
    AnimationSetBindings* GetAnimationSetBindings() override { return m_SetBindings; }
    ClipList GetAnimationClips() const override { return m_AnimationClips; }
    std::string StringFromID(uint32_t id) const override;
    ClipList GetDependencyClips() const override { return m_AnimationClips; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Fields (the data builder fills them).
    ClipList& GetClipList() { return m_AnimationClips; }
    NameTable& GetNameTable() { return m_TOS; }
    vorlix::ControllerConstant* GetConstantRecord() { return m_Controller; }
    void SetConstant(vorlix::ControllerConstant* constant) { m_Controller = constant; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    void SetControllerSize(uint32_t size) { m_ControllerSize = size; }
    vorlix::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

private:
    // The set bindings destroyed (their memory stays in the allocator).
    void DropSetBindings();
    // The constant and everything in the allocator gone.
    void DropConstant();

    ClipList m_AnimationClips;
    vorlix::memory::ChainedAllocator m_Allocator{vorlix::memory::ChainedAllocator::kDefaultBlockSize};
    vorlix::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    AnimationSetBindings* m_SetBindings = nullptr;
    NameTable m_TOS;
};

// Registers the former field names of the animation runtime's constants.
void RegisterAnimatorConstantRenames();
