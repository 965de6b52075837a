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

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace
{
constexpr int kWidgetPairs = 100;

struct GlyphVertex
{
    float x, y, u, v;
    uint32_t color;
};
std::vector<GlyphVertex> s_TextVertices;

bool BenchMeasure(const GUITextRequest& request, Vector2f* extents)
{
    *extents = Vector2f(7.0f * static_cast<float>(request.text->length), 14.0f);
    return true;
}

void BenchDraw(const GUITextRequest& request, const Rectf& rect)
{
    const size_t first = s_TextVertices.size();
    s_TextVertices.resize(first + 4 * static_cast<size_t>(request.text->length));
    GlyphVertex* out = s_TextVertices.data() + first;
    float x = rect.x;
    for (int32_t i = 0; i < request.text->length; ++i, x += 7.0f, out += 4)
    {
        const float u = static_cast<float>(request.text->data[i] & 15) / 16.0f;
        out[0] = {x, rect.y, u, 0.0f, request.color};
        out[1] = {x + 7.0f, rect.y, u + 0.0625f, 0.0f, request.color};
        out[2] = {x + 7.0f, rect.y + 14.0f, u + 0.0625f, 1.0f, request.color};
        out[3] = {x, rect.y + 14.0f, u, 1.0f, request.color};
    }
}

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
    GUITextServices text;
    text.measure = &BenchMeasure;
    text.draw = &BenchDraw;
    SetGUITextServices(text);
    std::vector<GUIDrawRecord> backgrounds;
    SetGUIDrawRecorder(&backgrounds);
    WidgetsBehaviour behaviour;
    GetIMGUIManager()->AddBehaviour(behaviour);
    for (auto _ : state)
    {
        s_TextVertices.clear();
        backgrounds.clear();
        GetIMGUIManager()->Repaint();
        benchmark::DoNotOptimize(s_TextVertices.data());
        benchmark::DoNotOptimize(backgrounds.data());
    }
    state.counters["textVertices"] = double(s_TextVertices.size());
    state.counters["backgrounds"] = double(backgrounds.size());
    state.SetItemsProcessed(state.iterations() * 2 * kWidgetPairs);
    GetIMGUIManager()->RemoveBehaviour(behaviour);
    SetGUIDrawRecorder(nullptr);
    SetGUITextServices(GUITextServices());
    IMGUIManager::Destroy();
}

void RepaintDearImGui(benchmark::State& state)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1024.0f, 4096.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::vector<std::string> labels;
    std::vector<std::string> buttons;
    for (int i = 0; i < kWidgetPairs; ++i)
    {
        labels.push_back("Label number " + std::to_string(i));
        buttons.push_back("Button " + std::to_string(i));
    }
    int clicks = 0;
    size_t vertices = 0;
    for (auto _ : state)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1024.0f, 4096.0f));
        ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int i = 0; i < kWidgetPairs; ++i)
        {
            ImGui::TextUnformatted(labels[static_cast<size_t>(i)].c_str());
            clicks += ImGui::Button(buttons[static_cast<size_t>(i)].c_str()) ? 1 : 0;
        }
        ImGui::End();
        ImGui::Render();
        vertices = static_cast<size_t>(ImGui::GetDrawData()->TotalVtxCount);
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
    state.SetItemsProcessed(state.iterations() * 2 * kWidgetPairs);
    benchmark::DoNotOptimize(clicks);
    ImGui::DestroyContext();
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
