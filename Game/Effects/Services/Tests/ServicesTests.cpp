// The game's services in-process over the plugin kit's fakes: the start-up
// script's analytics (once per run) and its additive first level, its
// delayed call; the persistent object and the self-removers; the
// leaderboard manager against the leaderboard fake; the notice panel's
// lines, buttons and pending stack.
#include "Game/SceneUtilities/Ads/Tests/AdsTestFixture.h"

#include "Game/Core/GameSettings.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/Effects/Services/LinkButtons.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Effects/Services/NoticePanel.h"
#include "Game/Effects/Services/PersistentObject.h"
#include "Game/Effects/Services/StartupScript.h"
#include "Game/Plugins/LeaderboardCallbacks.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Core/Transform.h"

#include "Classes/Plugins/PluginServices.h"

#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Services/AnalyticsService.h"
#include "Platform/Services/GameService.h"

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

namespace AdsTest
{
namespace
{
using Game::GameCenterManager;
using Game::GameState;
using KeltoEngine::GameObject;
using ToolkitTest::FingerEvent;

// The level loads asked for, in order. It outlives a test, so SetUp and the start-up test clear
// it.
std::vector<std::string> s_Additive;

// Takes the place of the engine's level load, so no level is really loaded. A leading plus marks
// an additive load and "#" a null name.
System::Object* LoadLevelStandIn(System::String* name, int32_t, bool additive, bool)
{
    s_Additive.push_back((additive ? "+" : "") + (name ? name->ToUtf8() : std::string("#")));
    return nullptr;
}

// Counts the start-up delay's calls.
class CountingTarget : public Game::StartupTarget
{
    KELTO_MANAGED_CLASS(CountingTarget, Game::StartupTarget)

public:
    KELTO_FIELD(public, int32_t, calls);
    KELTO_FIELD(public, bool, lastFlag);
    void OnStartupDelay(bool flag) override
    {
        // Counting, rather than setting a flag, lets a test tell one call from a repeated one.
        ++calls;
        lastFlag = flag;
    }
};

// Gives each test the same start: analytics on, no session started, no instance held by a static
// and the non-tablet layout. The two analytics flags are put back afterwards.
class ServicesTest : public AdsFixture
{
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        AddInternalCall("KeltoEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
                        &LoadLevelStandIn);
        s_Additive.clear();
        GameState::StaticFields& s = GameState::Statics();
        // Saved before the lines below overwrite them, so that TearDown can restore what was
        // there.
        m_Analytics = s.analyticsEnabled;
        m_SessionStarted = s.analyticsSessionStarted;
        s.analyticsEnabled = true;
        s.analyticsSessionStarted = false;
        // Statics outlive a test. An instance left from an earlier one would make this test's
        // first object look like a duplicate and be removed.
        GameCenterManager::Statics().instance = nullptr;
        Game::PersistentObject::Statics().instance = nullptr;
        // Assigning a new struct resets the callback fields together, whatever an earlier test
        // left in them.
        Game::LeaderboardCallbacks::Statics() = Game::LeaderboardCallbacks::StaticFields();
        // With the tablet flag off, the first level's name gets no suffix, which the start-up test
        // relies on.
        Game::ScreenScale::Statics().layoutDetected = true;
        Game::ScreenScale::Statics().isTablet = false;
        Plugins::PluginConfig config;
        // StoredScore looks for this same id, so the two have to change together.
        config.leaderboard.localPlayer.id = "G:1";
        config.leaderboard.localPlayer.alias = "Me";
        Configure(config);
    }
    void TearDown() override
    {
        GameState::StaticFields& s = GameState::Statics();
        s.analyticsEnabled = m_Analytics;
        s.analyticsSessionStarted = m_SessionStarted;
        GameCenterManager::Statics().instance = nullptr;
        Game::PersistentObject::Statics().instance = nullptr;
        AdsFixture::TearDown();
    }

