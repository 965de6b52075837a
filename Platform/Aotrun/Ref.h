#pragma once
// Ref<T>: a reference to a managed object as script code holds it. One
// pointer, so it may sit in managed fields, arrays and statics.
//
// For engine objects (classes marked EngineObject) a destroyed object equals
// null: `if (target)`, `target == nullptr` and `target != other` apply that
// rule. `->` raises System.NullReferenceException on a null reference; on a
// destroyed engine object it still reaches the managed object, as in C#,
// and the engine's internal calls raise when they unwrap it.

#include <cstddef>
#include <type_traits>

namespace System
{
class Object;
}

namespace Aotrun
{
// Null is not alive; an engine object is alive while the engine says so
// (SetEngineObjectAliveTest); any other object is alive.
bool IsAlive(const void* object);
[[noreturn]] void RaiseNullReference(const char* message = nullptr);

template<class T>
class Ref
{
public:
    using Element = T;

    constexpr Ref() : m_Pointer(nullptr) {}
    constexpr Ref(std::nullptr_t) : m_Pointer(nullptr) {}
    constexpr Ref(T* pointer) : m_Pointer(pointer) {}
    template<class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    constexpr Ref(const Ref<U>& other) : m_Pointer(other.Get())
    {
    }

    // The raw pointer, with no test.
    T* Get() const { return m_Pointer; }
    operator T*() const { return m_Pointer; }

    // The managed rule: null and destroyed engine objects are false.
    explicit operator bool() const { return IsAlive(m_Pointer); }
    bool operator!() const { return !IsAlive(m_Pointer); }

    T* operator->() const
    {
        if (m_Pointer == nullptr)
            RaiseNullReference();
        return m_Pointer;
    }
    T& operator*() const { return *operator->(); }

    friend bool operator==(const Ref& a, std::nullptr_t) { return !IsAlive(a.m_Pointer); }
    friend bool operator!=(const Ref& a, std::nullptr_t) { return IsAlive(a.m_Pointer); }
    // Two references are equal when they are the same object, or when both
    // are null or destroyed.
    template<class U>
    friend bool operator==(const Ref& a, const Ref<U>& b)
    {
        if (static_cast<const void*>(a.m_Pointer) == static_cast<const void*>(b.Get()))
            return true;
        return !IsAlive(a.m_Pointer) && !IsAlive(b.Get());
    }
    template<class U>
    friend bool operator!=(const Ref& a, const Ref<U>& b)
    {
        return !(a == b);
    }
    friend bool operator==(const Ref& a, T* b) { return a == Ref(b); }
    friend bool operator!=(const Ref& a, T* b) { return !(a == Ref(b)); }

private:
    T* m_Pointer;
};

static_assert(sizeof(Ref<System::Object>) == sizeof(void*), "Ref is one pointer");
} // namespace Aotrun
