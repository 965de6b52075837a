#pragma once
// Game.AdBannerBinding: the ad banner SDK's managed binding. Size codes: 0
// 320x50, 1 728x90, 2 468x60, 3 300x250, 4 adaptive full width for portrait,
// 5 for landscape. Position codes: 0 top left, 1 top centre, 2 top right, 3
// centre, 4 bottom left, 5 bottom centre, 6 bottom right. Every operation
// acts only on the device platform (PluginPlatform.h). The SDK's four events
// are raised by AdBannerCallbacks.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class AdBannerBinding : public System::Object
{
    KELTO_MANAGED_CLASS(AdBannerBinding, System::Object)

    // Removes a banner already shown, then loads and shows the new one.
    KELTO_METHOD(public_static, void, CreateBanner, (Ref<System::String> adUnitId, int32_t size, int32_t position));
    // Nothing happens when no banner is shown.
    KELTO_METHOD(public_static, void, DestroyBanner, ());
    KELTO_METHOD(public_static, void, SetTestDevices, (Ref<Array<System::String>> deviceIds));
    KELTO_METHOD(public_static, void, RequestInterstitial, (Ref<System::String> adUnitId));
    KELTO_METHOD(public_static, bool, IsInterstitialReady, ());
    KELTO_METHOD(public_static, void, ShowInterstitial, ());
};
} // namespace Game
