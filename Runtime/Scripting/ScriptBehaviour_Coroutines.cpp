// ScriptBehaviour's coroutines: starting them from an enumerator or by
// method name, and stopping them by name, enumerator, record or all at once.
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/DelayedCallManager.h"

#include <cstring>
#include <string>

namespace
{
// Cancels the continuations of the coroutines whose record matches.
int ContinuationOfMethodNamed(void* userData, void* name)
{
    // A coroutine started from a bare enumerator has a null method, so it matches no name.
    const ScriptingMethod method = static_cast<Coroutine*>(userData)->GetMethod();
    const char* methodName = method.IsNull() ? nullptr : GetScriptingMethodName(method);
    return methodName && std::strcmp(methodName, static_cast<const char*>(name)) == 0;
}

int ContinuationOfEnumerator(void* userData, void* enumerator)
{
    return static_cast<Coroutine*>(userData)->GetEnumerator() == static_cast<ScriptingObjectPtr>(enumerator);
}

// Compares addresses without reading the record.
int ContinuationOfRecord(void* userData, void* record) { return userData == record; }

bool HasMethodNamed(const Coroutine& coroutine, const char* name)
{
    // The casts only fit the callback's void* signature; the matcher changes neither argument.
    return ContinuationOfMethodNamed(const_cast<Coroutine*>(&coroutine), const_cast<char*>(name)) != 0;
}
} // namespace

// Builds the record, links it to this behaviour and runs it once before returning. The answer is
// null when the start failed or when the record did not outlive that first run.
Coroutine* ScriptBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethod method)
{
    ScriptingManager* manager = GetScriptingManager();
    ScriptingMethod moveNext;
    ScriptingMethod current;
    if (manager && enumerator)
    {
        moveNext = GetScriptingVirtualMethod(enumerator, manager->GetCommonClasses().iEnumerator_MoveNext);
        current = GetScriptingVirtualMethod(enumerator, manager->GetCommonClasses().iEnumerator_get_Current);
    }
    // Both methods also stay null when the manager or the enumerator is missing, so this one test
    // covers those cases too.
    if (moveNext.IsNull() || current.IsNull())
    {
        const std::string text = method.IsNull()
                                     ? std::string("Coroutine couldn't be started!")
                                     : "Coroutine '" + std::string(GetScriptingMethodName(method)) +
                                           "' couldn't be started!";
        LogWithMode(text, kModeLog, GetInstanceID(), __LINE__);
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine();
    // The record is native memory, so a GC handle is what keeps the managed enumerator alive
    // between steps.
    coroutine->m_EnumeratorHandle = ScriptingGCHandleNew(enumerator);
    coroutine->m_Method = method;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Owner = this;
    // Linked before the first run, so that script code stopping coroutines during that run can
    // find this one.
    m_Coroutines.PushBack(coroutine->m_Node);
    Coroutine::Run(coroutine);
    // The count is read before Release, which may free the record. With a count of 1 the reference
    // dropped here is the last one, so null is returned instead of a dangling pointer; with 2 or
    // more the record survives.
    const int32_t noted = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return noted < 2 ? nullptr : coroutine;
}

ScriptingObjectPtr ScriptBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (!IsGameObjectActive())
    {
        ErrorStringObject("Coroutine couldn't be started because the the game object '" + std::string(GetName()) +
                              "' is inactive!",
                          GetInstanceID());
        return nullptr;
    }
    // The empty method leaves the coroutine without a name, so StopCoroutineByName passes over it;
    // it can still be stopped by enumerator or record.
    return WrapCoroutine(CreateCoroutine(enumerator, ScriptingMethod{}));
}

ScriptingObjectPtr ScriptBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    // A std::string must not be built from a null pointer, hence the fallback.
    const std::string methodName = name ? name : "";
    if (!IsGameObjectActive())
    {
        ErrorStringObject("Coroutine '" + methodName + "' couldn't be started because the the game object '" +
                              std::string(GetName()) + "' is inactive!",
                          GetInstanceID());
        return nullptr;
    }
    const ScriptingMethod method = FindMethod(methodName.c_str());
    if (method.IsNull())
    {
        ErrorStringObject("Coroutine '" + methodName + "' couldn't be started!", GetInstanceID());
        return nullptr;
    }
    return WrapCoroutine(CallMethodOrCoroutine(method, argument));
}

void ScriptBehaviour::StopCoroutineByName(const char* name)
{
    if (!name)
        return;
    // Waiting continuations are cancelled before the list is walked, because cancelling can free
    // records and the walk must not hold a node of one. The instance ID limits this to the
    // behaviour's own calls.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(PPtr<Object>(GetInstanceID()), &ContinueCoroutine, &ContinuationOfMethodNamed,
                                 const_cast<char*>(name));
    // Every record of that name stops, not only the first: a record left in
    // the list would never run again nor be freed with its owner's others.
    for (CoroutineList::Node* node = m_Coroutines.First(); node != m_Coroutines.End();)
    {
        Coroutine* coroutine = node->owner;
        node = node->next;
        if (HasMethodNamed(*coroutine, name))
        {
            Coroutine::Stop(coroutine);
            // Stop may free more than this record, so the saved next node is no longer reliable
            // and the walk restarts at the head. It ends because a stopped record leaves the list.
            node = m_Coroutines.First();
        }
    }
}

void ScriptBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (!enumerator)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(PPtr<Object>(GetInstanceID()), &ContinueCoroutine, &ContinuationOfEnumerator,
                                 enumerator);
    for (CoroutineList::Node* node = m_Coroutines.First(); node != m_Coroutines.End(); node = node->next)
    {
        if (node->owner->GetEnumerator() == enumerator)
        {
            // Returning at once stops the first match only and avoids reading node->next from a
            // record that Stop may have freed.
            Coroutine::Stop(node->owner);
            return;
        }
    }
}

void ScriptBehaviour::StopCoroutine(Coroutine* coroutine)
{
    if (!coroutine)
        return;
    // The cancellation is addressed to this behaviour's instance ID, so continuations queued for
    // another behaviour do not match.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(PPtr<Object>(GetInstanceID()), &ContinueCoroutine, &ContinuationOfRecord, coroutine);
    // The managed Coroutine the caller holds keeps the record from being
    // freed by the cancellation; one owned by another behaviour stays.
    if (coroutine->GetOwner() == this)
        Coroutine::Stop(coroutine);
}

void ScriptBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.IsEmpty())
        return;
    // With no matcher given, the ContinueCoroutine calls of this behaviour are cancelled whatever
    // their record.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(PPtr<Object>(GetInstanceID()), &ContinueCoroutine);
    // The head is fetched anew each round, since Stop may free the node. The loop relies on Stop
    // unlinking the record; otherwise it would not end.
    while (!m_Coroutines.IsEmpty())
        Coroutine::Stop(m_Coroutines.First()->owner);
}

// The visitor must not start or stop coroutines of this behaviour, because node->next is read
// after it returns. Records without an enumerator are skipped.
void ScriptBehaviour::ForEachCoroutineEnumerator(void (*visit)(ScriptingObjectPtr, void*), void* userData)
{
    for (CoroutineList::Node* node = m_Coroutines.First(); node != m_Coroutines.End(); node = node->next)
        if (ScriptingObjectPtr enumerator = node->owner->GetEnumerator())
            visit(enumerator, userData);
}

int32_t ScriptBehaviour::GetCoroutineCount() const
{
    int32_t count = 0;
    for (const CoroutineList::Node* node = m_Coroutines.First(); node != m_Coroutines.End(); node = node->next)
        ++count;
    return count;
}
