#pragma once
// System.Environment: the process's view of its surroundings. Thread: any.

#include "Platform/Aotrun/Array.h"

namespace System
{
class String;

struct Environment
{
    // Milliseconds since the system started (a monotonic clock), wrapping
    // through the negative numbers after 24.9 days as the original does.
    static int32_t get_TickCount();
    // "\n".
    static Aotrun::Ref<String> get_NewLine();
    static int32_t get_ProcessorCount();
    static Aotrun::Ref<String> get_MachineName();
    static Aotrun::Ref<String> get_CurrentDirectory();
    // The script stack of the calling thread, one "  at ..." line a frame.
    static Aotrun::Ref<String> get_StackTrace();
    // The program name, then the arguments the runtime was given.
    static Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<String>>> GetCommandLineArgs();
    // Null when the variable is not set; raises ArgumentNullException.
    static Aotrun::Ref<String> GetEnvironmentVariable(String* name);
    static bool get_HasShutdownStarted() { return false; }
};
} // namespace System
