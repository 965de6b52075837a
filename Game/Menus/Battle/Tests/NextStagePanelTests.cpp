// The third mode's next-stage panel on the select screen's fixture (its own
// save store, scene changes recorded) over recording stand-ins of the
// mode's controller, its stage screen, the shop rows and the player: the
// rows from the equipped weapons, the balance at every showing, next stage
// with and without a next stage, and back.
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Menus/Battle/NextStagePanelC.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/System/Convert.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <string>
#include <vector>

namespace NextStageTest
{
using namespace Aotrun;

std::vector<std::string> s_Calls;

// "restore time scale".
class NextStageController : public Game::BattleControllerModeC
{
    KELTO_MANAGED_CLASS(NextStageController, Game::BattleControllerModeC)

public:
    // The empty overrides keep the real controller's start-up from running: the "Battle" object
    // built here carries this component and no battle around it.
    void Awake() override {}
    void Start() override {}
    void ClearRegistries() override {}
    void RestoreTimeScale() override { s_Calls.push_back("restore time scale"); }
};

// "stage screen show 1", "stage screen banner 0".
class NextStageScreen : public Game::StageSelectScreenC
{
    KELTO_MANAGED_CLASS(NextStageScreen, Game::StageSelectScreenC)

public:
    void Awake() override {}
    void FindPlayerController() override {}
    void Update() override {}
    void Show(bool visible) override { s_Calls.push_back("stage screen show " + std::to_string(visible)); }
    // The flag arrives as an object, so it is converted to a bool before logging; a false value is
    // logged as "stage screen banner 0".
    void SetBannerShown(Ref<System::Object> value) override
    {
        s_Calls.push_back("stage screen banner " + std::to_string(System::Convert::ToBoolean(value.Get())));
    }
};

// "row <category> <item>" at each redraw.
class NextStageRow : public Game::ShopItemButton
{
    KELTO_MANAGED_CLASS(NextStageRow, Game::ShopItemButton)

public:
    void Start() override {}
    void Update() override {}
    // Logs the two fields as they stand at the redraw, so the panel must have set both before it
    // calls Refresh. Slot 2 holding item 7 gives "row 2 7".
    void Refresh() override
    {
        s_Calls.push_back("row " + std::to_string(category) + " " + std::to_string(itemIndex));
    }
};

// "sound 1".
class NextStagePlayer : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(NextStagePlayer, Game::PlayerController)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void AddWeaponSound(int32_t index) override { s_Calls.push_back("sound " + std::to_string(index)); }
};

