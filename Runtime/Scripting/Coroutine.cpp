/*
 * Drives script coroutines step by step: Run calls MoveNext, ProcessCurrent reads the yielded
 * value and arranges what will resume the coroutine, and ContinueCoroutine leads back to Run. A
 * pending wait, be it a delayed call, an async operation, a download or another coroutine, holds
 * one reference on the record, which Release takes back. When the last reference goes the record
 * is done, and it is deleted at once unless a script object still points to it. Stop clears the
 * owner, and without an owner no further step is arranged.
 */
#include "Runtime/Scripting/Coroutine.h"

#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"
#include "Runtime/Scripting/Bindings/WWWBindings.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/Aotrun/GcAllocator.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Serialization/AsyncOperation.h"
#include "Runtime/Serialization/WebStream/WWW.h"

#include <vector>

namespace
{
// When the next step runs, by the value yielded.
constexpr int32_t kNextFrameMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
constexpr int32_t kFixedStepMode = DelayedCallManager::kRunFixedFrameRate;
constexpr int32_t kEndOfFrameMode = DelayedCallManager::kEndOfFrame;

// The first field of a managed class, after the object header: the seconds of
// WaitForSeconds, the record pointer of KeltoEngine.Coroutine.
void* FirstFieldAddress(ScriptingObjectPtr object)
{
    // Relies on the wanted field being the first one listed for the object's class. A class
    // without fields gives null, which callers must test.
    std::vector<ScriptingField*> fields;
    GetScriptingClassFields(GetScriptingObjectClass(object), fields);
    if (fields.empty())
        return nullptr;
    return reinterpret_cast<char*>(object) + GetScriptingFieldOffset(fields.front());
}

const CommonScriptingClasses* CoroutineCommonClasses()
{
    ScriptingManager* manager = GetScriptingManager();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

// Optional classes such as WWW may be missing from the table. A null entry then matches nothing,
// and the value falls through to the later cases.
bool IsOfClass(ScriptingClass* klass, ScriptingClass* expected)
{
    return expected && ScriptingClassIsSubclassOf(klass, expected);
}
} // namespace

void* Coroutine::operator new(size_t size) { return Aotrun::AllocateRootedBlock(size); }

void Coroutine::operator delete(void* block) noexcept { Aotrun::FreeRootedBlock(block); }

// The enumerator is reachable only until the last Release, which frees the handle.
ScriptingObjectPtr Coroutine::GetEnumerator() const { return ScriptingGCHandleGetTarget(m_EnumeratorHandle); }

// Runs one step. The caller must hold a reference of its own across the call, as a count of 1
// after the step is taken to mean that all other holders have gone.
void Coroutine::Run(Coroutine* coroutine)
{
    // Keeps the record alive while script code runs, since the step may stop this very coroutine.
    ++coroutine->m_RefCount;
    ScriptingInvocationNoArgs invocation(coroutine->m_MoveNext);
    invocation.object = coroutine->GetEnumerator();
    invocation.objectInstanceIDContextForException = coroutine->m_Owner ? coroutine->m_Owner->GetInstanceID() : 0;
    ScriptingObjectPtr moved = invocation.Invoke();
    const bool threw = invocation.lastException != nullptr;
    // Read before Release, which may delete the record. Resumed by a delayed call, the count goes
    // from 1 to 2 and 2 is noted here, so the step goes on. If the other reference was dropped
    // during the step, 1 is noted and the record must not be touched again.
    const int32_t noted = coroutine->m_RefCount;
    Release(coroutine);
    if (noted == 1 || threw)
        return;
    if (ScriptingBoxedBooleanValue(moved))
    {
        // A step that stopped its own coroutine leaves no owner, so the value it yielded is
        // ignored.
        if (coroutine->m_Owner)
            coroutine->ProcessCurrent();
        return;
    }
    coroutine->m_Finished = true;
    // Both links are cut before the waiter runs, because its next step may wait for another
    // coroutine and set m_WaitingFor anew. The reference taken in WaitFor keeps the waiter alive
    // through Run and is given back afterwards.
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        waiter->m_WaitingFor = nullptr;
        coroutine->m_Waiter = nullptr;
        if (waiter->m_Owner)
            Run(waiter);
        Release(waiter);
    }
}

