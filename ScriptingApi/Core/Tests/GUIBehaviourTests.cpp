// Script behaviours with OnGUI under the native immediate-mode GUI: enabled
// behaviours take part in the event dispatch in the order they were enabled;
// an exception in one OnGUI is logged and the next behaviour still runs.
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestFixture.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <string>
#include <vector>

namespace GUIBehaviourTest
{
using namespace Aotrun;

// Both behaviour classes append to this one list and the test compares it, so the order of entries
// is the order of calls. It lives as long as the program and has to be emptied for each test.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

class ThrowingGUI : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ThrowingGUI, KeltoEngine::ScriptBehaviour)
    void OnGUI()
    {
        // Recorded before the raise, so the entry proves that the method was entered. The event
        // type is included to tell the passes of one dispatch apart.
        Calls().push_back("throwing:" + std::to_string(GetIMGUIState().GetEvent().type));
        Raise<System::InvalidOperationException>("GUI went wrong");
    }
};

class ButtonGUI : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ButtonGUI, KeltoEngine::ScriptBehaviour)
    void OnGUI()
    {
        IMGUIState& state = GetIMGUIState();
        Calls().push_back("button:" + std::to_string(state.GetEvent().type));
        // Static, so the style is built once and shared by all later calls.
        static const GUIStyle s_Style;
        if (DoButton(state, Rectf(0, 0, 50, 50), GUIContent("go"), s_Style))
            Calls().push_back("clicked");
    }
};
} // namespace GUIBehaviourTest

KELTO_REGISTER_CLASS(GUIBehaviourTest::ThrowingGUI, "Assembly-CSharp", "GUIBehaviourTests", "ThrowingGUI") {}
KELTO_REGISTER_CLASS(GUIBehaviourTest::ButtonGUI, "Assembly-CSharp", "GUIBehaviourTests", "ButtonGUI") {}

namespace
{
using GUIBehaviourTest::Calls;

class GUIBehaviourFixture : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // The base set-up comes first, and TearDown undoes the steps in reverse, with the manager
        // destroyed before the base class cleans up.
        RegisterIMGUIInternalCalls();
        IMGUIManager::Create();
        Calls().clear();
    }
    void TearDown() override
    {
        IMGUIManager::Destroy();
        ScriptBehaviourTest::TearDown();
    }
    static void Dispatch(int32_t type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetIMGUIManager()->DispatchEvent(event, true);
    }
};
} // namespace

TEST_F(GUIBehaviourFixture, ExceptionInOnGUIIsLoggedAndTheNextBehaviourRuns)
{
    ConsoleCapture console;
    Kelto::GameObject& g = MakeObject("G");
    // Attached first, so it also runs first in every pass and its exception comes before the
    // button's turn.
    Attach<GUIBehaviourTest::ThrowingGUI>(g);
    ScriptBehaviour& button = Attach<GUIBehaviourTest::ButtonGUI>(g);
    Frame();

    Dispatch(kGUIMouseDown, 10, 10);
    Dispatch(kGUIMouseUp, 10, 10);
    // Each dispatch makes two passes, one with type 8 and one with the real type, over two
    // behaviours. Two dispatches give 2 x 2 x 2 = 8 entries, and the release inside the button
    // adds "clicked".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"throwing:8", "button:8", "throwing:0", "button:0", "throwing:8",
                                                 "button:8", "throwing:1", "button:1", "clicked"}));
    int logged = 0; // the log entries themselves (the unhandled-exception notification is apart)
    // Only writes that begin with the message count; one that merely contains it further on does
    // not.
    for (const ConsoleCapture::Write& write : console.Writes())
        logged += write.text.rfind("InvalidOperationException: GUI went wrong", 0) == 0 ? 1 : 0;
    // The throwing behaviour runs twice in each of the two dispatches, so 2 x 2 = 4 entries.
    EXPECT_EQ(logged, 4) << console.Text();
    // Leaving OnGUI through an exception must not leave the GUI state nested.
    EXPECT_EQ(GetIMGUIState().depth, 0);

    // A disabled behaviour leaves the dispatch.
    button.SetEnabled(false);
    Calls().clear();
    Dispatch(kGUIMouseDown, 10, 10);
    // The throwing behaviour is still called: its earlier exceptions did not take it out of the
    // dispatch.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"throwing:8", "throwing:0"}));
}
