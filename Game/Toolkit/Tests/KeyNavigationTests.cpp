// The key and pad input controller over the input manager's keys, and the
// grid navigator's moves and blinking highlight over GUI textures, both on a
// virtual clock: frame time and real time are the test's.
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/GcAllocator.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <string>
#include <utility>
#include <vector>

using namespace ToolkitTest;
using Game::GridNavigator;
using Game::GuiPalette;
using Game::KeyInputController;
using Game::NavEntry;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

// Named: the toolkit tests build in one jumbo batch.
namespace KeyNavigationTests
{
float s_DeltaTime = 0;
float s_Realtime = 0;
float DeltaTime() { return s_DeltaTime; }
float Realtime() { return s_Realtime; }

// A key change before a frame: name, down.
using KeyChange = std::pair<const char*, bool>;

class KeyNavigationTest : public ToolkitTest::ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::ToolkitTest::SetUp();
        // The virtual clock, before any script reads the time.
        Aotrun::AddInternalCall("KeltoEngine.Time::get_deltaTime", &DeltaTime);
        Aotrun::AddInternalCall("KeltoEngine.Time::get_realtimeSinceStartup", &Realtime);
        s_DeltaTime = 0.05f;
        s_Realtime = 10;
        // Destroy at the end of the frame needs a delayed-call manager.
        m_DelayedCalls = static_cast<DelayedCallManager*>(CreateGameManagerFromCode(ClassID::DelayedCallManager));
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls);
        KeyInputController::Statics().instance = nullptr;
        // The controller's script, as the player's data has one for every
        // component class: adding by class name looks it up.
        ScriptingClass* klass = ScriptingClassFromSystemType(TypeObjectOf<KeyInputController>().Get());
        if (!FindScriptAssetForClass(GetScriptingManager()->GetScripts(), klass))
            CreateScriptAssetForClass(klass);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kDelayedCallManager, nullptr);
        KeyInputController::Statics().instance = nullptr;
        ToolkitTest::ToolkitTest::TearDown();
    }

    // The passes after Update: what Destroy scheduled is done.
    void EndOfFrame() { m_DelayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate); }

    // Ends the previous frame, reports the key changes and runs the
    // controller's frame.
    void Frame(KeyInputController& controller, const std::vector<KeyChange>& keys)
    {
        NextFrame();
        for (auto [name, down] : keys)
        {
            const int32_t code = StringToKeyCode(name);
            ASSERT_NE(code, 0) << name;
            Input().ReportKey(code, down);
        }
        controller.PollInput();
    }

    static Ref<KeyInputController> MakeController()
    {
        KeyInputController::CreateInstance();
        return KeyInputController::Statics().instance;
    }

    // A button: an object with a GUI texture tinted color, and children with
    // textures of their own.
    static Ref<GameObject> MakeButton(const char* name, Color color, int32_t children = 0)
    {
        Ref<GUITexture> root = MakeTexture(name, Rect(0, 0, 10, 10));
        root->set_color(color);
        for (int32_t i = 0; i < children; ++i)
        {
            Ref<GUITexture> child = MakeTexture(name, Rect(0, 0, 10, 10));
            child->set_color(color);
            child->get_transform()->set_parent(root->get_transform());
        }
        return root->get_gameObject();
    }

    static Ref<GUITexture> TextureOf(const Ref<GameObject>& button)
    {
        return button->GetComponent<GUITexture>();
    }
    static Ref<Array<GUITexture>> TexturesOf(const Ref<GameObject>& button)
    {
        return button->FindComponentsInChildren<GUITexture>(true);
    }

    DelayedCallManager* m_DelayedCalls = nullptr;
};

bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::string Describe(Color c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

#define EXPECT_COLOR(actual, expected) EXPECT_PRED2(SameColor, actual, expected) << Describe(actual)

// ---- Key and pad input controller ----

TEST_F(KeyNavigationTest, ButtonMaskFollowsHeldAndPressedKeysAndPadButtons)
{
    Ref<KeyInputController> controller = MakeController();
    ASSERT_TRUE(controller);
    struct Step
    {
        const char* note;
        std::vector<KeyChange> keys;
        int32_t mask;
        const char* names;
    };
    // Pad buttons A, B, X, Y under the input manager's names.
    const char* padA = "joystick button 14";
    const char* padB = "joystick button 13";
    const char* padX = "joystick button 15";
    const char* padY = "joystick button 12";
    const Step steps[] = {
        {"no key", {}, 0, "(none)"},
        {"x goes down", {{"x", true}}, 1024, "[x]"},
        {"x held: every frame", {}, 1024, "[x]"},
        {"e goes down", {{"x", false}, {"e", true}}, 2048, "[e]"},
        {"e held: one frame only", {}, 0, ""},
        {"c goes down", {{"e", false}, {"c", true}}, 512, "[c]"},
        {"c held", {}, 0, ""},
        {"r goes down", {{"c", false}, {"r", true}}, 4096, "[r]"},
        {"r held", {}, 0, ""},
        {"e down and up within the frame", {{"r", false}, {"e", true}, {"e", false}}, 2048, "[e]"},
        {"escape: the escape text", {{"x", true}, {"escape", true}}, 1024 | 32, "[escape]"},
        {"escape held", {}, 1024, "[x]"},
        {"pause", {{"escape", false}, {"x", false}, {"pause", true}}, 32, "[pause]"},
        {"return and menu", {{"pause", false}, {"return", true}, {"menu", true}}, 64 | 16, "[return][menu]"},
        {"shifts", {{"return", false}, {"menu", false}, {"left shift", true}, {"right shift", true}}, 128 | 256,
         "[left shift][right shift]"},
        {"arrows in table order", {{"left shift", false}, {"right shift", false}, {"down", true}, {"left", true}},
         4 | 2, "[left][down]"},
        {"pad A held", {{"down", false}, {"left", false}, {padA, true}}, 1024, "[x]"},
        {"pad A still held", {}, 1024, "[x]"},
        {"pad B, X and Y", {{padA, false}, {padB, true}, {padX, true}, {padY, true}}, 2048 | 512 | 4096, "[e][c][r]"},
        {"pad buttons held", {}, 0, ""},
        {"all up", {{padB, false}, {padX, false}, {padY, false}}, 0, "(none)"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.note);
        Frame(*controller, step.keys);
        EXPECT_EQ(controller->buttonMask, step.mask);
        EXPECT_EQ(controller->pressedKeyNames->ToUtf8(), step.names);
        EXPECT_EQ(controller->IsButtonDown(1024 | 32), (step.mask & (1024 | 32)) != 0);
    }
}

TEST_F(KeyNavigationTest, KeyAimRampsWhileArrowsAreHeldAndRestartsOnAReversal)
{
    Ref<KeyInputController> controller = MakeController();
    ASSERT_TRUE(controller);
    // Frames of 0.05 s; default speeds 1 to 12 over 0.3 s of holding.
    struct Step
    {
        const char* note;
        std::vector<KeyChange> keys;
        float speed;
        int32_t latched;
        float hold;
    };
    const Step steps[] = {
        {"left", {{"left", true}}, 1 + 11 * (0.05f / 0.3f), 4, 0.05f},
        {"left 0.1 s", {}, 1 + 11 * (0.1f / 0.3f), 4, 0.1f},
        {"left 0.15 s", {}, 6.5f, 4, 0.15f},
        {"switch to right", {{"left", false}, {"right", true}}, 1, 8, 0},
        {"right", {}, 1 + 11 * (0.05f / 0.3f), 8, 0.05f},
        {"no key: everything reset", {{"right", false}}, 0, 0, 0},
        {"left and up: twice as fast", {{"left", true}, {"up", true}}, 1 + 11 * (0.1f / 0.3f), 4 | 1, 0.1f},
        {"0.1 s", {}, 1 + 11 * (0.2f / 0.3f), 4 | 1, 0.2f},
        {"0.15 s: full speed", {}, 12, 4 | 1, 0.3f},
        {"held on: clamped", {}, 12, 4 | 1, 0.3f},
        {"up let go: its latch dropped", {{"up", false}}, 12, 4, 0.3f},
        {"down: no reversal", {{"down", true}}, 12, 4 | 2, 0.3f},
        // Up is tested first: a reversal on the vertical axis.
        {"up while down held", {{"up", true}}, 1, 4 | 1, 0},
        {"x alone: aim zero, latches kept", {{"up", false}, {"down", false}, {"left", false}, {"x", true}}, 0,
         4 | 1, 0},
        {"right after a latched left: restart", {{"x", false}, {"right", true}}, 1, 8, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.note);
        Frame(*controller, step.keys);
        EXPECT_NEAR(controller->keyAimDelta.x, step.speed, 1e-4f);
        EXPECT_NEAR(controller->keyAimDelta.y, step.speed, 1e-4f);
        EXPECT_EQ(controller->latchedDirections, step.latched);
        EXPECT_EQ(controller->IsAnyDirectionLatched(), step.latched != 0);
        EXPECT_NEAR(controller->keyHoldTime, step.hold, 1e-5f);
    }
}

TEST_F(KeyNavigationTest, StickDeltasApplyDeadZoneRampAndAdaptiveDivisors)
{
    Ref<KeyInputController> controller = MakeController();
    ASSERT_TRUE(controller);
    struct Case
    {
        int32_t mode;
        Vector2 offset;
        float time;
        Vector2 delta;
    };
    const Case cases[] = {
        {0, Vector2(0, 0), 0, Vector2(0, 0)},
        {0, Vector2(10, 0), 0, Vector2(0, 0)},      // inside the dead zone
        {0, Vector2(16, -15), 1, Vector2(0, 0)},    // on its edge
        {0, Vector2(36, 0), 0, Vector2(1, 0)},      // start divisor 20
        {0, Vector2(36, 0), 0.15f, Vector2(0.8f, 0)}, // halfway: 25
        {0, Vector2(36, 0), 0.3f, Vector2(2, 0)},   // ramped: 10
        {0, Vector2(-36, 0), 5, Vector2(-2, 0)},
        {0, Vector2(0, 36), 1, Vector2(0, -20.0f / 15)}, // vertical negated, divisor 15
        {0, Vector2(0, -46), 0, Vector2(0, 1)},     // start: 20 + 20 / 2
        {1, Vector2(181, 0), 0, Vector2(360, 0)},   // adaptive: divisor down to 0.5
        {1, Vector2(0, 90), 0, Vector2(0, -71.2f)}, // 1.25 halfway
        {1, Vector2(0.5f, 0), 0, Vector2(0, 0)},    // dead zone 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offset " << c.offset.x << ", " << c.offset.y
                                        << " time " << c.time);
        controller->stickMode = c.mode;
        controller->leftStickOffset = c.offset;
        controller->leftStickTime = c.time;
        // The right stick reads only its own offset and time.
        controller->rightStickOffset = Vector2(0, 0);
        controller->rightStickTime = 0;
        Vector2 left = controller->GetLeftStickDelta();
        EXPECT_NEAR(left.x, c.delta.x, 1e-4f);
        EXPECT_NEAR(left.y, c.delta.y, 1e-4f);
        EXPECT_NEAR(controller->GetRightStickDelta().x, 0, 1e-6f);
        controller->rightStickOffset = c.offset;
        controller->rightStickTime = c.time;
        controller->leftStickOffset = Vector2(0, 0);
        EXPECT_NEAR(controller->GetRightStickDelta().y, c.delta.y, 1e-4f);
        EXPECT_NEAR(controller->GetLeftStickDelta().x, 0, 1e-6f);
    }
    EXPECT_FALSE(controller->IsStickHeld());
    controller->rightStickHeld = true;
    EXPECT_TRUE(controller->IsStickHeld());
}

