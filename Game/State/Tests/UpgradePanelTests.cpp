// The in-battle upgrade panel over recording stand-ins of its stage screen,
// battle controller, player and shop entries: the entries filled from the
// equipment, the key grid and its moves (the toolkit's editor keys on an
// editor platform), touches on its buttons, the currency label, the way back
// to the stage screen and on to the next stage (directly or through the
// fade), a next stage that is not there, and a scene missing its stage
// screen or its player.
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace UpgradePanel
{
using namespace Aotrun;

// What the stand-ins were asked, in order.
std::vector<std::string>& Calls()
{
    // Created at first use and shared by the four recording classes, so calls to different objects
    // end up in one common order.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
std::vector<std::string> TakeCalls()
{
    std::vector<std::string> calls;
    // The swap empties the shared list while handing it over, so each check sees only what
    // happened since the last one. Tests also call this without using the result, to drop calls
    // they do not care about.
    calls.swap(Calls());
    return calls;
}

// "stage screen 1", "banner 0".
class RecordingStageScreen : public Game::ResultScreen
{
    KELTO_MANAGED_CLASS(RecordingStageScreen, Game::ResultScreen)

public:
    // Its own set-up stays out of the way.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    // A bool becomes "1" or "0" in the text.
    void Show(bool visible) override { Calls().push_back("stage screen " + std::to_string(visible)); }
    void SetBannerVisible(Ref<System::Object> state) override
    {
        // The flag arrives boxed as an object and is unboxed before it is written down.
        Calls().push_back("banner " + std::to_string(Unbox<bool>(state.Get())));
    }
};

// "time scale".
class RecordingBattle : public Game::BattleController
{
    KELTO_MANAGED_CLASS(RecordingBattle, Game::BattleController)

public:
    void Awake() override {}
    void Start() override {}
    // Left empty like Awake and Start, so this controller does not touch the battle's registries.
    void ClearRegistries() override {}
    void RestoreTimeScale() override { Calls().push_back("time scale"); }
};

// "sound 1".
class RecordingPanelPlayer : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(RecordingPanelPlayer, Game::PlayerController)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    // Records the index without calling the base, so no weapon sounds have to be set up. In the
    // tests, 0 goes with moves and the next stage, 1 with the way back.
    void AddWeaponSound(int32_t index) override { Calls().push_back("sound " + std::to_string(index)); }
};

// "refresh 2 7" (category, item); "buy, panel blocked 1" before the real
// purchase.
class RecordingEntry : public Game::ShopItemButton
{
    KELTO_MANAGED_CLASS(RecordingEntry, Game::ShopItemButton)

public:
    void Start() override {}
    void Update() override {}
    void Refresh() override
    {
        // The base refresh is not run. The text shows the two fields as they are at this moment,
        // so it also proves that the panel filled them in before asking for the refresh.
        Calls().push_back("refresh " + std::to_string(category) + " " + std::to_string(itemIndex));
    }
    void Buy() override
    {
        // The panel's flag is written down before the purchase, because the purchase clears it
        // when it is done. shopScreen must be set by then, which MakePanel does.
        Calls().push_back("buy, panel blocked " + std::to_string(shopScreen->inputBlocked));
        ShopItemButton::Buy();
    }
};

namespace
{
using Game::GameGlobals;
using Game::GameState;
using Game::GridNavigator;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;

// SetUp registers these numbers under the tag names and MakeScene puts them on the objects. Both
// must use the same number for a search by name to find the object.
constexpr int32_t kPlayerTag = 20, kStageScreenTag = 21;
const Color kRed(1, 0, 0, 1), kWhite(1, 1, 1, 1);

// Where the panel's elements are on the 1136 x 640 screen.
constexpr float kBackX = 800, kBackY = 100, kNextX = 800, kNextY = 300;

// Column 0 holds the item entries from the top down. Column 1 holds the back button in row 0 and
// the next stage button in row 1.
struct Cell
{
    int32_t column, row;
    bool operator==(const Cell&) const = default;
};
// Lets a failed comparison and the case traces show a cell as "(1, 0)".
std::ostream& operator<<(std::ostream& out, const Cell& cell)
{
    return out << "(" << cell.column << ", " << cell.row << ")";
}

class UpgradePanelTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        // Comes first because the lines below write into the profile.
        SelectScreenTest::SetUp();
        Calls().clear();
        SetScreen(1136, 640);
        SetPlatform(7); // an editor: the panel's keys answer
        // -1 means that no tag registry exists yet. The flag remembers that this test created it,
        // so TearDown destroys only a registry of its own.
        m_OwnTags = StringToTag("Untagged") == -1;
        if (m_OwnTags)
        {
            CreateTagAndLayerRegistries();
            RegisterTag(0, "Untagged");
        }
        RegisterTag(kPlayerTag, "Player");
        RegisterTag(kStageScreenTag, GameGlobals::kStageScreenTag);
        S().profile->currency = 500;
        SetLoadedLevel("Chapter1");
    }
    void TearDown() override
    {
        // Empty unless UseSmallItemTables ran, so tests that kept the real tables skip this.
        if (m_Records.Get())
            Game::GameData::Statics().itemRecords = Cast<Array<Array<Array<System::String>>>>(m_Records.Get());
        SelectScreenTest::TearDown();
        if (m_OwnTags)
            DestroyTagAndLayerRegistries();
    }

    // One item table for every category: limit 100, price 50, step 20, each
    // item at level 30.
    void UseSmallItemTables()
    {
        Game::GameData::StaticFields& data = Game::GameData::Statics();
        // The real tables are saved before they are replaced. Call this once per test: a second
        // call would save the small table in their place.
        m_Records = Handle<System::Object>(data.itemRecords.Get());
        Ref<Array<System::String>> cells = Array<System::String>::New(31);
        // Each column starts as "1" so that a column not set below still holds a number.
        for (int32_t column = 0; column < 31; ++column)
            cells[column] = "1"_s;
        cells[data.colMaxAmount] = "100"_s;
        cells[data.colPackPrice] = "50"_s;
        cells[data.colPackAmount] = "20"_s;
        data.itemRecords = Array<Array<Array<System::String>>>::New(4);
        S().itemStates = Array<Array<Array<int32_t>>>::New(4);
        for (int32_t category = 0; category < 4; ++category)
        {
            data.itemRecords[category] = Array<Array<System::String>>::New(8);
            S().itemStates[category] = Array<Array<int32_t>>::New(8);
            for (int32_t item = 0; item < 8; ++item)
            {
                // All 32 items share this one row of texts, so they have the same price and limit.
                // The state array below is new for each item, so a purchase changes just one,
                // taking its last number from 30 to 50.
                data.itemRecords[category][item] = cells;
                S().itemStates[category][item] = Array<int32_t>::New({0, 2, 30});
            }
        }
    }

    static void SetTag(const Ref<GameObject>& object, int32_t tag)
    {
        // The tag is set by number on the native object behind the managed one.
        static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()))->SetTag(tag);
    }
    static Ref<GUIText> Label(const char* name)
    {
        Ref<GUIText> text = MakeText(name);
        text->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
        // Each label has a material of its own. The currency colour is checked on the label's
        // material, so a shared one would mix the labels up.
        text->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
        return text;
    }

    // The scene's parts: the stage screen (offering a next stage or not) and
    // the player, each only when asked for.
    // The scene's objects of an earlier Open go first.
    void MakeScene(bool withStageScreen = true, bool withPlayer = true)
    {
        // An object may already be gone, in which case its handle gives null. The rest are
        // destroyed at once, so a search by tag for the new panel cannot find the stage screen or
        // player of an earlier one.
        for (const Handle<GameObject>& object : m_Scene)
            if (Ref<GameObject> live = object.Get())
                KeltoEngine::Object::DestroyImmediate(live);
        m_Scene.clear();
        if (withStageScreen)
        {
            Ref<GameObject> object = Keep(New<GameObject>("Stage Screen"_s));
            SetTag(object, kStageScreenTag);
            // Assigned only in this branch, so a test that asks for no stage screen must not use
            // the field.
            stageScreen = object->AddComponent<RecordingStageScreen>();
        }
        if (withPlayer)
        {
            Ref<GameObject> object = Keep(New<GameObject>("Player"_s));
            SetTag(object, kPlayerTag);
            object->AddComponent<RecordingPanelPlayer>();
        }
    }
    Ref<GameObject> Keep(const Ref<GameObject>& object)
    {
        // Remembers the object for the next MakeScene to destroy. Children such as the panel root
        // need no entry, as they go with their parent.
        m_Scene.emplace_back(object.Get());
        return object;
    }

    // The panel as a battle scene holds it, woken and started: three entries
    // with their highlight and a frame, the two buttons and the labels under
    // the panel root.
    Ref<GameGlobals> MakePanel()
    {
        holder = Keep(New<GameObject>("Upgrade Panel"_s));
        // Inactive while it is being filled, so the panel's set-up waits until the entries,
        // buttons and labels it works on are in place.
        holder->SetActive(false);
        panel = holder->AddComponent<GameGlobals>();
        panel->panelRoot = New<GameObject>("Panel Root"_s);
        panel->panelRoot->get_transform()->set_parent(holder->get_transform());
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<GameObject> entry = New<GameObject>(System::String::New("Entry " + std::to_string(i)));
            entry->get_transform()->set_parent(panel->panelRoot->get_transform());
            // RecordingEntry reads the panel's blocked flag through this link when it buys.
            entry->AddComponent<RecordingEntry>()->shopScreen = panel;
            // Places the three entries at 500, 350 and 200. Each is 120 high, so they leave a gap
            // of 30 and do not overlap.
            const float y = 500 - 150 * float(i);
            // The frame goes in before the highlight, and the tint test counts on that order:
            // index 0 is the frame, index 1 the highlight.
            ChildTexture(entry, "Frame", Rect(100, y, 500, 120));
            ChildTexture(entry, GameGlobals::kHighlightName, Rect(110, y + 10, 480, 100));
            panel->entryObjects[i] = entry;
        }
        panel->backTexture = ChildTexture(panel->panelRoot, "Back", Rect(kBackX, kBackY, 200, 80));
        panel->nextTexture = ChildTexture(panel->panelRoot, "Next", Rect(kNextX, kNextY, 200, 80));
        panel->nextStageLabel = Label("Next Stage Label");
        // As a child of the button's texture, the label goes away together with the button.
        panel->nextStageLabel->get_transform()->set_parent(panel->nextTexture->get_transform());
        panel->currencyLabel = Label("Currency");
        panel->currencyLabel->get_transform()->set_parent(panel->panelRoot->get_transform());
        Ref<GameObject> battle = Keep(New<GameObject>("Battle"_s));
        battle->AddComponent<RecordingBattle>();
        panel->battleControllerObject = battle;
        holder->SetActive(true); // SetUpPanel
        Frame();                 // FindPlayerController
        return panel;
    }

    // The scene, the panel with key navigation on, and the panel shown;
    // what the show asked of the stand-ins.
    std::vector<std::string> Open(bool nextStage, std::initializer_list<int32_t> equipment = {0, -1, 0, 0})
    {
        // The order counts. The panel looks for the stage screen and the player while it wakes and
        // starts, so the scene comes before the panel. The equipment and hasNextStage must be set
        // before ShowPanel reads them.
        navigator = EnableNavigator();
        MakeScene();
        MakePanel();
        S().profile->equippedItems = Array<int32_t>::New(equipment);
        stageScreen->hasNextStage = nextStage;
        // Drops what the set-up recorded, so the returned list holds the calls of the show alone.
        TakeCalls();
        panel->ShowPanel(true);
        return TakeCalls();
    }

    void Step() { SceneBehavioursTest::Frame(kFrame, {holder}); }
    void Step(const std::vector<::ToolkitTest::FingerEvent>& touches)
    {
        // The touches are set before the frame runs, so the panel sees them in that same frame.
        TouchFrame(touches);
        Step();
    }
    // Down in one frame, up (and acted on) in the next.
    void Press(const char* key)
    {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }
    void Tap(float x, float y)
    {
        // Down and up fall in two frames, as with Press, because the button acts on the release.
        Step({{0, kBegan, x, y}});
        Step({{0, kEnded, x, y}});
    }
    Cell At() const { return {navigator->GetColumn(), navigator->GetRow()}; }
    void GoTo(Cell cell)
    {
        // Moves the highlight directly, past disabled cells and without a sound, so a later
        // TakeCalls shows only what the key press did. The recount makes the row count fit the new
        // column.
        navigator->SetColumn(cell.column);
        navigator->SetRow(cell.row);
        navigator->Select(cell.column, cell.row);
        navigator->RecountRows(cell.column);
    }
    bool EntryShown(int32_t i) const { return panel->entryObjects[i]->get_activeSelf(); }

    // Stage `stage` of chapter `chapter` of mode 0 is current; the stage
    // after it (in its chapter or the next one's first) is open.
    void PlayingStage(int32_t chapter, int32_t stage)
    {
        S().currentMode = 0;
        S().chapterByMode[0] = chapter;
        S().currentStage = stage;
        Ref<Array<Array<Array<int32_t>>>> records = S().stageRecords[0];
        // With five stages, stage 3 opens stage 4 of the same chapter. Stage 4 is the last, so the
        // next chapter and its stage 0 are opened, which needs a chapter after this one. The first
        // number of a stage's record is its open flag.
        if (stage + 1 < records[chapter]->Length())
            records[chapter][stage + 1][0] = 1;
        else
        {
            S().chapterUnlocksByMode[0][chapter + 1] = 1;
            records[chapter + 1][0][0] = 1;
        }
    }
    int32_t LastStage(int32_t chapter) const { return S().stageRecords[0][chapter]->Length() - 1; }

    Ref<GameObject> holder;
    Ref<GameGlobals> panel;
    Ref<RecordingStageScreen> stageScreen;
    Ref<GridNavigator> navigator;

