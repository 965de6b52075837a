// The text-and-button panels: labels from rows of values and a context,
// buttons made, reloaded and removed in their slots, and the slot a touch
// taps, over real GUI elements and the platform's touch snapshot.
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "Game/Toolkit/ButtonPanel.h"
#include "Game/Toolkit/ContextButtonPanel.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <functional>
#include <string>
#include <vector>

namespace PanelTestClasses
{
using namespace Aotrun;

// A ContextButtonPanel7 whose rows are whatever the test gives it: the way to
// reach SetLabels' own index and format errors, which the real rows never
// produce.
class ScriptedRowsPanel : public Game::ContextButtonPanel7
{
    KELTO_MANAGED_CLASS(ScriptedRowsPanel, Game::ContextButtonPanel7)
    KELTO_FIELD(public, Ref<Array<Array<System::String>>>, scripted);
    // The values passed in are ignored, so a test using this class has to pass SetLabels only the
    // right number of them, seven; their contents play no part.
    KELTO_METHOD(public_override, Ref<Array<Array<System::String>>>, BuildRows, (Ref<Array<System::String>> values));
};

// Hands back the stored array itself on each call, so a test can let Init fill the labels from one
// table and then swap in another before calling SetLabels directly.
Ref<Array<Array<System::String>>> ScriptedRowsPanel::BuildRows(Ref<Array<System::String>>) { return scripted; }
} // namespace PanelTestClasses

KELTO_REGISTER_CLASS(PanelTestClasses::ScriptedRowsPanel, "Assembly-CSharp", "Game.Tests", "ScriptedRowsPanel") {}

namespace PanelTests
{
using namespace ToolkitTest;
using Game::ButtonPanel;
using Game::CaptionButtonPanel;
using Game::ContextButtonPanel;
using Game::ContextButtonPanel10;
using Game::ContextButtonPanel7;
using Game::ContextButtonPanel8;
using Game::FontSpec;
using Game::PanelContext;
using Game::ScreenFit;
using Game::ScreenScale;
using KeltoEngine::Color;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using PanelTestClasses::ScriptedRowsPanel;
using System::String;

constexpr int32_t kPanelBegan = 0, kPanelEnded = 3;
// Labels are given these exact constants, so the tests can compare colours component by component
// without a tolerance.
const Color kBlack(0, 0, 0, 1), kGreen(0, 1, 0, 1), kRed(1, 0, 0, 1);

// Turns literals into a managed string array of the same length and order. Panels check the length
// of what they are given, so each entry counts, including the empty string that most lists start
// with.
Ref<Array<String>> Texts(std::initializer_list<const char*> texts)
{
    Ref<Array<String>> array = Array<String>::New(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        array[i++] = String::New(text);
    return array;
}

// Context value A is element 4 of the texts.
Ref<PanelContext> Context(const char* valueA, int32_t valueB)
{
    return New<PanelContext>(Texts({"", "", "", "", valueA}), valueB);
}

// Holds the fonts, button textures and parent transform that the panels need. The file has one
// TEST_F, so SetUp runs once and every case in its table shares this state, including load counts
// and the children left under m_Screen.
class PanelTest : public ToolkitTest::ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::ToolkitTest::SetUp();
        ::Font* font = NewLayoutTestFont();
        // The two paths must match those that Fonts() puts into each FontSpec.
        SetResource("Fonts/Panel", font);
        SetResource("Fonts/PanelMaterial", NewTextMaterial("Panel Material"));
        // The tests see two name lists here. ButtonPanel shows ButtonNext for index 3 and
        // ButtonBack for 4, and raises for 6, in line with the first six names; a context panel
        // shows ButtonExit for index 4, the fifth of the last five.
        for (const char* name : {"ButtonOk", "ButtonCancel", "ButtonRetry", "ButtonNext", "ButtonBack", "ButtonMenu",
                                 "ButtonBuy", "ButtonEquip", "ButtonUse", "ButtonInfo", "ButtonExit"})
        {
            Ref<KeltoEngine::Texture2D> texture = New<KeltoEngine::Texture2D>(4, 4);
            // The name is what ShownTexture reads back, so without it a test could not tell which
            // of these equal-sized textures a button shows.
            texture->set_name(String::New(name));
            SetResource(std::string("UI/Panels/") + name, texture);
        }
        m_Screen = New<KeltoEngine::GameObject>("Screen"_s)->get_transform();
        ScreenScale::Setup(ScreenFit::FitHeight); // phone: scale 1, x offset 88
    }

