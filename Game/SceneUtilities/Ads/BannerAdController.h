#pragma once
// Game.BannerAdController: one banner ad's settings and the ads switch. It
// picks the phone or the tablet ad unit (a screen at least 1.5 times as wide
// as high is a phone's, decided when the component wakes), turns an
// alignment into the SDK's position code and asks the SDK (AdBannerBinding)
// to create or remove the banner. The factory makes the controller on its
// own object, named kObjectName, which callers find by that name; destroying
// the object removes the banner.
//
// Alignment: horizontal 1 centre, 2 right, 3 left; vertical 1 middle,
// 2 bottom, 3 top.
//
// Thread: main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class BannerAdController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BannerAdController, KeltoEngine::ScriptBehaviour)

    // The banner object's name, which the factory gives and callers look for.
    static constexpr const char* kObjectName = "BannerAdController";

    // An engine orientation code (3, 4 landscape); read only by MeasureScreen.
    KELTO_FIELD(public, int32_t, designOrientation);
    KELTO_FIELD(public, int32_t, phoneBannerSize);
    KELTO_FIELD(public, int32_t, tabletBannerSize);
    KELTO_FIELD(public, int32_t, horizontalAlign);
    KELTO_FIELD(public, int32_t, verticalAlign);
    // Handed to PlaceBanner, which does not use them.
    KELTO_FIELD(public, float, placementParamA);
    KELTO_FIELD(public, float, placementParamB);
    KELTO_FIELD(public, bool, showOnStart);
    // Settings "ads"/"phoneAdUnitId" and "ads"/"tabletAdUnitId".
    KELTO_FIELD(public, Ref<System::String>, phoneAdUnitId);
    KELTO_FIELD(public, Ref<System::String>, tabletAdUnitId);
    KELTO_FIELD(public, bool, isWideScreen);
    KELTO_FIELD(public, int32_t, designWidth);
    KELTO_FIELD(public, int32_t, designHeight);
    KELTO_FIELD(public, int32_t, measuredValue);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // Off when the program starts; the game state's start-up and the ad
        // test screen switch it on; nothing switches it off.
        KELTO_FIELD(public, bool, adsEnabled);
    };
    KELTO_STATICS(StaticFields)

    void ctor();

    // Ads off: null. Else a new object named kObjectName with a controller
    // holding the seven settings; its start step shows the banner.
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, Create,
                 (int32_t designOrientation, int32_t phoneBannerSize, int32_t tabletBannerSize, int32_t horizontalAlign,
                  int32_t verticalAlign, float placementParamA, float placementParamB));
    KELTO_METHOD(public, void, DetectScreenClass, ());
    // Ads on: PlaceBanner with the stored alignment and parameters.
    KELTO_METHOD(public, void, ShowBanner, ());
    // Ads on: PlaceBanner at that alignment; the stored one is kept.
    KELTO_METHOD(public, void, ShowBannerAt, (int32_t horizontal, int32_t vertical));
    KELTO_METHOD(public, void, PlaceBanner, (int32_t horizontal, int32_t vertical, float paramA, float paramB));
    KELTO_METHOD(public, void, MeasureScreen, (int32_t value));
    // Removes the banner shown, whether ads are on or not.
    KELTO_METHOD(public_static, void, HideBanner, ());

    // The SDK position code of an alignment.
    static int32_t PositionCode(int32_t horizontal, int32_t vertical);

private:
    void Awake();
    void Start();
    void OnDestroy();
};
} // namespace Game
