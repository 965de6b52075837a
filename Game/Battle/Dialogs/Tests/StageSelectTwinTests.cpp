// The result screens of modes B and C on the select screen's fixture: the
// rows, points, stars, best score and currency BuildList shows and settles
// (and what survives a restart), the touch and key input, the notice
// sequence through the real notice panel and the leave actions.
#include "Game/Battle/Dialogs/Tests/ResultScreenFixture.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Effects/Targets/SpawnerBase.h"
#include "Game/Menus/Battle/NextStagePanelC.h"
#include "Game/Menus/Battle/PanelTwinA.h"
#include "Game/Menus/Battle/PanelTwinB.h"
#include "Game/Battle/SidePanelB.h"
#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/StringTable.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Rendering/TextMesh.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/TagsAndLayers.h"

#include <cmath>
#include <string>
#include <vector>

namespace ResultTest
{
// "clear halt" when the screen leaves.
#define TWIN_CONTROLLER(Name, Controller)                                                                              \
    class Name : public Controller                                                                                     \
    {                                                                                                                  \
        KELTO_MANAGED_CLASS(Name, Controller)                                                                          \
                                                                                                                       \
    public:                                                                                                            \
        void Awake() override {}                                                                                       \
        void Start() override {}                                                                                       \
        void Update() override {}                                                                                      \
        void ClearRegistries() override {}                                                                             \
        void ClearPausedFlag() override { Calls().push_back("clear halt"); }                                           \
    };
// The empty overrides keep the battle logic of the base classes from running, so the screen gets a
// controller that does nothing but note the lifted halt. The note goes into the same list as the
// sounds and panel calls, which lets a test check their order.
TWIN_CONTROLLER(TwinControllerB, Game::BattleControllerModeB)
TWIN_CONTROLLER(TwinControllerC, Game::BattleControllerModeC)
#undef TWIN_CONTROLLER

// "loadout 1".
class TwinSidePanelB : public Game::SidePanelB
{
    KELTO_MANAGED_CLASS(TwinSidePanelB, Game::SidePanelB)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    // A bool passed to to_string becomes an int, so the record reads "loadout 1" for shown and
    // "loadout 0" for hidden. The base Show is not called, so no real panel opens.
    void Show(bool visible) override { Calls().push_back("loadout " + std::to_string(visible)); }
};

// Mode C's loadout panel, the next-stage panel.
class TwinSidePanelC : public Game::NextStagePanelC
{
    KELTO_MANAGED_CLASS(TwinSidePanelC, Game::NextStagePanelC)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    // Writes the same text as the mode B panel, so one check can serve both modes.
    void Show(bool visible) override { Calls().push_back("loadout " + std::to_string(visible)); }
};

// The pause panels stay out of the run.
class RunTwinA : public Game::PanelTwinA
{
    KELTO_MANAGED_CLASS(RunTwinA, Game::PanelTwinA)

public:
    void Show(bool) override {}
};
class RunTwinB : public Game::PanelTwinB
{
    KELTO_MANAGED_CLASS(RunTwinB, Game::PanelTwinB)

public:
    void Show(bool) override {}
};

// The controller's own player: a bare object, its views and HUD left out.
class RunPlayer : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(RunPlayer, Game::PlayerController)

public:
    // The empty Awake, Start and Update let the battle controller share its object with a player
    // that does no work of its own.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void HideWeaponView() override {}
    void ShowWeaponView() override {}
};

// One wave of waveSize, always ready; "spawner begin" when started.
class RunSpawner : public Game::SpawnerBase
{
    KELTO_MANAGED_CLASS(RunSpawner, Game::SpawnerBase)

public:
    void Start() override {}
    void Stop() override {}
    void SelectWave(int32_t) override {}
    void Play() override { Calls().push_back("spawner begin"); }
    bool IsFinished() override { return true; }
    int32_t GetWaveCount() override { return 1; }
    // The 12 has to agree with the single entry of waveSizes in Battle and with the twelve kills
    // in Run, which together make up the quota.
    int32_t GetObjectCount(int32_t) override { return 12; }
};

namespace
{
using Game::GameState;
using Game::StageSelectScreenB;
using Game::StageSelectScreenC;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using ToolkitTest::FingerEvent;

// Lies below the first star threshold of 1000, so any total that earns a star also beats it. A row
// that still shows 500 afterwards proves that the old best was kept.
constexpr int32_t kPriorBest = 500;

class StageSelectTwinTest : public ResultScreenTest
{
protected:
    void SetUp() override
    {
        ResultScreenTest::SetUp();
        MakePlayer();
        // Stage 0 of chapter 0 rated at totals above {1000, 2000, 3000}, 10
        // coins a star.
        SetThresholds(1, {1000, 2000, 3000, 10});
        // Both modes get the same numbers, so one table of cases can serve them. The limits are
        // exclusive: 1000 earns no star, 1010 earns one, 2500 two and 3500 three.
        SetThresholds(2, {1000, 2000, 3000, 10});
    }

