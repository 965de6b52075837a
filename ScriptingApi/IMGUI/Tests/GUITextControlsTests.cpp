// The editing state of a text field, the text and password fields over the
// shell keyboard, and the toggle, driven event by event.
#include "ScriptingApi/IMGUI/Tests/GUIControlTestFixture.h"

#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUITextEditState.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"

#include "Runtime/Core/CommandLine/CopyBuffer.h"

#include <functional>
#include <string>

using namespace Aotrun;
using KeltoEngine::GUI;
using KeltoEngine::GUITextEditState;
using KeltoEngine::GUIUtility;
using KeltoEngine::Rect;
using ScriptContent = KeltoEngine::GUIContent;

namespace
{
class GUITextControlsTest : public GUIControlTest
{
protected:
    void TearDown() override
    {
        SetCopyBuffer("");
        GUIControlTest::TearDown();
    }

    static Ref<GUITextEditState> EditState(const char* text, int32_t cursor, int32_t select)
    {
        Ref<GUITextEditState> state = New<GUITextEditState>();
        state->content->set_text(System::String::New(text));
        state->cursorIndex = cursor;
        state->selectIndex = select;
        return state;
    }
};
} // namespace

// The editing operations, one case each on a fresh state.
TEST_F(GUITextControlsTest, EditingStateOperations)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t cursor, select;
        std::function<bool(Ref<GUITextEditState>)> operation;
        bool result;
        const char* textAfter;
        int32_t cursorAfter, selectAfter;
        const char* copyBuffer; // after the operation
    };
    auto remove = [](Ref<GUITextEditState> s) { return s->DeleteSelection(); };
    auto paste = [](Ref<GUITextEditState> s) { return s->Paste(); };
    auto copy = [](Ref<GUITextEditState> s) {
        s->Copy();
        return true;
    };
    auto copyPassword = [](Ref<GUITextEditState> s) {
        s->isPassword = true;
        s->Copy();
        return true;
    };
    auto gainFocus = [](bool multiline) {
        return [multiline](Ref<GUITextEditState> s) {
            s->multiline = multiline;
            s->OnGainFocus();
            return s->hasFocus;
        };
    };
    auto clamp = [](Ref<GUITextEditState> s) {
        s->controlId = 12345; // not the keyboard control: focus stays off
        s->SyncFocusAndClamp();
        return s->hasFocus;
    };
    const Case cases[] = {
        {"delete backwards selection", "abcde", 4, 1, remove, true, "ae", 1, 1, "held"},
        {"delete without selection", "abcde", 2, 2, remove, false, "abcde", 2, 2, "held"},
        {"indices beyond the text", "abc", 10, 1, remove, true, "a", 1, 1, "held"},
        {"both beyond the text", "abc", 10, 12, remove, false, "abc", 3, 3, "held"},
        {"paste over a selection", "0123456789", 2, 5, paste, true, "01XYZ56789", 5, 5, "XYZ"},
        {"copy a selection", "abcdef", 4, 1, copy, true, "abcdef", 4, 1, "bcd"},
        {"copy without selection", "abcdef", 2, 2, copy, true, "abcdef", 2, 2, "held"},
        {"copy of a password", "secret", 0, 6, copyPassword, true, "secret", 0, 6, "held"},
        {"single-line focus selects all", "abcd", 2, 2, gainFocus(false), true, "abcd", 0, 4, "held"},
        {"multi-line focus starts at 0", "abcd", 2, 3, gainFocus(true), true, "abcd", 0, 0, "held"},
        {"clamp", "abcd", -3, 99, clamp, false, "abcd", 0, 4, "held"},
    };
    for (const Case& c : cases)
    {
        SetCopyBuffer(std::string(c.name).rfind("paste", 0) == 0 ? "XYZ" : "held");
        Ref<GUITextEditState> state = EditState(c.text, c.cursor, c.select);
        EXPECT_EQ(c.operation(state), c.result) << c.name;
        EXPECT_EQ(state->content->get_text()->ToUtf8(), c.textAfter) << c.name;
        EXPECT_EQ(state->cursorIndex, c.cursorAfter) << c.name;
        EXPECT_EQ(state->selectIndex, c.selectAfter) << c.name;
        EXPECT_EQ(GetCopyBuffer(), c.copyBuffer) << c.name;
    }

    // An empty copy buffer: nothing pasted.
    SetCopyBuffer("");
    Ref<GUITextEditState> state = EditState("0123456789", 2, 5);
    EXPECT_FALSE(state->Paste());
    EXPECT_EQ(state->content->get_text(), "0123456789"_s);
    EXPECT_EQ(state->cursorIndex, 2);

    // Focus follows the keyboard control: gained, then lost with the scroll.
    state = EditState("abcd", 1, 1);
    state->controlId = 77;
    State().keyboardControl = 77;
    state->SyncFocusAndClamp();
    EXPECT_TRUE(state->hasFocus);
    EXPECT_EQ(state->selectIndex, 4);
    state->scrollOffset = KeltoEngine::Vector2(5.0f, 6.0f);
    State().keyboardControl = 0;
    state->SyncFocusAndClamp();
    EXPECT_FALSE(state->hasFocus);
    EXPECT_EQ(state->scrollOffset.x, 0.0f);
}

