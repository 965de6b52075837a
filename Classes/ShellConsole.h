#pragma once
// The shell's lines on standard output ("-> applicationDidBecomeActive()\n"
// and the like). Tests take them through a hook instead.
//
// Threads: main thread only.

#include <string>

// Writes the text to standard output and flushes it, or hands it to the hook.
void KeltoPrintLine(const char* text);

// Null restores standard output.
using ShellConsoleHook = void (*)(const std::string& text);
void SetShellConsoleHook(ShellConsoleHook hook);

// A broken rule of the shell's own calling order: the message with source
// path and line goes to the system log, then debug builds stop; release
// builds go on (the caller takes its safe way out).
void KeltoShellAssertFailed(const char* message, const char* file, int line);
#define KELTO_SHELL_ASSERT(condition, message)                                                                  \
    ((condition) ? (void)0 : KeltoShellAssertFailed(message, __FILE__, __LINE__))
