// The title scene's link menu over a recording title menu and link prompt:
// entries without an address dimmed and skipped by touches and keys, the
// key walk between the entries and the close button, the fourth entry's
// reward and alternative forms, the analytics event before the link, and
// the outside touch that closes the panel.
#include "Game/Battle/LinkPrompt.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/Menus/LevelMenuG.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Classes/Plugins/PluginServices.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Services/AnalyticsService.h"

#include <gtest/gtest.h>

#include <tuple>

#include <string>
#include <vector>

namespace LinkMenuTestClasses
{
using namespace Aotrun;

// The title menu and the prompt write to one list, so a test can check the order of calls across
// both and not only within each.
std::vector<std::string> s_Calls;

class RecordingTitleMenu : public Game::TitleMenu
{
    KELTO_MANAGED_CLASS(RecordingTitleMenu, Game::TitleMenu)

public:
    void PlaySound(int32_t index) override { s_Calls.push_back("sound " + std::to_string(index)); }
    // The base is not called, so closing the panel leaves only this entry in the list and touches
    // nothing of the title menu's own.
    void SetPanelOpen(bool open) override { s_Calls.push_back(open ? "panel open" : "panel closed"); }
};

class RecordingPrompt : public Game::LinkPrompt
{
    KELTO_MANAGED_CLASS(RecordingPrompt, Game::LinkPrompt)

public:
    // The three empty overrides keep the real prompt's own start and frame code from running, as
    // the tests set none of its fields.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void Open(Ref<KeltoEngine::GameObject> ownerObject, int32_t mode) override
    {
        // The owner's name is part of the entry, so "prompt open Link Menu 0" also proves that the
        // panel passed its own object.
        s_Calls.push_back("prompt open " + ownerObject->get_name()->ToUtf8() + " " + std::to_string(mode));
    }
    // The flag is written as a number, so showing the prompt reads "prompt show 1".
    void Show(bool visible) override { s_Calls.push_back("prompt show " + std::to_string(visible)); }
};
} // namespace LinkMenuTestClasses

KELTO_REGISTER_CLASS(LinkMenuTestClasses::RecordingTitleMenu, "Assembly-CSharp", "LinkMenuTestClasses", "RecordingTitleMenu") {}
KELTO_REGISTER_CLASS(LinkMenuTestClasses::RecordingPrompt, "Assembly-CSharp", "LinkMenuTestClasses", "RecordingPrompt") {}

