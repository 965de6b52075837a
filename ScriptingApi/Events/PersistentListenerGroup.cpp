/*
 * Turns the listeners stored with an event into calls: the group owns the stored list, and
 * Initialize appends to the call list it is given without emptying it, so the caller must clear
 * that list before a rebuild.
 */
#include "ScriptingApi/Events/PersistentListenerGroup.h"

#include "ScriptingApi/Events/ListenerCallList.h"
#include "ScriptingApi/Events/ScriptEventBase.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
void PersistentListenerGroup::ctor() { m_Calls = Aotrun::New<System::Collections::Generic::List<PersistentListener>>(); }

void PersistentListenerGroup::Initialize(Ref<ListenerCallList> invokableList, Ref<ScriptEventBase> owner)
{
    for (int32_t i = 0; i < m_Calls->get_Count(); ++i)
    {
        Ref<PersistentListener> listener = m_Calls->get_Item(i);
        if (!listener->IsValid())
            continue;
        // A null call is skipped, so the built list can be shorter than the stored one.
        if (Ref<ListenerCall> call = listener->GetRuntimeCall(owner))
            invokableList->AddPersistent(call);
    }
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::PersistentListenerGroup, "KeltoEngine", "KeltoEngine", "PersistentListenerGroup")
{
    c.Serializable();
}
