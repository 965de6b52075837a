/*
 * Gathers a description of the device, encodes it as an HTML form body and posts it at most once,
 * as recorded by a flag in the player preferences. ReportHardwareStatistics drives the work: it
 * checks its conditions, sets the flag, gathers the values, builds the body and leaves the request
 * in the caller's slot. The request must stay in that slot until ReleaseHardwareStatisticsRequest
 * drops it. The string helpers and the flag word depend only on their arguments, so they can be
 * checked without a device.
 */
#include "Runtime/IPhone/HardwareStatistics.h"

#include "Runtime/PlatformServices/DeviceServices.h"
#include "Runtime/PlatformServices/PlayerPrefs.h"

#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/IPhone/ScreenManager.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/WebStream/WWW.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Jobs/ProcessorCount.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include "Platform/Net/Digest.h"
#include "Platform/Net/UrlConnection.h"

#include <cstdio>
#include <cstdlib>

namespace
{
WWW* s_PlayerRequest = nullptr;

std::string Md5Hex(const std::string& text)
{
    uint8_t digest[Net::kMd5DigestLength];
    Net::ComputeMd5(text.data(), text.size(), digest);
    return BytesToHexString(digest, sizeof(digest));
}

std::string Decimal(long long value) { return std::to_string(value); }
} // namespace

HardwareStatisticsSettings& GetHardwareStatisticsSettings()
{
    // The environment is read once, on the first call; later changes to the variable have no
    // effect. Callers get a reference to the one shared object, so what they change in it holds
    // for later reports. An unset variable leaves the endpoint empty.
    static HardwareStatisticsSettings settings = [] {
        HardwareStatisticsSettings made;
        if (const char* endpoint = std::getenv("KELTO_HWSTATS_ENDPOINT"))
            made.endpoint = endpoint;
        return made;
    }();
    return settings;
}

std::string StripDriverFromVersion(const std::string& version, const std::string& driver)
{
    const size_t at = version.find(driver);
    // An empty driver is found at position 0 and so also returns the version unchanged. The bound
    // keeps at least one character in front of what is removed.
    if (at == std::string::npos || at < 2)
        return version;
    std::string stripped = version;
    // Removes the driver and the one character before it, whatever that is. For "2.0 X1" and the
    // driver "X1" the match is at 4, so three characters go from position 3 and "2.0" remains.
    // Only the first match is taken out.
    stripped.erase(at - 1, driver.size() + 1);
    return stripped;
}

int HardwareReportFlags(bool depthTextures, bool shadowComparison)
{
    // These bits are set in every report; the two capabilities below add theirs.
    uint32_t flags = 0xC0u | 0x800u | 0xC0000000u;
    if (depthTextures)
        flags |= 0x1000000u;
    if (shadowComparison)
        flags |= 0x2000000u;
    // The top bit is always set, so the result is negative and is sent with a minus sign. Without
    // either capability the word is 0xC00008C0, sent as -1073739584.
    return static_cast<int>(flags);
}

std::string EscapeFormValue(const std::string& value)
{
    static const char kDigits[] = "0123456789abcdef";
    static const std::string kReserved = "@&;:<>=?\"'/\\!#%+";
    std::string escaped;
    for (char c : value)
    {
        // Plain char may be signed. Without the cast, bytes from 0x80 up would be negative, pass
        // for control characters and give wrong digit indexes.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7E || kReserved.find(c) != std::string::npos)
        {
            // High digit first, in lower case: "a b/c" becomes "a+b%2fc". A literal plus sign is
            // in the reserved set, so it cannot be mistaken for a blank.
            escaped += '%';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 15];
        }
        else
            escaped += c;
    }
    return escaped;
}