namespace LinkMenuTests
{
using namespace DeveloperMenusTest;
using Calls = std::vector<std::string>;
using DataIOTest::RaisedName;
using Game::GameState;
using Game::LevelMenuG;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using LinkMenuTestClasses::s_Calls;

// Covers 100 to 500 on both axes. All five buttons lie inside it and the outside point (50, 50)
// does not.
const Rect kPanel(100, 100, 400, 400);
// [0] close at the top right, [1] to [4] the entries down the left side.
const Rect kButtons[] = {{400, 420, 60, 40}, {120, 400, 200, 40}, {120, 320, 200, 40}, {120, 240, 200, 40}, {120, 160, 200, 40}};
const KeltoEngine::Vector2 kOutside(50, 50);

// For entry 2, {120, 320, 200, 40}, this gives (220, 340).
KeltoEngine::Vector2 CentreOf(Rect r) { return {r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2}; }

using Cell = std::pair<int32_t, int32_t>; // (column, row)

// The tests change statics of the whole game, so SetUp saves what they touch and TearDown puts it
// back. SetAddresses and UseNavigator belong before Open, so that the panel starts with those
// values.
class LinkMenuTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    void SetUp() override
    {
        DeveloperMenusTest::DeveloperMenusTest::SetUp();
        Plugins::ConfigurePluginServices(Plugins::PluginConfig());
        s_Calls.clear();
        GameState::StaticFields& s = GameState::Statics();
        // The old arrays and navigator are held here because the statics are about to refer to
        // others.
        m_Urls = Handle<Array<System::String>>(s.linkUrls.Get());
        m_Gate = Handle<Array<int32_t>>(s.dateGateA.Get());
        m_Navigator = Handle<Game::GridNavigator>(s.navigator.Get());
        // The order must match the list in TearDown. Two neighbours of the same type could be
        // swapped in one place and still compile, and the values would come back in each other's
        // fields.
        m_Saved = {s.linkOfferUsed, s.languageIndex, s.linkRewardBlocked, s.analyticsEnabled, s.navigatorEnabled};
        s.dateGateA = Array<int32_t>::New({2000, 1, 1}); // the reward's date passed
        // The reward is off unless a test turns it on, so the fourth entry normally acts as a
        // plain link.
        s.linkRewardBlocked = true;
        s.linkOfferUsed = 0;
        // Any language but 4 would do, since the fourth entry has a form of its own there.
        s.languageIndex = 2;
        s.analyticsEnabled = true;
        m_Owner = New<GameObject>("Title Menu"_s);
        m_Owner->AddComponent<LinkMenuTestClasses::RecordingTitleMenu>();
    }
    void TearDown() override
    {
        GameState::StaticFields& s = GameState::Statics();
        s.linkUrls = m_Urls.Get();
        s.dateGateA = m_Gate.Get();
        s.navigator = m_Navigator.Get();
        std::tie(s.linkOfferUsed, s.languageIndex, s.linkRewardBlocked, s.analyticsEnabled, s.navigatorEnabled) = m_Saved;
        // UseNavigator switches the platform to 0, so it is set back to 8 here whether or not a
        // test called it.
        SetPlatform(8);
        Plugins::ResetPluginServices();
        DeveloperMenusTest::DeveloperMenusTest::TearDown();
    }
    static void SetAddresses(std::vector<const char*> urls)
    {
        Ref<Array<System::String>> array = Array<System::String>::New(int32_t(urls.size()));
        for (size_t i = 0; i < urls.size(); ++i)
            array[int32_t(i)] = System::String::New(urls[i]);
        GameState::Statics().linkUrls = array;
    }
    static void UseNavigator()
    {
        SetPlatform(0); // the editor keys
        // The game-wide navigator is replaced by a new one, so a selection left over from earlier
        // does not carry into the test.
        GameState::Statics().navigator = New<Game::GridNavigator>();
        GameState::Statics().navigatorEnabled = true;
    }
    // The panel as the title scene holds it, opened as the title menu opens it.
    Ref<LevelMenuG> Open()
    {
        m_Object = New<GameObject>("Link Menu"_s);
        // Inactive while the fields are filled, so that the panel does not start with some of them
        // missing.
        m_Object->SetActive(false);
        Ref<LevelMenuG> panel = m_Object->AddComponent<LevelMenuG>();
        panel->panelTexture = MakeTexture("Panel Body", kPanel);
        panel->panelTexture->get_transform()->set_parent(m_Object->get_transform());
        for (int32_t i = 0; i < 5; ++i)
        {
            const std::string name = i == 0 ? "Close" : "Link_" + std::to_string(i) + "_Button";
            panel->buttonTextures[i] = MakeTexture(name.c_str(), kButtons[i]);
            panel->buttonTextures[i]->get_transform()->set_parent(m_Object->get_transform());
        }
        Ref<GameObject> prompt = New<GameObject>("Prompt"_s);
        prompt->AddComponent<LinkMenuTestClasses::RecordingPrompt>();
        panel->rewardPanelObject = prompt;
        // The list is replaced and not added to, so each opening in a loop of cases starts with
        // this single entry and drops the calls of the panel before it.
        s_Calls = {"panel open"}; // the title menu's side
        panel->SetVisible(true);
        panel->SetOwner(m_Owner);
        // One frame is run before the panel is returned, so tests see the dimming and the first
        // selection already in place.
        Step();
        return panel;
    }
    void Step() { Frame(kFrame, {m_Object}); }
    void Touch(KeltoEngine::Vector2 from, KeltoEngine::Vector2 to)
    {
        // Finger 1 goes down in one frame and up in the next, and the two points may differ to
        // test drags. The third frame has no new touch, so the release is over before the next
        // call.
        TouchFrame({{1, 0, from.x, from.y}});
        Step();
        TouchFrame({{1, 3, to.x, to.y}});
        Step();
        NextFrame();
        Step();
    }
    void Press(const char* key)
    {
        // Held for one frame and released in the next, with the panel run in both, so an action on
        // either edge has happened when this returns.
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }
    // Entry n sits in column 0, row n - 1, and the close button at (1, 0). Entry 3 is therefore
    // (0, 2).
    static Cell At(const Ref<LevelMenuG>& panel) { return {panel->navigator->GetColumn(), panel->navigator->GetRow()}; }
    static bool Dimmed(const Ref<LevelMenuG>& panel, int32_t button)
    {
        // Compared with the panel's own dim colour, so the check still holds if that colour is
        // changed.
        return panel->buttonTextures[button]->get_color() == panel->disabledColor;
    }
    static std::vector<std::string> Events() { return Plugins::GetAnalyticsService().GetLines(); }

