/*
 * Builds the offer and balance screens from plain objects and drives them frame by frame against
 * the fake video service. MakeOffer and MakeBalance wire a screen while its object is inactive and
 * then wake it; Step moves plugins, messages, touches and screen on by one frame, and Tap and
 * StartOffer are made of such steps. Sounds from both screens go into one static list, which SetUp
 * clears and tests drain with TakeCalls.
 */
#include "Game/Menus/Tests/OfferScreenFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/Plugins/VideoAdsCallbacks.h"
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SendMessageOptions.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/PlatformServices/NativeMessageQueue.h"

namespace OfferTest
{
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::Rect;

std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Swapping with an empty vector clears the shared list in the same move, so two calls in a row do
// not report a sound twice.
std::vector<std::string> TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(Calls());
    return calls;
}

void RecordingOfferScreen::PlaySound(int32_t soundIndex)
{
    Calls().push_back("sound " + std::to_string(soundIndex));
    OfferScreen::PlaySound(soundIndex);
}

void RecordingBalanceScreen::PlaySound(int32_t soundIndex)
{
    Calls().push_back("sound " + std::to_string(soundIndex));
    BalanceScreen::PlaySound(soundIndex);
}

namespace
{
// The receiver is looked up by name at delivery; if no object is found, the message is dropped
// silently.
void DeliverToNamedObject(const NativeMessage& message)
{
    Ref<GameObject> target = GameObject::Find(System::String::New(message.objectName));
    if (target)
        target->SendMessage(System::String::New(message.methodName), System::String::New(message.value.stringValue),
                            KeltoEngine::SendMessageOptions::RequireReceiver);
}
} // namespace

void OfferScreenTest::SetUp()
{
    SelectScreenTest::SetUp();
    Calls().clear();
    // Messages a former test left unread must not reach this one's objects, which may carry the
    // same names.
    GetNativeMessageQueue().TakeAll();
    SetPlatform(8);
    SetScreen(1136, 640);
    // Run before any screen exists, so that the static state of the ad classes starts afresh for
    // each test.
    Game::VideoAdEvents::cctor();
    Game::VideoAdsCallbacks::cctor();
    Services::VideoAdConfig config;
    config.showFrames = 2;
    UseVideoAds(config);
}

void OfferScreenTest::TearDown()
{
    screenObject = nullptr;
    SelectScreenTest::TearDown();
    GetNativeMessageQueue().TakeAll();
    Plugins::ResetPluginServices();
    Game::VideoAdEvents::cctor();
}

void OfferScreenTest::UseVideoAds(const Services::VideoAdConfig& config)
{
    Plugins::PluginConfig plugins;
    plugins.videoAds = config;
    Plugins::ConfigurePluginServices(plugins);
}

Ref<RecordingOfferScreen> OfferScreenTest::MakeOffer(const char* previous)
{
    // Set before the object wakes, because the return scene is worked out from it in Awake.
    GameState::Statics().previousSceneName = previous ? System::String::New(previous) : nullptr;
    screenObject = New<GameObject>("Offer Screen"_s);
    screenObject->SetActive(false);
    Ref<RecordingOfferScreen> screen = screenObject->AddComponent<RecordingOfferScreen>();
    Ref<Game::VideoAdOffer> offer = screenObject->AddComponent<Game::VideoAdOffer>();
    // Starts disabled: the screen turns the offer on itself, and only when video offers are
    // enabled.
    offer->set_enabled(false);
    screen->videoOffer = offer;
    // Rects are given by corner and size around the centre: 80 - 60 = 20 and 590 - 30 = 560, so
    // the button covers x 20 to 140 and y 560 to 620.
    screen->backButtonTexture = MakeTexture("Back", Rect(kBackX - 60, kBackY - 30, 120, 60));
    screen->videoButtonTexture = MakeTexture("Video", Rect(kVideoX - 100, kVideoY - 40, 200, 80));
    screen->balanceText = MakeText("Balance");
    screen->startHiddenObject = New<GameObject>("Hidden At Start"_s);
    // The offer's indicator and the screen's button are one object, so the offer's readiness
    // decides whether the button can be tapped.
    offer->readyIndicator = screen->videoButtonTexture->get_gameObject();
    offer->offerLabel = MakeText("Offer Label");
    offer->rewardPanel = New<GameObject>("Reward Panel"_s);
    offer->rewardButtonTexture = MakeTexture("Reward Button", Rect(kRewardX - 100, kRewardY - 40, 200, 80));
    offer->rewardButtonTexture->get_transform()->set_parent(offer->rewardPanel->get_transform());
    offer->rewardText = MakeText("Reward Text");
    offer->rewardText->get_transform()->set_parent(offer->rewardPanel->get_transform());
    offer->rewardPanel->SetActive(false);
    screenObject->SetActive(true);
    return screen;
}

