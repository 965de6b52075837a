#pragma once
// KeltoEngine.EventAction and KeltoEngine.EventAction<T0..T3>: the delegate
// types of event listeners, also used as plain callback types. EventAction<>
// is the one without parameters. See Platform/Aotrun/System/Delegate.h for
// making, combining and invoking delegates.

#include "Platform/Aotrun/System/Delegate.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

namespace KeltoEngine
{
template<class... T>
class EventAction final : public Aotrun::DelegateImpl<EventAction<T...>, void(T...)>
{
    static_assert(sizeof...(T) <= 4, "EventAction takes at most four arguments");

public:
    using Super = System::MulticastDelegate;
    using ThisClass = EventAction;

    static RtClass* GetClass()
    {
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);
        return registered ? registered : RtRegister();
    }
    static RtClass* RtRegister()
    {
        if constexpr (sizeof...(T) == 0)
            return Aotrun::RegisterClass<EventAction>("KeltoEngine", "KeltoEngine", "EventAction");
        else
        {
            static const char* const kNames[] = {"EventAction", "EventAction`1", "EventAction`2", "EventAction`3",
                                                 "EventAction`4"};
            return Aotrun::RegisterGenericInstance<EventAction>(
                Aotrun::GenericDefinition("KeltoEngine", "KeltoEngine", kNames[sizeof...(T)]),
                {Aotrun::ClassOfValue<T>()...});
        }
    }
    static void RtDescribe(Aotrun::ClassBuilder<EventAction>& c) { Aotrun::DescribeDelegate(c); }
    inline static std::atomic<RtClass*> s_RtClass{nullptr};
    inline static RtClass* s_RtPending = nullptr;
};
} // namespace KeltoEngine
