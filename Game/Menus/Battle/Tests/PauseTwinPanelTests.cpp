// The pause panels of the second and third modes on real touches and keys,
// each case run on both twins over a recording controller of its mode: the
// banner through the battle's start-up pair, the navigator rebuilt at every
// showing, the first held button winning, the highlight following a
// sliding finger, retire's sounds and stage end, and the options panel
// opened in the twin's owner mode.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Menus/Battle/PanelTwinA.h"
#include "Game/Menus/Battle/PanelTwinB.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <functional>
#include <string>
#include <vector>

namespace DialogsTest
{
// Each records what it is asked ("B pause panel 0", "C end battle 1"); its
// pause switch hides the panel as the real controller's does, its SetPaused
// (like the real one) leaves the panel alone.
class TwinControllerB : public Game::BattleControllerModeB
{
    KELTO_MANAGED_CLASS(TwinControllerB, Game::BattleControllerModeB)

public:
    void Awake() override {}
    void Start() override {}
    void ClearRegistries() override {}
    // No case lists this entry. Since the logs are compared whole, a panel that paused or resumed
    // through SetPaused would fail its case.
    void SetPaused(bool pause) override { Calls().push_back("B paused " + std::to_string(pause)); }
    // Logged before the panel is hidden, so the entry stands ahead of anything the hide might log.
    // Resume and retire never hide the panel themselves; without this Show call it would stay up.
    void ShowPausePanel(bool show) override
    {
        Calls().push_back("B pause panel " + std::to_string(show));
        pausePanel->Show(show);
    }
    // The flag means failed, so retiring is expected as "B end battle 1".
    void EndBattle(bool failed) override { Calls().push_back("B end battle " + std::to_string(failed)); }
};

// The same recorder for the third mode. Only the letter in front differs, so a case can build its
// expected calls from the twin's name and serve both panels.
class TwinControllerC : public Game::BattleControllerModeC
{
    KELTO_MANAGED_CLASS(TwinControllerC, Game::BattleControllerModeC)

public:
    void Awake() override {}
    void Start() override {}
    void ClearRegistries() override {}
    void SetPaused(bool pause) override { Calls().push_back("C paused " + std::to_string(pause)); }
    void ShowPausePanel(bool show) override
    {
        Calls().push_back("C pause panel " + std::to_string(show));
        pausePanel->Show(show);
    }
    void EndBattle(bool failed) override { Calls().push_back("C end battle " + std::to_string(failed)); }
};

namespace
{
using Game::GameState;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using ToolkitTest::FingerEvent;
using Strings = std::vector<std::string>;

// The middle of each button: Build makes them 200 wide from x 380, and 60 high from the dialog
// layout's own y, hence the 30 added here and taken off again there.
constexpr float kTwinButtonX = 480;
constexpr float kTwinRowY[3] = {Layout::kResumeY + 30, Layout::kOptionsY + 30, Layout::kGiveUpY + 30};

// One twin as the tests drive it: its component and what differs.
struct Twin
{
    std::string name; // "B" or "C": its controller's calls
    int32_t ownerMode = 0;
    Ref<KeltoEngine::ScriptBehaviour> panel;
    // The two panels share no base class that declares these methods, so each call is wrapped with
    // its concrete type. The wrappers hold their own reference to the panel.
    std::function<void(bool)> show;
    std::function<void()> update;
    std::function<Ref<GameObject>()> banner;
    std::function<Ref<Array<GUITexture>>()> faces;
};

class PauseTwinPanelTest : public DialogsFixture
{
protected:
    void SetUp() override
    {
        // The player must exist before a panel's Start looks for it, and the options panel before
        // Build stores its object in hudObject.
        DialogsFixture::SetUp();
        MakePlayer();
        options = MakeOptionsPanel();
    }

