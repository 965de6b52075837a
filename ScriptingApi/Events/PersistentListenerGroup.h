#pragma once
// KeltoEngine.PersistentListenerGroup: the stored listeners of one event, in
// invocation order. Main thread only.

#include "ScriptingApi/Events/PersistentListener.h"

namespace KeltoEngine
{
class ListenerCallList;

class PersistentListenerGroup : public System::Object
{
    KELTO_MANAGED_CLASS(PersistentListenerGroup, System::Object)

    KELTO_FIELD(private, Ref<System::Collections::Generic::List<PersistentListener>>, m_Calls, SerializeField,
                FormerlySerializedAs("m_Listeners"));

public:
    void ctor();

    // Adds the call of every valid listener that makes one to calls, in
    // order; the others are left out silently.
    KELTO_METHOD(public, void, Initialize, (Ref<ListenerCallList> invokableList, Ref<ScriptEventBase> owner));

    Ref<System::Collections::Generic::List<PersistentListener>> GetListeners() const { return m_Calls; }
};
} // namespace KeltoEngine
