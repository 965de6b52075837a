#pragma once
// DeviceProfile: the device the kit pretends to be. The player sets it from
// its command line (ParseDeviceProfileOption); tests set it directly. It
// decides the model string, the system name and version, the idiom, the main
// screen, the preferred languages and which system frameworks exist (Metal
// never by default, so the GLES path is chosen as on a device without Metal).
//
// Threads: set on the main thread before the application starts; read from
// any thread afterwards.

#include "Platform/ShellKit/Geometry.h"

#include <string>
#include <vector>

namespace ShellKit
{
enum class UserInterfaceIdiom
{
    Phone = 0,
    Pad = 1,
};

struct DeviceProfile
{
    std::string model = "iPhone7,2";         // the hardware model string
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.1";
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    Size screenSize{375, 667};               // main screen, portrait, points
    double screenScale = 2;                  // pixels per point
    std::string identifierForVendor = "6F2C1D9E-3A5B-4C7D-8E9F-0A1B2C3D4E5F";
    std::vector<std::string> languages{"en"}; // preferred, first wins
    bool hasMetal = false;
    bool hasGameControllers = true;

    // Numeric, part by part ("8.1" < "8.10", missing parts are 0): <0, 0, >0.
    int CompareSystemVersion(const std::string& version) const;
    Size ScreenPixelSize() const { return Size{screenSize.width * screenScale, screenSize.height * screenScale}; }
};

const DeviceProfile& GetDeviceProfile();
void SetDeviceProfile(const DeviceProfile& profile);

// Compares two dotted version strings numerically.
int CompareVersionStrings(const std::string& a, const std::string& b);

// The largest screen the kit simulates, main or external: each presented
// frame is held as RGBA pixels (and twice while it is written), so pixels
// are bounded, each side and in all.
constexpr double kMaxScreenPixelSide = 8192;
constexpr double kMaxScreenPixels = 4096.0 * 4096.0;
// Whether a screen of points (width x height) at scale can be simulated:
// finite numbers, at least 1 point a side, scale 1 to 4, and the pixel
// bounds above.
bool IsScreenSizeSupported(Size points, double scale);

// One command-line option: "--device-model NAME", "--os-version X.Y",
// "--screen WxH@S" (points and scale, within IsScreenSizeSupported), "--idiom phone|pad", "--language CODE",
// "--metal on|off". Returns false with error set for an unknown option or a
// bad value; profile is unchanged then.
bool ParseDeviceProfileOption(const std::string& option, const std::string& value, DeviceProfile& profile, std::string& error);
// True for the option names ParseDeviceProfileOption knows.
bool IsDeviceProfileOption(const std::string& option);
} // namespace ShellKit