    // A fresh run in the mode at stage 0 of chapter 0, unrated with a best
    // of kPriorBest, the next chapter closed.
    void Prepare(int32_t mode)
    {
        // The file is deleted before the restart so that a case in a loop cannot inherit the
        // records or coins of the one before it. The checks on currency compare the whole balance
        // and rely on it starting at 0.
        Game::SaveStore::DeleteFile();
        Restart();
        S().currentMode = mode;
        S().chapterByMode[mode] = 0;
        S().stageRecords[mode][0][0][1] = 0;
        S().stageRecords[mode][0][0][2] = kPriorBest;
        // Keeps the next-stage button off by default. A test that wants it on sets this entry to 1
        // after Prepare, which would otherwise overwrite it, and before it builds the list.
        S().chapterUnlocksByMode[mode][1] = 0;
    }

    // The screen as its scene holds it, woken and started, then hidden by
    // the controller's start-up pair; records cleared.
    template <class Screen, class Controller, class Side> Ref<Screen> Make()
    {
        // Each text starts out holding its own object name. A check for an empty string or a
        // number therefore cannot pass on a text the screen never wrote.
        auto childText = [](const Ref<GameObject>& parent, const char* name, float x, float y) {
            Ref<GUIText> text = MakeText(name);
            text->get_transform()->set_parent(parent->get_transform());
            text->set_pixelOffset(KeltoEngine::Vector2(x, y));
            text->set_text(System::String::New(name));
            return text;
        };
        auto childTexture = [](const Ref<GameObject>& parent, const char* name, Rect inset) {
            return ChildTexture(parent, name, inset);
        };
        Ref<GameObject> root = New<GameObject>("Twin Screen"_s);
        // The object stays inactive while its component is added and its fields are filled, so the
        // screen wakes with everything in place. Activating it earlier would run its start-up on
        // empty fields.
        root->SetActive(false);
        Ref<Screen> made = root->AddComponent<Screen>();
        for (int i = 0; i < 5; ++i)
            made->buttonTextures[i] = childTexture(root, ("Button" + std::to_string(i)).c_str(),
                                                   Rect(kButtonSpots[i].x, kButtonSpots[i].y, 150, 60));
        made->nextStageCaption = childText(root, "NextStage", 700, 200);
        made->headerText = childText(root, "Header", 300, 600);
        for (int i = 0; i < 5; ++i)
            made->rowLabelTexts[i] = childText(root, ("Label" + std::to_string(i)).c_str(), 600, 450 - 40.0f * i);
        // The values start at x 0, away from their labels at 600, so an offset next to a label can
        // only come from the screen's own layout.
        for (int i = 0; i < 4; ++i)
            made->rowValueTexts[i] = childText(root, ("Value" + std::to_string(i)).c_str(), 0, 450 - 40.0f * i);
        made->rewardTexts = Array<GUIText>::New(7);
        for (int i = 0; i < 7; ++i)
            made->rewardTexts[i] = childText(root, ("Reward" + std::to_string(i)).c_str(), 800, 450 - 40.0f * i);
        // The first three marks are the stars, the fourth is the bonus icon, which follows
        // clearing and not the rating.
        made->starMarks = Array<GUITexture>::New(4);
        for (int i = 0; i < 4; ++i)
            made->starMarks[i] = childTexture(root, ("Star" + std::to_string(i)).c_str(), Rect(900 + 40.0f * i, 560, 32, 32));
        // Every picture is 10 pixels wider than the one before, starting at 90. A value lined up
        // with the wrong row's picture would land at a different x and fail the check.
        for (int i = 0; i < 7; ++i)
            made->rowLabelImages[i] = childTexture(root, ("LabelImage" + std::to_string(i)).c_str(),
                                                   Rect(600, 450 - 40.0f * i, 90 + 10.0f * i, 30));
        made->taskMarks[0] = childTexture(root, "TaskMark", Rect(250, 100, 20, 20));
        made->controllerObject = New<GameObject>("Battle"_s);
        made->controllerObject->template AddComponent<Controller>();
        made->sidePanelObject = New<GameObject>("Loadout"_s);
        made->sidePanelObject->template AddComponent<Side>();

        Ref<GameObject> panelRoot = MakeNotice()->get_gameObject();
        made->noticePanelObject = panelRoot;
        root->SetActive(true);
        Frame();
        // The notice panel is on for one frame and then off again, so its own start-up is over
        // before a test opens it through the screen. It also begins each test hidden.
        panelRoot->SetActive(true);
        Frame();
        panelRoot->SetActive(false);
        made->Show(true);
        made->Show(false);
        // Drops whatever the start-up recorded, so a test sees only its own calls. The screen is
        // returned hidden, and a test that needs input has to call Show(true) first.
        TakeCalls();
        return made;
    }
    Ref<StageSelectScreenB> MakeB() { return Make<StageSelectScreenB, TwinControllerB, TwinSidePanelB>(); }
    Ref<StageSelectScreenC> MakeC() { return Make<StageSelectScreenC, TwinControllerC, TwinSidePanelC>(); }

