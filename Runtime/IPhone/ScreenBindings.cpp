// Internal calls of KeltoEngine.Screen over the platform's screen manager
// (sizes, density, orientation; on the device the resolution list is empty
// and the current resolution reports 60 frames per second).
#include "Runtime/IPhone/ScreenBindings.h"

#include "Runtime/IPhone/ScreenManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include <cstring>
#include <vector>

namespace
{
// Hands the native list to scripts as a new array, so a script may change its copy without
// touching the screen manager.
ScriptingArrayPtr Screen_Get_Resolutions()
{
    const ScreenManager* screen = GetScreenManager();
    // Without a screen manager the list is empty and the script gets an array of length 0, the
    // same as on a device that lists no resolutions.
    const std::vector<Resolution> resolutions = screen ? screen->GetResolutions() : std::vector<Resolution>();
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* resolutionClass =
        manager ? manager->FindScriptingClass("KeltoEngine.dll", "KeltoEngine", "Resolution") : nullptr;
    // The element size is that of the native struct, which the block copy below depends on.
    ScriptingArrayPtr array =
        CreateScriptingArray(resolutionClass, int32_t(sizeof(Resolution)), int32_t(resolutions.size()));
    // An empty array has no element 0 whose address could be taken.
    if (array && !resolutions.empty())
        std::memcpy(GetScriptingArrayElementAddress(array, 0, 0), resolutions.data(),
                    resolutions.size() * sizeof(Resolution));
    return array;
}

// Returned by value; without a screen manager the fields are value-initialised, so width and
// height read 0.
Resolution Screen_Get_CurrentResolution()
{
    const ScreenManager* screen = GetScreenManager();
    return screen ? screen->GetCurrentResolution() : Resolution{};
}

void Screen_Set_ShowCursor(bool show)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetShowCursor(show);
}

int32_t Screen_Get_Width()
{
    const ScreenManager* screen = GetScreenManager();
    return screen ? screen->GetWidth() : 0;
}

int32_t Screen_Get_Height()
{
    const ScreenManager* screen = GetScreenManager();
    return screen ? screen->GetHeight() : 0;
}

// Also 0 when the manager is the base class, whose GetDPI returns 0, so a script should be ready
// for 0 before dividing by it.
float Screen_Get_Dpi()
{
    const ScreenManager* screen = GetScreenManager();
    return screen ? screen->GetDPI() : 0.0f;
}

// The 0 given without a manager lies outside the orientation numbers 1 to 4 that
// SetOrientationFromDefault requests.
int32_t Screen_Get_Orientation()
{
    const ScreenManager* screen = GetScreenManager();
    return screen ? screen->GetScreenOrientation() : 0;
}
} // namespace

// Each string pairs a script method with its native function. Name, return type and parameters
// have to agree with the declaration on the script side, so a change to one of the functions above
// must be made there as well.
void RegisterScreenInternalCalls()
{
    RegisterInternalCall("KeltoEngine.Screen::get_resolutions", &Screen_Get_Resolutions);
    RegisterInternalCall("KeltoEngine.Screen::get_currentResolution", &Screen_Get_CurrentResolution);
    RegisterInternalCall("KeltoEngine.Screen::set_showCursor", &Screen_Set_ShowCursor);
    RegisterInternalCall("KeltoEngine.Screen::get_width", &Screen_Get_Width);
    RegisterInternalCall("KeltoEngine.Screen::get_height", &Screen_Get_Height);
    RegisterInternalCall("KeltoEngine.Screen::get_dpi", &Screen_Get_Dpi);
    RegisterInternalCall("KeltoEngine.Screen::get_orientation", &Screen_Get_Orientation);
}
