/*
 * Turns a log entry into a managed callback call and a console write. LogMessage lets the
 * preprocess hook supply traces and a new file and line, then hands over to LogOutput, which
 * classifies the mode bits, calls the managed callback and formats the text. That text, like the
 * output of ConsolePrintf and ConsolePrintLongText, ends in ConsoleVPrintf, where the console hook
 * can consume it before it reaches stdout. The installed pointers are process-wide atomics, while
 * the recursion guard is kept per thread.
 */
#include "Runtime/Core/Log/Log.h"

#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
std::atomic<LogPreprocessHook> s_PreprocessHook{nullptr};
std::atomic<ManagedLogCallback> s_ManagedCallback{nullptr};
std::atomic<bool> s_ManagedCallbackThreaded{false};
std::atomic<ConsoleOutputHook> s_ConsoleHook{nullptr};

// An entry logged from inside a hook, a callback or another entry's console
// output is dropped rather than recursing.
thread_local bool t_InsideLog = false;

bool AnyBit(int mode, int bits) { return (mode & bits) != 0; }

FILE* ConsoleStream()
{
    static FILE* const stream = stdout;
    return stream;
}
} // namespace

LogType LogTypeFromMode(int mode)
{
    // Tested first because a managed exception, 0x20104, also carries the script error bit 0x100
    // and would otherwise come out as Error.
    if (AnyBit(mode, kModeException))
        return LogType::Exception;
    if (AnyBit(mode, 0x1 | 0x10 | 0x40 | 0x100 | 0x800 | 0x2000 | 0x100000))
        return LogType::Error;
    if (AnyBit(mode, 0x2))
        return LogType::Assert;
    if (AnyBit(mode, 0x80 | 0x200 | 0x1000))
        return LogType::Warning;
    return LogType::Log;
}

int ConsoleClassFromMode(int mode)
{
    // Log bits win here, so 0x804 prints as kConsoleLog although LogTypeFromMode calls it Error
    // through 0x800. A mode with none of the tested bits, such as 0x1, falls through to
    // kConsoleError.
    if (AnyBit(mode, 0x4 | 0x400))
        return kConsoleLog;
    if (AnyBit(mode, 0x80 | 0x200))
        return kConsoleWarning;
    if (AnyBit(mode, 0x2))
        return kConsoleAssert;
    return kConsoleError;
}

void SetLogPreprocessHook(LogPreprocessHook hook) { s_PreprocessHook.store(hook); }

void SetManagedLogCallback(ManagedLogCallback callback, bool threaded)
{
    // Stored before the pointer, so a thread that loads the new callback also sees the flag set
    // with it.
    s_ManagedCallbackThreaded.store(threaded);
    s_ManagedCallback.store(callback);
}

void SetConsoleOutputHook(ConsoleOutputHook hook) { s_ConsoleHook.store(hook); }
ConsoleOutputHook GetConsoleOutputHook() { return s_ConsoleHook.load(); }

namespace
{
void ConsolePrintClass(int consoleClass, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsolePrintClass(int consoleClass, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(consoleClass, format, args);
    va_end(args);
}
} // namespace

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier)
{
    std::string stripped;
    std::string stackTrace;
    std::string fileCopy = file ? file : "";
    int lineCopy = line;
    if (LogPreprocessHook hook = s_PreprocessHook.load())
        hook(std::string(message ? message : ""), stripped, stackTrace, errorNumber, fileCopy, lineCopy, mode,
             instanceID);
    // Without a hook the traces are empty strings, not null, which decides the format LogOutput
    // picks.
    LogOutput(message, stripped.c_str(), stackTrace.c_str(), errorNumber, fileCopy.c_str(), lineCopy, mode,
              instanceID, identifier);
}

void LogOutput(const char* message, const char* strippedStackTrace, const char* stackTrace, int errorNumber,
               const char* file, int line, int mode, int instanceID, int identifier)
{
    (void)instanceID;
    (void)identifier;
    // The outer entry on this thread owns the flag, so this return leaves it set.
    if (t_InsideLog)
        return;
    t_InsideLog = true;

    if (!message)
        message = "";
    if (!file)
        file = "";

    const LogType type = LogTypeFromMode(mode);
    if (ManagedLogCallback callback = s_ManagedCallback.load())
    {
        // On another thread an unthreaded callback is skipped, but the entry still goes to the
        // console.
        if (s_ManagedCallbackThreaded.load() || Thread::CurrentThreadIsMainThread())
            callback(message, strippedStackTrace ? strippedStackTrace : "", type);
    }

    std::string text = message;
    if (stackTrace)
    {
        // Added even for an empty trace: "a" with trace "" becomes "a" plus a newline, which
        // selects a multi-line format.
        text += '\n';
        text += stackTrace;
    }
    const bool multiLine = text.find('\n') != std::string::npos;
    const int consoleClass = ConsoleClassFromMode(mode);
    // Widened because the formats print both numbers with %li, and a variadic argument must match
    // its specifier.
    const long err = errorNumber;
    const long lineNumber = line;
    if (errorNumber != 0 && multiLine)
        ConsolePrintClass(consoleClass, "%s \n(Error: %li Filename: %s Line: %li)\n\n", text.c_str(), err, file,
                          lineNumber);
    else if (errorNumber != 0)
        ConsolePrintClass(consoleClass, "%s (Error: %li Filename: %s Line: %li)\n", text.c_str(), err, file,
                          lineNumber);
    else if (multiLine)
        ConsolePrintClass(consoleClass, "%s \n(Filename: %s Line: %li)\n\n", text.c_str(), file, lineNumber);
    else
        ConsolePrintClass(consoleClass, "%s (Filename: %s Line: %li)\n", text.c_str(), file, lineNumber);

    t_InsideLog = false;
}

void ConsoleVPrintf(int consoleClass, const char* format, va_list args)
{
    if (ConsoleOutputHook hook = s_ConsoleHook.load())
    {
        // The hook may read through its list, after which that list cannot be used again; the copy
        // keeps args intact for vfprintf.
        va_list copy;
        va_copy(copy, args);
        const int result = hook(consoleClass, format, copy);
        va_end(copy);
        if (result == 0)
            return;
    }
    FILE* stream = ConsoleStream();
    if (!stream)
        return;
    vfprintf(stream, format, args);
    // Pushes the text out of the stdio buffer, so it is not lost if the process dies right
    // afterwards.
    fflush(stream);
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(kConsolePlain, format, args);
    va_end(args);
}

void ConsolePrintLongText(const char* text, int maxLineLength)
{
    if (!text)
        return;
    const size_t maxLength = maxLineLength < 0 ? 1023 : static_cast<size_t>(maxLineLength);
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;
    std::string line;
    while (*p)
    {
        size_t length = 0;
        while (p[length] && !isBreak(p[length]))
            ++length;
        // A long line is printed in pieces: with a limit of 4, "abcdefghij" gives "abcd", "efgh"
        // and "ij".
        const bool cutShort = length > maxLength;
        if (cutShort)
            length = maxLength;
        if (length > 0)
        {
            line.assign(p, length);
            // The text goes in as an argument, so a percent sign in it is not read as a format
            // specifier.
            ConsolePrintf("%s\n", line.c_str());
        }
        p += length;
        // After a cut, p stands in the middle of a line, so there are no breaks to skip yet.
        if (!cutShort)
        {
            while (isBreak(*p))
                ++p;
        }
        if (maxLength == 0 && cutShort)
            break; // a zero line length could never advance
    }
}
