// The rewarded video offer over the video-ads entries and their fake: its
// panel states step by step, the label, one start of the service per run,
// and the result event's handlers.
#include "Game/SceneUtilities/Ads/Tests/AdsTestFixture.h"

#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace AdsTest
{
namespace
{
using Game::VideoAdOffer;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Shared by the lambda from RecordingHandler and by ResultListener, in the order the handlers run.
// It outlives a single test, so SetUp and each table case empty it.
std::vector<int32_t> s_Results;
} // namespace

// A result handler owned by a scene object.
class ResultListener : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ResultListener, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public, void, OnResult, (int32_t result));
};

// The 100 tells this listener's entries apart from the plain handler's: result 1 is recorded as
// 101 here and as 1 by RecordingHandler.
void ResultListener::OnResult(int32_t result) { s_Results.push_back(100 + result); }

namespace
{
// The lambda is tied to no scene object, so destroying offers or listeners during a test leaves it
// receiving results.
Ref<System::Action<int32_t>> RecordingHandler()
{
    return System::Action<int32_t>::FromLambda([](int32_t result) { s_Results.push_back(result); });
}

// One step of a scripted run. Do carries it out, and the service advances only in Frame, so the
// other steps can be placed at an exact point of its countdown.
enum class Act
{
    Frame,     // the service's frame, the plugin messages, the offer's Update
    ShowVideo, // the screen's own button
    Tap,       // a finger presses and lifts on the panel's button
    Close,     // ClosePanel
    NoViews,   // ShowOffer(0, null)
};

// A step and the full state it must leave behind. An empty expected string runs the step without
// comparing anything, for steps that merely lead up to the interesting one.
struct OfferStep
{
    Act act;
    // After the step: the state, the ready indicator, the panel, the results
    // raised so far and the shows the service was asked for.
    const char* expected;
};

class VideoAdOfferTest : public AdsFixture
{
protected:
    // The recording handler goes in before a test can add its own, which is why its entry comes
    // first when several handlers receive one result.
    void SetUp() override
    {
        AdsFixture::SetUp();
        s_Results.clear();
        Game::VideoAdEvents::AddResultHandler(RecordingHandler());
    }

    // An offer screen's objects, started, with the two panel texts.
    Ref<VideoAdOffer> MakeOffer(bool labelUsesTemplate)
    {
        Ref<GameObject> object = NewObject("Offer", Vector3(0, 0, 0), {});
        Ref<GameObject> indicator = NewObject("Ready", Vector3(0, 0, 0), {});
        indicator->SetActive(false);
        Ref<GameObject> panel = NewObject("Panel", Vector3(0, 0, 0), {});
        panel->SetActive(false);
        // The fields are filled between AddComponent and the first Frame because the offer's Start
        // reads the button texture, the reward text and, with a template, the label.
        Ref<VideoAdOffer> offer = object->AddComponent<VideoAdOffer>();
        offer->readyIndicator = indicator;
        offer->offerLabel = MakeText("Label");
        offer->offerLabel->set_text("Free coins"_s);
        offer->rewardPanel = panel;
        offer->rewardButtonTexture = MakeTexture("RewardButton", KeltoEngine::Rect(100, 100, 200, 100));
        offer->rewardText = MakeText("RewardText");
        offer->labelUsesTemplate = labelUsesTemplate;
        // Runs Start before ShowOffer. With remainingViews still at -1, Start takes "Free coins"
        // as the template without adding a count; ShowOffer(3) then adds it.
        Frame(kFrame, {});
        // Positions matter: entry 0 belongs to idleIndex and entry 1 to rewardTextIndex. The
        // second text holds the placeholder twice to show that both places are replaced.
        Ref<Game::TextList> texts = New<Game::TextList>();
        texts->Add("Not watched"_s);
        texts->Add("{amount} coins! Yes, {amount}."_s);
        offer->InitAds("game-1"_s);
        offer->ShowOffer(3, texts);
        return offer;
    }

    // Carries out one step on the offer. Steps other than Frame leave the service's clock alone,
    // so a show asked for by ShowVideo gets its result in a later Frame step.
    void Do(const Ref<VideoAdOffer>& offer, Act act)
    {
        switch (act)
        {
        // The order lets one step carry a change all the way through: the service moves on, its
        // result reaches the offer, and the offer's Update then works with the new state.
        case Act::Frame:
            Plugins::AdvancePluginFrame();
            Deliver();
            Frame(kFrame, {offer->get_gameObject()});
            break;
        case Act::ShowVideo: offer->ShowVideo(); break;
        // The point (150, 150) lies inside the button's rectangle, which starts at (100, 100) and
        // is 200 wide and 100 high. Press and lift each get their own Update, since the button
        // follows the touch over frames.
        case Act::Tap:
            TouchFrame({{0, 0, 150, 150}});
            Frame(kFrame, {offer->get_gameObject()});
            TouchFrame({{0, 3, 150, 150}});
            Frame(kFrame, {offer->get_gameObject()});
            NextFrame();
            break;
        case Act::Close: offer->ClosePanel(); break;
        case Act::NoViews: offer->ShowOffer(0, nullptr); break;
        }
    }

