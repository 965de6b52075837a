#pragma once
// KeltoEngine.ListenerCallList: the calls of one event: those built from its
// persistent listeners, then those code added. An invocation pass runs the
// persistent calls in order, then the runtime ones in the order added.
// Main thread only.

#include "ScriptingApi/Events/ListenerCall.h"

namespace KeltoEngine
{
class ListenerCallList : public System::Object
{
    KELTO_MANAGED_CLASS(ListenerCallList, System::Object)

    KELTO_FIELD(private, Ref<System::Collections::Generic::List<ListenerCall>>, m_PersistentCalls);
    KELTO_FIELD(private, Ref<System::Collections::Generic::List<ListenerCall>>, m_RuntimeCalls);
    // The outermost pass's snapshot, reused; nested passes make their own.
    KELTO_FIELD(private, Ref<System::Collections::Generic::List<ListenerCall>>, m_ExecutingCalls);
    KELTO_FIELD(private, bool, m_Executing);

public:
    void ctor();

    KELTO_METHOD(public, void, AddPersistent, (Ref<ListenerCall> call));
    // No duplicate or null test: a null call fails the pass that reaches it.
    KELTO_METHOD(public, void, AddListener, (Ref<ListenerCall> call));
    // Removes every runtime call whose Find(targetObj, method) is true;
    // persistent calls stay.
    KELTO_METHOD(public, void, RemoveListener, (Ref<System::Object> targetObj, Ref<System::Reflection::MethodInfo> method));
    KELTO_METHOD(public, void, ClearPersistent, ());
    // One pass over a snapshot of the calls taken when it starts: calls
    // added during the pass run from the next one, calls removed during it
    // still run if they had not yet. The first exception ends the pass and
    // leaves Invoke; the next pass starts from a fresh snapshot, and a pass
    // nested in a listener has its own.
    KELTO_METHOD(public, void, Invoke, (Ref<ObjectArray> args));

    int32_t PersistentCount() const { return m_PersistentCalls->get_Count(); }
    int32_t RuntimeCount() const { return m_RuntimeCalls->get_Count(); }
    // Removes the runtime calls of delegates equal to action (same target
    // and the same function): listeners added as lambdas, which have no
    // method record to match by.
    void RemoveDelegate(System::Delegate* action);
};
} // namespace KeltoEngine
