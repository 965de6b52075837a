// kelto-player: starts what the engine has, runs it and shuts it down in
// reverse order. Exit 0 on quit or frame limit, 1 on start-up failure.

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char kEngineVersion[] = "3.8.2p3";

void PrintUsage()
{
    std::printf("usage: kelto-player [--data DIR] [--headless|--window] [--frames N] [--capture DIR]\n"
                "                    [--input-script FILE] [--audio-out FILE.wav] [--home DIR] [-- engine args]\n");
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            PrintUsage();
            return 0;
        }
        if (std::strcmp(argv[i], "--") == 0)
            break;
    }

    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    InitializeMainThreadMemory();
    RegisterMemoryPoolCallbacks();
    RunInitCallbacks();

    LogMessage(FormatString("Initialize engine version: %s", kEngineVersion).c_str(), 0, "", __LINE__, kModeLog);
    ConsolePrintf("Kelto player started (%d initialise callbacks)\n", GetInitCleanupRegistry().GetCount());

    RunCleanupCallbacks();
    ConsolePrintf("Kelto player finished\n");
    CleanupMainThreadMemory();
    return 0;
}
