// The managed GUI pass of script behaviours run by the engine's GUI manager:
// BeginGUI resets the skin and the changed flag, EndGUI empties the shared
// temporaries, ExitGUIException ends a pass silently (exact class, at most
// one wrapping), the GUI-pass check, control IDs across the layout and the
// event pass, per-control state objects, and automatic layout across the
// layout and the repaint pass, with the owners' states after a level load.
#include "ScriptingApi/IMGUI/Tests/GUIManagerTestFixture.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/Tests/LaidOutProbePass.h"
#include "ScriptingApi/IMGUI/Tests/LayoutTestScreen.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/IMGUIServices.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/StartupCallbackArrays.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace GUIPassTest
{
using namespace Aotrun;
using KeltoEngine::GUI;
using KeltoEngine::GUIUtility;

struct PassRecord
{
    int32_t eventType = 0;
    System::Object* skin = nullptr;
    bool changedAtStart = true;
    std::vector<int32_t> ids;
};

std::vector<PassRecord>& Passes()
{
    static std::vector<PassRecord> s_Passes;
    return s_Passes;
}

// Each pass: what it found, then it leaves another skin, changed set and a
// filled temporary behind.
class SkinProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SkinProbe, KeltoEngine::ScriptBehaviour)
    void OnGUI()
    {
        PassRecord record;
        record.eventType = KeltoEngine::Event::get_current()->get_type();
        record.skin = GUI::get_skin().Get();
        record.changedAtStart = GUI::get_changed();
        record.ids = {GUIUtility::GetControlID(5, KeltoEngine::FocusType::Passive),
                      GUIUtility::GetControlID(7, KeltoEngine::FocusType::Passive),
                      GUIUtility::GetControlID(5, KeltoEngine::FocusType::Passive)};
        Passes().push_back(record);
        GUI::set_skin(KeltoEngine::ScriptableObject::CreateInstance<KeltoEngine::GUISkin>());
        GUI::set_changed(true);
        KeltoEngine::GUIContent::Temp("kept?"_s);
    }
};

class DerivedExit : public KeltoEngine::ExitGUIException
{
    KELTO_MANAGED_CLASS(DerivedExit, KeltoEngine::ExitGUIException)
};

// How the next OnGUI of Exiter ends.
enum class ExitMode
{
    Direct,
    WrappedOnce,
    WrappedTwice,
    Derived
};
ExitMode& Mode()
{
    static ExitMode s_Mode = ExitMode::Direct;
    return s_Mode;
}

class Exiter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Exiter, KeltoEngine::ScriptBehaviour)
    void OnGUI()
    {
        KeltoEngine::GUIContent::Temp("left behind"_s);
        Ref<System::Exception> exit = New<KeltoEngine::ExitGUIException>();
        switch (Mode())
        {
        case ExitMode::Direct: Raise(exit.Get());
        case ExitMode::WrappedOnce: Raise(New<System::Exception>("once"_s, exit).Get());
        case ExitMode::WrappedTwice:
            Raise(New<System::Exception>("twice"_s, New<System::Exception>("once"_s, exit)).Get());
        case ExitMode::Derived: Raise(New<DerivedExit>().Get());
        }
    }
};

std::vector<std::string>& Checks()
{
    static std::vector<std::string> s_Checks;
    return s_Checks;
}

// The GUI-pass check in Update and in OnGUI; the control ID of a used event.
class Checker : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Checker, KeltoEngine::ScriptBehaviour)
    void Update()
    {
        TryCatch<System::ArgumentException>([] { GUIUtility::CheckOnGUI(); },
                                            [](Ref<System::ArgumentException>) { Checks().push_back("update raised"); });
    }
    void OnGUI()
    {
        Checks().push_back("depth " + std::to_string(GUIUtility::CheckOnGUI()));
        KeltoEngine::Event::get_current()->Use();
        Checks().push_back("used id " + std::to_string(GUIUtility::GetControlID(3, KeltoEngine::FocusType::Passive)));
    }
};

// A laid-out pass: a row of a box, a flexible space and a column (fixed 60
// wide) of a box and wrapped text, then a wide box under the row. Each pass
// records its event and the rectangles it got. (This program has no font, so
// the text measures 0 high here; the test player's run of the same pass,
// Game.LaidOutGUI..., measures it.)
struct LayoutPass
{
    int32_t eventType = 0;
    std::vector<KeltoEngine::Rect> rects;
    float wrappedHeight = 0.0f;
};
std::vector<LayoutPass>& LayoutPasses()
{
    static std::vector<LayoutPass> s_Passes;
    return s_Passes;
}

class LayoutProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LayoutProbe, KeltoEngine::ScriptBehaviour)
    void OnGUI()
    {
        Ref<KeltoEngine::GUIStyle> wrapping = New<KeltoEngine::GUIStyle>();
        wrapping->set_wordWrap(true);
        Ref<KeltoEngine::GUIContent> text = New<KeltoEngine::GUIContent>("ab cd ef gh ij"_s);
        LayoutPass pass;
        pass.eventType = KeltoEngine::Event::get_current()->get_type();
        pass.wrappedHeight = wrapping->CalcHeight(text, 60);
        KeltoEngine::Rect rects[5];
        RunLaidOutProbePass(text, wrapping, rects);
        pass.rects.assign(std::begin(rects), std::end(rects));
        LayoutPasses().push_back(pass);
    }
};

class StateA : public System::Object
{
    KELTO_MANAGED_CLASS(StateA, System::Object)
};
class StateB : public System::Object
{
    KELTO_MANAGED_CLASS(StateB, System::Object)
};
} // namespace GUIPassTest

KELTO_REGISTER_CLASS(GUIPassTest::SkinProbe, "Assembly-CSharp", "GUIPassTests", "SkinProbe") {}
KELTO_REGISTER_CLASS(GUIPassTest::DerivedExit, "Assembly-CSharp", "GUIPassTests", "DerivedExit") {}
KELTO_REGISTER_CLASS(GUIPassTest::Exiter, "Assembly-CSharp", "GUIPassTests", "Exiter") {}
KELTO_REGISTER_CLASS(GUIPassTest::Checker, "Assembly-CSharp", "GUIPassTests", "Checker") {}
KELTO_REGISTER_CLASS(GUIPassTest::LayoutProbe, "Assembly-CSharp", "GUIPassTests", "LayoutProbe") {}
KELTO_REGISTER_CLASS(GUIPassTest::StateA, "Assembly-CSharp", "GUIPassTests", "StateA") {}
KELTO_REGISTER_CLASS(GUIPassTest::StateB, "Assembly-CSharp", "GUIPassTests", "StateB") {}

namespace
{
using namespace GUIPassTest;

class GUIPassFixture : public GUIManagerTest
{
protected:
    void SetUp() override
    {
        GUIManagerTest::SetUp();
        Passes().clear();
        Checks().clear();
        LayoutPasses().clear();
    }
};
} // namespace

// Without the built-in skin resource the first pass logs one error and every
// pass starts with the same skin made in memory, changed cleared, whatever the
// last pass left; the temporaries are empty after each pass.
TEST_F(GUIPassFixture, EveryPassStartsWithTheDefaultSkinAndChangedCleared)
{
    ConsoleCapture console;
    Kelto::GameObject& g = MakeObject("G");
    ScriptBehaviour& probe = Attach<SkinProbe>(g);
    Frame();

    Dispatch(kGUIMouseDown);
    Dispatch(kGUIKeyDown);
    ASSERT_EQ(Passes().size(), 4u) << "a layout pass before each event (automatic layout)";
    Ref<KeltoEngine::GUISkin> fallback = KeltoEngine::GUIUtility::Statics().s_FallbackSkin;
    ASSERT_TRUE(fallback);
    ASSERT_TRUE(fallback->get_label()) << "every built-in style at its defaults";
    for (const PassRecord& pass : Passes())
    {
        EXPECT_EQ(pass.skin, fallback.Get());
        EXPECT_FALSE(pass.changedAtStart);
    }
    EXPECT_EQ(Count(console, "could not be loaded"), 1) << console.Text();
    EXPECT_EQ(Passes()[0].eventType, kGUILayout);
    EXPECT_EQ(Passes()[1].eventType, kGUIMouseDown);
    EXPECT_EQ(KeltoEngine::GUIContent::Statics().s_Text->get_text(), nullptr) << "temporaries emptied";
    EXPECT_EQ(KeltoEngine::GUIUtility::Statics().s_OriginalID, probe.GetInstanceID());

    // Hints 5, 7, 5 get the same IDs in the layout pass and the event pass,
    // and in the next event.
    for (const PassRecord& pass : Passes())
        EXPECT_EQ(pass.ids, Passes()[0].ids);
    EXPECT_NE(Passes()[0].ids[0], Passes()[0].ids[1]);
    EXPECT_NE(Passes()[0].ids[0], Passes()[0].ids[2]);

    // Without automatic layout the event pass runs alone and still empties
    // the temporaries.
    probe.SetUseGUILayout(false);
    Passes().clear();
    Dispatch(kGUIMouseDown);
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(Passes()[0].eventType, kGUIMouseDown);
    EXPECT_EQ(KeltoEngine::GUIContent::Statics().s_Text->get_text(), nullptr);
    EXPECT_EQ(GetIMGUIState().depth, 0);
}

