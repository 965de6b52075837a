// The shell's screen, size and settings queries, and the forwarders of ad
// events and game controllers.

#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/IPhone/ControllerInput.h"
#include "Runtime/IPhone/PlatformSettings.h"
#include "Runtime/IPhone/ScreenManagerIPhone.h"
#include "Runtime/IPhone/ShellEvents.h"

#include "Platform/ShellKit/Bundle.h"

#include "Runtime/Managers/KeyNames.h"
#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <string>

namespace
{
// Conversion is modulo 2^32, so the sizes passed in must not be negative: 1136 stays 1136, while
// -1 would come out as 4294967295.
unsigned ToUnsigned(int32_t value) { return static_cast<unsigned>(value); }
} // namespace

void EngineRequestResolution(unsigned width, unsigned height)
{
    ConsolePrintf("Requesting Resolution: %ux%u\n", width, height);
    // While there is no screen manager the request ends with the log line above; it is not kept
    // for later.
    if (ScreenManager* screen = GetScreenManager())
        screen->RequestResolution(static_cast<int32_t>(width), static_cast<int32_t>(height), 1, -1);
}

void EngineUpdateSurfaceSize(unsigned width, unsigned height, int orientation)
{
    UpdateSurfaceSize(static_cast<int32_t>(width), static_cast<int32_t>(height), orientation);
}

void EngineGetRequestedRenderingSize(unsigned* width, unsigned* height)
{
    // The query fills signed references, so the values land in locals first and are converted
    // after. Either out pointer may be null when the caller wants one side.
    int32_t w = 0;
    int32_t h = 0;
    GetRequestedRenderingSize(w, h);
    if (width)
        *width = ToUnsigned(w);
    if (height)
        *height = ToUnsigned(h);
}

void EngineGetScreenPixelSize(unsigned* width, unsigned* height)
{
    // Reports the surface as the screen state holds it now, whereas
    // EngineGetRequestedRenderingSize reports the size that was asked for.
    const ScreenState& state = GetScreenState();
    if (width)
        *width = ToUnsigned(state.surfaceWidth);
    if (height)
        *height = ToUnsigned(state.surfaceHeight);
}

void EngineSetMainRenderBuffers(KeltoRenderBuffer color, KeltoRenderBuffer depth)
{
    // A null color buffer ends the call before anything changes, so the device keeps its surfaces
    // and the screen keeps its size. Depth has no such check and is handed on as it comes.
    RenderSurfaceBase* colorSurface = reinterpret_cast<RenderSurfaceBase*>(color);
    if (!colorSurface)
        return;
    // One device exists, the one of the selected API.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
    {
        device->SetBackBufferColorSurface(RenderSurfaceHandle(colorSurface));
        device->SetBackBufferDepthSurface(RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(depth)));
    }
    // The screen size follows the color surface even when there is no device to take the buffers.
    SetScreenSize(colorSurface->width, colorSurface->height);
}

const char* EngineGetLaunchStoryboardName()
{
    // Looked up once; the text lives for the process.
    static const std::string* s_Name = [] {
        // A missing key or a value that is not a string gives null, and that answer is kept too,
        // so the bundle is not asked again. The string is never freed, which keeps the returned
        // pointer valid.
        const ShellKit::PropertyValue* value = ShellKit::Bundle::Main().ObjectForInfoKey("UILaunchStoryboardName");
        return value && value->IsString() ? new std::string(value->AsString()) : nullptr;
    }();
    return s_Name ? s_Name->c_str() : nullptr;
}

bool EngineIsAutorotationAllowed(int autorotationBit)
{
    const ScreenManager* screen = GetScreenManager();
    return screen && screen->IsOrientationEnabled(autorotationBit);
}

int EngineGetScreenOrientation() { return GetScreenState().requestedOrientation; }

bool EngineGetUse32BitDisplayBuffer() { return GetPlatformPlayerSettings().use32BitDisplayBuffer; }

bool EngineGetUse24BitDepthBuffer() { return GetPlatformPlayerSettings().use24BitDepthBuffer; }

bool EngineGetUseOSAutorotation() { return GetPlatformPlayerSettings().useOSAutorotation; }

int EngineTargetResolutionSetting() { return GetPlatformPlayerSettings().targetResolution; }

int EngineAccelerometerFrequency() { return GetPlatformPlayerSettings().accelerometerFrequency; }

// Starts from the caller's default, replaces it when the quality query exists and succeeds, then
// clamps to 0 to 4. With no query a default of 8 gives 4 and -1 gives 0; a query that answers 2
// gives 2.
int EngineGetQualityAntiAliasing(int defaultValue)
{
    int32_t antiAliasing = defaultValue;
    if (const auto query = GetPlatformSettingsSources().getQualityAntiAliasing)
    {
        int32_t fromQuality = 0;
        if (query(&fromQuality))
            antiAliasing = fromQuality;
    }
    return std::clamp<int32_t>(antiAliasing, 0, 4);
}

int EngineGetDisplayLinkFPS()
{
    // Zero or a negative target means no rate was set and gives 30. Others are capped at 60: 45
    // stays 45, 120 becomes 60.
    const int32_t target = GetTargetFrameRate();
    if (target <= 0)
        return 30;
    return std::min<int32_t>(target, 60);
}

void EngineNotifyBannerActionFinished() { RaiseBannerClicked(); }

void EngineNotifyBannerLoaded() { RaiseBannerLoaded(); }

void EngineNotifyInterstitialLoaded() { RaiseInterstitialLoaded(); }

void EngineSetJoystickAxis(int joystick, int axis, float value) { SetJoystickAxis(joystick, axis, value); }

void EngineSetKeyState(int keyCode, bool pressed) { SetInputKeyState(keyCode, pressed); }

// A null name gives 0 without reaching the lookup.
int EngineKeyCodeFromName(const char* name) { return name ? StringToKeyCode(name) : 0; }
