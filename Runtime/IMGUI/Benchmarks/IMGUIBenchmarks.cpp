// One repaint of 200 widgets (100 labels, 100 buttons, one column) against
// Dear ImGui building the same 200 widgets into its draw lists. Ours: the
// manager's repaint of a native behaviour (layout pass, then the repaint:
// control IDs, event filtering, state choice, placement), with text laid out
// as 7-unit glyph quads written to a vertex array (the text-mesh cache is not
// in this build) and backgrounds recorded as their nine-slice rectangles.
// Peer: ImGui::NewFrame, Text and Button per widget in one window, Render;
// its default font, no back end. Ratios read ours / peer.
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/IMGUIDrawing_Local.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/IMGUI/Benchmarks/GUIRepaintPeer.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace GUIRepaintBench;

class WidgetsBehaviour : public IMGUIBehaviour
{
public:
    WidgetsBehaviour()
    {
        m_Button.states[kGUIStateNormal].background.instanceID = 1;
        m_Button.states[kGUIStateHover].background.instanceID = 2;
        m_Button.states[kGUIStateActive].background.instanceID = 3;
        m_Button.offsets[kGUIOffsetPadding] = RectOffset{6, 6, 3, 3};
        m_Button.offsets[kGUIOffsetBorder] = RectOffset{4, 4, 4, 4};
        m_Button.alignment = 4;
        for (int i = 0; i < kWidgetPairs; ++i)
        {
            m_Labels.emplace_back("Label number " + std::to_string(i));
            m_Buttons.emplace_back("Button " + std::to_string(i));
        }
    }
    bool UsesGUILayout() const override { return true; }
    ObjectGUIState& GetObjectGUIState() override { return m_State; }
    bool InvokeOnGUI() override
    {
        IMGUIState& state = GetIMGUIState();
        float y = 0.0f;
        for (int i = 0; i < kWidgetPairs; ++i)
        {
            DoLabel(state, Rectf(8, y, 200, 17), m_Labels[static_cast<size_t>(i)], m_Label);
            y += 19.0f;
            clicks += DoButton(state, Rectf(8, y, 120, 19), m_Buttons[static_cast<size_t>(i)], m_Button) ? 1 : 0;
            y += 21.0f;
        }
        return true;
    }
    int clicks = 0;

private:
    GUIStyle m_Label;
    GUIStyle m_Button;
    std::vector<GUIContent> m_Labels;
    std::vector<GUIContent> m_Buttons;
    ObjectGUIState m_State;
};

void RepaintKelto(benchmark::State& state)
{
    IMGUIManager::Create();
    WidgetsBehaviour behaviour;
    MeasureRepaints(state, behaviour);
    IMGUIManager::Destroy();
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("GUIRepaint200/Kelto", RepaintKelto);
    benchmark::RegisterBenchmark("GUIRepaint200/DearImGui", RepaintDearImGui);
    BenchmarkReport report("kelto_bench_imgui", "one repaint of 200 native labels and buttons against Dear ImGui");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("100 labels + 100 buttons, one column, one repaint (layout and draw passes)",
                         "GUIRepaint200/Kelto", "GUIRepaint200/DearImGui");
    report.AddNote("Ours: IMGUIManager::Repaint with one native behaviour (layout pass and repaint pass, control IDs, "
                   "event filtering, state choice, content placement); text as 4 vertices per glyph into a vector, "
                   "backgrounds recorded as rectangles (no device).");
    report.AddNote("Peer: Dear ImGui 1.86 (Debian's libimgui), NewFrame, TextUnformatted and Button per widget in "
                   "one undecorated window, Render into its draw lists; default font atlas built once outside the loop.");
    return report.Run();
}