Ref<RecordingOfferScreen> OfferScreenTest::StartOffer(const char* previous)
{
    Ref<RecordingOfferScreen> screen = MakeOffer(previous);
    // After ten frames the screen is returned even with the button hidden, so callers that need it
    // must check.
    for (int frame = 0; frame < 10 && !screen->videoButtonTexture->get_gameObject()->get_activeSelf(); ++frame)
        Step();
    return screen;
}

Ref<RecordingBalanceScreen> OfferScreenTest::MakeBalance(const char* previous)
{
    GameState::Statics().previousSceneName = previous ? System::String::New(previous) : nullptr;
    screenObject = New<GameObject>("Balance Screen"_s);
    screenObject->SetActive(false);
    Ref<RecordingBalanceScreen> screen = screenObject->AddComponent<RecordingBalanceScreen>();
    screen->backButtonTexture = MakeTexture("Back", Rect(kBackX - 60, kBackY - 30, 120, 60));
    screen->balanceText = MakeText("Balance");
    screenObject->SetActive(true);
    return screen;
}

void OfferScreenTest::Step(const std::vector<::ToolkitTest::FingerEvent>& touches)
{
    // Messages queued by the plugin frame are delivered before the screen updates, so a video
    // result is seen in the same frame.
    Plugins::AdvancePluginFrame();
    DeliverNativeMessages(GetNativeMessageQueue(), &DeliverToNamedObject);
    TouchFrame(touches);
    SceneBehavioursTest::Frame(kFrame, {screenObject});
}

void OfferScreenTest::Tap(float x, float y)
{
    Step({{0, kBegan, x, y}});
    Step({{0, kEnded, x, y}});
    Step();
}

void OfferScreenTest::Release(const char* key)
{
    // The two frames below bypass Step, so this method neither advances the plugin kit nor
    // delivers its messages.
    SetPlatform(0);
    // Keys reach the frame's own input step, not the touch latch.
    Key(key, true);
    SceneBehavioursTest::Frame(kFrame, {screenObject});
    Key(key, false);
    SceneBehavioursTest::Frame(kFrame, {screenObject});
    SetPlatform(8);
}

int32_t OfferScreenTest::SavedCurrency()
{
    // The static constructor and Load together replace the store's contents in memory, so unsaved
    // values must be read before calling this.
    Game::SaveStore::cctor();
    if (!Game::SaveStore::Load())
        return -1;
    return Game::SaveStore::GetInt("currency"_s, -1);
}

std::string OfferScreenTest::TextOf(const Ref<GUIText>& text)
{
    Ref<System::String> shown = text->get_text();
    return shown ? shown->ToUtf8() : "(null)";
}
} // namespace OfferTest

KELTO_REGISTER_CLASS(OfferTest::RecordingOfferScreen, "Assembly-CSharp", "Game.Tests", "RecordingOfferScreen") {}
KELTO_REGISTER_CLASS(OfferTest::RecordingBalanceScreen, "Assembly-CSharp", "Game.Tests", "RecordingBalanceScreen") {}