    // Turns the offer's flags and the visible objects into one line, so that a failed step shows
    // the whole state and not just the field that differs.
    static std::string Describe(const Ref<VideoAdOffer>& offer)
    {
        std::string state = "idle";
        // The order of these tests matters. A request is looked at first because the panel of the
        // previous video may still be up while a new one is pending. A hidden panel whose index is
        // not idleIndex counts as closed, whether ClosePanel or a tap hid it.
        if (offer->requestPending)
            state = "requested";
        else if (offer->panelVisible && offer->panelIndex == offer->rewardTextIndex)
            state = "reward pending";
        else if (!offer->panelVisible && offer->panelIndex != offer->idleIndex)
            state = "panel closed";
        std::string results;
        // Codes are joined by single spaces in the order they were raised: 0 followed by 1 gives
        // "0 1".
        for (int32_t result : s_Results)
            results += (results.empty() ? "" : " ") + std::to_string(result);
        // Indicator and panel are read from the scene objects, not from readyShown and
        // panelVisible, so a flag that drifts away from what the player sees fails the comparison.
        return state + ", ready " + (offer->readyIndicator->get_activeSelf() ? "on" : "off") + ", panel " +
               (offer->rewardPanel->get_activeSelf() ? "on" : "off") + ", results [" + results + "], shows " +
               std::to_string(Plugins::GetVideoAdService().GetShowCount());
    }
};

// Plays each script on a fresh offer and compares after the steps that name a state. In the last
// case the panel is up with a 2 stored when ShowVideo comes: the index returns to idle, 2 is
// raised, and a second show starts. Nothing hides the panel in between, hence "requested" together
// with "panel on". The second 2 then waits for its own tap, giving "2 2".
TEST_F(VideoAdOfferTest, PanelStatesFollowTheVideosAndTheTaps)
{
    const struct
    {
        const char* name;
        // What the fake reports for videos that really play. A show asked for before the service
        // is ready yields 0 instead, so the second case records 0 and then its configured 1. One
        // entry can serve several shows, as the last case gets 2 twice.
        std::vector<int32_t> results;
        std::vector<OfferStep> steps;
    } kCases[] = {
        // The service is ready 2 frames after its start or its last video, and
        // a video ends in the frame after it was shown.
        {"ready after the wait, watched to the end: 2 only on the panel's tap",
         {2},
         {{Act::Frame, "idle, ready off, panel off, results [], shows 0"},
          {Act::Frame, "idle, ready on, panel off, results [], shows 0"},
          {Act::ShowVideo, "requested, ready off, panel off, results [], shows 1"},
          {Act::Frame, "reward pending, ready off, panel on, results [], shows 1"},
          {Act::Frame, "reward pending, ready off, panel on, results [], shows 1"},
          {Act::Tap, "panel closed, ready off, panel off, results [2], shows 1"}}},
        {"not shown and left early: raised at once, no panel",
         {1},
         {{Act::ShowVideo, "requested, ready off, panel off, results [], shows 1"},
          {Act::Frame, "idle, ready off, panel off, results [0], shows 1"},
          {Act::Frame, "idle, ready on, panel off, results [0], shows 1"},
          {Act::ShowVideo, "requested, ready off, panel off, results [0], shows 2"},
          {Act::Frame, "idle, ready off, panel off, results [0 1], shows 2"}}},
        {"two quick asks make one show",
         {2},
         {{Act::Frame, ""},
          {Act::Frame, "idle, ready on, panel off, results [], shows 0"},
          {Act::ShowVideo, "requested, ready off, panel off, results [], shows 1"},
          {Act::ShowVideo, "requested, ready off, panel off, results [], shows 1"}}},
        {"no views left: no poll, a dead panel button, but ShowVideo still asks",
         {2},
         {{Act::NoViews, "idle, ready off, panel off, results [], shows 0"},
          {Act::Frame, ""},
          {Act::Frame, ""},
          {Act::Frame, "idle, ready off, panel off, results [], shows 0"},
          {Act::ShowVideo, "requested, ready off, panel off, results [], shows 1"},
          {Act::Frame, "reward pending, ready off, panel on, results [], shows 1"},
          {Act::Tap, "reward pending, ready off, panel on, results [], shows 1"}}},
        {"a closed panel drops its event; the next ask is a new video",
         {2},
         {{Act::Frame, ""},
          {Act::Frame, ""},
          {Act::ShowVideo, ""},
          {Act::Frame, "reward pending, ready off, panel on, results [], shows 1"},
          {Act::Close, "panel closed, ready off, panel off, results [], shows 1"},
          {Act::Frame, "panel closed, ready off, panel off, results [], shows 1"},
          {Act::Frame, "panel closed, ready on, panel off, results [], shows 1"},
          {Act::ShowVideo, "requested, ready off, panel off, results [], shows 2"}}},
        {"a new video while a reward is pending hands that reward out first",
         {2},
         {{Act::Frame, ""},
          {Act::Frame, ""},
          {Act::ShowVideo, ""},
          {Act::Frame, "reward pending, ready off, panel on, results [], shows 1"},
          {Act::Frame, ""},
          {Act::Frame, "reward pending, ready off, panel on, results [], shows 1"},
          {Act::ShowVideo, "requested, ready off, panel on, results [2], shows 2"},
          {Act::Frame, "reward pending, ready off, panel on, results [2], shows 2"},
          {Act::Tap, "panel closed, ready off, panel off, results [2 2], shows 2"}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Plugins::PluginConfig config;
        // With 2 the first Frame step leaves the indicator off and the second turns it on. The
        // same wait follows each video.
        config.videoAds.readyAfterFrames = 2;
        // With 1 the result arrives in the Frame step right after ShowVideo, so an "ask, then
        // frame" pair is a complete video.
        config.videoAds.showFrames = 1;
        config.videoAds.results = c.results;
        Configure(config);
        // The flag is static and still set from the previous case. Left so, InitAds would return
        // early and the newly configured service would not be started.
        Game::VideoAdEvents::Statics().serviceInitialised = false;
        s_Results.clear();
        Ref<VideoAdOffer> offer = MakeOffer(false);
        int step = 0;
        for (const OfferStep& s : c.steps)
        {
            // The zero-based step number in the failure text points to the entry in the case's
            // list.
            SCOPED_TRACE(step++);
            Do(offer, s.act);
            if (*s.expected)
            {
                EXPECT_EQ(Describe(offer), s.expected);
            }
        }
        // Among these cases only the one with no views left ends with its panel up, because its
        // tap is ignored. The text shows the default reward of 5 in both placeholders.
        if (offer->panelVisible)
        {
            EXPECT_EQ(offer->rewardText->get_text()->ToUtf8(), "5 coins! Yes, 5.");
        }
        // Some cases end with a request still open, so the offer is removed before the next case
        // configures the service anew.
        KeltoEngine::Object::DestroyImmediate(offer->get_gameObject());
    }
}

// Covers the error branch of PlayVideo: the exception stops there, is logged with its message, and
// the request is given up so that a later ask is not blocked.
TEST_F(VideoAdOfferTest, AShowThatRaisesIsLoggedAndTheOfferReturnsToIdle)
{
    Plugins::PluginConfig config;
    // Makes the fake's Show raise with this message. The show is not counted, hence "shows 0"
    // below.
    config.videoAds.showError = "no fill";
    Configure(config);
    Ref<VideoAdOffer> offer = MakeOffer(false);
    Do(offer, Act::ShowVideo);
    EXPECT_EQ(Describe(offer), "idle, ready off, panel off, results [], shows 0");
    EXPECT_EQ(Log().Count("Video ads: the video did not start: no fill"), 1);
    // A false readyShown lets Update poll again and bring back the indicator that PlayVideo
    // switched off before the failed show.
    EXPECT_FALSE(offer->readyShown);
}

// With the template, each count is added to the stored "Free coins" and not to the current label,
// so going from 3 to 2 replaces the number. Without it the label keeps its own text.
TEST_F(VideoAdOfferTest, LabelShowsTheTemplateAndTheViewsLeftOnlyWhenAsked)
{
    for (const bool usesTemplate : {true, false})
    {
        SCOPED_TRACE(usesTemplate);
        Ref<VideoAdOffer> offer = MakeOffer(usesTemplate);
        EXPECT_EQ(offer->offerLabel->get_text()->ToUtf8(), usesTemplate ? "Free coins (3 left)" : "Free coins");
        // Null texts change the count alone.
        offer->ShowOffer(2, nullptr);
        EXPECT_EQ(offer->offerLabel->get_text()->ToUtf8(), usesTemplate ? "Free coins (2 left)" : "Free coins");
        EXPECT_EQ(offer->panelTexts->get_Count(), 2); // the earlier texts stay
        KeltoEngine::Object::DestroyImmediate(offer->get_gameObject());
    }
}

TEST_F(VideoAdOfferTest, OfferMadeBeforeItsStartShowsTheCountOnce)
{
    // As a screen does it: the offer is enabled and given its views in the
    // screen's own start, before the offer's start step has run; its
    // template, read from the scene, is empty until then.
    Ref<GameObject> object = NewObject("Offer", Vector3(0, 0, 0), {});
    // The ready indicator, the reward panel and its texts stay unset: no video is shown here, and
    // the offer checks the indicator for null before using it.
    Ref<VideoAdOffer> offer = object->AddComponent<VideoAdOffer>();
    offer->offerLabel = MakeText("Label");
    offer->offerLabel->set_text("Free coins"_s);
    offer->rewardButtonTexture = MakeTexture("RewardButton", KeltoEngine::Rect(100, 100, 200, 100));
    offer->rewardText = MakeText("RewardText");
    offer->labelUsesTemplate = true;
    offer->labelTemplate = ""_s;
    // The label cannot take the count yet, but remainingViews keeps the 3 for Start.
    offer->ShowOffer(3, nullptr);
    EXPECT_EQ(offer->offerLabel->get_text()->ToUtf8(), "Free coins");
    // Start now takes "Free coins" as the template, finds remainingViews at 3 instead of -1, and
    // writes the label once.
    Frame(kFrame, {});
    EXPECT_EQ(offer->offerLabel->get_text()->ToUtf8(), "Free coins (3 left)");
}

// The first half calls InitAds twice on a supported platform, the second half once on an
// unsupported one; the initialize count must stay at 1 through both.
TEST_F(VideoAdOfferTest, ServiceStartsOncePerRunAndNotAtAllWhereUnsupported)
{
    Ref<VideoAdOffer> offer = MakeOffer(false);
    // MakeOffer has already started the service with "game-1". This call returns at the static
    // flag, so the other id never reaches the service.
    offer->InitAds("another-game"_s);
    EXPECT_EQ(Plugins::GetVideoAdService().GetInitializeCount(), 1);
    EXPECT_EQ(Plugins::GetVideoAdService().GetGameId(), "game-1");

    // Cleared so that the check below shows the unsupported branch leaving the flag unset.
    Game::VideoAdEvents::Statics().serviceInitialised = false;
    SetPlatform(5); // no video ads there
    // Switched on first, as an indicator that was already off could not show that InitAds hides
    // it.
    offer->readyIndicator->SetActive(true);
    offer->InitAds("game-1"_s);
    EXPECT_FALSE(offer->readyIndicator->get_activeSelf());
    EXPECT_FALSE(Game::VideoAdEvents::Statics().serviceInitialised);
    EXPECT_EQ(Plugins::GetVideoAdService().GetInitializeCount(), 1);
}

// Three handlers are registered: the recording lambda from SetUp, one on an object destroyed
// before the event, and one on a living object.
TEST_F(VideoAdOfferTest, ResultSkipsTheHandlerOfADestroyedObjectAndReachesTheOthers)
{
    Ref<VideoAdOffer> offer = MakeOffer(false);
    Ref<GameObject> gone = NewObject("Gone", Vector3(0, 0, 0), {});
    Ref<ResultListener> goneListener = gone->AddComponent<ResultListener>();
    Ref<GameObject> kept = NewObject("Kept", Vector3(0, 0, 0), {});
    Ref<ResultListener> keptListener = kept->AddComponent<ResultListener>();
    Game::VideoAdEvents::AddResultHandler(System::Action<int32_t>::From<&ResultListener::OnResult>(goneListener.Get()));
    Game::VideoAdEvents::AddResultHandler(System::Action<int32_t>::From<&ResultListener::OnResult>(keptListener.Get()));
    // Destroyed while its handler is still registered; goneListener keeps a reference to the
    // component, but its scene object is gone.
    KeltoEngine::Object::DestroyImmediate(gone);

    // Raised directly, without a video. The lambda records 1, the destroyed object's handler is
    // skipped with one log line, and the kept listener still gets its turn and records 101.
    offer->RaiseResult(1);
    EXPECT_EQ(s_Results, (std::vector<int32_t>{1, 101}));
    EXPECT_EQ(Log().Count("belongs to an object that no longer exists"), 1);

    // Removal matches the target and the method.
    Game::VideoAdEvents::RemoveResultHandler(System::Action<int32_t>::From<&ResultListener::OnResult>(keptListener.Get()));
    s_Results.clear();
    // A kept listener that was still registered would add 100 here; the single 0 shows that a
    // newly built, equal action was enough to remove it.
    offer->RaiseResult(0);
    EXPECT_EQ(s_Results, (std::vector<int32_t>{0}));
}
} // namespace
} // namespace AdsTest

KELTO_REGISTER_CLASS(AdsTest::ResultListener, "Assembly-CSharp", "Tests", "ResultListener") {}