    static void WaitForTheService()
    {
        // A fatal assertion returns from this helper alone; the calling test carries on after it.
        ASSERT_TRUE(Plugins::GetLeaderboardService().WaitUntilIdle(30.0)) << "the service did not finish in 30 s";
    }
    // The service's work and its messages delivered.
    void Settle()
    {
        // The wait comes first, so that messages produced by the work are there to deliver.
        WaitForTheService();
        Deliver();
    }
    // The local player's best score on the leaderboard, or "none".
    static std::string StoredScore(const std::string& leaderboard)
    {
        // Stays "none" when the result holds no score of the local player.
        std::string found = "none";
        Services::GameLeaderboardQuery query;
        query.leaderboardId = leaderboard;
        // The callback writes found by reference, so the wait below has to end before found is
        // returned.
        Plugins::GetLeaderboardService().LoadScores(query, [&](const Services::GameLeaderboardResult& result,
                                                              const std::string&) {
            // The result may list other players too, so the id picks out the local one.
            for (const Services::GameScore& score : result.scores)
                if (score.playerId == "G:1")
                    found = std::to_string(score.value);
        });
        EXPECT_TRUE(Plugins::GetLeaderboardService().WaitUntilIdle(30.0));
        return found;
    }

private:
    bool m_Analytics = true, m_SessionStarted = false;
};

// ---- the start-up script ----

TEST_F(ServicesTest, TheStartUpOpensTheAnalyticsSessionOncePerRunAndAlwaysAddsTheFirstLevel)
{
    // Built from the same system values the script reads, so the expected text fits whatever
    // machine runs the test.
    const std::string device = KeltoEngine::SystemInfo::get_deviceModel()->ToUtf8() + " / " +
                               KeltoEngine::SystemInfo::get_operatingSystem()->ToUtf8();
    // The expected log in call order. It is compared as a whole, so an extra, absent or reordered
    // call fails.
    const std::vector<std::string> session = {
        R"({"call":"startSession","key":"KELTO-ANALYTICS-KEY","crashReporting":false})",
        R"({"call":"logEvent","event":"GameStart","parameters":{"device":")" + device + R"("},"timed":false})",
        R"({"call":"sessionReportsOnClose","value":true})", R"({"call":"sessionReportsOnPause","value":true})"};
    struct Case
    {
        const char* what;
        bool analytics, startedBefore;
        std::vector<std::string> lines;
        bool sessionStarted;
    };
    // With analytics off the started flag has to stay false, so a start later in the run could
    // still open the session.
    const Case cases[] = {
        {"a first run", true, false, session, true},
        {"analytics off: the level only", false, false, {}, false},
        {"a second start in one run: the level only", true, true, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The complete analytics log is compared below, so each case begins with a new
        // configuration.
        Configure(Plugins::PluginConfig());
        s_Additive.clear();
        GameState::Statics().analyticsEnabled = c.analytics;
        GameState::Statics().analyticsSessionStarted = c.startedBefore;
        Ref<GameObject> holder = New<GameObject>("Startup"_s);
        holder->AddComponent<Game::StartupScript>();
        Step();
        EXPECT_EQ(Plugins::GetAnalyticsService().GetLines(), c.lines);
        EXPECT_EQ(GameState::Statics().analyticsSessionStarted, c.sessionStarted);
        // Expected in all three cases: the level does not depend on the analytics flags.
        EXPECT_EQ(s_Additive, std::vector<std::string>{"+StartUp"});
        // Removed at once, so this script does not run on into the next case.
        KeltoEngine::Object::DestroyImmediate(holder);
    }
    // The tablet layout adds its variant's suffix.
    s_Additive.clear();
    Game::ScreenScale::Statics().isTablet = true;
    Ref<GameObject> holder = New<GameObject>("Startup"_s);
    holder->AddComponent<Game::StartupScript>();
    Step();
    ASSERT_EQ(s_Additive.size(), 1u);
    // The name has to differ from the plain one and still begin with it; the suffix itself is left
    // open.
    EXPECT_NE(s_Additive[0], "+StartUp");
    EXPECT_EQ(s_Additive[0].rfind("+StartUp", 0), 0u) << s_Additive[0];
}

TEST_F(ServicesTest, TheStartUpCallsItsTargetOnceWhenTheDelayRunsOut)
{
    struct Case
    {
        const char* what;
        float delay;
        std::vector<float> frames; // the frames' lengths after the start's frame
        int calledAtUpdate;        // 1-based; 0 never
    };
    // In the first case 0.5 less three frames of 0.2 is -0.1, so the third update calls. In the
    // second, 0.25 less 0.3 is already below zero.
    const Case cases[] = {
        {"frames of 0.2 s: the third update", 0.5f, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, 3},
        {"a first frame as long as the delay", 0.25f, {0.3f, 0.2f}, 1},
        {"a delay of 0 never calls", 0.0f, {0.5f, 0.5f}, 0},
        {"a negative delay never calls", -1.0f, {0.5f, 0.5f}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<GameObject> holder = New<GameObject>("Startup"_s);
        Ref<Game::StartupScript> script = holder->AddComponent<Game::StartupScript>();
        EXPECT_EQ(script->delay, 0.5f);
        // Replaces the constructor's 0.5 before the first frame, so the countdown runs from the
        // case's own value.
        script->delay = c.delay;
        Ref<CountingTarget> target = New<GameObject>("Target"_s)->AddComponent<CountingTarget>();
        script->target = target;
        // A frame of length zero lets the script start without taking anything off its delay.
        Frame(0.0f, {});
        int calledAt = 0;
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            Frame(c.frames[i], {holder});
            // The first match is kept. The loop index counts from 0 and the expected update from
            // 1, hence the added one.
            if (target->calls == 1 && calledAt == 0)
                calledAt = int(i) + 1;
        }
        EXPECT_EQ(calledAt, c.calledAtUpdate);
        // Frames go on after the call in the first two cases, so a repeated call would show here
        // as a higher count.
        EXPECT_EQ(target->calls, c.calledAtUpdate ? 1 : 0) << "once at most";
        EXPECT_FALSE(target->lastFlag);
    }
    // A target destroyed before the delay ends: nothing is called.
    Ref<GameObject> holder = New<GameObject>("Startup"_s);
    Ref<Game::StartupScript> script = holder->AddComponent<Game::StartupScript>();
    Ref<CountingTarget> target = New<GameObject>("Target"_s)->AddComponent<CountingTarget>();
    script->target = target;
    Frame(0.0f, {});
    // Destroyed at once, so the script's reference already tests false when the delay ends.
    KeltoEngine::Object::DestroyImmediate(target->get_gameObject());
    // Two frames of 0.3 s take the default delay from 0.5 to 0.2 and then to -0.1.
    Frame(0.3f, {holder});
    Frame(0.3f, {holder});
    EXPECT_LE(script->delay, 0.0f) << "the delay ran out without a target to call";
}

// ---- persistent objects and self-removers ----

TEST_F(ServicesTest, TheFirstPersistentObjectSurvivesAndEveryLaterOneIsRemoved)
{
    // Both objects get the component before a frame runs, so both start in the same frame and the
    // one added first claims the instance.
    Ref<GameObject> first = New<GameObject>("First"_s);
    Ref<GameObject> second = New<GameObject>("Second"_s);
    first->AddComponent<Game::PersistentObject>();
    second->AddComponent<Game::PersistentObject>();
    Step();
    // A reference to a destroyed object tests false, which is how these checks see a removal.
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "removed at the end of its first frame";
    Ref<GameObject> later = New<GameObject>("Later"_s);
    later->AddComponent<Game::PersistentObject>();
    Step();
    EXPECT_FALSE(later);
    EXPECT_TRUE(first);
    // Once the first is gone, the next one takes its place.
    KeltoEngine::Object::DestroyImmediate(first);
    Ref<GameObject> next = New<GameObject>("Next"_s);
    next->AddComponent<Game::PersistentObject>();
    // The static still refers to the destroyed first object here; the new one can claim it because
    // that reference tests false.
    Step();
    EXPECT_TRUE(next);
    EXPECT_TRUE(Game::PersistentObject::Statics().instance->get_gameObject() == next);
}

TEST_F(ServicesTest, EachSelfRemoverRemovesItsWholeObjectAsItStarts)
{
    // The class is a template argument of AddComponent, so each remover needs its own small
    // function.
    const std::vector<std::function<void(const Ref<GameObject>&)>> adders = {
        [](const Ref<GameObject>& o) { o->AddComponent<Game::SelfRemoverA>(); },
        [](const Ref<GameObject>& o) { o->AddComponent<Game::SelfRemoverB>(); },
        [](const Ref<GameObject>& o) { o->AddComponent<Game::SelfRemoverC>(); },
        [](const Ref<GameObject>& o) { o->AddComponent<Game::SelfRemoverD>(); },
        [](const Ref<GameObject>& o) { o->AddComponent<Game::SelfRemoverE>(); },
        [](const Ref<GameObject>& o) { o->AddComponent<Game::SelfRemoverF>(); },
        [](const Ref<GameObject>& o) { o->AddComponent<Game::SelfRemoverG>(); },
    };
    for (size_t i = 0; i < adders.size(); ++i)
    {
        // Index 0 gives A and index 6 gives G, so a failure names the class concerned.
        SCOPED_TRACE("self-remover " + std::string(1, char('A' + i)));
        // The collider and the child show that the whole object goes, not just the remover
        // component.
        Ref<GameObject> object = NewObject("Removed", KeltoEngine::Vector3(0, 0, 0), {"BoxCollider"});
        Ref<GameObject> child = New<GameObject>("Child"_s);
        child->get_transform()->set_parent(object->get_transform());
        adders[i](object);
        EXPECT_TRUE(object) << "still there until its start";
        Step();
        EXPECT_FALSE(object);
        EXPECT_FALSE(child) << "with its children";
    }
}

// ---- the leaderboard manager ----

TEST_F(ServicesTest, TheFirstManagerIsKeptUnderItsClassNameAndALaterOneRemoved)
{
    // The object begins as "Services", so the name checked at the end shows that the manager
    // renamed it.
    Ref<GameObject> first = New<GameObject>("Services"_s);
    Ref<GameCenterManager> manager = first->AddComponent<GameCenterManager>();
    Step();
    Ref<GameObject> second = New<GameObject>("More Services"_s);
    second->AddComponent<GameCenterManager>();
    Step();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(first->get_name()->ToUtf8(), "GameCenterManager");
    // The static still holds the first manager after the second has started and gone.
    EXPECT_TRUE(GameCenterManager::Statics().instance == manager);
}

TEST_F(ServicesTest, ReportsGoOutOnlyOnceThePlayerIsSignedIn)
{
    Ref<GameCenterManager> manager = New<GameObject>("Services"_s)->AddComponent<GameCenterManager>();
    // Held before the first step, because Start sends the sign-in request. Otherwise the answer
    // could arrive before the reports below are made.
    Plugins::GetLeaderboardService().SetHeld(true);
    Step(); // Start asks the service to sign the player in; its answer waits
    EXPECT_FALSE(manager->IsPlayerAuthenticated());
    manager->ReportScore(1234, "board"_s);
    manager->ReportAchievement("medal"_s);
    // Once released and settled, a report that had gone out early would be stored by now, so
    // "none" shows that it was dropped and not just late.
    Plugins::GetLeaderboardService().SetHeld(false);
    Settle();
    EXPECT_EQ(StoredScore("board"), "none") << "dropped before the sign-in";
    ASSERT_TRUE(manager->IsPlayerAuthenticated());
    EXPECT_TRUE(manager->playerDataRequested) << "the signed-in event asked for the photo and friends";

    manager->ReportScore(1234, "board"_s);
    // A negative score checks the widening: zero-extended from 32 bits, -1 would come back as
    // 4294967295.
    manager->ReportScore(-1, "other"_s);
    Settle();
    EXPECT_EQ(StoredScore("board"), "1234");
    EXPECT_EQ(StoredScore("other"), "-1") << "sign-extended to 64 bits";

    // Banners are asked for once; a second signed-in event requests nothing.
    manager->ShowCompletionBanners();
    manager->ShowCompletionBanners();
    EXPECT_EQ(Plugins::GetLeaderboardViewCount(3), 1);
    // Taken after the banner requests, so the comparison measures the repeated signed-in event
    // alone.
    const int calls = Plugins::GetPluginCallCount();
    manager->OnPlayerAuthenticated();
    EXPECT_EQ(Plugins::GetPluginCallCount(), calls);
}

TEST_F(ServicesTest, ResultListsSetTheirFlagsOnlyWhenTheyHoldEntries)
{
    Ref<GameCenterManager> manager = New<GameObject>("Services"_s)->AddComponent<GameCenterManager>();
    Step();
    Settle(); // signed in; the player has no friends
    EXPECT_TRUE(manager->playerDataRequested);
    EXPECT_FALSE(manager->hasFriends);
    // The handlers are called directly here, so list contents can be chosen without going through
    // the service.
    manager->OnFriendsLoaded(New<Game::LeaderboardList>());
    ASSERT_TRUE(manager->friends) << "an empty list is kept";
    EXPECT_FALSE(manager->hasFriends);
    Ref<Game::LeaderboardList> two = New<Game::LeaderboardList>();
    two->Add("a"_s);
    two->Add("b"_s);
    // One list serves three handlers; the flags depend on it holding entries, not on what the
    // entries are.
    manager->OnPlayerScoresLoaded(two);
    manager->OnAchievementMetadataLoaded(two);
    manager->OnFriendsLoaded(two);
    EXPECT_TRUE(manager->hasFirstResults && manager->hasSecondResults && manager->hasFriends);
    // A null result replaces the earlier list and takes the flag back to false, so a flag follows
    // the latest result.
    manager->OnPlayerScoresLoaded(nullptr);
    EXPECT_FALSE(manager->firstResults);
    EXPECT_FALSE(manager->hasFirstResults);
}

TEST_F(ServicesTest, ADisabledServiceNeitherSignsInNorRetrievesScores)
{
    Ref<GameObject> holder = New<GameObject>("Services"_s);
    // Kept inactive while serviceEnabled is cleared; on an active object the start could run with
    // the service still enabled.
    holder->SetActive(false);
    Ref<GameCenterManager> manager = holder->AddComponent<GameCenterManager>();
    manager->serviceEnabled = false;
    holder->SetActive(true);
    Step();
    Settle();
    EXPECT_FALSE(manager->Initialise());
    EXPECT_FALSE(manager->IsPlayerAuthenticated());
    // Counted after the start has settled, so a difference below can come only from
    // RetrieveScores.
    const int calls = Plugins::GetPluginCallCount();
    manager->RetrieveScores("board"_s);
    EXPECT_EQ(Plugins::GetPluginCallCount(), calls);
}

TEST_F(ServicesTest, NothingReachesTheServiceOffTheDevicePlatform)
{
    // Switched before the manager exists, so its start runs under this platform too.
    SetPlatform(7);
    Settle();
    // The baseline follows Settle, so calls still under way from the set-up are not put down to
    // the manager.
    const int calls = Plugins::GetPluginCallCount();
    Ref<GameCenterManager> manager = New<GameObject>("Services"_s)->AddComponent<GameCenterManager>();
    Step();
    manager->ReportScore(5, "board"_s);
    manager->ReportAchievement("medal"_s);
    manager->ShowCompletionBanners();
    manager->RetrieveScores("board"_s);
    EXPECT_FALSE(manager->IsPlayerAuthenticated());
    EXPECT_EQ(Plugins::GetPluginCallCount(), calls);
    // Put back by hand before the test ends.
    SetPlatform(8);
}

// ---- the link prompt ----

std::vector<std::string> s_Opened;
// Records the address instead of opening a page. A null is written as "(null)", so it can be told
// from an empty address.
void OpenUrlStandIn(System::String* url) { s_Opened.push_back(url ? url->ToUtf8() : "(null)"); }

// What the prompt tells its owner, in order.
class RecordingTitleMenu : public Game::TitleMenu
{
    KELTO_MANAGED_CLASS(RecordingTitleMenu, Game::TitleMenu)

public:
    // Static, so a test can read the record without a reference to the menu that Open creates.
    static std::vector<std::string>& Told()
    {
        static std::vector<std::string> s_Told;
        return s_Told;
    }
    // Both overrides write to one list, which makes the order of result and close checkable.
    void NotifyPanelResult(int32_t value) override { Told().push_back("result " + std::to_string(value)); }
    void SetPanelOpen(bool open) override { Told().push_back(open ? "open" : "closed"); }
};

// Adds what the link prompt needs to the services fixture: a save directory of its own, a known
// countdown, and the navigator and key input switched off unless a test asks for them.
class LinkButtonsTest : public ServicesTest
{
protected:
    static constexpr float kButtonY = 130;
    // The centre of a button. Open places each rectangle 75 to either side of it, so button 1 at
    // 375 spans 300 to 450; kButtonY is the middle of 100 to 160.
    static float ButtonX(int32_t i) { return 175.0f + 200.0f * float(i); }

    void SetUp() override
    {
        ServicesTest::SetUp();
        AddInternalCall("KeltoEngine.Application::OpenURL(System.String)", &OpenUrlStandIn);
        s_Opened.clear();
        RecordingTitleMenu::Told().clear();
        // The process id and this counter give each test its own directory, also when several test
        // processes run side by side.
        static std::atomic<int> s_Count{0};
        m_Home = ::testing::TempDir() + "kelto-link-buttons-" + std::to_string(getpid()) + "-" +
                 std::to_string(s_Count++);
        std::filesystem::create_directories(m_Home);
        // The path is set before the two classes are initialised again, so that they start afresh
        // under the new directory.
        SetPersistentDataPath(m_Home);
        Game::GameSettings::cctor();
        Game::SaveStore::cctor();
        GameState::StaticFields& s = GameState::Statics();
        // These fields are shared with other tests, so their values are saved before any is
        // changed.
        m_PromptsLeft = s.promptsLeft;
        m_Language = s.languageIndex;
        m_NavigatorEnabled = s.navigatorEnabled;
        m_KeyInputEnabled = s.keyInputEnabled;
        s.navigatorEnabled = s.keyInputEnabled = false;
        // High enough to tell the two outcomes apart: later leaves 2, a link leaves 0.
        s.promptsLeft = 3;
    }
    void TearDown() override
    {
        GameState::StaticFields& s = GameState::Statics();
        s.promptsLeft = m_PromptsLeft;
        s.languageIndex = m_Language;
        s.navigatorEnabled = m_NavigatorEnabled;
        s.keyInputEnabled = m_KeyInputEnabled;
        // Drops the navigator UseNavigator may have made, so the static does not carry it into the
        // next test.
        s.navigator = nullptr;
        std::error_code ignored;
        // This overload reports a failed removal through the code instead of throwing, so clean-up
        // cannot end the test.
        std::filesystem::remove_all(m_Home, ignored);
        ServicesTest::TearDown();
    }
    static void UseNavigator()
    {
        // Call this before Open, because the prompt is started there.
        GameState::Statics().navigatorEnabled = true;
        GameState::Statics().navigator = New<Game::GridNavigator>();
    }
    // A prompt over a title menu (or over an object without one), started.
    Ref<Game::LinkButtons> Open(bool withOwner = true)
    {
        Ref<GameObject> holder = New<GameObject>("Link Buttons"_s);
        // Kept inactive until the textures and the owner are in place, since the start needs them.
        holder->SetActive(false);
        Ref<Game::LinkButtons> prompt = holder->AddComponent<Game::LinkButtons>();
        for (int32_t i = 0; i < 3; ++i)
        {
            prompt->buttonTextures[i] =
                MakeTexture(("Link " + std::to_string(i)).c_str(), KeltoEngine::Rect(ButtonX(i) - 75, 100, 150, 60));
            // Made children of the panel, so the textures go when the panel's object is destroyed.
            prompt->buttonTextures[i]->get_transform()->set_parent(holder->get_transform());
        }
        Ref<GameObject> menu = New<GameObject>("Title"_s);
        if (withOwner)
            menu->AddComponent<RecordingTitleMenu>();
        // SetOwner returns true when it finds no title menu, hence the negation.
        EXPECT_EQ(prompt->SetOwner(menu), !withOwner);
        holder->SetActive(true);
        Step();
        return prompt;
    }
    void Touch(const Ref<Game::LinkButtons>& prompt, int32_t phase, int32_t button)
    {
        // One finger, id 0, at the button's centre. Update is called directly so that it sees this
        // touch before NextFrame moves on.
        TouchFrame({{0, phase, ButtonX(button), kButtonY}});
        prompt->Update();
        NextFrame();
    }
    void Tap(const Ref<Game::LinkButtons>& prompt, int32_t button)
    {
        // A tap takes two updates, finger down and finger up; the prompt acts on the second.
        Touch(prompt, 0, button);
        Touch(prompt, 3, button);
    }
    static std::vector<std::string> ChoicesLogged()
    {
        std::vector<std::string> choices;
        for (const std::string& line : Plugins::GetAnalyticsService().GetLines())
        {
            // The searched text is 10 characters long, so the value begins at at + 10 and runs to
            // the next quote. A line ending in "choice":"later"} gives later.
            const size_t at = line.find(R"("choice":")");
            // Other events are passed over, so the start-up's log lines would not count as
            // choices.
            if (line.find(R"("event":"LinkPrompt")") != std::string::npos && at != std::string::npos)
                choices.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
        }
        return choices;
    }

private:
    std::string m_Home;
    int32_t m_PromptsLeft = 3, m_Language = 2;
    bool m_NavigatorEnabled = false, m_KeyInputEnabled = false;
};

TEST_F(LinkButtonsTest, EachChoiceIsLoggedToldCountedAndClosesThePanel)
{
    struct Case
    {
        const char* what;
        int32_t button, countdownBefore, language;
        bool analytics;
        std::vector<std::string> told, opened, choices;
        int32_t countdownAfter;
    };
    // Later takes one off the countdown and stops at 0, while a link sets it to 0 at once.
    // Language 4 lies outside 0 to 3 and has no address, yet the choice is still logged, told and
    // counted.
    const Case cases[] = {
        {"later at 3", 0, 3, 2, true, {"result 1", "closed"}, {}, {"later"}, 2},
        {"later at 0 stays 0", 0, 0, 2, true, {"result 1", "closed"}, {}, {"later"}, 0},
        {"the language link in language 2", 1, 3, 2, true, {"result 0", "closed"}, {"https://kelto.example/ja/"},
         {"language link"}, 0},
        {"an edition without a page opens none", 1, 3, 4, true, {"result 0", "closed"}, {}, {"language link"}, 0},
        {"the fixed link, analytics off", 2, 2, 0, false, {"result 0", "closed"}, {"https://kelto.example/more/"},
         {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Configure(Plugins::PluginConfig());
        RecordingTitleMenu::Told().clear();
        s_Opened.clear();
        GameState::Statics().promptsLeft = c.countdownBefore;
        GameState::Statics().languageIndex = c.language;
        GameState::Statics().analyticsEnabled = c.analytics;
        // Each case opens a new prompt, because the previous one has removed itself.
        Ref<Game::LinkButtons> prompt = Open();
        // Taken before the tap, so the panel's removal can be checked after the prompt is gone.
        Ref<GameObject> panel = prompt->get_gameObject();
        Tap(prompt, c.button);
        EXPECT_EQ(RecordingTitleMenu::Told(), c.told);
        EXPECT_EQ(s_Opened, c.opened);
        EXPECT_EQ(ChoicesLogged(), c.choices);
        EXPECT_EQ(GameState::Statics().promptsLeft, c.countdownAfter);
        // Read through the save store as well, so a countdown changed in memory alone would fail.
        EXPECT_EQ(Game::SaveStore::GetInt("promptsLeft"_s), c.countdownAfter) << "section 14 stored";
        EXPECT_TRUE(panel) << "until the end of the frame";
        // Ends the frame, which is when the pending removal is carried out.
        Step();
        EXPECT_FALSE(panel);
    }
}

TEST_F(LinkButtonsTest, AHeldButtonMovesOnlyTheHighlightAndTheButtonLiftedOverActs)
{
    UseNavigator();
    Ref<Game::LinkButtons> prompt = Open();
    ASSERT_EQ(prompt->navigator->GetRow(), 1) << "the language link starts highlighted";
    // Down, then still held in the next update: two updates over button 2 that may move the row
    // and nothing else.
    Touch(prompt, 0, 2);
    Touch(prompt, 2, 2);
    EXPECT_EQ(prompt->navigator->GetRow(), 2);
    EXPECT_TRUE(RecordingTitleMenu::Told().empty()) << "no action while held";
    // A finger sliding from button 1 onto button 2 and lifting there.
    Touch(prompt, 3, 0 + 5); // lifted away from every button
    Touch(prompt, 0, 1);
    EXPECT_EQ(prompt->navigator->GetRow(), 1);
    // The finger moves on without lifting, so the touch that began on button 1 ends on button 2.
    Touch(prompt, 1, 2);
    Touch(prompt, 3, 2);
    // Only the fixed page was opened: the place of the lift decides, not the place where the touch
    // began.
    EXPECT_EQ(s_Opened, std::vector<std::string>{"https://kelto.example/more/"});
}

TEST_F(LinkButtonsTest, InTheEditorTheXKeyActsOnTheHighlightedRowAndTheArrowsMoveIt)
{
    // Set before Open, so the prompt starts under this platform and takes keys.
    SetPlatform(7);
    UseNavigator();
    Ref<Game::LinkButtons> prompt = Open();
    Ref<GameObject> panel = prompt->get_gameObject();
    // One frame with the key down and one with it up, so the next press counts as a new one.
    const auto press = [&](const char* key) {
        Key(key, true);
        Frame(kFrame, {panel});
        Key(key, false);
        Frame(kFrame, {panel});
    };
    // From row 1, down gives 2 and right wraps to 0; up then wraps back to 2 and left gives 1.
    // Down and right step forward, up and left step back.
    press("down");
    EXPECT_EQ(prompt->navigator->GetRow(), 2);
    press("right");
    EXPECT_EQ(prompt->navigator->GetRow(), 0) << "wrapping round";
    press("up");
    press("left");
    EXPECT_EQ(prompt->navigator->GetRow(), 1);
    // Row 1 is the language link, so the owner is told result 0, as for a tap on that button.
    press("x");
    EXPECT_EQ(RecordingTitleMenu::Told(), (std::vector<std::string>{"result 0", "closed"}));
    SetPlatform(8);
}

TEST_F(LinkButtonsTest, WithoutAnOwnerTheChoiceStillCountsAndCloses)
{
    // The title object carries no menu here, so SetOwner finds none and the prompt has nobody to
    // tell.
    Ref<Game::LinkButtons> prompt = Open(false);
    Ref<GameObject> panel = prompt->get_gameObject();
    Tap(prompt, 0);
    EXPECT_TRUE(RecordingTitleMenu::Told().empty());
    // Later still takes the countdown from 3 to 2.
    EXPECT_EQ(GameState::Statics().promptsLeft, 2);
    Step();
    EXPECT_FALSE(panel);
}

// ---- the notice panel ----

class NoticePanelTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        Ref<GameObject> holder = New<GameObject>("Notice"_s);
        // Inactive until the elements are assigned, because Start hides the panel and reaches
        // every one of them.
        holder->SetActive(false);
        m_Panel = holder->AddComponent<Game::NoticePanel>();
        // The rectangles begin at 100, 300 and 500 and are 150 wide, so their centres are 175, 375
        // and 575, the points Tap uses.
        for (int32_t i = 0; i < 3; ++i)
            m_Panel->buttonTextures[i] =
                MakeTexture(("Button " + std::to_string(i)).c_str(), KeltoEngine::Rect(100.0f + 200.0f * float(i), 100, 150, 60));
        m_Panel->backgroundElement = MakeTexture("Background", KeltoEngine::Rect(0, 0, 800, 400));
        m_Panel->line1Text = MakeText("Line 1");
        m_Panel->line2Text = MakeText("Line 2");
        m_Panel->line3Text = MakeText("Line 3");
        holder->SetActive(true);
        // Runs the start, which wraps the textures in touch buttons and hides the panel.
        Step();
    }
    Game::NoticePanel& Panel() { return *m_Panel; }
    // Every element of the panel is enabled (or, with false, none is).
    bool AllEnabled(bool enabled)
    {
        // Not a plain yes or no: a panel with some elements on and others off fails for true and
        // for false alike.
        bool all = m_Panel->backgroundElement->get_enabled() == enabled &&
                   m_Panel->line1Text->get_enabled() == enabled && m_Panel->line2Text->get_enabled() == enabled &&
                   m_Panel->line3Text->get_enabled() == enabled;
        for (int32_t i = 0; i < 3; ++i)
            all = all && m_Panel->buttonTextures[i]->get_enabled() == enabled;
        return all;
    }
    std::string Lines()
    {
        return m_Panel->line1Text->get_text()->ToUtf8() + "," + m_Panel->line2Text->get_text()->ToUtf8() + "," +
               m_Panel->line3Text->get_text()->ToUtf8();
    }
    // A tap on button i (touch 0 down, then up, over it).
    void Tap(int32_t i)
    {
        // Both updates are needed: the first sees the finger go down, the second sees it lift over
        // the same button.
        const float x = 175.0f + 200.0f * float(i), y = 130.0f;
        TouchFrame({{0, 0, x, y}});
        m_Panel->Update();
        NextFrame();
        TouchFrame({{0, 3, x, y}});
        m_Panel->Update();
        NextFrame();
    }

private:
    Ref<Game::NoticePanel> m_Panel;
};

TEST_F(NoticePanelTest, ShowFillsTheLinesFromTheFieldsAfterTheFirst)
{
    EXPECT_TRUE(AllEnabled(false)) << "hidden after its start";
    Panel().Show("K|A|B|C"_s);
    EXPECT_EQ(Lines(), "A,B,C");
    EXPECT_TRUE(AllEnabled(true));
    Panel().Show("K|D|E|F|G"_s);
    EXPECT_EQ(Lines(), "D,E,F") << "a fifth field is ignored";

    // Three fields: the lines present are set, then it raises; the panel's
    // visibility stays.
    Panel().SetVisible(false);
    // "K|X|Y" has indices 0 to 2. X and Y are set, then reading index 3 raises, so the third line
    // keeps F from the message before and SetVisible is not reached.
    EXPECT_FALSE(Raised([&] { Panel().Show("K|X|Y"_s); }).empty());
    EXPECT_EQ(Lines(), "X,Y,F");
    EXPECT_TRUE(AllEnabled(false));
}

TEST_F(NoticePanelTest, TheOuterButtonsHideThePanelAndTheMiddleOneDoesNothing)
{
    struct Case
    {
        int32_t button;
        bool hides;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}})
    {
        SCOPED_TRACE("button " + std::to_string(c.button));
        // Shown anew in each case, since the case before may have hidden the panel.
        Panel().Show("K|A|B|C"_s);
        Tap(c.button);
        // Hiding has to reach every element; for the middle button, all of them have to stay on.
        EXPECT_TRUE(AllEnabled(!c.hides));
        EXPECT_EQ(Lines(), "A,B,C") << "the lines keep their text";
    }
    // Hidden, its buttons do not react.
    Panel().SetVisible(false);
    Panel().Show("K|A|B|C"_s);
    Panel().SetVisible(false);
    Tap(1);
    // Shown again without a new message, to see that the first button still works after a touch
    // during the hidden time.
    Panel().SetVisible(true);
    Tap(0);
    EXPECT_TRUE(AllEnabled(false));
}

