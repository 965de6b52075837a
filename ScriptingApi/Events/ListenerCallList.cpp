/*
 * Keeps an event's calls in two lists, one for stored listeners and one for those added by code,
 * and runs them in passes. Invoke copies both into a snapshot and walks that, so a listener may
 * add or remove calls, or invoke the same event again, without disturbing the walk. RemoveListener
 * and RemoveDelegate touch only the runtime list.
 */
#include "ScriptingApi/Events/ListenerCallList.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
namespace
{
// Ends a pass however it leaves: its snapshot is emptied (a reused one is
// handed back), so no entry of an interrupted pass runs again.
class ListenerPassScope
{
public:
    ListenerPassScope(System::Collections::Generic::List<ListenerCall>* calls, bool* executing) : m_Calls(calls), m_Executing(executing) {}
    ~ListenerPassScope()
    {
        m_Calls->Clear();
        if (m_Executing)
            *m_Executing = false;
    }
    ListenerPassScope(const ListenerPassScope&) = delete;
    ListenerPassScope& operator=(const ListenerPassScope&) = delete;

private:
    System::Collections::Generic::List<ListenerCall>* m_Calls;
    // Null for a nested pass, which must leave the flag raised for the outer pass still walking
    // the shared list.
    bool* m_Executing;
};
} // namespace

void ListenerCallList::ctor()
{
    m_PersistentCalls = Aotrun::New<System::Collections::Generic::List<ListenerCall>>();
    m_RuntimeCalls = Aotrun::New<System::Collections::Generic::List<ListenerCall>>();
    m_ExecutingCalls = Aotrun::New<System::Collections::Generic::List<ListenerCall>>();
}

void ListenerCallList::AddPersistent(Ref<ListenerCall> call) { m_PersistentCalls->Add(call); }

void ListenerCallList::AddListener(Ref<ListenerCall> call) { m_RuntimeCalls->Add(call); }

void ListenerCallList::RemoveListener(Ref<System::Object> targetObj, Ref<System::Reflection::MethodInfo> method)
{
    // Matches are gathered before anything is removed, so an exception from Find leaves the list
    // whole.
    Ref<System::Collections::Generic::List<ListenerCall>> matching = Aotrun::New<System::Collections::Generic::List<ListenerCall>>();
    for (int32_t i = 0; i < m_RuntimeCalls->get_Count(); ++i)
    {
        Ref<ListenerCall> call = m_RuntimeCalls->get_Item(i);
        if (call->Find(targetObj, method))
            matching->Add(call);
    }
    m_RuntimeCalls->RemoveAll([&](const Ref<ListenerCall>& call) { return matching->Contains(call); });
}

void ListenerCallList::RemoveDelegate(System::Delegate* action)
{
    if (action == nullptr)
        Aotrun::RaiseNullReference();
    m_RuntimeCalls->RemoveAll([&](const Ref<ListenerCall>& call) {
        System::Delegate* held = call->HeldDelegate();
        // Calls that hold no delegate give null here and stay.
        return held && held->SameCall(action);
    });
}

void ListenerCallList::ClearPersistent() { m_PersistentCalls->Clear(); }

void ListenerCallList::Invoke(Ref<ObjectArray> args)
{
    const bool nested = m_Executing;
    // If B in [A, B, C] invokes the event again, the inner pass fills a new list and the outer one
    // then goes on with C.
    Ref<System::Collections::Generic::List<ListenerCall>> calls = nested ? Aotrun::New<System::Collections::Generic::List<ListenerCall>>() : m_ExecutingCalls;
    m_Executing = true;
    // Built before the lists are copied, so a failure in AddRange also empties the snapshot and
    // lowers the flag.
    ListenerPassScope scope(calls.Get(), nested ? nullptr : &m_Executing);
    calls->AddRange(m_PersistentCalls.Get());
    calls->AddRange(m_RuntimeCalls.Get());
    for (int32_t i = 0; i < calls->get_Count(); ++i)
        calls->get_Item(i)->Invoke(args);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::ListenerCallList, "KeltoEngine", "KeltoEngine", "ListenerCallList") {}
