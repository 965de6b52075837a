/*
 * Each message is formatted whole, then goes to the sink if one is set, or else to syslog and,
 * except through SystemLogOnlyV, to stderr.
 */
#include "Platform/ShellKit/SystemLog.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <atomic>
#include <cstdio>
#include <syslog.h>

namespace ShellKit
{
namespace
{
std::atomic<SystemLogSink> s_Sink{nullptr};

void Write(const char* format, va_list args, bool echo)
{
    const std::string line = FormatStringWholeVA(format, args);
    // Loaded once, so a sink cleared by another thread can't turn null between the test and the
    // call.
    if (SystemLogSink sink = s_Sink.load())
    {
        sink(line);
        return;
    }
    // Passed as an argument because the text may contain percent signs.
    syslog(LOG_NOTICE, "%s", line.c_str());
    if (echo)
    {
        std::fputs(line.c_str(), stderr);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}
} // namespace

void SystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(format, args, true);
    va_end(args);
}

void SystemLogV(const char* format, va_list args) { Write(format, args, true); }

void SystemLogOnlyV(const char* format, va_list args) { Write(format, args, false); }

void SetSystemLogSink(SystemLogSink sink) { s_Sink.store(sink); }
} // namespace ShellKit
