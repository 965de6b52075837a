// The title menu in-process over recording panels, a stand-in leaderboard
// service and a link prompt prefab of its own: the link addresses, the two
// layouts, the visit prompt, the once-per-run report, the panel protocol
// with its banner and remembered cell, and the touch and key paths.
#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Effects/LayoutTextureSelector.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/Effects/Services/LinkButtons.h"
#include "Game/Menus/LevelMenuG.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/Menus/TouchButtonPanels.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Web/WWW.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Handle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TitleTestClasses
{
using namespace Aotrun;

// What the recording classes below were asked, in the order it happened, so that one comparison
// checks both the content and the order. It is shared by the whole process; SetUp and Open empty
// it.
std::vector<std::string> s_TitleCalls;
// Kept apart from s_TitleCalls, so that the lists of expected calls need not name the banner
// changes as well.
std::vector<std::string> s_TitleBanner;

void RecordTitleCall(const std::string& call) { s_TitleCalls.push_back(call); }

// Logs each request and then forwards it, so the real menu's behaviour still runs under the log.
class RecordingTitleMenu : public Game::TitleMenu
{
    KELTO_MANAGED_CLASS(RecordingTitleMenu, Game::TitleMenu)

public:
    void PlaySound(int32_t index) override
    {
        RecordTitleCall("sound " + std::to_string(index));
        TitleMenu::PlaySound(index);
    }
    void SetBannerVisible(bool show) override
    {
        // A banner change made before started is set is forwarded but not logged; the list holds
        // only what happens to a running menu.
        if (started)
            s_TitleBanner.push_back(show ? "shown" : "hidden");
        TitleMenu::SetBannerVisible(show);
    }
};

// Neither override calls the base: the request is logged and no real panel opens. Nothing here
// reports a close to the menu either, so its panelOpen stays set until the test calls
// SetPanelOpen(false). Open needs a live owner, because its name goes into the log.
class RecordingOptionsPanel : public Game::OptionsPanel
{
    KELTO_MANAGED_CLASS(RecordingOptionsPanel, Game::OptionsPanel)

public:
    void SetVisible(bool show) override { RecordTitleCall(std::string("options visible ") + (show ? "1" : "0")); }
    void Open(Ref<KeltoEngine::GameObject> owner, int32_t mode) override
    {
        RecordTitleCall("options open " + owner->get_name()->ToUtf8() + " mode " + std::to_string(mode));
    }
};

// The tests pin the order of the two calls: this menu is made visible first and gets its owner
// second.
class RecordingLinkMenu : public Game::LevelMenuG
{
    KELTO_MANAGED_CLASS(RecordingLinkMenu, Game::LevelMenuG)

public:
    void SetVisible(bool show) override { RecordTitleCall(std::string("link menu visible ") + (show ? "1" : "0")); }
    void SetOwner(Ref<KeltoEngine::GameObject> owner) override { RecordTitleCall("link menu owner " + owner->get_name()->ToUtf8()); }
};

// Here the expected order is the reverse of the link menu's: the owner comes first, then the panel
// is made visible.
class RecordingLeaderboardPanel : public Game::TouchButtonPanelC
{
    KELTO_MANAGED_CLASS(RecordingLeaderboardPanel, Game::TouchButtonPanelC)

public:
    void SetVisible(bool show) override { RecordTitleCall(std::string("leaderboard panel visible ") + (show ? "1" : "0")); }
    void SetOwner(Ref<KeltoEngine::GameObject> owner) override
    {
        RecordTitleCall("leaderboard panel owner " + owner->get_name()->ToUtf8());
    }
};

// The record screen's two operations, found by name.
class RecordScreenStandIn : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordScreenStandIn, KeltoEngine::ScriptBehaviour)

public:
    // These are registered managed methods and not overrides, because the menu reaches them by
    // name. Renaming one here would break that lookup, not the build.
    KELTO_METHOD(public, void, OpenRanking, ());
    KELTO_METHOD(public, void, FetchRewards, ());
};
void RecordScreenStandIn::OpenRanking() { RecordTitleCall("records: ranking"); }
void RecordScreenStandIn::FetchRewards() { RecordTitleCall("records: rewards"); }

// The prompt made from the prefab: only its owner call is of interest.
class RecordingLinkPrompt : public Game::LinkButtons
{
    KELTO_MANAGED_CLASS(RecordingLinkPrompt, Game::LinkButtons)

public:
    // Start and Update are emptied so that the real prompt's own work does not run on the instance
    // the menu makes.
    void Start() override {}
    void Update() override {}
    // The menu counts the prompt as an open panel even though this returns false, as the "link
    // prompt" case further down expects.
    bool SetOwner(Ref<KeltoEngine::GameObject> owner) override
    {
        RecordTitleCall("prompt owner " + owner->get_name()->ToUtf8());
        return false;
    }
};