private:
    bool m_OwnTags = false;
    Handle<System::Object> m_Records;
    // Handles and not plain references, so an object destroyed in the meantime reads as null.
    std::vector<Handle<GameObject>> m_Scene;
};

TEST_F(UpgradePanelTest, TheEntriesShowSlotsZeroTwoAndThreeSkippingEmptyOnes)
{
    // Slot 1 stays out whatever it holds: the 9 and the 3 are never refreshed. An empty slot
    // leaves no gap. With slot 2 at -1, slot 3 moves up to the second entry and the third is
    // hidden.
    const struct
    {
        std::initializer_list<int32_t> equipment;
        std::vector<std::string> refreshed;
        bool thirdShown;
    } cases[] = {
        {{4, 9, 6, 2}, {"refresh 0 4", "refresh 2 6", "refresh 3 2"}, true},
        {{0, 0, 0, -1}, {"refresh 0 0", "refresh 2 0"}, false},
        {{5, 3, -1, 7}, {"refresh 0 5", "refresh 3 7"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.refreshed.back());
        EXPECT_EQ(Open(true, c.equipment), c.refreshed);
        EXPECT_FALSE(panel->inputBlocked);
        EXPECT_TRUE(panel->panelRoot->get_activeSelf());
        EXPECT_TRUE(EntryShown(0));
        EXPECT_TRUE(EntryShown(1));
        EXPECT_EQ(EntryShown(2), c.thirdShown);
        EXPECT_EQ(navigator->IsEntryEnabled(0, 2), c.thirdShown);
        EXPECT_TRUE(navigator->IsEntryEnabled(0, 1));
        EXPECT_EQ(At(), (Cell{0, 0}));
        // Up from the back button: the last entry shown.
        GoTo({1, 0});
        // The step up goes to the last enabled row of column 0, so a hidden third entry is passed
        // over.
        Press("up");
        EXPECT_EQ(At(), (Cell{0, c.thirdShown ? 2 : 1}));
    }
}

TEST_F(UpgradePanelTest, WithoutANextStageItsButtonHidesAndConfirmInColumnOneCloses)
{
    for (bool nextStage : {true, false})
    {
        SCOPED_TRACE(nextStage ? "next stage offered" : "no next stage");
        Open(nextStage);
        // The button has to be hidden for touches and its cell disabled for keys, so both are
        // checked.
        EXPECT_EQ(panel->nextTexture->get_gameObject()->get_activeSelf(), nextStage);
        EXPECT_EQ(navigator->IsEntryEnabled(1, 1), nextStage);
        if (nextStage)
        {
            EXPECT_EQ(panel->nextStageLabel->get_text()->ToUtf8(), "1-2");
        }
        // Up from the first entry wraps to the bottom of column 1, which is the back button when
        // the next stage button is disabled.
        Press("up");
        EXPECT_EQ(At(), (Cell{1, nextStage ? 1 : 0})) << "up from (0, 0)";
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"sound 0"});
    }
    // No key reaches (1, 1): confirm in column 1 closes the panel.
    Open(false);
    // The first key goes from (0, 0) to (1, 0). The other three find (1, 1) disabled and stay
    // there.
    for (const char* key : {"up", "right", "left", "right"})
        Press(key);
    EXPECT_EQ(At(), (Cell{1, 0}));
    TakeCalls();
    Press("x");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"sound 1"});
    EXPECT_TRUE(panel->inputBlocked);
    // The confirm only plays the sound and blocks the input. The stage screen comes back one frame
    // later.
    Step();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"stage screen 1"});
    EXPECT_TRUE(LoadsAsked().empty() && Scenes().empty());
}

