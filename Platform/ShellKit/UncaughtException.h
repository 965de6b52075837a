#pragma once
// Uncaught exceptions: a C++ exception that nothing catches ends the process
// through std::terminate. Once a handler has been set, the kit's terminate
// handler first describes the exception (its type as the name, what() as the
// reason, the stack where it was thrown) to the process's uncaught-exception
// handler, then aborts. Terminations without an exception abort at once.
//
// Threads: the handler runs on the thread the exception escaped from. Set it
// before other threads start.

#include <string>
#include <vector>

namespace ShellKit
{
struct UncaughtException
{
    std::string name;                   // the exception's type, demangled
    std::string reason;                 // what() of a std::exception, else empty
    std::vector<std::string> callStack; // one symbolised frame per line, innermost first
};

using UncaughtExceptionHandler = void (*)(const UncaughtException& exception);

// Null when none was set.
UncaughtExceptionHandler GetUncaughtExceptionHandler();
// Null removes the handler (the exception then ends the process unreported).
void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler);

// Describes the exception being handled (inside a catch block or a
// terminate handler); false when there is none.
bool DescribeCurrentException(UncaughtException& exception);
} // namespace ShellKit
