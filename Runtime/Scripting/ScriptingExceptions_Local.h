#pragma once
// Inside Runtime/Scripting (and its tests) only.

// The log output stage that LogScriptingException writes its entry to; the
// arguments are those of LogOutput (message, stripped stack trace, stack
// trace, error number, file, line, mode, instance ID, identifier).
using ScriptingLogOutputFunction = void (*)(const char*, const char*, const char*, int, const char*, int, int, int,
                                            int);
// Replaces the output stage, so tests can see each exception entry's mode and
// context; null restores LogOutput. Main thread, while no script runs.
void SetScriptingExceptionLogOutput(ScriptingLogOutputFunction output);