    // One frame of the screen with these touches; a tap on button i.
    template <class Screen> void TouchTwin(const Ref<Screen>& twin, const std::vector<FingerEvent>& events)
    {
        TouchFrame(events);
        twin->Update();
    }
    template <class Screen> void TapTwin(const Ref<Screen>& twin, int button)
    {
        TouchTwin(twin, {{0, kBegan, ButtonX(button), ButtonY(button)}});
        TouchTwin(twin, {{0, kEnded, ButtonX(button), ButtonY(button)}});
        // The last frame only empties the touches and does not update the screen, which may have
        // been hidden by the tap. A test that needs the screen to see the empty frame updates it
        // itself.
        TouchFrame({});
    }
    // Real seconds in frames of 0.05 s, the screen updated after each.
    template <class Screen> void WaitTwin(const Ref<Screen>& twin, float seconds)
    {
        // The margin of 0.001 absorbs the rounding error of adding 0.05 repeatedly. A wait of 0.7
        // takes 14 frames; without the margin a sum just short of 0.7 could add a fifteenth and
        // reach 0.75, the delay before a notice.
        for (float waited = 0; waited < seconds - 0.001f; waited += 0.05f)
        {
            SceneBehavioursTest::Frame(0.05f, {});
            // The frame above is given no objects, so the screen is updated by hand. The check is
            // made every time because a notice can hide the screen in the middle of a wait, and a
            // hidden object gets no updates.
            if (twin->get_gameObject()->get_activeSelf())
                twin->Update();
        }
    }
    // A key released on an editor platform in the screen's frame.
    template <class Screen> void ReleaseTwin(const Ref<Screen>& twin, const char* key)
    {
        // The key goes down in one frame and up in the next, since the screen acts on the release.
        // Platform 8 is put back at the end for the touches that may follow.
        SetPlatform(0);
        Key(key, true);
        SceneBehavioursTest::Frame(kFrame, {twin->get_gameObject()});
        Key(key, false);
        SceneBehavioursTest::Frame(kFrame, {twin->get_gameObject()});
        SetPlatform(8);
    }
    template <class Screen> int32_t StarsShown(const Ref<Screen>& twin)
    {
        int32_t shown = 0;
        // Stops at three because the fourth mark is the bonus icon, which would add one to every
        // cleared stage.
        for (int i = 0; i < 3; ++i)
            shown += twin->starMarks[i]->get_enabled() ? 1 : 0;
        return shown;
    }
};

// The fields up to rounds are what goes into BuildList, the rest is what the screen, the records
// and the balance must show afterwards.
struct RowCase
{
    const char* name;
    bool modeC;
    bool failed;
    // kills, hits, shots (runStats 2, 1, 4), the further counter (3).
    int32_t kills, hits, shots, further;
    // The row shows the number less one, and points are given for that: wave 4 shows "3" and adds
    // 3 * 200 = 600, which with 5 kills makes 500 + 600 = 1100. Wave 0 shows "-" and adds nothing.
    int32_t rounds; // the controller's wave number
    // Hits over shots as a whole percent, cut and not rounded: 7 of 9 is 77.8 and shows "77%".
    // With no shots it is "0%" whatever the hits, so there is no division by zero.
    const char* accuracy;
    const char* roundsShown;
    int32_t total;
    // A failed run shows no stars even when its total passes the thresholds.
    int32_t stars;
    // Without a star mode B leaves the old best alone, while mode C stores a higher total even
    // from a failed run.
    int32_t best; // shown and stored
    // Five coins a kill, so 12 kills give "60 coins". A failed run shows the bare number.
    const char* base;
    // The star coins come first, then the full payment: one star and 12 kills give 10 and 10 + 60
    // = 70. It is empty after a failed run, which gets no star coins.
    const char* sum;
    int32_t paid;
    // Takes at least one star: the row that clears the stage with exactly 1000 points has none and
    // unlocks nothing.
    bool unlocked; // CompleteCurrentStage ran
};

// Default factors: 100 a kill, 10 an accuracy percent, 200 a round, 5 coins
// a kill.
const RowCase kRowCases[] = {
    {"twelve kills, 7 hits in 9 shots, no rounds", false, false, 12, 7, 9, 2, 0, "77%", "-", 1970, 1, 1970,
     "60 coins", "10 + bonus = 70", 70, true},
    {"hits but no shots, four rounds", false, false, 5, 5, 0, 0, 4, "0%", "3", 1100, 1, 1100, "25 coins",
     "10 + bonus = 35", 35, true},
    {"a total exactly on the first threshold", false, false, 10, 0, 0, 0, 1, "0%", "0", 1000, 0, kPriorBest,
     "50 coins", "0 + bonus = 50", 50, false},
    {"one accuracy percent above it", false, false, 10, 1, 100, 0, 1, "1%", "0", 1010, 1, 1010, "50 coins",
     "10 + bonus = 60", 60, true},
    {"B failed above the best keeps the best", false, true, 30, 0, 0, 0, 1, "0%", "0", 3000, 0, kPriorBest, "150",
     "", 150, false},
    {"C failed above the best stores the total", true, true, 30, 0, 0, 0, 1, "0%", "0", 3000, 0, 3000, "150", "",
     150, false},
    {"C cleared with three stars", true, false, 35, 0, 0, 0, 1, "0%", "0", 3500, 3, 3500, "175 coins",
     "30 + bonus = 205", 205, true},
};

TEST_F(StageSelectTwinTest, BuildListShowsPaysAndSettlesEachOutcome)
{
    for (const RowCase& c : kRowCases)
    {
        SCOPED_TRACE(c.name);
        Prepare(c.modeC ? 2 : 1);
        // Slots 1 to 4 are the inputs: hits, kills, the further counter and shots. BuildList also
        // writes into this same array, the run's seconds into slot 0 and the cleared mark into
        // slot 5.
        Ref<Array<int32_t>> stats = Array<int32_t>::New({0, c.hits, c.kills, c.further, c.shots, 0, 0, 0});
        // The two screens are separate types with the same member names, so a generic lambda runs
        // one set of checks on both.
        auto check = [&](auto twin) {
            // The wave number is read from the controller and not from the array, so it has to be
            // set before BuildList.
            twin->battleController->waveNumber = c.rounds;
            // Keeps the array from before the call. Applying the unlocks puts a new one in its
            // place, so comparing the two references shows whether that happened, even if the
            // contents are equal.
            Ref<Array<int32_t>> notices = twin->pendingNotices;
            twin->BuildList(stats, c.failed);
            EXPECT_EQ(TextOf(twin->rowValueTexts[0]), std::to_string(c.kills));
            EXPECT_EQ(TextOf(twin->rowValueTexts[1]), c.accuracy);
            EXPECT_EQ(TextOf(twin->rowValueTexts[2]), c.roundsShown);
            EXPECT_EQ(TextOf(twin->rowValueTexts[3]), std::to_string(c.further));
            EXPECT_EQ(TextOf(twin->rewardTexts[3]), std::to_string(c.total));
            EXPECT_EQ(StarsShown(twin), c.stars);
            EXPECT_EQ(TextOf(twin->rewardTexts[4]), Game::StringTable::Get(5)->ToUtf8() + std::to_string(c.best));
            EXPECT_EQ(S().stageRecords[S().currentMode][0][0][2], c.best) << "the stored best";
            EXPECT_EQ(TextOf(twin->rewardTexts[5]), c.base);
            EXPECT_EQ(TextOf(twin->rewardTexts[6]), c.sum);
            EXPECT_EQ(twin->starMarks[3]->get_enabled(), !c.failed) << "the bonus icon";
            // This is the whole balance, not a difference, and holds because Prepare leaves the
            // currency at 0.
            EXPECT_EQ(S().profile->currency, c.paid);
            EXPECT_EQ(twin->pendingNotices.Get() != notices.Get(), c.unlocked) << "the unlocks applied";
            // Follows the failed flag alone: a cleared stage without a star still gets 1.
            EXPECT_EQ(stats[5], c.failed ? 0 : 1);
            // The loadout button stays on: its panel's one way.
            EXPECT_TRUE(twin->sidePanelEnabled);
            EXPECT_FALSE(twin->buttonTextures[2]->get_color() == Game::GuiPalette::Statics().tint5);
            EXPECT_FALSE(twin->buttonTextures[4]->get_enabled()) << "no next stage";
            EXPECT_EQ(TextOf(twin->nextStageCaption), "");
            EXPECT_FALSE(twin->nextStageAvailable);
        };
        if (c.modeC)
            check(MakeC());
        else
            check(MakeB());
    }
}

TEST_F(StageSelectTwinTest, TheRunsSecondsAreWholeAndAnotherLanguageShowsPictures)
{
    Prepare(1);
    // Set before the screen is made, so that its start-up and BuildList both run in this language.
    S().languageIndex = 2;
    Ref<StageSelectScreenB> twin = MakeB();
    WaitTwin(twin, 59.9f);
    const float seconds = KeltoEngine::Time::get_timeSinceLevelLoad();
    // Guards the test itself: only with a fraction above one half do cutting and rounding give
    // different whole seconds. At a lower fraction the check on slot 0 would pass for either.
    ASSERT_GT(seconds - std::floor(seconds), 0.5f);
    Ref<Array<int32_t>> stats = Array<int32_t>::New({0, 0, 12, 0, 0, 0, 0, 0});
    twin->BuildList(stats, false);
    EXPECT_EQ(stats[0], static_cast<int32_t>(std::floor(seconds)));
    EXPECT_FALSE(twin->headerText->get_enabled());
    for (int i = 0; i < 4; ++i)
    {
        const Ref<GUITexture> label = twin->rowLabelImages[i];
        // Each value moves to the right edge of its own label picture plus a gap of 8 pixels.
        EXPECT_FLOAT_EQ(twin->rowValueTexts[i]->get_pixelOffset().x,
                        label->get_pixelInset().get_x() + label->GetScreenRect().get_width() + 8)
            << "row " << i;
    }
    // Twelve kills at 100 points, with no shots and no rounds, make 1200, which beats the prior
    // 500.
    EXPECT_EQ(TextOf(twin->rewardTexts[4]), "1200") << "no caption before the best score";
    const Ref<GUITexture> bestLabel = twin->rowLabelImages[5];
    EXPECT_FLOAT_EQ(twin->rewardTexts[4]->get_pixelOffset().x,
                    bestLabel->get_pixelInset().get_x() + bestLabel->GetScreenRect().get_width() + 8);
}

TEST_F(StageSelectTwinTest, TheSettledSectionsSurviveARestartAndANextStageIsOffered)
{
    Prepare(1);
    S().chapterUnlocksByMode[1][1] = 1;
    Ref<StageSelectScreenB> twin = MakeB();
    // 25 kills make 2500 points, above the second threshold and below the third, so two stars. The
    // payment is 25 * 5 + 2 * 10 = 145 coins.
    twin->BuildList(Array<int32_t>::New({0, 0, 25, 0, 0, 0, 0, 0}), false);
    EXPECT_TRUE(twin->buttonTextures[4]->get_enabled());
    EXPECT_TRUE(twin->nextStageAvailable);
    EXPECT_EQ(TextOf(twin->nextStageCaption), GameState::GetNextStageLabel()->ToUtf8());
    const int32_t paid = S().profile->currency;
    Restart();
    // The restart drops the state in memory, and the sync with false reads each section from the
    // file. The test never asks for a save, so the values can only be there if BuildList wrote
    // them.
    for (int32_t section : {1, 2, 4})
        GameState::SyncSection(section, false);
    EXPECT_EQ(S().stageRecords[1][0][0][2], 2500) << "the best score read back";
    EXPECT_EQ(S().stageRecords[1][0][0][1], 2) << "the stars read back";
    EXPECT_EQ(S().profile->currency, paid);
}

TEST_F(StageSelectTwinTest, TouchTakesOnlyWholeTapsOfTouchZeroOnEnabledButtons)
{
    Prepare(1);
    Ref<StageSelectScreenB> twin = MakeB();
    twin->BuildList(Array<int32_t>::New({0, 0, 1, 0, 0, 0, 0, 0}), false);
    twin->Show(true);
    TakeCalls();

    // A press sliding off its button ends elsewhere: nothing, normal tint.
    TouchTwin(twin, {{0, kBegan, ButtonX(3), ButtonY(3)}});
    // The finger leaves the button before it lifts. The tap counts only if press and release are
    // on the same button.
    TouchTwin(twin, {{0, kMoved, kEmptyX, kEmptyY}});
    TouchTwin(twin, {{0, kEnded, kEmptyX, kEmptyY}});
    TouchFrame({});
    // The screen forgets its finger only in an update that finds no touches, so the empty frame
    // needs this extra call.
    twin->Update();
    EXPECT_EQ(twin->touchFingerId, -1) << "forgotten without a touch";
    EXPECT_FALSE(twin->inputLocked);
    EXPECT_TRUE(twin->buttonTextures[3]->get_color() == Game::GuiPalette::Statics().tint0);

    // A second finger on a button does nothing.
    TouchTwin(twin, {{0, kBegan, kEmptyX, kEmptyY}, {1, kBegan, ButtonX(3), ButtonY(3)}});
    TouchTwin(twin, {{0, kEnded, kEmptyX, kEmptyY}, {1, kEnded, ButtonX(3), ButtonY(3)}});
    TouchFrame({});
    EXPECT_FALSE(twin->inputLocked);

    // The next-stage button is off without a next stage.
    TapTwin(twin, 4);
    EXPECT_FALSE(twin->inputLocked);
    // Covers all three attempts since the list was last emptied: the slide, the second finger and
    // the switched-off button made no sound and lifted no halt.
    EXPECT_TRUE(Calls().empty());

    // Back leaves through the fader once, with sound 1, the halt lifted.
    TapTwin(twin, 3);
    // The first tap locks the input, so the second must leave no trace: the lists below hold one
    // halt, one sound and one scene.
    TapTwin(twin, 3);
    EXPECT_TRUE(twin->inputLocked);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"clear halt", "sound 1"}));
    EXPECT_EQ(Scenes(), std::vector<std::string>{std::string(Game::ResultScreen::kQuitSceneName) + "@0.5"});
}

