// The palette's font tables, the size-class fonts, the input-state flags,
// and the touch buttons and tests over the platform's touch snapshot.
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "Game/Toolkit/GuiInputState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/SizeClassFont.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include <map>
#include <sstream>
#include <string>

using namespace ToolkitTest;
using Game::GuiInputState;
using Game::GuiPalette;
using Game::GuiUtil;
using Game::ScreenScale;
using Game::TouchButton;
using Game::TouchDragArea;
using KeltoEngine::Color;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
// The values match FingerEvent's phase field.
constexpr int32_t kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3;

// Exact on purpose: the tints are stored and read back, not computed, so no tolerance is wanted.
bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class TouchAndInputTest : public ToolkitTest::ToolkitTest
{
protected:
    // Fonts and materials at every path of the tables.
    void RegisterTableResources()
    {
        for (Ref<Array<Array<System::String>>> table : *GuiPalette::Statics().fontTables)
            for (int32_t column = 0; column < GuiPalette::ColumnCount; ++column)
            {
                const std::string font = table[GuiPalette::FontRow][column]->ToUtf8();
                const std::string material = table[GuiPalette::MaterialRow][column]->ToUtf8();
                // The tables repeat some paths across columns. One object per path keeps an
                // earlier registration from being replaced by a second object of the same name.
                if (!m_Fonts.contains(font))
                {
                    Font* made = NewLayoutTestFont();
                    // Named after its path, so a test can tell from the name which cell of the
                    // table a text's font came from.
                    made->SetName(font.c_str());
                    m_Fonts[font] = made;
                    SetResource(font, made);
                }
                if (!m_Materials.contains(material))
                {
                    // Named by path as well. The tests compare only the start of a material's
                    // name, since the text may report a longer one.
                    Kelto::Material* made = NewTextMaterial(material.c_str());
                    m_Materials[material] = made;
                    SetResource(material, made);
                }
            }
    }
    // Null becomes a printable word, so a missing font shows as a plain mismatch and not as a
    // crash.
    static std::string NameOf(Ref<KeltoEngine::Object> object) { return object ? object->get_name()->ToUtf8() : "null"; }

    // The maps only refer to the objects. The fixture's TearDown destroys them.
    std::map<std::string, Font*> m_Fonts;
    std::map<std::string, Kelto::Material*> m_Materials;
};
} // namespace

