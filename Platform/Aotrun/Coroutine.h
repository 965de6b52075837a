#pragma once
// Managed generators (C# iterator methods) as C++20 coroutines:
//
//   Aotrun::Enumerator Player::Blink(float seconds)
//   {
//       for (int i = 0; i < 3; ++i)
//       {
//           co_yield nullptr;                              // next frame
//           co_yield Aotrun::New<WaitForSeconds>(seconds); // any managed object
//       }
//   }
//
// Calling Blink runs nothing yet; it returns a managed enumerator
// (System.Collections.IEnumerator) whose MoveNext runs the body to the next
// co_yield and whose Current is the yielded object. The coroutine frame
// lives on the collected heap, so managed references in its locals keep
// their objects alive and the liveness walk sees them. Register such a
// method like any other: its result type is IEnumerator.
//
// A raise inside the body leaves MoveNext as that exception and ends the
// generator. Locals with destructors are destroyed when the body ends, when
// Dispose is called, or when the finaliser of a dropped enumerator runs.

#include "Platform/Aotrun/Interfaces.h"

#include <coroutine>
#include <cstddef>

namespace Aotrun
{
class GeneratorPromise;

// The result of a generator function: one managed enumerator object.
class Enumerator
{
public:
    using promise_type = GeneratorPromise;

    Enumerator() : m_Object(nullptr) {}
    explicit Enumerator(System::Object* object) : m_Object(object) {}

    System::Object* Object() const { return m_Object; }
    System::Collections::IEnumerator* Get() const
    {
        return reinterpret_cast<System::Collections::IEnumerator*>(m_Object);
    }
    operator System::Object*() const { return m_Object; }
    operator System::Collections::IEnumerator*() const { return Get(); }
    System::Collections::IEnumerator* operator->() const
    {
        if (m_Object == nullptr)
            RaiseNullReference();
        return Get();
    }

private:
    System::Object* m_Object;
};

// The managed enumerator behind an Enumerator.
class Generator final : public System::Object
{
    KELTO_MANAGED_CLASS(Generator, System::Object)

    // Runs the body to its next co_yield: true then, false once it ended.
    bool MoveNext();
    System::Object* get_Current();
    void Reset(); // raises NotSupportedException, as compiled iterators do
    void Dispose();
    void Finalize() override;

    void* m_Frame; // coroutine frame on the collected heap
    bool m_Running;
    bool m_Finished;
};

class GeneratorPromise
{
public:
    static void* operator new(std::size_t size);
    // The collector reclaims frames; nothing to give back here.
    static void operator delete(void*) noexcept {}

    Enumerator get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(std::nullptr_t) noexcept
    {
        m_Current = nullptr;
        return {};
    }
    template<class T>
    std::suspend_always yield_value(T* value) noexcept
    {
        m_Current = ToObjectPointer(value);
        return {};
    }
    template<class T>
    std::suspend_always yield_value(const Ref<T>& value) noexcept
    {
        m_Current = ToObjectPointer(value.Get());
        return {};
    }
    std::suspend_always yield_value(const Enumerator& value) noexcept
    {
        m_Current = value.Object();
        return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() { throw; }

    System::Object* m_Current = nullptr;

private:
    template<class T>
    static System::Object* ToObjectPointer(T* value)
    {
        if constexpr (kIsManagedClass<T>)
            return value;
        else
            return reinterpret_cast<System::Object*>(value);
    }
};
} // namespace Aotrun