TEST_F(UpgradePanelTest, TheCurrencyIsRedOnlyAtZero)
{
    Open(true);
    // -40 is white like 250: the colour depends on the amount being exactly zero, not on there
    // being nothing to spend.
    for (int32_t amount : {0, 1, 250, -40})
    {
        S().profile->currency = amount;
        // Writing the profile does not change the label by itself, so the refresh is called by
        // hand.
        panel->RefreshCurrencyLabel();
        EXPECT_EQ(panel->currencyLabel->get_text()->ToUtf8(), std::to_string(amount));
        EXPECT_EQ(panel->currencyLabel->get_material()->get_color(), amount == 0 ? kRed : kWhite) << amount;
        EXPECT_EQ(panel->shownCurrency, amount);
    }
}

// Through a real purchase on one small item table: limit 100, price 50.
TEST_F(UpgradePanelTest, APurchaseThroughAnEntryBlocksInputThenRefreshesTheLabel)
{
    // Placed before Open so that the panel and its entries see the small tables from the start.
    UseSmallItemTables();
    Open(true);
    EXPECT_EQ(panel->currencyLabel->get_text()->ToUtf8(), "500");
    // Row 1 is slot 2's entry.
    GoTo({0, 1});
    Press("x");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"buy, panel blocked 1"});
    // One pack costs 50, so 500 becomes 450. It adds 20 to the 30 owned, giving 50, which is under
    // the limit of 100.
    EXPECT_EQ(S().profile->currency, 450);
    EXPECT_EQ(S().itemStates[2][0][2], 50);
    EXPECT_EQ(panel->currencyLabel->get_text()->ToUtf8(), "450");
    EXPECT_FALSE(panel->inputBlocked) << "the entry unblocks the panel when done";

    // While an entry blocks it the panel takes no key.
    panel->SetInputBlocked(true);
    // This key would move to row 2 if the panel took it. An unchanged cell and no sound show that
    // it was ignored.
    Press("down");
    EXPECT_EQ(At(), (Cell{0, 1}));
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(UpgradePanelTest, TheKeysMoveOverTheGrid)
{
    // In column 0, up and down run through the entries and wrap into column 1, while left and
    // right do nothing. In column 1, left and right switch between the buttons, and up and down go
    // back to the entries. The sound plays just when the cell changes.
    const struct
    {
        bool nextStage;
        std::initializer_list<int32_t> equipment;
        Cell from;
        const char* key;
        Cell to;
        bool sound;
    } cases[] = {
        {true, {0, -1, 0, 0}, {0, 2}, "down", {1, 1}, true},
        {false, {0, -1, 0, 0}, {0, 2}, "down", {1, 0}, true},
        {true, {0, -1, 0, -1}, {0, 1}, "down", {1, 1}, true}, // row 2 disabled: wraps from row 1
        {true, {0, -1, 0, 0}, {0, 0}, "down", {0, 1}, true},
        {true, {0, -1, 0, 0}, {1, 0}, "down", {0, 0}, true},
        {true, {0, -1, 0, 0}, {1, 1}, "down", {0, 0}, true},
        {true, {0, -1, 0, 0}, {0, 2}, "up", {0, 1}, true},
        {true, {0, -1, 0, 0}, {1, 1}, "up", {0, 2}, true},
        {true, {0, -1, 0, 0}, {0, 1}, "left", {0, 1}, false},
        {true, {0, -1, 0, 0}, {0, 2}, "right", {0, 2}, false},
        {true, {0, -1, 0, 0}, {1, 0}, "right", {1, 1}, true},
        {true, {0, -1, 0, 0}, {1, 1}, "left", {1, 0}, true},
        {false, {0, -1, 0, 0}, {1, 0}, "right", {1, 0}, false},
        {false, {0, -1, 0, 0}, {1, 0}, "left", {1, 0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " from " << c.from << (c.nextStage ? "" : ", no next stage"));
        // Each case opens a new panel, so disabled cells and the highlight do not carry over from
        // the case before.
        Open(c.nextStage, c.equipment);
        GoTo(c.from);
        Press(c.key);
        EXPECT_EQ(At(), c.to);
        EXPECT_EQ(TakeCalls(), c.sound ? std::vector<std::string>{"sound 0"} : std::vector<std::string>{});
    }
}

// With slot 2 empty, row 1 shows slot 3: a touch on that entry and the
// confirm key on row 1 both mean it.
TEST_F(UpgradePanelTest, RowsFollowTheEntriesShown)
{
    UseSmallItemTables();
    Open(true, {0, -1, -1, 5});
    // The argument is an equipment slot, not a row. Slots 1 and 2 are empty, so slot 3 is in row
    // 1.
    panel->FocusItemRow(3);
    EXPECT_EQ(At(), (Cell{0, 1}));
    panel->FocusItemRow(0);
    EXPECT_EQ(At(), (Cell{0, 0}));
    Ref<RecordingEntry> second = Cast<RecordingEntry>(panel->entryButtons[1].Get());
    EXPECT_EQ(second->category, 3);

    // Confirm on row 1 buys through slot 3's entry.
    GoTo({0, 1});
    Press("x");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"buy, panel blocked 1"});
    // The purchase went to category 3, item 5, which is what slot 3 holds: 30 owned plus a pack of
    // 20.
    EXPECT_EQ(S().itemStates[3][5][2], 50);
    // Confirm on the hidden row 2 does nothing.
    GoTo({0, 2});
    // No key leads to this disabled row, so the highlight was put there directly. Confirm must
    // still not buy through the hidden entry.
    Press("x");
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(UpgradePanelTest, ShowingRetintsTheEntriesAndSelectsTheFirst)
{
    Open(true);
    const Game::GuiPalette::StaticFields& palette = Game::GuiPalette::Statics();
    // The second entry's frame pressed, its highlight dimmed.
    Ref<Array<GUITexture>> second = panel->entryObjects[1]->FindComponentsInChildren<GUITexture>(false);
    // tint3 counts as pressed and tint5 as dimmed. Showing the panel again sets the first back to
    // tint0 and keeps the second.
    second[0]->set_color(palette.tint3);
    second[1]->set_color(palette.tint5);
    // Leaves the highlight in column 1, so that its return to the first entry after the show is a
    // real change.
    GoTo({1, 1});
    panel->ShowPanel(false);
    EXPECT_TRUE(panel->inputBlocked);
    EXPECT_FALSE(panel->panelRoot->get_activeSelf());
    panel->ShowPanel(true);
    EXPECT_EQ(second[0]->get_color(), palette.tint0) << "a pressed tint is cleared";
    EXPECT_EQ(second[1]->get_color(), palette.tint5) << "a dimmed element keeps its tint";
    EXPECT_EQ(At(), (Cell{0, 0}));
    // GoTo last counted the rows of column 1. Three shows that the count was made again for the
    // entries' column.
    EXPECT_EQ(navigator->rowCount, 3);
}

