#pragma once
// System.Comparison<T>: an ordering of two elements (List::Sort, Array
// sorts): negative, zero or positive.
// See Delegate.h for making and invoking delegates.

#include "Platform/Aotrun/System/Delegate.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

namespace System
{
template<class T>
class Comparison final : public Aotrun::DelegateImpl<Comparison<T>, int32_t(T, T)>
{
public:
    using Super = MulticastDelegate;
    using ThisClass = Comparison;

    static RtClass* GetClass()
    {
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);
        return registered ? registered : RtRegister();
    }
    static RtClass* RtRegister()
    {
        return Aotrun::RegisterGenericInstance<Comparison>(Aotrun::CoreGenericDefinition("System", "Comparison`1"),
                                                      {Aotrun::ClassOfValue<T>()});
    }
    static void RtDescribe(Aotrun::ClassBuilder<Comparison>& c) { Aotrun::DescribeDelegate(c); }
    inline static std::atomic<RtClass*> s_RtClass{nullptr};
    inline static RtClass* s_RtPending = nullptr;
};
} // namespace System
