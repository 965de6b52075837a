#include "Classes/DeviceInfo.h"

#include "Classes/ShellState.h"
#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/DeviceGeneration.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/UserDefaults.h"

#include <cstdio>
#include <random>
#include <string>

const char kKeltoInstallIdentifierKey[] = "@KeltoInstallIdentifier";

namespace
{
struct DeviceInfoCache
{
    std::string uniqueIdentifier, vendorIdentifier, systemName, systemVersion, model;
    int generation = 0;
    float dpi = -1.0f;
};
DeviceInfoCache s_DeviceInfo;

const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

bool IsInstallIdentifier(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Replaces the address-derived identifier of old systems: the hardware
// address is a fact about the user's machine that must not leave it, so an
// install gets its own random identifier instead.
std::string InstallIdentifier()
{
    ShellKit::UserDefaults& defaults = ShellKit::UserDefaults::Standard();
    const ShellKit::PropertyValue kept = defaults.ValueForKey(kKeltoInstallIdentifierKey);
    if (kept.IsString() && IsInstallIdentifier(kept.AsString()))
        return kept.AsString();
    std::string made;
    try
    {
        std::random_device source;
        char digits[9];
        for (int i = 0; i < 4; ++i)
        {
            std::snprintf(digits, sizeof(digits), "%08x", static_cast<unsigned>(source()));
            made += digits;
        }
    }
    catch (const std::exception&)
    {
        return std::string(); // no source of randomness: no identifier
    }
    defaults.SetString(kKeltoInstallIdentifierKey, made);
    defaults.Synchronize();
    return made;
}
} // namespace

const char* KeltoVendorIdentifier()
{
    if (s_DeviceInfo.vendorIdentifier.empty())
        s_DeviceInfo.vendorIdentifier = ShellKit::GetDeviceProfile().identifierForVendor;
    return TextOrNull(s_DeviceInfo.vendorIdentifier);
}

const char* KeltoDeviceUniqueIdentifier()
{
    if (!s_DeviceInfo.uniqueIdentifier.empty())
        return s_DeviceInfo.uniqueIdentifier.c_str();
    if (!osVersion7Plus)
        s_DeviceInfo.uniqueIdentifier = InstallIdentifier();
    if (s_DeviceInfo.uniqueIdentifier.empty())
        if (const char* vendor = KeltoVendorIdentifier())
            s_DeviceInfo.uniqueIdentifier = vendor;
    return TextOrNull(s_DeviceInfo.uniqueIdentifier);
}

const char* KeltoSystemName()
{
    if (s_DeviceInfo.systemName.empty())
        s_DeviceInfo.systemName = ShellKit::GetDeviceProfile().systemName;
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
    const ShellKit::Screen* screen = ShellKit::Screen::Main();
    const ShellKit::Size pixels = screen->GetPreferredMode().size;
    RequestedResolutionFor(EngineTargetResolutionSetting(), KeltoDeviceGeneration(), static_cast<unsigned>(pixels.width),
                           static_cast<unsigned>(pixels.height), width, height);
}

void ResetDeviceInfo() { s_DeviceInfo = DeviceInfoCache(); }