    // Assembles one twin as a battle scene would hold it, then leaves it hidden with the
    // navigator, if there is one, already filled once by the opening show.
    template<class Panel, class Controller>
    Twin Build(const char* name, int32_t ownerMode)
    {
        Ref<GameObject> root = New<GameObject>(System::String::New(std::string("Pause Twin ") + name));
        // Awake reads controllerObject, hudObject and all three button textures without null
        // checks, so the root stays inactive until they are set.
        root->SetActive(false);
        Ref<Panel> panel = root->AddComponent<Panel>();
        panel->buttonTextures = Array<GUITexture>::New(3);
        const char* names[] = {"Resume", "Hud", "Retire"};
        for (int i = 0; i < 3; ++i)
        {
            panel->buttonTextures[i] = MakeTexture(names[i], Rect(380, kTwinRowY[i] - 30, 200, 60));
            panel->buttonTextures[i]->get_transform()->set_parent(root->get_transform());
        }
        panel->controllerObject = New<GameObject>("Battle"_s);
        // Added under its recording class but found by Awake under the mode's real controller
        // type, which it derives from. It must be there before the panel wakes.
        Ref<Controller> controller = panel->controllerObject->template AddComponent<Controller>();
        // The link back to the panel, which the recorder's ShowPausePanel needs in order to hide
        // it.
        controller->pausePanel = panel;
        panel->hudObject = options->get_gameObject();
        root->SetActive(true); // wakes
        Frame(kFrame, {});     // Start finds the player
        // The controller's start-up pair.
        panel->Show(true);
        panel->Show(false);
        Twin twin;
        twin.name = name;
        twin.ownerMode = ownerMode;
        twin.panel = panel;
        twin.show = [panel](bool visible) { panel->Show(visible); };
        twin.update = [panel] { panel->Update(); };
        twin.banner = [panel] { return panel->banner; };
        twin.faces = [panel] { return panel->buttonTextures; };
        return twin;
    }

    // Both twins, each built afresh.
    std::vector<std::function<Twin()>> Twins()
    {
        // Returns builders, not built twins, so a twin comes to life only when a case calls its
        // builder. The numbers are the owner modes the options panel is expected to receive.
        return {[this] { return Build<Game::PanelTwinA, TwinControllerB>("B", 2); },
                [this] { return Build<Game::PanelTwinB, TwinControllerC>("C", 3); }};
    }

    // Update is called by hand after the touches are fed, once per frame of events, so each step
    // of a gesture can be checked by itself.
    void Touch(const Twin& twin, std::vector<FingerEvent> events)
    {
        TouchFrame(events);
        twin.update();
    }
    void Tap(const Twin& twin, float y)
    {
        Touch(twin, {{0, kBegan, kTwinButtonX, y}});
        Touch(twin, {{0, kEnded, kTwinButtonX, y}});
        NextFrame();
    }
    // The panel acts when a key goes up, so the key is down for one frame and up in the next. It
    // reads keys through the editor key checks, hence the platform switch round the two frames.
    // The panel's object is handed to Frame instead of calling update by hand.
    void Release(const Twin& twin, const char* key)
    {
        SetPlatform(0);
        Key(key, true);
        Frame(kFrame, {twin.panel->get_gameObject()});
        Key(key, false);
        Frame(kFrame, {twin.panel->get_gameObject()});
        SetPlatform(8);
    }
    // Counts the banner components that exist in the scene, whoever holds them, so a banner the
    // panel had lost track of would be counted too.
    static int32_t Banners()
    {
        return KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<Game::BannerAdController>())->Length();
    }
    static bool Shown(const Twin& twin) { return twin.panel->get_gameObject()->get_activeSelf(); }

