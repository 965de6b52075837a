#pragma once
// The offer and balance screens in-process on the select screen's fixture
// (a save store of its own per test, every GameState field at its default,
// fade-panel scene changes and level loads recorded) with the plugin kit's
// video-ads fake behind the real VideoAdOffer, laid out on the 1136 x 640
// phone: back button, video button (the offer's ready indicator), balance
// label and the offer's reward panel with its button. The screens record
// the sounds they are asked for and then play them (no sound player: silent).

#include "Game/Menus/BalanceScreen.h"
#include "Game/Menus/OfferScreen.h"
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Classes/Plugins/PluginServices.h"

#include <string>
#include <vector>

namespace OfferTest
{
using namespace Aotrun;

// "sound 0", in order, from both screens.
std::vector<std::string>& Calls();
std::vector<std::string> TakeCalls();

class RecordingOfferScreen : public Game::OfferScreen
{
    KELTO_MANAGED_CLASS(RecordingOfferScreen, Game::OfferScreen)

public:
    void PlaySound(int32_t soundIndex) override;
};

class RecordingBalanceScreen : public Game::BalanceScreen
{
    KELTO_MANAGED_CLASS(RecordingBalanceScreen, Game::BalanceScreen)

public:
    void PlaySound(int32_t soundIndex) override;
};

// Button centres.
constexpr float kBackX = 80, kBackY = 590;
constexpr float kVideoX = 600, kVideoY = 240;
constexpr float kRewardX = 600, kRewardY = 390;

class OfferScreenTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Fresh fakes of that configuration (the service ready at once, videos
    // of two frames, results in turn).
    static void UseVideoAds(const Services::VideoAdConfig& config);
    // The screen built on an inactive object and woken (Awake, OnEnable);
    // Start runs in the next frame. previous becomes previousSceneName.
    Ref<RecordingOfferScreen> MakeOffer(const char* previous);
    // MakeOffer, then frames until the video button shows (at most 10).
    Ref<RecordingOfferScreen> StartOffer(const char* previous);
    Ref<RecordingBalanceScreen> MakeBalance(const char* previous);
    // One frame: the plugin kit's frame, its messages delivered, then the
    // screen's object updated (the screen and its offer).
    void Step(const std::vector<::ToolkitTest::FingerEvent>& touches = {});
    // A finger down and up on that point, then a frame without it.
    void Tap(float x, float y);
    // Editor-platform key release in the screen's frame.
    void Release(const char* key);
    // What the save file holds for the currency, read back from disk (-1
    // without a file or a value).
    int32_t SavedCurrency();
    static std::string TextOf(const Ref<KeltoEngine::GUIText>& text);

    Ref<KeltoEngine::GameObject> screenObject;
};
} // namespace OfferTest
