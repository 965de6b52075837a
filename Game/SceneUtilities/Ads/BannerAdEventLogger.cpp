/*
 * Listens to the static banner and interstitial events from OnEnable to OnDisable and turns each
 * into one log line through LogInDevelopment. The two methods must name the same handlers with the
 * same instance, so an event added to one needs its counterpart in the other.
 */
#include "Game/SceneUtilities/Ads/BannerAdEventLogger.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Plugins/AdBannerCallbacks.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void BannerAdEventLogger::OnEnable()
{
    AdBannerCallbacks::StaticFields& events = AdBannerCallbacks::Statics();
    events.bannerReceived.Add<&BannerAdEventLogger::OnBannerReceived>(this);
    events.bannerFailed.Add<&BannerAdEventLogger::OnBannerFailed>(this);
    events.interstitialReceived.Add<&BannerAdEventLogger::OnInterstitialReceived>(this);
    events.interstitialFailed.Add<&BannerAdEventLogger::OnInterstitialFailed>(this);
}

void BannerAdEventLogger::OnDisable()
{
    // The event lists are static and outlive this object. A handler left in them would still be
    // called for a disabled logger, and enabling it again would add a second entry.
    AdBannerCallbacks::StaticFields& events = AdBannerCallbacks::Statics();
    events.bannerReceived.Remove<&BannerAdEventLogger::OnBannerReceived>(this);
    events.bannerFailed.Remove<&BannerAdEventLogger::OnBannerFailed>(this);
    events.interstitialReceived.Remove<&BannerAdEventLogger::OnInterstitialReceived>(this);
    events.interstitialFailed.Remove<&BannerAdEventLogger::OnInterstitialFailed>(this);
}

void BannerAdEventLogger::Start()
{
    // The switch is looked at just once, here; turning it on afterwards does not bring the logger
    // back.
    if (!BannerAdController::Statics().adsEnabled)
        Destroy(get_gameObject());
}

void BannerAdEventLogger::OnBannerReceived() { LogInDevelopment("Banner ad received"_s); }
void BannerAdEventLogger::OnBannerFailed(Ref<System::String> error) { LogInDevelopment("Banner ad failed: "_s + error); }
void BannerAdEventLogger::OnInterstitialReceived() { LogInDevelopment("Interstitial ad received"_s); }

void BannerAdEventLogger::OnInterstitialFailed(Ref<System::String> error)
{
    LogInDevelopment("Interstitial ad failed: "_s + error);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::BannerAdEventLogger, "Assembly-CSharp", "Game", "BannerAdEventLogger") {}
