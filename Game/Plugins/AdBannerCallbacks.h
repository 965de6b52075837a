#pragma once
// Game.AdBannerCallbacks: the ad banner SDK glue's callback receiver. The
// native side sends its results to the object named
// KELTO_AD_BANNER_CALLBACKS; the receiver raises them as the SDK's four
// process-wide events, on the main thread. Handlers are added and removed
// one by one; each raising is safe (SafeEvents.h).
//
// Its start step is the game's: when the ads switch
// (BannerAdController::adsEnabled) is off at that moment the receiver
// destroys its own object, and no ad event reaches the game from it.
//
// Thread: main thread only.

#include "Game/Plugins/KitCallbackManager.h"

#include "Platform/Aotrun/System/Action.h"

namespace Game
{
class AdBannerCallbacks : public KitCallbackManager
{
    KELTO_MANAGED_CLASS(AdBannerCallbacks, KitCallbackManager)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Event<System::Action<>>, bannerReceived);
        KELTO_FIELD(public, Event<System::Action<Ref<System::String>>>, bannerFailed);
        KELTO_FIELD(public, Event<System::Action<>>, interstitialReceived);
        KELTO_FIELD(public, Event<System::Action<Ref<System::String>>>, interstitialFailed);
    };
    KELTO_STATICS(StaticFields)

    // The receiver of the scene or one made now, before an SDK call whose
    // results it will hear.
    KELTO_METHOD(public_static, Ref<AdBannerCallbacks>, EnsureReceiver, ());

    KELTO_METHOD(public, void, OnBannerReceived, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnBannerFailed, (Ref<System::String> error));
    KELTO_METHOD(public, void, OnInterstitialReceived, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnInterstitialFailed, (Ref<System::String> error));

private:
    void Start();
};
} // namespace Game