namespace
{
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using Strings = std::vector<std::string>;

constexpr int32_t kPlayerTagNumber = 20;
// Centres of the two buttons. Build lays a 100 by 60 rectangle round each, so the back button
// spans x 50 to 150 and y 70 to 130.
constexpr float kBackX = 100, kBackY = 100, kNextX = 900, kNextY = 100;

// Hands over the log and leaves it empty, so the next expectation sees only later calls. Called as
// a bare statement it drops what the set-up logged.
Strings TakeCalls()
{
    Strings calls;
    calls.swap(s_Calls);
    return calls;
}

class NextStagePanelTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        SelectScreenTest::SetUp();
        s_Calls.clear();
        // Tag -1 for "Untagged" means no tag registry exists yet. Only then does the fixture
        // create the registries, and the flag tells TearDown whether they are its own to destroy.
        m_OwnTags = StringToTag("Untagged") == -1;
        if (m_OwnTags)
        {
            CreateTagAndLayerRegistries();
            RegisterTag(0, "Untagged");
        }
        // The tag must be registered before the player object is given its number below; the
        // number is set on the native object behind the managed wrapper.
        RegisterTag(kPlayerTagNumber, "Player");
        Ref<GameObject> player = New<GameObject>("Player"_s);
        static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(player.Get()))->SetTag(kPlayerTagNumber);
        player->AddComponent<NextStagePlayer>();
        GameState::StaticFields& s = GameState::Statics();
        // Modes count from 0, so 2 is the third mode and matches the index used in the per-mode
        // arrays. The currency of 40 is the balance that a later case expects to find drawn at
        // start.
        s.currentMode = 2;
        s.chapterByMode[2] = 0;
        s.profile->currency = 40;
    }
    // The panel reference is dropped before the base fixture tears down, and the registries go
    // last, after the objects that may carry their tags.
    void TearDown() override
    {
        panel = nullptr;
        SelectScreenTest::TearDown();
        if (m_OwnTags)
            DestroyTagAndLayerRegistries();
    }

    // The panel as the battle scene holds it: hidden, woken and started.
    void Build()
    {
        Ref<GameObject> root = New<GameObject>("Next Stage Panel"_s);
        // Inactive while the component is added and its fields are filled, so that Awake runs only
        // at SetActive(true) below, with the rows, textures and texts in place.
        root->SetActive(false);
        panel = root->AddComponent<Game::NextStagePanelC>();
        panel->rowObjects = Array<GameObject>::New(3);
        for (int i = 0; i < 3; ++i)
        {
            // Rows are children of the panel's root, so they belong to the tree that Show
            // switches; each one's own active flag tells whether the row is in use.
            Ref<GameObject> row = New<GameObject>(System::String::New("Row " + std::to_string(i)));
            row->get_transform()->set_parent(root->get_transform());
            row->AddComponent<NextStageRow>();
            panel->rowObjects[i] = row;
        }
        panel->backTexture = ChildTexture(root, "Back", Rect(kBackX - 50, kBackY - 30, 100, 60));
        panel->nextTexture = ChildTexture(root, "Next", Rect(kNextX - 50, kNextY - 30, 100, 60));
        panel->nextStageText = MakeText("Next Stage");
        panel->nextStageText->get_transform()->set_parent(root->get_transform());
        panel->balanceText = MakeText("Coins");
        panel->balanceText->get_transform()->set_parent(root->get_transform());
        panel->controllerObject = New<GameObject>("Battle"_s);
        panel->controllerObject->AddComponent<NextStageController>();
        panel->stageScreenObject = New<GameObject>("Stage Screen"_s);
        panel->stageScreenObject->AddComponent<NextStageScreen>();
        root->SetActive(true);
        Frame(); // Start
        // Leaves the panel hidden as the battle scene holds it; the calls logged while building
        // are then thrown away.
        panel->Show(false);
        TakeCalls();
    }
    // Feeds one frame of finger events and then runs the panel's Update by hand, so the panel
    // reads the buttons in the state of that very frame.
    void Touch(const std::vector<::ToolkitTest::FingerEvent>& events)
    {
        TouchFrame(events);
        panel->Update();
    }
    // Press and release go in separate frames, since a press alone only holds a button and the
    // action runs at the release.
    void Tap(float x, float y)
    {
        Touch({{0, kBegan, x, y}});
        Touch({{0, kEnded, x, y}});
        NextFrame();
    }
    bool RowShown(int i) const { return panel->rowObjects[i]->get_activeSelf(); }
    // A null text reads as "(null)", which is not empty. Where a label is expected to be empty, a
    // null one therefore fails the check instead of passing as blank.
    static std::string TextOf(const Ref<KeltoEngine::GUIText>& text)
    {
        Ref<System::String> shown = text->get_text();
        return shown ? shown->ToUtf8() : "(null)";
    }

    Ref<Game::NextStagePanelC> panel;

private:
    bool m_OwnTags = false;
};

TEST_F(NextStagePanelTest, ShowingListsEquippedWeaponsOfSlotsZeroTwoAndThreeAndSwitchesOffTheRest)
{
    // The equipped array is indexed by slot and -1 is an empty slot. Rows fill from the top
    // without gaps: {4, -1, -1, 1} puts slot 0's item 4 in row 0 and slot 3's item 1 in row 1, and
    // row 2 goes off.
    const struct
    {
        std::vector<int32_t> equipped;
        Strings rows;
        bool shown[3];
    } kCases[] = {
        {{4, -1, -1, 1}, {"row 0 4", "row 3 1"}, {true, true, false}},
        {{-1, 5, -1, -1}, {}, {false, false, false}}, // slot 1 is never listed
        {{2, 6, 7, 3}, {"row 0 2", "row 2 7", "row 3 3"}, {true, true, true}},
        {{-1, -1, -1, -1}, {}, {false, false, false}},
    };
    Build();
    // As a scene loads it: the entries field an empty array, not none.
    panel->rows = Array<Game::ShopItemButton>::New(0);
    // One panel goes through all the cases, so the order matters: the second must switch off rows
    // the first had on, and the third must switch them on again.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.equipped));
        Ref<Array<int32_t>> equipped = Array<int32_t>::New(int32_t(c.equipped.size()));
        for (size_t i = 0; i < c.equipped.size(); ++i)
            equipped[int32_t(i)] = c.equipped[i];
        GameState::Statics().profile->equippedItems = equipped;
        panel->Show(true);
        EXPECT_EQ(TakeCalls(), c.rows);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(RowShown(i), c.shown[i]) << "row " << i;
        EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
        panel->Show(false);
    }
}