void Coroutine::ScheduleContinuation(int32_t mode, float delay)
{
    // This reference belongs to the delayed call, whose clean-up callback releases it. If no call
    // can be made, it is given back at once.
    ++m_RefCount;
    DelayedCallManager* calls = GetDelayedCallManager();
    if (!calls || !m_Owner)
    {
        Release(this);
        return;
    }
    calls->CallDelayed(&ContinueCoroutine, PPtr<Object>(m_Owner->GetInstanceID()), this, &ReleaseCoroutineCallback,
                       mode, delay, 0.0f);
}

void Coroutine::ProcessCurrent()
{
    ScriptingInvocationNoArgs invocation(m_Current);
    invocation.object = GetEnumerator();
    invocation.objectInstanceIDContextForException = m_Owner ? m_Owner->GetInstanceID() : 0;
    ScriptingObjectPtr value = invocation.Invoke();
    // After an exception nothing is scheduled, so the coroutine ends once its remaining references
    // are released.
    if (invocation.lastException)
        return;
    const CommonScriptingClasses* common = CoroutineCommonClasses();
    if (!value || !common)
    {
        ScheduleContinuation(kNextFrameMode, 0.0f);
        return;
    }
    ScriptingClass* klass = GetScriptingObjectClass(value);
    if (IsOfClass(klass, common->waitForSeconds))
    {
        // The wait is a next-frame call with a delay: a WaitForSeconds holding 2.5 passes 2.5, and
        // a class without fields counts as 0.
        const float* seconds = static_cast<const float*>(FirstFieldAddress(value));
        ScheduleContinuation(kNextFrameMode, seconds ? *seconds : 0.0f);
    }
    else if (IsOfClass(klass, common->waitForFixedUpdate))
        ScheduleContinuation(kFixedStepMode, 0.0f);
    else if (IsOfClass(klass, common->waitForEndOfFrame))
        ScheduleContinuation(kEndOfFrameMode, -1.0f);
    else if (IsOfClass(klass, common->coroutine))
        WaitFor(GetCoroutineFromScripting(value));
    else if (IsOfClass(klass, common->asyncOperation) && GetAsyncOperationOfWrapper(value))
    {
        AsyncOperation* operation = GetAsyncOperationOfWrapper(value);
        if (operation->IsDone())
            ScheduleContinuation(kNextFrameMode, 0.0f);
        else if (operation->HasCompletionCallback())
        {
            ErrorStringObject("This asynchronous operation is already being yielded from another coroutine. An "
                              "asynchronous operation can only be yielded once.",
                              m_Owner ? m_Owner->GetInstanceID() : 0);
            ScheduleContinuation(kNextFrameMode, 0.0f);
        }
        else
        {
            // Two references are taken: one on the coroutine, returned by the callback's clean-up,
            // and one on the operation, returned by ContinueCoroutine or by the final Release.
            ++m_RefCount;
            operation->Retain();
            m_AsyncOperation = operation;
            operation->SetCompletionCallback(&ContinueCoroutine, m_Owner, this,
                                             &ReleaseCoroutineCallback);
        }
    }
    else if (IsOfClass(klass, common->www) && GetWWWOfWrapper(value) && !GetWWWOfWrapper(value)->IsDone())
    {
        // The wait holds the request and this coroutine until it is done.
        ++m_RefCount;
        if (!WaitForWWW(*GetWWWOfWrapper(value), &ContinueCoroutine, m_Owner, this, &ReleaseCoroutineCallback))
        {
            // The wait was not set up, so its reference is undone here and the coroutine carries
            // on next frame.
            --m_RefCount;
            ScheduleContinuation(kNextFrameMode, 0.0f);
        }
    }
    else
        ScheduleContinuation(kNextFrameMode, 0.0f);
}

