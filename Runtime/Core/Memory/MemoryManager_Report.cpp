// The out-of-memory report and the memory overview.
#include "Runtime/Core/Memory/MemoryManager.h"

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/TempString.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstdarg>

namespace
{
constexpr size_t kReportReserve = 30720;
constexpr int kReportLine = 920;

// The report needs memory itself; a failure while building it must not
// start another report.
thread_local bool t_Reporting = false;
} // namespace

TempString FormatTempString(const char* format, ...)
{
    // The text is built in a stack buffer and limited to its 10240 bytes, so only the returned
    // string can need heap memory.
    char buffer[10240];
    va_list args;
    va_start(args, format);
    FormatToBuffer(buffer, sizeof(buffer), format, args);
    va_end(args);
    return TempString(buffer);
}

void MemoryManager::OutOfMemory(size_t size, size_t align, MemLabel label, int line, const char* file)
{
    // A nested failure on this thread returns silently; the flag is per thread, so another thread
    // can still report.
    if (t_Reporting)
        return;
    t_Reporting = true;
    try
    {
        TempString text;
        // Reserving first keeps the appends below from regrowing the string while memory is short,
        // as long as the report fits in 30720 bytes.
        text.reserve(kReportReserve);
        text += FormatTempString("Could not allocate memory: System out of memory!\n");
        text += FormatTempString("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                                 static_cast<int>(align), GetMemLabelName(label));
        text += FormatTempString("Allocation happend at: Line:%d in %s\n", line, file ? file : "");
        text += FormatTempString("Memory overview\n\n");
        // Before any allocator is registered the count is 0 and the overview is just its heading.
        for (int i = 0; i < m_AllocatorCount; ++i)
        {
            const BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_relaxed);
            text += FormatTempString("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                                     allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                                     allocator->GetReservedSizeTotal());
        }
        // Passing the text through "%s" keeps a percent sign in a file name from being read as a
        // format.
        ConsolePrintf("%s", text.c_str());
        LogMessage(text.c_str(), 0, "", kReportLine, kModeOutOfMemory, 0);
    }
    catch (const std::bad_alloc&)
    {
        // Uses a fixed literal because building the text has just failed; catching here also keeps
        // the exception out of noexcept callers.
        ConsolePrintf("Could not allocate memory: System out of memory!\n");
    }
    // Reached on both paths; otherwise this thread would never report again.
    t_Reporting = false;
}
