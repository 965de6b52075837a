/*
 * Draws one button per ad, level or link action and carries the action out in the pass in which
 * Button returns true. The banner and interstitial buttons call AdBannerBinding directly instead
 * of going through BannerAdController, so the ads switch is not consulted here and sizes and
 * positions go out as plain SDK numbers. Start turns that shared switch on for the other ad
 * classes and logs the device.
 */
#include "Game/SceneUtilities/Ads/AdTestScreen.h"

#include "Game/Core/GameSettings.h"
#include "Game/Plugins/AdBannerBinding.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/SystemInfo.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
const char kTestAdUnitDefault[] = "ca-app-pub-0000000000000000/1000000003";
const char kInterstitialAdUnit[] = "ca-app-pub-0000000000000000/1000000004";
const char* const kTestDevices[] = {"00000000000000000000000000000001", "00000000000000000000000000000002"};
const char* const kLinks[] = {"https://example.com/ads/policy", "https://example.com/ads/help",
                              "https://example.com/ads/contact"};
// The banner buttons of the left column: (size, position).
constexpr int32_t kLeftBanners[][2] = {{4, 2}, {5, 5}, {0, 6}, {3, 5}, {2, 1}, {1, 5}};
} // namespace

void AdTestScreen::ctor()
{
    titleText = "Ad test"_s;
    noteText = "Banners"_s;
    // The setting is read once, at construction, with the constant passed as the default; the
    // banner buttons of both columns then use this field.
    bannerAdUnitId = GameSettings::GetText("ads"_s, "testAdUnitId"_s, System::String::New(kTestAdUnitDefault));
}

void AdTestScreen::Start()
{
    // The switch is static, so it stays on after this screen has gone. A BannerAdController whose
    // start step ran earlier with the switch off has already asked for its own destruction.
    BannerAdController::Statics().adsEnabled = true;
    Ref<System::String> system = KeltoEngine::SystemInfo::get_operatingSystem();
    KeltoEngine::Debug::Log("Ad test screen on "_s + KeltoEngine::SystemInfo::get_deviceModel() + ", system "_s + system);
    // With the system's version text ("iPhone OS 7.1.2") the piece before the
    // first dot is the major version.
    Ref<Array<System::String>> parts = system->Split(u' ');
    // "iPhone OS 7.1.2" splits into "iPhone", "OS" and "7.1.2"; just the last has a dot, so 7 is
    // logged. A text without a dotted piece logs nothing, and one with several logs a line for
    // each.
    for (int32_t i = 0; i < parts->Length(); ++i)
    {
        Ref<System::String> part = parts[i];
        if (part->Contains("."_s))
            KeltoEngine::Debug::Log("Major version: "_s + part->Split(u'.')[0]);
    }
}

void AdTestScreen::DrawLeftColumn()
{
    if (Button("Set test devices"_s))
    {
        // The length and the two assignments are written out by hand, so another entry in
        // kTestDevices is not sent until both are extended.
        Ref<Array<System::String>> devices = Array<System::String>::New(2);
        devices[0] = System::String::New(kTestDevices[0]);
        devices[1] = System::String::New(kTestDevices[1]);
        AdBannerBinding::SetTestDevices(devices);
    }
    for (const auto& banner : kLeftBanners)
    {
        // The text carries both numbers, {4, 2} giving "Banner size 4 at 2", which keeps the
        // buttons distinguishable.
        if (Button("Banner size "_s + banner[0] + " at "_s + banner[1]))
            AdBannerBinding::CreateBanner(bannerAdUnitId, banner[0], banner[1]);
    }
    if (Button("Destroy banner"_s))
        AdBannerBinding::DestroyBanner();
}

void AdTestScreen::DrawRightColumn()
{
    if (Button("Request interstitial"_s))
        AdBannerBinding::RequestInterstitial(System::String::New(kInterstitialAdUnit));
    if (Button("Interstitial ready?"_s))
        KeltoEngine::Debug::Log("Interstitial ready: "_s + AdBannerBinding::IsInterstitialReady());
    if (Button("Show interstitial"_s))
        AdBannerBinding::ShowInterstitial();
    Label("Bottom centre"_s);
    if (Button("Banner size 0 at 5"_s))
        AdBannerBinding::CreateBanner(bannerAdUnitId, 0, 5);
    if (Button("Banner size 2 at 5"_s))
        AdBannerBinding::CreateBanner(bannerAdUnitId, 2, 5);
    if (Button("Next level"_s))
    {
        // Wraps round after the last level: with 5 levels, index 4 gives 5, which is not below the
        // count, so level 0 is loaded.
        int32_t index = KeltoEngine::Application::get_loadedLevel() + 1;
        if (index >= KeltoEngine::Application::get_levelCount())
            index = 0;
        KeltoEngine::Debug::Log("Persistent data path: "_s + KeltoEngine::Application::get_persistentDataPath());
        KeltoEngine::Debug::Log("Data path: "_s + KeltoEngine::Application::get_dataPath());
        KeltoEngine::Application::LoadLevel(index);
    }
    for (const char* link : kLinks)
    {
        if (Button(System::String::New(link)))
            KeltoEngine::Application::OpenURL(System::String::New(link));
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AdTestScreen, "Assembly-CSharp", "Game", "AdTestScreen") {}