TEST_F(KeyNavigationTest, OneLiveControllerAndKeyNavigationOnEditorPlatformsOrInMode1)
{
    Ref<GameObject> first = KeyInputController::CreateInstance();
    Ref<KeyInputController> controller = KeyInputController::Statics().instance;
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->get_gameObject() == first);
    EXPECT_EQ(first->get_name()->ToUtf8(), "Game.KeyInputController");
    EXPECT_TRUE(controller->statusText);
    EXPECT_FLOAT_EQ(controller->statusHideTime, 12.0f);

    // A second wakes, destroys its own object at the end of the frame and
    // leaves the first in place.
    Ref<GameObject> second = KeyInputController::CreateInstance();
    EXPECT_TRUE(KeyInputController::Statics().instance == controller);
    EndOfFrame();
    EXPECT_FALSE(second);
    EXPECT_TRUE(first);
    EXPECT_TRUE(KeyInputController::Statics().instance == controller);

    // Once the live one is gone, the next one takes its place.
    KeltoEngine::Object::DestroyImmediate(first);
    Ref<GameObject> third = KeyInputController::CreateInstance();
    EndOfFrame();
    EXPECT_TRUE(third);
    ASSERT_TRUE(KeyInputController::Statics().instance);
    EXPECT_TRUE(KeyInputController::Statics().instance->get_gameObject() == third);

    controller = KeyInputController::Statics().instance;
    struct Case
    {
        int32_t platform;
        int32_t mode;
        bool active;
    };
    const Case cases[] = {{8, 0, false}, {8, 1, true}, {8, 2, false}, {11, 1, true}, {11, -1, false},
                          {0, 0, true},  {0, 2, true}, {7, 0, true},  {7, 5, true}};
    for (const Case& c : cases)
    {
        SetPlatform(c.platform);
        controller->inputMode = c.mode;
        EXPECT_EQ(controller->IsKeyNavigationActive(), c.active) << "platform " << c.platform << " mode " << c.mode;
    }
}

