#pragma once
// System.Object, the root of every managed class, and the macros that make a
// C++ class a managed class or value type. See Managed.h for how to write one.
//
// Object header (16 bytes): the C++ dispatch pointer at +0, the runtime class
// record at +8. Fields of derived classes follow at +16.

#include "Platform/Aotrun/Members.h"
#include "Platform/Aotrun/RtTypes.h"

#include <atomic>
#include <cstdint>

namespace Aotrun
{
template<class T>
class ClassBuilder;
struct ObjectAccess;
} // namespace Aotrun

// The class record machinery shared by classes, value types and interfaces.
#define KELTO_CLASS_RECORD_(Self)                                                      \
    /* The class record; registers the class (and its bases) on first use. */        \
    static RtClass* GetClass()                                                         \
    {                                                                                  \
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);                \
        return registered ? registered : RtRegister();                                 \
    }                                                                                  \
    static RtClass* RtRegister();                                                      \
    static void RtDescribe(::Aotrun::ClassBuilder<Self>& c);                           \
    inline static std::atomic<RtClass*> s_RtClass{nullptr};                            \
    inline static RtClass* s_RtPending = nullptr;

// Makes Self a managed class deriving from Base (void only for Object). Put it
// first in the class body; it ends in "public:". Every managed class says it:
// a subclass without it does not compile where it is used as managed.
// The class needs a KELTO_REGISTER_CLASS in one .cpp.
#define KELTO_MANAGED_CLASS(Self, Base)                                                 \
public:                                                                                \
    using Super = Base;                                                                \
    KELTO_MEMBERS_(Self)                                                               \
    KELTO_CLASS_RECORD_(Self)                                                          \
                                                                                       \
public:

// A generic managed class template: like KELTO_MANAGED_CLASS, but the class
// defines RtRegister inline (Aotrun::RegisterGenericInstance with its
// definition and type arguments) and RtDescribe with what C# writes on it.
#define KELTO_GENERIC_CLASS(Self, Base)                                                 \
public:                                                                                \
    using Super = Base;                                                                \
    KELTO_MEMBERS_(Self)                                                               \
    static RtClass* GetClass()                                                         \
    {                                                                                  \
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);                \
        return registered ? registered : RtRegister();                                 \
    }                                                                                  \
    inline static std::atomic<RtClass*> s_RtClass{nullptr};                            \
    inline static RtClass* s_RtPending = nullptr;                                      \
                                                                                       \
public:

// Makes the struct Self a managed value type (a plain struct with the same
// layout on both sides of an internal call). First in the struct body;
// members follow with KELTO_FIELD and KELTO_METHOD; register it with
// KELTO_REGISTER_CLASS. Enumerations use KELTO_ENUM and KELTO_VALUE_TYPE.
#define KELTO_VALUE_STRUCT(Self)                                                        \
public:                                                                                \
    KELTO_MEMBERS_(Self)                                                               \
    static constexpr bool kelto_value_struct = true;                                   \
    KELTO_CLASS_RECORD_(Self)                                                          \
                                                                                       \
public:

// Marks the root class of the engine's object wrappers (KeltoEngine.Object):
// it and its subclasses follow the engine's comparison (Ref.h). The class
// declares its instance ID (int32_t) at +16 and its native pointer at +24.
#define KELTO_ENGINE_OBJECT_ROOT                                                        \
public:                                                                                \
    using KeltoEngineObjectRoot = ThisClass;

// Defines the registration of Self in the image (assembly) imageName under
// nameSpace.className, and opens the body in which `c` is the class builder.
// Members register from their declarations; the body holds what C# writes on
// the class itself: c.Serializable(), c.Implements<I>(), class attributes.
//   KELTO_REGISTER_CLASS(Game::Player, "Assembly-CSharp", "Game", "Player") {}
#define KELTO_REGISTER_CLASS(Self, imageName, nameSpace, className)                     \
    RtClass* Self::RtRegister()                                                        \
    {                                                                                  \
        return ::Aotrun::RegisterClass<Self>(imageName, nameSpace, className);          \
    }                                                                                  \
    void Self::RtDescribe([[maybe_unused]] ::Aotrun::ClassBuilder<Self>& c)

namespace System
{
class String;
class Type;

class Object
{
    KELTO_MANAGED_CLASS(Object, void)

    // Managed virtual methods. Overrides in derived classes are plain C++
    // overrides; the runtime dispatches through the C++ virtual slot.
    KELTO_METHOD(public_virtual, Aotrun::Ref<String>, ToString, ()); // "Namespace.Name" of the class
    KELTO_METHOD(public_virtual, bool, Equals, (Aotrun::Ref<Object> other)); // reference equality
    KELTO_METHOD(public_virtual, int32_t, GetHashCode, ()); // stable: objects never move
    KELTO_METHOD(protected_virtual, void, Finalize, ()); // runs on the main thread when collected

    KELTO_METHOD(public, Aotrun::Ref<Type>, GetType, ());
    // Shallow copy: same class, fields copied bit for bit.
    KELTO_METHOD(protected, Aotrun::Ref<Object>, MemberwiseClone, ());
    KELTO_METHOD(public_static, bool, ReferenceEquals, (Aotrun::Ref<Object> a, Aotrun::Ref<Object> b));

public:
    RtClass* GetRtClass() const { return m_RtClass; }
    // MemberwiseClone for the runtime's own use.
    Object* CloneObject() { return MemberwiseClone().Get(); }

protected:
    // No constructors or destructors: the runtime makes objects as zeroed
    // memory plus the dispatch pointer (see Aotrun::New).
    friend struct Aotrun::ObjectAccess;
    RtClass* m_RtClass;
};
} // namespace System

static_assert(sizeof(System::Object) == 16, "object header is two words");
