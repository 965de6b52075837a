/*
 * Reports one identifier string, chosen by system version: below 7.0 a random one kept in the user
 * defaults, otherwise the profile's vendor identifier. The kept value is checked on every read,
 * and a missing or malformed one is replaced and stored again. When no random value can be made,
 * the vendor identifier stands in.
 */
#include "Platform/ShellKit/DeviceIdentifier.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/UserDefaults.h"

#include <cstdio>
#include <exception>
#include <random>

namespace ShellKit
{
const char kInstallIdentifierKey[] = "@KeltoInstallIdentifier";

namespace
{
bool IsInstallIdentifier(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}
} // namespace

std::string InstallIdentifier()
{
    UserDefaults& defaults = UserDefaults::Standard();
    const PropertyValue kept = defaults.ValueForKey(kInstallIdentifierKey);
    if (kept.IsString() && IsInstallIdentifier(kept.AsString()))
        return kept.AsString();
    std::string made;
    try
    {
        std::random_device source;
        char digits[9];
        for (int i = 0; i < 4; ++i)
        {
            // The zero padding matters: 0x2a must give "0000002a", because a shorter text would
            // fail IsInstallIdentifier on the next read and be replaced.
            std::snprintf(digits, sizeof(digits), "%08x", static_cast<unsigned>(source()));
            made += digits;
        }
    }
    catch (const std::exception&)
    {
        return std::string(); // no source of randomness: no identifier
    }
    defaults.SetString(kInstallIdentifierKey, made);
    defaults.Synchronize();
    return made;
}

std::string DeviceUniqueIdentifier()
{
    const DeviceProfile& device = GetDeviceProfile();
    std::string identifier;
    if (device.CompareSystemVersion("7.0") < 0)
        identifier = InstallIdentifier();
    if (identifier.empty())
        identifier = device.identifierForVendor;
    return identifier;
}
} // namespace ShellKit
