// A frame of 2,000 fixed-function draws on the OpenGL ES 2.0 device, made
// through the recording client and replayed by the render worker's thread,
// against the same frame called directly on the device. Two ratios: the
// frame time (the client's frame ends when the worker has performed it) and
// the main thread's time (the client's frame ends when the last command is
// written). Both on the no-op GL table, after the device built its
// fixed-function program on a Mesa context.

#include "Runtime/GraphicsDevice/GLES/Benchmarks/BenchCubes.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/Client/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/Client/ThreadedVBO.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// 2000 draws over 64 meshes are not an even split: 2000 = 31 * 64 + 16, so meshes 0 to 15 are
// drawn 32 times a frame and the others 31 times.
const int kClientBenchDraws = 2000;
const int kClientBenchMeshes = 64;

// What one side draws with: its device, its buffers and state objects.
struct ClientBenchSide
{
    // The client itself on the threaded side, the real device behind it on the direct side. The
    // buffers and handles below come from this device and are given back to it.
    GfxDevice* device = nullptr;
    std::vector<VBO*> vbos;
    const GfxBlendState* blend = nullptr;
    const GfxDepthState* depth = nullptr;
    TextureCombinersHandle combiners = nullptr;
};

// Shared by the three benchmarks and filled once by BuildClientBenchScene. Both sides draw with
// the same matrices and bindings, so the route the calls take is what differs between them.
struct ClientBenchScene
{
    GfxDeviceClient* client = nullptr;
    ClientBenchSide direct, threaded;
    std::vector<Matrix4x4f> worlds;
    ChannelBindings bindings;
};

ClientBenchScene s_ClientBench;
GlesContext* s_ClientBenchContext = nullptr;

// Runs on whichever thread takes the device over, so it reads the context from a global, which has
// to be set before the hook is installed.
void AcquireClientBenchContext()
{
    GlesContext::SetCurrent(s_ClientBenchContext);
}

void ReleaseClientBenchContext()
{
    GlesContext::SetCurrent(nullptr);
}

// Stands in for both context hooks during the measured runs, so that a change of ownership then
// makes no context call.
void KeepClientBenchContext()
{
}

int ClientBenchApiChoice()
{
    return 2;
}

// The frame: fixed function once, then per draw blend, depth, world matrix,
// colour and a mesh-buffer draw.
void DrawClientBenchFrame(ClientBenchSide& side, bool throughClient)
{
    GfxDevice& device = *side.device;
    // The client takes the main-thread form of these two calls and turns them into commands. On
    // the real device the threadable form is called instead, which is what keeps the client's work
    // out of the direct figure.
    if (throughClient)
    {
        // One null entry per shader stage: no program in any stage selects fixed function.
        Shadewright::SubProgram* const none[kShaderTypeCount] = {};
        device.SetShadersMainThread(none, nullptr);
        device.SetTextureCombiners(side.combiners, nullptr);
    }
    else
    {
        // The cast is unchecked. It holds because the direct side is filled with the real OpenGL
        // ES 2.0 device, and it would not hold for the client.
        auto& threadable = static_cast<GfxThreadableDevice&>(device);
        threadable.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
        threadable.SetTextureCombinersThreadable(side.combiners, nullptr, nullptr);
    }
    const ClientBenchScene& scene = s_ClientBench;
    for (int i = 0; i < kClientBenchDraws; ++i)
    {
        // Mesh and colour repeat every 64 draws while the matrix differs per draw. Draw 70 uses
        // mesh 6 and a red of 6 / 64 = 0.09375.
        const int mesh = i % kClientBenchMeshes;
        device.SetBlendState(side.blend, 0.0f);
        device.SetDepthState(side.depth);
        device.SetWorldMatrix(scene.worlds[size_t(i)]);
        device.SetColor(ColorRGBA(float(mesh) / kClientBenchMeshes, 0.5f, 0.25f, 1.0f));
        // A cube with 4 vertices per face has 6 * 4 = 24 vertices, and two triangles per face make
        // 6 * 6 = 36 indices.
        side.vbos[size_t(mesh)]->Draw(scene.bindings, 0, 36, kPrimitiveTriangles, 0, 24);
    }
}

void BM_FrameDirect(benchmark::State& state)
{
    ClientBenchScene& scene = s_ClientBench;
    // Ownership is taken once around the whole loop, so the handover with the worker is not part
    // of the frame time, and the worker leaves the device alone while this thread calls it.
    scene.client->AcquireThreadOwnership();
    for (auto _ : state)
        DrawClientBenchFrame(scene.direct, false);
    scene.client->ReleaseThreadOwnership();
    state.SetItemsProcessed(int64_t(state.iterations()) * kClientBenchDraws);
}

