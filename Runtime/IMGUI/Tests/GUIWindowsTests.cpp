#include "Runtime/IMGUI/Tests/IMGUITestFixture.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace IMGUITest
{
namespace
{
// One behaviour showing the windows of `shown` at their rects; each window
// function records the events it sees, and may drag or hold a button.
class GUIWindowsFixture : public IMGUIFixture
{
protected:
    void SetUp() override
    {
        IMGUIFixture::SetUp();
        AddBehaviour([this](IMGUIState& state) {
            for (int32_t id : shown)
            {
                rects[id] = DoWindow(
                    state, id, rects[id],
                    [this](int32_t windowID) {
                        IMGUIState& inner = GetIMGUIState();
                        seen[windowID].push_back(inner.GetEvent().type);
                        if (draggable.count(windowID))
                            DragWindow(inner, Rectf(0, 0, 1000, 20));
                        if (withButton.count(windowID))
                            DoButton(inner, Rectf(0, 30, 50, 20), GUIContent("b"), m_Style);
                    },
                    GUIContent("title"), nullptr, false, id == modalID);
            }
        });
    }

    GUIWindowList& Windows() { return *Manager().GetPersistentState().windows; }
    // Runs f with the persistent fields in the state, as during an event.
    template<class Function>
    void WithPersistentState(Function f)
    {
        State().LoadPersistentState(Manager().GetPersistentState());
        f(State());
        State().StorePersistentState(Manager().GetPersistentState());
    }
    int32_t Depth(int32_t id) { return Windows().Find(id)->depth; }

    std::set<int32_t> shown;
    std::set<int32_t> draggable;
    std::set<int32_t> withButton;
    int32_t modalID = -100;
    std::map<int32_t, Rectf> rects;
    std::map<int32_t, std::vector<int32_t>> seen;
    GUIStyle m_Style;
};

} // namespace

// A window not shown for one layout pass is destroyed with its control IDs;
// shown again it starts in front.
TEST_F(GUIWindowsFixture, WindowsLiveWhileShown)
{
    shown = {1, 2};
    rects[1] = Rectf(0, 0, 100, 100);
    rects[2] = Rectf(200, 0, 100, 100);
    withButton = {1};
    Repaint();
    ASSERT_NE(Manager().GetPersistentState().windows, nullptr);
    ASSERT_EQ(Windows().windows.size(), 2u);
    const int32_t buttonID = Windows().Find(1)->objectState.controls.at(0).id;

    shown = {2};
    Dispatch(MakeEvent(kGUIMouseMove, 0, 0));
    EXPECT_EQ(Windows().Find(1), nullptr);
    shown = {1, 2};
    Repaint();
    ASSERT_NE(Windows().Find(1), nullptr);
    EXPECT_EQ(Depth(1), 0) << "a new window starts in front";
    EXPECT_EQ(Depth(2), 1);
    EXPECT_NE(Windows().Find(1)->objectState.controls.at(0).id, buttonID) << "its control IDs went with it";
}

// Clicking a window brings it to the front and focuses it; clicking outside
// every window clears the focus; BringWindowToFront always lowers the depth.
TEST_F(GUIWindowsFixture, ClickingFocusesAndOrders)
{
    shown = {1, 2};
    rects[1] = Rectf(0, 0, 100, 100);
    rects[2] = Rectf(50, 50, 100, 100);
    Repaint();
    ASSERT_LT(Depth(1), Depth(2));
    seen.clear();
    Dispatch(MakeEvent(kGUIMouseDown, 120, 120));
    EXPECT_EQ(Windows().focusedWindow, 2);
    EXPECT_LT(Depth(2), Depth(1));
    EXPECT_EQ(seen[2].size(), 2u) << "its layout call and the mouse-down";
    EXPECT_EQ(seen[2].back(), kGUIMouseDown);

    Dispatch(MakeEvent(kGUIMouseDown, 70, 70)); // both overlap here: the front one wins
    EXPECT_EQ(Windows().focusedWindow, 2);
    Dispatch(MakeEvent(kGUIMouseDown, 500, 500));
    EXPECT_EQ(Windows().focusedWindow, -1);

    WithPersistentState([](IMGUIState& state) { BringWindowToFront(state, 2); });
    EXPECT_LT(Windows().Find(2)->depth, 0);
    Repaint();
    EXPECT_EQ(Depth(2), 0);
    EXPECT_EQ(Depth(1), 1);
}

// While a control inside a window is hot, mouse-up and drag go to the
// focused window even outside it. Dragging keeps the size and the next
// DoWindow keeps the dragged position.
TEST_F(GUIWindowsFixture, HotControlsAndDragging)
{
    shown = {1};
    rects[1] = Rectf(10, 10, 100, 80);
    draggable = {1};
    Repaint();
    Dispatch(MakeEvent(kGUIMouseDown, 20, 15)); // on the title area
    ASSERT_NE(State().shared->hotControl, 0);
    seen.clear();
    EXPECT_EQ(Dispatch(MakeEvent(kGUIMouseDrag, 320, 215)), kGUIUsed);
    EXPECT_EQ(seen[1].back(), kGUIMouseDrag) << "outside the window, still delivered";
    EXPECT_EQ(Dispatch(MakeEvent(kGUIMouseUp, 320, 215)), kGUIUsed);
    EXPECT_EQ(State().shared->hotControl, 0);
    EXPECT_EQ(Windows().Find(1)->rect, Rectf(310, 210, 100, 80));
    Repaint();
    EXPECT_EQ(rects[1], Rectf(310, 210, 100, 80)) << "DoWindow returned the dragged rect";

    ConsoleCapture console;
    DragWindow(State(), Rectf(0, 0, 10, 10));
    EXPECT_TRUE(console.Contains("Dragwindow can only be called within a window callback"));
}

// A modal window sees every event first and takes the mouse from the
// behaviours; a second one is refused.
TEST_F(GUIWindowsFixture, ModalWindowGoesFirst)
{
    std::vector<std::string> order;
    AddBehaviour([&order](IMGUIState& state) {
        if (state.GetEvent().type != kGUILayout)
            order.push_back("behaviour:" + std::to_string(state.GetEvent().type));
    });
    shown = {7};
    modalID = 7;
    rects[7] = Rectf(0, 0, 50, 50);
    Repaint();
    ASSERT_TRUE(Windows().modal);
    seen.clear();
    order.clear();
    Dispatch(MakeEvent(kGUIMouseDown, 300, 300));
    ASSERT_FALSE(seen[7].empty());
    EXPECT_EQ(seen[7].back(), kGUIMouseDown) << "the modal window got it though the mouse is outside";
    EXPECT_EQ(order, std::vector<std::string>{"behaviour:11"}) << "the mouse-down became ignore for the behaviours";

    ConsoleCapture console;
    WithPersistentState([](IMGUIState& state) {
        DoWindow(state, 8, Rectf(0, 0, 1, 1), nullptr, GUIContent(), nullptr, false, true);
    });
    EXPECT_TRUE(console.Contains("You cannot show two modal windows at once"));
}
} // namespace IMGUITest
