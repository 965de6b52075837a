#pragma once
// Shell start-up before the engine, and the hooks for the end of a failing
// process.
//
// Threads: KeltoShellInit and the installation on the main thread, first
// thing in the process; the exception handler on whatever thread an
// exception escaped from.

#include <cstdarg>

namespace ShellKit
{
struct UncaughtException;
}

// The uncaught-exception handler, the capability flags, the OS version flags
// (from the device profile), the engine's console hook when standard output
// has no position, and XDG_CONFIG_HOME = applicationHome + "/Documents".
void KeltoShellInit(const char* applicationHome);

// The console hook: the message goes to the system log; answers 1, so the
// console still writes it to standard output.
int KeltoLogToSystemLog(int logType, const char* format, va_list args);

// Keeps the handler installed before (if any) and installs
// KeltoUncaughtExceptionHandler.
void KeltoInstallUncaughtExceptionHandler();
// Logs "Uncaught exception: name: reason\n<call stack>" to the system log,
// then hands the exception to the handler kept at installation.
void KeltoUncaughtExceptionHandler(const ShellKit::UncaughtException& exception);
// KeltoCrashNow (declared with the engine's interface) ends the process at
// once with abort(), so the crash is recorded as one.

// Tests: forget the kept handler.
void ResetUncaughtExceptionHandler();