void BM_FrameThroughClient(benchmark::State& state)
{
    ClientBenchScene& scene = s_ClientBench;
    for (auto _ : state)
    {
        DrawClientBenchFrame(scene.threaded, true);
        // Inside the timed loop on purpose: the iteration ends when the worker has replayed the
        // frame, which makes it comparable with the direct one.
        scene.client->FinishRendering();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kClientBenchDraws);
}

void BM_ClientMainThread(benchmark::State& state)
{
    ClientBenchScene& scene = s_ClientBench;
    for (auto _ : state)
    {
        DrawClientBenchFrame(scene.threaded, true);
        // The worker is drained with the clock stopped. Without the drain, frames would pile up in
        // the ring and the writer's waits for room would be counted as main-thread work.
        state.PauseTiming();
        scene.client->FinishRendering();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kClientBenchDraws);
}

BENCHMARK(BM_FrameDirect);
BENCHMARK(BM_FrameThroughClient);
BENCHMARK(BM_ClientMainThread);

// Makes everything through the given device. For the real device the caller must hold thread
// ownership; for the client it must not need to, since the calls are passed on as commands.
void FillClientBenchSide(ClientBenchSide& side, GfxDevice& device)
{
    side.device = &device;
    GfxDepthDesc depth;
    depth.depthFunc = kFuncLEqual;
    side.depth = device.CreateDepthState(depth);
    side.blend = device.CreateBlendState(GfxBlendDesc());
    side.combiners = device.CreateTextureCombiners(0, nullptr, nullptr, true, false);
    const std::vector<uint16_t> indices = BenchCubeIndices();
    for (int i = 0; i < kClientBenchMeshes; ++i)
    {
        const std::vector<BenchCubeVertex> vertices = BenchCubeVertices(i);
        VBO* vbo = MakeBenchCubeVBO(device, vertices, indices);
        side.vbos.push_back(vbo);
    }
}

// Deletes through the device that made the objects, so the ownership rule of FillClientBenchSide
// applies here too.
void ReleaseClientBenchSide(ClientBenchSide& side)
{
    for (VBO* vbo : side.vbos)
        side.device->DeleteVBO(vbo);
    side.vbos.clear();
    side.device->DeleteTextureCombiners(side.combiners);
}

