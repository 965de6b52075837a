// Windows and the authorization dialog through the engine's GUI manager:
// scripts declare windows from OnGUI, the manager runs their functions
// through GUI.CallWindowDelegate with the window's own layout state, and
// while an authorization request is pending the dialog takes every event.
#include "ScriptingApi/IMGUI/Tests/GUIManagerTestFixture.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/UserAuthorizationDialog.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Objects/UserAuthorization.h"
#include "Runtime/PlatformServices/UserAuthorizationReply.h"
#include "Runtime/Scripting/ScriptAsset.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/InternalCall.h"

#include <string>
#include <utility>
#include <vector>

namespace GUIWindowTest
{
using namespace Aotrun;
using KeltoEngine::GUI;
using KeltoEngine::GUILayout;
using KeltoEngine::GUILayoutUtility;
using KeltoEngine::Rect;
using KeltoEngine::WindowFunction;

// What the windows' scripts saw, by the test that runs them.
struct Seen
{
    std::vector<std::pair<Rect, Rect>> declared; // (passed, returned)
    bool widthHinted = false;
    float rootMinWidth = 0.0f;
    int32_t functionCalls = 0;
};
Seen& Log()
{
    static Seen s_Seen;
    return s_Seen;
}

// How Windows declares its windows this test.
struct Plan
{
    enum Kind
    {
        Dragged,      // GUI.Window 1 at `rect`, dragged from anywhere
        LaidOut,      // GUILayout.Window 2 with Width(300)
        Plain,        // GUI.DoWindow 3 with the force-rect flag `forceRect`
        Outside,      // GUI.DragWindow from OnGUI itself
        FrontAndFocus // windows 4 and 5; front/focus requests by id
    } kind = Dragged;
    Rect rect = Rect(100, 50, 200, 120);
    bool useLayoutEvent = false;
    bool forceRect = true;
    int32_t frontID = 0;
    int32_t focusID = 0;
};
Plan& CurrentPlan()
{
    static Plan s_Plan;
    return s_Plan;
}

class Windows : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Windows, KeltoEngine::ScriptBehaviour)

    void OnGUI()
    {
        Plan& plan = CurrentPlan();
        switch (plan.kind)
        {
        case Plan::Dragged:
        {
            const Rect returned = GUI::Window(1, plan.rect, WindowFunction::From<&Windows::Drag>(this), "drag"_s);
            Log().declared.push_back({plan.rect, returned});
            plan.rect = returned;
            break;
        }
        case Plan::LaidOut:
        {
            Ref<KeltoEngine::GUILayoutHints> hints = KeltoEngine::GUILayoutHints::New(1);
            (*hints)[0] = GUILayout::Width(300).Get();
            const Rect returned =
                GUILayout::Window(2, plan.rect, WindowFunction::From<&Windows::Contents>(this), "laid out"_s, hints);
            Log().declared.push_back({plan.rect, returned});
            break;
        }
        case Plan::Plain:
        {
            Ref<KeltoEngine::GUISkin> skin = GUI::get_skin();
            GUI::DoWindow(3, plan.rect, WindowFunction::From<&Windows::Contents>(this),
                          KeltoEngine::GUIContent::Temp("plain"_s), skin->get_window(), skin, plan.forceRect);
            break;
        }
        case Plan::Outside: GUI::DragWindow(Rect(0, 0, 50, 50)); break;
        case Plan::FrontAndFocus:
            GUI::Window(4, Rect(0, 0, 50, 50), WindowFunction::From<&Windows::Contents>(this), "four"_s);
            GUI::Window(5, Rect(60, 0, 50, 50), WindowFunction::From<&Windows::Contents>(this), "five"_s);
            if (plan.frontID != 0)
                GUI::BringWindowToFront(plan.frontID);
            if (plan.focusID != 0)
                GUI::FocusWindow(plan.focusID);
            break;
        }
    }

    void Drag(int32_t)
    {
        ++Log().functionCalls;
        GUI::DragWindow();
    }

    void Contents(int32_t)
    {
        ++Log().functionCalls;
        Ref<KeltoEngine::Event> current = KeltoEngine::Event::get_current();
        if (current->get_type() == static_cast<int32_t>(KeltoEngine::EventType::Layout))
        {
            Ref<KeltoEngine::GUILayoutItemGroup> root = GUILayoutUtility::Statics().current->currentGroup;
            Log().widthHinted = root->widthHintGiven;
            Log().rootMinWidth = root->minWidth;
        }
        GUILayout::Label("x"_s, nullptr);
        if (CurrentPlan().useLayoutEvent && current->get_type() == static_cast<int32_t>(KeltoEngine::EventType::Layout))
            current->Use();
    }
};
} // namespace GUIWindowTest

