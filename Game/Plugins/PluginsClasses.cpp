/*
 * Asks each managed class of the plugin kit for its class object, one after another.
 * KitCallbackManager comes before LeaderboardCallbacks, which derives from it. A new class of the
 * kit needs its header included above and a line of its own in the function.
 */
#include "Game/Plugins/PluginsClasses.h"

#include "Game/Plugins/AdBannerBinding.h"
#include "Game/Plugins/AdBannerCallbacks.h"
#include "Game/Plugins/AnalyticsBinding.h"
#include "Game/Plugins/DeveloperScreen.h"
#include "Game/Plugins/KitCallbackManager.h"
#include "Game/Plugins/KitGuiBehaviour.h"
#include "Game/Plugins/KitJson.h"
#include "Game/Plugins/LeaderboardBinding.h"
#include "Game/Plugins/LeaderboardCallbacks.h"
#include "Game/Plugins/LeaderboardEventListener.h"
#include "Game/Plugins/VideoAdsBinding.h"
#include "Game/Plugins/VideoAdsCallbacks.h"

namespace Game
{
// The returned class objects are not kept; the calls are made for their effect alone.
void RegisterPluginsClasses()
{
    KitCallbackManager::GetClass();
    KitGuiBehaviour::GetClass();
    DeveloperScreen::GetClass();
    AdBannerBinding::GetClass();
    AdBannerCallbacks::GetClass();
    VideoShowOptions::GetClass();
    VideoAdsBinding::GetClass();
    VideoAdsCallbacks::GetClass();
    AnalyticsBinding::GetClass();
    LeaderboardBinding::GetClass();
    LeaderboardCallbacks::GetClass();
    LeaderboardEventListener::GetClass();
    KitJson::GetClass();
}
} // namespace Game
