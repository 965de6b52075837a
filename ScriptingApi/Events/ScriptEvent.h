#pragma once
// KeltoEngine.ScriptEvent (ScriptEvent<>, without arguments) and
// ScriptEvent<T0..T3>: events whose listeners take the given arguments. A
// listener added with AddListener is removed by a delegate of the same
// target and method (however it was made); a lambda by itself.
// Main thread only (see ScriptEventBase.h).

#include "ScriptingApi/Events/ActionListenerCall.h"
#include "ScriptingApi/Events/ScriptEventBase.h"

namespace KeltoEngine
{
template<class... T>
class ScriptEvent : public ScriptEventBase
{
    KELTO_GENERIC_CLASS(ScriptEvent, ScriptEventBase)

public:
    using Action = EventAction<T...>;
    using Call = ActionListenerCall<T...>;

    static RtClass* RtRegister()
    {
        if constexpr (sizeof...(T) == 0)
            return Aotrun::RegisterClass<ScriptEvent>("KeltoEngine", "KeltoEngine", "ScriptEvent");
        else
        {
            static const char* const kNames[] = {"", "ScriptEvent`1", "ScriptEvent`2", "ScriptEvent`3",
                                                 "ScriptEvent`4"};
            return Aotrun::RegisterGenericInstance<ScriptEvent>(
                Aotrun::GenericDefinition("KeltoEngine", "KeltoEngine", kNames[sizeof...(T)]),
                {Aotrun::ClassOfValue<T>()...});
        }
    }
    static void RtDescribe(Aotrun::ClassBuilder<ScriptEvent>& c) { c.Serializable(); }

    // Reused by every Invoke: holds the last values passed until the next.
    KELTO_FIELD(private, Ref<ObjectArray>, m_InvokeArray, NonSerialized);

public:
    void ctor()
    {
        m_InvokeArray = ObjectArray::New(static_cast<int32_t>(sizeof...(T)));
    }

    // Appends a runtime listener; a null action is kept and fails the pass
    // that reaches it.
    KELTO_METHOD(public, void, AddListener, (Ref<Action> call)) { AddCall(Aotrun::New<Call>(call)); }
    // Removes every runtime listener with the action's target and method (a
    // lambda: every listener of that same lambda). A null action raises
    // NullReferenceException.
    KELTO_METHOD(public, void, RemoveListener, (Ref<Action> call))
    {
        Ref<System::Reflection::MethodInfo> method = call->get_Method();
        if (method)
            ScriptEventBase::RemoveListener(call->get_Target(), method);
        else
            GetCallList()->RemoveDelegate(call.Get());
    }
    // Stores the values in the reused array, then runs one pass.
    KELTO_METHOD(public, void, Invoke, (T... values))
    {
        StoreValues(std::index_sequence_for<T...>{}, values...);
        ScriptEventBase::Invoke(m_InvokeArray);
    }

    Ref<System::Reflection::MethodInfo> FindEventMethod(Ref<System::String> name, Ref<System::Object> targetObj) override
    {
        Ref<Aotrun::ArrayOf<Ref<System::Type>>> types =
            Aotrun::ArrayOf<Ref<System::Type>>::New(static_cast<int32_t>(sizeof...(T)));
        int32_t index = 0;
        ((types[index++] = System::Type::FromClass(Aotrun::ClassOfValue<T>())), ...);
        (void)index;
        return LookUpMethod(targetObj, name, types);
    }

    Ref<ListenerCall> CreateEventCall(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method) override
    {
        return Aotrun::New<Call>(target, method);
    }

private:
    template<size_t... I>
    void StoreValues(std::index_sequence<I...>, T... values)
    {
        ((m_InvokeArray[static_cast<int32_t>(I)] = BoxArgument(values)), ...);
    }
    template<class A>
    static Ref<System::Object> BoxArgument(const A& value)
    {
        if constexpr (Aotrun::IsRef<A>::value)
            return Ref<System::Object>(value.Get());
        else
            return Aotrun::BoxValue(value);
    }
};
} // namespace KeltoEngine
