#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/IPhone/PlatformServices.h"
#include "Runtime/PlatformServices/PlayerPrefs.h"
#include "Runtime/PlatformServices/Tests/ServicesTestFolder.h"

#include "Platform/ShellKit/UserDefaults.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/Managers/PlayerServices.h"

#include <gtest/gtest.h>

// Pausing and resuming write the preferences at once, each time: what a
// script stored before the application went to the background is on disk.
TEST(PreferencesEntries, EveryPauseStateChangeWritesThePreferences)
{
    ServicesTestFolder folder;
    const std::string path = folder.Path() + "/prefs.plist";
    ScopedPlayerServices player{PlayerServices()};
    ScopedGfxDeviceServices gfx{GfxDeviceServices()};
    InstallPlatformServices();
    ShellKit::UserDefaults::SetStandardPath(path);

    PlayerPrefs::SetInt("before@pause", 5);
    EngineSetPaused(true);
    EXPECT_EQ(ShellKit::UserDefaults(path).ValueForKey("before_pause").AsInteger(), 5);
    PlayerPrefs::SetString("while paused", "x");
    EngineSetPaused(false);
    EXPECT_EQ(ShellKit::UserDefaults(path).ValueForKey("while paused").AsString(), "x");
    EXPECT_FALSE(EngineIsPaused());
    ShellKit::UserDefaults::SetStandardPath(std::string());
}
