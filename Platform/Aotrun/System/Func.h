#pragma once
// System.Func<T1..T4, TResult>: delegates with a result, the result type
// last as in C#: Func<int32_t, String*> takes an int and returns a string.
// See Delegate.h for making, combining and invoking delegates.

#include "Platform/Aotrun/System/Delegate.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

#include <tuple>

namespace Aotrun
{
// R(A...) from the type list A..., R.
template<class... T>
struct FuncSignature;
template<class R>
struct FuncSignature<R>
{
    using Type = R();
};
template<class A1, class R>
struct FuncSignature<A1, R>
{
    using Type = R(A1);
};
template<class A1, class A2, class R>
struct FuncSignature<A1, A2, R>
{
    using Type = R(A1, A2);
};
template<class A1, class A2, class A3, class R>
struct FuncSignature<A1, A2, A3, R>
{
    using Type = R(A1, A2, A3);
};
template<class A1, class A2, class A3, class A4, class R>
struct FuncSignature<A1, A2, A3, A4, R>
{
    using Type = R(A1, A2, A3, A4);
};
} // namespace Aotrun

namespace System
{
template<class... T>
class Func final : public Aotrun::DelegateImpl<Func<T...>, typename Aotrun::FuncSignature<T...>::Type>
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 5, "Func takes a result and at most four arguments");

public:
    using Super = MulticastDelegate;
    using ThisClass = Func;

    static RtClass* GetClass()
    {
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);
        return registered ? registered : RtRegister();
    }
    static RtClass* RtRegister()
    {
        static const char* const kNames[] = {"", "Func`1", "Func`2", "Func`3", "Func`4", "Func`5"};
        return Aotrun::RegisterGenericInstance<Func>(Aotrun::CoreGenericDefinition("System", kNames[sizeof...(T)]),
                                                     {Aotrun::ClassOfValue<T>()...});
    }
    static void RtDescribe(Aotrun::ClassBuilder<Func>& c) { Aotrun::DescribeDelegate(c); }
    inline static std::atomic<RtClass*> s_RtClass{nullptr};
    inline static RtClass* s_RtPending = nullptr;
};
} // namespace System