KELTO_REGISTER_CLASS(GUIWindowTest::Windows, "Assembly-CSharp", "GUIWindowTests", "Windows") {}

namespace
{
using namespace GUIWindowTest;

// The replies the dialog gave, passed on to the engine's request record.
std::vector<std::pair<bool, bool>>& Replies()
{
    static std::vector<std::pair<bool, bool>> s_Replies;
    return s_Replies;
}
void RecordReply(bool reply, bool second)
{
    Replies().push_back({reply, second});
    ReplyToUserAuthorizationRequest(GetUserAuthorizationState(), reply, second);
}
int32_t RequestedMode() { return GetUserAuthorizationState().requestedModes; }
System::Object* NoBuiltinResource(System::Object*, System::String*) { return nullptr; }

class GUIWindowFixture : public GUIManagerTest
{
protected:
    void SetUp() override
    {
        GUIManagerTest::SetUp();
        Log() = Seen();
        CurrentPlan() = Plan();
        LayoutTestScreen() = {640, 480};
    }
    void TearDown() override
    {
        GetUserAuthorizationState() = UserAuthorizationState();
        GUIManagerTest::TearDown();
    }
    ScriptBehaviour& Start()
    {
        ScriptBehaviour& script = Attach<Windows>(MakeObject("Windows"));
        Frame();
        return script;
    }
    static GUIWindowList& WindowList() { return *GetIMGUIManager()->GetPersistentState().windows; }
    static Rect WindowRect(int32_t id)
    {
        const GUIWindowList* list = GetIMGUIManager()->GetPersistentState().windows.get();
        const GUIWindow* window = list ? list->Find(id) : nullptr;
        return window ? Rect(window->rect.x, window->rect.y, window->rect.width, window->rect.height) : Rect(0, 0, 0, 0);
    }
};
} // namespace

// A press anywhere on the window drags it; the next declaration returns the
// dragged rectangle instead of the one passed in, and a script passing that
// back keeps the window where it was dragged.
TEST_F(GUIWindowFixture, DraggedWindowReturnsAndKeepsItsDraggedRectangle)
{
    ConsoleCapture console;
    Start();
    Dispatch(kGUIRepaint);
    ASSERT_GT(Log().functionCalls, 0) << "the window function runs: " << console.Text();
    EXPECT_EQ(WindowRect(1), Rect(100, 50, 200, 120));

    // Near the far corner: 195, 115 from the top-left.
    Dispatch(kGUIMouseDown, 295, 165);
    Dispatch(kGUIMouseDrag, 335, 195, 40, 30);
    Dispatch(kGUIMouseUp, 335, 195);
    Log().declared.clear();
    Dispatch(kGUIRepaint);
    Dispatch(kGUIRepaint);
    const Rect dragged(140, 80, 200, 120);
    EXPECT_EQ(WindowRect(1), dragged);
    ASSERT_FALSE(Log().declared.empty());
    for (const auto& [passed, returned] : Log().declared)
        EXPECT_EQ(returned, dragged);
    EXPECT_EQ(Log().declared.back().first, dragged) << "passed back, it stays";
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}

// A laid-out window: its declaration's Width(300) replaces the width made
// from the engine window's; after the layout event the engine window is the
// root group's placed rectangle and the next declaration returns it. A
// function that uses the layout event skips the layout.
TEST_F(GUIWindowFixture, LaidOutWindowIsMovedToItsRootUnlessItsFunctionUsedTheLayoutEvent)
{
    CurrentPlan().kind = Plan::LaidOut;
    CurrentPlan().rect = Rect(20, 30, 120, 80);
    CurrentPlan().useLayoutEvent = true;
    Start();
    Dispatch(kGUIRepaint);
    EXPECT_EQ(Log().rootMinWidth, 300);
    EXPECT_EQ(WindowRect(2), Rect(20, 30, 120, 80)) << "not laid out";

    CurrentPlan().useLayoutEvent = false;
    Log().declared.clear();
    Dispatch(kGUIRepaint);
    Dispatch(kGUIRepaint);
    const Rect root = GUILayoutUtility::SelectState(2, true)->currentGroup->rect;
    EXPECT_EQ(root, Rect(20, 30, 300, 80));
    EXPECT_EQ(WindowRect(2), root);
    ASSERT_FALSE(Log().declared.empty());
    EXPECT_EQ(Log().declared.back().second, root) << "the next declaration returns it";
}

