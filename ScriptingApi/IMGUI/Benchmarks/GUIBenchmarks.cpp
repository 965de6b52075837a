// One repaint of 200 managed GUI calls (100 GUI.Label, 100 GUI.Button, one
// column, the built-in skin's label and button styles) against Dear ImGui
// building the same 200 widgets into its draw lists. Ours: the GUI manager's
// repaint of one behaviour whose pass is the managed one (BeginGUI: skin
// reset and changed flag; the 200 calls through the content temporaries and
// the internal calls; EndGUI), layout pass first as for a script behaviour;
// text as glyph quads written to a vertex array and backgrounds recorded as
// rectangles (a null device that keeps no log), as in the native repaint
// benchmark.
//
// A laid-out frame: 1,000 labels and buttons through the layout utility in
// nested groups (50 rows of two columns of five label and button pairs), the
// layout event and the repaint as the manager runs them, against Dear ImGui
// laying out the same widgets in groups side by side. Ratios read ours /
// peer.
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/Tests/LayoutTestScreen.h"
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
#include "Runtime/IMGUI/IMGUIServices.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/Aotrun/Handle.h"

#include <benchmark/benchmark.h>

#include <imgui.h>

#include <string>
#include <vector>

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

constexpr int kRows = 50;
constexpr int kColumns = 2;
constexpr int kPairsPerColumn = 5;
constexpr int kLaidOutWidgets = kRows * kColumns * kPairsPerColumn * 2;
static_assert(kLaidOutWidgets == 1000);

// The laid-out frame: what the laid-out label and button do (a rectangle
// request with the content and the skin's style, then the plain control at
// the rectangle), inside rows and columns.
class LaidOutWidgets : public IMGUIBehaviour
{
public:
    LaidOutWidgets()
        : m_Labels(Array<System::String>::New(kLaidOutWidgets / 2)),
          m_Buttons(Array<System::String>::New(kLaidOutWidgets / 2))
    {
        for (int i = 0; i < kLaidOutWidgets / 2; ++i)
        {
            m_Labels.Get()->Set(i, System::String::New("Label number " + std::to_string(i)));
            m_Buttons.Get()->Set(i, System::String::New("Button " + std::to_string(i)));
        }
    }
    bool UsesGUILayout() const override { return true; }
    ObjectGUIState& GetObjectGUIState() override { return m_State; }
    bool InvokeOnGUI() override
    {
        using KeltoEngine::GUILayoutGroupKind;
        using KeltoEngine::GUILayoutUtility;
        using Content = KeltoEngine::GUIContent;
        GUIUtility::BeginGUI(0, 1, 1);
        Ref<KeltoEngine::GUISkin> skin = GUI::get_skin();
        Ref<KeltoEngine::GUIStyle> label = skin->get_label();
        Ref<KeltoEngine::GUIStyle> button = skin->get_button();
        Ref<KeltoEngine::GUIStyle> none = KeltoEngine::GUIStyle::get_none();
        Ref<Array<System::String>> labels = m_Labels.Get();
        Ref<Array<System::String>> buttons = m_Buttons.Get();
        int widget = 0;
        for (int row = 0; row < kRows; ++row)
        {
            GUILayoutUtility::BeginLayoutGroup(none, nullptr, GUILayoutGroupKind::Plain)->isVertical = false;
            for (int column = 0; column < kColumns; ++column)
            {
                GUILayoutUtility::BeginLayoutGroup(none, nullptr, GUILayoutGroupKind::Plain)->isVertical = true;
                for (int pair = 0; pair < kPairsPerColumn; ++pair, ++widget)
                {
                    Ref<Content> text = Content::Temp(Ref<System::String>((*labels)[widget]));
                    GUI::Label(GUILayoutUtility::GetRect(text, label, nullptr), text, label);
                    text = Content::Temp(Ref<System::String>((*buttons)[widget]));
                    clicks += GUI::Button(GUILayoutUtility::GetRect(text, button, nullptr), text, button) ? 1 : 0;
                }
                GUILayoutUtility::EndLayoutGroup();
            }
            GUILayoutUtility::EndLayoutGroup();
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

// The peer's laid-out frame: the same rows of groups side by side.
void LayOutDearImGui(benchmark::State& state)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1024.0f, 16384.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::vector<std::string> labels;
    std::vector<std::string> buttons;
    for (int i = 0; i < kLaidOutWidgets / 2; ++i)
    {
        labels.push_back("Label number " + std::to_string(i));
        buttons.push_back("Button " + std::to_string(i));
    }
    int clicks = 0;
    for (auto _ : state)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration);
        size_t widget = 0;
        for (int row = 0; row < kRows; ++row)
        {
            for (int column = 0; column < kColumns; ++column)
            {
                if (column > 0)
                    ImGui::SameLine();
                ImGui::BeginGroup();
                for (int pair = 0; pair < kPairsPerColumn; ++pair, ++widget)
                {
                    ImGui::TextUnformatted(labels[widget].c_str());
                    clicks += ImGui::Button(buttons[widget].c_str()) ? 1 : 0;
                }
                ImGui::EndGroup();
            }
        }
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.SetItemsProcessed(state.iterations() * kLaidOutWidgets);
    benchmark::DoNotOptimize(clicks);
    ImGui::DestroyContext();
}

// The skin every pass resets to: with no built-in resources here, the one
// made in memory, its button given backgrounds as the native benchmark's.
void InstallBenchmarkSkin()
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
    // A font of its own (text goes through the glyph quads): without one,
    // every pass would look for the missing built-in font.
    auto* font = static_cast<::Font*>(Object::Produce(ClassID::Font, 0, kMemBaseObject, kRegisterNow));
    font->ResetToDefaults();
    font->AwakeAfterLoad(kAwakePlain);
    skin->set_font(Cast<KeltoEngine::Font>(GetOrCreateScriptingWrapper(font)));
    ForgetGUIDefaultSkin();
    GUIUtility::GetDefaultSkin();
}