// Links the two records both ways, so that whichever ends first can clear the other's pointer.
void Coroutine::WaitFor(Coroutine* awaited)
{
    if (!awaited)
    {
        ScheduleContinuation(kNextFrameMode, 0.0f);
        return;
    }
    // Finished counts as done: the waiter resumed by the finish may yield
    // it again before the last reference to it goes.
    if (awaited->m_Done || awaited->m_Finished)
    {
        // Resumes within this call instead of waiting a frame.
        ContinueCoroutine(m_Owner, this);
        return;
    }
    // There is a single waiter slot. A second waiter is refused without a reference or a
    // continuation, so this yield does not resume it.
    if (awaited->m_Waiter)
    {
        LogWithMode("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                    "wait for another coroutine!",
                    kModeLog, m_Owner ? m_Owner->GetInstanceID() : 0, __LINE__);
        return;
    }
    ++m_RefCount;
    awaited->m_Waiter = this;
    m_WaitingFor = awaited;
}

void Coroutine::Release(Coroutine* coroutine)
{
    if (--coroutine->m_RefCount > 0)
        return;
    // Reached without m_Finished when the coroutine was stopped or threw. A waiter still linked is
    // then released without being run, unlike the normal finish in Run.
    coroutine->m_Done = true;
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        coroutine->m_Waiter = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        awaited->m_Waiter = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_Node.Unlink();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        // Forget the completion without its clean-up: that reference is gone.
        operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    ScriptingGCHandleFree(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
    // While a script object points here the record stays as an empty shell with a count of 0, and
    // ReleaseCoroutineFromScript deletes it later.
    if (!coroutine->m_IsReferencedFromScript)
        delete coroutine;
}

// The record may be gone on return, since dropping the wait's reference can be the last Release.
void Coroutine::Stop(Coroutine* coroutine)
{
    coroutine->m_Node.Unlink();
    coroutine->m_Owner = nullptr;
    // The awaited coroutine keeps running, but its waiter slot is freed so that its finish cannot
    // reach this record.
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        awaited->m_Waiter = nullptr;
        coroutine->m_WaitingFor = nullptr;
        Release(coroutine);
    }
    else if (coroutine->m_AsyncOperation)
        Release(coroutine);
}

ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine)
{
    const CommonScriptingClasses* common = CoroutineCommonClasses();
    if (!coroutine || !common || !common->coroutine)
        return nullptr;
    ScriptingObjectPtr object = CreateScriptingObject(common->coroutine);
    void** slot = object ? static_cast<void**>(FirstFieldAddress(object)) : nullptr;
    if (!slot)
        return nullptr;
    // Set only once the script object has a slot. Earlier, a failed wrap would leave the record
    // waiting for a script release that never comes.
    coroutine->m_IsReferencedFromScript = true;
    *slot = coroutine;
    return object;
}

Coroutine* GetCoroutineFromScripting(ScriptingObjectPtr coroutineObject)
{
    void** slot = coroutineObject ? static_cast<void**>(FirstFieldAddress(coroutineObject)) : nullptr;
    return slot ? static_cast<Coroutine*>(*slot) : nullptr;
}

// Ends the script's hold. Of this call and the last Release, the later one deletes the record:
// with references left only the flag is cleared, otherwise it is deleted here.
void ReleaseCoroutineFromScript(Coroutine* coroutine)
{
    if (!coroutine || !coroutine->m_IsReferencedFromScript)
        return;
    if (coroutine->m_RefCount > 0)
    {
        coroutine->m_IsReferencedFromScript = false;
        return;
    }
    if (coroutine->IsInList())
        ErrorString("coroutine->IsInList()");
    coroutine->m_Node.Unlink();
    delete coroutine;
}

void ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // The owner must still be the object the wait was made for. A stopped coroutine has a null
    // owner, so it fails this test and is not run.
    if (coroutine && object && coroutine->m_Owner == object)
    {
        // An awaited operation that completed is let go before the step.
        if (AsyncOperation* operation = coroutine->m_AsyncOperation)
        {
            coroutine->m_AsyncOperation = nullptr;
            operation->Release();
        }
        Coroutine::Run(coroutine);
    }
    else
        ErrorString("Coroutine continue failure");
}

void ReleaseCoroutineCallback(void* userData) { Coroutine::Release(static_cast<Coroutine*>(userData)); }