// GUI.DoWindow: the force-rect flag alone makes the width and height hints.
TEST_F(GUIWindowFixture, DoWindowWithoutForceRectGetsNoSizeHints)
{
    CurrentPlan().kind = Plan::Plain;
    Start();
    for (const bool force : {true, false})
    {
        CurrentPlan().forceRect = force;
        Log().widthHinted = !force;
        Dispatch(kGUIRepaint);
        EXPECT_EQ(Log().widthHinted, force);
        EXPECT_EQ(Log().rootMinWidth, force ? 200 : 0);
    }
}

TEST_F(GUIWindowFixture, DragWindowOutsideAWindowLogsAndUnknownIDsChangeNothing)
{
    ConsoleCapture console;
    CurrentPlan().kind = Plan::Outside;
    Start();
    Dispatch(kGUIRepaint);
    EXPECT_GE(Count(console, "Dragwindow can only be called within a window callback"), 1) << console.Text();

    CurrentPlan().kind = Plan::FrontAndFocus;
    CurrentPlan().focusID = 5;
    Dispatch(kGUIRepaint);
    auto order = [] {
        std::vector<int32_t> ids;
        for (const auto& window : WindowList().windows)
            ids.push_back(window->id);
        return ids;
    };
    const std::vector<int32_t> before = order();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(WindowList().focusedWindow, 5);

    CurrentPlan().frontID = 999;
    CurrentPlan().focusID = 999;
    Dispatch(kGUIRepaint);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(WindowList().Find(WindowList().focusedWindow), nullptr) << "no window has the focus";

    // A known id does move its window to the front.
    CurrentPlan().frontID = before.back();
    CurrentPlan().focusID = 0;
    Dispatch(kGUIRepaint);
    Dispatch(kGUIRepaint);
    EXPECT_EQ(order().front(), before.back());
}

namespace
{
class AuthorizationDialogFixture : public GUIWindowFixture
{
protected:
    void SetUp() override
    {
        GUIWindowFixture::SetUp();
        // The dialog is found by its class name, as the default resources'
        // script asset makes it findable in a player.
        CreateScriptAssetForClass(KeltoEngine::UserAuthorizationDialog::GetClass());
        CreateScriptAssetForClass(KeltoEngine::GUISkin::GetClass());
        Aotrun::AddInternalCall("KeltoEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)",
                                &RecordReply);
        Aotrun::AddInternalCall("KeltoEngine.Application::GetUserAuthorizationRequestMode_Internal()",
                                &RequestedMode);
        Aotrun::AddInternalCall("KeltoEngine.Resources::GetBuiltinResource(System.Type,System.String)",
                                &NoBuiltinResource);
        Replies().clear();
        LayoutTestScreen() = {1024, 768};
    }
    // Sets a request of mode pending with nothing granted.
    static void Request(int32_t mode)
    {
        UserAuthorizationState& state = GetUserAuthorizationState();
        state.grantedModes = 0;
        state.requestedModes = mode;
    }
    static Kelto::GameObject* DialogObject()
    {
        return dynamic_cast<Kelto::GameObject*>(Object::FindByInstanceID(GetUserAuthorizationState().dialogInstanceID));
    }
    // The dialog window's laid-out root.
    static Ref<KeltoEngine::GUILayoutItemGroup> DialogRoot()
    {
        return GUILayoutUtility::SelectState(0, true)->currentGroup;
    }
    // Presses and releases at the centre of the dialog's button (0, 1, 2).
    static void Click(int32_t button)
    {
        Ref<KeltoEngine::GUILayoutItemGroup> row = Cast<KeltoEngine::GUILayoutItemGroup>(DialogRoot()->items->get_Item(3));
        const Rect r = row->items->get_Item(button * 2)->rect;
        const Rect window = WindowRect(0);
        const float x = window.get_x() + r.get_x() + r.get_width() / 2;
        const float y = window.get_y() + r.get_y() + r.get_height() / 2;
        Dispatch(kGUIMouseDown, x, y);
        Dispatch(kGUIMouseUp, x, y);
    }
};
} // namespace

