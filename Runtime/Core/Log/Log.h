#pragma once
// The engine's one log routine. Every error, warning and message goes through
// LogMessage; plain console text goes through ConsolePrintf. Both end in
// ConsoleVPrintf, where a console hook may divert the text.
//
// Thread safety: LogMessage and ConsolePrintf may be called from any thread.
// The Set* functions write process-wide pointers and are called from the main
// thread only.

#include <cstdarg>
#include <string>

// What the managed log callback receives.
enum class LogType : int
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

// Console class handed to the console hook with each write.
enum ConsoleClass : int
{
    kConsoleError = 0,
    kConsoleAssert = 1,
    kConsoleWarning = 2,
    kConsoleLog = 3,
    kConsolePlain = 5, // ConsolePrintf
};

// Mode bits given to LogMessage. The values in use and what they classify as:
// 0x1 engine error, 0x11 corrupted file, 0x8011 out of memory, 0x2 physics
// assert, 0x200 engine warning, 0x4 engine message, 0x804 script-cache message,
// 0x4400/0x4200/0x4100 script log/warning/error, 0x20104 managed exception.
enum LogMode : int
{
    kModeError = 0x1,
    kModeAssert = 0x2,
    kModeLog = 0x4,
    kModeFatal = 0x10,
    kModeAssetError = 0x40,
    kModeAssetWarning = 0x80,
    kModeScriptError = 0x100,
    kModeWarning = 0x200,
    kModeScriptLog = 0x400,
    kModeScriptCacheError = 0x800,
    kModeScriptCompileWarning = 0x1000,
    kModeStickyError = 0x2000,
    kModeNoSourcePosition = 0x4000,
    kModeReport = 0x8000,
    kModeException = 0x20000,
    kModeNoStackTrace = 0x40000,
    kModeGraphError = 0x100000,

    kModeCorruptFile = kModeError | kModeFatal,                   // 0x11
    kModeOutOfMemory = kModeError | kModeFatal | kModeReport,     // 0x8011
    kModeManagedException = kModeException | kModeScriptError | kModeLog, // 0x20104
};

LogType LogTypeFromMode(int mode);
int ConsoleClassFromMode(int mode);

// Classifies, lets the preprocess hook add a stack trace, calls the managed
// callback and prints. file may be "" (most callers) but not null; instanceID
// is the object the entry is about (0 for none); identifier is not read.
void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                int instanceID = 0, int identifier = 0);

// The formatting and output stage. stackTrace may be null: only then are the
// one-line console formats used. strippedStackTrace may be null (read as "").
void LogOutput(const char* message, const char* strippedStackTrace, const char* stackTrace,
               int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

// May fill the two traces and change file and line. Installed by the scripting
// manager while it lives; null removes it.
using LogPreprocessHook = void (*)(const std::string& message, std::string& strippedStackTrace,
                                   std::string& stackTrace, int errorNumber, std::string& file,
                                   int& line, int mode, int instanceID);
void SetLogPreprocessHook(LogPreprocessHook hook);

// Called on the main thread only, unless threaded is true. Null removes it.
using ManagedLogCallback = void (*)(const char* message, const char* stackTrace, LogType type);
void SetManagedLogCallback(ManagedLogCallback callback, bool threaded);

// Receives every console write; returning 0 consumes the text, anything else
// lets it reach standard output too. Null removes it.
using ConsoleOutputHook = int (*)(int consoleClass, const char* format, va_list args);
void SetConsoleOutputHook(ConsoleOutputHook hook);
ConsoleOutputHook GetConsoleOutputHook();

void ConsoleVPrintf(int consoleClass, const char* format, va_list args);
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints text line by line, skipping empty lines and cutting lines longer than
// maxLineLength (-1 means 1023).
void ConsolePrintLongText(const char* text, int maxLineLength = -1);

// Convenience forms used across the engine: file "" and the caller's line.
inline void LogWithMode(const char* text, int mode, int instanceID, int line)
{
    LogMessage(text, 0, "", line, mode, instanceID);
}
inline void LogWithMode(const std::string& text, int mode, int instanceID, int line)
{
    LogMessage(text.c_str(), 0, "", line, mode, instanceID);
}

#define ErrorString(text) LogWithMode((text), kModeError, 0, __LINE__)
#define ErrorStringObject(text, instanceID) LogWithMode((text), kModeError, (instanceID), __LINE__)
#define WarningString(text) LogWithMode((text), kModeWarning, 0, __LINE__)
#define WarningStringObject(text, instanceID) LogWithMode((text), kModeWarning, (instanceID), __LINE__)
#define LogString(text) LogWithMode((text), kModeLog, 0, __LINE__)
#define LogStringObject(text, instanceID) LogWithMode((text), kModeLog, (instanceID), __LINE__)