// The scroll offset keeps the cursor inside the field: with the content 80
// high in an inner area 50 high (paddings 3), line height 10, the cursor at
// y 70 and the offset at 40, only the final clamp acts: 80 - 50 - 3 - 3.
TEST_F(GUITextControlsTest, ScrollOffsetKeepsTheCursorVisible)
{
    Ref<KeltoEngine::GUIStyle> style = New<KeltoEngine::GUIStyle>();
    Ref<KeltoEngine::RectOffset> padding = style->get_padding();
    padding->set_top(3);
    padding->set_bottom(3);
    style->set_fixedHeight(80.0f);                                   // the content's height
    style->set_contentOffset(KeltoEngine::Vector2(0.0f, -3.0f));     // line k's cursor at y 10 k

    Ref<GUITextEditState> state = EditState("a\nb\nc\nd\ne\nf\ng\nh\ni", 14, 14); // the start of line 7
    state->style = style;
    state->position = Rect(0, 0, 100, 56);
    state->scrollOffset = KeltoEngine::Vector2(0.0f, 40.0f);
    ASSERT_EQ(style->get_lineHeight(), 10.0f);
    state->UpdateScrollOffset();
    EXPECT_EQ(state->cursorPixelPos.y, 70.0f);
    EXPECT_EQ(state->scrollOffset.y, 24.0f);
    EXPECT_EQ(state->scrollOffset.x, 0.0f) << "a text narrower than the field never scrolls across";

    // A cursor below the visible lines scrolls them up to it; one above, down.
    state->scrollOffset = KeltoEngine::Vector2(0.0f, 0.0f);
    state->UpdateScrollOffset();
    EXPECT_EQ(state->scrollOffset.y, 27.0f) << "70 + 10 > 0 + 50 + 3: 70 - 50 - 3 + 10";
    state->cursorIndex = 2; // line 1, y 10
    state->scrollOffset = KeltoEngine::Vector2(0.0f, 20.0f);
    state->UpdateScrollOffset();
    EXPECT_EQ(state->scrollOffset.y, 7.0f) << "10 < 20 + 3: 10 - 3";
}

// maxLength cuts the text in every event, before any keyboard opens; a
// press outside neither opens a keyboard nor uses the event.
TEST_F(GUITextControlsTest, MaxLengthAndPressesOutside)
{
    const Rect r(10, 10, 100, 20);
    struct Case
    {
        int32_t maxLength;
        const char* expected;
    };
    for (const Case c : {Case{3, "abc"}, Case{-1, "abcdef"}, Case{0, ""}})
    {
        for (int32_t type : {kGUILayout, kGUIRepaint, kGUIMouseDown})
        {
            Ref<System::String> shown =
                Pass(type, 200, 200, [&] { return GUI::TextField(r, "abcdef"_s, c.maxLength); });
            EXPECT_EQ(shown->ToUtf8(), c.expected) << c.maxLength << " in event " << type;
        }
    }
    EXPECT_TRUE(m_Keyboard->shown.empty());
    EXPECT_FALSE(EventUsed());
    EXPECT_EQ(HotControl(), 0);
}

// A tap on A opens the keyboard with A's text; a tap on B then takes the
// keyboard over: A stops following it and B opens one with its own text.
// changed is set in the one repaint in which the keyboard reports done.
TEST_F(GUITextControlsTest, FieldsFollowTheKeyboardUntilDone)
{
    const Rect a(0, 0, 100, 20);
    const Rect b(0, 30, 100, 20);
    Ref<System::String> textA = "first"_s;
    Ref<System::String> textB = "second"_s;
    auto fields = [&] {
        textA = GUI::TextField(a, textA, -1);
        textB = GUI::TextField(b, textB, 4);
        return GUI::get_changed();
    };
    Pass(kGUIMouseDown, 10, 10, fields);
    EXPECT_TRUE(EventUsed());
    ASSERT_EQ(m_Keyboard->shown.size(), 1u);
    EXPECT_EQ(m_Keyboard->shown[0].text, "first");
    EXPECT_TRUE(m_Keyboard->shown[0].autocorrection);
    EXPECT_FALSE(m_Keyboard->shown[0].secure);
    const int32_t idA = GUIUtility::get_keyboardControl();
    EXPECT_EQ(HotControl(), idA);
    EXPECT_EQ(GUI::Statics().touchKeyboardFieldId, idA);

    m_Keyboard->text = "firsty";
    EXPECT_FALSE(Pass(kGUILayout, 0, 0, fields));
    EXPECT_EQ(textA, "first"_s) << "only repaints copy the keyboard's text";
    EXPECT_FALSE(Pass(kGUIRepaint, 0, 0, fields));
    EXPECT_EQ(textA, "firsty"_s);

    Pass(kGUIMouseDown, 10, 40, fields);
    ASSERT_EQ(m_Keyboard->shown.size(), 2u);
    EXPECT_EQ(m_Keyboard->shown[1].text, "seco") << "B's own text, cut to its length";
    EXPECT_NE(GUIUtility::get_keyboardControl(), idA);
    m_Keyboard->text = "typed in B";
    EXPECT_FALSE(Pass(kGUIRepaint, 0, 0, fields));
    EXPECT_EQ(textA, "firsty"_s) << "A lost the keyboard";
    EXPECT_EQ(textB, "type"_s);

    m_Keyboard->done = true;
    GUI::set_changed(false);
    EXPECT_FALSE(Pass(kGUILayout, 0, 0, fields)) << "done is seen in a repaint only";
    EXPECT_TRUE(Pass(kGUIRepaint, 0, 0, fields));
    GUI::set_changed(false);
    m_Keyboard->text = "later";
    EXPECT_FALSE(Pass(kGUIRepaint, 0, 0, fields)) << "changed once";
    EXPECT_EQ(textB, "type"_s) << "the field is idle again";
}