    Ref<Game::OptionsPanel> options;
};

TEST_F(PauseTwinPanelTest, TheBattlesStartUpPairLeavesNoBannerAndAHideBeforeAnyShowMakesOne)
{
    SetPlatform(1); // no ad SDK calls from the banner's own start-up
    // Both flags are switched on, since with ads off a request for a banner gives null and the
    // counts below would prove nothing.
    GameState::Statics().adsEnabled = true;
    Game::BannerAdController::Statics().adsEnabled = true;
    for (const auto& make : Twins())
    {
        Twin twin = make();
        SCOPED_TRACE(twin.name);
        // Destroy takes effect at the end of the frame, so a frame has to pass before the banner
        // is gone from the count.
        Frame(kFrame, {});
        EXPECT_EQ(Banners(), 0) << "made by the show, destroyed by the hide";
        EXPECT_FALSE(Shown(twin));
        // The panel's field still refers to the destroyed banner here. That compares equal to
        // null, so this showing asks for a new one.
        twin.show(true);
        EXPECT_EQ(Banners(), 1);
        twin.show(false);
        Frame(kFrame, {});
        EXPECT_EQ(Banners(), 0);
        KeltoEngine::Object::DestroyImmediate(twin.panel->get_gameObject());
    }
    // A panel hidden before it was ever shown.
    Ref<GameObject> root = New<GameObject>("Never Shown"_s);
    // Never activated, so Awake doesn't run and there is no controller or navigator; SetBanner
    // touches only the banner field and works without them.
    root->SetActive(false);
    Ref<Game::PanelTwinA> never = root->AddComponent<Game::PanelTwinA>();
    // With no banner held, SetBanner makes one before it looks at its argument, so even a hide
    // leaves one behind.
    never->SetBanner(false);
    EXPECT_EQ(Banners(), 1);
    EXPECT_TRUE(never->banner);
    SetPlatform(8);
}

TEST_F(PauseTwinPanelTest, WithANavigatorEveryShowingSelectsResumeAndPaintsTheFaces)
{
    // A colour to paint over: tint0 afterwards proves that the showing painted the face, and the
    // marker still there proves that it didn't.
    const Color marker(0.2f, 0.9f, 0.2f, 1.0f);
    for (bool withNavigator : {true, false})
    {
        SCOPED_TRACE(withNavigator ? "navigator" : "no navigator");
        // Set up before any twin is built, because Awake fetches the navigator once and keeps it.
        Ref<Game::GridNavigator> navigator = withNavigator ? UseNavigator() : nullptr;
        if (!withNavigator)
            GameState::Statics().navigatorEnabled = false;
        for (const auto& make : Twins())
        {
            Twin twin = make();
            SCOPED_TRACE(twin.name);
            for (int showing = 0; showing < 2; ++showing)
            {
                for (int i = 0; i < 3; ++i)
                    twin.faces()[i]->set_color(marker);
                // Moves the highlight off row 0, so that finding it at 0 after the showing proves
                // that resume was selected afresh.
                if (navigator)
                    navigator->SetRow(2);
                twin.show(true);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(twin.faces()[i]->get_color(), withNavigator ? Game::GuiPalette::Statics().tint0 : marker);
                if (navigator)
                {
                    EXPECT_EQ(navigator->GetRow(), 0);
                    // Build has already shown the panel once, so without the Reset in Show the
                    // entries would pile up to six here.
                    EXPECT_EQ(navigator->entries->Count(), 3);
                }
                twin.show(false);
            }
            KeltoEngine::Object::DestroyImmediate(twin.panel->get_gameObject());
        }
    }
}

TEST_F(PauseTwinPanelTest, TouchedButtonsRunTheirEntriesAndTheFirstOfTwoHeldWins)
{
    for (const auto& make : Twins())
    {
        Twin twin = make();
        SCOPED_TRACE(twin.name);
        const std::string n = twin.name;
        // Row 1 is missing because it calls no controller; the options panel has its own case
        // below. Retire plays its sound twice, before and after clearing the navigator, and hides
        // the panel before ending the battle.
        const struct
        {
            int row;
            Strings calls;
        } kCases[] = {
            {0, {"sound 0", n + " pause panel 0"}},
            {2, {"sound 1", "sound 1", n + " pause panel 0", n + " end battle 1"}},
        };
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.row);
            twin.show(true);
            TakeCalls();
            Tap(twin, kTwinRowY[c.row]);
            EXPECT_EQ(TakeCalls(), c.calls);
            EXPECT_FALSE(Shown(twin)) << "the controller hid it";
        }
        // Resume and retire both under the finger: resume alone.
        twin.show(true);
        // Lays the retire button over resume, so one finger holds both. Update returns after the
        // first held button in array order, so entry 0 runs and entry 2 is never reached.
        twin.faces()[2]->set_pixelInset(Rect(380, kTwinRowY[0] - 30, 200, 60));
        TakeCalls();
        Tap(twin, kTwinRowY[0]);
        EXPECT_EQ(TakeCalls(), (Strings{"sound 0", n + " pause panel 0"}));
        KeltoEngine::Object::DestroyImmediate(twin.panel->get_gameObject());
    }
}

