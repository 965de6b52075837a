// System.Environment.
#include "Platform/Aotrun/System/Environment.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/String.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>

namespace System
{
// Answers queries about the process and its machine through POSIX calls, the standard library and
// the aotrun runtime. Nothing is cached here, so each call asks its source again.
int32_t Environment::get_TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, then reads them as signed: 2147483648 ms, about 24.9 days, becomes
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(milliseconds));
}

Aotrun::Ref<String> Environment::get_NewLine()
{
    return String::New("\n");
}

int32_t Environment::get_ProcessorCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency() returns 0 when the count is unknown, so callers get at least 1.
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

Aotrun::Ref<String> Environment::get_MachineName()
{
    char name[256] = {};
    // Passing one byte less than the zeroed buffer leaves a terminator even if the name is cut.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return String::New("localhost");
    return String::New(name);
}

Aotrun::Ref<String> Environment::get_CurrentDirectory()
{
    char path[4096];
    if (getcwd(path, sizeof(path)) == nullptr)
        return String::Empty();
    return String::New(path);
}

Aotrun::Ref<String> Environment::get_StackTrace()
{
    return String::New(aotrun_get_stack_trace());
}

Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<String>>> Environment::GetCommandLineArgs()
{
    const int count = aotrun_get_commandline_argument_count();
    auto arguments = Aotrun::ArrayOf<Aotrun::Ref<String>>::New(count);
    for (int i = 0; i < count; ++i)
        arguments->Data()[i] = String::New(aotrun_get_commandline_argument(i));
    return arguments;
}

Aotrun::Ref<String> Environment::GetEnvironmentVariable(String* name)
{
    if (name == nullptr)
        Aotrun::RaiseArgumentNull("variable");
    const char* value = std::getenv(name->ToUtf8().c_str());
    // A variable set to nothing gives an empty string; null means it is not set.
    return value ? String::New(value) : nullptr;
}
} // namespace System
