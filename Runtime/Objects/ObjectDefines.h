#pragma once
// The boilerplate every engine class carries (see ClassList.h for the recipe).
//
// In the class body, first:   KELTO_DECLARE_OBJECT(Name, Base)
//   declares Super, kClassID, kClassName, RegisterClass (base first),
//   CreateInstance (the factory) and the GetClassID override, deletes copying,
//   and checks the C++ base against the class table. Leaves access public.
// In one .cpp:                KELTO_IMPLEMENT_OBJECT(Name)
//
// Classes outside the class table (tests, tools) use
// KELTO_DECLARE_OBJECT_WITH_ID(Name, Base, id, isAbstract).
//
// Serialized classes also declare the four visitor entry points with
// KELTO_DECLARE_VIRTUAL_TRANSFER() and define them, in a .cpp that includes the
// visitor headers (Runtime/Transfer/TransferFunctions.h), with
// KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Name): each runs the class's template
// Transfer routine with its visitor. The macro also instantiates the routine
// for the four visitors explicitly, so derived classes in other files can
// call Super::Transfer when the routine is defined in the .cpp (above the macro).

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

#include <type_traits>

#define KELTO_DECLARE_OBJECT_WITH_ID(Name, Base, id, isAbstract)                                              \
public:                                                                                                       \
    using Super = Base;                                                                                       \
    static constexpr int32_t kClassID = (id);                                                                 \
    static constexpr const char* kClassName = #Name;                                                          \
    static constexpr bool kIsAbstract = (isAbstract);                                                         \
    static void RegisterClass();                                                                              \
    static Object* CreateInstance(MemLabel label, ObjectCreationMode mode);                                   \
    int32_t GetClassID() const override { return kClassID; }                                                  \
    Name(const Name&) = delete;                                                                               \
    Name& operator=(const Name&) = delete;

#define KELTO_DECLARE_OBJECT(Name, Base)                                                                      \
    KELTO_DECLARE_OBJECT_WITH_ID(Name, Base, ClassID::Name,                                                   \
                                 kClassTable[FindClassTableIndex(ClassID::Name)].kind != ClassKind::Concrete)             \
    static_assert(GetListedBaseClassID(ClassID::Name) == ClassID::Base,                                       \
                  "ClassList.h lists another base for " #Name);

#define KELTO_IMPLEMENT_OBJECT(Name)                                                                          \
    void Name::RegisterClass()                                                                                \
    {                                                                                                         \
        if (!FindClassInfo(Super::kClassID))                                                                  \
            Super::RegisterClass();                                                                           \
        ::RegisterClass(kClassID, Super::kClassID, kClassName, static_cast<int32_t>(sizeof(Name)),            \
                        std::is_abstract_v<Name> ? nullptr : &Name::CreateInstance, kIsAbstract);             \
    }                                                                                                         \
    Object* Name::CreateInstance(MemLabel label, ObjectCreationMode mode)                                     \
    {                                                                                                         \
        if constexpr (std::is_abstract_v<Name>)                                                               \
            return nullptr;                                                                                   \
        else                                                                                                  \
            return KELTO_NEW(Name, label)(label, mode);                                                       \
    }

#define KELTO_DECLARE_VIRTUAL_TRANSFER()                                                                      \
    void VirtualTransfer(StreamWriteTransfer& transfer) override;                                             \
    void VirtualTransfer(StreamReadTransfer& transfer) override;                                              \
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;                                               \
    void VirtualTransfer(TypeTreeTransfer& transfer) override;

#define KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Name)                                                                \
    template void Name::Transfer(StreamWriteTransfer&);                                                       \
    template void Name::Transfer(StreamReadTransfer&);                                                        \
    template void Name::Transfer(PPtrRemapTransfer&);                                                         \
    template void Name::Transfer(TypeTreeTransfer&);                                                          \
    void Name::VirtualTransfer(StreamWriteTransfer& transfer) { Transfer(transfer); }                         \
    void Name::VirtualTransfer(StreamReadTransfer& transfer) { Transfer(transfer); }                          \
    void Name::VirtualTransfer(PPtrRemapTransfer& transfer) { Transfer(transfer); }                           \
    void Name::VirtualTransfer(TypeTreeTransfer& transfer) { Transfer(transfer); }
