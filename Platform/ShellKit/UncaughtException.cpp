/*
 * Reports an exception that nothing caught before the process aborts. Setting a handler installs
 * OnTerminate, which describes the current exception, passes it to the handler and then aborts.
 * The handler and the installed flag are atomics shared by all threads.
 */
#include "Platform/ShellKit/UncaughtException.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <typeinfo>

namespace ShellKit
{
namespace
{
constexpr int kMaxFrames = 64;

std::atomic<UncaughtExceptionHandler> s_Handler{nullptr};
std::atomic<bool> s_TerminateInstalled{false};

std::vector<std::string> CurrentCallStack()
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::vector<std::string> lines;
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return lines;
    for (int i = 0; i < count; ++i)
        lines.emplace_back(symbols[i]);
    // backtrace_symbols returns one block holding the strings too, so a single free releases it
    // all.
    std::free(symbols);
    return lines;
}

[[noreturn]] void OnTerminate()
{
    UncaughtException exception;
    if (DescribeCurrentException(exception))
        if (UncaughtExceptionHandler handler = s_Handler.load())
            handler(exception);
    std::abort();
}
} // namespace

UncaughtExceptionHandler GetUncaughtExceptionHandler() { return s_Handler.load(); }

void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler)
{
    s_Handler.store(handler);
    // The exchange lets only the first call install OnTerminate. Setting null later leaves it in
    // place, and it then just aborts.
    if (!s_TerminateInstalled.exchange(true))
        std::set_terminate(&OnTerminate);
}

bool DescribeCurrentException(UncaughtException& exception)
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    // The type can be null for an exception that did not come from C++.
    const std::type_info* type = abi::__cxa_current_exception_type();
    exception.name = type ? Demangle(type->name()) : "unknown exception";
    exception.reason.clear();
    try
    {
        // Rethrowing is how the object behind an exception_ptr is reached, here to read what().
        std::rethrow_exception(current);
    }
    catch (const std::exception& e)
    {
        exception.reason = e.what();
    }
    catch (...)
    {
    }
    // Uncaught exceptions reach the terminate handler without unwinding, so
    // this stack still holds the frames of the throw.
    exception.callStack = CurrentCallStack();
    return true;
}
} // namespace ShellKit