// The leaderboard service: signed in when the test says so; what is sent.
class StandInService : public Game::GameCenterManager
{
    KELTO_MANAGED_CLASS(StandInService, Game::GameCenterManager)

public:
    // Changed by the test alone: Authenticate below only logs the request, so a sign-in happens
    // exactly when a test sets this.
    KELTO_FIELD(public, bool, signedIn);
    void Start() override {}
    bool Initialise() override { return true; }
    bool IsEnabled() override { return true; }
    bool IsPlayerAuthenticated() override { return signedIn; }
    void Authenticate() override { RecordTitleCall("authenticate"); }
    void ShowLeaderboards() override { RecordTitleCall("show leaderboards"); }
    void ShowAchievements() override { RecordTitleCall("show achievements"); }
    // Only the value is logged; the second argument is left out of the comparison.
    void ReportScore(int32_t score, Ref<System::String>) override { RecordTitleCall("score " + std::to_string(score)); }
    // Not logged, so an achievement report would not show up in the expected lists.
    void ReportAchievement(Ref<System::String>) override {}
};
} // namespace TitleTestClasses

KELTO_REGISTER_CLASS(TitleTestClasses::RecordingTitleMenu, "Assembly-CSharp", "TitleTests", "RecordingTitleMenu") {}
KELTO_REGISTER_CLASS(TitleTestClasses::RecordingOptionsPanel, "Assembly-CSharp", "TitleTests", "RecordingOptionsPanel") {}
KELTO_REGISTER_CLASS(TitleTestClasses::RecordingLinkMenu, "Assembly-CSharp", "TitleTests", "RecordingLinkMenu") {}
KELTO_REGISTER_CLASS(TitleTestClasses::RecordingLeaderboardPanel, "Assembly-CSharp", "TitleTests", "RecordingLeaderboardPanel") {}
KELTO_REGISTER_CLASS(TitleTestClasses::RecordScreenStandIn, "Assembly-CSharp", "TitleTests", "RecordScreenStandIn") {}
KELTO_REGISTER_CLASS(TitleTestClasses::RecordingLinkPrompt, "Assembly-CSharp", "TitleTests", "RecordingLinkPrompt") {}
KELTO_REGISTER_CLASS(TitleTestClasses::StandInService, "Assembly-CSharp", "TitleTests", "StandInService") {}

using namespace TitleTestClasses;
using Game::GameState;
using Game::TitleMenu;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using Calls = std::vector<std::string>;

namespace
{
// Button i: a 100 x 60 box on a 5 x 2 grid.
Rect ButtonRect(int32_t i) { return Rect(50.0f + 120.0f * float(i % 5), 100.0f + 100.0f * float(i / 5), 100, 60); }

// Runs a title menu against the process-wide game state. SetUp stores a set of shared values and
// gives them known ones, and TearDown puts them back. A test sets the state it needs first and
// then calls Build or Open, because the menu reads that state while it wakes and starts. Build
// alone leaves the menu asleep, so a test can still change its fields; Open wakes it, runs one
// frame and empties the logs.
class TitleMenuTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    void SetUp() override
    {
        DeveloperMenusTest::DeveloperMenusTest::SetUp();
        s_TitleCalls.clear();
        s_TitleBanner.clear();
        GameState::StaticFields& s = GameState::Statics();
        // The order matters here and in m_SavedFlags: TearDown reads both lists by index, from 0
        // for osMajorVersion to 3 for recordIntB. A new value goes at the end of its list and
        // needs its own line there.
        m_Saved = {s.osMajorVersion, s.promptSkipVisits, s.promptsLeft, s.recordIntB};
        m_SavedFlags = {s.promptShownThisRun, s.gameCenterResent, s.titleButtonsVisible, s.keyInputEnabled,
                        s.navigatorEnabled};
        // The handle is taken before the field is replaced and keeps the original array until
        // TearDown. The tests write their scores into a new array of the same length, so the
        // original stays as it was.
        m_Stats = Handle<Array<int32_t>>(s.leaderboardValues);
        s.leaderboardValues = Array<int32_t>::New(m_Stats.Get()->Length());
        // Language 2 gives the menu layout 0. The tests that need the record edition, layout 1,
        // set language 4 themselves.
        s.languageIndex = 2;
        // A system of 999 counts as newer than 6 and gets the store address without a system
        // number.
        s.osMajorVersion = 999;
        s.promptShownThisRun = false;
        s.promptSkipVisits = 0;
        s.promptsLeft = 0; // no prompt unless a test asks
        s.gameCenterResent = false;
        s.titleButtonsVisible = true;
        // Off by default, so a plain test runs on touches alone. A test that looks at the
        // highlighted cell calls UseNavigator before it opens the menu.
        s.keyInputEnabled = s.navigatorEnabled = false;
        s.recordIntB = 0;
        // Both references are cleared, or a service left by an earlier test could receive this
        // test's requests.
        Game::GameCenterManager::Statics().instance = nullptr;
        s.gameCenterManager = nullptr;
    }
    void TearDown() override
    {
        GameState::StaticFields& s = GameState::Statics();
        // The indices follow the order of the two lists made in SetUp.
        s.osMajorVersion = m_Saved[0];
        s.promptSkipVisits = m_Saved[1];
        s.promptsLeft = m_Saved[2];
        s.recordIntB = m_Saved[3];
        s.promptShownThisRun = m_SavedFlags[0];
        s.gameCenterResent = m_SavedFlags[1];
        s.titleButtonsVisible = m_SavedFlags[2];
        s.keyInputEnabled = m_SavedFlags[3];
        s.navigatorEnabled = m_SavedFlags[4];
        s.leaderboardValues = m_Stats.Get();
        // These point at objects made by this test; dropping them keeps the next test from meeting
        // them.
        s.navigator = nullptr;
        s.keyInput = nullptr;
        s.linkUrls = nullptr;
        s.gameCenterManager = nullptr;
        Game::GameCenterManager::Statics().instance = nullptr;
        // The base goes last, the reverse of SetUp, so its own state is still in place while the
        // values above are put back.
        DeveloperMenusTest::DeveloperMenusTest::TearDown();
    }

