#pragma once
// KeltoEngine.PersistentListener: a listener stored with the scene: a target
// engine object, a method name, a mode (PersistentListenerMode.h) and stored
// arguments. The event turns it into a call the first time it is invoked
// after it was made or read from stored data. Main thread only.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Events/ListenerArguments.h"
#include "ScriptingApi/Events/ListenerCall.h"
#include "ScriptingApi/Events/ListenerCallState.h"
#include "ScriptingApi/Events/PersistentListenerMode.h"

namespace KeltoEngine
{
class ScriptEventBase;

class PersistentListener : public System::Object
{
    KELTO_MANAGED_CLASS(PersistentListener, System::Object)

    KELTO_FIELD(private, Ref<KeltoEngine::Object>, m_Target, SerializeField, FormerlySerializedAs("instance"));
    KELTO_FIELD(private, Ref<System::String>, m_MethodName, SerializeField, FormerlySerializedAs("methodName"));
    KELTO_FIELD(private, PersistentListenerMode, m_Mode, SerializeField, FormerlySerializedAs("mode"));
    KELTO_FIELD(private, Ref<ListenerArguments>, m_Arguments, SerializeField, FormerlySerializedAs("arguments"));
    KELTO_FIELD(private, ListenerCallState, m_CallState, SerializeField, FormerlySerializedAs("m_Enabled"),
                FormerlySerializedAs("enabled"));

public:
    void ctor();

    KELTO_METHOD(public, Ref<KeltoEngine::Object>, get_target, ()) { return m_Target; }
    KELTO_METHOD(public, Ref<System::String>, get_methodName, ()) { return m_MethodName; }
    KELTO_METHOD(public, PersistentListenerMode, get_mode, ()) { return m_Mode; }
    KELTO_METHOD(public, Ref<ListenerArguments>, get_arguments, ()) { return m_Arguments; }
    KELTO_METHOD(public, ListenerCallState, get_callState, ()) { return m_CallState; }

    // The target is alive (a destroyed object counts as null) and the method
    // name is neither null nor empty.
    KELTO_METHOD(public, bool, IsValid, ());
    // The call this listener makes on theEvent; null when it is off, the
    // event is null, the method is not found or the mode is unknown.
    KELTO_METHOD(public, Ref<ListenerCall>, GetRuntimeCall, (Ref<ScriptEventBase> theEvent));
    // A CachedListenerCall of the type named by arguments (KeltoEngine.Object
    // when none resolves) passing the stored object, or null when that is
    // alive but of another type.
    KELTO_METHOD(public_static, Ref<ListenerCall>, CreateObjectArgumentCall,
                 (Ref<KeltoEngine::Object> target, Ref<System::Reflection::MethodInfo> method,
                  Ref<ListenerArguments> arguments));

    // Fills the stored fields in code (the data builder, tests).
    void Set(Ref<KeltoEngine::Object> target, Ref<System::String> methodName, PersistentListenerMode mode,
             ListenerCallState state)
    {
        m_Target = target;
        m_MethodName = methodName;
        m_Mode = mode;
        m_CallState = state;
    }

    // The type an object argument of arguments is taken as: its type name
    // resolved (engine assembly first), else KeltoEngine.Object.
    static Ref<System::Type> ObjectArgumentType(ListenerArguments* arguments);
};
} // namespace KeltoEngine
