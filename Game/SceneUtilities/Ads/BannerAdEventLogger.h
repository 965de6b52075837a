#pragma once
// Game.BannerAdEventLogger: writes the ad banner SDK's four events to the
// debug log (development builds only) while enabled; when the ads switch is
// off as it starts, it destroys its own object.
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class BannerAdEventLogger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BannerAdEventLogger, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public, void, OnBannerReceived, ());
    KELTO_METHOD(public, void, OnBannerFailed, (Ref<System::String> error));
    KELTO_METHOD(public, void, OnInterstitialReceived, ());
    KELTO_METHOD(public, void, OnInterstitialFailed, (Ref<System::String> error));

private:
    void OnEnable();
    void OnDisable();
    void Start();
};
} // namespace Game
