// The link prompt on real touches over the in-process analytics fake: each
// answer recorded and saved, the reward only before its deadline and with
// it on, the link opened on acceptance, the analytics events, input ignored
// once answered, and the two owners hidden and shown again.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/LinkPrompt.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Classes/Plugins/PluginServices.h"
#include "Platform/Services/AnalyticsService.h"

#include <string>
#include <vector>

namespace DialogsTest
{
namespace
{
using Game::GameState;
using Game::LinkPrompt;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;

// The two taps land in the middle of their buttons: x 375 halves the decline rect from 300 to 450,
// x 575 the accept rect from 500 to 650, and y 230 both rects from 200 to 260.
constexpr float kDeclineX = 375, kAcceptX = 575, kButtonY = 230;
constexpr const char* kAddress = "https://example.com/link";

class LinkPromptTest : public DialogsFixture
{
protected:
    // The prompt reads and writes process-wide game state, so the touched statics are set aside
    // here and put back in TearDown. Each test then starts with an open reward, analytics on and
    // no answer recorded.
    void SetUp() override
    {
        DialogsFixture::SetUp();
        Plugins::ConfigurePluginServices(Plugins::PluginConfig());
        GameState::StaticFields& state = GameState::Statics();
        m_Urls = Handle<Array<System::String>>(state.linkUrls.Get());
        m_Gate = Handle<Array<int32_t>>(state.dateGateA.Get());
        m_Profile = Handle<Game::PlayerProfile>(state.profile.Get());
        m_Used = state.linkOfferUsed;
        m_Blocked = state.linkRewardBlocked;
        m_Analytics = state.analyticsEnabled;
        // The expected address sits only in the fourth slot; opening another entry would show up
        // as "a", "b" or "c" in the opened links.
        state.linkUrls = Array<System::String>::New({"a"_s, "b"_s, "c"_s, System::String::New(kAddress)});
        state.dateGateA = Array<int32_t>::New({2099, 1, 1}); // the reward's deadline ahead
        state.linkRewardBlocked = false;
        state.analyticsEnabled = true;
        state.linkOfferUsed = 0;
        // A fresh profile holding 100 makes the balance tell what happened: 100 means no reward,
        // 10100 one reward.
        state.profile = New<Game::PlayerProfile>();
        state.profile->currency = 100;
    }
    // Besides the statics, the save entries are removed, so an answer or balance stored by one
    // test can't be read by the next.
    void TearDown() override
    {
        GameState::StaticFields& state = GameState::Statics();
        state.linkUrls = m_Urls.Get();
        state.dateGateA = m_Gate.Get();
        state.profile = m_Profile.Get();
        state.linkOfferUsed = m_Used;
        state.linkRewardBlocked = m_Blocked;
        state.analyticsEnabled = m_Analytics;
        Game::SaveStore::Remove("linkOfferUsed"_s);
        Game::SaveStore::Remove("linkOfferCountdown"_s);
        Game::SaveStore::Remove("currency"_s);
        DialogsFixture::TearDown();
        Plugins::ResetPluginServices();
    }
    // The prompt as its scene holds it (woken, started), opened by an owner
    // of the mode and shown.
    void Build(int32_t mode)
    {
        Ref<GameObject> root = New<GameObject>("Prompt"_s);
        // The object stays inactive while its textures are assigned, so the prompt wakes with them
        // already in place.
        root->SetActive(false);
        prompt = root->AddComponent<LinkPrompt>();
        prompt->buttonTextures[0] = MakeTexture("Decline", Rect(300, 200, 150, 60));
        prompt->buttonTextures[1] = MakeTexture("Accept", Rect(500, 200, 150, 60));
        prompt->rewardBadge = MakeTexture("Badge", Rect(700, 200, 40, 40));
        prompt->rewardBadgeImage = New<KeltoEngine::Texture2D>(2, 2);
        root->SetActive(true);
        Frame(kFrame, {});
        owner = New<GameObject>("Owner"_s);
        // The mode must match the owner's component: mode 1 goes with a result screen that has a
        // prompt pending, mode 0 with the link menu.
        if (mode == 1)
            owner->AddComponent<RecordingResultScreen>()->promptPanelPending = true;
        else
            owner->AddComponent<RecordingLinkMenu>();
        prompt->Open(owner, mode);
        prompt->Show(true);
    }
    // Press and release are separate frames, each followed by a hand-made Update. No further frame
    // runs here, so whatever an acceptance leaves for the next frame stays pending until the test
    // calls Frame.
    void Tap(float x)
    {
        TouchFrame({{0, kBegan, x, kButtonY}});
        prompt->Update();
        TouchFrame({{0, kEnded, x, kButtonY}});
        prompt->Update();
    }
    static std::vector<std::string> Events() { return Plugins::GetAnalyticsService().GetLines(); }

