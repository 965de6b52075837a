/*
 * Gives each element type T a delegate class with the signature bool(T) and connects it to the
 * runtime. GetClass returns the published class, or registers this instantiation under the generic
 * definition when none is published yet.
 */
#pragma once
// System.Predicate<T>: a test of one element (List::Find, RemoveAll...).
// See Delegate.h for making and invoking delegates.

#include "Platform/Aotrun/System/Delegate.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

namespace System
{
template<class T>
class Predicate final : public Aotrun::DelegateImpl<Predicate<T>, bool(T)>
{
public:
    using Super = MulticastDelegate;
    using ThisClass = Predicate;

    static RtClass* GetClass()
    {
        // Each T has its own pointer; acquire makes the class data written before a releasing
        // store visible too.
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);
        return registered ? registered : RtRegister();
    }
    static RtClass* RtRegister()
    {
        return Aotrun::RegisterGenericInstance<Predicate>(Aotrun::CoreGenericDefinition("System", "Predicate`1"),
                                                      {Aotrun::ClassOfValue<T>()});
    }
    static void RtDescribe(Aotrun::ClassBuilder<Predicate>& c) { Aotrun::DescribeDelegate(c); }
    inline static std::atomic<RtClass*> s_RtClass{nullptr};
    inline static RtClass* s_RtPending = nullptr;
};
} // namespace System