// Each mode's loadout button takes touches after the stage: the screen hides
// under its panel (mode B's side panel, mode C's next-stage panel) without
// leaving, and the panel's back shows it again.
TEST_F(StageSelectTwinTest, TheLoadoutButtonOpensItsPanelAfterTheStage)
{
    auto check = [&](auto twin) {
        // Passes a failed run, so the button is shown to work without a cleared stage.
        twin->BuildList(Array<int32_t>::New({0, 0, 1, 0, 0, 0, 0, 0}), true);
        twin->Show(true);
        TakeCalls();
        TapTwin(twin, 2);
        EXPECT_FALSE(twin->inputLocked);
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 0", "loadout 1"}));
        EXPECT_FALSE(twin->get_gameObject()->get_activeSelf()) << "the screen hides under the panel";
        EXPECT_TRUE(Scenes().empty());
        // The recording panel has no back button of its own, so the test makes the call that
        // brings the screen back.
        twin->Show(true);
        EXPECT_TRUE(twin->get_gameObject()->get_activeSelf());
    };
    {
        SCOPED_TRACE("mode B");
        Prepare(1);
        check(MakeB());
    }
    {
        SCOPED_TRACE("mode C");
        Prepare(2);
        check(MakeC());
    }
}

TEST_F(StageSelectTwinTest, EachActionLeavesItsWay)
{
    struct Case
    {
        int button;
        std::vector<std::string> calls;
        // Besides the empty string, "next" is a marker for the stage's own scene, looked up in the
        // mode's table once the tap has moved the chapter on. Any other text is compared as it is.
        std::string scene; // empty: the level reloads at once
        bool seekNext;
    };
    const std::string menu = std::string(Game::ResultScreen::kContinueSceneName) + "@0.5";
    const Case cases[] = {
        {0, {"clear halt", "sound 0"}, "", false},
        {1, {"clear halt", "sound 0"}, menu, true},
        {4, {"clear halt", "sound 0"}, "next", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        Prepare(2);
        S().chapterUnlocksByMode[2][1] = 1;
        Ref<StageSelectScreenC> twin = MakeC();
        // The run has failed, yet the next stage can still be taken, because its chapter was
        // opened beforehand.
        twin->BuildList(Array<int32_t>::New({0, 0, 1, 0, 0, 0, 0, 0}), true);
        twin->Show(true);
        TakeCalls();
        ForgetRecords();
        // The scene and load records outlive a case, so they are emptied here. Otherwise the
        // single load expected from a retry would include those of earlier cases.
        ForgetLoads();
        S().seekNextStageOnReturn = false;
        TapTwin(twin, c.button);
        EXPECT_TRUE(twin->inputLocked);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(S().seekNextStageOnReturn, c.seekNext);
        if (c.scene.empty())
        {
            EXPECT_TRUE(Scenes().empty());
            // The retry loads the level directly and does not pass through the fader, which is why
            // the scene list above stays empty.
            EXPECT_EQ(LoadsAsked().size(), 1u) << "the battle scene again, at once";
        }
        else if (c.scene == "next")
        {
            EXPECT_EQ(S().chapterByMode[2], 1);
            EXPECT_EQ(Scenes(), std::vector<std::string>{S().sceneNamesByMode[2][1]->ToUtf8() + "@0.5"});
        }
        else
            EXPECT_EQ(Scenes(), std::vector<std::string>{c.scene});
    }
}

TEST_F(StageSelectTwinTest, NoticesChainThroughThePanelAndSlotThreeIsNeverAnnounced)
{
    Prepare(1);
    Ref<StageSelectScreenB> twin = MakeB();
    // Only -1 marks a slot as having nothing to announce, so the 0 in slot 2 is a notice like the
    // 1 in slot 1. The walk skips slot 0, shows slots 1 and 2 and ends before slot 3.
    twin->pendingNotices = Array<int32_t>::New({-1, 1, 0, 1});
    twin->Show(true);
    twin->StartNotices();
    EXPECT_TRUE(twin->noticesRunning);
    WaitTwin(twin, 0.7f);
    EXPECT_FALSE(notice->get_gameObject()->get_activeSelf()) << "0.75 real seconds first";
    TapTwin(twin, 3);
    EXPECT_FALSE(twin->inputLocked) << "no input while the notices run";
    // The earlier 0.7 seconds and this 0.1 pass the 0.75 mark together, so the notice must be open
    // by now.
    WaitTwin(twin, 0.1f);
    ASSERT_TRUE(notice->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(twin->get_gameObject()->get_activeSelf()) << "the notice hides the screen";
    EXPECT_EQ(notice->ownerKind, 2);
    // A slot is set to -1 as soon as it is shown, so the walk does not announce it again after the
    // panel closes.
    EXPECT_EQ(twin->pendingNotices[1], -1);

    TapClose();
    EXPECT_TRUE(twin->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(twin->noticesRunning) << "the mode-2 notice next";
    // The delay starts afresh for every notice, so 0.8 seconds are needed again.
    WaitTwin(twin, 0.8f);
    ASSERT_TRUE(notice->get_gameObject()->get_activeSelf());
    EXPECT_EQ(twin->pendingNotices[2], -1);
    TapClose();
    EXPECT_FALSE(twin->noticesRunning) << "slot 3 is never announced";
    EXPECT_EQ(twin->pendingNotices[3], 1);

    // Without notices the screen takes input at once.
    TakeCalls();
    TapTwin(twin, 3);
    EXPECT_TRUE(twin->inputLocked);
}

TEST_F(StageSelectTwinTest, KeysSwitchColumnsOnceAndAvoidSwitchedOffEntries)
{
    Prepare(1);
    // The navigator is enabled before the screen is made, so it is there from the screen's
    // start-up on.
    Ref<Game::GridNavigator> navigator = EnableNavigator();
    Ref<StageSelectScreenB> twin = MakeB();
    twin->BuildList(Array<int32_t>::New({0, 0, 1, 0, 0, 0, 0, 0}), false);
    twin->Show(true);
    EXPECT_EQ(navigator->GetColumn(), 0) << "no next stage: the navigator starts at retry";
    EXPECT_EQ(navigator->GetRow(), 0);
    TakeCalls();

    // Up and down released in one frame: one switch, one sound.
    SetPlatform(0);
    Key("up", true);
    Key("down", true);
    // The screen gets no update in the frame of the press, only in that of the release, where it
    // finds both keys let go together. Two switches would bring the column back to 0 and leave two
    // sounds.
    SceneBehavioursTest::Frame(kFrame, {});
    Key("up", false);
    Key("down", false);
    SceneBehavioursTest::Frame(kFrame, {twin->get_gameObject()});
    SetPlatform(8);
    EXPECT_EQ(navigator->GetColumn(), 1);
    EXPECT_EQ(navigator->GetRow(), 0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"sound 0"});

    // From stage menu, the next-stage entry is off: back (1, 0).
    navigator->Select(0, 1);
    // Up switches the column here and not the row. From (0, 1) that leads to the switched-off
    // next-stage entry, so the selection moves on to row 0 of the new column.
    ReleaseTwin(twin, "up");
    EXPECT_EQ(navigator->GetColumn(), 1);
    EXPECT_EQ(navigator->GetRow(), 0);

    // Locked, nothing runs.
    twin->inputLocked = true;
    TakeCalls();
    ReleaseTwin(twin, "x");
    TapTwin(twin, 3);
    EXPECT_TRUE(TakeCalls().empty());
}

// A battle of the mode on the player's object, its result screen real: the
// first panel closed, the quota killed, the result shown after its delay,
// every chapter notice announced through the notice panel, then back out.
class WaveBattleRunTest : public StageSelectTwinTest
{
protected:
    void SetUp() override
    {
        StageSelectTwinTest::SetUp();
        ::RegisterTag(21, "Enemy");
        // A three-star clear opens mode 0's second chapter.
        Game::GameData::StaticFields& data = Game::GameData::Statics();
        // The handle keeps the original array alive while the static field points to another, so
        // TearDown can put it back. The test values go into a new array and the shared one is not
        // altered.
        m_Ratings = Handle<Array<int32_t>>(data.mode0UnlockRatings.Get());
        data.mode0UnlockRatings = Array<int32_t>::New(data.mode0UnlockRatings->get_Length());
        // Entry 1 becomes 3, which a single three-star clear reaches, and entry 2 becomes 6, which
        // it does not. That is why Run expects exactly one notice.
        for (int32_t i = 1; i < data.mode0UnlockRatings->get_Length(); ++i)
            data.mode0UnlockRatings[i] = 3 * i;
        // and mode 2's chapters stay out of reach.
        m_Mode2Ratings = Handle<Array<int32_t>>(data.mode2UnlockRatings.Get());
        data.mode2UnlockRatings = Array<int32_t>::New(data.mode2UnlockRatings->get_Length());
        for (int32_t i = 0; i < data.mode2UnlockRatings->get_Length(); ++i)
            data.mode2UnlockRatings[i] = 999;
        // Saved because the mode C battle changes the global gravity, and its test sets it too.
        m_Gravity = KeltoEngine::Physics::get_gravity();
    }
    void TearDown() override
    {
        Game::GameData::Statics().mode0UnlockRatings = m_Ratings.Get();
        Game::GameData::Statics().mode2UnlockRatings = m_Mode2Ratings.Get();
        KeltoEngine::Physics::set_gravity(m_Gravity);
        // Run stops the time and never starts it again, so it is reset here, or later tests would
        // run with a time scale of 0.
        KeltoEngine::Time::set_timeScale(1.0f);
        StageSelectTwinTest::TearDown();
    }

    template <class C, class Twin, class Screen> Ref<C> Battle(const Ref<Screen>& twin)
    {
        Ref<GameObject> player = New<GameObject>("Battle Player"_s);
        // Inactive until Run, so the controller wakes only after all its fields are set. A test
        // can still add to them in between, as the mode C one does with its popup.
        player->SetActive(false);
        player->AddComponent<RunPlayer>();
        Ref<C> c = player->AddComponent<C>();
        auto text = [](const char* name) { return MakeText(name); };
        c->waveRemainingText = text("WaveRemaining");
        c->waveNumberText = text("WaveNumber");
        c->destroyedText = text("Destroyed");
        c->quotaText = text("Quota");
        c->pausePanelObject = New<GameObject>("Pause"_s);
        c->pausePanelObject->template AddComponent<Twin>();
        c->resultPanelObject = twin->get_gameObject();
        c->buttonTextures = Array<GUITexture>::New(0);
        c->spawnRoot = New<GameObject>("Spawners"_s);
        c->spawnRoot->template AddComponent<RunSpawner>();
        c->bannerAnchor = New<GameObject>("PanelSpot"_s)->get_transform();
        c->bannerPrefabs = Array<GameObject>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            c->bannerPrefabs[i] = New<GameObject>(System::String::New(("Panel" + std::to_string(i)).c_str()));
            c->bannerPrefabs[i]->SetActive(false);
        }
        // One wave of 12, the same count the spawner reports.
        c->waveSizes = Array<int32_t>::New({12});
        // This engine has no audio: the caps (tested with the controllers)
        // count as applied.
        c->appliedQuality = GameState::GetQualityLevel();
        // Replaces the recording controller that Make attached. Leaving the screen now reaches the
        // real battle, and Run can watch its paused flag clear.
        twin->battleController = c;
        return c;
    }

    // Plays the battle from its first frame to the way out, by calling the controller's event
    // methods directly. An ASSERT in here ends only this function, and the calling test goes on
    // with its next line.
    template <class C, class Screen> void Run(const Ref<C>& c, const Ref<Screen>& twin)
    {
        const Ref<GameObject> player = c->get_gameObject();
        auto step = [&] { SceneBehavioursTest::Frame(kFrame, {player}); };
        player->SetActive(true);
        step(); // Start: the result screen hidden, the first panel shown
        EXPECT_FALSE(twin->get_gameObject()->get_activeSelf());
        ASSERT_TRUE(c->banner);
        // Removing the banner is what closing it amounts to for the controller. The two frames
        // after it let the destruction take effect and the controller notice it.
        KeltoEngine::Object::Destroy(c->banner);
        step();
        step();
        EXPECT_EQ(Count("spawner begin"), 1) << "the first wave once the panel is closed";
        // 31 targets knocked down (destroyed: 3100 points, three stars),
        // then the quota's kills.
        for (int hit = 0; hit < 31; ++hit)
        {
            // Every target is announced as spawned before it is destroyed, so the two counts stay
            // matched. 31 targets are used because 3100 is above the limit of 3000, which itself
            // would not earn the third star.
            c->OnSpawned(1);
            c->OnTargetDestroyed(player);
        }
        for (int kill = 0; kill < 12; ++kill)
        {
            c->OnSpawned(1);
            c->OnEnemyKilled(player);
        }
        // Set by the twelfth kill, which fills the quota; the result screen itself comes later.
        EXPECT_TRUE(c->ending);
        // The result comes after resultDelay real seconds, time stopped or not.
        KeltoEngine::Time::set_timeScale(0.0f);
        // The limit of 400 frames turns a result that never appears into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 400 && !twin->get_gameObject()->get_activeSelf(); ++i)
            step();
        ASSERT_TRUE(twin->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(c->paused);
        EXPECT_EQ(StarsShown(twin), 3);
        int announced = 0;
        // The limit of four likewise stops a chain of notices that does not end. Each pass waits
        // out the delay, finds the panel open and closes it.
        while (twin->noticesRunning && announced < 4)
        {
            WaitTwin(twin, 0.8f);
            ASSERT_TRUE(notice->get_gameObject()->get_activeSelf()) << "notice " << announced;
            ++announced;
            TapClose();
        }
        EXPECT_EQ(announced, 1) << "one chapter notice";
        TakeCalls();
        TapTwin(twin, 3);
        EXPECT_TRUE(twin->inputLocked);
        EXPECT_FALSE(c->paused) << "the halt lifted on leaving";
        EXPECT_EQ(Scenes().size(), 1u);
    }

    static int Count(const std::string& line)
    {
        // Looks through the records without taking them, unlike TakeCalls, so later checks still
        // see the full list. Each match adds 1.
        int n = 0;
        for (const std::string& call : Calls())
            n += call == line;
        return n;
    }

    // Hold the two rating arrays from SetUp until TearDown.
    Handle<Array<int32_t>> m_Ratings, m_Mode2Ratings;
    KeltoEngine::Vector3 m_Gravity;
};

TEST_F(WaveBattleRunTest, AModeBBattleRunsToItsQuotaAndAnnouncesItsChapter)
{
    Prepare(1);
    Ref<StageSelectScreenB> twin = MakeB();
    // This is the game's own mode B controller, not the recording one, so the wave, the quota and
    // the halt run for real.
    Ref<Game::BattleControllerModeB> c = Battle<Game::BattleControllerModeB, RunTwinA>(twin);
    Run(c, twin);
}

TEST_F(WaveBattleRunTest, AModeCBattleRunsTheSameAndGivesGravityBackOnLeaving)
{
    // Gives the restored value a known number to be compared with at the end.
    KeltoEngine::Physics::set_gravity(KeltoEngine::Vector3(0, -9.81f, 0));
    Prepare(2);
    Ref<StageSelectScreenC> twin = MakeC();
    Ref<Game::BattleControllerModeC> c = Battle<Game::BattleControllerModeC, RunTwinB>(twin);
    Ref<GameObject> popup = New<GameObject>("ScorePopup"_s);
    // Set after Battle and before Run, while the controller's object is still inactive.
    c->scorePopupTemplate = popup->AddComponent<KeltoEngine::TextMesh>();
    Run(c, twin);
    // Tapping back asks for the next scene but does not remove the battle, so the gravity of the
    // mode stays in force.
    EXPECT_EQ(KeltoEngine::Physics::get_gravity(), KeltoEngine::Vector3(0, -3, 0)) << "until the scene goes";
    // Destroying the controller's object does what leaving the scene would, and the frame after it
    // lets the destruction run. The old gravity must then be back.
    KeltoEngine::Object::Destroy(c->get_gameObject());
    Frame();
    EXPECT_EQ(KeltoEngine::Physics::get_gravity(), KeltoEngine::Vector3(0, -9.81f, 0));
}
} // namespace
} // namespace ResultTest

