// System.GC.
#include "Platform/Aotrun/System/GC.h"

#include "Platform/Aotrun/Aotrun.h"

namespace System
{
// Forwards to the aotrun collector. GetTotalMemory(true) collects first, so the size it returns is
// measured after that collection.
void GC::Collect()
{
    aotrun_gc_collect();
}

int64_t GC::GetTotalMemory(bool forceFullCollection)
{
    if (forceFullCollection)
        aotrun_gc_collect();
    return static_cast<int64_t>(aotrun_gc_heap_size());
}

void GC::WaitForPendingFinalizers()
{
    aotrun_gc_run_finalizers();
}
} // namespace System