    // Gives all eight size classes the same font and material, so a label's look does not depend
    // on the class its panel picks. Labels drawn from this one material path must still hold
    // different colours at once, as the colour checks require.
    static Ref<Array<FontSpec>> Fonts()
    {
        Ref<Array<FontSpec>> fonts = Array<FontSpec>::New(8);
        for (int32_t sizeClass = 0; sizeClass < 8; ++sizeClass)
            fonts[sizeClass] = New<FontSpec>("Fonts/Panel"_s, "Fonts/PanelMaterial"_s);
        return fonts;
    }

    // Returns a panel that is ready to inspect: Init creates the labels under m_Screen and fills
    // them from the values, so tests read texts and colours without calling SetLabels first.
    template<class Panel>
    Ref<Panel> MakePanel(Ref<PanelContext> context, Ref<Array<String>> values)
    {
        Ref<Panel> panel = New<Panel>();
        panel->Init(Fonts(), context, values, m_Screen);
        return panel;
    }

    static std::string TextOf(const Ref<ContextButtonPanel>& panel, int32_t label)
    {
        return panel->labels[label]->get_text()->ToUtf8();
    }
    static Color ColorOf(const Ref<ContextButtonPanel>& panel, int32_t label)
    {
        return panel->labels[label]->get_material()->get_color();
    }
    // Names the texture a button currently shows, or gives "none" when it has none, so a failed
    // comparison prints a readable name instead of dereferencing null.
    static std::string ShownTexture(const Ref<Game::TouchButton>& button)
    {
        Ref<KeltoEngine::Texture> texture = button->texture->get_texture();
        return texture ? texture->get_name()->ToUtf8() : "none";
    }

    // Parent of the labels and buttons in all cases. Its child count carries over from case to
    // case, so only differences in it mean anything.
    Ref<KeltoEngine::Transform> m_Screen;
};

void ExpectPoint(Vector2 p, float x, float y)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

// Compares position and size separately with non-fatal checks, so one failure still reports the
// other components.
void ExpectInset(Rect r, float x, float y, float width, float height)
{
    EXPECT_FLOAT_EQ(r.get_x(), x);
    EXPECT_FLOAT_EQ(r.get_y(), y);
    EXPECT_FLOAT_EQ(r.get_width(), width);
    EXPECT_FLOAT_EQ(r.get_height(), height);
}

bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Runs a table of independent-looking cases in order inside one test. They share one fixture, so a
// new case placed early that loads ButtonNext or ButtonBack would upset the exact load counts
// checked further down.
TEST_F(PanelTest, PanelsFillTheirLabelsAndButtonsAndReportTheTappedSlot)
{
    const struct
    {
        const char* name;
        std::function<void()> check;
    } kCases[] = {
        {"an empty array or the wrong count changes nothing",
         [this] {
             // Element 0 of the values reaches no label checked here: "Title", element 1, is label
             // 0, and "d", element 5, is label 4.
             Ref<ContextButtonPanel7> panel =
                 MakePanel<ContextButtonPanel7>(Context("4", 0), Texts({"", "Title", "a", "b", "c", "d", "5"}));
             panel->SetLabels(Array<String>::New(0));
             // Six values where this panel takes seven, so the whole call is ignored rather than
             // filling the first labels.
             panel->SetLabels(Texts({"", "Other", "e", "f", "g", "h"}));
             EXPECT_EQ(TextOf(panel, 0), "Title");
             EXPECT_EQ(TextOf(panel, 4), "d");
             EXPECT_TRUE(Same(ColorOf(panel, 6), kRed));
             Ref<CaptionButtonPanel> caption = New<CaptionButtonPanel>();
             caption->Init(Fonts(), m_Screen);
             caption->SetLabels(Texts({"a"})); // takes no values at all
             // The label array is still null after both Init and SetLabels, so TextOf and ColorOf
             // cannot be used on a caption panel.
             EXPECT_FALSE(caption->labels);
             // A null array is not treated like an empty one: it raises. Searching backwards from
             // position 0 can match only at the start, so a result of 0 means the message begins
             // with the exception's type name, whatever follows it.
             EXPECT_EQ(Raised([&] { panel->SetLabels(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
         }},
        {"ContextButtonPanel7: row 6 red while A is below the value, green from it",
         [this] {
             // The last value, 5, is the level compared with A. A of 4 is below it and gives red;
             // A of 5 is not below it and gives green, which pins the boundary as a strict
             // less-than.
             Ref<Array<String>> values = Texts({"", "Title", "a", "b", "c", "d", "5"});
             Ref<ContextButtonPanel7> below = MakePanel<ContextButtonPanel7>(Context("4", 0), values);
             Ref<ContextButtonPanel7> reached = MakePanel<ContextButtonPanel7>(Context("5", 0), values);
             EXPECT_EQ(TextOf(below, 6), "Lv 5");
             EXPECT_TRUE(Same(ColorOf(below, 6), kRed));
             EXPECT_TRUE(Same(ColorOf(reached, 6), kGreen));
             // Rows 0 to 5: the first value red, four green, the note black.
             const char* const kTexts[] = {"Title", "a", "b", "c", "d", "Ready"};
             const Color kColors[] = {kRed, kGreen, kGreen, kGreen, kGreen, kBlack};
             for (int32_t row = 0; row < 6; ++row)
             {
                 EXPECT_EQ(TextOf(below, row), kTexts[row]) << row;
                 EXPECT_TRUE(Same(ColorOf(below, row), kColors[row])) << row;
             }
         }},
        {"ContextButtonPanel8 fills x 3 y into the caller's array; an empty value keeps its label's colour",
         [this] {
             // Elements 1 and 2 join into label 0, and element 4 replaces the # in element 3 to
             // make label 1. Elements 5 to 7 are the levels behind labels 5 to 7, the first
             // compared with A and the other two with B.
             Ref<Array<String>> values = Texts({"", "Sword", "II", "x # y", "3", "2", "7", "9"});
             Ref<ContextButtonPanel8> panel = MakePanel<ContextButtonPanel8>(Context("1", 8), values);
             EXPECT_EQ(TextOf(panel, 0), "Sword II");
             EXPECT_EQ(TextOf(panel, 1), "x 3 y");
             // SetLabels writes the filled text back into the array it was given, so a caller that
             // keeps the array no longer has the # pattern in element 3.
             EXPECT_EQ(values[3]->ToUtf8(), "x 3 y");
             EXPECT_TRUE(Same(ColorOf(panel, 5), kRed));   // A 1 below 2
             EXPECT_TRUE(Same(ColorOf(panel, 6), kGreen)); // B 8 not below 7
             EXPECT_TRUE(Same(ColorOf(panel, 7), kRed));   // B 8 below 9
             // Empty values: empty texts, colours kept; context A is not read
             // for an empty value (a context text that is no number).
             panel->context = Context("none", 8);
             // Elements 5 and 7 are the empty ones. Both labels were red before this call, so any
             // other colour afterwards would show that an empty value had been judged.
             panel->SetLabels(Texts({"", "Sword", "II", "z", "3", "", "7", ""}));
             EXPECT_EQ(TextOf(panel, 5), "");
             EXPECT_TRUE(Same(ColorOf(panel, 5), kRed));
             EXPECT_EQ(TextOf(panel, 7), "");
             EXPECT_TRUE(Same(ColorOf(panel, 7), kRed));
         }},
        {"ContextButtonPanel10: ten values, nine labels",
         [this] {
             // The last three values land one label lower than their index: element 7 becomes
             // label 6, 8 becomes label 7 and 9 becomes label 8.
             Ref<ContextButtonPanel10> panel = MakePanel<ContextButtonPanel10>(
                 Context("3", 5), Texts({"", "Gun", "X", "a", "b", "c", "unused", "4", "5", "6"}));
             // A fatal check returns only from this lambda, so a wrong count skips the reads of
             // labels 6 to 8 below but the later cases still run.
             ASSERT_EQ(panel->labels->get_Length(), 9);
             EXPECT_EQ(TextOf(panel, 0), "Gun X");
             EXPECT_EQ(TextOf(panel, 1), "X");
             EXPECT_EQ(TextOf(panel, 6), "Lv 4");
             EXPECT_TRUE(Same(ColorOf(panel, 6), kRed));   // A 3 below 4
             EXPECT_TRUE(Same(ColorOf(panel, 7), kGreen)); // B 5 not below 5
             EXPECT_TRUE(Same(ColorOf(panel, 8), kRed));   // B 5 below 6
         }},
        {"index and format errors leave the labels before them changed",
         [this] {
             // Builds a table of two-cell rows: the label's text, then the number that selects its
             // colour. In these tests "0" gives black and "1" gives green, while "3" is out of
             // range and "x" is not a number.
             auto rows = [](std::vector<std::pair<const char*, const char*>> cells) {
                 Ref<Array<Array<String>>> table = Array<Array<String>>::New(static_cast<int32_t>(cells.size()));
                 for (size_t i = 0; i < cells.size(); ++i)
                     table[static_cast<int32_t>(i)] = Texts({cells[i].first, cells[i].second});
                 return table;
             };
             // Each label gets its text before its colour is looked up. In the first table the "3"
             // in row 2 raises after that text is set, giving 3 texts and 2 colours; in the
             // second, the "x" in row 1 gives 2 and 1. The third has no row 3 for the fourth
             // label, so three labels are complete.
             const struct
             {
                 Ref<Array<Array<String>>> rows;
                 const char* raised;
                 int32_t texts, colors; // labels given their text, their colour, before the error
             } kErrors[] = {
                 {rows({{"n0", "1"}, {"n1", "1"}, {"n2", "3"}, {"n3", "1"}}), "System.IndexOutOfRangeException", 3, 2},
                 {rows({{"n0", "1"}, {"n1", "x"}, {"n2", "1"}}), "System.FormatException", 2, 1},
                 {rows({{"n0", "1"}, {"n1", "1"}, {"n2", "1"}}), "System.IndexOutOfRangeException", 3, 3},
             };
             for (const auto& e : kErrors)
             {
                 Ref<ScriptedRowsPanel> panel = New<ScriptedRowsPanel>();
                 // Seven valid black rows let Init finish and give each label a known old state,
                 // "o" plus its index, to compare with after the error.
                 panel->scripted = rows({{"o0", "0"}, {"o1", "0"}, {"o2", "0"}, {"o3", "0"}, {"o4", "0"}, {"o5", "0"},
                                         {"o6", "0"}});
                 panel->Init(Fonts(), Context("0", 0), Texts({"", "", "", "", "", "", ""}), m_Screen);
                 // Swapped only after Init, so the error is raised by the SetLabels call under
                 // test and not while the panel is being set up.
                 panel->scripted = e.rows;
                 EXPECT_EQ(Raised([&] { panel->SetLabels(Texts({"", "", "", "", "", "", ""})); }).rfind(e.raised, 0),
                           0u);
                 for (int32_t label = 0; label < 7; ++label)
                 {
                     // For the first table this expects n0, n1, n2, then o3 to o6. Label 2 is the
                     // mixed one, with its new text but its old black.
                     EXPECT_EQ(TextOf(panel, label), (label < e.texts ? "n" : "o") + std::to_string(label)) << label;
                     EXPECT_TRUE(Same(ColorOf(panel, label), label < e.colors ? kGreen : kBlack)) << label;
                 }
             }
             // A label's number text that is no integer, through the real rows.
             Ref<ContextButtonPanel7> panel =
                 MakePanel<ContextButtonPanel7>(Context("4", 0), Texts({"", "T", "a", "b", "c", "d", "5"}));
             // Here the error comes from the real BuildRows parsing "five", not from the colour
             // step, so not even label 0 changes to "U".
             EXPECT_EQ(Raised([&] { panel->SetLabels(Texts({"", "U", "a", "b", "c", "d", "five"})); })
                           .rfind("System.FormatException", 0),
                       0u);
             EXPECT_EQ(TextOf(panel, 0), "T"); // rows are built before any label is written
             EXPECT_EQ(Raised([] { New<ContextButtonPanel>()->Init(Fonts(), Context("0", 0), Texts({""}), nullptr); })
                           .rfind("System.NullReferenceException", 0),
                       0u);
         }},
        {"labels are placed by the screen scale, in place: a second set scales again",
         [this] {
             Ref<ContextButtonPanel7> panel =
                 MakePanel<ContextButtonPanel7>(Context("4", 0), Texts({"", "T", "a", "b", "c", "d", ""}));
             // The screen offset moves x only: 88 + 520 gives 608, while y stays 540 at scale 1.
             ExpectPoint(panel->labels[0]->get_pixelOffset(), 88 + 520, 540);
             EXPECT_EQ(panel->labels[0]->get_gameObject()->get_name()->ToUtf8(), "PanelLabelA0");
             EXPECT_TRUE(panel->labels[0]->get_transform()->get_parent() == m_Screen);
             EXPECT_EQ(panel->labels[0]->get_transform()->get_localPosition().z, 2);
             // Scaling overwrites the stored positions, so a second call starts from 608 and adds
             // 88 again, giving 696. Code that creates a panel's labels twice moves them each
             // time.
             panel->CreateLabels(m_Screen);
             ExpectPoint(panel->labels[0]->get_pixelOffset(), 88 + 88 + 520, 540);
         }},
        {"SetButton with the same texture loads once, another reloads",
         [this] {
             // SetButton works here without Init; it needs only the slot, the texture index and
             // the parent.
             Ref<ButtonPanel> panel = New<ButtonPanel>();
             panel->SetButton(2, 3, m_Screen);
             panel->SetButton(2, 3, m_Screen);
             // Kept so that the identity check below can prove that the texture changes leave the
             // same button object in the slot.
             Ref<Game::TouchButton> button = panel->buttons[2];
             EXPECT_EQ(LoadsOf("UI/Panels/ButtonNext"), 1);
             EXPECT_EQ(ShownTexture(button), "ButtonNext");
             panel->SetButton(2, 4, m_Screen);
             // Going from 3 to 4 and back loads ButtonNext a second time, because the panel skips
             // a load only when the index equals the one the slot already shows; earlier textures
             // are not remembered.
             panel->SetButton(2, 3, m_Screen);
             EXPECT_EQ(LoadsOf("UI/Panels/ButtonBack"), 1);
             EXPECT_EQ(LoadsOf("UI/Panels/ButtonNext"), 2);
             EXPECT_TRUE(panel->buttons[2] == button); // one button, its texture swapped
             ExpectInset(button->texture->get_pixelInset(), 88 + 500, 220, 160, 60);
             EXPECT_EQ(button->texture->get_transform()->get_localPosition().z, 52);
             EXPECT_EQ(button->texture->get_gameObject()->get_name()->ToUtf8(), "PanelButton2");
             // A context panel's buttons sit at depth 2 in its own slots.
             Ref<ContextButtonPanel7> context = New<ContextButtonPanel7>();
             // The same index 4 that gave ButtonBack on a ButtonPanel gives ButtonExit here, since
             // a context panel has its own names as well as its own positions.
             context->SetButton(0, 4, m_Screen);
             EXPECT_EQ(ShownTexture(context->buttons[0]), "ButtonExit");
             ExpectInset(context->buttons[0]->texture->get_pixelInset(), 88 + 530, 220, 160, 60);
             EXPECT_EQ(context->buttons[0]->texture->get_transform()->get_localPosition().z, 2);
         }},
        {"(slot, -1) on an empty slot does nothing; on a button removes it; bad indices raise",
         [this] {
             Ref<ButtonPanel> panel = New<ButtonPanel>();
             // Taken before the first call because earlier cases have left their own labels and
             // buttons under m_Screen.
             const int32_t children = m_Screen->get_childCount();
             panel->SetButton(1, -1, m_Screen);
             EXPECT_FALSE(panel->buttons[1]);
             EXPECT_EQ(m_Screen->get_childCount(), children);
             panel->SetButton(1, 0, m_Screen);
             EXPECT_EQ(m_Screen->get_childCount(), children + 1);
             panel->SetButton(1, -1, m_Screen);
             EXPECT_FALSE(panel->buttons[1]);
             // Slot 3 is the first index past the end; slots 0 to 2 are used without error
             // elsewhere in this test.
             EXPECT_EQ(Raised([&] { panel->SetButton(3, 0, m_Screen); }).rfind("System.IndexOutOfRangeException", 0),
                       0u);
             // A texture index outside the names raises once the button exists.
             EXPECT_EQ(Raised([&] { panel->SetButton(0, 6, m_Screen); }).rfind("System.IndexOutOfRangeException", 0),
                       0u);
             // The failed call leaves its button in the slot, so a caller that catches the
             // exception still has a button there to remove with -1.
             EXPECT_TRUE(panel->buttons[0]);
         }},
        {"the overlapping slots 0 and 1 report slot 0, and slot 1 is not tested in that frame",
         [this] {
             Ref<ButtonPanel> panel = New<ButtonPanel>();
             panel->SetButton(0, 0, m_Screen);
             panel->SetButton(1, 1, m_Screen);
             const float x = 88 + 430, y = 170; // reference x 430: inside both
             // Each entry gives a finger id, a phase and a position. UpdateButtons reads the
             // current frame's touches, so it has to be called after each TouchFrame.
             TouchFrame({{0, kPanelBegan, x, y}});
             panel->UpdateButtons();
             EXPECT_EQ(panel->GetTappedIndex(), -1);
             EXPECT_TRUE(panel->buttons[0]->held);
             // The starting touch is offered to both slots, since no tap has been found yet to
             // stop the search. Only the frame in which slot 0 is tapped leaves slot 1 out.
             EXPECT_TRUE(panel->buttons[1]->held);
             // The touch ends at the point where it began, inside both buttons, so slot 1 would
             // qualify as well if it were tested; its tapped flag staying false shows that the
             // search stopped at slot 0.
             TouchFrame({{0, kPanelEnded, x, y}});
             panel->UpdateButtons();
             EXPECT_EQ(panel->GetTappedIndex(), 0);
             EXPECT_TRUE(panel->buttons[0]->tapped);
             EXPECT_FALSE(panel->buttons[1]->tapped);
             // A frame without a new tap does not reset the index, so whoever acts on a tap must
             // call ClearTappedIndex or it will see the same 0 again.
             NextFrame();
             panel->UpdateButtons();
             EXPECT_EQ(panel->GetTappedIndex(), 0); // kept until cleared
             panel->ClearTappedIndex();
             EXPECT_EQ(panel->GetTappedIndex(), -1);
         }},
    };
    for (const auto& c : kCases)
    {
        // Adds the case's name to any failure inside it, which is needed because all cases report
        // under one test name.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace PanelTests
