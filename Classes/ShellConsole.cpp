/*
 * Sends shell text to the hook if one is set, otherwise to standard output, and reports failed
 * assertions.
 */
#include "Classes/ShellConsole.h"

#include "Platform/ShellKit/SystemLog.h"

#include <cstdio>
#include <cstdlib>

namespace
{
ShellConsoleHook s_Hook = nullptr;
} // namespace

void KeltoPrintLine(const char* text)
{
    if (s_Hook)
    {
        s_Hook(text);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void SetShellConsoleHook(ShellConsoleHook hook) { s_Hook = hook; }

void KeltoShellAssertFailed(const char* message, const char* file, int line)
{
    // Logged first, because abort() in debug builds never returns.
    ShellKit::SystemLog("Assertion failed: %s (%s:%d)", message, file, line);
#ifndef NDEBUG
    std::abort();
#endif
}
