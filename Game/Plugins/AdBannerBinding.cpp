/*
 * Passes ad requests on to the native KeltoAd functions and does nothing off the plugin platform.
 * CreateBanner and RequestInterstitial first see to it that the AdBannerCallbacks receiver exists,
 * because the native results are sent to an object by name.
 */
#include "Game/Plugins/AdBannerBinding.h"

#include "Game/Plugins/AdBannerCallbacks.h"
#include "Game/Plugins/PluginPlatform.h"

#include "Classes/Plugins/ServicePlugins.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void AdBannerBinding::CreateBanner(Ref<System::String> adUnitId, int32_t size, int32_t position)
{
    if (!IsPluginPlatform())
        return;
    AdBannerCallbacks::EnsureReceiver();
    KeltoAdCreateBanner(PluginText(adUnitId).c_str(), size, position);
}

void AdBannerBinding::DestroyBanner()
{
    if (IsPluginPlatform())
        KeltoAdDestroyBanner();
}

void AdBannerBinding::SetTestDevices(Ref<Array<System::String>> deviceIds)
{
    if (!IsPluginPlatform())
        return;
    std::string joined;
    // Joins the ids with newlines between them: "a" and "b" become "a\nb". A null or empty array
    // sends an empty text.
    for (int32_t i = 0; deviceIds && i < deviceIds->Length(); ++i)
        joined += (i ? "\n" : "") + PluginText(deviceIds[i]);
    KeltoAdSetTestDevices(joined.c_str());
}

void AdBannerBinding::RequestInterstitial(Ref<System::String> adUnitId)
{
    if (!IsPluginPlatform())
        return;
    AdBannerCallbacks::EnsureReceiver();
    KeltoAdRequestInterstitial(PluginText(adUnitId).c_str());
}

// Off the plugin platform the answer is false and the native function is not called.
bool AdBannerBinding::IsInterstitialReady() { return IsPluginPlatform() && KeltoAdIsInterstitialReady() != 0; }

void AdBannerBinding::ShowInterstitial()
{
    if (IsPluginPlatform())
        KeltoAdShowInterstitial();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AdBannerBinding, "Assembly-CSharp-firstpass", "Game", "AdBannerBinding") {}
