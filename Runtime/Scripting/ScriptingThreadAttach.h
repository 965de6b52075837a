#pragma once
// Attaching threads other than the main thread to the scripting runtime
// around calls into script code (audio filter callbacks, platform callbacks
// and the like). A small reference-counted table of four slots makes nested
// attach and detach on one thread cheap; at most four threads are attached
// through it at a time.
//
// Managed code must never run on a thread that is not attached: when no slot
// is free the attach fails and the caller skips (or defers) its call.
//
// Thread: any thread; one process-wide mutex guards the table, and the
// runtime's own attach and detach run while it is held.

#include "Runtime/Objects/ScriptingFwd.h"

inline constexpr int kScriptingAttachSlotCount = 4;

// Attaches the calling thread in domain, or counts one more attach when it
// holds a slot already. The runtime thread of the slot; null when all four
// slots belong to other threads (nothing is attached then).
ScriptingThread* AttachScriptingThread(ScriptingDomain* domain);
// Undoes one attach of the calling thread; the last one detaches it from the
// runtime and frees its slot. False when the thread holds no slot.
bool DetachScriptingThread();

// The pattern every caller follows:
//   ScriptingThreadAttachScope attach;
//   if (!attach.CanRunScripts())
//       return; // or queue the call for later
//   ScriptingInvocation invocation(...); ...
// On the main thread nothing is attached. Elsewhere the scope attaches with
// the scripting domain and detaches when it ends (also when the call threw).
class ScriptingThreadAttachScope
{
public:
    ScriptingThreadAttachScope();
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

    // False when no attach slot was free: the caller must not run script code.
    bool CanRunScripts() const { return m_CanRunScripts; }

private:
    bool m_Attached = false;
    bool m_CanRunScripts = false;
};
