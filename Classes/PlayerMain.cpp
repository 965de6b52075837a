// kelto-player: starts what the engine has, runs it and shuts it down in
// reverse order. Exit 0 on quit or frame limit, 1 on start-up failure.

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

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

// The class lists of every area, lowest layer first; a new area adds its list here.
void RegisterAllClassCallbacks()
{
    RegisterObjectsClasses();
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
    // What static initialisers do elsewhere: modules enter their initialise and
    // clean-up callbacks (object registry, event pool, common strings).
    RegisterObjectsInitCleanup();
    RunInitCallbacks();

    // Engine start-up without graphics.
    RegisterAllClassCallbacks();
    RegisterAllClasses();
    RunClassInitHooks();

    // Engine start-up with graphics.
    LogMessage(FormatString("Initialize engine version: %s", kEngineVersion).c_str(), 0, "", __LINE__, kModeLog);
    RunClassPostInitHooks();
    // The global managers are loaded here; then runtime IDs continue below -10000.
    Object::RaiseRuntimeInstanceIDFloor();
    ConsolePrintf("Kelto player started (%d initialise callbacks)\n", GetInitCleanupRegistry().GetCount());

    // Shutdown, in reverse: objects are gone by now, then the class clean-up
    // hooks, then the clean-up callbacks in reverse order of initialisation.
    RunClassCleanupHooks();
    RunCleanupCallbacks();
    ConsolePrintf("Kelto player finished\n");
    return 0;
}