TEST_F(GUIPassFixture, ExitGUIExceptionEndsThePassSilentlyOnlyWhenExactAndWrappedAtMostOnce)
{
    struct Case
    {
        ExitMode mode;
        bool logged;
    };
    const Case cases[] = {{ExitMode::Direct, false},
                          {ExitMode::WrappedOnce, false},
                          {ExitMode::WrappedTwice, true},
                          {ExitMode::Derived, true}};
    Kelto::GameObject& g = MakeObject("G");
    ScriptBehaviour& exiter = Attach<Exiter>(g);
    exiter.SetUseGUILayout(false);
    Frame();
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        Mode() = c.mode;
        Dispatch(kGUIMouseDown);
        EXPECT_EQ(Count(console, "Exception") > 0, c.logged) << static_cast<int>(c.mode) << console.Text();
        EXPECT_EQ(GetIMGUIState().depth, 0);
        // EndGUI did not run: the temporary keeps its text.
        ASSERT_TRUE(KeltoEngine::GUIContent::Statics().s_Text->get_text());
    }
    EXPECT_FALSE(GUIUtility::EndGUIFromException(nullptr));
}

TEST_F(GUIPassFixture, GUIPassCheckAndControlIDsOfAUsedEvent)
{
    Kelto::GameObject& g = MakeObject("G");
    ScriptBehaviour& checker = Attach<Checker>(g);
    checker.SetUseGUILayout(false);
    Frame();
    Dispatch(kGUIMouseDown);
    EXPECT_EQ(Checks(), (std::vector<std::string>{"update raised", "depth 1", "used id -1"}));
    EXPECT_THROW(GUI::get_skin(), ManagedException) << "outside a pass";
}

TEST_F(GUIPassFixture, StateObjectsAreKeptPerControlIDAndExactClass)
{
    Ref<System::Type> a = TypeObjectOf<StateA>();
    Ref<System::Type> b = TypeObjectOf<StateB>();
    Ref<System::Object> first = GUIUtility::GetStateObject(a, 5);
    EXPECT_TRUE(Is<StateA>(first));
    EXPECT_EQ(GUIUtility::GetStateObject(a, 5).Get(), first.Get());
    Ref<System::Object> other = GUIUtility::GetStateObject(b, 5);
    EXPECT_TRUE(Is<StateB>(other));
    Ref<System::Object> again = GUIUtility::GetStateObject(a, 5);
    EXPECT_TRUE(Is<StateA>(again));
    EXPECT_NE(again.Get(), first.Get()) << "the first one is gone";
}


// Nested rows and columns, a flexible space and wrapped text: placeholders on
// the layout event, the driver's rectangles on the repaint. A destroyed
// owner's layout state is dropped at the next level load; a live owner's and
// a window's stay.
TEST_F(GUIPassFixture, LaidOutPassGetsPlacedRectanglesAndDestroyedOwnersAreForgotten)
{
    using KeltoEngine::GUILayoutUtility;
    using KeltoEngine::Rect;
    ConsoleCapture console;
    Kelto::GameObject& g = MakeObject("Laid out");
    ScriptBehaviour& probe = Attach<LayoutProbe>(g);
    Kelto::GameObject& other = MakeObject("Other");
    ScriptBehaviour& kept = Attach<LayoutProbe>(other);
    Frame();
    Dispatch(kGUIRepaint);
    ASSERT_EQ(LayoutPasses().size(), 4u) << console.Text();
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();

    const LayoutPass& layout = LayoutPasses()[0];
    EXPECT_EQ(layout.eventType, kGUILayout);
    for (const Rect& r : layout.rects)
        EXPECT_EQ(r, Rect(0, 0, 1, 1));

    // The root is as wide as its widest child (180, under the 200 screen);
    // the row stretches to it and its flexible space takes the surplus.
    const LayoutPass* repaint = nullptr;
    for (const LayoutPass& pass : LayoutPasses())
        if (pass.eventType == kGUIRepaint && !repaint)
            repaint = &pass;
    ASSERT_TRUE(repaint);
    const float h = repaint->wrappedHeight;
    const float rowHeight = std::max(20.0f, 10.0f + h);
    const Rect expected[] = {Rect(0, 0, 40, 20),    Rect(40, 0, 80, 0),         Rect(120, 0, 30, 10),
                             Rect(120, 10, 60, h), Rect(0, rowHeight, 180, 10)};
    ASSERT_EQ(repaint->rects.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(repaint->rects[i], expected[i]) << i << ": " << repaint->rects[i].get_x() << ", "
                                                  << repaint->rects[i].get_y() << ", " << repaint->rects[i].get_width()
                                                  << ", " << repaint->rects[i].get_height();

    const int32_t gone = probe.GetInstanceID();
    const int32_t live = kept.GetInstanceID();
    GUILayoutUtility::SelectState(gone, true); // a window of the same number
    auto owners = GUILayoutUtility::Statics().ownerStates;
    ASSERT_TRUE(owners->ContainsKey(gone));
    KeltoEngine::Object::DestroyImmediate(InstanceOf<LayoutProbe>(probe)->get_gameObject());
    EXPECT_TRUE(owners->ContainsKey(gone)) << "kept until the level load";
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Invoke();
    EXPECT_FALSE(owners->ContainsKey(gone));
    EXPECT_TRUE(owners->ContainsKey(live));
    EXPECT_TRUE(GUILayoutUtility::Statics().windowStates->ContainsKey(gone)) << "window states stay";
}
