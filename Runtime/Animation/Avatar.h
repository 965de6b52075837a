#pragma once
// Avatar (class 90): the asset that carries an avatar constant of the
// animation runtime (the skeleton with its reference and default poses, the
// bones' name IDs, an optional human description and the root-motion
// skeleton) in its own chained allocator, and a name table from name IDs
// back to text. It evaluates nothing; animators take its constant and
// register as its users, and hear "OnDidModifyAvatar" when it is loaded
// again or destroyed.
//
// Stream form: "m_Name"; "m_AvatarSize" uint; "m_Avatar" (AvatarConstant,
// AnimatorConstantTransfer.h); "m_TOS" map.
//
// Reading is hardened against bad files and downloaded bundles: a constant
// that ends early, holds arrays of one count stored with two, or has an
// index outside what it indexes is dropped with a logged error (the avatar
// then has none).
//
// Main thread (a read may run on the loading thread).

#include "Runtime/Animation/Memory/ChainedAllocator.h"

#include "Runtime/Managers/UserList.h"

#include "Runtime/Objects/NamedObject.h"

#include <map>
#include <string>
#include <vector>

namespace vorlix
{
struct AvatarConstant;
}

class Avatar : public NamedObject
{
    KELTO_DECLARE_OBJECT(Avatar, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    using NameTable = std::map<uint32_t, std::string>;

    Avatar(MemLabel label, ObjectCreationMode mode);
    // Tells the users, then frees the constant.
    ~Avatar() override;

    // Tells the users ("OnDidModifyAvatar").
    void AwakeAfterLoad(AwakeMode mode) override;
    // Rebuilds the human-to-avatar node map when its count differs from the
    // human skeleton's.
    void CheckConsistency() override;

    const vorlix::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    // A constant whose human skeleton has a node.
    bool IsHuman() const;
    UserList& GetUserList() { return m_Users; }
    std::string StringFromID(uint32_t id) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Fields (the data builder fills them).
    vorlix::AvatarConstant* GetConstantRecord() { return m_Avatar; }
    void SetConstant(vorlix::AvatarConstant* constant) { m_Avatar = constant; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    void SetAvatarSize(uint32_t size) { m_AvatarSize = size; }
    NameTable& GetNameTable() { return m_TOS; }
    vorlix::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

private:
    vorlix::memory::ChainedAllocator m_Allocator{vorlix::memory::ChainedAllocator::kDefaultBlockSize};
    vorlix::AvatarConstant* m_Avatar = nullptr;
    NameTable m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_Users;
};

// The display names of the human bones (24 body bones, then 15 left and 15
// right finger bones) and muscles (52 body, then 20 left and 20 right finger
// muscles), built from the runtime's name tables.
const std::vector<std::string>& GetHumanBoneNames();
const std::vector<std::string>& GetHumanMuscleNames();
