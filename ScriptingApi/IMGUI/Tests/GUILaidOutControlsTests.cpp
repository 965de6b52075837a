// The laid-out controls, each case a GUI function run as an owner's layout
// event (the tree recorded and laid out) and then as a repaint (or another
// event) of the same owner, over the native GUI state and the test font
// (letters 10 wide): what each control records in the layout tree, what it
// draws and the rectangle it gets back.
#include "ScriptingApi/IMGUI/Tests/GUIControlTestFixture.h"
#include "ScriptingApi/IMGUI/Tests/LayoutTestScreen.h"

#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIScrollLayoutGroup.h"
#include "ScriptingApi/IMGUI/RectOffset.h"

#include "Platform/Aotrun/InternalCall.h"

#include <functional>
#include <string>
#include <vector>

using namespace Aotrun;
using KeltoEngine::GUILayout;
using KeltoEngine::GUILayoutItem;
using KeltoEngine::GUILayoutItemGroup;
using KeltoEngine::GUILayoutUtility;
using KeltoEngine::Rect;
using ScriptContent = KeltoEngine::GUIContent;
using ScriptStyle = KeltoEngine::GUIStyle;

namespace
{
constexpr int32_t kOwner = 4242;

// Only the left padding and side margins are set. With letters 10 wide, the padding shows in a
// measured width: "aaaa" gives 41 at a left padding of 1 and 43 at 3, so a width tells which style
// did the measuring.
Ref<ScriptStyle> Padded(const char* name, int32_t left, int32_t marginLeft = 0, int32_t marginRight = 0)
{
    Ref<ScriptStyle> style = New<ScriptStyle>();
    style->set_name(System::String::New(name));
    style->get_padding()->set_left(left);
    style->get_margin()->set_left(marginLeft);
    style->get_margin()->set_right(marginRight);
    return style;
}

Ref<Aotrun::Array<System::String>> Texts(const std::vector<const char*>& texts)
{
    Ref<Aotrun::Array<System::String>> array = Aotrun::Array<System::String>::New(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        (*array)[i++] = System::String::New(text).Get();
    return array;
}

std::string Describe(const Rect& r)
{
    return "(" + std::to_string(r.get_x()) + ", " + std::to_string(r.get_y()) + ", " + std::to_string(r.get_width()) +
           ", " + std::to_string(r.get_height()) + ")";
}

// Each pass works on the one owner, so a repaint reads the tree that the layout event before it
// recorded. A body must make the same requests in the same order on both events, because placed
// items are handed out by position and one request too many raises.
class GUILaidOutControlsTest : public GUIControlTest
{
protected:
    void SetUp() override
    {
        GUIControlTest::SetUp();
        RegisterLayoutTestScreen();
        // Set before any pass because laying out a root limits it to the screen size.
        LayoutTestScreen() = {640, 480};
    }

    // body as the owner's pass on an event of type: on the layout event the
    // owner's tree is begun before and laid out after.
    void LaidOut(int32_t type, const std::function<void()>& body, float x = 0.0f, float y = 0.0f)
    {
        // The state is selected before the owner is begun, and both come before the body, so the
        // body's requests go to this owner's tree.
        Pass(type, x, y, [&] {
            GUILayoutUtility::SelectState(kOwner, false);
            GUILayoutUtility::BeginOwner(kOwner);
            try
            {
                body();
            }
            catch (const ManagedException& raised)
            {
                // A managed exception becomes a test failure that names the event. Control then
                // goes on after the catch, so a layout pass is still laid out.
                ADD_FAILURE() << "event " << type << ": " << raised.Get()->ToString()->ToUtf8();
            }
            // Rectangles are computed here alone. Any other event type reads what the last layout
            // pass placed.
            if (type == kGUILayout)
                GUILayoutUtility::Layout();
            // Pass gives back what its body returns, as the control id further down shows; a
            // laid-out body has nothing to give.
            return 0;
        });
    }
    // The false argument picks the owner's tree rather than that of a window with the same id. A
    // layout event replaces the root, so fetch it again after each one instead of keeping it.
    static Ref<GUILayoutItemGroup> Root() { return GUILayoutUtility::SelectState(kOwner, false)->currentGroup; }
    static Ref<GUILayoutItem> Child(const Ref<GUILayoutItemGroup>& group, int32_t index)
    {
        return group->items->get_Item(index);
    }
    // Counts the text draws since m_Draws was last cleared. The case loop clears it between the
    // two passes, so a check sees those of the repaint.
    int TextDraws() const
    {
        int count = 0;
        for (const GUIDrawRecord& record : m_Draws)
            count += record.kind == GUIDrawRecord::kText ? 1 : 0;
        return count;
    }
};
} // namespace

// One row per behaviour of the laid-out controls: the case's body runs on
// the layout event and on a repaint, then check reads the outcome.
TEST_F(GUILaidOutControlsTest, ControlsRecordTheirItemsAndGetTheirRectangles)
{
    Rect rects[2];
    auto label = [&] {
        // The label body runs once per event, so the event type picks the slot: 0 holds the layout
        // result, 1 the repaint result.
        const int32_t i = KeltoEngine::Event::get_current()->get_type() == kGUILayout ? 0 : 1;
        GUILayout::Label("abcd"_s, nullptr);
        rects[i] = GUILayoutUtility::LastReservedRect();
    };
    Ref<ScriptStyle> toolbar = Padded("tb", 0);
    // The names matter: each segment style is the toolbar's name "tb" with left, mid or right
    // added, found among the skin's custom styles. Paddings 1, 2 and 3 make their widths differ.
    Ref<Array<ScriptStyle>> segments = Array<ScriptStyle>::New(3);
    (*segments)[0] = Padded("tbleft", 1).Get();
    (*segments)[1] = Padded("tbmid", 2).Get();
    (*segments)[2] = Padded("tbright", 3).Get();
    m_Skin->set_customStyles(segments);
    // A toolbar asks for its segment count times the widest segment. Four segments with "aaaa"
    // first give 4 * (40 + 1) = 164. With two, content 0 is measured in the middle style, giving 2
    // * (40 + 2) = 84.
    auto toolbarOf = [&](std::vector<const char*> texts) {
        // The texts are captured by copy because the parameter is gone by the time the case runs;
        // the toolbar style outlives the cases and is captured by reference.
        return [&, texts] { GUILayout::Toolbar(0, ScriptContent::Temp(Texts(texts)), toolbar, nullptr); };
    };
    // Margins join the total once at each outer side and, between neighbours, as the larger of the
    // two. Three segments of 40 give 120 + 2 + 3 + 3 + 3 = 131.
    Ref<ScriptStyle> marginStyle = Padded("margins", 0, 2, 3);
    auto width = [&](int32_t child) { return Child(Root(), child)->minWidth; };

    struct Case
    {
        const char* what;
        std::function<void()> body;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a label: the placeholder on the layout event, its placed rectangle on the repaint", label,
         [&] {
             EXPECT_EQ(rects[0], Rect(0, 0, 1, 1)) << Describe(rects[0]);
             EXPECT_EQ(rects[1], Child(Root(), 0)->rect) << Describe(rects[1]);
             // Four letters need 40, so this is a lower bound that leaves room for the style's
             // padding or stretching.
             EXPECT_GE(rects[1].get_width(), 40) << Describe(rects[1]);
             EXPECT_GT(rects[1].get_height(), 1) << Describe(rects[1]);
         }},
        {"Space(20) in a row: 20 x 0 with a fixed width",
         [] {
             GUILayout::BeginHorizontal(nullptr);
             GUILayout::Space(20);
             GUILayout::EndHorizontal();
         },
         [&] {
             // The space sits one level down: the root's first child is the row, and the row's
             // first child is the space.
             Ref<GUILayoutItem> space = Child(Cast<GUILayoutItemGroup>(Child(Root(), 0)), 0);
             EXPECT_EQ(space->minWidth, 20);
             EXPECT_EQ(space->maxWidth, 20);
             EXPECT_EQ(space->maxHeight, 0);
             EXPECT_EQ(space->stretchWidth, 0) << "fixed";
             EXPECT_EQ(space->get_style().Get(), GUILayoutUtility::get_spaceStyle().Get());
         }},
        {"Space(20) in a column: 0 x 20 with a fixed height", [] { GUILayout::Space(20); },
         [&] {
             // The root is a column, so the same call without a row around it gives its 20 to the
             // height.
             Ref<GUILayoutItem> space = Child(Root(), 0);
             EXPECT_EQ(space->maxWidth, 0);
             EXPECT_EQ(space->minHeight, 20);
             EXPECT_EQ(space->maxHeight, 20);
             EXPECT_EQ(space->rect.get_height(), 20);
         }},
        {"a flexible space in a row stretches with weight 10000",
         [] {
             GUILayout::BeginHorizontal(nullptr);
             GUILayout::FlexibleSpace();
             GUILayout::EndHorizontal();
         },
         [&] {
             Ref<GUILayoutItem> gap = Child(Cast<GUILayoutItemGroup>(Child(Root(), 0)), 0);
             // The gap has no width of its own, so whatever it gets comes from its share of the
             // spare room, where a weight of 10000 outweighs ordinary items of weight 1.
             EXPECT_EQ(gap->stretchWidth, 10000);
             EXPECT_EQ(gap->maxWidth, 0);
         }},
        {"a row in the empty style with a content draws its box",
         [] {
             GUILayout::BeginHorizontal(New<ScriptContent>("row"_s), ScriptStyle::get_none(), nullptr);
             GUILayout::EndHorizontal();
         },
         [&] { EXPECT_EQ(TextDraws(), 1); }},
        {"a column in the empty style with a content draws none",
         [] {
             // The same content and empty style as the row case, but a column draws no box for
             // them, so the expected count drops from one to zero.
             GUILayout::BeginVertical(New<ScriptContent>("column"_s), ScriptStyle::get_none(), nullptr);
             GUILayout::EndVertical();
         },
         [&] { EXPECT_EQ(TextDraws(), 0); }},
        {"two segments: content 0 measured with the middle style", toolbarOf({"aaaa", "b"}),
         [&] { EXPECT_EQ(width(0), 2 * 42); }},
        {"two segments: content 1 measured with the last style", toolbarOf({"a", "bbbb"}),
         [&] { EXPECT_EQ(width(0), 2 * 43); }},
        {"four segments: content 0 with the first style", toolbarOf({"aaaa", "b", "c", "d"}),
         [&] { EXPECT_EQ(width(0), 4 * 41); }},
        {"four segments: content 1 with the first style", toolbarOf({"a", "bbbb", "c", "d"}),
         [&] { EXPECT_EQ(width(0), 4 * 41); }},
        {"four segments: content 2 with the middle style", toolbarOf({"a", "b", "cccc", "d"}),
         [&] { EXPECT_EQ(width(0), 4 * 42); }},
        {"four segments: content 3 with the last style", toolbarOf({"a", "b", "c", "dddd"}),
         [&] { EXPECT_EQ(width(0), 4 * 43); }},
        {"three segments of widest 40 with margins 2 and 3 ask for 131",
         [&] { GUILayout::Toolbar(0, ScriptContent::Temp(Texts({"aaaa", "bb", "c"})), marginStyle, nullptr); },
         [&] { EXPECT_EQ(width(0), 131); }},
        {"a scroll view given ExpandWidth(false) ends with weight 0",
         [] {
             Ref<KeltoEngine::GUILayoutHints> hints = KeltoEngine::GUILayoutHints::New(1);
             (*hints)[0] = GUILayout::ExpandWidth(false).Get();
             GUILayout::BeginScrollView(KeltoEngine::Vector2(0, 0), hints);
             GUILayout::EndScrollView();
         },
         [&] {
             Ref<GUILayoutItem> view = Child(Root(), 0);
             // The hint changes the width weight alone; the height weight stays at 1.
             EXPECT_EQ(view->stretchWidth, 0);
             EXPECT_EQ(view->stretchHeight, 1);
         }},
        {"an area at (10, 20, 200, 100) is placed there, whatever its contents measure",
         [] {
             GUILayout::BeginArea(Rect(10, 20, 200, 100));
             // The 32 letters alone measure 320, well past the area's width of 200, so an area
             // that grew with its contents would fail the check.
             GUILayout::Label("a label much wider than the area itself"_s, nullptr);
             GUILayout::EndArea();
         },
         [&] {
             // Areas are kept in the state's free groups, not under the root, so Root() would not
             // find this one. The count is asserted first because the next check reads item 0.
             Ref<GUILayoutItemGroup> holder = GUILayoutUtility::SelectState(kOwner, false)->freeGroups;
             ASSERT_EQ(holder->items->Count(), 1);
             EXPECT_EQ(holder->items->get_Item(0)->rect, Rect(10, 20, 200, 100))
                 << Describe(holder->items->get_Item(0)->rect);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The layout event starts a fresh tree, which keeps one case's items out of the next
        // although all share an owner.
        LaidOut(kGUILayout, c.body);
        m_Draws.clear();
        LaidOut(kGUIRepaint, c.body);
        c.check();
    }
}

// A field with keyboard focus is measured with the input method's
// composition appended, but shows and returns its own text.
TEST_F(GUILaidOutControlsTest, FocusedTextFieldIsMeasuredWithTheComposition)
{
    Aotrun::AddInternalCall("KeltoEngine.Input::get_compositionString()",
                            +[]() -> System::String* { return System::String::New("xyz").Get(); });
    Ref<ScriptStyle> field = Padded("field", 0);
    field->set_stretchWidth(false);
    m_Skin->set_textField(field);
    // The id comes from a pass that asks for nothing else. This relies on the first keyboard
    // control of a later pass getting the same id, so that focusing it focuses the field.
    const int32_t id = Pass(kGUILayout, 0, 0, [] { return KeltoEngine::GUIUtility::GetControlID(KeltoEngine::FocusType::Keyboard); });
    Ref<System::String> returned[2];
    for (int focused = 0; focused < 2; ++focused)
    {
        State().keyboardControl = focused ? id : 0;
        LaidOut(kGUILayout, [&] { returned[focused] = GUILayout::TextField("ab"_s, -1, nullptr); });
        // "ab" alone measures 20; with the composition "xyz" appended it is five letters, so 50.
        EXPECT_EQ(Child(Root(), 0)->minWidth, focused ? 50 : 20) << focused;
        EXPECT_EQ(returned[focused], "ab"_s) << focused;
        // Measuring must leave the composition out of the shared temporary content, or the field
        // would show "abxyz".
        EXPECT_EQ(ScriptContent::Statics().s_Text->get_text(), "ab"_s) << "the temporary shows the text";
    }
    State().keyboardControl = 0;
}

// On a used event an area's begin still opens a layout group and a GUI
// group; its end does nothing. The next layout event starts a clean tree.
TEST_F(GUILaidOutControlsTest, AreaOnAUsedEventPushesAndItsEndDoesNothing)
{
    auto area = [] {
        GUILayout::BeginArea(Rect(10, 20, 200, 100));
        GUILayout::EndArea();
    };
    LaidOut(kGUILayout, area);
    int32_t depthAfterEnd = -1;
    int32_t depthBefore = -1;
    LaidOut(kGUIUsed, [&] {
        depthBefore = GUILayoutUtility::Statics().current->groupStack->Count();
        area();
        depthAfterEnd = GUILayoutUtility::Statics().current->groupStack->Count();
    });
    // The begin pushed one group and the end popped none, so the stack stays one deeper than
    // before.
    EXPECT_EQ(depthAfterEnd, depthBefore + 1);
    LaidOut(kGUILayout, area);
    // The layout event clears the group left over from the used event: the stack holds the root
    // alone, and the free groups hold just the new area.
    EXPECT_EQ(GUILayoutUtility::Statics().current->groupStack->Count(), 1);
    EXPECT_EQ(GUILayoutUtility::SelectState(kOwner, false)->freeGroups->items->Count(), 1);
}

// Buttons, toggles, grids and scroll views run their plain controls at the
// placed rectangles: a press and release on the laid-out button clicks it.
TEST_F(GUILaidOutControlsTest, LaidOutButtonClicksAtItsPlacedRectangle)
{
    Ref<ScriptStyle> button = Padded("button", 0);
    button->set_stretchWidth(false);
    m_Skin->set_button(button);
    bool clicked = false;
    auto body = [&] {
        GUILayout::Space(30);
        // Button stands left of the || so that it runs on every event. The other way round, an
        // earlier click would skip the call and its layout request. The || also keeps the click,
        // since later events return false.
        clicked = GUILayout::Button("ok"_s, nullptr) || clicked;
    };
    // As the GUI manager runs them: a layout event before each event.
    auto event = [&](int32_t type, float x, float y) {
        LaidOut(kGUILayout, body);
        LaidOut(type, body, x, y);
    };
    event(kGUIRepaint, 0, 0);
    // The space is child 0 and the button child 1. The rectangle is copied because the next layout
    // event builds a new tree.
    const Rect placed = Child(Root(), 1)->rect;
    EXPECT_EQ(placed.get_y(), 30);
    EXPECT_EQ(placed.get_width(), 20);
    event(kGUIMouseDown, placed.get_x() + 5, placed.get_y() + 2);
    event(kGUIMouseUp, placed.get_x() + 5, placed.get_y() + 2);
    EXPECT_TRUE(clicked);
    clicked = false;
    // The same x but y = 5, inside the 30 high space, so neither press nor release meets the
    // button.
    event(kGUIMouseDown, placed.get_x() + 5, 5);
    event(kGUIMouseUp, placed.get_x() + 5, 5);
    EXPECT_FALSE(clicked) << "above the button: the space";
}