TEST_F(UpgradePanelTest, BackPlaysItsSoundSavesAndAFrameLaterShowsTheStageScreen)
{
    Open(true);
    // Both values are changed after the panel opened, so they can get into the file only through
    // the save on the way back.
    S().profile->currency = 777;
    S().itemStates[0][0][2] = 42;
    const std::string file = Game::SaveStore::Statics().filePath->ToUtf8();
    // The file must be absent here, or finding it after the tap would prove nothing.
    ASSERT_FALSE(std::filesystem::exists(file));
    // A held back button takes the highlight before the tap.
    Step({{0, kBegan, kBackX + 50, kBackY + 40}});
    EXPECT_EQ(At(), (Cell{1, 0}));
    EXPECT_TRUE(TakeCalls().empty());
    // The release does the work: sound, block and save come in this frame, while the change of
    // screens waits for the next one.
    Step({{0, kEnded, kBackX + 50, kBackY + 40}});
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"sound 1"});
    EXPECT_TRUE(panel->inputBlocked);
    EXPECT_TRUE(panel->panelRoot->get_activeSelf()) << "still shown in this frame";
    EXPECT_TRUE(std::filesystem::exists(file)) << "written at once";
    EXPECT_TRUE(navigator->entries->get_Count() == 0) << "the grid is cleared";
    Step();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"stage screen 1"});
    EXPECT_FALSE(panel->panelRoot->get_activeSelf());
    // Closing leaves the panel blocked. Another ShowPanel(true) is what lets it take input again.
    EXPECT_TRUE(panel->inputBlocked);

    // Sections 4 and 5 reached the file (read back where the device keeps it).
    SetPlatform(8);
    Restart();
    // With false the section is read from the store. Section 4 brings back the currency and
    // section 5 the item amounts.
    GameState::SyncSection(4, false);
    GameState::SyncSection(5, false);
    EXPECT_EQ(S().profile->currency, 777);
    EXPECT_EQ(S().itemStates[0][0][2], 42);
}