void LayOutManaged(benchmark::State& state)
{
    IMGUIManager::Create();
    InstallBenchmarkSkin();
    // The layout reads the event through the managed master event, as the
    // scripting bridge makes it current before each event.
    const PlayerServices services = GetPlayerServices();
    InstallIMGUIServices();
    IMGUIScriptBehaviours table;
    table.makeMasterEventCurrent = [] { KeltoEngine::Event::Internal_MakeMasterEventCurrent(); };
    SetIMGUIScriptBehaviours(&table);
    LaidOutWidgets behaviour;
    // The player loop runs the finalizers of the frame's garbage (the groups'
    // margin records) once per frame.
    MeasureRepaints(state, behaviour, kLaidOutWidgets, [] { RunPendingScriptingFinalizers(); });
    SetIMGUIScriptBehaviours(nullptr);
    SetPlayerServices(services);
    IMGUIManager::Destroy();
}

void RepaintManaged(benchmark::State& state)
{
    IMGUIManager::Create();
    InstallBenchmarkSkin();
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
    RegisterLayoutTestScreen();
    LayoutTestScreen() = {1024, 16384};
    // The device's calls stay (clip rectangles of the repaint), their text log
    // does not: the native benchmark runs without a device.
    device->SetRecording(false);

    benchmark::RegisterBenchmark("ManagedGUIRepaint200/Kelto", RepaintManaged);
    benchmark::RegisterBenchmark("ManagedGUIRepaint200/DearImGui", RepaintDearImGui);
    benchmark::RegisterBenchmark("LaidOutGUI1000/Kelto", LayOutManaged);
    benchmark::RegisterBenchmark("LaidOutGUI1000/DearImGui", LayOutDearImGui);
    BenchmarkReport report("kelto_bench_managed_gui",
                           "one repaint of 200 managed GUI.Label and GUI.Button calls, and a laid-out frame of 1,000, against Dear ImGui");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("100 GUI.Label + 100 GUI.Button, one column, one repaint (layout and draw passes)",
                         "ManagedGUIRepaint200/Kelto", "ManagedGUIRepaint200/DearImGui");
    report.AddComparison("1,000 laid-out labels and buttons, 50 rows of two columns, one frame (layout and repaint)",
                         "LaidOutGUI1000/Kelto", "LaidOutGUI1000/DearImGui");
    report.AddNote("Laid out, ours: per widget a layout request (GUILayoutUtility.GetRect with the content and the "
                   "skin's style) and the plain control at the rectangle; rows and columns through BeginLayoutGroup; "
                   "the layout event records and lays the tree out, the repaint fetches the rectangles. Peer: "
                   "TextUnformatted and Button in BeginGroup columns side by side (SameLine), one window.");
    report.AddNote("Ours: IMGUIManager::Repaint of one behaviour running the managed pass (BeginGUI, 200 managed "
                   "calls through the content temporaries and the internal calls, EndGUI), layout pass first; text "
                   "as 4 vertices per glyph into a vector, backgrounds recorded as rectangles (a null device, no log).");
    report.AddNote("Peer: Dear ImGui 1.86 (Debian's libimgui), NewFrame, TextUnformatted and Button per widget in "
                   "one undecorated window, Render into its draw lists; default font atlas built once outside the loop.");
    return report.Run();
}
