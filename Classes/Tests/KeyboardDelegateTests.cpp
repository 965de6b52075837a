// The shell's on-screen keyboard through the engine's entries: the state
// table (active, done, cancelled, text), the input line above the system
// keyboard and the hide-input request.
#include "Classes/KeyboardDelegate.h"

#include "Classes/KeltoView.h"
#include "Classes/Tests/ShellTestFixture.h"
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Keyboard.h"
#include "Platform/ShellKit/TextInput.h"

#include <gtest/gtest.h>

namespace
{
// Each test starts with the game running and drives the keyboard through the engine's entries,
// reaching into the delegate only for its fields and toolbars.
class KeyboardDelegateTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from it, so without this check
        // the game would be started on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartGame();
    }

    // Shows and lets the deferred first-responder change run.
    void Show(int type, bool multiline, const char* text, const char* placeholder = "")
    {
        KeltoKeyboardShow(type, true, multiline, false, false, text, placeholder);
        RunPending();
    }

    struct State
    {
        bool active, done, canceled;
        std::string text;
    };
    // One snapshot of the three flags and the text, read through the same entries the engine uses.
    // It also works when no delegate exists: the flags are false and the text is empty.
    static State Now()
    {
        std::string text;
        KeltoKeyboardCopyText(text);
        return State{KeltoKeyboardActive(), KeltoKeyboardFinished(), KeltoKeyboardCanceled(), text};
    }
    static void Expect(const State& state, bool active, bool done, bool canceled, const std::string& text,
                       const char* step)
    {
        EXPECT_EQ(state.active, active) << step;
        EXPECT_EQ(state.done, done) << step;
        EXPECT_EQ(state.canceled, canceled) << step;
        EXPECT_EQ(state.text, text) << step;
    }
};
} // namespace

TEST_F(KeyboardDelegateTest, StateFollowsShowTypingDoneAndCancel)
{
    ASSERT_NE(KeyboardDelegate::Existing(), nullptr) << "made at launch";
    Expect(Now(), false, false, false, "", "no request yet");
    // Hiding and reading the state after the reset must not create a delegate, which the null
    // check below confirms.
    ResetKeyboardDelegate();
    KeltoKeyboardHide(); // nothing to hide
    Expect(Now(), false, false, false, "", "no keyboard");
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);

    Show(0, false, "name", "your name");
    // Taken after the reset and the next show, since the reset leaves no delegate; the rest of the
    // test uses this one.
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_TRUE(keyboard.GetTextField().IsFirstResponder());
    EXPECT_EQ(keyboard.GetTextField().GetPlaceholder(), "your name");
    Expect(Now(), true, false, false, "name", "shown");
    m_Application->InsertText("!");
    Expect(Now(), true, false, false, "name!", "typed");
    m_Application->PressKey("return");
    Expect(Now(), false, true, false, "name!", "return ends it");

    Show(0, true, "line");
    EXPECT_TRUE(keyboard.GetTextView().IsFirstResponder()) << "multi-line uses the text view";
    m_Application->InsertText(" more");
    // Cancel sets both done and cancelled, while return sets done alone. The typed " more" is
    // dropped, so "line more" goes back to "line".
    ASSERT_TRUE(keyboard.GetViewToolbar().PressFirst(ShellKit::BarButtonItem::Kind::Cancel));
    Expect(Now(), false, true, true, "line", "cancel gives back the initial text");

    Show(0, false, nullptr);
    Expect(Now(), true, false, false, "", "a null text starts empty");
    // This show arrives while the previous keyboard is still active, and the state is read before
    // the pending work runs: the new text must already be in place, with no done flag left from
    // the first one.
    KeltoKeyboardShow(0, true, false, false, false, "second", "");
    Expect(Now(), true, false, false, "second", "showing again ends the first and starts anew");
    RunPending();
    KeltoKeyboardSetText("set");
    Expect(Now(), true, false, false, "set", "set by the engine");
    // Cancel goes back to the text of the latest show, "second", and not to "set", which the
    // engine put in afterwards.
    ASSERT_TRUE(keyboard.GetFieldToolbar().PressFirst(ShellKit::BarButtonItem::Kind::Cancel));
    Expect(Now(), false, true, true, "second", "cancelled");
}

TEST_F(KeyboardDelegateTest, InputLineSitsAboveTheKeyboardAndHidesOnRequest)
{
    Show(0, false, "");
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    const ShellKit::Rect system = ShellKit::Keyboard::GetFrame();
    const ShellKit::Rect bar = keyboard.GetFieldToolbar().GetFrame();
    // The bar's 48 points and the status bar's 20 both come off the keyboard's top: a keyboard
    // starting at y 352 would put the bar at 284.
    EXPECT_EQ(bar.origin.y, system.origin.y - 48 - 20) << "above the keyboard, less the status bar";
    EXPECT_EQ(bar.size.height, 48);
    EXPECT_FALSE(keyboard.GetFieldToolbar().IsHidden());
    EXPECT_EQ(keyboard.QueryArea().origin.y, bar.origin.y) << "the area takes in the input line";

    struct Case
    {
        int type;
        bool hidden;
    };
    const Case cases[] = {{0, true}, {1, true}, {3, true}, {7, true}, {4, false}, {5, false}, {6, false}};
    // The request is made once and stays in force over the shows below; each show decides again by
    // its keyboard type whether the line is hidden.
    KeltoKeyboardSetInputLineHidden(true);
    for (const Case& c : cases)
    {
        Show(c.type, false, "");
        EXPECT_EQ(keyboard.IsInputHidden(), c.hidden) << "keyboard type " << c.type;
        EXPECT_EQ(keyboard.GetFieldToolbar().IsHidden(), c.hidden) << "keyboard type " << c.type;
        // The return key type goes with the hidden state. Going from type 7 to type 4 checks that
        // 9 is put back to 0 and does not stick to the field.
        EXPECT_EQ(keyboard.GetTextField().returnKeyType, c.hidden ? 9 : 0) << "keyboard type " << c.type;
    }
    Show(0, false, "");
    // No new show and no pending work is run between this call and the check, so the call itself
    // must bring the toolbar back.
    KeltoKeyboardSetInputLineHidden(false);
    EXPECT_FALSE(keyboard.GetFieldToolbar().IsHidden()) << "applied at once while active";

    // The system keyboard going away (it resigns) leaves no area and no activity.
    keyboard.GetTextField().ResignFirstResponder();
    EXPECT_FALSE(KeltoKeyboardActive());
    EXPECT_EQ(keyboard.QueryArea().size.height, 0);
}

TEST_F(KeyboardDelegateTest, RotationHidesTheInputUntilItEnds)
{
    Show(0, false, "");
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    // Neither end of the rotation is followed by a run of pending work: the field must lose and
    // regain first responder inside these two calls, even with an input-line request arriving
    // between them.
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(keyboard.GetTextField().IsFirstResponder());
    KeltoKeyboardSetInputLineHidden(false);
    KeyboardDelegate::FinishReorientation();
    EXPECT_TRUE(keyboard.GetTextField().IsFirstResponder());
    EXPECT_TRUE(KeltoKeyboardActive());
}