// ---- Grid navigator ----

TEST_F(KeyNavigationTest, RowAndColumnMovesWrapSkipDisabledEntriesAndStayBounded)
{
    const Color rest = GuiPalette::Statics().tint0;
    struct Cell
    {
        int32_t column, row;
        bool enabled;
    };
    struct Move
    {
        bool column; // MoveColumn, else MoveRow
        bool forward;
        int32_t endColumn, endRow, endRowCount;
    };
    struct Case
    {
        const char* note;
        std::vector<Cell> cells;
        int32_t startColumn, startRow;
        std::vector<Move> moves;
    };
    const Case cases[] = {
        {"a disabled row is skipped, forward wraps",
         {{0, 0, true}, {0, 1, false}, {0, 2, true}},
         0, 0,
         {{false, true, 0, 2, 3}, {false, true, 0, 0, 3}, {false, false, 0, 2, 3}}},
        // Probes 1, 2, 0, 1: four probes for three rows.
        {"no enabled row: ends one past the start",
         {{0, 0, false}, {0, 1, false}, {0, 2, false}},
         0, 0,
         {{false, true, 0, 1, 3}, {false, false, 0, 0, 3}}},
        {"backward from column 0 wraps to the last, row 0",
         {{0, 0, true}, {1, 0, true}, {2, 0, true}, {2, 1, true}},
         0, 0,
         {{true, false, 2, 0, 2}, {true, true, 0, 0, 1}, {true, true, 1, 0, 1}}},
        // Column 0 has three rows: its count finds row 2 of column 2.
        {"a disabled row 0 moves on under the previous column's row count",
         {{0, 0, true}, {0, 1, true}, {0, 2, true}, {1, 0, true}, {2, 0, false}, {2, 1, false}, {2, 2, true}},
         0, 0,
         {{true, false, 2, 2, 3}}},
        // Column 1 has one row: the search stays on row 0 of column 2.
        {"the previous column's count can be too small",
         {{0, 0, true}, {1, 0, true}, {2, 0, false}, {2, 1, false}, {2, 2, true}},
         1, 0,
         {{true, true, 2, 0, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.note);
        Ref<GridNavigator> navigator = New<GridNavigator>();
        Aotrun::GcVector<Ref<GameObject>> buttons;
        for (const Cell& cell : c.cells)
        {
            buttons.push_back(MakeButton("Button", rest));
            navigator->AddEntryWithState(buttons.back(), cell.column, cell.row, cell.enabled);
        }
        navigator->RecountColumns();
        navigator->RecountRows(c.startColumn);
        navigator->Select(c.startColumn, c.startRow);
        for (const Move& move : c.moves)
        {
            if (move.column)
                navigator->MoveColumn(move.forward);
            else
                navigator->MoveRow(move.forward);
            EXPECT_EQ(navigator->GetColumn(), move.endColumn);
            EXPECT_EQ(navigator->GetRow(), move.endRow);
            EXPECT_EQ(navigator->GetRowCount(), move.endRowCount);
            // The cell it ends on is the one highlighted, enabled or not.
            size_t index = 0;
            while (index < c.cells.size() &&
                   (c.cells[index].column != move.endColumn || c.cells[index].row != move.endRow))
                ++index;
            ASSERT_LT(index, c.cells.size());
            ASSERT_EQ(navigator->highlightTextures->get_Count(), 1);
            EXPECT_TRUE(navigator->highlightTextures->get_Item(0) == TextureOf(buttons[index]));
        }
        for (const Ref<GameObject>& button : buttons)
            KeltoEngine::Object::DestroyImmediate(button);
    }
}

TEST_F(KeyNavigationTest, EntryTablesFirstEntryOfACellAndCounts)
{
    Ref<GridNavigator> navigator = New<GridNavigator>();
    Ref<GameObject> first = MakeButton("First", GuiPalette::Statics().tint0);
    Ref<GameObject> second = MakeButton("Second", GuiPalette::Statics().tint0);
    // Two entries at (0, 0): only the first is ever tested, set or selected.
    navigator->AddEntry(first, 0, 0);
    navigator->AddEntryWithState(second, 0, 0, false);
    EXPECT_TRUE(navigator->IsEntryEnabled(0, 0));
    navigator->SetEntryEnabled(0, 0, false);
    EXPECT_FALSE(navigator->IsEntryEnabled(0, 0));
    navigator->SetEnabledAt(1, true);
    EXPECT_FALSE(navigator->IsEntryEnabled(0, 0));
    navigator->SetEnabledAt(0, true);
    EXPECT_TRUE(navigator->IsEntryEnabled(0, 0));
    navigator->Select(0, 0);
    ASSERT_EQ(navigator->highlightTextures->get_Count(), 1);
    EXPECT_TRUE(navigator->highlightTextures->get_Item(0) == TextureOf(first));

    // A prepared table keeps the keys it holds; gaps are counted.
    NavEntry prepared;
    prepared.target = second;
    prepared.params = New<System::Collections::Hashtable>();
    prepared.params->Add("row"_s, BoxValue<int32_t>(5));
    navigator->AddPreparedEntry(prepared, 3, 1, false);
    EXPECT_FALSE(navigator->IsEntryEnabled(3, 5));
    EXPECT_EQ(Unbox<int32_t>(prepared.params->get_Item("column"_s)), 3);
    navigator->SetEntryEnabled(3, 5, true);
    EXPECT_TRUE(navigator->IsEntryEnabled(3, 5));
    EXPECT_FALSE(navigator->IsEntryEnabled(3, 1));
    navigator->RecountRows(3);
    EXPECT_EQ(navigator->GetRowCount(), 6);
    navigator->RecountColumns();
    EXPECT_EQ(navigator->columnCount, 4);

    // Out of the list and off the grid: nothing happens.
    EXPECT_TRUE(navigator->HasEntryAt(2));
    EXPECT_FALSE(navigator->HasEntryAt(3));
    EXPECT_FALSE(navigator->HasEntryAt(-1));
    navigator->SetEnabledAt(3, true);
    navigator->SetEntryEnabled(9, 9, true);
    EXPECT_FALSE(navigator->IsEntryEnabled(9, 9));
    // A cell without an entry is stored but keeps the old highlight.
    navigator->Select(9, 9);
    EXPECT_EQ(navigator->GetColumn(), 9);
    EXPECT_EQ(navigator->GetRow(), 9);
    EXPECT_TRUE(navigator->highlightTextures->get_Item(0) == TextureOf(first));

    // Clear empties everything and goes idle without touching colours.
    TextureOf(first)->set_color(Color(1, 0, 0, 1));
    navigator->blinkPhase = true;
    navigator->Clear();
    EXPECT_FALSE(navigator->HasEntryAt(0));
    EXPECT_EQ(navigator->highlightTextures->get_Count(), 0);
    EXPECT_EQ(navigator->GetColumn() + navigator->GetRow() + navigator->GetRowCount() + navigator->columnCount, 0);
    EXPECT_TRUE(navigator->blinkPhase);
    EXPECT_COLOR(navigator->GetSavedColor(), GuiPalette::Statics().tint0);
    EXPECT_COLOR(TextureOf(first)->get_color(), Color(1, 0, 0, 1));
}

TEST_F(KeyNavigationTest, HighlightBlinksOnRealTimeAndEndingItRestoresTheSavedColour)
{
    const auto& palette = GuiPalette::Statics();
    Ref<GridNavigator> navigator = New<GridNavigator>(); // next blink at 10.4
    Ref<GameObject> a = MakeButton("A", palette.tint0, 2);
    Ref<GameObject> b = MakeButton("B", palette.tint0);
    // The second texture of A has a colour of its own.
    TexturesOf(a)[1]->set_color(palette.tint5);
    navigator->AddEntry(a, 0, 0);
    navigator->AddEntry(b, 0, 1);
    navigator->RecountColumns();
    navigator->RecountRows(0);

    // Idle and inactive: nothing changes.
    s_Realtime = 10.1f;
    navigator->UpdateBlink(false);
    EXPECT_EQ(navigator->state, 0);
    EXPECT_EQ(navigator->highlightTextures->get_Count(), 0);
    EXPECT_COLOR(TextureOf(a)->get_color(), palette.tint0);

    // Red channel of every texture of A: slot 2 (0.1) to slot 4 (0.8) and
    // back, 0.4 s each way; the frame time plays no part.
    s_DeltaTime = 0;
    struct Frame
    {
        float time;
        bool phase;
        float red;
    };
    const Frame frames[] = {
        {10.1f, false, 0.275f}, {10.3f, false, 0.625f}, {10.38f, false, 0.765f}, // not yet past: no flip
        {10.5f, true, 0.8f},    {10.7f, true, 0.45f},   {10.85f, true, 0.1875f},
        {11.0f, false, 0.1f},   {11.2f, false, 0.45f},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(testing::Message() << "at " << frame.time);
        s_Realtime = frame.time;
        navigator->UpdateBlink(true);
        EXPECT_EQ(navigator->state, 1);
        EXPECT_EQ(navigator->blinkPhase, frame.phase);
        Ref<Array<GUITexture>> textures = TexturesOf(a);
        ASSERT_EQ(textures->get_Length(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(textures[i]->get_color().r, frame.red, 1e-4f);
        EXPECT_COLOR(TextureOf(b)->get_color(), palette.tint0);
    }

    // Ending restores what A's first texture had on all of A's textures.
    navigator->UpdateBlink(false);
    EXPECT_EQ(navigator->state, 0);
    for (Ref<GUITexture> texture : *TexturesOf(a))
        EXPECT_COLOR(texture->get_color(), palette.tint0);
    navigator->UpdateBlink(false);

    // A moving highlight restores the button it leaves; a colour the screen
    // set in between is the one restored.
    navigator->UpdateBlink(true);
    navigator->MoveRow(true);
    ASSERT_EQ(navigator->GetRow(), 1);
    for (Ref<GUITexture> texture : *TexturesOf(a))
        EXPECT_COLOR(texture->get_color(), palette.tint0);
    navigator->UpdateBlink(true);
    navigator->SetSavedColor(palette.tint3);
    navigator->MoveRow(true);
    EXPECT_COLOR(TextureOf(b)->get_color(), palette.tint3);

    // An inactive child is not part of the highlight.
    TexturesOf(a)[2]->get_gameObject()->SetActive(false);
    navigator->Select(0, 0);
    EXPECT_EQ(navigator->highlightTextures->get_Count(), 2);
}

TEST_F(KeyNavigationTest, MissingButtonsAndDestroyedTexturesAreSkipped)
{
    const auto& palette = GuiPalette::Statics();
    Ref<GridNavigator> navigator = New<GridNavigator>();
    Ref<GameObject> button = MakeButton("Button", palette.tint0, 2);
    Ref<GameObject> gone = MakeButton("Gone", palette.tint0);
    navigator->AddEntry(button, 0, 0);
    navigator->AddEntry(nullptr, 0, 1);
    navigator->AddEntry(gone, 0, 2);
    KeltoEngine::Object::DestroyImmediate(gone);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    navigator->Select(0, 0);
    navigator->SetHighlightColor(palette.tint2);

    // A null or destroyed button: the old button gets its colour back and
    // stays the highlighted one.
    for (int32_t row : {1, 2})
    {
        SCOPED_TRACE(row);
        navigator->Select(0, row);
        EXPECT_EQ(navigator->GetRow(), row);
        EXPECT_EQ(navigator->highlightTextures->get_Count(), 3);
        for (Ref<GUITexture> texture : *TexturesOf(button))
            EXPECT_COLOR(texture->get_color(), palette.tint0);
        navigator->SetHighlightColor(palette.tint2);
    }

    // A destroyed texture ends the walk: the ones after it keep their colour.
    Ref<Array<GUITexture>> textures = TexturesOf(button);
    KeltoEngine::Object::DestroyImmediate(textures[1]);
    navigator->SetHighlightColor(palette.tint4);
    EXPECT_COLOR(textures[0]->get_color(), palette.tint4);
    EXPECT_COLOR(textures[2]->get_color(), palette.tint2);
    s_Realtime = 10.2f;
    navigator->UpdateBlink(true);
    EXPECT_NEAR(textures[0]->get_color().r, 0.45f, 1e-4f);
    EXPECT_COLOR(textures[2]->get_color(), palette.tint2);
}
} // namespace KeyNavigationTests
