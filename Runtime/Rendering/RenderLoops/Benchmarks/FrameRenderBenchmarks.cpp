// One frame of 2,000 drawables through the frame render (culling, render
// queues, the vertex-lit loop with its pass set-up and light set-up) beside a
// loop that issues the same device draws directly (the pass applied once,
// then a world matrix and a draw per object). Both run on the null device (the
// recording device with its log off), timed whole; ratios read ours / peer:
// the frame render's overhead over the bare draws. The frame's draws share
// one fixed-function pass, so the loop sends them as one prepared list; the
// frame with the loop's prepared draws off (the per-object path) is a row too.
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kDrawables = 2000;

struct FrameScene
{
    std::unique_ptr<RecordingNullGfxDevice> device;
    Mesh* mesh = nullptr;
    Kelto::Material* material = nullptr;
    Camera* camera = nullptr;
    std::vector<Matrix4x4f> matrices;
};

FrameScene* s_Scene = nullptr;

void StartScene()
{
    InitGraphicsCaps();
    InstallTextureShaderServices();
    InstallShaderAssetServices();
    StartRenderingEngine([] {
        RegisterTextureClasses();
        RegisterShaderClasses();
    });
    s_Scene = new FrameScene();
    s_Scene->device = std::make_unique<RecordingNullGfxDevice>();
    s_Scene->device->SetRenderer(kGfxRendererNull);
    s_Scene->device->SetRecording(false); // a null device: nothing formatted or logged
    SetGfxDevice(s_Scene->device.get());
    InitializeShadewright();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));

    Shader* shader = KELTO_NEW(Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    Object::AssignRuntimeInstanceID(shader);
    shader->ResetToDefaults();
    shader->SetScript("Shader \"V\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"Vertex\" } } } }");
    Kelto::Material* material = KELTO_NEW(Kelto::Material, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(material);
    material->ResetToDefaults();
    material->SetShader(shader);
    s_Scene->material = material;
    s_Scene->mesh = NewTestTriangleMesh(0.1f);

    Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
    std::string error;
    Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
    camera->SetClearFlags(kClearNothing);
    s_Scene->camera = camera;
    for (int i = 0; i < kDrawables; ++i)
    {
        Matrix4x4f matrix;
        matrix.SetTRS(Vector3f(float(i % 50) * 0.2f - 5, float(i / 50) * 0.2f - 4, 10), Quaternionf(0, 0, 0, 1),
                      Vector3f(1, 1, 1));
        s_Scene->matrices.push_back(matrix);
    }
}

void AddFrameDraws()
{
    for (const Matrix4x4f& matrix : s_Scene->matrices)
        AddMeshIntermediateRenderer(matrix, s_Scene->mesh, PPtr<Kelto::Material>(s_Scene->material), 0, false, false,
                                    0, nullptr);
}

// prepared false: the camera's loop with its prepared draws off; reuse
// false: sorting its entries every frame.
void RunFrames(benchmark::State& state, bool prepared, bool reuse = true)
{
    RenderLoop& loop = GetCameraRenderLoop(*s_Scene->camera);
    loop.usePreparedDraws = prepared;
    loop.reuseEntryOrder = reuse;
    for (auto _ : state)
    {
        // Submitting the frame's draws is part of its cost, as the peer's
        // loop over the matrices is part of its.
        AddFrameDraws();
        GetRenderManager().RenderCameras();
        GetRendererScene().ClearGlobalIntermediateRenderers();
    }
    loop.usePreparedDraws = true;
    loop.reuseEntryOrder = true;
    state.SetItemsProcessed(state.iterations() * kDrawables);
}

void FrameRender(benchmark::State& state)
{
    RunFrames(state, true);
}

void FrameRenderPerObject(benchmark::State& state)
{
    RunFrames(state, false);
}

void FrameRenderBefore(benchmark::State& state)
{
    RunFrames(state, false, false);
}

void DirectDraws(benchmark::State& state)
{
    GfxDevice& device = *s_Scene->device;
    for (auto _ : state)
    {
        const ChannelBindings* channels = s_Scene->material->SetPass(0);
        for (const Matrix4x4f& matrix : s_Scene->matrices)
        {
            device.SetWorldMatrix(matrix);
            DrawMeshSubset(*s_Scene->mesh, *channels, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDrawables);
}
} // namespace

int main(int argc, char** argv)
{
    StartScene();
    benchmark::RegisterBenchmark("Frame/Kelto", FrameRender);
    benchmark::RegisterBenchmark("Frame/DirectDraws", DirectDraws);
    benchmark::RegisterBenchmark("Frame/KeltoPerObject", FrameRenderPerObject);
    benchmark::RegisterBenchmark("Frame/KeltoBefore", FrameRenderBefore);
    BenchmarkReport report("kelto_bench_frame_render", "one frame of 2,000 drawables against direct device draws");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("Frame of 2,000 drawables (cull, queues, vertex-lit loop) / the same draws issued directly",
                         "Frame/Kelto", "Frame/DirectDraws");
    report.AddComparison("Frame of 2,000 drawables, prepared draws on / off (the per-object path frames took before)",
                         "Frame/Kelto", "Frame/KeltoPerObject");
    report.AddComparison("Frame of 2,000 drawables, prepared draws off / the same draws issued directly",
                         "Frame/KeltoPerObject", "Frame/DirectDraws");
    report.AddComparison("Frame of 2,000 drawables, now / before (prepared draws and order reuse off)",
                         "Frame/Kelto", "Frame/KeltoBefore");
    report.AddComparison("Frame of 2,000 drawables, before / the same draws issued directly", "Frame/KeltoBefore",
                         "Frame/DirectDraws");
    report.AddNote("Both on the null device (the recording device with its call log off: no call is formatted), "
                   "every iteration timed whole on both sides. Ours: adding the 2,000 one-frame draw requests, "
                   "then the render manager's screen-camera loop over one camera - culling, render-queue lists, "
                   "the vertex-lit loop's per-object light blocks, sort, pass set-up per batch and one draw per "
                   "object. Peer: the pass applied once, then a world matrix and a draw per object.");
    report.AddNote("The loop sends the frame's draws (one fixed-function pass, no lights) as one prepared list; "
                   "the null device draws it with the generic list (per record a world matrix and the mesh's "
                   "draw). KeltoPerObject: the same frame with the loop's prepared draws off. KeltoBefore: also "
                   "sorting the loop's pass entries every frame (a steady frame otherwise reuses the last order).");
    const int result = report.Run();
    SetGfxDevice(nullptr);
    return result;
}
