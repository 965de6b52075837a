/*
 * Lets threads other than the main one run script code by lending each a slot in a fixed table.
 * The slot is found by thread ID under one mutex and counts nested attaches, so only the first
 * attach and the last detach reach the runtime. ScriptingThreadAttachScope pairs the two calls for
 * its callers.
 */
#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
struct AttachSlot
{
    Thread::ThreadID thread{};
    bool used = false;
    ScriptingThread* runtimeThread = nullptr;
    int32_t count = 0;
    // False for a thread the runtime knew before (the main thread): the last
    // detach must not take it away from the runtime.
    bool detachFromRuntime = false;
};

AttachSlot s_Slots[kScriptingAttachSlotCount];
Mutex s_SlotMutex;

AttachSlot* FindSlotOfCurrentThread()
{
    for (AttachSlot& slot : s_Slots)
    {
        if (slot.used && Thread::EqualsCurrentThreadID(slot.thread))
            return &slot;
    }
    return nullptr;
}
} // namespace

ScriptingThread* AttachScriptingThread(ScriptingDomain* domain)
{
    Mutex_AutoLock lock(s_SlotMutex);
    if (AttachSlot* slot = FindSlotOfCurrentThread())
    {
        ++slot->count;
        return slot->runtimeThread;
    }
    for (AttachSlot& slot : s_Slots)
    {
        if (slot.used)
            continue;
        // Must be asked before the attach on the next line, after which the thread would count as
        // attached in either case.
        const bool attachedBefore = IsCurrentThreadAttachedToScripting();
        ScriptingThread* runtimeThread = AttachThreadToScriptingRuntime(domain);
        // The slot has not been written yet, so a failed attach leaves it free for the next
        // caller.
        if (!runtimeThread)
            return nullptr;
        slot.thread = Thread::GetCurrentThreadID();
        slot.used = true;
        slot.runtimeThread = runtimeThread;
        slot.count = 1;
        slot.detachFromRuntime = !attachedBefore;
        return runtimeThread;
    }
    return nullptr;
}

bool DetachScriptingThread()
{
    Mutex_AutoLock lock(s_SlotMutex);
    AttachSlot* slot = FindSlotOfCurrentThread();
    if (!slot)
        return false;
    // With two nested scopes the count goes 1, 2, then back to 1, where the slot stays, and to 0,
    // where it is cleared for another thread.
    if (--slot->count == 0)
    {
        if (slot->detachFromRuntime)
            DetachThreadFromScriptingRuntime(slot->runtimeThread);
        *slot = AttachSlot{};
    }
    return true;
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope()
{
    if (Thread::CurrentThreadIsMainThread())
    {
        m_CanRunScripts = true;
        return;
    }
    m_Attached = AttachScriptingThread(GetScriptingDomain()) != nullptr;
    m_CanRunScripts = m_Attached;
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    // Still false on the main thread and after a failed attach, so the scope never undoes an
    // attach it did not make.
    if (m_Attached)
        DetachScriptingThread();
}
