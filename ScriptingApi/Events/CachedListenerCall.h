#pragma once
// KeltoEngine.CachedListenerCall<T>: the call of a persistent listener that
// always passes the one argument stored with it, whatever the event passes.
// Its constructor's parameter types are exactly (KeltoEngine.Object,
// MethodInfo, T): the event system finds it by them. CachedListenerCall<
// Ref<System::Object>> stands for every reference type named at run time.
// Main thread only.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Events/ActionListenerCall.h"

namespace KeltoEngine
{
template<class T>
class CachedListenerCall final : public ActionListenerCall<T>
{
    KELTO_GENERIC_CLASS(CachedListenerCall, ActionListenerCall<T>)

public:
    static RtClass* RtRegister()
    {
        RtClass* shared = nullptr;
        if constexpr (std::is_same_v<T, Ref<System::Object>>)
            shared = System::Object::GetClass();
        return Aotrun::RegisterGenericInstance<CachedListenerCall>(
            Aotrun::GenericDefinition("KeltoEngine", "KeltoEngine", "CachedListenerCall`1"),
            {Aotrun::ClassOfValue<T>()}, shared);
    }
    static void RtDescribe(Aotrun::ClassBuilder<CachedListenerCall>&) {}

    // The argument, boxed once: every invocation passes the same box.
    KELTO_FIELD(private, Ref<ObjectArray>, m_Argument);

    KELTO_CTOR(public, (Ref<KeltoEngine::Object> target, Ref<System::Reflection::MethodInfo> method, T argument))
    {
        m_Argument = ObjectArray::New(1);
        ActionListenerCall<T>::ctor(Ref<System::Object>(target.Get()), method);
        if constexpr (Aotrun::IsRef<T>::value)
            m_Argument[0] = Ref<System::Object>(argument.Get());
        else
            m_Argument[0] = Aotrun::BoxValue(argument);
    }

    void Invoke(Ref<ObjectArray>) override { ActionListenerCall<T>::Invoke(m_Argument); }
};
} // namespace KeltoEngine
