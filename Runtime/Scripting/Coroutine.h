#pragma once
// Coroutine: the engine side of one running script coroutine - a script
// enumerator that the engine steps (MoveNext, then Current decides when the
// next step runs: next frame, after some seconds, after the next fixed step,
// at the end of the frame, when another coroutine has finished, when an
// asynchronous operation is done). It belongs to one ScriptBehaviour's list
// and ends with it. Script code sees it through a managed KeltoEngine.Coroutine
// holding a pointer to the record.
//
// Reference counted: the running step, each scheduled continuation (its
// clean-up releases), a waiter on another coroutine and an asynchronous
// operation's callback each hold one reference. At 0 the record is done:
// it leaves its owner's list, lets its waiter go and frees the enumerator's
// GC handle; it is deleted then, unless a managed Coroutine still refers to
// it (that object's finalizer deletes it).
//
// Thread: main thread only.

#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstddef>
#include <cstdint>

class AsyncOperation;
class Object;
class ScriptBehaviour;
class Coroutine;
using CoroutineList = IntrusiveList<Coroutine>;

class Coroutine
{
public:
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // One step: MoveNext, then the yielded value schedules the next one.
    static void Run(Coroutine* coroutine);
    // Drops one reference; the last one ends the record (see above).
    static void Release(Coroutine* coroutine);
    // Detaches the record from its owner now; the holders let go later.
    static void Stop(Coroutine* coroutine);

    ScriptingObjectPtr GetEnumerator() const;
    ScriptingMethod GetMethod() const { return m_Method; }
    ScriptBehaviour* GetOwner() const { return m_Owner; }
    int32_t GetRefCount() const { return m_RefCount; }
    bool IsDone() const { return m_Done; }
    bool IsReferencedFromScript() const { return m_IsReferencedFromScript; }
    bool IsInList() const { return m_Node.IsLinked(); }

private:
    friend class ScriptBehaviour;
    friend ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
    friend void ReleaseCoroutineFromScript(Coroutine* coroutine);
    friend void ContinueCoroutine(Object* object, void* userData);

    Coroutine() = default;
    ~Coroutine() = default;
    // Records live in the collector's scanned, uncollectable memory: a record
    // that a managed Coroutine still refers to when the process ends belongs
    // to the managed heap, not to a native leak.
    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;

    void ProcessCurrent();
    void ScheduleContinuation(int32_t mode, float delay);
    // Waits for another coroutine (the value yielded was its managed object).
    void WaitFor(Coroutine* awaited);

    ListNode<Coroutine> m_Node{this};
    ScriptingGCHandle m_EnumeratorHandle = 0;
    ScriptingMethod m_Method;
    ScriptingMethod m_MoveNext;
    ScriptingMethod m_Current;
    ScriptBehaviour* m_Owner = nullptr;
    int32_t m_RefCount = 1;
    bool m_IsReferencedFromScript = false;
    bool m_Done = false;
    // MoveNext answered false: a waiter from now on resumes at once.
    bool m_Finished = false;
    Coroutine* m_Waiter = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    // The asynchronous operation waited for (one reference held).
    AsyncOperation* m_AsyncOperation = nullptr;
};

// The managed KeltoEngine.Coroutine of a record (marked referenced from
// script); null for null.
ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
// The record held by a managed KeltoEngine.Coroutine; null for null.
Coroutine* GetCoroutineFromScripting(ScriptingObjectPtr coroutineObject);
// The managed Coroutine's finalizer: clears the mark while the record runs,
// deletes a done record.
void ReleaseCoroutineFromScript(Coroutine* coroutine);
// The continuation callback of the delayed-call manager (user data: the
// record): runs the next step when object still owns the record.
void ContinueCoroutine(Object* object, void* userData);
// The clean-up of a scheduled continuation: one release.
void ReleaseCoroutineCallback(void* userData);
