/*
 * Holds one banner's settings and turns them into create and destroy calls on the SDK binding.
 * Create builds the object and fills in the settings, Awake classifies the screen, and Start
 * either places the banner or, with ads off, destroys the object. Every showing path ends in
 * PlaceBanner, which checks the static switch again. The controllers keep no handle to a banner,
 * so they all act on the one the SDK shows.
 */
#include "Game/SceneUtilities/Ads/BannerAdController.h"

#include "Game/Core/GameSettings.h"
#include "Game/Plugins/AdBannerBinding.h"

#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
const char kPhoneAdUnitDefault[] = "ca-app-pub-0000000000000000/1000000001";
const char kTabletAdUnitDefault[] = "ca-app-pub-0000000000000000/1000000002";

// Both landscape codes count as equal, so turning the device from one to the other swaps nothing
// in MeasureScreen.
bool IsLandscape(int32_t orientation) { return orientation == 3 || orientation == 4; }
} // namespace

void BannerAdController::ctor()
{
    designOrientation = 4;
    phoneBannerSize = 0;
    tabletBannerSize = 2;
    horizontalAlign = 1;
    verticalAlign = 1;
    showOnStart = true;
    phoneAdUnitId = GameSettings::GetText("ads"_s, "phoneAdUnitId"_s, System::String::New(kPhoneAdUnitDefault));
    tabletAdUnitId = GameSettings::GetText("ads"_s, "tabletAdUnitId"_s, System::String::New(kTabletAdUnitDefault));
}

Ref<KeltoEngine::GameObject> BannerAdController::Create(int32_t designOrientation, int32_t phoneBannerSize,
                                                        int32_t tabletBannerSize, int32_t horizontalAlign,
                                                        int32_t verticalAlign, float placementParamA,
                                                        float placementParamB)
{
    if (!Statics().adsEnabled)
        return nullptr;
    Ref<KeltoEngine::GameObject> banner = New<KeltoEngine::GameObject>(System::String::New(kObjectName));
    Ref<BannerAdController> controller = Cast<BannerAdController>(banner->AddComponent("BannerAdController"_s));
    // The settings arrive only after AddComponent has returned, so Awake must not depend on them;
    // it reads just the screen size. Start uses them in a later step, when they have replaced the
    // constructor's defaults.
    controller->designOrientation = designOrientation;
    controller->phoneBannerSize = phoneBannerSize;
    controller->tabletBannerSize = tabletBannerSize;
    controller->horizontalAlign = horizontalAlign;
    controller->verticalAlign = verticalAlign;
    controller->placementParamA = placementParamA;
    controller->placementParamB = placementParamB;
    return banner;
}

void BannerAdController::Awake() { DetectScreenClass(); }

void BannerAdController::Start()
{
    if (!Statics().adsEnabled)
    {
        // Removes the whole object, not just this component, so anything else placed on it goes
        // too. The return skips the placement.
        Destroy(get_gameObject());
        return;
    }
    if (showOnStart)
        PlaceBanner(horizontalAlign, verticalAlign, placementParamA, placementParamB);
}

// Runs for a controller that never placed anything as well, so a destroy call reaches the SDK even
// then, and a banner placed by another controller is removed.
void BannerAdController::OnDestroy() { HideBanner(); }

void BannerAdController::DetectScreenClass()
{
    // Both sides are cast because whole-number division would turn 1136 / 640 into 1. 960 x 640
    // gives exactly 1.5 and counts as wide; 1024 x 768 gives about 1.33 and does not.
    const float ratio = static_cast<float>(KeltoEngine::Screen::get_width()) /
                        static_cast<float>(KeltoEngine::Screen::get_height());
    isWideScreen = ratio >= 1.5f;
}

void BannerAdController::ShowBanner()
{
    if (Statics().adsEnabled)
        PlaceBanner(horizontalAlign, verticalAlign, placementParamA, placementParamB);
}

void BannerAdController::ShowBannerAt(int32_t horizontal, int32_t vertical)
{
    if (Statics().adsEnabled)
        PlaceBanner(horizontal, vertical, 0, 0);
}

int32_t BannerAdController::PositionCode(int32_t horizontal, int32_t vertical)
{
    // Rows: centre, right, left; columns: middle, bottom, top. A middle
    // alignment off the centre has no place of its own: bottom centre.
    static constexpr int32_t kCodes[3][3] = {{3, 5, 1}, {5, 6, 2}, {5, 4, 0}};
    if (horizontal < 1 || horizontal > 3 || vertical < 1 || vertical > 3)
        return 5;
    // Alignments start at 1 and the table at 0: right bottom (2, 2) reads row 1, column 1, which
    // is 6, and left top (3, 3) gives 0.
    return kCodes[horizontal - 1][vertical - 1];
}

void BannerAdController::PlaceBanner(int32_t horizontal, int32_t vertical, float, float)
{
    if (!Statics().adsEnabled)
        return;
    const int32_t position = PositionCode(horizontal, vertical);
    // The flag dates from the last DetectScreenClass call, so a later change of screen size does
    // not change the choice by itself. No destroy goes out first; a second placement is simply
    // another create.
    if (isWideScreen)
        AdBannerBinding::CreateBanner(phoneAdUnitId, phoneBannerSize, position);
    else
        AdBannerBinding::CreateBanner(tabletAdUnitId, tabletBannerSize, position);
}

void BannerAdController::MeasureScreen(int32_t value)
{
    measuredValue = value;
    const int32_t width = KeltoEngine::Screen::get_width();
    const int32_t height = KeltoEngine::Screen::get_height();
    // Compares the current orientation with the design's. With design code 4 on a 640 x 1136
    // portrait screen they differ, so the sides are swapped and the result is 1136 x 640.
    const bool same = IsLandscape(static_cast<int32_t>(KeltoEngine::Screen::get_orientation())) ==
                      IsLandscape(designOrientation);
    designWidth = same ? width : height;
    designHeight = same ? height : width;
}

void BannerAdController::HideBanner() { AdBannerBinding::DestroyBanner(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BannerAdController, "Assembly-CSharp", "Game", "BannerAdController") {}
