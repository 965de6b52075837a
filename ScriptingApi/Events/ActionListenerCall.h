#pragma once
// KeltoEngine.ActionListenerCall and ActionListenerCall<T0..T3>: calls that
// hold a delegate. ActionListenerCall<> is the call without arguments (it
// ignores what the event passes); the typed forms check the event's
// arguments against their parameter types, then convert and pass them.
// Main thread only.

#include "ScriptingApi/Events/EventAction.h"
#include "ScriptingApi/Events/ListenerCall.h"

#include <tuple>
#include <utility>

namespace KeltoEngine
{
template<class... T>
class ActionListenerCall : public ListenerCall
{
    KELTO_GENERIC_CLASS(ActionListenerCall, ListenerCall)

public:
    using Action = EventAction<T...>;
    static constexpr int32_t kArity = static_cast<int32_t>(sizeof...(T));

    static RtClass* RtRegister()
    {
        if constexpr (sizeof...(T) == 0)
            return Aotrun::RegisterClass<ActionListenerCall>("KeltoEngine", "KeltoEngine", "ActionListenerCall");
        else
        {
            static const char* const kNames[] = {"", "ActionListenerCall`1", "ActionListenerCall`2",
                                                 "ActionListenerCall`3", "ActionListenerCall`4"};
            return Aotrun::RegisterGenericInstance<ActionListenerCall>(
                Aotrun::GenericDefinition("KeltoEngine", "KeltoEngine", kNames[sizeof...(T)]),
                {Aotrun::ClassOfValue<T>()...});
        }
    }
    static void RtDescribe(Aotrun::ClassBuilder<ActionListenerCall>&) {}

    KELTO_FIELD(private, Ref<Action>, m_Delegate);

    // The base's null checks, then a delegate bound to target and method.
    KELTO_CTOR(public, (Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method))
    {
        ListenerCall::ctor(target, method);
        // A class made at run time over a shared instantiation passes its
        // arguments as the shared type: its delegate calls the method through
        // the runtime, which checks each argument against the method.
        if (GetRtClass()->Is(kRtClassSharedClone))
            m_Delegate = Action::FromMethod(target.Get(), method->Method());
        else
            m_Delegate =
                Aotrun::Cast<Action>(System::Delegate::CreateDelegate(Aotrun::TypeObjectOf<Action>(), target, method));
    }
    // No checks: a null action is kept and fails when invoked or searched.
    KELTO_CTOR(public, (Ref<Action> action)) { m_Delegate = action; }

    // Without arguments the event's are ignored. Typed: a wrong count raises
    // ArgumentException (a null array NullReferenceException), each argument
    // is checked in order, then, when the delegate may run, the arguments
    // are converted (null for a value parameter raises
    // NullReferenceException) and passed.
    void Invoke(Ref<ObjectArray> args) override
    {
        if constexpr (sizeof...(T) == 0)
        {
            if (AllowInvoke(m_Delegate))
                m_Delegate->Invoke();
        }
        else
        {
            if (args->Length() != kArity)
                RaiseListenerArgumentCount(args->Length(), kArity);
            RtClass* klass = GetRtClass();
            for (int32_t i = 0; i < kArity; ++i)
                CheckArgument(args[i].Get(), klass->genericArguments[static_cast<size_t>(i)]);
            if (AllowInvoke(m_Delegate))
                Call(args.Get(), std::index_sequence_for<T...>{});
        }
    }

    bool Find(Ref<System::Object> targetObj, Ref<System::Reflection::MethodInfo> method) override
    {
        return m_Delegate->Calls(targetObj.Get(), method ? method->Method() : nullptr);
    }

    System::Delegate* HeldDelegate() override { return m_Delegate.Get(); }

private:
    template<class A>
    static A Convert(System::Object* argument)
    {
        if constexpr (Aotrun::IsRef<A>::value)
            return A(static_cast<typename A::Element*>(argument));
        else
        {
            if (argument == nullptr)
                Aotrun::RaiseNullReference();
            return Aotrun::Unbox<A>(argument);
        }
    }

    template<size_t... I>
    void Call(ObjectArray* args, std::index_sequence<I...>)
    {
        // Braces convert in order.
        std::tuple<T...> values{Convert<T>(args->Data()[I].Get())...};
        m_Delegate->Invoke(std::get<I>(values)...);
    }
};
} // namespace KeltoEngine
