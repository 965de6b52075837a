/*
 * Puts the static state the ad classes share back to a known start before each test, and hands
 * queued plugin messages to scene objects on request. Messages stay in the queue until a test
 * calls Deliver, so a test decides when results arrive.
 */
#include "Game/SceneUtilities/Ads/Tests/AdsTestFixture.h"

#include "Game/Plugins/AdBannerCallbacks.h"
#include "Game/Plugins/VideoAdsCallbacks.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"

#include "ScriptingApi/Core/SendMessageOptions.h"

#include "Runtime/PlatformServices/NativeMessageQueue.h"

namespace AdsTest
{
void AdsFixture::SetUp()
{
    SceneBehavioursTest::SetUp();
    GetNativeMessageQueue().TakeAll();
    Configure(Plugins::PluginConfig());
    SetPlatform(8);
    SetScreen(1136, 640);
    Game::BannerAdController::Statics().adsEnabled = false;
    Game::AdBannerCallbacks::StaticFields& events = Game::AdBannerCallbacks::Statics();
    // The events are static, so handlers from an earlier test would otherwise be called in this
    // one.
    events.bannerReceived.Clear();
    events.bannerFailed.Clear();
    events.interstitialReceived.Clear();
    events.interstitialFailed.Clear();
    Game::VideoAdEvents::cctor();
    Game::VideoAdsCallbacks::cctor();
}

void AdsFixture::TearDown()
{
    SceneBehavioursTest::TearDown();
    // Emptied after the base teardown, so messages posted while the scene is taken down do not
    // reach the next test.
    GetNativeMessageQueue().TakeAll();
    Plugins::ResetPluginServices();
}

void AdsFixture::Configure(const Plugins::PluginConfig& config) { Plugins::ConfigurePluginServices(config); }

namespace
{
// What the player loop's native-message step does with each message.
void DeliverToNamedObject(const NativeMessage& message)
{
    // The object is looked up by name at delivery, not when the message was posted; if it has gone
    // by then, nothing is called.
    Ref<KeltoEngine::GameObject> target = KeltoEngine::GameObject::Find(System::String::New(message.objectName));
    if (target)
        target->SendMessage(System::String::New(message.methodName), System::String::New(message.value.stringValue),
                            KeltoEngine::SendMessageOptions::RequireReceiver);
}
} // namespace

int AdsFixture::Deliver()
{
    return static_cast<int>(DeliverNativeMessages(GetNativeMessageQueue(), &DeliverToNamedObject));
}
} // namespace AdsTest
