/*
 * Answers questions about the device from a single cache, s_DeviceInfo, filling each field from
 * ShellKit the first time it is asked for. The answers build on each other: density needs the
 * generation code, which needs the model text. An empty text, a zero generation or a negative
 * density counts as not yet known, so such a result is looked up again on the next call. The
 * start-up rendering size is not cached but worked out from the engine's setting, the generation
 * and the main display's pixels.
 */
#include "Classes/DeviceInfo.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplayManager.h"
#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/DeviceGeneration.h"
#include "Platform/ShellKit/DeviceIdentifier.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/Screen.h"

#include <cstdio>
#include <string>

namespace
{
struct DeviceInfoCache
{
    std::string uniqueIdentifier, vendorIdentifier, systemName, systemVersion, model;
    int generation = 0;
    float dpi = -1.0f;
};
DeviceInfoCache s_DeviceInfo;

// The pointer leads into the cached string, so it holds only until that field is assigned again or
// ResetDeviceInfo runs.
const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
} // namespace

const char* KeltoVendorIdentifier()
{
    if (s_DeviceInfo.vendorIdentifier.empty())
        s_DeviceInfo.vendorIdentifier = ShellKit::GetDeviceProfile().identifierForVendor;
    return TextOrNull(s_DeviceInfo.vendorIdentifier);
}

const char* KeltoDeviceUniqueIdentifier()
{
    if (s_DeviceInfo.uniqueIdentifier.empty())
        s_DeviceInfo.uniqueIdentifier = ShellKit::DeviceUniqueIdentifier();
    return TextOrNull(s_DeviceInfo.uniqueIdentifier);
}

const char* KeltoSystemName()
{
    if (s_DeviceInfo.systemName.empty())
        s_DeviceInfo.systemName = ShellKit::GetDeviceProfile().systemName;
    // Unlike the identifiers, an unknown name comes back as an empty string, not null.
    return s_DeviceInfo.systemName.c_str();
}

const char* KeltoSystemVersion()
{
    if (s_DeviceInfo.systemVersion.empty())
        s_DeviceInfo.systemVersion = ShellKit::GetDeviceProfile().systemVersion;
    return s_DeviceInfo.systemVersion.c_str();
}

const char* KeltoDeviceModel()
{
    if (s_DeviceInfo.model.empty())
        s_DeviceInfo.model = ShellKit::GetDeviceProfile().model;
    return s_DeviceInfo.model.c_str();
}

int KeltoDeviceGeneration()
{
    if (s_DeviceInfo.generation == 0)
        s_DeviceInfo.generation = ShellKit::DeviceGenerationFromModel(KeltoDeviceModel());
    return s_DeviceInfo.generation;
}

float KeltoScreenDPI(void)
{
    if (s_DeviceInfo.dpi < 0)
        s_DeviceInfo.dpi = ShellKit::ScreenDPIFromGeneration(KeltoDeviceGeneration());
    return s_DeviceInfo.dpi;
}

// Settings 5 to 7 give fixed sizes whatever the screen; the others scale it, and fractions are cut
// off. Setting 3 on generation 8 with 1536 x 2048 gives 921.6 x 1228.8, so 921 x 1228.
void RequestedResolutionFor(int setting, int generation, unsigned screenWidth, unsigned screenHeight,
                            unsigned* width, unsigned* height)
{
    double factor = 1.0;
    switch (setting)
    {
    case 5: *width = 320, *height = 480; return;
    case 6: *width = 640, *height = 960; return;
    case 7: *width = 768, *height = 1024; return;
    case 3: factor = generation == 7 ? 0.5 : generation == 8 ? 0.6 : 0.75; break;
    case 4: factor = generation == 7 ? 0.75 : generation == 8 ? 0.8 : 1.0; break;
    default: break;
    }
    *width = static_cast<unsigned>(screenWidth * factor);
    *height = static_cast<unsigned>(screenHeight * factor);
}

void KeltoRequestedResolution(unsigned* width, unsigned* height)
{
    const DisplayConnection* display = KeltoMainDisplay();
    // Before the main display exists, the size comes from the main screen's preferred mode.
    const ShellKit::Size pixels = display ? display->GetScreenSize() : ShellKit::Screen::Main()->GetPreferredMode().size;
    RequestedResolutionFor(EngineTargetResolutionSetting(), KeltoDeviceGeneration(), static_cast<unsigned>(pixels.width),
                           static_cast<unsigned>(pixels.height), width, height);
}

void ResetDeviceInfo() { s_DeviceInfo = DeviceInfoCache(); }
