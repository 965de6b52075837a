// The banner ad controller and the ads switch over the plugin entries: the
// switch off, the screen classes, the factory's codes, the alignment table,
// a placement that is not stored, two controllers sharing one banner, and
// the ad test screen's buttons.
#include "Game/SceneUtilities/Ads/Tests/AdsTestFixture.h"

#include "Game/Plugins/AdBannerBinding.h"
#include "Game/Plugins/AdBannerCallbacks.h"
#include "Game/SceneUtilities/Ads/AdTestScreen.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/SceneUtilities/Ads/BannerAdEventLogger.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/IMGUI/GUIEventType.h"

#include <functional>

namespace AdsTest
{
namespace
{
using Game::BannerAdController;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Filled by RecordingAdTestScreen while it draws. It is static, so the test clears it before the
// pass whose rows it compares.
std::vector<std::string> s_Drawn;
// Compared with the whole button text. No two rows of the screen share a text, so one value
// presses one button.
std::string s_Click;
} // namespace

// Records the screen's rows instead of laying them out, and clicks the
// button whose text is s_Click.
class RecordingAdTestScreen : public Game::AdTestScreen
{
    KELTO_MANAGED_CLASS(RecordingAdTestScreen, Game::AdTestScreen)

public:
    bool Button(Ref<System::String> text) override
    {
        s_Drawn.push_back(text->ToUtf8());
        // Returning true makes the drawing method run the code behind that button, so a click
        // needs no mouse event.
        return text->ToUtf8() == s_Click;
    }
    // The prefix tells a label from a button, so a row that changed its kind would fail the
    // comparison.
    void Label(Ref<System::String> text) override { s_Drawn.push_back("label " + text->ToUtf8()); }
};

namespace
{
class BannerAdTest : public AdsFixture
{
protected:
    // The banner on screen, by unit kind, size and position, and the calls
    // that reached the SDK.
    static std::string Banner()
    {
        // The counters run from the last Configure call, which brings fresh services; that is why
        // each case starts again from zero.
        const Plugins::BannerState state = Plugins::GetBannerState();
        std::string shown = "none";
        if (state.shown)
        {
            // The two ids are the controller's built-in defaults, given short names to keep the
            // expected strings readable. Another id is shown as it stands.
            const char* unit = state.adUnitId == "ca-app-pub-0000000000000000/1000000001"   ? "phone"
                               : state.adUnitId == "ca-app-pub-0000000000000000/1000000002" ? "tablet"
                                                                                            : state.adUnitId.c_str();
            shown = std::string(unit) + " size " + std::to_string(state.size) + " at " + std::to_string(state.position);
        }
        // A typical result is "phone size 0 at 5, 1 created, 0 destroyed". The counts reveal extra
        // SDK calls that the banner on screen alone would not show.
        return shown + ", " + std::to_string(state.creates) + " created, " + std::to_string(state.destroys) +
               " destroyed";
    }
    // The game's factory call: a banner at the bottom centre.
    static Ref<GameObject> CreateGameBanner() { return BannerAdController::Create(4, 0, 1, 1, 2, 0, 0); }
    static Ref<BannerAdController> ControllerOf(const Ref<GameObject>& banner)
    {
        return banner->GetComponent<BannerAdController>();
    }
};

// Runs each case on its own services, screen size and switch setting, then compares the SDK's
// final state as one string.
TEST_F(BannerAdTest, ControllerCodesAndTheAdsSwitch)
{
    const struct
    {
        const char* name;
        // The ratios are about 1.78 for 1136 x 640, 1.5 for 960 x 640, 1.33 for 1024 x 768 and
        // 0.56 for 640 x 1136; the first two select the phone unit. The tablet cases expect size
        // 1, which the factory call passes, and not the constructor's default of 2.
        int32_t width, height;
        bool adsOn;
        std::function<void(BannerAdTest&)> act;
        std::string banner;
    } kCases[] = {
        {"ads off: no factory object, inert shows, every ad object removes itself, a hide still reaches the SDK",
         1136, 640, false,
         [](BannerAdTest& t) {
             // The factory returns null before it makes an object, so the controller for this case
             // has to be added to a scene object by hand.
             EXPECT_FALSE(CreateGameBanner());
             Ref<GameObject> scene = NewObject("Ads", Vector3(0, 0, 0), {});
             Ref<BannerAdController> controller = scene->AddComponent<BannerAdController>();
             Ref<GameObject> logger = NewObject("Logger", Vector3(0, 0, 0), {});
             logger->AddComponent<Game::BannerAdEventLogger>();
             Ref<Game::AdBannerCallbacks> receiver = Game::AdBannerCallbacks::EnsureReceiver();
             // These three calls come before the controller's start step, so it is the switch, not
             // a missing object, that keeps them from creating a banner.
             controller->ShowBanner();
             controller->ShowBannerAt(3, 3);
             controller->PlaceBanner(1, 2, 0, 0);
             t.Step();
             t.Step();
             EXPECT_FALSE(scene);
             EXPECT_FALSE(logger);
             EXPECT_FALSE(receiver);
             // The second destroy of the expected two: the first came from the controller's
             // OnDestroy when its object was removed.
             BannerAdController::HideBanner();
         },
         "none, 0 created, 2 destroyed"},
        {"1136 x 640 is wide", 1136, 640, true, [](BannerAdTest& t) { CreateGameBanner(), t.Step(); },
         "phone size 0 at 5, 1 created, 0 destroyed"},
        {"960 x 640 (exactly 1.5) is wide", 960, 640, true,
         [](BannerAdTest& t) { CreateGameBanner(), t.Step(); }, "phone size 0 at 5, 1 created, 0 destroyed"},
        {"1024 x 768 is not", 1024, 768, true, [](BannerAdTest& t) { CreateGameBanner(), t.Step(); },
         "tablet size 1 at 5, 1 created, 0 destroyed"},
        {"a portrait screen never is", 640, 1136, true,
         [](BannerAdTest& t) { CreateGameBanner(), t.Step(); },
         "tablet size 1 at 5, 1 created, 0 destroyed"},
        {"right middle has no place of its own", 1136, 640, true,
         [](BannerAdTest& t) { BannerAdController::Create(4, 0, 1, 2, 1, 0, 0), t.Step(); },
         "phone size 0 at 5, 1 created, 0 destroyed"},
        {"left middle has none either", 1136, 640, true,
         [](BannerAdTest& t) { BannerAdController::Create(4, 0, 1, 3, 1, 0, 0), t.Step(); },
         "phone size 0 at 5, 1 created, 0 destroyed"},
        {"centre middle is the screen's centre", 1136, 640, true,
         [](BannerAdTest& t) { BannerAdController::Create(4, 0, 1, 1, 1, 0, 0), t.Step(); },
         "phone size 0 at 3, 1 created, 0 destroyed"},
        {"a placement at left top is not stored: the next show goes back", 1136, 640, true,
         [](BannerAdTest& t) {
             Ref<GameObject> banner = CreateGameBanner();
             t.Step();
             // Left top is (3, 3), which the table turns into code 0.
             ControllerOf(banner)->ShowBannerAt(3, 3);
             EXPECT_EQ(Banner(), "phone size 0 at 0, 2 created, 0 destroyed");
             EXPECT_EQ(ControllerOf(banner)->horizontalAlign, 1);
             EXPECT_EQ(ControllerOf(banner)->verticalAlign, 2);
             // Uses the stored centre bottom (1, 2) again, which gives code 5 and the third create
             // call.
             ControllerOf(banner)->ShowBanner();
         },
         "phone size 0 at 5, 3 created, 0 destroyed"},
        {"two controllers share one banner: destroying either removes it", 1136, 640, true,
         [](BannerAdTest& t) {
             Ref<GameObject> first = CreateGameBanner();
             Ref<GameObject> second = BannerAdController::Create(4, 0, 1, 2, 2, 0, 0);
             // Both objects carry the same name, so their instance ids are what tells them apart.
             EXPECT_NE(first->GetInstanceID(), second->GetInstanceID());
             t.Step();
             // The first controller asks for code 5 and the second, at right bottom, for 6. Both
             // creates reach the SDK, and the later one is the banner shown.
             EXPECT_EQ(Banner(), "phone size 0 at 6, 2 created, 0 destroyed");
             // The banner on screen was placed by the second controller, yet the first one's
             // OnDestroy removes it. The step lets the requested destruction take place.
             KeltoEngine::Object::Destroy(first);
             t.Step();
             EXPECT_TRUE(second);
         },
         "none, 2 created, 1 destroyed"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Fresh services also discard the destroy calls that the clean-up of the previous case
        // made.
        Configure(Plugins::PluginConfig());
        SetScreen(c.width, c.height);
        BannerAdController::Statics().adsEnabled = c.adsOn;
        c.act(*this);
        EXPECT_EQ(Banner(), c.banner);
        // Find returns one object at a time, so the loop repeats until none is left.
        // DestroyImmediate is needed: with the deferred Destroy, the same object would be found
        // again and the loop would not end.
        for (Ref<GameObject> banner = GameObject::Find("BannerAdController"_s); banner;
             banner = GameObject::Find("BannerAdController"_s))
            KeltoEngine::Object::DestroyImmediate(banner);
    }
}

// Sends one success and one failure through the message queue, the receiver's events and the
// logger, first in a development build and then in a release build.
TEST_F(BannerAdTest, ReceiverRaisesTheFourEventsAndTheLoggerWritesThemInDevelopmentBuilds)
{
    // Must come before the first frame, or the logger's start step would destroy its object.
    BannerAdController::Statics().adsEnabled = true;
    Ref<GameObject> logger = NewObject("Logger", Vector3(0, 0, 0), {});
    logger->AddComponent<Game::BannerAdEventLogger>();
    Plugins::PluginConfig failing;
    // Makes the interstitial request fail with this text, which has to come out at the end of the
    // logged line.
    failing.interstitialError = "no fill";
    for (const bool debug : {true, false})
    {
        SCOPED_TRACE(debug);
        SetDebugBuild(debug);
        Configure(failing);
        // Limits the counts below to this round; otherwise the lines of the development round
        // would still be counted in the release round.
        Log().Clear();
        Game::AdBannerBinding::CreateBanner("unit"_s, 0, 5);
        Game::AdBannerBinding::RequestInterstitial("unit"_s);
        Frame(kFrame, {});
        // One message for the banner and one for the interstitial, in both rounds. A missing log
        // line in the release round therefore comes from the logging, not from an undelivered
        // event.
        EXPECT_EQ(Deliver(), 2);
        EXPECT_EQ(Log().Count("Banner ad received"), debug ? 1 : 0);
        EXPECT_EQ(Log().Count("Interstitial ad failed: no fill"), debug ? 1 : 0);
    }
    // Disabled: the logger no longer listens.
    SetDebugBuild(true);
    // Runs OnDisable, which takes the handlers out of the static events.
    logger->GetComponent<Game::BannerAdEventLogger>()->set_enabled(false);
    Log().Clear();
    Game::AdBannerBinding::CreateBanner("unit"_s, 0, 5);
    // The message still arrives, and the build is a development one again, so the missing line
    // shows that the logger has stopped listening.
    EXPECT_EQ(Deliver(), 1);
    EXPECT_EQ(Log().Count("Banner ad received"), 0);
}

// Compares the order of the rows first, then presses buttons one after another and looks at the
// SDK state each leaves behind.
TEST_F(BannerAdTest, TestScreenLaysOutItsButtonsInRowOrderAndEachReachesTheSdk)
{
    Ref<GameObject> object = NewObject("AdTest", Vector3(0, 0, 0), {});
    Ref<RecordingAdTestScreen> screen = object->AddComponent<RecordingAdTestScreen>();
    Frame(kFrame, {});
    // The fixture turned the switch off, so it is the screen's start step that turned it on.
    EXPECT_TRUE(BannerAdController::Statics().adsEnabled);
    EXPECT_EQ(Log().Count("Ad test screen on "), 1);

    // The frame above may have drawn rows already; without this the comparison might not begin at
    // the start of a run.
    s_Drawn.clear();
    s_Click.clear();
    GUIEvent(kGUILayout);
    const std::vector<std::string> kRows = {
        // Left column.
        "Set test devices", "Banner size 4 at 2", "Banner size 5 at 5", "Banner size 0 at 6", "Banner size 3 at 5",
        "Banner size 2 at 1", "Banner size 1 at 5", "Destroy banner",
        // Right column.
        "Request interstitial", "Interstitial ready?", "Show interstitial", "label Bottom centre",
        "Banner size 0 at 5", "Banner size 2 at 5", "Next level", "https://example.com/ads/policy",
        "https://example.com/ads/help", "https://example.com/ads/contact"};
    // The pass may run the screen more than once; each run draws every row.
    ASSERT_FALSE(s_Drawn.empty());
    // One run has 18 rows, 8 on the left and 10 on the right, so two runs give 36. A remainder
    // would mean that a run stopped early or drew an extra row.
    EXPECT_EQ(s_Drawn.size() % kRows.size(), 0u);
    // The minimum keeps the end iterator inside the vector when fewer rows were drawn, so a short
    // run fails the comparison instead of reading past the end.
    EXPECT_EQ(std::vector<std::string>(s_Drawn.begin(), s_Drawn.begin() + std::min(s_Drawn.size(), kRows.size())),
              kRows);

    const struct
    {
        const char* click;
        // Picks out the part of the SDK state that the click should change and turns it into text,
        // so numbers and ids fit the same expected column.
        std::function<std::string(const Plugins::BannerState&)> seen;
        std::string expected;
    } kClicks[] = {
        {"Set test devices", [](const Plugins::BannerState& s) { return std::to_string(s.testDevices.size()); }, "2"},
        {"Banner size 3 at 5",
         [](const Plugins::BannerState& s) {
             return s.adUnitId + " " + std::to_string(s.size) + " " + std::to_string(s.position);
         },
         "ca-app-pub-0000000000000000/1000000003 3 5"},
        {"Banner size 2 at 5", [](const Plugins::BannerState& s) { return std::to_string(s.size); }, "2"},
        {"Destroy banner", [](const Plugins::BannerState& s) { return std::to_string(s.destroys); }, "1"},
        {"Request interstitial", [](const Plugins::BannerState& s) { return s.interstitialAdUnitId; },
         "ca-app-pub-0000000000000000/1000000004"},
        {"Show interstitial", [](const Plugins::BannerState& s) { return std::to_string(s.interstitialsShown); }, "1"},
    };
    // The services are not renewed between clicks, so the state builds up and the order of the
    // list counts: the interstitial is requested before it is shown, and the single destroy comes
    // from its own button.
    for (const auto& c : kClicks)
    {
        SCOPED_TRACE(c.click);
        s_Click = c.click;
        // Both columns are drawn for each click, so the list need not say which side a button is
        // on; the column without a matching text only records its rows.
        screen->DrawLeftColumn();
        screen->DrawRightColumn();
        EXPECT_EQ(c.seen(Plugins::GetBannerState()), c.expected);
    }
}
} // namespace
} // namespace AdsTest

KELTO_REGISTER_CLASS(AdsTest::RecordingAdTestScreen, "Assembly-CSharp", "Tests", "RecordingAdTestScreen") {}