    Ref<LinkPrompt> prompt;
    Ref<GameObject> owner;

private:
    Handle<Array<System::String>> m_Urls;
    Handle<Array<int32_t>> m_Gate;
    Handle<Game::PlayerProfile> m_Profile;
    int32_t m_Used = 0;
    bool m_Blocked = false, m_Analytics = false;
};

// Everything is checked right after the tap without a Frame call, which is what proves that a
// decline finishes at once, unlike an acceptance.
TEST_F(LinkPromptTest, ADeclineRecordsTheAnswerAndClosesInTheSameFrame)
{
    Build(1);
    // Taking the recorded calls also empties the list, so the check after the tap sees only what
    // the decline caused.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"result screen 0 1"}) << "the screen hidden, its banner kept";
    Tap(kDeclineX);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"result sound 0", "result screen 1 1"}));
    EXPECT_FALSE(owner->GetComponent<Game::ResultScreen>()->promptPanelPending);
    EXPECT_FALSE(prompt->get_gameObject()->get_activeSelf());
    EXPECT_EQ(GameState::Statics().linkOfferUsed, 1);
    // The answer is checked in memory and in the save store, since it has to outlast the session.
    EXPECT_EQ(Game::SaveStore::GetInt("linkOfferUsed"_s), 1);
    EXPECT_TRUE(SaveFileWritten());
    EXPECT_EQ(GameState::Statics().profile->currency, 100) << "nothing granted";
    EXPECT_EQ(OpenedUrls(), std::vector<std::string>{});
    const std::vector<std::string> events = Events();
    ASSERT_EQ(events.size(), 1u) << "only the answer event";
    EXPECT_NE(events[0].find("\"LinkPromptAnswer\""), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("\"answer\":\"declined\""), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("\"timed\":false"), std::string::npos) << events[0];
}

TEST_F(LinkPromptTest, AnAcceptanceOpensTheLinkAndCreditsOnlyWhileTheRewardIsOpen)
{
    // The two conditions for the reward are varied one at a time: a passed deadline or the block
    // alone is enough to withhold the 10000, while the link opens in all three cases.
    const struct
    {
        const char* what;
        int32_t deadlineYear;
        bool blocked;
        int32_t credited;
    } cases[] = {
        {"before the deadline", 2099, false, 10000},
        {"after the deadline", 2013, false, 0},
        {"reward off", 2099, true, 0},
    };
    for (const auto& c : cases)
    {
        GameState::StaticFields& state = GameState::Statics();
        // Deadline and block are set before Build, because the badge that Build leaves on the
        // prompt is already compared with them.
        state.dateGateA = Array<int32_t>::New({c.deadlineYear, 1, 1});
        state.linkRewardBlocked = c.blocked;
        // Balance and opened links start over for each case; the analytics lines are left to add
        // up for the count after the loop.
        state.profile->currency = 100;
        OpenedUrls().clear();
        Build(0);
        EXPECT_EQ(prompt->rewardBadge->get_texture().Get() == prompt->rewardBadgeImage.Get(), c.credited > 0)
            << c.what << ": the badge shows the reward image";
        // Drops the call made when the prompt hid its owner, leaving only the reactions to the
        // tap.
        TakeCalls();
        Tap(kAcceptX);
        EXPECT_EQ(OpenedUrls(), std::vector<std::string>{kAddress}) << c.what;
        EXPECT_EQ(state.profile->currency, 100 + c.credited) << c.what;
        EXPECT_EQ(state.linkOfferUsed, 1) << c.what;
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << c.what << ": the owner waits a frame";
        // The link, the reward and the record are immediate, but the owner's sound and return come
        // with this next frame.
        Frame(kFrame, {});
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"link menu sound 0", "link menu show 1"})) << c.what;
        EXPECT_FALSE(prompt->get_gameObject()->get_activeSelf()) << c.what;
    }
    const std::vector<std::string> events = Events();
    // Three cases with two events each give six; within a case the answer comes before the link,
    // so the first two lines belong to the first case.
    ASSERT_EQ(events.size(), 6u) << "the answer and the link, each time";
    EXPECT_NE(events[0].find("\"answer\":\"accepted\""), std::string::npos) << events[0];
    EXPECT_NE(events[1].find("\"LinkPromptLink\""), std::string::npos) << events[1];
    EXPECT_NE(events[1].find(kAddress), std::string::npos) << events[1];
    EXPECT_EQ(Log().Count("LinkPrompt: opening https://example.com/link"), 3);
}

