#pragma once
// Ref<T>: a reference to a managed object as managed code holds it, in
// fields, array elements, statics, parameters, results and locals. One
// pointer, trivially copyable, null by default.
//
// - `->`, `*` and `[]` on null raise System.NullReferenceException: a null
//   never crashes the process.
// - Engine objects (classes below a KELTO_ENGINE_OBJECT_ROOT class) follow the
//   engine's comparison (CompareBaseObjects): a destroyed or unlinked object
//   equals null, `if (target)` is false for it, and two live references are
//   equal when their instance IDs are. `->` still reaches a destroyed
//   object, as in C#; the engine's internal calls raise when they unwrap it.
// - `==` on two Ref<System::String> compares the text (ordinal); other
//   references compare by identity.
//
// Native memory never holds a Ref (see Handle.h and GcAllocator.h).

#include "Platform/Aotrun/Ref.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace System
{
class Object;
class String;
} // namespace System

namespace Aotrun
{
[[noreturn]] void RaiseNullReference(const char* message = nullptr);

// The engine's liveness of a wrapper: not null, and linked to a native object
// that exists (the engine installs the test, see Runtime.h).
bool IsEngineObjectAlive(const System::Object* wrapper);
// The engine's equality of two engine-object references (either may be null):
// both null-like, or both alive with equal instance IDs.
bool CompareBaseObjects(const System::Object* a, const System::Object* b);
// Ordinal text equality; two nulls are equal.
bool StringEquals(const System::String* a, const System::String* b);

// Classes at or below the class that says KELTO_ENGINE_OBJECT_ROOT.
template<class T>
concept EngineObjectType = requires { typename T::KeltoEngineObjectRoot; };

template<class T>
class Ref
{
public:
    using Element = T;

    constexpr Ref() : m_Pointer(nullptr) {}
    constexpr Ref(std::nullptr_t) : m_Pointer(nullptr) {}
    constexpr Ref(T* pointer) : m_Pointer(pointer) {}
    template<class U>
        requires std::is_convertible_v<U*, T*>
    constexpr Ref(const Ref<U>& other) : m_Pointer(other.Get())
    {
    }

    // The raw pointer, with no test: for the runtime and native boundaries.
    T* Get() const { return m_Pointer; }
    operator T*() const { return m_Pointer; }

    // C#'s truth test: not null (engine objects: alive).
    explicit operator bool() const
    {
        if constexpr (EngineObjectType<T>)
            return IsEngineObjectAlive(Object());
        else
            return m_Pointer != nullptr;
    }
    bool operator!() const { return !static_cast<bool>(*this); }

    T* operator->() const
    {
        if (m_Pointer == nullptr)
            RaiseNullReference();
        return m_Pointer;
    }
    T& operator*() const { return *operator->(); }
    // Element access of arrays, lists and strings (checked by the element).
    template<class I>
    decltype(auto) operator[](I index) const
    {
        return (*operator->())[index];
    }

    // The reference as System.Object (interfaces are objects too).
    const System::Object* Object() const
    {
        if constexpr (std::is_base_of_v<System::Object, T>)
            return m_Pointer;
        else
            return reinterpret_cast<const System::Object*>(m_Pointer);
    }

private:
    T* m_Pointer;
};

template<class A, class B>
bool operator==(const Ref<A>& a, const Ref<B>& b)
{
    static_assert(sizeof(A) > 0 && sizeof(B) > 0, "compare references of complete types");
    if constexpr (EngineObjectType<A> && EngineObjectType<B>)
        return CompareBaseObjects(a.Object(), b.Object());
    else if constexpr (std::is_same_v<A, System::String> && std::is_same_v<B, System::String>)
        return StringEquals(a.Get(), b.Get());
    else
        return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
}

template<class A>
bool operator==(const Ref<A>& a, std::nullptr_t)
{
    return !a;
}

template<class A, class B>
    requires std::is_convertible_v<B*, A*> || std::is_convertible_v<A*, B*>
bool operator==(const Ref<A>& a, B* b)
{
    return a == Ref<B>(b);
}

static_assert(sizeof(Ref<System::Object>) == sizeof(void*), "Ref is one pointer");
static_assert(std::is_trivially_copyable_v<Ref<System::Object>>, "Ref lives in zeroed, copied memory");

template<class T>
inline constexpr bool kRefusedInNativeMemory = false;

struct InterfaceTag;

// Whether T* is a raw pointer to a managed class or interface. An incomplete
// T counts as native: a function's result is fixed at its first use, so a
// later definition of T cannot change the answer within a translation unit.
template<class T>
consteval bool IsManagedPointee()
{
    using U = std::remove_cv_t<T>;
    if constexpr (!std::is_class_v<U>)
        return false;
    else if constexpr (!requires { sizeof(U); })
        return false;
    else
        return std::is_base_of_v<System::Object, U> || std::is_base_of_v<InterfaceTag, U>;
}
} // namespace Aotrun

// The default allocator's heap is not scanned by the collector: std
// containers of managed references are refused (use Aotrun::GcAllocator).
template<class T>
class std::allocator<Aotrun::Ref<T>>
{
    static_assert(Aotrun::kRefusedInNativeMemory<T>,
                  "native memory holds no Ref<T>: use Aotrun::GcVector / GcAllocator, or Aotrun::Handle");

public:
    using value_type = Aotrun::Ref<T>;
};
template<class K, class T>
class std::allocator<std::pair<const K, Aotrun::Ref<T>>>
{
    static_assert(Aotrun::kRefusedInNativeMemory<T>,
                  "native memory holds no Ref<T>: give the map an Aotrun::GcAllocator");

public:
    using value_type = std::pair<const K, Aotrun::Ref<T>>;
};
template<class T, class V>
class std::allocator<std::pair<const Aotrun::Ref<T>, V>>
{
    static_assert(Aotrun::kRefusedInNativeMemory<T>,
                  "native memory holds no Ref<T>: give the map an Aotrun::GcAllocator");

public:
    using value_type = std::pair<const Aotrun::Ref<T>, V>;
};

// Raw managed pointers in native containers: the collector neither sees them
// (the objects die) nor applies the destroyed-equals-null rule to them, so a
// kept pointer names whatever is allocated there next. Refused as Ref<T> is.
template<class T>
    requires(Aotrun::IsManagedPointee<T>())
class std::allocator<T*>
{
    static_assert(Aotrun::kRefusedInNativeMemory<T>,
                  "native memory holds no raw managed pointer (T*): managed code keeps a List<T> or Array<T> in a "
                  "field; native code uses Aotrun::GcVector<Ref<T>> or Aotrun::Handle");

public:
    using value_type = T*;
};
template<class K, class T>
    requires(Aotrun::IsManagedPointee<T>())
class std::allocator<std::pair<const K, T*>>
{
    static_assert(Aotrun::kRefusedInNativeMemory<T>,
                  "native memory holds no raw managed pointer (T*): give the map an Aotrun::GcAllocator");

public:
    using value_type = std::pair<const K, T*>;
};
template<class T, class V>
    requires(Aotrun::IsManagedPointee<T>())
class std::allocator<std::pair<T* const, V>>
{
    static_assert(Aotrun::kRefusedInNativeMemory<T>,
                  "native memory holds no raw managed pointer (T*): give the map an Aotrun::GcAllocator");

public:
    using value_type = std::pair<T* const, V>;
};
