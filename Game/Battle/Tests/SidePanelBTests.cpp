// Mode B's side panel over recording entries, result screen and player:
// which weapon slots it lists, the next stage's label and button, the
// sounds of its two buttons and the profile section it stores again.
#include "Game/Battle/Dialogs/Tests/ResultScreenFixture.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/SidePanelB.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <string>
#include <vector>

namespace ResultTest
{
// "entry 3 item 2" per refresh.
class SideEntry : public Game::ShopItemButton
{
    KELTO_MANAGED_CLASS(SideEntry, Game::ShopItemButton)

public:
    // The empty Start and Update keep the base button's own work out of the test, so an entry adds
    // to the recorded calls only when the panel refreshes it.
    void Start() override {}
    void Update() override {}
    void Refresh() override
    {
        // Both fields are read at the moment of the call: the panel has to set category and
        // itemIndex before Refresh, or the recorded line shows the old values.
        Calls().push_back("entry " + std::to_string(category) + " item " + std::to_string(itemIndex));
    }
};

// "screen show 1", "screen banner 0".
class SideScreen : public Game::StageSelectScreenB
{
    KELTO_MANAGED_CLASS(SideScreen, Game::StageSelectScreenB)

public:
    void Awake() override {}
    void Update() override {}
    // The flag is promoted to an integer, so the recorded line ends in 1 or 0, not in true or
    // false.
    void Show(bool visible) override { Calls().push_back("screen show " + std::to_string(visible)); }
    void SetBannerShown(Ref<System::Object> value) override
    {
        Calls().push_back("screen banner " + std::to_string(Unbox<bool>(value)));
    }
};

// Stays out of the battle: only RestoreTimeScale is asked of it here.
class SideController : public Game::BattleControllerModeB
{
    KELTO_MANAGED_CLASS(SideController, Game::BattleControllerModeB)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    // Emptied with the other callbacks, so that the controller touches no shared battle state of
    // its own accord.
    void ClearRegistries() override {}
};

namespace
{
using Game::GameState;
using Game::SidePanelB;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Time;

// Button centres. Build lays a 100 by 60 rectangle round each, so Next covers x 50 to 150, Back x
// 250 to 350, and both y 70 to 130; a tap on one centre cannot reach the other button.
constexpr float kNextX = 100, kBackX = 300, kButtonsY = 100;

class SidePanelBTest : public ResultScreenTest
{
protected:
    void SetUp() override
    {
        ResultScreenTest::SetUp();
        MakePlayer();
        GameState::StaticFields& state = GameState::Statics();
        state.profile->equippedItems = Array<int32_t>::New({5, 7, -1, 2});
        state.profile->currency = 120;
        // Mode, chapter and unlock are statics that outlive the test, so they are saved before
        // anything changes them. The unlock is saved although SetUp leaves it alone, because one
        // test overwrites it.
        m_Mode = state.currentMode;
        m_Chapter = state.chapterByMode[1];
        m_Unlock = state.chapterUnlocksByMode[1][1];
        state.currentMode = 1;
        state.chapterByMode[1] = 0;
        // Time starts frozen so that a button restoring it shows as a change from 0 to 1.
        Time::set_timeScale(0.0f);
    }
    void TearDown() override
    {
        // The statics go back before the base fixture is torn down, and the time scale returns to
        // 1 even if a test stopped halfway.
        GameState::StaticFields& state = GameState::Statics();
        state.currentMode = m_Mode;
        state.chapterByMode[1] = m_Chapter;
        state.chapterUnlocksByMode[1][1] = m_Unlock;
        Time::set_timeScale(1.0f);
        ResultScreenTest::TearDown();
    }

    // The panel as the scene holds it, woken and started, then hidden.
    Ref<SidePanelB> Build()
    {
        Ref<GameObject> root = New<GameObject>("SidePanel"_s);
        // The root stays inactive while it is wired, so the panel wakes only at SetActive(true)
        // below, when its entries, textures, texts and the two outside objects are in place.
        root->SetActive(false);
        Ref<SidePanelB> panel = root->AddComponent<SidePanelB>();
        // Three entries serve four equipped slots, since the panel leaves out the second slot.
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<GameObject> entry = New<GameObject>(System::String::New(("Entry" + std::to_string(i)).c_str()));
            entry->get_transform()->set_parent(root->get_transform());
            entry->AddComponent<SideEntry>();
            panel->slotObjects[i] = entry;
        }
        auto child = [&](Ref<KeltoEngine::Component> element) {
            element->get_transform()->set_parent(root->get_transform());
        };
        panel->nextButtonTexture = MakeTexture("Next", Rect(kNextX - 50, kButtonsY - 30, 100, 60));
        panel->backButtonTexture = MakeTexture("Back", Rect(kBackX - 50, kButtonsY - 30, 100, 60));
        panel->nextStageLabel = MakeText("NextLabel");
        panel->balanceText = MakeText("Balance");
        child(panel->nextButtonTexture);
        child(panel->backButtonTexture);
        child(panel->nextStageLabel);
        child(panel->balanceText);
        // The battle and result objects are not parented to the root, so hiding the panel does not
        // deactivate them.
        panel->battleObject = New<GameObject>("Battle"_s);
        panel->battleObject->AddComponent<SideController>();
        panel->resultScreenObject = New<GameObject>("Result"_s);
        panel->resultScreenObject->AddComponent<SideScreen>();
        root->SetActive(true);
        // This frame gives the panel its Start and must come before Show(false), because an
        // inactive object would not be started.
        Frame();
        panel->Show(false);
        return panel;
    }