TEST_F(NextStagePanelTest, ShowingRedrawsTheBalanceAndHandsItUnchangedToTheSaveStore)
{
    Build();
    EXPECT_EQ(TextOf(panel->balanceText), "40") << "drawn at start";
    GameState::Statics().profile->currency = 75;
    // With the key removed, the 75 read back below can only have been written by this showing; had
    // nothing been written, the default -1 would come back.
    Game::SaveStore::Remove("currency"_s);
    panel->Show(true);
    EXPECT_EQ(TextOf(panel->balanceText), "75");
    EXPECT_EQ(GameState::Statics().profile->currency, 75);
    EXPECT_EQ(Game::SaveStore::GetInt("currency"_s, -1), 75) << "section 4 written with the unchanged balance";
}

TEST_F(NextStagePanelTest, NextStageRemovesTheStageScreensBannerRestoresTimeAndFadesToTheCurrentChapter)
{
    GameState::StaticFields& s = GameState::Statics();
    // Both cases start at chapter 0, stage 0. With chapter 1's unlock flag set, the next stage is
    // chapter 1, stage 0; with it cleared there is none, and (0, 0) becomes current.
    const struct
    {
        bool nextOpen;
        int32_t chapter;
        bool labelled;
    } kCases[] = {
        {true, 1, true},
        {false, 0, false}, // no next stage: (0, 0) becomes current, the label empty
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.nextOpen);
        // Scenes() is compared with a single entry, so the scene change recorded by the case
        // before has to go first.
        ForgetRecords();
        s.chapterByMode[2] = 0;
        s.currentStage = 0;
        s.chapterUnlocksByMode[2][1] = c.nextOpen ? 1 : 0;
        Build();
        panel->Show(true);
        TakeCalls();
        EXPECT_EQ(TextOf(panel->nextStageText).empty(), !c.labelled) << TextOf(panel->nextStageText);
        Touch({{0, kBegan, kNextX, kNextY}});
        EXPECT_EQ(TakeCalls(), Strings{}) << "held only";
        Touch({{0, kEnded, kNextX, kNextY}});
        // The list is compared in order: the sound, then the banner's removal, then normal time.
        EXPECT_EQ(TakeCalls(), (Strings{"sound 0", "stage screen banner 0", "restore time scale"}));
        EXPECT_EQ(s.chapterByMode[2], c.chapter);
        EXPECT_EQ(s.currentStage, 0);
        // The expected name comes from the game's own table for the chapter just made current, so
        // the case without a next stage expects chapter 0's scene.
        EXPECT_EQ(Scenes(), Strings{s.sceneNamesByMode[2][c.chapter]->ToUtf8() + "@0.5"});
        // Build makes a new panel for each case; the old one is destroyed at once so it doesn't
        // live on beside it.
        KeltoEngine::Object::DestroyImmediate(panel->get_gameObject());
    }
}

TEST_F(NextStagePanelTest, BackShowsTheStageScreenAgainAndKeepsItsBanner)
{
    Build();
    panel->Show(true);
    TakeCalls();
    Tap(kBackX, kBackY);
    // The list is exact, so the absence of a "stage screen banner" entry is what shows that the
    // banner was kept.
    EXPECT_EQ(TakeCalls(), (Strings{"sound 1", "stage screen show 1"}));
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    // The panel is hidden in the same Update that handles the tap, so flags left set here would
    // still be set when the panel is next shown.
    EXPECT_FALSE(panel->backButton->held) << "the button's flags are reset";
    EXPECT_FALSE(panel->backButton->tapped);
    EXPECT_EQ(Scenes(), Strings{});
}
} // namespace
} // namespace NextStageTest

KELTO_REGISTER_CLASS(NextStageTest::NextStageController, "Assembly-CSharp", "Game.Tests", "NextStageController") {}
KELTO_REGISTER_CLASS(NextStageTest::NextStageScreen, "Assembly-CSharp", "Game.Tests", "NextStageScreen") {}
KELTO_REGISTER_CLASS(NextStageTest::NextStageRow, "Assembly-CSharp", "Game.Tests", "NextStageRow") {}
KELTO_REGISTER_CLASS(NextStageTest::NextStagePlayer, "Assembly-CSharp", "Game.Tests", "NextStagePlayer") {}
