// One repaint of 200 widgets (100 labels, 100 buttons, one column) against
// Dear ImGui building the same 200 widgets into its draw lists. Ours: the
// manager's repaint of a native behaviour (layout pass, then the repaint:
// control IDs, event filtering, state choice, placement), with text through
// the real text path (a dynamic Liberation Sans 13 px font, measured by the
// cached text meshes and each drawn by copying its mesh into the null
// device's dynamic vertex buffer, as the GUI text draw does less the
// material) and backgrounds recorded as their nine-slice rectangles.
// Peer: ImGui::NewFrame, Text and Button per widget in one window, Render;
// its default font (13 px), no back end. Ratios read ours / peer.
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/IMGUIDrawing_Local.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/IMGUI/Benchmarks/GUIRepaintPeer.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/TextTestSupport.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace GUIRepaintBench;

constexpr int32_t kGUIFontSize = 13; // Dear ImGui's default font is 13 px

// The GUI text draw less its material (no shaders in this program): the
// cached block placed by its anchor and copied into the dynamic buffer.
void DrawBenchText(const GUITextRequest& request, const Rectf& textRect)
{
    static ChannelBindings s_Channels;
    CachedTextMesh* entry = LookUpGUIText(request);
    GfxDevice& device = GetGfxDevice();
    const Vector2f offset = entry->GetAnchorOffset(textRect);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device.SetWorldMatrix(world);
    entry->Draw(s_Channels);
}

class WidgetsBehaviour : public IMGUIBehaviour
{
public:
    explicit WidgetsBehaviour(int32_t fontID)
    {
        m_Label.font.instanceID = fontID;
        m_Button.font.instanceID = fontID;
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

Font* s_GUIFont = nullptr;

void RepaintKelto(benchmark::State& state)
{
    IMGUIManager::Create();
    WidgetsBehaviour behaviour(s_GUIFont->GetInstanceID());
    InstallGUITextDrawing(); // measuring through the cached text meshes
    GUITextServices text = GetGUITextServices();
    text.draw = &DrawBenchText;
    MeasureRepaints(state, behaviour, 2 * kWidgetPairs, nullptr, &text);
    state.counters["cachedTexts"] = double(TextMeshCache::GetEntryCount());
    TextMeshCache::Flush();
    IMGUIManager::Destroy();
}
} // namespace

int main(int argc, char** argv)
{
    SubUploadCapturingDevice device;
    StartTextEngine(&device);
    device.GetNullDynamicVBO().SetQuiet(true);
    device.SetRecording(false); // a null device: no call formatted or logged
    s_GUIFont = NewDynamicFont(kLiberationSansRegularPath, kGUIFontSize);
    benchmark::RegisterBenchmark("GUIRepaint200/Kelto", RepaintKelto);
    benchmark::RegisterBenchmark("GUIRepaint200/DearImGui", RepaintDearImGui);
    BenchmarkReport report("kelto_bench_imgui", "one repaint of 200 native labels and buttons against Dear ImGui");
    if (!report.Initialize(&argc, argv))
    {
        StopTextEngine();
        return 1;
    }
    report.AddComparison("100 labels + 100 buttons, one column, one repaint (layout and draw passes)",
                         "GUIRepaint200/Kelto", "GUIRepaint200/DearImGui");
    report.AddNote("Ours: IMGUIManager::Repaint with one native behaviour (layout pass and repaint pass, control IDs, "
                   "event filtering, state choice, content placement); text through the engine's text services "
                   "with a dynamic Liberation Sans 13 px font: measured by the cached text meshes (laid out on the "
                   "first repaint, found in the cache after, as in the player), each drawn by copying its mesh into "
                   "the null device's dynamic vertex buffer; backgrounds recorded as rectangles.");
    report.AddNote("Peer: Dear ImGui 1.86 (Debian's libimgui), NewFrame, TextUnformatted and Button per widget in "
                   "one undecorated window, Render into its draw lists; default font (ProggyClean 13 px) atlas built "
                   "once outside the loop.");
    const int status = report.Run();
    StopTextEngine();
    return status;
}
