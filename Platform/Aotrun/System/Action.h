/*
 * Defines delegates that return nothing and take up to four arguments, each instantiation being
 * its own runtime class. GetClass is the usual way in: it reads the instantiation's atomic class
 * pointer and falls back to RtRegister while that is still null. Invocation itself comes from
 * DelegateImpl.
 */
#pragma once
// System.Action and System.Action<T1..T4>: delegates without a result.
// Action<> is the non-generic System.Action. See Delegate.h for making,
// combining and invoking delegates.

#include "Platform/Aotrun/System/Delegate.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

namespace System
{
template<class... T>
class Action final : public Aotrun::DelegateImpl<Action<T...>, void(T...)>
{
    static_assert(sizeof...(T) <= 4, "Action takes at most four arguments");

public:
    using Super = MulticastDelegate;
    using ThisClass = Action;

    static RtClass* GetClass()
    {
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);
        return registered ? registered : RtRegister();
    }
    static RtClass* RtRegister()
    {
        if constexpr (sizeof...(T) == 0)
            return Aotrun::RegisterClass<Action>("mscorlib", "System", "Action");
        else
        {
            // Indexed by the argument count, so Action<int, float> uses "Action`2". The
            // static_assert above keeps the index within the table.
            static const char* const kNames[] = {"Action", "Action`1", "Action`2", "Action`3", "Action`4"};
            return Aotrun::RegisterGenericInstance<Action>(Aotrun::CoreGenericDefinition("System", kNames[sizeof...(T)]),
                                                           {Aotrun::ClassOfValue<T>()...});
        }
    }
    static void RtDescribe(Aotrun::ClassBuilder<Action>& c) { Aotrun::DescribeDelegate(c); }
    // Being static members of a template, these exist separately for each argument list.
    inline static std::atomic<RtClass*> s_RtClass{nullptr};
    inline static RtClass* s_RtPending = nullptr;
};
} // namespace System