    static void UseNavigator()
    {
        // Both parts are needed, the switch and the grid object, and both before the menu starts:
        // it takes its navigator from here.
        GameState::Statics().navigatorEnabled = true;
        GameState::Statics().navigator = New<Game::GridNavigator>();
    }
    // The title scene's objects, the menu's own object still inactive.
    void Build()
    {
        m_Object = New<GameObject>("Title Menu"_s);
        // Switched off before the component is added, so the menu does not wake until its buttons
        // and panels are filled in.
        m_Object->SetActive(false);
        m_Menu = m_Object->AddComponent<RecordingTitleMenu>();
        for (int32_t i = 0; i < TitleMenu::kButtonCount; ++i)
            m_Menu->buttonTextures[i] = MakeTexture(("Button " + std::to_string(i)).c_str(), ButtonRect(i));
        m_Menu->hudPanelObject = InactiveObject("Options Panel");
        m_Menu->hudPanelObject->AddComponent<RecordingOptionsPanel>();
        m_Menu->linkMenuObject = InactiveObject("Link Menu");
        m_Menu->linkMenuObject->AddComponent<RecordingLinkMenu>();
        m_Menu->leaderboardPanelObject = InactiveObject("Leaderboard Panel");
        m_Menu->leaderboardPanelObject->AddComponent<RecordingLeaderboardPanel>();
        m_Menu->extraPanelObject = New<GameObject>("Extra Panel"_s);
        m_Prefab = InactiveObject("Link Prompt");
        m_Prefab->AddComponent<RecordingLinkPrompt>();
        // The prefab is found by this path. The menu makes its prompt as an instance of it, and
        // m_Prefab itself is never the prompt.
        SetResource("Prefabs/LinkPrompt", m_Prefab);
    }
    // Wakes and starts the menu, ready for its first update.
    Ref<RecordingTitleMenu> Open()
    {
        // A menu already built is kept, which lets a test call Build, change some fields and then
        // call Open.
        if (!m_Menu)
            Build();
        // Activation wakes the menu and the step after it runs its start. The logs are emptied
        // only then, so a test sees what follows the start and not the start's own calls. A test
        // that wants those activates the object itself.
        m_Object->SetActive(true);
        Step();
        s_TitleCalls.clear();
        s_TitleBanner.clear();
        return m_Menu;
    }
    // A later visit: the scene is made again.
    Ref<RecordingTitleMenu> Revisit()
    {
        // Only the scene's objects are made anew. The game state stays, so the values that last
        // for a run carry over from one visit to the next. Clearing m_Menu is what makes Open
        // build again.
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
        return Open();
    }
    static Ref<GameObject> InactiveObject(const char* name)
    {
        Ref<GameObject> object = New<GameObject>(System::String::New(name));
        object->SetActive(false);
        return object;
    }
    // One frame in which only the menu's object is passed to the frame driver.
    void Step() { Frame(kFrame, {m_Object}); }
    // At the button's centre where it is now (Start moves button 4).
    void Touch(int32_t phase, int32_t button)
    {
        // For button 6, ButtonRect gives x 50 + 120 * 1 = 170 and y 100 + 100 * 1 = 200, so with a
        // box of 100 x 60 the touch lands at 220, 230.
        const Rect r = m_Menu->buttonTextures[button]->get_pixelInset();
        TouchFrame({{0, phase, r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2}});
        Step();
    }
    void Tap(int32_t button)
    {
        // Press and release fall in separate frames; the menu acts on the release, phase 3.
        Touch(0, button);
        Touch(3, button);
        NextFrame();
    }
    void PressKey(const char* key)
    {
        // The key is down for one step and up for the next, so a second PressKey counts as a new
        // press and not as a key still held.
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }
    std::pair<int32_t, int32_t> Highlighted() const
    {
        // Column first, then row: the start button's cell reads as (1, 5).
        return {m_Menu->navigator->GetColumn(), m_Menu->navigator->GetRow()};
    }

    Ref<GameObject> m_Object;
    Ref<RecordingTitleMenu> m_Menu;
    Ref<GameObject> m_Prefab;

private:
    std::vector<int32_t> m_Saved;
    std::vector<bool> m_SavedFlags;
    Handle<Array<int32_t>> m_Stats;
};
} // namespace