// The window is 385 x 155 at the integer halves of the screen; while the
// dialog exists no other behaviour's OnGUI runs; the answered request takes
// it down at the next event.
TEST_F(AuthorizationDialogFixture, CentresItsWindowAloneAndGoesOnceAnswered)
{
    ConsoleCapture console;
    Start();
    for (const auto& [width, height] : {std::pair{1024, 768}, {1025, 769}})
    {
        LayoutTestScreen() = {width, height};
        Request(3);
        Log() = Seen();
        Dispatch(kGUIRepaint);
        ASSERT_TRUE(DialogObject()) << console.Text();
        EXPECT_EQ(WindowRect(0), Rect(320, 307, 385, 155)) << width << console.Text();
        EXPECT_TRUE(Log().declared.empty()) << "the other behaviour's OnGUI did not run";
        EXPECT_EQ(Log().functionCalls, 0);
        GetUserAuthorizationState().requestedModes = 0;
        Dispatch(kGUIRepaint);
        EXPECT_FALSE(DialogObject());
        EXPECT_EQ(GetUserAuthorizationState().dialogInstanceID, 0);
    }
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}

TEST_F(AuthorizationDialogFixture, RefusesOnAScreenTooSmall)
{
    struct Case
    {
        int32_t width, height;
        bool refused;
    };
    for (const Case& c : {Case{384, 600, true}, Case{385, 155, false}})
    {
        ConsoleCapture console;
        LayoutTestScreen() = {c.width, c.height};
        Request(1);
        Replies().clear();
        Dispatch(kGUIRepaint);
        EXPECT_EQ(Count(console, "too small for the authorization dialog"), c.refused ? 1 : 0) << console.Text();
        const std::vector<std::pair<bool, bool>> refusal{{false, false}};
        const std::vector<std::pair<bool, bool>> none;
        EXPECT_EQ(Replies(), c.refused ? refusal : none);
        EXPECT_EQ(RequestedMode(), c.refused ? 0 : 1);
        GetUserAuthorizationState().requestedModes = 0;
        Dispatch(kGUIRepaint);
        EXPECT_FALSE(DialogObject());
    }
}

// Button 1 refuses, 2 grants with the second flag, 3 grants without; a mode
// other than 1, 2 and 3 shows the icon only.
TEST_F(AuthorizationDialogFixture, ButtonsAnswerAndOtherModesShowTheIconOnly)
{
    const std::pair<bool, bool> answers[] = {{false, false}, {true, true}, {true, false}};
    for (int32_t button = 0; button < 3; ++button)
    {
        SCOPED_TRACE(button);
        Request(3);
        Replies().clear();
        Dispatch(kGUIRepaint);
        ASSERT_EQ(DialogRoot()->items->Count(), 5) << "space, message row, space, buttons, space";
        Click(button);
        EXPECT_EQ(Replies(), (std::vector<std::pair<bool, bool>>{answers[button]}));
        EXPECT_EQ(GetUserAuthorizationState().grantedModes, answers[button].first ? 3 : 0);
        EXPECT_EQ(RequestedMode(), 0);
        Dispatch(kGUIRepaint);
        EXPECT_FALSE(DialogObject());
    }

    for (const int32_t mode : {1, 2, 3, 4})
    {
        Request(mode);
        Dispatch(kGUIRepaint);
        // The first row's second column holds the message, if any.
        Ref<KeltoEngine::GUILayoutItemGroup> row = Cast<KeltoEngine::GUILayoutItemGroup>(DialogRoot()->items->get_Item(1));
        EXPECT_EQ(DialogRoot()->items->Count(), mode == 4 ? 2 : 5) << mode;
        // Laid out from the window's root, the open groups closed in every mode.
        EXPECT_EQ(row->rect.get_width(), 385 - 8 - 8) << mode; // within the window's padding
        const int32_t columns = mode == 4 ? 4 : 5;
        ASSERT_EQ(row->items->Count(), columns) << mode;
        Ref<KeltoEngine::GUILayoutItemGroup> message =
            Cast<KeltoEngine::GUILayoutItemGroup>(row->items->get_Item(3));
        EXPECT_EQ(message->items->Count(), mode == 4 ? 1 : 3) << mode;
        GetUserAuthorizationState().requestedModes = 0;
        Dispatch(kGUIRepaint);
    }
    using KeltoEngine::UserAuthorizationDialog;
    EXPECT_NE(UserAuthorizationDialog::MessageFor(3), UserAuthorizationDialog::MessageFor(1));
    EXPECT_NE(UserAuthorizationDialog::MessageFor(1), UserAuthorizationDialog::MessageFor(2));
    const std::string both = UserAuthorizationDialog::MessageFor(3)->ToUtf8();
    EXPECT_NE(both.find("camera"), std::string::npos);
    EXPECT_NE(both.find("microphone"), std::string::npos);
    EXPECT_FALSE(UserAuthorizationDialog::MessageFor(0));
    EXPECT_FALSE(UserAuthorizationDialog::MessageFor(4));
}
