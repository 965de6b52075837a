#pragma once
// Managed generators (C# iterator methods) as C++20 coroutines:
//
//   KELTO_METHOD(private, Enumerator, Blink, (float seconds));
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
// lives on the collected heap, so managed references in its parameters and
// locals keep their objects alive and the liveness walk sees them.
//
// By construction:
// - parameters are values (numbers, value types, Ref<T>): a reference or
//   pointer parameter, which would dangle once the caller returns, does not
//   compile; neither does a coroutine lambda (its captures would dangle);
// - co_yield takes a managed object (Ref<T>), an Enumerator or nullptr only
//   (box numbers with BoxValue);
// - locals alive across a co_yield must not own native resources: an
//   abandoned generator's frame is collected without running destructors
//   (Dispose, or running to the end, does run them).
// A raise inside the body leaves MoveNext as that exception and ends the
// generator.

#include "Platform/Aotrun/Interfaces.h"

#include <coroutine>
#include <cstddef>
#include <source_location>
#include <type_traits>

namespace Aotrun
{
class GeneratorPromise;

// The result of a generator function: one managed enumerator object.
class Enumerator
{
public:
    Enumerator() : m_Object(nullptr) {}
    explicit Enumerator(System::Object* object) : m_Object(object) {}

    System::Object* Object() const { return m_Object; }
    System::Collections::IEnumerator* Get() const
    {
        return reinterpret_cast<System::Collections::IEnumerator*>(m_Object);
    }
    operator System::Object*() const { return m_Object; }
    operator Ref<System::Object>() const { return m_Object; }
    operator Ref<System::Collections::IEnumerator>() const { return Get(); }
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
    KELTO_METHOD(public, bool, MoveNext, ());
    KELTO_METHOD(public, Ref<System::Object>, get_Current, ());
    KELTO_METHOD(public, void, Reset, ()); // raises NotSupportedException, as compiled iterators do
    // Ends the body now, running the destructors of its live locals.
    KELTO_METHOD(public, void, Dispose, ());

    KELTO_FIELD(private, void*, m_Frame); // coroutine frame on the collected heap
    KELTO_FIELD(private, void*, m_Origin); // the generator function's name (static text)
    KELTO_FIELD(private, void*, m_Method); // its method record once looked up (or this when none)
    KELTO_FIELD(private, bool, m_Running);
    KELTO_FIELD(private, bool, m_Finished);
    friend class GeneratorPromise;

private:
    bool Step();
    const RtMethod* OriginMethod();
};

class GeneratorPromise
{
public:
    // The default argument names the generator function itself (the
    // compiler makes the promise at its opening brace): script frames call
    // the body after the method, not after MoveNext.
#ifdef __cpp_lib_source_location
    explicit GeneratorPromise(std::source_location origin = std::source_location::current()) noexcept
        : m_Origin(origin.function_name())
    {
    }
#else
    // A library without source_location (clang 14 on libstdc++ 12, the
    // fuzz build): the builtin it stands on, which gives the bare name.
    explicit GeneratorPromise(const char* origin = __builtin_FUNCTION()) noexcept : m_Origin(origin) {}
#endif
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
        requires kIsManagedReferenceTarget<T>
    std::suspend_always yield_value(const Ref<T>& value) noexcept
    {
        m_Current = const_cast<System::Object*>(value.Object());
        return {};
    }
    std::suspend_always yield_value(const Enumerator& value) noexcept
    {
        m_Current = value.Object();
        return {};
    }
    // A raw managed pointer, as the runtime's own code still passes them.
    template<class T>
        requires kIsManagedReferenceTarget<T>
    std::suspend_always yield_value(T* value) noexcept
    {
        return yield_value(Ref<T>(value));
    }
    // Anything else: refused with a clear message.
    template<class T>
    std::suspend_always yield_value(const T&) noexcept
    {
        static_assert(kNotYieldable<T>, "co_yield takes a managed object (Ref<T>), an Enumerator or nullptr; box a "
                                        "number with BoxValue");
        return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() { throw; }

    System::Object* m_Current = nullptr;
    const char* m_Origin;

private:
    template<class T>
    static constexpr bool kNotYieldable = false;
};

// What a generator's parameters may be: values that stay valid in the frame.
template<class T, class = void>
struct IsCompleteType : std::false_type
{
};
template<class T>
struct IsCompleteType<T, std::void_t<decltype(sizeof(T))>> : std::true_type
{
};

template<class P>
constexpr bool IsGeneratorValueParameter()
{
    using U = std::remove_cv_t<P>;
    return !std::is_reference_v<P> && !kIsRawManagedPointer<U> &&
           (!std::is_pointer_v<U> || std::is_same_v<U, void*>) && std::is_trivially_destructible_v<U>;
}

// The implicit object parameter of a member generator (a managed class).
template<class P>
constexpr bool IsGeneratorObjectParameter()
{
    using U = std::remove_cvref_t<P>;
    if constexpr (!std::is_lvalue_reference_v<P> || !IsCompleteType<U>::value)
        return false; // a lambda's closure is incomplete while its body compiles
    else
        return kIsManagedReferenceTarget<U> || ValueStruct<U>;
}

template<class First, class... Rest>
constexpr bool CheckGeneratorParametersFrom()
{
    return (IsGeneratorValueParameter<First>() || IsGeneratorObjectParameter<First>()) &&
           (IsGeneratorValueParameter<Rest>() && ...);
}

template<class... P>
constexpr bool CheckGeneratorParametersOf()
{
    if constexpr (sizeof...(P) > 0)
        return CheckGeneratorParametersFrom<P...>();
    else
        return true;
}
} // namespace Aotrun

template<class... P>
struct std::coroutine_traits<Aotrun::Enumerator, P...>
{
    static_assert(Aotrun::CheckGeneratorParametersOf<P...>(),
                  "a generator takes its parameters by value (numbers, value types, Ref<T>) and is a method, "
                  "not a lambda: references, pointers and captures would dangle once the caller returns");
    using promise_type = Aotrun::GeneratorPromise;
};
