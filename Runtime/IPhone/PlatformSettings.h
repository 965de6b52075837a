#pragma once
// The player and quality settings the platform layer reads. The settings
// managers fill PlatformSettingsSources when they load; until then (and in
// a build without them) the player settings' defaults apply and there are no
// quality settings.
//
// Thread: main thread.

#include <cstdint>

// The player-settings fields the shell and the screen manager read, with the
// defaults of a new settings object.
struct PlatformPlayerSettings
{
    // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape
    // left, 4 autorotation.
    int32_t defaultScreenOrientation = 4;
    int32_t targetIOSGraphics = -1; // highest API the shell may choose; -1 any
    int32_t targetResolution = 0;
    int32_t accelerometerFrequency = 60;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
};

struct PlatformSettingsSources
{
    // The loaded player settings; null while none are loaded.
    const PlatformPlayerSettings* (*getPlayerSettings)() = nullptr;
    // The current quality level's anti-aliasing; false while there are no
    // quality settings.
    bool (*getQualityAntiAliasing)(int32_t* antiAliasing) = nullptr;
};

void SetPlatformSettingsSources(const PlatformSettingsSources& sources);
const PlatformSettingsSources& GetPlatformSettingsSources();

// The loaded player settings, else the defaults.
const PlatformPlayerSettings& GetPlatformPlayerSettings();
