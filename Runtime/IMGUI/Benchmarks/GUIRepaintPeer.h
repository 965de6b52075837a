#pragma once
// Shared by the GUI repaint benchmarks (native and managed): the widget
// count, the text services that lay text out as 7-unit glyph quads into a
// vertex array, and the peer, Dear ImGui building the same 200 widgets into
// its draw lists (NewFrame, TextUnformatted and Button per widget in one
// undecorated window, Render; its default font, no back end).

#include "Runtime/IMGUI/GUIDrawRecorder.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/IMGUIManager.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace GUIRepaintBench
{
constexpr int kWidgetPairs = 100;

struct GlyphVertex
{
    float x, y, u, v;
    uint32_t color;
};
inline std::vector<GlyphVertex> s_TextVertices;

inline bool BenchMeasure(const GUITextRequest& request, Vector2f* extents)
{
    *extents = Vector2f(7.0f * static_cast<float>(request.text->length), 14.0f);
    return true;
}

inline void BenchDraw(const GUITextRequest& request, const Rectf& rect)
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

// GUI text through the glyph quads above.
inline void InstallGlyphText()
{
    GUITextServices text;
    text.measure = &BenchMeasure;
    text.draw = &BenchDraw;
    SetGUITextServices(text);
}

// The timed loop of ours: the manager's repaint of behaviour (the manager
// already created), text through text (null: into glyph quads), backgrounds recorded; widgets is
// the count of widgets a repaint draws; endFrame (may be null) runs after
// each, as the player loop's end-of-frame work.
inline void MeasureRepaints(benchmark::State& state, IMGUIBehaviour& behaviour, int widgets = 2 * kWidgetPairs,
                            void (*endFrame)() = nullptr, const GUITextServices* text = nullptr)
{
    if (text)
        SetGUITextServices(*text);
    else
        InstallGlyphText();
    std::vector<GUIDrawRecord> backgrounds;
    SetGUIDrawRecorder(&backgrounds);
    GetIMGUIManager()->AddBehaviour(behaviour);
    for (auto _ : state)
    {
        s_TextVertices.clear();
        backgrounds.clear();
        GetIMGUIManager()->Repaint();
        if (endFrame)
            endFrame();
        benchmark::DoNotOptimize(s_TextVertices.data());
        benchmark::DoNotOptimize(backgrounds.data());
    }
    state.counters["textVertices"] = double(s_TextVertices.size());
    state.counters["backgrounds"] = double(backgrounds.size());
    state.SetItemsProcessed(state.iterations() * widgets);
    GetIMGUIManager()->RemoveBehaviour(behaviour);
    SetGUIDrawRecorder(nullptr);
    SetGUITextServices(GUITextServices());
}

inline void RepaintDearImGui(benchmark::State& state)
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
} // namespace GUIRepaintBench