// The client (with its render thread) in front of a 2.0 device on a Mesa
// context; both sides' buffers and one frame of each, so the device's
// program exists.
bool BuildClientBenchScene(std::unique_ptr<GlesContext>& context, std::string& why)
{
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The variable above has to be set before this first use of GL, because Mesa reads it when it
    // picks its driver.
    if (!IsGlesAvailable(&why))
        return false;
    context = GlesContext::Create(2);
    if (!context || !GlesContext::SetCurrent(context.get()))
    {
        why = GetGlesContextError();
        return false;
    }
    // Set before the hooks are installed, since AcquireClientBenchContext reads it as soon as a
    // device changes hands.
    s_ClientBenchContext = context.get();
    InitGraphicsCaps();
    // Starts from the installed services and replaces three entries, so the others keep working.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.getGraphicsApiChoice = &ClientBenchApiChoice;
    services.acquireGraphicsContext = &AcquireClientBenchContext;
    services.releaseGraphicsContext = &ReleaseClientBenchContext;
    SetGfxDeviceServices(services);
    RegisterGfxDeviceGLES20();
    // A ring size of 0 selects the default size, and the threaded flag alone, without the worker
    // option, starts a render thread.
    GfxDevice* device = CreateGfxDeviceClient(kGfxRendererGLES20, kGfxCreateThreaded, 0);
    ClientBenchScene& scene = s_ClientBench;
    // A failed creation gives null and so does the cast, so one check covers both a missing device
    // and one of another type.
    scene.client = dynamic_cast<GfxDeviceClient*>(device);
    if (!scene.client)
    {
        why = "no device client";
        return false;
    }
    SetGfxDevice(scene.client);
    GfxDeviceClient& client = *scene.client;
    RenderSurfaceHandle target =
        client.CreateRenderColorSurface(client.CreateTextureID(), 64, 64, 1, 1, kTexDim2D, 0, 0);
    client.SetRenderTargets(1, &target, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    client.SetViewport(0, 0, 64, 64);
    Matrix4x4f projection, view;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    view.SetTranslate(Vector3f(0, 0, -20));
    client.SetProjectionMatrix(projection);
    client.SetViewMatrix(view);
    scene.bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    scene.bindings.Bind(kShaderChannelColor, kVertexCompColor);
    // Lays the cubes on an 8 by 8 grid, one layer per 64 draws. Draw 100 lands at x = 4 - 4 = 0, y
    // = 12 % 8 - 4 = 0, z = -1. The last layer is at z = -31, which the view moves to -51, inside
    // the far plane of 100.
    for (int i = 0; i < kClientBenchDraws; ++i)
    {
        Matrix4x4f world;
        world.SetTRS(Vector3f(float(i % 8) - 4.0f, float(i / 8 % 8) - 4.0f, -float(i / 64)),
                     Quaternionf(0, 0.38f, 0, 0.92f), Vector3f(0.8f, 0.8f, 0.8f));
        scene.worlds.push_back(world);
    }
    // The threaded side is filled and drawn first and then finished, so the worker has no commands
    // left when this thread takes the device for the direct side.
    FillClientBenchSide(scene.threaded, client);
    DrawClientBenchFrame(scene.threaded, true);
    client.FinishRendering();
    client.AcquireThreadOwnership();
    FillClientBenchSide(scene.direct, *client.GetRealDevice());
    DrawClientBenchFrame(scene.direct, false);
    client.ReleaseThreadOwnership();
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_gfxclient",
                           "a frame through the recording client and its render thread against the device directly");
    if (!report.Initialize(&argc, argv))
        return 1;
    std::unique_ptr<GlesContext> context;
    std::string why;
    if (!BuildClientBenchScene(context, why))
    {
        std::fprintf(stderr, "no GL ES context to build the device on: %s\n", why.c_str());
        return 1;
    }
    // From here on every GL call goes to the no-op table, whichever thread
    // holds the device; the context stays where it is.
    ClientBenchScene& scene = s_ClientBench;
    // The worker must be idle and the device owned here before the GL table is changed, or the
    // worker could be in the middle of a GL call.
    scene.client->FinishRendering();
    scene.client->AcquireThreadOwnership();
    SetGlesMode(GlesMode::NoOp);
    GfxDeviceServices services = GetGfxDeviceServices();
    // Installed while ownership is still held, so the release below and the handovers in the
    // benchmarks find the empty hooks.
    services.acquireGraphicsContext = &KeepClientBenchContext;
    services.releaseGraphicsContext = &KeepClientBenchContext;
    SetGfxDeviceServices(services);
    scene.client->ReleaseThreadOwnership();

    report.AddComparison("frame time of 2000 draws, client and worker vs direct", "BM_FrameThroughClient",
                         "BM_FrameDirect");
    report.AddComparison("main-thread time of 2000 draws, client vs direct", "BM_ClientMainThread",
                         "BM_FrameDirect");
    report.AddNote("Per draw: blend and depth state, world matrix, colour and a mesh-buffer draw of one of 64 cubes; "
                   "per frame the fixed-function program and zero texture stages. The client writes each call into "
                   "its 8 MiB ring and the thread KeltoGfxDeviceWorker replays it on the same OpenGL ES 2.0 device "
                   "the direct side calls; frame time waits for the worker (FinishRendering), main-thread time stops "
                   "at the last command written. GL calls go to the no-op table.");
    // Kept until the end, because the cleanup has to run whether or not the report succeeded.
    const int status = report.Run();

    // Back on Mesa to free the device's objects.
    scene.client->AcquireThreadOwnership();
    SetGlesMode(GlesMode::Real);
    // The empty hooks were installed when ownership was taken just above, so the context is made
    // current here by hand before any object is freed.
    GlesContext::SetCurrent(context.get());
    services.acquireGraphicsContext = &AcquireClientBenchContext;
    services.releaseGraphicsContext = &ReleaseClientBenchContext;
    SetGfxDeviceServices(services);
    // The direct side's objects are freed while this thread owns the device. The threaded side's
    // go through the client after the release, as they were made.
    ReleaseClientBenchSide(scene.direct);
    scene.client->ReleaseThreadOwnership();
    ReleaseClientBenchSide(scene.threaded);
    // The current device is cleared before the client is deleted, so the global does not point at
    // a destroyed object.
    SetGfxDevice(nullptr);
    KELTO_DELETE(scene.client, kMemGfxDevice);
    // The context is destroyed when the unique_ptr leaves scope, after the client and its device
    // are gone, so it is let go of first.
    GlesContext::SetCurrent(nullptr);
    return status;
}
