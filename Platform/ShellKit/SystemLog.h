#pragma once
// The system log: syslog(3) under the program's name. SystemLog also echoes
// the line to standard error, as the platform's log call does, so a person
// at a terminal sees it; SystemLogOnly writes to the system log alone (for
// text that already reaches standard output another way).
//
// Threads: any thread.

#include <cstdarg>
#include <string>

namespace ShellKit
{
void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SystemLogV(const char* format, va_list args);
void SystemLogOnlyV(const char* format, va_list args);

// Tests: every line goes to sink instead (syslog and standard error get
// nothing); null restores the system log. The sink may be called from any
// thread.
using SystemLogSink = void (*)(const std::string& line);
void SetSystemLogSink(SystemLogSink sink);
} // namespace ShellKit
