#include "Runtime/IMGUI/Tests/IMGUITestFixture.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/InputEventQueue.h"

#include <string>
#include <vector>

namespace IMGUITest
{
namespace
{
using IMGUIManagerFixture = IMGUIFixture;

const GUIStyle& PlainStyle()
{
    static const GUIStyle s_Style;
    return s_Style;
}
} // namespace

// Behaviours without automatic layout get the event first and never the
// layout pass; a used event stops later behaviours and leaves the queue;
// mouse moves are never dispatched; unused events stay for scripts.
TEST_F(IMGUIManagerFixture, DispatchOrderUseAndTheQueue)
{
    std::vector<std::string> calls;
    AddBehaviour([&calls](IMGUIState& state) {
        calls.push_back("layout-user:" + std::to_string(state.GetEvent().type));
    });
    AddBehaviour(
        [&calls](IMGUIState& state) {
            const InputEvent& event = state.GetEvent();
            calls.push_back("plain:" + std::to_string(event.type));
            if (event.type == kGUIKeyDown && event.character == 'u')
                state.GetEvent().type = kGUIUsed;
        },
        false);

    EXPECT_EQ(Dispatch(MakeEvent(kGUIMouseDown, 1, 1)), kGUIMouseDown);
    EXPECT_EQ(calls, (std::vector<std::string>{"plain:0", "layout-user:8", "layout-user:0"}));

    InputEventQueue& queue = *GetInputEventQueue();
    queue.Enqueue(MakeKeyEvent('a'));
    queue.Enqueue(MakeEvent(kGUIMouseMove, 3, 3));
    queue.Enqueue(MakeKeyEvent('u'));
    queue.Enqueue(MakeKeyEvent('b'));
    calls.clear();
    Manager().ProcessInputEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"plain:4", "layout-user:8", "layout-user:4", "plain:4",
                                               "layout-user:8", "plain:4", "layout-user:8", "layout-user:4"}))
        << "no move; the used key reaches no later behaviour";
    ASSERT_EQ(queue.Count(), 3u);
    EXPECT_EQ(queue.Get(0).character, 'a');
    EXPECT_EQ(queue.Get(1).type, kGUIMouseMove);
    EXPECT_EQ(queue.Get(2).character, 'b');
    EXPECT_EQ(Manager().GetLastEvent().character, 'b') << "the repaint's model";
}

// A button pressed and released inside returns true once, on the release,
// and sets GUI changed; releasing outside clears the hot control without a
// click; space clicks the focused button and other keys do nothing; a
// mouse-down nobody used clears the keyboard control.
TEST_F(IMGUIManagerFixture, ButtonClicksOnceAndFocusFollowsUnusedMouseDowns)
{
    int clicks = 0;
    bool changedAfterClick = false;
    int32_t buttonID = 0;
    int32_t focusToSet = -1;
    const Rectf area(10, 10, 100, 30);
    AddBehaviour([&](IMGUIState& state) {
        if (focusToSet >= 0)
            state.keyboardControl = focusToSet;
        focusToSet = -1;
        if (DoButton(state, area, GUIContent("OK"), PlainStyle()))
        {
            ++clicks;
            changedAfterClick = state.changed;
        }
        buttonID = state.objectState->controls.front().id;
    });

    struct ButtonStep
    {
        InputEvent event;
        int32_t typeAfter;
        int clicksAfter;
        bool hotAfter;
    };
    const std::vector<ButtonStep> steps = {
        {MakeEvent(kGUIMouseDown, 20, 20), kGUIUsed, 0, true},
        {MakeEvent(kGUIMouseDrag, 200, 200), kGUIUsed, 0, true},
        {MakeEvent(kGUIMouseUp, 20, 20), kGUIUsed, 1, false},
        {MakeEvent(kGUIMouseDown, 20, 20), kGUIUsed, 1, true},
        {MakeEvent(kGUIMouseUp, 300, 20), kGUIUsed, 1, false}, // released outside
        {MakeEvent(kGUIMouseUp, 20, 20), kGUIMouseUp, 1, false}, // not hot: nothing
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(::testing::Message() << "step " << i);
        EXPECT_EQ(Dispatch(steps[i].event), steps[i].typeAfter);
        EXPECT_EQ(clicks, steps[i].clicksAfter);
        EXPECT_EQ(State().shared->hotControl != 0, steps[i].hotAfter);
    }
    EXPECT_TRUE(changedAfterClick);

    focusToSet = buttonID;
    EXPECT_EQ(Dispatch(MakeKeyEvent('x')), kGUIKeyDown);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Dispatch(MakeKeyEvent(' ')), kGUIUsed);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(State().keyboardControl, buttonID);
    EXPECT_EQ(Dispatch(MakeEvent(kGUIMouseDown, 500, 500)), kGUIMouseDown);
    EXPECT_EQ(State().keyboardControl, 0) << "a mouse-down nobody used clears the focus";
}

// A toggle flips its value on a click and draws its "on" states.
TEST_F(IMGUIManagerFixture, ToggleFlipsOnClick)
{
    bool value = true;
    AddBehaviour([&value](IMGUIState& state) {
        const int32_t id = state.GetControlID(3, kGUIFocusNative);
        value = DoToggle(state, Rectf(0, 0, 50, 50), id, value, GUIContent("on?"), PlainStyle());
    });
    Dispatch(MakeEvent(kGUIMouseDown, 5, 5));
    EXPECT_TRUE(value);
    Dispatch(MakeEvent(kGUIMouseUp, 5, 5));
    EXPECT_FALSE(value);
}

// An OnGUI ended by an exception loses what it pushed on the clip stack
// without a balance message, and the next behaviour still runs.
TEST_F(IMGUIManagerFixture, FailedOnGUIDoesNotStopTheNextBehaviour)
{
    FunctionBehaviour& failing = AddBehaviour([](IMGUIState& state) {
        state.clip.Push(state.GetEvent(), Rectf(0, 0, 5, 5), Vector2f(0, 0), Vector2f(0, 0), false);
    });
    failing.SetFailing(true);
    FunctionBehaviour& next = AddBehaviour(nullptr);
    Dispatch(MakeEvent(kGUIMouseDown, 1, 1));
    EXPECT_EQ(next.calls, 2);
    EXPECT_FALSE(m_Console.Contains("GUIClips")) << m_Console.Text();
    EXPECT_EQ(State().depth, 0);
}

// The repaint reaches every behaviour, back to front by depth; a queued
// event reaches them front to back.
TEST_F(IMGUIManagerFixture, DepthOrdersRepaintAndEvents)
{
    std::vector<std::string> calls;
    const auto layer = [&calls](const char* name, int32_t depth) {
        return [&calls, name, depth](IMGUIState& state) {
            state.layoutDepth = depth;
            if (state.GetEvent().type != kGUILayout)
                calls.push_back(name);
        };
    };
    AddBehaviour(layer("back", 5));
    AddBehaviour(layer("front", -3));
    Repaint();
    EXPECT_EQ(calls, (std::vector<std::string>{"back", "front"}));
    calls.clear();
    Dispatch(MakeEvent(kGUIMouseDown, 1, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"front", "back"}));
}
} // namespace IMGUITest
