#pragma once
// The hardware-statistics report: once per installation, when graphics
// start, one form-encoded POST describing the device. Sent only to an
// endpoint the operator configured (nothing is configured by default), only
// over HTTPS, and with the device identifier replaced by a salted digest.
//
// Threads: the main thread.

#include <string>

class WWW;

struct HardwareStatisticsSettings
{
    // An https URL; empty (the default) or any other scheme: no report.
    // Taken from the environment variable KELTO_HWSTATS_ENDPOINT at install.
    std::string endpoint;
    // 28 ASCII characters mixed into the digests.
    std::string salt = "Kelto hardware report salt 1";
};
HardwareStatisticsSettings& GetHardwareStatisticsSettings();

struct HardwareReportValues
{
    std::string os, cpu, gfxname, gfxvendor, gfxversion, gfxdriver;
    int cpucount = 0;
    int ram = 0;
    int vram = 0;
    unsigned screenWidth = 0, screenHeight = 0;
    bool depthTextures = false;
    bool shadowComparison = false;
    std::string appId, deviceId, model, build;
};

// What the engine knows now (graphics caps, device services, settings).
HardwareReportValues GatherHardwareReportValues();
// version with " " + driver taken out when the driver sits at position 2 or later.
std::string StripDriverFromVersion(const std::string& version, const std::string& driver);
// The capability word as sent.
int HardwareReportFlags(bool depthTextures, bool shadowComparison);
// The request body, field by field.
std::string BuildHardwareStatisticsBody(const HardwareReportValues& values, const std::string& salt);
// Blank as "+", controls, bytes above 0x7E and @&;:<>=?"'/\!#%+ as "%xx".
std::string EscapeFormValue(const std::string& value);

// Sends the report unless the run is not interactive, the player setting
// "enableHWStatistics" is off, "StatsDone" is set or no HTTPS endpoint is
// configured; marks "StatsDone" first. The request goes into slot.
void ReportHardwareStatistics(WWW*& slot);
// Drops the slot's request, if any.
void ReleaseHardwareStatisticsRequest(WWW*& slot);

// The player's slot, for the player-service entries.
void StartHardwareStatistics();
void ReleaseHardwareStatistics();
