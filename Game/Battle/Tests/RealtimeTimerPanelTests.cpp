// The continue offer on the virtual clock's real time with the battle
// paused: its texts, the gauge running down to just below zero, input
// ending with the countdown (a tap in its last frame still counts), and the
// two answers reaching the controller.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace DialogsTest
{
namespace
{
using Game::GameState;
using Game::RealtimeTimerPanel;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using ToolkitTest::FingerEvent;

// The buttons are 200 wide from x 380 and 60 high, so x 480 is the middle of both and y + 30 the
// middle of one. Accept covers 300 to 360 and decline 200 to 260, so a tap on one can't touch the
// other.
constexpr float kAcceptY = 300, kDeclineY = 200, kOfferX = 480;

class ContinueOfferTest : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        m_Profile = Handle<Game::PlayerProfile>(GameState::Statics().profile.Get());
        profile = New<PricedProfile>();
        // 800 against a price of 500 makes the offer affordable unless a test says otherwise.
        profile->price = 500;
        profile->currency = 800;
        // Placed before the player is made, so nothing set up later sees the earlier profile.
        GameState::Statics().profile = profile;
        MakePlayer();
    }
    void TearDown() override
    {
        // Build leaves time stopped, which would carry over into the next test.
        KeltoEngine::Time::set_timeScale(1.0f);
        GameState::Statics().profile = m_Profile.Get();
        DialogsFixture::TearDown();
    }
    // The offer as its scene holds it, woken and started.
    void Build()
    {
        Ref<GameObject> object = New<GameObject>("Continue"_s);
        // Inactive while it is wired, so the panel doesn't wake with empty fields.
        object->SetActive(false);
        offer = object->AddComponent<RealtimeTimerPanel>();
        offer->panelRoot = New<GameObject>("Elements"_s);
        offer->panelRoot->get_transform()->set_parent(object->get_transform());
        // The elements start hidden under the offer's own object, which stays active: the panel
        // can go on updating whether or not they show.
        offer->panelRoot->SetActive(false);
        offer->acceptButtonTexture = MakeTexture("Accept", Rect(380, kAcceptY, 200, 60));
        offer->declineButtonTexture = MakeTexture("Decline", Rect(380, kDeclineY, 200, 60));
        Ref<GameObject> gauge = MakeTexture("Gauge", Rect(100, 500, 400, 20))->get_gameObject();
        // Records "range" when the gauge is set up and "value" for each redraw, which lets the
        // tests count updates and read the last level.
        offer->countdownGauge = gauge->AddComponent<RecordingGauge>();
        offer->priceText = MakeText("Price");
        offer->balanceText = MakeText("Balance");
        offer->battleObject = New<GameObject>("Battle"_s);
        offer->battleObject->AddComponent<RecordingController>();
        object->SetActive(true);
        Frame(kFrame, {}); // Start finds the controller and the player
        // Stopped after the start-up frame. From here a countdown on scaled time would stand
        // still, so each test also shows that real time is used.
        KeltoEngine::Time::set_timeScale(0.0f); // the battle is paused under the offer
        TakeCalls();
    }
    // One frame: real time moves on, then the offer's update with touches.
    void Step(std::vector<FingerEvent> events = {})
    {
        // The clock has to move before the update, or the offer would count this frame's time one
        // step late and the frame counts below would shift.
        Time().RunFrames(1, kFrame);
        if (events.empty())
            NextFrame();
        else
            TouchFrame(events);
        // Updated by hand, once per step, so one step stands for exactly one redraw of the gauge.
        offer->Update();
    }
    void Release(const char* key)
    {
        // Press and release take a frame each, because the offer acts on the release, which can be
        // seen in the second frame alone.
        Key(key, true);
        Frame(kFrame, {offer->get_gameObject()});
        Key(key, false);
        Frame(kFrame, {offer->get_gameObject()});
    }
    static float LastValue(const std::vector<std::string>& calls)
    {
        // Searched from the back for the newest value. The 6 skips "value " up to the number.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind("value ", 0) == 0)
                return std::strtof(it->c_str() + 6, nullptr);
        // With no value recorded the result is huge, so the check for a level below zero fails
        // instead of passing by accident.
        return 1e9f;
    }

    Ref<PricedProfile> profile;
    Ref<RealtimeTimerPanel> offer;

private:
    Handle<Game::PlayerProfile> m_Profile;
};