TEST_F(PauseTwinPanelTest, TheConfirmKeyRunsTheHighlightedRowAndRetireClearsTheGrid)
{
    Ref<Game::GridNavigator> navigator = UseNavigator();
    for (const auto& make : Twins())
    {
        Twin twin = make();
        SCOPED_TRACE(twin.name);
        const std::string n = twin.name;
        // Row 3 lies past the last button and falls to the default branch of Run, so the confirm
        // key does nothing. It also follows retire, so the showing in between must refill the
        // cleared grid.
        const struct
        {
            int32_t row;
            Strings calls;
        } kCases[] = {
            {0, {"sound 0", n + " pause panel 0"}},
            {2, {"sound 1", "sound 1", n + " pause panel 0", n + " end battle 1"}},
            {3, {}},
        };
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.row);
            twin.show(true);
            navigator->SetRow(c.row);
            TakeCalls();
            Release(twin, "x");
            EXPECT_EQ(TakeCalls(), c.calls);
            if (c.row == 2)
            {
                // Retire clears the grid before the controller hides the panel, and a hide returns
                // before the buttons are registered, so the grid stays empty.
                EXPECT_EQ(navigator->entries->Count(), 0) << "retire clears the grid";
            }
        }
        KeltoEngine::Object::DestroyImmediate(twin.panel->get_gameObject());
    }
}

TEST_F(PauseTwinPanelTest, AFingerSlidingOntoTheHudButtonMovesTheHighlightBeforeTheTap)
{
    Ref<Game::GridNavigator> navigator = UseNavigator();
    for (const auto& make : Twins())
    {
        Twin twin = make();
        SCOPED_TRACE(twin.name);
        twin.show(true);
        TakeCalls();
        // The press lands off all three buttons, so the hold in the next step comes from the slide
        // alone.
        Touch(twin, {{0, kBegan, 900, 100}}); // nowhere
        const Color marker(0.9f, 0, 0, 1);
        // A marker again: the highlight's move to row 1 must replace the saved colour with the
        // normal tint.
        navigator->SetSavedColor(marker);
        Touch(twin, {{0, kMoved, kTwinButtonX, kTwinRowY[1]}});
        EXPECT_EQ(navigator->GetRow(), 1);
        EXPECT_EQ(navigator->GetSavedColor(), Game::GuiPalette::Statics().tint0);
        // Following the finger is silent; the choice sound belongs to the arrow keys and to the
        // tap itself.
        EXPECT_EQ(TakeCalls(), Strings{}) << "held, not tapped";
        EXPECT_TRUE(Shown(twin));
        Touch(twin, {{0, kEnded, kTwinButtonX, kTwinRowY[1]}});
        NextFrame();
        // Neither the panel's hide nor the opening of the options panel is logged, so the choice
        // sound is the only entry.
        EXPECT_EQ(TakeCalls(), Strings{"sound 0"}) << "the options panel opens";
        KeltoEngine::Object::DestroyImmediate(twin.panel->get_gameObject());
    }
}

TEST_F(PauseTwinPanelTest, TheHudButtonOpensTheOptionsPanelInTheTwinsModeAndClosingShowsItAgain)
{
    for (const auto& make : Twins())
    {
        Twin twin = make();
        SCOPED_TRACE(twin.name);
        twin.show(true);
        TakeCalls();
        Tap(twin, kTwinRowY[1]);
        EXPECT_FALSE(Shown(twin));
        EXPECT_TRUE(options->get_gameObject()->get_activeSelf());
        EXPECT_EQ(options->ownerMode, twin.ownerMode);
        // The twin passes its game object to Open, while owner compares equal to the panel
        // component on that object.
        EXPECT_EQ(options->owner.Get(), twin.panel.Get());
        // Also readies the next twin: the options panel is made once in SetUp and shared, so it
        // has to be closed again before the next builder runs.
        options->Cancel();
        EXPECT_FALSE(options->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(Shown(twin)) << "the options panel hands back to its owner";
        KeltoEngine::Object::DestroyImmediate(twin.panel->get_gameObject());
    }
}
} // namespace
} // namespace DialogsTest

// Both recorders take managed names of their own under "Game.Tests", beside the real controllers
// they derive from.
KELTO_REGISTER_CLASS(DialogsTest::TwinControllerB, "Assembly-CSharp", "Game.Tests", "TwinControllerB") {}
KELTO_REGISTER_CLASS(DialogsTest::TwinControllerC, "Assembly-CSharp", "Game.Tests", "TwinControllerC") {}