TEST_F(NoticePanelTest, APushOntoAFullStackDropsTheOldestEntry)
{
    // Were this pop not ignored, the index would step back from 0 to 19 and the count would fall
    // to -1.
    Panel().PopPending();
    EXPECT_EQ(Panel().pendingCount, 0) << "a pop on an empty stack changes nothing";
    EXPECT_EQ(Panel().pendingIndex, 0);
    // Notices 0 to 19 fill slots 0 to 19 and bring the index back to 0; notice 20 then overwrites
    // notice 0 there and leaves the index at 1.
    for (int i = 0; i < 21; ++i)
        Panel().PushPending(System::String::New("notice " + std::to_string(i)));
    EXPECT_EQ(Panel().pendingCount, 20) << "the count stays at the capacity";
    EXPECT_EQ(Panel().pendingIndex, 1);
    EXPECT_EQ(Panel().pending[0]->ToUtf8(), "notice 20") << "the oldest slot took the newest";
    // Steps the index back to 0 and clears that slot, which holds notice 20.
    Panel().PopPending();
    EXPECT_FALSE(Panel().pending[0]) << "the most recent entry goes first";
    EXPECT_EQ(Panel().pendingIndex, 0);
    EXPECT_EQ(Panel().pendingCount, 19);
    // The 19 entries left sit in slots 19 down to 1, so the pops cross the end of the array on
    // their way.
    for (int i = 0; i < 19; ++i)
        Panel().PopPending();
    EXPECT_EQ(Panel().pendingCount, 0);
    EXPECT_FALSE(Panel().hasPending);
    Panel().PopPending();
    EXPECT_EQ(Panel().pendingCount, 0);
}
} // namespace
} // namespace AdsTest

// The registered name differs from the C++ class name, so a lookup by name has to use
// ServicesCountingTarget.
KELTO_REGISTER_CLASS(AdsTest::CountingTarget, "Assembly-CSharp", "Game.Tests", "ServicesCountingTarget") {}
KELTO_REGISTER_CLASS(AdsTest::RecordingTitleMenu, "Assembly-CSharp", "Game.Tests", "RecordingTitleMenu") {}