// A password is shown masked in repaint and mouse-down events only; the
// keyboard opens secure with the real text; the old password comes back
// until the keyboard reports done, and changed set before stays set.
TEST_F(GUITextControlsTest, PasswordFieldMasksAndReturnsOnlyWhenDone)
{
    for (const auto& [type, shown] : {std::pair{kGUIRepaint, "****"}, {kGUIMouseDown, "****"},
                                      {kGUILayout, "pass"}, {kGUIMouseUp, "pass"}, {kGUIKeyDown, "pass"}})
    {
        Ref<System::String> masked = Pass(type, 0, 0, [] { return GUI::MaskPassword("pass"_s, u'*'); });
        EXPECT_EQ(masked->ToUtf8(), shown) << "event " << type;
    }
    EXPECT_EQ(Pass(kGUIRepaint, 0, 0, [] { return GUI::MaskPassword(""_s, u'*'); }), ""_s);

    const Rect r(0, 0, 100, 20);
    Ref<KeltoEngine::GUIStyle> style = New<KeltoEngine::GUIStyle>();
    Ref<System::String> password = "pass"_s;
    auto field = [&] { return GUI::PasswordField(r, password, u'*', -1, style); };
    Pass(kGUIMouseDown, 5, 5, field);
    ASSERT_EQ(m_Keyboard->shown.size(), 1u);
    EXPECT_EQ(m_Keyboard->shown[0].text, "pass");
    EXPECT_TRUE(m_Keyboard->shown[0].secure);

    m_Keyboard->text = "word";
    EXPECT_EQ(Pass(kGUIRepaint, 0, 0, field), "pass"_s);
    EXPECT_FALSE(GUI::get_changed());
    m_Keyboard->done = true;
    EXPECT_EQ(Pass(kGUIRepaint, 0, 0, field), "word"_s);
    EXPECT_TRUE(GUI::get_changed());

    EXPECT_EQ(Pass(kGUILayout, 0, 0,
                   [&] {
                       GUI::set_changed(true);
                       return field();
                   }),
              "pass"_s);
    EXPECT_TRUE(GUI::get_changed()) << "kept from before the call";
}

// The toggle's result per event: inverted only by a completed click inside
// or by space while it has keyboard focus.
TEST_F(GUITextControlsTest, ToggleResultPerEvent)
{
    const Rect r(0, 0, 50, 20);
    Ref<KeltoEngine::GUIStyle> style = New<KeltoEngine::GUIStyle>();
    bool value = false;
    auto toggle = [&] { return GUI::Toggle(r, value, ScriptContent::Statics().none, style); };
    struct Step
    {
        TestEvent event;
        bool result; // for value false
    };
    const Step steps[] = {
        {{kGUIRepaint, 5, 5}, false},    {{kGUIMouseDown, 5, 5}, false}, {{kGUIMouseDrag, 6, 6}, false},
        {{kGUIRepaint, 5, 5}, false},    {{kGUIMouseUp, 5, 5}, true},    {{kGUIMouseUp, 5, 5}, false},
        {{kGUIMouseDown, 5, 5}, false},  {{kGUIMouseUp, 80, 5}, false},  {{kGUIMouseDown, 80, 5}, false},
        {{kGUIKeyDown, 0, 0, 0, 0, 32}, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(Pass(steps[i].event, toggle), steps[i].result) << "step " << i;
    const int32_t id = Pass(kGUILayout, 0, 0, [&] {
        return GUIUtility::GetControlID(GUI::Statics().toggleHint, KeltoEngine::FocusType::Default, r);
    });
    State().keyboardControl = id;
    EXPECT_TRUE(Pass(TestEvent{kGUIKeyDown, 0, 0, 0, 0, 32}, toggle)) << "space with keyboard focus";
    value = true;
    EXPECT_TRUE(Pass(kGUIRepaint, 5, 5, toggle));
}