std::string BuildHardwareStatisticsBody(const HardwareReportValues& values, const std::string& salt)
{
    // The digest covers the values before escaping, joined without separators in this order. A
    // receiver that recomputes it needs the same salt, order and raw device identifier. The driver
    // string is not part of it.
    const std::string hash =
        Md5Hex(salt + values.deviceId + values.os + values.cpu + values.gfxname + values.gfxvendor + values.gfxversion);
    // The raw device identifier never leaves the device.
    const std::string deviceDigest = Md5Hex(salt + values.deviceId);
    // Two 32-bit numbers of at most ten digits, the separator and the final zero need 24 bytes, so
    // nothing is cut off.
    char screen[64];
    std::snprintf(screen, sizeof(screen), "%u x %u", values.screenWidth, values.screenHeight);
    std::string body;
    body += "os=" + EscapeFormValue(values.os);
    body += "&cpu=" + EscapeFormValue(values.cpu);
    body += "&gfxname=" + EscapeFormValue(values.gfxname);
    body += "&gfxvendor=" + EscapeFormValue(values.gfxvendor);
    body += "&gfxversion=" + EscapeFormValue(values.gfxversion);
    body += "&gfxdriver=" + EscapeFormValue(values.gfxdriver);
    body += "&cpucount=" + Decimal(values.cpucount);
    body += "&ram=" + Decimal(values.ram);
    body += "&vram=" + Decimal(values.vram);
    // The blanks are escaped, so 960 by 640 is sent as "960+x+640".
    body += "&screen=" + EscapeFormValue(screen);
    body += "&platform=8";
    body += "&flags=" + Decimal(HardwareReportFlags(values.depthTextures, values.shadowComparison));
    body += "&hash=" + hash;
    body += "&appId=" + EscapeFormValue(values.appId);
    body += "&uuid=" + deviceDigest;
    body += "&model=" + values.model;
    body += "&kelto=" + std::string(kEngineVersionValue);
    body += "&build=" + values.build;
    return body;
}

HardwareReportValues GatherHardwareReportValues()
{
    HardwareReportValues values;
    values.os = GetOperatingSystem();
    values.cpu = GetProcessorType();
    values.gfxname = g_GraphicsCaps.rendererString;
    values.gfxvendor = g_GraphicsCaps.vendorString;
    values.gfxdriver = g_GraphicsCaps.driverVersionString;
    // Needs gfxdriver, so it must come after the line that sets it.
    values.gfxversion = StripDriverFromVersion(g_GraphicsCaps.versionString, values.gfxdriver);
    values.cpucount = GetProcessorCount();
    values.ram = GetPhysicalMemoryMB();
    values.vram = static_cast<int>(g_GraphicsCaps.videoMemoryMB);
    // Without a screen manager both sizes stay 0 and the report says "0 x 0".
    if (const ScreenManager* screen = GetScreenManager())
    {
        values.screenWidth = static_cast<unsigned>(screen->GetWidth());
        values.screenHeight = static_cast<unsigned>(screen->GetHeight());
    }
    values.depthTextures = g_GraphicsCaps.hasDepthTextures;
    values.shadowComparison = g_GraphicsCaps.hasNativeShadowMaps;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        values.appId = settings->iPhoneBundleIdentifier;
    values.deviceId = GetDeviceUniqueIdentifier();
    values.model = GetDeviceModel();
    const BuildSettings* build = GetBuildSettingsPtr();
    values.build = build ? build->m_Version : "0.0.0";
    return values;
}

// The early returns come before the flag is set, so a run that was not allowed to report leaves a
// later one free to do so. For example, a first run without an endpoint does not use up the single
// report.
void ReportHardwareStatistics(WWW*& slot)
{
    if (!IsHumanControllingUs())
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings && !settings->enableHWStatistics)
        return;
    if (PlayerPrefs::GetBool("StatsDone", false))
        return;
    const HardwareStatisticsSettings& report = GetHardwareStatisticsSettings();
    if (Net::UrlConnection::SchemeOf(report.endpoint) != "https")
        return;
    // Marked before anything is sent: a report that fails is not tried again.
    PlayerPrefs::SetBool("StatsDone", true);
    const std::string body = BuildHardwareStatisticsBody(GatherHardwareReportValues(), report.salt);
    const WWWHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    // The slot is written only when a request was made; otherwise it keeps its former value.
    if (WWW* request = CreateWWW(report.endpoint.c_str(), body.data(), body.size(), headers, false, 0, 0))
        slot = request;
}

void ReleaseHardwareStatisticsRequest(WWW*& slot)
{
    if (!slot)
        return;
    slot->Release();
    // Cleared so that a second release does nothing.
    slot = nullptr;
}

void StartHardwareStatistics() { ReportHardwareStatistics(s_PlayerRequest); }

void ReleaseHardwareStatistics() { ReleaseHardwareStatisticsRequest(s_PlayerRequest); }