// The addresses are ready as soon as the menu wakes, so no frame is run. In the table only
// language 2 has a news page of its own, systems 7 and 8 get a numbered store folder while 6 and
// 999 do not, and language 4 has an empty store address.
TEST_F(TitleMenuTest, TheLinkAddressesFollowLanguageAndSystemGeneration)
{
    const struct
    {
        int32_t language, os;
        const char *news, *store;
    } cases[] = {
        {2, 7, "https://kelto.example/ja/news/", "https://store.kelto.example/ios7/ja"},
        {0, 8, "https://kelto.example/news/", "https://store.kelto.example/ios8/en"},
        {1, 999, "https://kelto.example/news/", "https://store.kelto.example/ios/fr"},
        {3, 6, "https://kelto.example/news/", "https://store.kelto.example/ios/zh"},
        {4, 7, "https://kelto.example/news/", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("language " + std::to_string(c.language) + ", system " + std::to_string(c.os));
        GameState::Statics().languageIndex = c.language;
        GameState::Statics().osMajorVersion = c.os;
        Build();
        m_Object->SetActive(true); // wakes
        Ref<Array<System::String>> urls = GameState::Statics().linkUrls;
        ASSERT_TRUE(urls);
        ASSERT_EQ(urls->Length(), 4);
        EXPECT_EQ(urls[0]->ToUtf8(), "https://kelto.example/");
        EXPECT_EQ(urls[1]->ToUtf8(), c.news);
        EXPECT_EQ(urls[3]->ToUtf8(), c.store);
        // The menu is destroyed at once and m_Menu cleared, so the next case builds its own. The
        // other tables in these tests end their cases the same way.
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
    }
}

TEST_F(TitleMenuTest, TheInformationAddressCarriesTheEscapedDeviceWithoutSpaceSigns)
{
    GameState::Statics().infoText = "ver"_s;
    Build();
    m_Object->SetActive(true);
    const std::string url = GameState::Statics().linkUrls[2]->ToUtf8();
    const std::string head = "https://kelto.example/info?v=ver_2&device=";
    // An assert and not an expect: if the address were shorter than the head, the substr below
    // would throw.
    ASSERT_EQ(url.substr(0, head.size()), head) << url;
    const std::string device = url.substr(head.size());
    EXPECT_EQ(device.find(' '), std::string::npos) << device;
    EXPECT_EQ(device.find('+'), std::string::npos) << "the escaped spaces are replaced: " << device;
    // Unescaped, the part is model, separator, system and suffix again.
    const std::string expected = KeltoEngine::SystemInfo::get_deviceModel()->ToUtf8() + "_" +
                                 KeltoEngine::SystemInfo::get_operatingSystem()->ToUtf8() + "_end";
    // Taking the escapes out again shows that the replaced spaces did not damage the rest of the
    // text.
    EXPECT_EQ(KeltoEngine::WWW::UnescapeUrlString(System::String::New(device))->ToUtf8(), expected);
    EXPECT_NE(device.find("OS%20"), std::string::npos) << "the platform's system text has spaces: " << device;
}

TEST_F(TitleMenuTest, StartShowsHidesAndPlacesTheButtons)
{
    const struct
    {
        bool promptEnabled;
        int32_t inbox;
    } cases[] = {{true, 0}, {false, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.promptEnabled ? "prompt button on" : "prompt button off");
        GameState::Statics().titleButtonsVisible = c.promptEnabled;
        GameState::Statics().recordIntB = c.inbox;
        Build();
        m_Menu->inboxBadge = MakeTexture("Inbox Badge", Rect(0, 0, 10, 10));
        m_Menu->alternativePanel = InactiveObject("Record Screen")->AddComponent<RecordScreenStandIn>();
        // Made active on purpose. InactiveObject leaves it off, and then the check that the start
        // hides the record screen would pass without the menu doing anything.
        m_Menu->alternativePanel->get_gameObject()->SetActive(true);
        Open();
        // Buttons 0, 1, 2, 4 and 6 are shown, 3, 5, 7 and 9 are hidden, and 8 follows
        // titleButtonsVisible.
        const bool expected[] = {true, true, true, false, true, false, true, false, c.promptEnabled, false};
        for (int32_t i = 0; i < TitleMenu::kButtonCount; ++i)
            EXPECT_EQ(m_Menu->buttonTextures[i]->get_gameObject()->get_activeSelf(), expected[i]) << "button " << i;
        // Button 3 is hidden and button 4 moves into its place, from x 530 to x 410. Touch
        // therefore reads a button's rectangle from the texture.
        EXPECT_EQ(m_Menu->buttonTextures[4]->get_pixelInset(), ButtonRect(3)) << "the leaderboard in the third's place";
        EXPECT_EQ(m_Menu->inboxBadge->get_gameObject()->get_activeSelf(), c.inbox > 0);
        EXPECT_FALSE(m_Menu->alternativePanel->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(m_Menu->started);
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
    }
}

TEST_F(TitleMenuTest, TheLeaderboardButtonShowsItsAlternativePictureAboveSystemSix)
{
    // 6 and 7 are the two sides of the border; 999 is the value the other tests run with.
    for (int32_t os : {6, 7, 999})
    {
        SCOPED_TRACE("system " + std::to_string(os));
        GameState::Statics().osMajorVersion = os;
        Build();
        Ref<Game::LayoutTextureSelector> selector =
            m_Menu->buttonTextures[4]->get_gameObject()->AddComponent<Game::LayoutTextureSelector>();
        Ref<KeltoEngine::Texture2D> plain = New<KeltoEngine::Texture2D>(4, 4);
        Ref<KeltoEngine::Texture2D> alternative = New<KeltoEngine::Texture2D>(4, 4);
        // Both slots of a list hold the same picture, so the result does not depend on which
        // layout's slot the selector reads.
        selector->textures = Array<KeltoEngine::Texture>::New({plain, plain});
        selector->alternateTextures = Array<KeltoEngine::Texture>::New({alternative, alternative});
        Step(); // the selector starts first, showing the plain picture
        Open();
        EXPECT_EQ(m_Menu->buttonTextures[4]->get_texture() == alternative, os > 6);
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
    }
}

TEST_F(TitleMenuTest, EachButtonActsAsItsEditionAsks)
{
    // A row names the edition through its language, the button to tap, the calls in their exact
    // order, the scenes asked for and whether the menu then counts a panel as open. Buttons 0 and
    // 5 have tests of their own.
    struct Case
    {
        const char* what;
        int32_t language, button;
        Calls calls;
        std::vector<std::string> loads;
        bool panelOpen;
    };
    const Case cases[] = {
        {"options panel", 2, 1, {"sound 0", "options visible 1", "options open Title Menu mode 0"}, {}, true},
        {"second scene", 2, 2, {"sound 0"}, {"Offer"}, false},
        {"second scene of the record edition", 4, 2, {"sound 0"}, {"OfferRecords"}, false},
        {"alternative, not the record edition", 2, 3, {"sound 0"}, {}, false},
        {"alternative in the record edition", 4, 3, {"sound 0", "records: rewards"}, {}, true},
        {"leaderboard panel", 2, 4,
         {"sound 0", "leaderboard panel owner Title Menu", "leaderboard panel visible 1"}, {}, true},
        {"leaderboard in the record edition", 4, 4, {"sound 0", "records: ranking"}, {}, true},
        {"link menu", 2, 6, {"sound 0", "link menu visible 1", "link menu owner Title Menu"}, {}, true},
        {"reserve", 2, 7, {"sound 0"}, {}, false},
        {"link prompt", 2, 8, {"sound 0", "prompt owner Title Menu"}, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameState::Statics().languageIndex = c.language;
        Build();
        Ref<RecordScreenStandIn> records = InactiveObject("Record Screen")->AddComponent<RecordScreenStandIn>();
        m_Menu->alternativePanel = records;
        Open();
        // Drops the loads asked for so far, so that LoadsAsked holds only what the tap brings
        // about.
        ForgetLoads();
        // The leaderboard button took the third's place: each is tapped
        // alone here.
        m_Menu->buttonTextures[4]->set_pixelInset(ButtonRect(4));
        // Hidden buttons are shown for the tap.
        m_Menu->buttonTextures[c.button]->get_gameObject()->SetActive(true);
        Tap(c.button);
        EXPECT_EQ(s_TitleCalls, c.calls);
        EXPECT_EQ(LoadsAsked(), c.loads);
        EXPECT_EQ(m_Menu->panelOpen, c.panelOpen);
        EXPECT_EQ(m_Menu->layout, c.language == 4 ? 1 : 0);
        // Only the record edition sends buttons 3 and 4 to the record screen. In language 2 the
        // same screen is attached, yet button 3 just plays its sound and button 4 opens the
        // leaderboard panel.
        if (c.language == 4 && (c.button == 3 || c.button == 4))
        {
            EXPECT_TRUE(m_Menu->IsWaitingForRecords());
            EXPECT_FALSE(m_Menu->buttonsOn) << "the own buttons rest while the records come";
        }
        // Leaving for another scene hides the banner once, although no panel is marked open.
        if (c.button == 2)
        {
            EXPECT_EQ(s_TitleBanner, Calls{"hidden"});
        }
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
        s_TitleCalls.clear();
    }
}

TEST_F(TitleMenuTest, TheQuitButtonQuitsOrShowsTheExtraPanelInTheRecordEdition)
{
    for (int32_t language : {2, 4})
    {
        SCOPED_TRACE("language " + std::to_string(language));
        GameState::Statics().languageIndex = language;
        Build();
        Ref<GameObject> child = New<GameObject>("Extra Child"_s);
        // The child has to end active by its own flag, so if hiding the panel reaches its
        // children, showing it must reach them too.
        child->get_transform()->set_parent(m_Menu->extraPanelObject->get_transform());
        Open();
        EXPECT_EQ(m_Menu->extraPanelObject->get_activeSelf(), language != 4) << "hidden at awake in language 4";
        // The count of quits runs on through both cases, so only the difference is compared.
        const int32_t quitsBefore = Quits();
        // The start hides button 5, and a tap needs it visible.
        m_Menu->buttonTextures[5]->get_gameObject()->SetActive(true);
        Tap(5);
        EXPECT_EQ(Quits() - quitsBefore, language == 4 ? 0 : 1);
        // Quitting plays sound 1, where the other buttons play sound 0. In the record edition the
        // button is silent and only shows the panel.
        EXPECT_EQ(s_TitleCalls, language == 4 ? Calls{} : Calls{"sound 1"});
        EXPECT_TRUE(m_Menu->extraPanelObject->get_activeSelf());
        EXPECT_TRUE(child->get_activeSelf());
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
        s_TitleCalls.clear();
    }
}

TEST_F(TitleMenuTest, TheStartButtonFadesToTheSelectScene)
{
    GameState::StaticFields& s = GameState::Statics();
    // The start button works through the shared instance and its fade panel, so both are set up
    // here, and the earlier instance is put back at the end.
    Ref<GameState> instanceBefore = s.instance;
    s.sceneLoading = false;
    Ref<Game::FadePanel> panel = MakePanel();
    s.instance = panel->get_gameObject()->AddComponent<GameState>();
    s.instance->fadePanel = panel;
    UseNavigator();
    Open();
    Tap(0);
    // The state is marked as loading at the tap itself, while the scene is asked for only after
    // some frames of the fade.
    EXPECT_TRUE(s.sceneLoading);
    EXPECT_EQ(s_TitleBanner, Calls{"hidden"});
    // An empty grid leaves no cell for a key to act on while the fade runs.
    EXPECT_EQ(m_Menu->navigator->entries->get_Count(), 0) << "the grid is cleared";
    // Ends at the first load request. If none comes, 40 frames are the limit and the check below
    // fails instead of the loop running on.
    for (int frame = 0; frame < 40 && LoadsAsked().empty(); ++frame)
        PanelFrame(panel);
    EXPECT_EQ(LoadsAsked(), std::vector<std::string>{"ChapterSelect"});
    s.instance = instanceBefore;
    s.sceneLoading = false;
}

TEST_F(TitleMenuTest, ThePromptCountsDownOnTheFirstVisitAndOpensOnceOnALaterOne)
{
    GameState::StaticFields& s = GameState::Statics();
    // With one visit to skip, the first visit only counts 1 down to 0. Three frames run in it, the
    // one in Open and two more, and the count still drops once.
    s.promptSkipVisits = 1;
    s.promptsLeft = 3; // due: the start date lies in the past
    Open();
    Step();
    Step();
    EXPECT_EQ(s.promptSkipVisits, 0) << "counted down once on the first visit";
    EXPECT_TRUE(s_TitleCalls.empty());

    // A later visit with a panel open from the start: the prompt waits.
    Build();
    m_Object->SetActive(true);
    // Marked open before the menu's first frame. Otherwise the prompt, now due, could open before
    // the test gets to hold it back.
    m_Menu->SetPanelOpen(true);
    Step();
    Step();
    EXPECT_TRUE(s_TitleCalls.empty());
    // With no panel in the way a single frame is enough for the prompt to open.
    m_Menu->SetPanelOpen(false);
    Step();
    EXPECT_EQ(s_TitleCalls, Calls{"prompt owner Title Menu"});
    EXPECT_TRUE(s.promptShownThisRun);
    EXPECT_TRUE(m_Menu->panelOpen);
    ASSERT_TRUE(m_Menu->linkButtonsObject);
    EXPECT_NE(m_Menu->linkButtonsObject, m_Prefab) << "an instance of the prefab";

    // Once per run: a later visit opens nothing, its button still does.
    s_TitleCalls.clear();
    Revisit();
    Step();
    Step();
    EXPECT_TRUE(s_TitleCalls.empty());
    // promptShownThisRun stops only the prompt that opens by itself. The button opens it again,
    // and this time a sound is played first.
    Tap(8);
    EXPECT_EQ(s_TitleCalls, (Calls{"sound 0", "prompt owner Title Menu"}));
}

TEST_F(TitleMenuTest, ALiveLinkPromptIsReusedAndADestroyedOneMadeAgain)
{
    Open();
    m_Menu->OpenLinkButtons();
    Ref<GameObject> first = m_Menu->linkButtonsObject;
    // Closes the panel state but leaves the prompt's object alive, so the next call finds it and
    // uses it again.
    m_Menu->SetPanelOpen(false);
    m_Menu->OpenLinkButtons();
    EXPECT_EQ(m_Menu->linkButtonsObject, first);
    // A destroyed object tests as missing even though the menu still holds its reference, so the
    // next call makes a new instance.
    KeltoEngine::Object::DestroyImmediate(first);
    m_Menu->OpenLinkButtons();
    ASSERT_TRUE(m_Menu->linkButtonsObject);
    EXPECT_TRUE(m_Menu->linkButtons);
    // The owner is passed in on each opening, for the reused prompt as well as for the new ones.
    EXPECT_EQ(s_TitleCalls, (Calls{"prompt owner Title Menu", "prompt owner Title Menu", "prompt owner Title Menu"}));
}

TEST_F(TitleMenuTest, TheLeaderboardReportGoesOutOnceARunAfterTheSignIn)
{
    GameState::Statics().leaderboardValues[0] = 1234;
    Ref<StandInService> service = New<GameObject>("Leaderboards"_s)->AddComponent<StandInService>();
    // Put in place before the menu wakes, because the menu takes its service from here.
    Game::GameCenterManager::Statics().instance = service;
    Build();
    // Open is not used, since it would empty the log that holds the "authenticate" of the first
    // frame.
    m_Object->SetActive(true);
    Step();
    EXPECT_EQ(s_TitleCalls, Calls{"authenticate"}) << "the service is started and asked to sign in";
    EXPECT_TRUE(m_Menu->leaderboardService == service);
    s_TitleCalls.clear();
    Step();
    EXPECT_TRUE(s_TitleCalls.empty()) << "nothing before the sign-in";
    EXPECT_FALSE(GameState::Statics().gameCenterResent);

    // Signed in on a later visit: reported there, then never again.
    Revisit();
    s_TitleCalls.clear();
    // Set after the visit has started, so the report is seen to wait for the sign-in and not for a
    // new visit.
    service->signedIn = true;
    Step();
    EXPECT_EQ(s_TitleCalls, Calls{"score 1234"});
    EXPECT_TRUE(GameState::Statics().gameCenterResent);
    s_TitleCalls.clear();
    Step();
    // The player is still signed in on this visit; what keeps the report back is gameCenterResent,
    // which outlives the menu.
    Revisit();
    Step();
    EXPECT_TRUE(s_TitleCalls.empty()) << "once per run";
    // The panels' requests reach the service.
    s_TitleCalls.clear();
    m_Menu->AuthenticatePlayer();
    m_Menu->ShowLeaderboard();
    m_Menu->ShowAchievements();
    EXPECT_EQ(s_TitleCalls, (Calls{"authenticate", "show leaderboards", "show achievements"}));
}

TEST_F(TitleMenuTest, WithoutAServiceOrAPanelTheirStepsAreSkipped)
{
    Build();
    // Taken away before the start, so the menu never sees a leaderboard panel.
    KeltoEngine::Object::DestroyImmediate(m_Menu->leaderboardPanelObject);
    m_Menu->leaderboardPanelObject = nullptr;
    Open();
    EXPECT_FALSE(m_Menu->leaderboardService);
    m_Menu->AuthenticatePlayer();
    Step();
    Tap(4);
    // The one entry comes from the tap: asking for a sign-in without a service logged nothing.
    EXPECT_EQ(s_TitleCalls, Calls{"sound 0"});
    // A panel marked open here would rest the menu's buttons with no panel there to free them.
    EXPECT_FALSE(m_Menu->panelOpen) << "no panel, none marked open";
}

TEST_F(TitleMenuTest, AMenuWithoutItsSceneReferencesRunsWithoutRaising)
{
    for (int32_t language : {2, 4})
    {
        SCOPED_TRACE("language " + std::to_string(language));
        GameState::Statics().languageIndex = language;
        // With a navigator the menu also has to build its grid from the empty button slots.
        UseNavigator();
        Ref<GameObject> bare = New<GameObject>("Bare Title Menu"_s);
        // Build is passed over on purpose: the object is active, so the menu wakes at once, with
        // none of its references filled in.
        Ref<RecordingTitleMenu> menu = bare->AddComponent<RecordingTitleMenu>();
        // The first frame starts the menu, and the later ones run its updates after the start.
        for (int frame = 0; frame < 3; ++frame)
            Frame(kFrame, {bare});
        EXPECT_TRUE(menu->started);
        EXPECT_FALSE(Log().Contains("Exception")) << "empty button slots and panels are skipped";
        KeltoEngine::Object::DestroyImmediate(bare);
    }
}

TEST_F(TitleMenuTest, ClosingAPanelRestoresTheBannerAndTheRememberedCell)
{
    // after is the cell highlighted once the panel has closed, as column and row. The options
    // panel, the link menu and the prompt bring back their own cell; the leaderboard falls back to
    // the start button at (1, 5). In layout 1 the options cell is (0, 4), not (1, 4).
    struct Case
    {
        const char* what;
        int32_t language, button;
        std::pair<int32_t, int32_t> after;
    };
    const Case cases[] = {
        {"options panel remembers itself", 2, 1, {1, 4}},
        {"link menu remembers itself", 2, 6, {1, 3}},
        {"link prompt remembers itself", 2, 8, {1, 2}},
        {"the leaderboard does not: the start button", 2, 4, {1, 5}},
        {"options panel in layout 1", 4, 1, {0, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameState::Statics().languageIndex = c.language;
        UseNavigator();
        Build();
        m_Menu->alternativePanel = InactiveObject("Record Screen")->AddComponent<RecordScreenStandIn>();
        Open();
        ASSERT_EQ(Highlighted(), std::make_pair(1, 5)) << "the start button at first";
        Tap(c.button);
        ASSERT_TRUE(m_Menu->panelOpen);
        EXPECT_EQ(s_TitleBanner, Calls{"hidden"});
        // Emptied between opening and closing, so that the next check sees only the closing.
        s_TitleBanner.clear();
        m_Menu->SetPanelOpen(false); // as the panel does when it closes
        EXPECT_EQ(s_TitleBanner, Calls{"shown"});
        EXPECT_EQ(Highlighted(), c.after);
        EXPECT_FALSE(m_Menu->panelOpen);
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
        s_TitleCalls.clear();
        s_TitleBanner.clear();
    }
}

TEST_F(TitleMenuTest, OpeningTwiceChangesNothingVisibleAndClosingAlwaysShowsTheBanner)
{
    UseNavigator();
    Open();
    m_Menu->SetPanelOpen(true);
    m_Menu->SetPanelOpen(true);
    EXPECT_TRUE(m_Menu->IsPanelOpen());
    EXPECT_FALSE(m_Menu->bannerShown);
    // The second opening passes on its request as well: the banner is asked to hide again although
    // it is hidden.
    EXPECT_EQ(s_TitleBanner, (Calls{"hidden", "hidden"}));
    Tap(1);
    EXPECT_TRUE(s_TitleCalls.empty()) << "the menu's own buttons rest while a panel is open";
    m_Menu->SetPanelOpen(false);
    EXPECT_EQ(s_TitleBanner, (Calls{"hidden", "hidden", "shown"}));
    // The panel was opened by a call and not from a button, so no cell was remembered and the
    // highlight goes to the start button.
    EXPECT_EQ(Highlighted(), std::make_pair(1, 5));
    m_Menu->ClearPanelOpen();
    EXPECT_FALSE(m_Menu->panelOpen);
}

TEST_F(TitleMenuTest, AHeldButtonMovesTheHighlightBeforeItsTap)
{
    UseNavigator();
    Open();
    Touch(0, 6);
    // Phase 2 is a touch that stays down. The highlight follows it to the link menu's cell, (1,
    // 3), while the action waits for the release.
    Touch(2, 6);
    EXPECT_EQ(Highlighted(), std::make_pair(1, 3));
    EXPECT_TRUE(s_TitleCalls.empty()) << "held, not yet tapped";
    Touch(3, 6);
    EXPECT_EQ(s_TitleCalls, (Calls{"sound 0", "link menu visible 1", "link menu owner Title Menu"}));
}

TEST_F(TitleMenuTest, TheKeysMoveTheHighlightAndTheConfirmKeyActsOnItsCell)
{
    SetPlatform(7);
    UseNavigator();
    Open();
    // The keys are tested on platform 7; platform 8 is set again at the end.
    PressKey("up"); // from the start button (1, 5) up the column
    EXPECT_EQ(Highlighted(), std::make_pair(1, 4));
    PressKey("left");
    // Only the column is checked, so the test leaves open which row of column 0 the highlight
    // lands on.
    EXPECT_EQ(Highlighted().first, 0);
    // Each of the two moves plays sound 0 once.
    EXPECT_EQ(s_TitleCalls, (Calls{"sound 0", "sound 0"}));
    s_TitleCalls.clear();

    // An empty cell: the confirm key does nothing.
    m_Menu->navigator->Select(0, 1);
    PressKey("x");
    EXPECT_TRUE(s_TitleCalls.empty());
    // The options panel's cell.
    m_Menu->navigator->Select(1, 4);
    PressKey("x");
    EXPECT_EQ(s_TitleCalls, (Calls{"sound 0", "options visible 1", "options open Title Menu mode 0"}));
    SetPlatform(8);
}

// The switches are cleared only on platform 8 with the controller's deviceAvailable false. On
// platform 7 the same inactive controller is kept. The game state's two switches are cleared along
// with the menu's references, so the choice reaches beyond this menu.
TEST_F(TitleMenuTest, AnInactiveKeyControllerOnADeviceClearsBothSwitches)
{
    const struct
    {
        int32_t platform;
        bool deviceAvailable, kept;
    } cases[] = {{8, false, false}, {8, true, true}, {7, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("platform " + std::to_string(c.platform) + (c.deviceAvailable ? ", active" : ", inactive"));
        SetPlatform(c.platform);
        UseNavigator();
        GameState::Statics().keyInputEnabled = true;
        Ref<Game::KeyInputController> keys = InactiveObject("Keys")->AddComponent<Game::KeyInputController>();
        keys->deviceAvailable = c.deviceAvailable;
        GameState::Statics().keyInput = keys;
        Open();
        EXPECT_EQ(bool(m_Menu->keyInput), c.kept);
        EXPECT_EQ(bool(m_Menu->navigator), c.kept);
        EXPECT_EQ(GameState::Statics().keyInputEnabled, c.kept);
        EXPECT_EQ(GameState::Statics().navigatorEnabled, c.kept);
        // Touches work either way.
        m_Menu->buttonTextures[7]->get_gameObject()->SetActive(true);
        Tap(7);
        EXPECT_EQ(s_TitleCalls, Calls{"sound 0"});
        KeltoEngine::Object::DestroyImmediate(m_Object);
        m_Menu = nullptr;
        s_TitleCalls.clear();
    }
    SetPlatform(8);
}

TEST_F(TitleMenuTest, TheRecordWaitRestsTheButtonsAndItsEndRestoresTheGrid)
{
    UseNavigator();
    Open();
    m_Menu->BeginRecordWait(true);
    EXPECT_TRUE(m_Menu->IsWaitingForRecords());
    EXPECT_FALSE(m_Menu->buttonsOn);
    m_Menu->buttonTextures[7]->get_gameObject()->SetActive(true);
    // The button is visible and still does nothing: it is buttonsOn that rests it.
    Tap(7);
    EXPECT_TRUE(s_TitleCalls.empty());
    // The highlight is moved away first; otherwise finding it at (1, 5) afterwards would not show
    // that the grid was rebuilt.
    m_Menu->navigator->Select(0, 0);
    m_Menu->BeginRecordWait(false);
    EXPECT_TRUE(m_Menu->buttonsOn);
    EXPECT_EQ(Highlighted(), std::make_pair(1, 5)) << "the grid rebuilt at the start button";
    // The same tap that was ignored during the wait now plays its sound.
    Tap(7);
    EXPECT_EQ(s_TitleCalls, Calls{"sound 0"});
    m_Menu->NotifyPanelResult(1); // no result sink: nothing happens
}