    // A tap takes two steps, a press and a lift at the same point, with the panel's Update called
    // by hand after each so that it sees both phases.
    void Tap(const Ref<SidePanelB>& panel, float x)
    {
        TouchFrame({{0, kBegan, x, kButtonsY}});
        panel->Update();
        TouchFrame({{0, kEnded, x, kButtonsY}});
        panel->Update();
    }

    static std::string Text(const Ref<KeltoEngine::GUIText>& text) { return text->get_text()->ToUtf8(); }

    int32_t m_Mode = 0, m_Chapter = 0, m_Unlock = 0;
};

// Entries fill without gaps while category keeps the slot number. With {5, 7, -1, 2}, slot 0 takes
// the first entry, slot 1 is left out despite its 7, slot 2 is empty at -1, and slot 3 takes the
// second entry as "entry 3 item 2"; the third entry is hidden.
TEST_F(SidePanelBTest, ListsTheEquippedSlotsButTheSecondAndHidesTheRest)
{
    struct Case
    {
        std::vector<int32_t> equipped;
        std::vector<std::string> refreshed;
        std::vector<bool> entriesActive;
    };
    const Case cases[] = {
        {{5, 7, -1, 2}, {"entry 0 item 5", "entry 3 item 2"}, {true, true, false}},
        {{-1, -1, -1, -1}, {}, {false, false, false}},
        {{1, 2, 3, 4}, {"entry 0 item 1", "entry 2 item 3", "entry 3 item 4"}, {true, true, true}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.refreshed.size());
        GameState::Statics().profile->equippedItems = Array<int32_t>::New(
            {test.equipped[0], test.equipped[1], test.equipped[2], test.equipped[3]});
        Ref<SidePanelB> panel = Build();
        // Drops whatever was recorded while building, so only the refreshes of Show(true) are
        // compared.
        TakeCalls();
        panel->Show(true);
        std::vector<std::string> refreshed;
        // Keeps the lines that start with "entry"; calls from the other recorders do not matter to
        // this test.
        for (const std::string& call : TakeCalls())
            if (call.rfind("entry", 0) == 0)
                refreshed.push_back(call);
        EXPECT_EQ(refreshed, test.refreshed);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(panel->slotObjects[i]->get_activeSelf(), test.entriesActive[i]) << "entry " << i;
        EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
        // The frame lets the destruction finish before the next case builds its own panel.
        KeltoEngine::Object::Destroy(panel->get_gameObject());
        Frame();
    }
}

TEST_F(SidePanelBTest, StoresTheProfileSectionOnStartAndOnEachShow)
{
    // The currency stays at 120 throughout, so a planted wrong value is the only way to tell a
    // fresh store from one left over.
    Game::SaveStore::SetString("currency"_s, "stale"_s);
    Ref<SidePanelB> panel = Build();
    EXPECT_EQ(Game::SaveStore::GetString("currency"_s)->ToUtf8(), "120") << "Start stored it";
    EXPECT_EQ(Text(panel->balanceText), "120");
    Game::SaveStore::SetString("currency"_s, "stale"_s);
    panel->Show(true);
    EXPECT_EQ(Game::SaveStore::GetString("currency"_s)->ToUtf8(), "120") << "Show(true) stored it again";
    EXPECT_EQ(GameState::Statics().profile->currency, 120) << "the balance unchanged";
}

TEST_F(SidePanelBTest, WithoutANextStageTheNextButtonOnlyPlaysHidesTheBannerAndRestoresTime)
{
    // The last index of the unlock row leaves no chapter to go on to, hence the empty label and
    // the unchanged chapter after the tap.
    GameState::Statics().chapterByMode[1] = GameState::Statics().chapterUnlocksByMode[1]->get_Length() - 1;
    Ref<SidePanelB> panel = Build();
    panel->Show(true);
    EXPECT_EQ(Text(panel->nextStageLabel), "");
    TakeCalls();
    Tap(panel, kNextX);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 0", "screen banner 0"}));
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    EXPECT_EQ(GameState::Statics().chapterByMode[1], GameState::Statics().chapterUnlocksByMode[1]->get_Length() - 1);
    EXPECT_TRUE(Scenes().empty());
}

TEST_F(SidePanelBTest, TheNextStageBecomesCurrentAndTheBackButtonReturnsToTheScreen)
{
    // Opens chapter 1, the one after the chapter 0 that SetUp selected.
    GameState::Statics().chapterUnlocksByMode[1][1] = 1;
    Ref<SidePanelB> panel = Build();
    panel->Show(true);
    EXPECT_EQ(Text(panel->nextStageLabel), GameState::GetNextStageLabel()->ToUtf8());
    // Without this check the comparison above would also pass if both labels were empty.
    EXPECT_NE(Text(panel->nextStageLabel), "");

    TakeCalls();
    Tap(panel, kBackX);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 1", "screen show 1"}));
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());

    // The back button hid the panel, so it has to be shown again before the next button can be
    // tried.
    panel->Show(true);
    TakeCalls();
    Tap(panel, kNextX);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 0", "screen banner 0"}));
    EXPECT_EQ(GameState::Statics().chapterByMode[1], 1);
    const std::string scene = GameState::Statics().sceneNamesByMode[1][1]->ToUtf8();
    EXPECT_EQ(Scenes(), std::vector<std::string>{scene + "@0.5"}) << "through the fade panel";
}
} // namespace
} // namespace ResultTest

KELTO_REGISTER_CLASS(ResultTest::SideEntry, "Assembly-CSharp", "Game.Tests", "SideEntry") {}
KELTO_REGISTER_CLASS(ResultTest::SideScreen, "Assembly-CSharp", "Game.Tests", "SideScreen") {}
KELTO_REGISTER_CLASS(ResultTest::SideController, "Assembly-CSharp", "Game.Tests", "SideController") {}