TEST_F(TouchAndInputTest, FontTablesShareCellsInTheirFixedPattern)
{
    // Equal letters: equal texts; different letters: different texts.
    const char* const kPatterns[2][2] = {{"a0 a1 a2 a3 a4 a5 a6 a7 a7 a9 a0 a11", "b0 b1 b2 b3 b4 b5 b6 b7 b7 b9 b0 b11"},
                                         {"c0 c0 c2 c3 c4 c4 c4 c7 c7 c0 c0 c2", "d0 d0 d2 d3 d4 d4 d4 d7 d7 d9 d0 d2"}};
    const auto& s = GuiPalette::Statics();
    // Asserted, because the loops below index both tables.
    ASSERT_EQ(s.fontTables->get_Length(), 2);
    // Compares references: the list must hold these very arrays, not copies of them.
    EXPECT_EQ(s.fontTables[0].Get(), s.fontTable0.Get());
    EXPECT_EQ(s.fontTables[1].Get(), s.fontTable1.Get());
    for (int32_t t = 0; t < 2; ++t)
        for (int32_t row = 0; row < 2; ++row)
        {
            std::vector<std::string> labels;
            // The number in a label is the first column with that text: a7 in column 8 says it
            // repeats column 7, and a0 in column 10 that it repeats column 0.
            std::istringstream in(kPatterns[t][row]);
            for (std::string label; in >> label;)
                labels.push_back(label);
            Ref<Array<System::String>> cells = s.fontTables[t][row];
            ASSERT_EQ(cells->get_Length(), 12);
            // Compares every pair of columns, so both a lost sharing and an unintended new one are
            // caught.
            for (int32_t i = 0; i < 12; ++i)
                for (int32_t j = 0; j < 12; ++j)
                    EXPECT_EQ(labels[i] == labels[j], cells[i]->ToUtf8() == cells[j]->ToUtf8())
                        << "table " << t << " row " << row << " columns " << i << ", " << j;
        }
    // Fonts and materials of one table never share a path.
    for (int32_t t = 0; t < 2; ++t)
        EXPECT_NE(s.fontTables[t][0][0]->ToUtf8(), s.fontTables[t][1][0]->ToUtf8());
    EXPECT_TRUE(SameColor(s.tint0, Color(0.5f, 0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(SameColor(s.tint3, Color(0.7f, 0.7f, 0.7f, 0.5f)));
}

TEST_F(TouchAndInputTest, SizeClassFontsTakeTheColumnOfTheScreen)
{
    RegisterTableResources();
    const auto& s = GuiPalette::Statics();
    const struct
    {
        // The column is the screen's size class plus the font index: class 1 + 0 = 1, class 7 + 3
        // = 10 and class 3 + 2 = 5.
        int32_t width, height, fontIndex;
        int32_t column;
    } kCases[] = {{1136, 640, 0, 1}, {2048, 1536, 3, 10}, {480, 320, 2, 5}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.column);
        // The screens differ in layout, phone then tablet then phone, so the latched answer has to
        // go before each row.
        ScreenScale::cctor();
        SetScreen(c.width, c.height);
        Ref<KeltoEngine::GUIText> text = MakeText("label");
        // Any size other than 0 will do: the check after Apply needs to see it cleared.
        text->set_fontSize(17);
        Ref<Game::SizeClassFont> sized = text->get_gameObject()->AddComponent<Game::SizeClassFont>();
        sized->fontIndex = c.fontIndex;
        sized->color = Color(1, 0, 0, 1);
        sized->Apply();
        EXPECT_EQ(text->get_fontSize(), 0);
        EXPECT_EQ(NameOf(text->get_font()), s.fontTable0[0][c.column]->ToUtf8());
        EXPECT_TRUE(SameColor(text->get_material()->get_color(), Color(1, 0, 0, 1)));
    }
    EXPECT_EQ(s.fontTable0[0][10]->ToUtf8(), s.fontTable0[0][0]->ToUtf8()); // class 7, index 3: class 0's font

    // A set with default fields: the second table, the colour left as it was.
    SetScreen(1136, 640);
    // The statics are not reset here. The row before latched the phone layout, which also suits
    // this screen, yet column 1 shows that the size class follows the new size.
    Ref<KeltoEngine::GUIText> text = MakeText("set");
    Ref<Game::SizeClassFontSet> set = text->get_gameObject()->AddComponent<Game::SizeClassFontSet>();
    set->Apply();
    EXPECT_EQ(NameOf(text->get_font()), s.fontTable1[0][1]->ToUtf8());
    // Searching backwards from position 0 can match only there, so this tests that the name starts
    // with the path.
    EXPECT_EQ(NameOf(text->get_material()).rfind(s.fontTable1[1][1]->ToUtf8(), 0), 0u);
    EXPECT_TRUE(SameColor(text->get_material()->get_color(), Color(1, 1, 1, 1)));

    // Bad set index: raised before the font changes.
    set->fontSet = 2;
    // There are two tables, so index 2 is the first one out of range.
    EXPECT_EQ(Raised([&] { set->Apply(); }).rfind("System.IndexOutOfRangeException", 0), 0u);
    // The font is still the one set before, so a failed Apply leaves the text as it was.
    EXPECT_EQ(NameOf(text->get_font()), s.fontTable1[0][1]->ToUtf8());
    // A path holding something else than a font.
    SetResource(s.fontTable1[0][1]->ToUtf8(), m_Materials.begin()->second);
    set->fontSet = 1;
    // The same path gave a font earlier in this test. The cast can fail now only because Apply
    // loads the resource again and does not keep its first result.
    EXPECT_EQ(Raised([&] { set->Apply(); }).rfind("System.InvalidCastException", 0), 0u);
}

TEST_F(TouchAndInputTest, InputStateFlagsFollowTheirProtocol)
{
    // Activating an element also marks the touch as being on one, but the two flags are cleared
    // separately.
    GuiInputState::SetElementActivated(true);
    EXPECT_TRUE(GuiInputState::IsTouchOnElement());
    GuiInputState::SetElementActivated(false);
    EXPECT_FALSE(GuiInputState::IsElementActivated());
    EXPECT_TRUE(GuiInputState::IsTouchOnElement()); // false leaves it
    GuiInputState::SetTouchOnElement(false);
    EXPECT_FALSE(GuiInputState::IsTouchOnElement());

    // A release asked for, then input still held: the request is cancelled.
    Input().ReportKey(32, true);
    // The first poll records the held key, the request follows, and the second poll finds the key
    // still down and withdraws it. EndFrame then has nothing to clear.
    GuiInputState::PollAnyInput();
    GuiInputState::RequestRelease();
    GuiInputState::PollAnyInput();
    EXPECT_FALSE(GuiInputState::IsReleaseRequested());
    GuiInputState::EndFrame();
    EXPECT_TRUE(GuiInputState::IsAnyInputSeen());
    // Released: the next end of frame clears it.
    Input().ReportKey(32, false);
    // Moves the key's release out of the current frame, so the poll below sees no input and the
    // request stands until EndFrame.
    NextFrame();
    GuiInputState::PollAnyInput();
    GuiInputState::RequestRelease();
    GuiInputState::EndFrame();
    EXPECT_FALSE(GuiInputState::IsAnyInputSeen());

    GuiInputState::Statics().pointerOverGuiRect = true;
    // The flag is set by hand first, so an empty array must actively clear it. Without rectangles
    // the pointer is over none.
    GuiInputState::TestPointerOverRects(Array<Rect>::New(0));
    EXPECT_FALSE(GuiInputState::IsPointerOverGuiRect());
    GuiInputState::Statics().pointerOverGuiRect = true;
    EXPECT_EQ(Raised([] { GuiInputState::TestPointerOverRects(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    // Shows the order inside the call: the flag is cleared before the array is read, so it is down
    // even though the null array raised.
    EXPECT_FALSE(GuiInputState::IsPointerOverGuiRect());
}

// Each frame: the touch events, then the screen's pattern: held with tint0 /
// tint3, and only while held tapped with tint3 / tint1.
TEST_F(TouchAndInputTest, TouchButtonsFollowTouchZeroAcrossFrames)
{
    // Read once from the palette, so the expected colours are the very values handed to the button
    // calls.
    const Color tint0 = GuiPalette::Statics().tint0, tint1 = GuiPalette::Statics().tint1,
                tint3 = GuiPalette::Statics().tint3;
    // One frame: its events, whether the button then counts as held and tapped, and the tint it
    // must end with. No events means a frame in which nothing is reported.
    struct Step
    {
        std::vector<FingerEvent> events;
        bool held, tapped;
        Color color;
    };
    // The button covers x from 100 to 300 and y from 100 to 200. A touch at (100, 100) is inside,
    // while x = 300 or y = 200 is outside.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } kCases[] = {
        {"touch 1 on the button does not count",
         {{{{0, kBegan, 10, 10}, {1, kBegan, 150, 150}}, false, false, tint0}}},
        {"the maximum edges are outside",
         {{{{0, kBegan, 300, 150}}, false, false, tint0},
          {{{0, kMoved, 150, 200}}, false, false, tint0},
          {{{0, kMoved, 100, 100}}, true, false, tint3}}},
        {"slide on, then lift: held, then tapped",
         {{{{0, kBegan, 50, 150}}, false, false, tint0},
          {{{0, kMoved, 150, 150}}, true, false, tint3},
          {{{0, kEnded, 150, 150}}, true, true, tint1},
          {{}, false, false, tint0}}},
        {"press, then lift beside: no tap, the normal tint",
         {{{{0, kBegan, 150, 150}}, true, false, tint3},
          {{{0, kMoved, 350, 150}}, false, false, tint0},
          {{{0, kEnded, 350, 150}}, false, false, tint0}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new button for each case, so neither the tapped flag nor the tint carries over.
        Ref<TouchButton> button = New<TouchButton>(MakeTexture("button", Rect(100, 100, 200, 100)));
        button->texture->set_color(tint0);
        int frame = 0;
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(frame++);
            if (step.events.empty())
                NextFrame();
            else
                TouchFrame(step.events);
            // The held test comes first and sets one of its two tints. A tap in the same frame
            // then replaces tint3 with tint1.
            const bool held = GuiUtil::IsButtonHeld(button, tint0, tint3);
            // The short circuit matters: off the button the tap test does not run, so it cannot
            // change the tint that the held test has just restored.
            const bool tapped = held && GuiUtil::IsButtonTapped(button, tint3, tint1);
            EXPECT_EQ(held, step.held);
            EXPECT_EQ(tapped, step.tapped);
            EXPECT_TRUE(SameColor(button->texture->get_color(), step.color));
        }
        // Some cases end with fingers still down. Both are lifted here, and the extra frame drops
        // the ended touches so that the next case starts without any.
        TouchFrame({{0, kEnded, 0, 0}, {1, kEnded, 0, 0}});
        NextFrame();
    }
}

TEST_F(TouchAndInputTest, UnusableButtonsAndMissesChangeNothing)
{
    Ref<KeltoEngine::GUITexture> texture = MakeTexture("button", Rect(100, 100, 200, 100));
    Ref<TouchButton> button = New<TouchButton>(texture);
    TouchFrame({{0, kBegan, 150, 150}});
    TouchFrame({{0, kEnded, 150, 150}});
    // The lifted touch is on the button, so this succeeds and sets the tapped flag that the next
    // checks rely on.
    EXPECT_TRUE(GuiUtil::IsButtonTapped(button, GuiPalette::Statics().tint0, GuiPalette::Statics().tint1));
    texture->get_gameObject()->SetActive(false);
    EXPECT_FALSE(GuiUtil::IsButtonTapped(button, GuiPalette::Statics().tint0, GuiPalette::Statics().tint1));
    // The inactive button answers false without touching its state, so the flag from the earlier
    // tap remains.
    EXPECT_TRUE(button->tapped);
    EXPECT_FALSE(GuiUtil::IsButtonHeld(nullptr, GuiPalette::Statics().tint0, GuiPalette::Statics().tint1));
    button->ResetColor(Color(1, 1, 1, 1));
    // ResetColor is what clears the flag, and it works although the texture's object is still
    // inactive.
    EXPECT_FALSE(button->tapped);
    Ref<TouchButton> bare = New<TouchButton>(nullptr);
    // Unlike a null button, which simply answers false, a button without a texture raises as soon
    // as its colour is set.
    EXPECT_EQ(Raised([&] { bare->ResetColor(Color(1, 1, 1, 1)); }).rfind("System.NullReferenceException", 0), 0u);

    // A moved touch on an element: not activated, but on the element; a miss
    // clears no flag (the world input clears them once a frame).
    GuiInputState::SetElementActivated(false);
    // Cleared separately, since switching off the activation leaves this flag alone.
    GuiInputState::SetTouchOnElement(false);
    Ref<KeltoEngine::GUITexture> element = MakeTexture("element", Rect(0, 0, 100, 100));
    TouchFrame({{0, kBegan, 50, 50}});
    TouchFrame({{0, kMoved, 60, 50}});
    // The touch at (60, 50) is on the element but has only moved, so the call answers false and
    // yet sets the on-element flag.
    EXPECT_FALSE(GuiUtil::HitTestTouch(element, false));
    EXPECT_TRUE(GuiInputState::IsTouchOnElement());
    EXPECT_FALSE(GuiInputState::IsElementActivated());
    TouchFrame({{0, kMoved, 500, 500}});
    EXPECT_FALSE(GuiUtil::IsElementTapped(element));
    EXPECT_TRUE(GuiInputState::IsTouchOnElement());
    TouchFrame({{0, kEnded, 50, 50}});
    // An ended touch on the element is a tap, and only now is the element marked as activated.
    EXPECT_TRUE(GuiUtil::IsElementTapped(element));
    EXPECT_TRUE(GuiInputState::IsElementActivated());
}

TEST_F(TouchAndInputTest, ReleasesRectanglesAndEditorKeys)
{
    // Touch 0 moved while mouse button 0 is released in the same frame.
    Input().ReportKey(323, true);
    TouchFrame({{0, kBegan, 10, 10}});
    TouchFrame({{0, kMoved, 20, 10}});
    // Neither source has let go: touch 0 is moving and the mouse button is down.
    EXPECT_FALSE(GuiUtil::IsReleased());
    Input().ReportKey(323, false);
    // The mouse release alone is enough, although touch 0 is still on the screen.
    EXPECT_TRUE(GuiUtil::IsReleased());
    // The touch is at (20, 10), so 21 and 11 are the smallest whole sizes that contain it.
    EXPECT_TRUE(GuiUtil::IsTouchInRect(Rect(0, 0, 21, 11)));
    EXPECT_FALSE(GuiUtil::IsTouchInRect(Rect(0, 0, 20, 20))); // x = 20 is the maximum edge
    TouchFrame({{0, kEnded, 20, 10}});
    EXPECT_TRUE(GuiUtil::IsTouchReleasedInRect(Rect(0, 0, 30, 30)));
    // Drops the ended touch and the mouse release, which would otherwise still count as input.
    NextFrame();
    EXPECT_FALSE(GuiUtil::IsAnyInput());

    // No touch, no mouse: the virtual button of the input settings.
    InputAxis fire;
    // The button is found by its name in the input manager's axes, so the test adds one that maps
    // it to key 306.
    fire.m_Name = GuiUtil::kReleaseButton;
    fire.positiveButton = 306;
    Input().GetAxes().push_back(fire);
    Input().ReportKey(306, true);
    EXPECT_TRUE(GuiUtil::IsAnyInput());
    EXPECT_FALSE(GuiUtil::IsReleased());
    Input().ReportKey(306, false);
    // No frame has passed since the key went up, so the release is still the current frame's.
    EXPECT_TRUE(GuiUtil::IsReleased());

    // Editor keys answer only on the editor platforms (0 and 7).
    using KeyTest = bool (*)();
    // Each function is paired with a key that must trigger it. The back key has two, 27 and 319,
    // and so appears twice.
    const std::pair<KeyTest, int32_t> kKeys[] = {
        {&GuiUtil::EditorKeyUpX, 120},          {&GuiUtil::EditorKeyUpC, 99},
        {&GuiUtil::EditorKeyUpArrowUp, 273},    {&GuiUtil::EditorKeyUpArrowDown, 274},
        {&GuiUtil::EditorKeyUpArrowRight, 275}, {&GuiUtil::EditorKeyUpArrowLeft, 276},
        {&GuiUtil::EditorBackKeyUp, 27},        {&GuiUtil::EditorBackKeyUp, 319}};
    for (int32_t platform : {8, 0, 7})
        for (auto [test, key] : kKeys)
        {
            SCOPED_TRACE(testing::Message() << "platform " << platform << " key " << key);
            SetPlatform(platform);
            // Ends the frame of the key before. Without it, the second back key would already find
            // the first one's release and fail the check that nothing is up yet.
            NextFrame();
            EXPECT_FALSE(test());
            // Pressed and released within one frame, which still has to count as a key-up.
            Input().ReportKey(key, true);
            Input().ReportKey(key, false);
            // The same release answers on platforms 0 and 7 and is ignored on 8.
            EXPECT_EQ(test(), platform != 8);
        }
    // The loop leaves platform 7 set and key 319 just released, and neither of these two functions
    // takes that as a press.
    EXPECT_FALSE(GuiUtil::IsBackPressed());
    EXPECT_FALSE(GuiUtil::IsHomePressed());

    // Both parts of the device model, case-sensitive.
    Ref<System::String> model = KeltoEngine::SystemInfo::get_deviceModel();
    // With at least two characters, the first and the last are different positions, so head and
    // tail are separate parts of the model.
    ASSERT_GE(model->get_Length(), 2);
    Ref<System::String> head = model->Substring(0, 1), tail = model->Substring(model->get_Length() - 1);
    EXPECT_TRUE(GuiUtil::DeviceModelContains(head, tail));
    EXPECT_FALSE(GuiUtil::DeviceModelContains(head, "no such model"_s));
    EXPECT_FALSE(GuiUtil::DeviceModelContains("no such model"_s, tail));
    EXPECT_FALSE(GuiUtil::DeviceModelContains(model->ToUpper() == model ? model->ToLower() : model->ToUpper(), tail));
}

TEST_F(TouchAndInputTest, DragAreaFollowsFingerZeroUntilItLeaves)
{
    Ref<TouchDragArea> area = New<TouchDragArea>(Vector2(5, 5), Rect(0, 0, 100, 100));
    EXPECT_EQ(area->GetFingerId(), 0);
    // Passes all touches of the frame to the area in their order, as a script's update loop would.
    auto track = [&](std::vector<FingerEvent> events) {
        TouchFrame(events);
        for (int32_t i = 0; i < KeltoEngine::Input::get_touchCount(); ++i)
            area->Track(KeltoEngine::Input::GetTouch(i));
    };
    // The first finger down is finger 0; a second one (finger 1) is ignored.
    track({{0, kBegan, 50, 50}});
    // The delta is the finger's own movement, (60 - 50, 45 - 50). Finger 1 begins inside the area
    // as well, but the area already follows finger 0.
    track({{0, kMoved, 60, 45}, {1, kBegan, 10, 10}});
    EXPECT_FLOAT_EQ(area->GetDelta().x, 10);
    EXPECT_FLOAT_EQ(area->GetDelta().y, -5);
    // Finger 0 has no event here yet is still among the touches, so its delta falls to 0. The 20
    // pixels moved by finger 1 do not show.
    track({{1, kMoved, 30, 10}}); // finger 0 stationary
    EXPECT_FLOAT_EQ(area->GetDelta().x, 0);
    EXPECT_EQ(area->GetFingerId(), 0);
    // Finger 0 leaves the area: lost, and finger 1, passed in next, adopted.
    TouchFrame({{0, kMoved, 150, 45}});
    // The touches go in one at a time here, so that the state between losing one finger and
    // adopting the next can be checked.
    area->Track(KeltoEngine::Input::GetTouch(0));
    // -1 stands for no finger, and the area is inactive until it adopts one.
    EXPECT_EQ(area->GetFingerId(), -1);
    EXPECT_FALSE(area->IsActive());
    // Finger 1 has been down all along and rests inside the area at (30, 10). It is taken up
    // without a new Began.
    area->Track(KeltoEngine::Input::GetTouch(1));
    EXPECT_EQ(area->GetFingerId(), 1);
    // An adopted finger keeps the last position until its own Began.
    track({{1, kMoved, 40, 10}});
    // The last position is still finger 0's x of 60 from inside the area. Its step out to 150 was
    // not stored, so the delta is -20 and not the finger's own 10.
    EXPECT_FLOAT_EQ(area->GetDelta().x, 40 - 60);
}
