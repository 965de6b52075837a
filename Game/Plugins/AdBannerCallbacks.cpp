/*
 * Turns the native side's ad messages into process-wide events. The events are static, so their
 * handlers stay registered when a receiver object is destroyed and serve the next one that
 * EnsureReceiver makes.
 */
#include "Game/Plugins/AdBannerCallbacks.h"

#include "Game/Plugins/SafeEvents.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"

#include "Classes/Plugins/ServicePlugins.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
Ref<AdBannerCallbacks> AdBannerCallbacks::EnsureReceiver() { return Ensure<AdBannerCallbacks>(KELTO_AD_BANNER_CALLBACKS); }

void AdBannerCallbacks::Start()
{
    // Tested once per receiver. After this destruction a later EnsureReceiver makes a new object,
    // whose own Start tests the switch again.
    if (!BannerAdController::Statics().adsEnabled)
        Destroy(get_gameObject());
}

void AdBannerCallbacks::OnBannerReceived(Ref<System::String>) { RaiseSafely(Statics().bannerReceived, "bannerReceived"); }

void AdBannerCallbacks::OnBannerFailed(Ref<System::String> error)
{
    RaiseSafely(Statics().bannerFailed, "bannerFailed", error);
}

void AdBannerCallbacks::OnInterstitialReceived(Ref<System::String>)
{
    RaiseSafely(Statics().interstitialReceived, "interstitialReceived");
}

void AdBannerCallbacks::OnInterstitialFailed(Ref<System::String> error)
{
    RaiseSafely(Statics().interstitialFailed, "interstitialFailed", error);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AdBannerCallbacks, "Assembly-CSharp-firstpass", "Game", "AdBannerCallbacks") {}
