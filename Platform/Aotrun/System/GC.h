#pragma once
// System.GC: the collector as scripts see it. Thread: any attached thread.

#include <cstdint>

namespace System
{
class Object;

struct GC
{
    // A full collection (finalisers then run on the main thread's next drain).
    static void Collect();
    // Bytes of the collected heap.
    static int64_t GetTotalMemory(bool forceFullCollection);
    // Runs the pending finalisers when called on the main thread.
    static void WaitForPendingFinalizers();
    // Keeps object reachable up to this point of the calling code, for code
    // that goes on using memory the object owns through pointers the
    // collector does not see (views into a string, native copies).
    static void KeepAlive(const void* object) { asm volatile("" : : "g"(object) : "memory"); }
};
} // namespace System
