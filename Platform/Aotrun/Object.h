#pragma once
// System.Object, the root of every managed class, and the macros that make a
// C++ class a managed class. See Managed.h for how to write one.
//
// Object header (16 bytes): the C++ dispatch pointer at +0, the runtime class
// record at +8. Fields of derived classes follow at +16.

#include "Platform/Aotrun/RtTypes.h"

#include <atomic>
#include <cstdint>

namespace Aotrun
{
template<class T>
class ClassBuilder;
struct ObjectAccess;
} // namespace Aotrun

// Declares the class's runtime record. Put it first in the class body; it
// ends in "public:". Base is the managed base class (void only for Object).
// The class needs a KELTO_REGISTER_CLASS in its .cpp, or GetClass() will not
// link.
#define KELTO_MANAGED_CLASS(Self, Base)                                                 \
public:                                                                                \
    using Super = Base;                                                                \
    using ThisClass = Self;                                                            \
    /* The class record; registers the class (and its bases) on first use. */        \
    static RtClass* GetClass()                                                         \
    {                                                                                  \
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);                \
        return registered ? registered : RtRegister();                                 \
    }                                                                                  \
    static RtClass* RtRegister();                                                      \
    static void RtDescribe(::Aotrun::ClassBuilder<Self>& c);                           \
    inline static std::atomic<RtClass*> s_RtClass{nullptr};                            \
    inline static RtClass* s_RtPending = nullptr;                                      \
                                                                                       \
public:

// Defines the registration of Self in the image (assembly) imageName under
// nameSpace.className, and opens the description body, in which `c` is the
// class builder:
//   KELTO_REGISTER_CLASS(Game::Player, "Assembly-CSharp", "Game", "Player")
//   {
//       KELTO_FIELD(speed);
//       KELTO_METHOD(Update);
//   }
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

    // Managed virtual methods. Overrides in derived classes are found by the
    // runtime through their C++ virtual slot.
    virtual String* ToString();                // "Namespace.Name" of the class
    virtual bool Equals(Object* other);        // reference equality
    virtual int32_t GetHashCode();             // stable: objects never move
    virtual void Finalize();                   // runs on the main thread when collected

    Type* GetType();
    // Shallow copy: same class, fields copied bit for bit.
    Object* MemberwiseClone();
    static bool ReferenceEquals(Object* a, Object* b) { return a == b; }

    RtClass* GetRtClass() const { return m_RtClass; }

protected:
    // No constructors or destructors: the runtime makes objects as zeroed
    // memory plus the dispatch pointer (see Aotrun::New).
    friend struct Aotrun::ObjectAccess;
    RtClass* m_RtClass;
};
} // namespace System

static_assert(sizeof(System::Object) == 16, "object header is two words");