TEST_F(ContinueOfferTest, ThePriceAndBalanceArePlainIntegersAndAnEqualBalanceAffordsIt)
{
    Build();
    profile->price = 12345;
    // Long enough that grouping or a currency sign would show in the text.
    profile->currency = 1234567;
    offer->Show(true, 5.0f);
    EXPECT_EQ(offer->priceText->get_text()->ToUtf8(), "12345");
    EXPECT_EQ(offer->balanceText->get_text()->ToUtf8(), "1234567");
    EXPECT_TRUE(offer->panelRoot->get_activeSelf());
    // Showing sets the range alone. The first value comes with a later update.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"range 5.00 of 5.00"}) << "the gauge starts full";

    // The price is 500, so 499 and 501 sit on either side of the limit: having exactly the price
    // is enough. The offer isn't shown again in between, so CanAfford has to read the profile at
    // each call.
    const struct
    {
        int32_t balance;
        bool affords;
    } cases[] = {{500, true}, {499, false}, {501, true}, {-10, false}};
    profile->price = 500;
    for (const auto& c : cases)
    {
        profile->currency = c.balance;
        EXPECT_EQ(offer->CanAfford(), c.affords) << c.balance;
    }
    offer->Show(false, 0.0f);
    EXPECT_FALSE(offer->panelRoot->get_activeSelf());
    EXPECT_FALSE(offer->counting);
}

TEST_F(ContinueOfferTest, TheGaugeRunsDownInRealTimeAndInputEndsWithTheCountdown)
{
    Build();
    // A step is 0.02 seconds. After four steps 0.01 is left, and the fifth takes it to -0.01,
    // hence the 5 frames and the small negative level expected below.
    offer->Show(true, 0.09f);
    offer->Update(); // the frame that shows it: no real time yet
    EXPECT_TRUE(offer->counting) << "a countdown that has not started has not ended";
    int frames = 0;
    // The limit keeps a countdown that doesn't end from hanging the test.
    while (offer->counting && frames < 100)
    {
        Step();
        ++frames;
    }
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(frames, 5);
    const float last = LastValue(calls);
    EXPECT_LT(last, 0.0f) << "the last update draws the gauge below zero";
    EXPECT_GT(last, -kFrame) << "by less than one frame";
    // Six lines: the range and five values. The update before any time had passed must not have
    // recorded one.
    EXPECT_EQ(int(calls.size()), frames + 1) << "one value per frame after the range";

    // Still shown, but taps and keys do nothing.
    EXPECT_TRUE(offer->panelRoot->get_activeSelf());
    // A full tap in the middle of accept. The empty list after it also shows that the gauge is no
    // longer redrawn.
    Step({{0, kBegan, kOfferX, kAcceptY + 30}});
    Step({{0, kEnded, kOfferX, kAcceptY + 30}});
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
}

TEST_F(ContinueOfferTest, AnAcceptTappedInTheCountdownsLastFrameCounts)
{
    Build();
    // Two steps use 0.04 of the 0.05 seconds, so the press and the hold still fall within the
    // countdown and the release is the step that crosses the end.
    offer->Show(true, 0.05f);
    Step({{0, kBegan, kOfferX, kAcceptY + 30}});
    Step({{0, 2, kOfferX, kAcceptY + 30}});
    ASSERT_TRUE(offer->counting);
    TakeCalls();
    Step({{0, kEnded, kOfferX, kAcceptY + 30}}); // real time passes the end here
    // The order matters: the answer reaches the controller before the last gauge value, 0.05 -
    // 0.06 = -0.010. Ending the countdown before looking at input would lose this tap.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 0", "continue 1", "value -0.010"}));
    EXPECT_FALSE(offer->counting);
}

TEST_F(ContinueOfferTest, DeclineHidesTheOfferAndEndsTheBattleFromThePanel)
{
    SetPlatform(0); // an editor platform: key releases count
    // The navigator must exist before the offer is shown, as the offer enters its buttons there.
    Ref<Game::GridNavigator> navigator = UseNavigator();
    Build();
    // Long enough that the few key frames below can't run it out, so the end comes from declining.
    offer->Show(true, 30.0f);
    EXPECT_EQ(navigator->GetRow(), 0) << "accept starts highlighted";
    Release("right");
    EXPECT_EQ(navigator->GetRow(), 1);
    // Drops what moving the highlight recorded, leaving the calls of the decline itself.
    TakeCalls();
    // Releasing this key presses the highlighted button, now decline.
    Release("x");
    std::vector<std::string> calls = TakeCalls();
    // The gauge redraws on every frame, so its lines are taken out before the exact order of the
    // rest is compared.
    calls.erase(std::remove_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("value", 0) == 0; }),
                calls.end());
    // The defeat is reported first, then the pause is lifted, and the battle is finished last.
    EXPECT_EQ(calls, (std::vector<std::string>{"defeat", "set paused 0", "finish battle 1"}));
    EXPECT_FALSE(offer->panelRoot->get_activeSelf());
    EXPECT_FALSE(offer->counting);
    // A hidden offer must take its buttons out of the navigator, or keys would still reach them.
    EXPECT_EQ(navigator->entries->Count(), 0);
    EXPECT_FALSE(Log().Contains("Exception"));
}
} // namespace
} // namespace DialogsTest