    // Holds the object of the panel opened last, the one that Step runs. A second Open leaves the
    // earlier panel alive but no longer updated, which is why looping tests destroy it first.
    Ref<GameObject> m_Owner, m_Object;

private:
    Handle<Array<System::String>> m_Urls;
    Handle<Array<int32_t>> m_Gate;
    Handle<Game::GridNavigator> m_Navigator;
    std::tuple<int32_t, int32_t, bool, bool, bool> m_Saved;
};

TEST_F(LinkMenuTest, EntriesWithoutAnAddressAreDimmedAndTheirTouchesIgnored)
{
    SetAddresses({"", "https://b.example", "", "https://d.example"});
    Ref<LevelMenuG> panel = Open();
    EXPECT_TRUE(Dimmed(panel, 1) && Dimmed(panel, 3));
    EXPECT_FALSE(Dimmed(panel, 2) || Dimmed(panel, 4) || Dimmed(panel, 0));
    Touch(CentreOf(kButtons[1]), CentreOf(kButtons[1]));
    EXPECT_TRUE(OpenedAddresses().empty()) << "a dimmed entry never opens";
    // The ignored touch makes no sound either, so the list still holds only the opening.
    EXPECT_EQ(s_Calls, Calls{"panel open"});
    Touch(CentreOf(kButtons[2]), CentreOf(kButtons[2]));
    EXPECT_EQ(OpenedAddresses(), std::vector<std::string>{"https://b.example"});
    EXPECT_EQ(s_Calls, (Calls{"panel open", "sound 0"})) << "the panel stays open";
    // A single event for two taps: the dimmed entry must not report a link that was never opened.
    ASSERT_EQ(Events().size(), 1u);
    // Only the name and the address are looked for, so other fields in the line may change without
    // breaking the test.
    EXPECT_NE(Events()[0].find(R"("event":"LinkMenuOpen","parameters":{"url":"https://b.example"})"), std::string::npos)
        << Events()[0];
    EXPECT_TRUE(m_Object->get_activeSelf());
}

TEST_F(LinkMenuTest, TheKeysWalkTheEntriesWithAnAddressAndTheCloseButton)
{
    UseNavigator();
    const struct
    {
        const char* what;
        std::vector<const char*> urls;
        Cell first;
        std::vector<std::pair<const char*, Cell>> presses;
    } cases[] = {
        {"only entry 3: up and down both go to the close button and back",
         {"", "", "c", ""},
         {0, 2},
         {{"up", {1, 0}}, {"up", {0, 2}}, {"down", {1, 0}}, {"down", {0, 2}}}},
        {"all four: down to the last, then the close button, then the first",
         {"a", "b", "c", "d"},
         {0, 0},
         {{"down", {0, 1}}, {"down", {0, 2}}, {"down", {0, 3}}, {"down", {1, 0}}, {"down", {0, 0}}, {"up", {1, 0}},
          {"up", {0, 3}}}},
        {"none: the selection stays at (0, 0)", {"", "", "", ""}, {0, 0}, {{"up", {1, 0}}}},
    };
    // The presses of a case build on each other, each starting from the cell the one before it
    // reached.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetAddresses(c.urls);
        Ref<LevelMenuG> panel = Open();
        // The walk reads the cell through this navigator, so the test stops here if there is none.
        ASSERT_TRUE(panel->navigator);
        // The selection starts on the first entry with an address: with only entry 3 live that is
        // (0, 2), not (0, 0).
        EXPECT_EQ(At(panel), c.first);
        for (const auto& [key, cell] : c.presses)
        {
            Press(key);
            EXPECT_EQ(At(panel), cell) << key;
        }
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(LinkMenuTest, TheConfirmKeyOpensTheSelectedEntryOrCloses)
{
    UseNavigator();
    SetAddresses({"", "https://b.example", "", ""});
    Ref<LevelMenuG> panel = Open();
    // Entry 2 is the only one with an address, so the selection starts in row 1.
    EXPECT_EQ(At(panel), Cell(0, 1));
    Press("x");
    EXPECT_EQ(OpenedAddresses(), std::vector<std::string>{"https://b.example"});
    // Opening a link leaves the panel up, so the walk can go on from there. No other entry is
    // live, so one step down reaches the close button.
    Press("down");
    EXPECT_EQ(At(panel), Cell(1, 0));
    Press("x");
    EXPECT_EQ(s_Calls, (Calls{"panel open", "sound 0", "sound 0", "sound 1", "panel closed"}));
    EXPECT_FALSE(m_Object->get_activeSelf());
}

TEST_F(LinkMenuTest, AHeldEntryTakesTheHighlightBeforeItsTap)
{
    UseNavigator();
    SetAddresses({"a", "", "c", "d"});
    Ref<LevelMenuG> panel = Open();
    // All three touches here are begins without a release, so a change of cell can only come from
    // holding.
    TouchFrame({{1, 0, CentreOf(kButtons[2]).x, CentreOf(kButtons[2]).y}});
    Step();
    EXPECT_EQ(At(panel), Cell(0, 0)) << "a dimmed entry is not even held";
    TouchFrame({{1, 0, CentreOf(kButtons[3]).x, CentreOf(kButtons[3]).y}});
    Step();
    EXPECT_EQ(At(panel), Cell(0, 2)) << "held, not yet released";
    // Moving the highlight must not open the link, which has to wait for the release.
    EXPECT_TRUE(OpenedAddresses().empty());
    TouchFrame({{1, 0, CentreOf(kButtons[0]).x, CentreOf(kButtons[0]).y}});
    Step();
    EXPECT_EQ(At(panel), Cell(1, 0)) << "the close button's cell";
}

TEST_F(LinkMenuTest, TheFourthEntrysRewardAndAlternativeForms)
{
    const struct
    {
        const char* what;
        const char* fourth;
        int32_t language;
        bool rewardOn;
        Calls calls; // after the opening
        std::vector<std::string> opened, loaded;
        size_t events;
    } cases[] = {
        {"the reward open: the prompt first, even in language 4", "https://d.example", 4, true,
         {"prompt open Link Menu 0", "prompt show 1"}, {}, {}, 0},
        {"language 4, no reward: the alternative scene, no event", "https://d.example", 4, false,
         {"sound 0"}, {}, {Game::kLinkMenuAlternativeSceneName}, 0},
        {"language 4, no address: nothing", "", 4, false, {}, {}, {}, 0},
        {"another language: the link", "https://d.example", 2, false, {"sound 0"}, {"https://d.example"}, {}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetAddresses({"a", "b", "c", c.fourth});
        GameState::Statics().languageIndex = c.language;
        // The reward also needs its date to have passed, which SetUp arranges, so this flag alone
        // turns it on or off.
        GameState::Statics().linkRewardBlocked = !c.rewardOn;
        // These three logs keep growing over the cases, so only what is added after this point is
        // compared. The list of calls needs no such mark, as Open starts it again.
        const size_t loadsBefore = LoadsAsked().size(), openedBefore = OpenedAddresses().size(),
                     eventsBefore = Events().size();
        Ref<LevelMenuG> panel = Open();
        // Called directly and not by a touch. A dimmed entry ignores touches, so this is how the
        // case without an address reaches the entry's own check.
        panel->OpenEntry(4);
        Step();
        Calls expected = {"panel open"};
        // The expected list starts with the opening entry that Open writes, followed by the calls
        // of the case.
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(s_Calls, expected);
        EXPECT_EQ(std::vector<std::string>(OpenedAddresses().begin() + openedBefore, OpenedAddresses().end()), c.opened);
        EXPECT_EQ(std::vector<std::string>(LoadsAsked().begin() + loadsBefore, LoadsAsked().end()), c.loaded);
        EXPECT_EQ(Events().size() - eventsBefore, c.events);
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
    // Entries run from 1 to 4. For 5, both the index into the four addresses (4) and the one into
    // the five buttons (5) lie past the end.
    EXPECT_EQ(RaisedName([&] { Open()->OpenEntry(5); }), "System.IndexOutOfRangeException") << "a caller error";
}

TEST_F(LinkMenuTest, AnOutsideTouchClosesOnReleaseAndNoButtonActsMeanwhile)
{
    // Every entry has an address, so entry 2 is live and its silence below cannot be put down to
    // dimming.
    SetAddresses({"a", "b", "c", "d"});
    Open();
    // Starts on entry 2 and ends outside the panel. The link needs the release on the entry and
    // closing needs the start outside, so neither happens.
    Touch(CentreOf(kButtons[2]), kOutside);
    EXPECT_EQ(s_Calls, Calls{"panel open"}) << "inside, released outside: nothing";
    // The same path reversed: the start outside decides, so the release over entry 2 closes the
    // panel and does not open its link.
    Touch(kOutside, CentreOf(kButtons[2]));
    EXPECT_EQ(s_Calls, (Calls{"panel open", "sound 1", "panel closed"}));
    EXPECT_TRUE(OpenedAddresses().empty());
    EXPECT_FALSE(m_Object->get_activeSelf());
}
} // namespace LinkMenuTests
