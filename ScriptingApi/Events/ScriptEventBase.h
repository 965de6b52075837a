#pragma once
// KeltoEngine.ScriptEventBase: an event that scene data can wire up. It
// holds persistent listeners (stored with the scene, ScriptEvent's data) and
// runtime listeners (added by code). Invoking it calls every persistent
// listener in stored order, then every runtime listener in the order added.
// The persistent calls are built by method look-up on the first invocation
// after the event was made or read from stored data, and kept until the next
// read. Exceptions of listeners leave Invoke (the rest of that pass is not
// run). Main thread only; an event must not be invoked from two threads.

#include "ScriptingApi/Events/ListenerCallList.h"
#include "ScriptingApi/Events/PersistentListenerGroup.h"

namespace KeltoEngine
{
class ScriptEventBase : public System::Object
{
    KELTO_MANAGED_CLASS(ScriptEventBase, System::Object)

    KELTO_FIELD(private, Ref<ListenerCallList>, m_Calls, NonSerialized);
    KELTO_FIELD(private, Ref<PersistentListenerGroup>, m_PersistentCalls, SerializeField,
                FormerlySerializedAs("m_PersistentListeners"));
    // This object's type name as the runtime reports it; nothing reads it.
    KELTO_FIELD(private, Ref<System::String>, m_TypeName, SerializeField);
    KELTO_FIELD(private, bool, m_CallsDirty, NonSerialized);

public:
    void ctor();

    // "<object text> <type name>" (Object.ToString, then the event's type).
    Ref<System::String> ToString() override;
    KELTO_METHOD(public_virtual, void, OnBeforeSerialize, ());
    // Drops the built persistent calls: the next Invoke builds them again.
    KELTO_METHOD(public_virtual, void, OnAfterDeserialize, ());
    // A method of target taking the event's own argument types; null when
    // there is none.
    KELTO_METHOD(protected_abstract, Ref<System::Reflection::MethodInfo>, FindEventMethod,
                 (Ref<System::String> name, Ref<System::Object> targetObj));
    // A call passing the event's own arguments to method.
    KELTO_METHOD(internal_abstract, Ref<ListenerCall>, CreateEventCall,
                 (Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method));

    KELTO_METHOD(internal, void, AddCall, (Ref<ListenerCall> call));
    KELTO_METHOD(protected, void, RemoveListener,
                 (Ref<System::Object> targetObj, Ref<System::Reflection::MethodInfo> method));
    KELTO_METHOD(protected, void, Invoke, (Ref<ObjectArray> parameters));
    KELTO_METHOD(internal, Ref<System::Reflection::MethodInfo>, FindListenerMethod, (Ref<PersistentListener> call));
    KELTO_METHOD(internal, Ref<System::Reflection::MethodInfo>, FindListenerMethod,
                 (Ref<System::String> name, Ref<System::Object> listener, PersistentListenerMode mode,
                  Ref<System::Type> argumentType));
    // The instance method name of target's class or a base (public or not;
    // a base's private methods are searched on that base) whose parameters
    // take argumentTypes, where each parameter is primitive exactly when its
    // argument type is. Null when none; a null target raises
    // NullReferenceException.
    KELTO_METHOD(public_static, Ref<System::Reflection::MethodInfo>, LookUpMethod,
                 (Ref<System::Object> obj, Ref<System::String> functionName,
                  Ref<Aotrun::ArrayOf<Ref<System::Type>>> argumentTypes));

    void MarkPersistentCallsDirty();
    void EnsurePersistentCalls();
    // The stored listeners (scene data fills them; code may too).
    Ref<PersistentListenerGroup> GetPersistentListeners() const { return m_PersistentCalls; }
    Ref<ListenerCallList> GetCallList() const { return m_Calls; }
};
} // namespace KeltoEngine
