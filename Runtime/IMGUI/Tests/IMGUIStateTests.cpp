/*
 * Checks what the GUI state answers to controls: their IDs, the keyboard focus after Tab and the
 * event type they get to see. The first two tests register behaviours and dispatch events through
 * the manager, so IDs are requested in real layout and event passes. The last one skips the
 * manager and sets up the clip, the enabled flag and the hot control by hand. That state is shared
 * between cases, so each case has to put it back.
 */
#include "Runtime/IMGUI/Tests/IMGUITestFixture.h"

#include <vector>

namespace IMGUITest
{
namespace
{
using IMGUIStateFixture = IMGUIFixture;

constexpr uint16_t kTab = 9;
} // namespace

// Hints 5, 7, 5 get the same three IDs in the layout and the event pass; the
// two hint-5 controls differ. Outside OnGUI the shared counter answers.
TEST_F(IMGUIStateFixture, ControlIDsAreStableAcrossPassesAndCountOutsideOnGUI)
{
    std::vector<std::vector<int32_t>> passes;
    AddBehaviour([&passes](IMGUIState& state) {
        // A braced list is evaluated from left to right, so the three requests come in the same
        // order in each pass; the IDs depend on that order.
        passes.push_back({state.GetControlID(5, kGUIFocusNative), state.GetControlID(7, kGUIFocusNative),
                          state.GetControlID(5, kGUIFocusNative)});
    });
    Dispatch(MakeEvent(kGUIMouseDown, 1, 1));
    Dispatch(MakeEvent(kGUIMouseUp, 1, 1));
    ASSERT_EQ(passes.size(), 4u) << "layout and event pass, twice";
    for (const std::vector<int32_t>& pass : passes)
        EXPECT_EQ(pass, passes[0]);
    EXPECT_NE(passes[0][0], passes[0][2]);

    // No OnGUI is running here, so the IDs just count up, whatever the hint or focus type.
    const int32_t first = State().GetControlID(5, kGUIFocusNative);
    EXPECT_EQ(State().GetControlID(5, kGUIFocusNative), first + 1);
    EXPECT_EQ(State().GetControlID(9, kGUIFocusPassive), first + 2);
}

// Tab moves to the next focusable control, across behaviours with wrapping;
// Shift+Tab to the previous one.
TEST_F(IMGUIStateFixture, TabAndShiftTabCycleAcrossBehaviours)
{
    std::vector<int32_t> first(3);
    std::vector<int32_t> second(2);
    // -1 means nothing to set, because 0 is a real value here: no control has the focus.
    int32_t focusToSet = -1; // set by the first OnGUI call that sees it, as scripts do
    AddBehaviour([&first, &focusToSet](IMGUIState& state) {
        if (focusToSet >= 0)
            state.keyboardControl = focusToSet;
        // Cleared at once, so that later passes of the same event don't put the old focus back.
        focusToSet = -1;
        for (int32_t& id : first)
            id = state.GetControlID(1, kGUIFocusKeyboard);
    });
    AddBehaviour([&second](IMGUIState& state) {
        for (int32_t& id : second)
            id = state.GetControlID(1, kGUIFocusKeyboard);
        // Comes after the focusable controls, so the step from second[1] to first[0] also proves
        // that it is skipped.
        state.GetControlID(2, kGUIFocusNative); // not focusable
    });
    // Fills both ID lists; the table below copies their values, so this has to run before it.
    Dispatch(MakeEvent(kGUILayout));

    struct TabCase
    {
        int32_t from;
        int32_t modifiers;
        int32_t to;
    };
    // The tab order is first[0], first[1], first[2], second[0], second[1], and then round again.
    const std::vector<TabCase> cases = {
        {first[1], 0, first[2]},                  // next in the behaviour
        {first[1], kGUIShiftModifier, first[0]},  // previous
        {first[2], 0, second[0]},                 // on to the next behaviour
        {second[1], 0, first[0]},                 // wrapping around
        {first[0], kGUIShiftModifier, second[1]}, // backwards, wrapping
        {0, 0, second[0]},                        // nothing focused: the list after the first
    };
    for (const TabCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " modifiers " << c.modifiers);
        focusToSet = c.from;
        // The type is still key-down after the dispatch, so moving the focus does not mark the
        // event as used.
        EXPECT_EQ(Dispatch(MakeKeyEvent(kTab, c.modifiers)), kGUIKeyDown) << "no control used the Tab";
        EXPECT_EQ(State().keyboardControl, c.to);
    }
}

// Event types as scripts and controls see them.
TEST_F(IMGUIStateFixture, EventTypesWithTheGUIDisabledAndOutsideTheClip)
{
    struct TypeCase
    {
        const char* name;
        bool enabled;
        int32_t type;
        bool mouseInside;
        int32_t hot;
        bool askingIsHot;
        int32_t expected;
    };
    // A disabled GUI hides everything here but repaint and layout, even from the hot control.
    // Outside the clip a mouse event is ignored unless the asking control is hot, while keys and
    // repaints pass. Inside, another control being hot changes nothing.
    const std::vector<TypeCase> cases = {
        {"disabled mouse down", false, kGUIMouseDown, true, 0, false, kGUIIgnore},
        {"disabled repaint", false, kGUIRepaint, true, 0, false, kGUIRepaint},
        {"disabled layout", false, kGUILayout, true, 0, false, kGUILayout},
        {"disabled key", false, kGUIKeyDown, true, 0, false, kGUIIgnore},
        {"outside down", true, kGUIMouseDown, false, 0, false, kGUIIgnore},
        {"outside key", true, kGUIKeyDown, false, 0, false, kGUIKeyDown},
        {"outside down, other hot", true, kGUIMouseDown, false, 99, false, kGUIIgnore},
        {"outside down, asking hot", true, kGUIMouseDown, false, 99, true, kGUIMouseDown},
        {"outside drag, asking hot", true, kGUIMouseDrag, false, 99, true, kGUIMouseDrag},
        {"inside up, other hot", true, kGUIMouseUp, true, 99, false, kGUIMouseUp},
        {"disabled drag, asking hot", false, kGUIMouseDrag, true, 99, true, kGUIIgnore},
        {"repaint, other hot", true, kGUIRepaint, false, 99, false, kGUIRepaint},
    };
    for (const TypeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        IMGUIState& state = State();
        // The clip pushed below spans 0 to 10, so x = 5 is inside and x = 50 is outside.
        InputEvent event = MakeEvent(c.type, c.mouseInside ? 5.0f : 50.0f, 5.0f);
        state.clip.BeginEvent(event);
        state.clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        state.enabled = c.enabled;
        state.shared->hotControl = c.hot;
        // 7 stands for a control that is not hot; it differs from both 0 and 99.
        const int32_t asking = c.askingIsHot ? c.hot : 7;
        EXPECT_EQ(state.GetEventTypeForControl(event, asking), c.expected);
        // GetEventType takes no control ID, so the two answers can only be compared while nothing
        // is hot.
        if (c.hot == 0)
        {
            EXPECT_EQ(state.GetEventType(event), c.expected);
        }
        // A hot control or disabled GUI left behind would change the next case, and an open clip
        // would make EndEvent report an imbalance.
        state.shared->hotControl = 0;
        state.enabled = true;
        state.clip.Pop(event);
        state.clip.EndEvent(event);
    }
}
} // namespace IMGUITest