TEST_F(UpgradePanelTest, NextStageSavesMakesItCurrentAndLoadsItsScene)
{
    // A next stage whose scene is the level already running is loaded directly, and a different
    // scene goes through the fade, noted as name and 0.5. "Chapter1_Tablet" is not "Chapter1", so
    // that case fades although the chapter stays the same.
    const struct
    {
        const char* loaded; // the level the battle runs in
        int32_t chapter;
        bool lastStage;
        std::vector<std::string> loads, fades;
    } cases[] = {
        {"Chapter1", 0, false, {"Chapter1"}, {}},
        {"Chapter1", 0, true, {}, {"Chapter2@0.5"}},
        {"Chapter1_Tablet", 0, false, {}, {"Chapter1@0.5"}},
        {"Chapter3", 2, true, {}, {"Chapter4@0.5"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.loaded << " chapter " << c.chapter << (c.lastStage ? " last stage" : ""));
        // Loads, fades and records of the case before are cleared, as the checks below compare
        // whole lists.
        ForgetLoads();
        ForgetRecords();
        SetLoadedLevel(c.loaded);
        const int32_t stage = c.lastStage ? LastStage(c.chapter) : 0;
        // Set before Open, so the panel is shown with this stage as the current one.
        PlayingStage(c.chapter, stage);
        Open(true);
        S().profile->currency = 321;
        Tap(kNextX + 50, kNextY + 40);
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 0", "banner 0", "time scale"}));
        EXPECT_TRUE(panel->inputBlocked);
        // After the last stage of chapter 0 comes chapter 1, stage 0. Otherwise the chapter stays
        // and the stage goes up by one.
        EXPECT_EQ(S().chapterByMode[0], c.lastStage ? c.chapter + 1 : c.chapter);
        EXPECT_EQ(S().currentStage, c.lastStage ? 0 : stage + 1);
        EXPECT_EQ(LoadsAsked(), c.loads);
        EXPECT_EQ(Scenes(), c.fades);
        // Unlike the way back, no stage screen follows a frame later, because the battle is being
        // left.
        Step();
        EXPECT_TRUE(TakeCalls().empty()) << "blocked for good";
        // A new profile drops the 321 from memory, so finding it after the read shows that it was
        // saved.
        S().profile = New<Game::PlayerProfile>();
        GameState::SyncSection(4, false);
        EXPECT_EQ(S().profile->currency, 321) << "saved before leaving";
    }
}

TEST_F(UpgradePanelTest, NextStageWithoutOneKeepsTheStageAndThePanelOpen)
{
    SetDebugBuild(true);
    PlayingStage(0, 0);
    Open(true);
    // The stage screen offered a next stage, but it is closed by now.
    S().stageRecords[0][0][1][0] = 0;
    // The cell is still enabled, since the panel filled its grid while the next stage was on
    // offer.
    GoTo({1, 1});
    Press("x");
    EXPECT_EQ(S().chapterByMode[0], 0);
    EXPECT_EQ(S().currentStage, 0);
    EXPECT_TRUE(LoadsAsked().empty());
    EXPECT_TRUE(Scenes().empty());
    // Not even the confirm sound is asked for, so the missing stage is noticed before anything
    // else happens.
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_FALSE(panel->inputBlocked);
    EXPECT_TRUE(panel->panelRoot->get_activeSelf());
    EXPECT_TRUE(Log().Contains("no next stage"));
    Press("down");
    EXPECT_EQ(At(), (Cell{0, 0})) << "the panel still takes keys";
}

TEST_F(UpgradePanelTest, WithoutAStageScreenShowingRaisesAfterOpening)
{
    SetDebugBuild(true);
    // The scene is made without a stage screen before the panel wakes, so the panel's search for
    // it fails during set-up and is logged there.
    MakeScene(false, true);
    MakePanel();
    EXPECT_TRUE(Log().Contains("no object tagged StageScreen"));
    EXPECT_TRUE(panel->backButton && panel->nextButton) << "the set-up goes on";
    EXPECT_TRUE(panel->profile == S().profile);
    const std::string raised = Raised([&] { panel->ShowPanel(true); });
    // Matches the start of the text only, so whatever follows the class name does not matter.
    EXPECT_EQ(raised.rfind("System.NullReferenceException", 0), 0u) << raised;
    // The error comes after the root was shown and the input unblocked, and neither is undone.
    EXPECT_FALSE(panel->inputBlocked);
    EXPECT_TRUE(panel->panelRoot->get_activeSelf());
}

TEST_F(UpgradePanelTest, WithoutAPlayerThePanelWorksSilently)
{
    // Set up by hand because Open makes a scene with both the stage screen and the player.
    navigator = EnableNavigator();
    MakeScene(true, false);
    MakePanel();
    EXPECT_FALSE(panel->playerController);
    stageScreen->hasNextStage = true;
    panel->ShowPanel(true);
    // From here on nothing is dropped, so the list at the end covers the move, the confirm and the
    // frame after it. With no player, neither key leaves a "sound" entry, yet the panel still
    // closes.
    TakeCalls();
    Press("down");
    EXPECT_EQ(At(), (Cell{0, 1}));
    GoTo({1, 0});
    Press("x");
    Step();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"stage screen 1"});
}
} // namespace
} // namespace UpgradePanel

// Each KELTO_MANAGED_CLASS above needs its registration, which gives the class its assembly,
// namespace and name. These are at global scope, so the class names are written in full.
KELTO_REGISTER_CLASS(UpgradePanel::RecordingStageScreen, "Assembly-CSharp", "Game.Tests", "RecordingStageScreen") {}
KELTO_REGISTER_CLASS(UpgradePanel::RecordingBattle, "Assembly-CSharp", "Game.Tests", "RecordingBattle") {}
KELTO_REGISTER_CLASS(UpgradePanel::RecordingPanelPlayer, "Assembly-CSharp", "Game.Tests", "RecordingPanelPlayer") {}
KELTO_REGISTER_CLASS(UpgradePanel::RecordingEntry, "Assembly-CSharp", "Game.Tests", "RecordingEntry") {}