// Each class marked KELTO_MANAGED_CLASS above has its own entry here, outside the namespaces and
// with its full name. A new test component needs both macros.
KELTO_REGISTER_CLASS(ResultTest::TwinControllerB, "Assembly-CSharp", "Game.Tests", "TwinControllerB") {}
KELTO_REGISTER_CLASS(ResultTest::TwinControllerC, "Assembly-CSharp", "Game.Tests", "TwinControllerC") {}
KELTO_REGISTER_CLASS(ResultTest::TwinSidePanelB, "Assembly-CSharp", "Game.Tests", "TwinSidePanelB") {}
KELTO_REGISTER_CLASS(ResultTest::TwinSidePanelC, "Assembly-CSharp", "Game.Tests", "TwinSidePanelC") {}
KELTO_REGISTER_CLASS(ResultTest::RunPlayer, "Assembly-CSharp", "Game.Tests", "RunPlayer") {}
KELTO_REGISTER_CLASS(ResultTest::RunTwinA, "Assembly-CSharp", "Game.Tests", "RunTwinA") {}
KELTO_REGISTER_CLASS(ResultTest::RunTwinB, "Assembly-CSharp", "Game.Tests", "RunTwinB") {}
KELTO_REGISTER_CLASS(ResultTest::RunSpawner, "Assembly-CSharp", "Game.Tests", "RunSpawner") {}