// Goes through both stretches in which a tap must do nothing: while the acceptance is still
// pending, and after it has finished and the prompt is merely shown again. A second reward would
// make the balance 20100.
TEST_F(LinkPromptTest, InputIsIgnoredFromTheAnswerUntilTheNextOpen)
{
    Build(0);
    Tap(kAcceptX);
    Tap(kAcceptX); // the same frame's answer is under way
    Frame(kFrame, {});
    // Show alone must not make the prompt answerable again; only Open does that.
    prompt->Show(true);
    Tap(kAcceptX);
    Tap(kDeclineX);
    Frame(kFrame, {});
    EXPECT_EQ(GameState::Statics().profile->currency, 10100) << "credited once";
    EXPECT_EQ(OpenedUrls().size(), 1u);
    EXPECT_EQ(Events().size(), 2u);

    prompt->Open(owner, 0);
    EXPECT_FALSE(prompt->busy);
    Tap(kDeclineX);
    // The first acceptance logged two events and this decline adds one, which gives three.
    EXPECT_EQ(Events().size(), 3u) << "answered again after Open";
}

TEST_F(LinkPromptTest, AKeyAndATapInOneFrameAnswerOnce)
{
    SetPlatform(0); // an editor platform: key releases count
    UseNavigator();
    Build(0);
    TouchFrame({{0, kBegan, kAcceptX, kButtonY}});
    prompt->Update(); // the highlight follows the finger to accept
    // Asserted before the key goes down, so that key and finger are both aimed at accept when they
    // are released together.
    ASSERT_EQ(prompt->navigator->GetRow(), 1);
    Key("x", true);
    Frame(kFrame, {});
    // Both releases fall before the same frame, so the prompt finds two answers waiting and has to
    // take just one.
    TouchFrame({{0, kEnded, kAcceptX, kButtonY}});
    Key("x", false);
    Frame(kFrame, {prompt->get_gameObject()});
    Frame(kFrame, {});
    EXPECT_EQ(GameState::Statics().profile->currency, 10100) << "credited once";
    EXPECT_EQ(OpenedUrls().size(), 1u);
}

// The switch silences the events and the log line about the opened link, but must not hold back
// the link, the reward or the owner's return.
TEST_F(LinkPromptTest, WithAnalyticsOffNothingIsLoggedButTheLinkStillOpens)
{
    GameState::Statics().analyticsEnabled = false;
    Build(1);
    Tap(kAcceptX);
    Frame(kFrame, {});
    EXPECT_EQ(Events(), std::vector<std::string>{});
    EXPECT_FALSE(Log().Contains("LinkPrompt: opening"));
    EXPECT_EQ(OpenedUrls(), std::vector<std::string>{kAddress});
    EXPECT_EQ(GameState::Statics().profile->currency, 10100);
    // The calls were not taken after Build, so the list runs from the hiding of the owner to its
    // return.
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"result screen 0 1", "result sound 0", "result screen 1 1"}));
}
} // namespace
} // namespace DialogsTest
