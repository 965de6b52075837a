#include "Classes/ShellInit.h"

#include "Classes/CameraCapture.h"

#include "Classes/MotionSensors.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/ShellState.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/SystemLog.h"
#include "Platform/ShellKit/UncaughtException.h"
// The console hook is the one piece of the engine's core the shell sets
// directly.
#include "Runtime/Core/Log/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Written once before the application starts, then only read.
ShellKit::UncaughtExceptionHandler s_PreviousHandler = nullptr;
} // namespace

void KeltoInstallUncaughtExceptionHandler()
{
    s_PreviousHandler = ShellKit::GetUncaughtExceptionHandler();
    ShellKit::SetUncaughtExceptionHandler(&KeltoUncaughtExceptionHandler);
}

void KeltoUncaughtExceptionHandler(const ShellKit::UncaughtException& exception)
{
    std::string stack;
    for (const std::string& frame : exception.callStack)
        stack += frame + "\n";
    ShellKit::SystemLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(),
                        stack.c_str());
    if (s_PreviousHandler && s_PreviousHandler != &KeltoUncaughtExceptionHandler)
        s_PreviousHandler(exception);
}

void ResetUncaughtExceptionHandler() { s_PreviousHandler = nullptr; }

void KeltoCrashNow() { std::abort(); }

int KeltoLogToSystemLog(int, const char* format, va_list args)
{
    ShellKit::SystemLogOnlyV(format, args);
    return 1;
}

void KeltoShellInit(const char* applicationHome)
{
    KeltoInstallUncaughtExceptionHandler();
    g_ShellCapabilities.videoTextureCache = true;
    g_ShellCapabilities.newAccessibility = true;
    g_ShellCapabilities.newContentSizes = true;
    SetOSVersionFlags(ShellKit::GetDeviceProfile().systemVersion.c_str());

    std::fputs("\n", stdout);
    std::fflush(stdout);
    // Standard output with no position (a pipe, a terminal, nothing) may be
    // seen by nobody: the engine's console goes to the system log as well.
    if (std::ftell(stdout) < 0)
        SetConsoleOutputHook(&KeltoLogToSystemLog);

    const std::string home = applicationHome ? applicationHome : "";
    setenv("XDG_CONFIG_HOME", (home + "/Documents").c_str(), 1);
    KeltoLoadGameControllerFramework();
    InstallWebCamCapture();
}
