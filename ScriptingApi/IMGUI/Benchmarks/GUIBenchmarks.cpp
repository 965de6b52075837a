// One repaint of 200 managed GUI calls (100 GUI.Label, 100 GUI.Button, one
// column, the built-in skin's label and button styles) against Dear ImGui
// building the same 200 widgets into its draw lists. Ours: the GUI manager's
// repaint of one behaviour whose pass is the managed one (BeginGUI: skin
// reset and changed flag; the 200 calls through the content temporaries and
// the internal calls; EndGUI), layout pass first as for a script behaviour;
// text as glyph quads written to a vertex array and backgrounds recorded as
// rectangles (a null device that keeps no log), as in the native repaint
// benchmark. Ratios read
// ours / peer.
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Rendering/Tests/RenderingTestStartup.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/IMGUI/Benchmarks/GUIRepaintPeer.h"
#include "Runtime/IMGUI/GUIDrawRecorder.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/Aotrun/Handle.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using namespace Aotrun;
using namespace GUIRepaintBench;
using KeltoEngine::GUI;
using KeltoEngine::GUIUtility;
using KeltoEngine::Rect;

// A script behaviour's managed pass, driven by the manager as the scripting
// bridge drives one (BeginGUI, the handler's calls, EndGUI).
class ManagedWidgets : public IMGUIBehaviour
{
public:
    ManagedWidgets()
        : m_Labels(Array<System::String>::New(kWidgetPairs)), m_Buttons(Array<System::String>::New(kWidgetPairs))
    {
        for (int i = 0; i < kWidgetPairs; ++i)
        {
            m_Labels.Get()->Set(i, System::String::New("Label number " + std::to_string(i)));
            m_Buttons.Get()->Set(i, System::String::New("Button " + std::to_string(i)));
        }
    }
    bool UsesGUILayout() const override { return true; }
    ObjectGUIState& GetObjectGUIState() override { return m_State; }
    bool InvokeOnGUI() override
    {
        GUIUtility::BeginGUI(0, 1, 1);
        Ref<Array<System::String>> labels = m_Labels.Get();
        Ref<Array<System::String>> buttons = m_Buttons.Get();
        float y = 0.0f;
        for (int i = 0; i < kWidgetPairs; ++i)
        {
            GUI::Label(Rect(8, y, 200, 17), (*labels)[i]);
            y += 19.0f;
            clicks += GUI::Button(Rect(8, y, 120, 19), (*buttons)[i]) ? 1 : 0;
            y += 21.0f;
        }
        GUIUtility::EndGUI(1);
        return true;
    }
    int clicks = 0;

private:
    Handle<Array<System::String>> m_Labels;
    Handle<Array<System::String>> m_Buttons;
    ObjectGUIState m_State;
};

void RepaintManaged(benchmark::State& state)
{
    IMGUIManager::Create();
    // The skin every pass resets to: with no built-in resources here, the
    // one made in memory, its button given backgrounds as the native
    // benchmark's.
    {
        ConsoleCapture quiet; // the failed look-up of the built-in skin
        Ref<KeltoEngine::GUISkin> skin = KeltoEngine::ScriptableObject::CreateInstance<KeltoEngine::GUISkin>();
        GUIUtility::Statics().s_FallbackSkin = skin;
        auto* button = static_cast<::GUIStyle*>(skin->get_button()->NativePointer());
        button->states[kGUIStateNormal].background.instanceID = 1;
        button->states[kGUIStateHover].background.instanceID = 2;
        button->states[kGUIStateActive].background.instanceID = 3;
        button->offsets[kGUIOffsetPadding] = RectOffset{6, 6, 3, 3};
        button->offsets[kGUIOffsetBorder] = RectOffset{4, 4, 4, 4};
        button->alignment = 4;
        // A font of its own (text goes through the glyph quads): without
        // one, every pass would look for the missing built-in font.
        auto* font = static_cast<::Font*>(Object::Produce(ClassID::Font, 0, kMemBaseObject, kRegisterNow));
        font->ResetToDefaults();
        font->AwakeAfterLoad(kAwakePlain);
        skin->set_font(Cast<KeltoEngine::Font>(GetOrCreateScriptingWrapper(font)));
        ForgetGUIDefaultSkin();
        GUIUtility::GetDefaultSkin();
    }
    ManagedWidgets behaviour;
    MeasureRepaints(state, behaviour);
    IMGUIManager::Destroy();
}
} // namespace

int main(int argc, char** argv)
{
    InitGraphicsCaps();
    auto* device = new RecordingNullGfxDevice();
    device->SetRenderer(kGfxRendererNull);
    SetGfxDevice(device);
    StartRenderingApiEngine();
    StartRenderingApiScripting({"KeltoEngine.dll"});
    RegisterIMGUIInternalCalls();
    // The device's calls stay (clip rectangles of the repaint), their text log
    // does not: the native benchmark runs without a device.
    device->SetRecording(false);

    benchmark::RegisterBenchmark("ManagedGUIRepaint200/Kelto", RepaintManaged);
    benchmark::RegisterBenchmark("ManagedGUIRepaint200/DearImGui", RepaintDearImGui);
    BenchmarkReport report("kelto_bench_managed_gui",
                           "one repaint of 200 managed GUI.Label and GUI.Button calls against Dear ImGui");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("100 GUI.Label + 100 GUI.Button, one column, one repaint (layout and draw passes)",
                         "ManagedGUIRepaint200/Kelto", "ManagedGUIRepaint200/DearImGui");
    report.AddNote("Ours: IMGUIManager::Repaint of one behaviour running the managed pass (BeginGUI, 200 managed "
                   "calls through the content temporaries and the internal calls, EndGUI), layout pass first; text "
                   "as 4 vertices per glyph into a vector, backgrounds recorded as rectangles (a null device, no log).");
    report.AddNote("Peer: Dear ImGui 1.86 (Debian's libimgui), NewFrame, TextUnformatted and Button per widget in "
                   "one undecorated window, Render into its draw lists; default font atlas built once outside the loop.");
    return report.Run();
}
