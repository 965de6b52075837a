/*
 * Holds the shell's process-wide state as plain globals. The version flags stay false until
 * SetOSVersionFlags compares the system version with each threshold, and ResetShellState puts
 * everything here back to its starting value.
 */
#include "Classes/ShellState.h"

#include "Platform/ShellKit/DeviceProfile.h"

bool osVersion6Plus = false;
bool osVersion7Plus = false;
bool osVersion8Plus = false;
bool osVersion81Plus = false;
bool osVersion82Plus = false;

ShellCapabilities g_ShellCapabilities;

bool engineStartScheduled = false;
bool graphicsReady = false;
bool gameViewShown = false;
bool applicationInactive = false;
bool suppressPresent = false;
bool autorotationRootActive = false;

bool gyroscopeEnabled = false;

void SetOSVersionFlags(const char* systemVersion)
{
    const std::string version = systemVersion ? systemVersion : "";
    // Each flag means "this version or later": "8.1" sets the first four and leaves
    // osVersion82Plus false.
    osVersion6Plus = ShellKit::CompareVersionStrings(version, "6.0") >= 0;
    osVersion7Plus = ShellKit::CompareVersionStrings(version, "7.0") >= 0;
    osVersion8Plus = ShellKit::CompareVersionStrings(version, "8.0") >= 0;
    osVersion81Plus = ShellKit::CompareVersionStrings(version, "8.1") >= 0;
    osVersion82Plus = ShellKit::CompareVersionStrings(version, "8.2") >= 0;
}

void ResetShellState()
{
    // "0" is below every threshold, so all five version flags become false.
    SetOSVersionFlags("0");
    g_ShellCapabilities = ShellCapabilities();
    engineStartScheduled = false;
    graphicsReady = false;
    gameViewShown = false;
    applicationInactive = false;
    suppressPresent = false;
    autorotationRootActive = false;
    gyroscopeEnabled = false;
}
