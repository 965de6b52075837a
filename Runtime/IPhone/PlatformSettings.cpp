/*
 * Holds the settings callbacks and answers reads through them: GetPlatformPlayerSettings asks the
 * source anew at each call and returns the constant defaults when there is no source or it yields
 * null.
 */
#include "Runtime/IPhone/PlatformSettings.h"

namespace
{
PlatformSettingsSources s_Sources;
const PlatformPlayerSettings s_Defaults;
} // namespace

void SetPlatformSettingsSources(const PlatformSettingsSources& sources) { s_Sources = sources; }

const PlatformSettingsSources& GetPlatformSettingsSources() { return s_Sources; }

const PlatformPlayerSettings& GetPlatformPlayerSettings()
{
    const PlatformPlayerSettings* settings = s_Sources.getPlayerSettings ? s_Sources.getPlayerSettings() : nullptr;
    return settings ? *settings : s_Defaults;
}
