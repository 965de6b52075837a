#pragma once
// Managed exceptions in both directions. Internal calls raise managed
// exceptions that unwind into the calling script; managed exceptions that
// escape invoked script code, and log messages written while script code
// runs, become log entries with a managed stack trace.
//
// Script text (exception messages, stack traces, names) is only ever an
// argument of a "%s" format, never a format itself.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>
#include <string>

// What is known of one managed exception, ready for the log.
struct ScriptingExceptionInfo
{
    std::string message;
    std::string strippedStackTrace; // the managed stack trace as postprocessed for display
    std::string stackTrace;
    int errorNumber = 0;
    std::string file; // "currently not available on aotrun" after a successful extraction
    int line = -1;
};

// ---- raising (internal calls only) ----
// Each formats the message (printf; cut to 5119 bytes), makes the exception
// and raises it: the call unwinds to the managed caller of the internal call
// and never returns. Call them only from code running under an internal call.

// KeltoEngine.KeltoException, looked up in the engine assembly (the first
// image of the scripting manager's assembly list).
[[noreturn]] void RaiseKeltoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException.
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.ArgumentException.
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.ArgumentOutOfRangeException.
[[noreturn]] void RaiseArgumentOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.Security.SecurityException.
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The null-object exception of every internal call given a null or destroyed
// engine object: System.NullReferenceException with the empty message. The
// reference is not read.
[[noreturn]] void RaiseNullExceptionObject(ScriptingObjectPtr reference);
// value itself when it is not null; else RaiseNullException("(null)").
template<class T>
T RaiseIfNull(T value)
{
    if (!value)
        RaiseNullException("(null)");
    return value;
}

// ---- logging ----

// Logs one managed exception as a single entry of mode 0x20104 tagged with
// contextInstanceID (0: none), written straight to the log output (no
// preprocessing hook). A non-empty contextText is put directly in front of
// the message. Any thread attached to the runtime.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* contextText);
// Fills info from the engine's managed StackTraceUtility (or, when the
// engine assembly has none, from the exception itself). Never raises: a
// failure is logged and leaves empty texts.
void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
// result becomes the managed postprocessing of stackTrace; it stays as it was
// when the engine assembly has no postprocessing or it fails.
void PostprocessScriptingStackTrace(const std::string& stackTrace, std::string& result);

// The log's preprocessing hook while the scripting manager lives: adds the
// managed stack trace of the calling script to entries logged on the main
// thread. It does nothing on other threads, for modes with bit 0x40000,
// while the calling thread holds the object registry lock and when an entry
// is logged from inside the hook itself.
void ScriptingLogStackTraceHook(const std::string& message, std::string& strippedStackTrace,
                                std::string& stackTrace, int errorNumber, std::string& file, int& line, int mode,
                                int instanceID);

// ---- unhandled exceptions ----

// Whether exception is the one this thread logged last through
// LogScriptingException (the catcher of unhandled exceptions skips it).
bool WasScriptingExceptionLoggedLast(ScriptingExceptionPtr exception);

// Whether invocations hand a script exception on to the runtime's
// unhandled-exception handlers after logging it. On by default; the
// application shell owns the switch. Main thread.
void SetScriptExceptionsHandedOnAsUnhandled(bool handOn);
bool AreScriptExceptionsHandedOnAsUnhandled();
