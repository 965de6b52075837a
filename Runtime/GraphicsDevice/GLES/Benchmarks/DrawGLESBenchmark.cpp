// The CPU cost of one draw on a GL ES device (KELTO_BENCH_GLES_API 2: the
// OpenGL ES 2.0 device, 3: the 3.0 device, one program each): program and state
// set, draw preparation (BeforeDrawCall) and a mesh-buffer draw, against a
// hand-written GL loop making the minimal calls for the same draws (bind the
// mesh's buffers, point the two attributes at them, send the MVP matrix it
// computes, draw). Both run on the no-op GL table, so only the CPU side is
// timed; the device's program and the peer's are built on a Mesa context
// first, so the device sends the uniforms a real program has. The same two
// frames also run on Mesa llvmpipe itself (each frame finished with glFinish
// on both sides), where the driver's own work is part of every draw. Also
// counts the GL calls per draw of each side in steady state. The prepared
// row draws the same frame as one list of per-object records.

#include "Runtime/GraphicsDevice/GLES/Benchmarks/BenchCubes.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef KELTO_BENCH_GLES_API
#define KELTO_BENCH_GLES_API 2
#endif

namespace
{
const int kObjects = 64;
constexpr int kApi = KELTO_BENCH_GLES_API;

struct Scene
{
    GfxThreadableDevice* device = nullptr;
    std::vector<VBO*> vbos;
    std::vector<Matrix4x4f> worlds;
    Matrix4x4f viewProjection;
    const GfxBlendState* blend = nullptr;
    const GfxDepthState* depth = nullptr;
    TextureCombinersHandle combiners = nullptr;
    ChannelBindings bindings;
    // The peer's own objects: a program, its MVP location, a vertex and an
    // index buffer per mesh.
    // The renderer's per-object records of the prepared path: one state
    // block for every object, each its own mesh and world matrix.
    std::vector<GfxPreparedDraw> prepared;
    GLuint program = 0;
    GLint mvpLocation = -1;
    std::vector<GLuint> vertexBuffers, indexBuffers;
};

Scene s_Scene;

// Our side: what the renderer does per object of a fixed-function pass.
void DrawFrameThroughDevice()
{
    Scene& scene = s_Scene;
    GfxThreadableDevice& device = *scene.device;
    for (int i = 0; i < kObjects; ++i)
    {
        device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
        device.SetTextureCombinersThreadable(scene.combiners, nullptr, nullptr);
        device.SetBlendState(scene.blend, 0.0f);
        device.SetDepthState(scene.depth);
        device.SetWorldMatrix(scene.worlds[size_t(i)]);
        scene.vbos[size_t(i)]->Draw(scene.bindings, 0, 36, kPrimitiveTriangles, 0, 24);
    }
}

// Our side through the prepared path: the records made once, handed back
// every frame in one list.
void DrawFramePrepared()
{
    Scene& scene = s_Scene;
    scene.device->DrawPrepared(scene.prepared.data(), scene.prepared.size());
}

// The peer: the same draws with the minimal GL calls.
void DrawFrameByHand()
{
    Scene& scene = s_Scene;
    GlesFunctions& gl = Gl();
    for (int i = 0; i < kObjects; ++i)
    {
        const Matrix4x4f mvp = scene.viewProjection * scene.worlds[size_t(i)];
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indexBuffers[size_t(i)]);
        gl.glBindBuffer(GL_ARRAY_BUFFER, scene.vertexBuffers[size_t(i)]);
        gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BenchCubeVertex), nullptr);
        gl.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BenchCubeVertex),
                                 reinterpret_cast<const void*>(offsetof(BenchCubeVertex, colour)));
        gl.glUniformMatrix4fv(scene.mvpLocation, 1, GL_FALSE, mvp.GetPtr());
        gl.glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
}

// Each side makes its own GL state current before timing: on Mesa the
// other side's program and arrays are still bound, and the device learns of
// that through InvalidateState, as after any GL code outside it.
void EnterDeviceSide(GlesMode mode)
{
    SetGlesMode(mode);
    s_Scene.device->InvalidateState();
    DrawFrameThroughDevice();
}

void EnterPeerSide(GlesMode mode)
{
    SetGlesMode(mode);
    GlesFunctions& gl = Gl();
    if (gl.glBindVertexArray)
        gl.glBindVertexArray(0);
    gl.glUseProgram(s_Scene.program);
    gl.glEnableVertexAttribArray(0);
    gl.glEnableVertexAttribArray(1);
}

void BM_DrawThroughDevice(benchmark::State& state)
{
    EnterDeviceSide(GlesMode::NoOp);
    for (auto _ : state)
        DrawFrameThroughDevice();
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

void BM_DrawPreparedThroughDevice(benchmark::State& state)
{
    EnterDeviceSide(GlesMode::NoOp);
    for (auto _ : state)
        DrawFramePrepared();
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

void BM_DrawByHand(benchmark::State& state)
{
    EnterPeerSide(GlesMode::NoOp);
    for (auto _ : state)
        DrawFrameByHand();
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

void BM_MesaDrawThroughDevice(benchmark::State& state)
{
    EnterDeviceSide(GlesMode::Real);
    for (auto _ : state)
    {
        DrawFrameThroughDevice();
        Gl().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    SetGlesMode(GlesMode::NoOp);
}

void BM_MesaDrawByHand(benchmark::State& state)
{
    EnterPeerSide(GlesMode::Real);
    for (auto _ : state)
    {
        DrawFrameByHand();
        Gl().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    SetGlesMode(GlesMode::NoOp);
}

BENCHMARK(BM_DrawThroughDevice);
BENCHMARK(BM_DrawPreparedThroughDevice);
BENCHMARK(BM_DrawByHand);
BENCHMARK(BM_MesaDrawThroughDevice);
BENCHMARK(BM_MesaDrawByHand);

double CallsPerDraw(void (*frame)())
{
    ClearGlesCalls();
    StartGlesRecording();
    frame();
    const size_t calls = GetGlesCalls().size();
    StopGlesRecording();
    ClearGlesCalls();
    return double(calls) / kObjects;
}

GLuint LinkPeerProgram()
{
    GlesFunctions& gl = Gl();
    const char* vertexText = "attribute vec4 p; attribute vec4 c; uniform mat4 mvp; varying vec4 v;\n"
                             "void main() { v = c; gl_Position = mvp * p; }\n";
    const char* fragmentText = "precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }\n";
    const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = gl.glCreateShader(GL_FRAGMENT_SHADER);
    gl.glShaderSource(vertex, 1, &vertexText, nullptr);
    gl.glShaderSource(fragment, 1, &fragmentText, nullptr);
    gl.glCompileShader(vertex);
    gl.glCompileShader(fragment);
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragment);
    gl.glBindAttribLocation(program, 0, "p");
    gl.glBindAttribLocation(program, 1, "c");
    gl.glLinkProgram(program);
    return program;
}

// Everything both sides draw with, made on the Mesa context; false without
// one (the note says so and the run stays on the no-op table alone).
bool BuildScene(std::unique_ptr<GlesContext>& context, std::string& why)
{
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (!IsGlesAvailable(&why))
        return false;
    context = GlesContext::Create(kApi);
    if (!context || !GlesContext::SetCurrent(context.get()))
    {
        why = GetGlesContextError();
        return false;
    }
    InitGraphicsCaps();
    Scene& scene = s_Scene;
    scene.device = static_cast<GfxThreadableDevice*>(kApi == 2 ? CreateGfxDeviceGLES20() : CreateGfxDeviceGLES30());
    if (!scene.device)
    {
        why = "no device";
        return false;
    }
    GfxThreadableDevice& device = *scene.device;
    RenderSurfaceHandle target =
        device.CreateRenderColorSurface(device.CreateTextureID(), 64, 64, 1, 1, kTexDim2D, 0, 0);
    device.SetRenderTargets(1, &target, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, 64, 64);

    Matrix4x4f projection, view;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    view.SetTranslate(Vector3f(0, 0, -20));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    scene.viewProjection = projection * view;
    GfxDepthDesc depth;
    depth.depthFunc = kFuncLEqual;
    scene.depth = device.CreateDepthState(depth);
    scene.blend = device.CreateBlendState(GfxBlendDesc());
    scene.combiners = device.CreateTextureCombiners(0, nullptr, nullptr, true, false);
    scene.bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    scene.bindings.Bind(kShaderChannelColor, kVertexCompColor);

    const std::vector<uint16_t> indices = BenchCubeIndices();
    GlesFunctions& gl = Gl();
    for (int i = 0; i < kObjects; ++i)
    {
        const std::vector<BenchCubeVertex> vertices = BenchCubeVertices(i);
        VBO* vbo = MakeBenchCubeVBO(device, vertices, indices);
        scene.vbos.push_back(vbo);
        Matrix4x4f world;
        world.SetTRS(Vector3f(float(i % 8) - 4.0f, float(i / 8) - 4.0f, 0), Quaternionf(0, 0.38f, 0, 0.92f),
                     Vector3f(0.8f, 0.8f, 0.8f));
        scene.worlds.push_back(world);

        GLuint buffers[2];
        gl.glGenBuffers(2, buffers);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BenchCubeVertex)), vertices.data(),
                        GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        scene.vertexBuffers.push_back(buffers[0]);
        scene.indexBuffers.push_back(buffers[1]);
    }
    GfxDrawStateDesc desc;
    desc.blend = scene.blend;
    desc.depth = scene.depth;
    desc.combiners = scene.combiners;
    desc.channels = scene.bindings;
    const GfxDrawStateBlock* block = device.CreateDrawStateBlock(desc);
    if (!block)
    {
        why = "no draw state block";
        return false;
    }
    for (int i = 0; i < kObjects; ++i)
    {
        GfxPreparedDraw draw;
        draw.state = block;
        draw.vbo = scene.vbos[size_t(i)];
        draw.world = &scene.worlds[size_t(i)];
        draw.indexCount = 36;
        draw.vertexCount = 24;
        scene.prepared.push_back(draw);
    }
    // One frame on Mesa each way: the device makes and links its
    // fixed-function program and learns its uniforms.
    DrawFrameThroughDevice();
    DrawFramePrepared();
    scene.program = LinkPeerProgram();
    scene.mvpLocation = gl.glGetUniformLocation(scene.program, "mvp");
    return scene.mvpLocation >= 0;
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport report(kApi == 2 ? "kelto_bench_gles20" : "kelto_bench_gles30",
                           kApi == 2 ? "per-draw CPU path of the GLES 2.0 device against a raw GL loop"
                                     : "per-draw CPU path of the GLES 3.0 device against a raw GL loop");
    if (!report.Initialize(&argc, argv))
        return 1;
    std::unique_ptr<GlesContext> context;
    std::string why;
    if (!BuildScene(context, why))
    {
        std::fprintf(stderr, "no GL ES context to build the programs on: %s\n", why.c_str());
        return 1;
    }
    // From here on every GL call goes to the no-op table; the peer's
    // program and attribute arrays are made current once, as its loop
    // assumes.
    SetGlesMode(GlesMode::NoOp);
    EnterDeviceSide(GlesMode::NoOp); // steady state: every cache warm
    const double oursCalls = CallsPerDraw(&DrawFrameThroughDevice);
    EnterDeviceSide(GlesMode::NoOp);
    DrawFramePrepared();
    const double preparedCalls = CallsPerDraw(&DrawFramePrepared);
    EnterPeerSide(GlesMode::NoOp);
    const double peerCalls = CallsPerDraw(&DrawFrameByHand);

    report.AddComparison("one frame of 64 fixed-function draws vs raw GL", "BM_DrawThroughDevice", "BM_DrawByHand",
                         2.0);
    report.AddComparison("the same frame as one prepared list vs raw GL", "BM_DrawPreparedThroughDevice",
                         "BM_DrawByHand", 2.0);
    report.AddComparison("the same frame on Mesa llvmpipe vs raw GL", "BM_MesaDrawThroughDevice",
                         "BM_MesaDrawByHand", 1.2);
    char line[160];
    std::snprintf(line, sizeof(line),
                  "GL calls per draw in steady state: device %.2f, prepared list %.2f, raw loop %.2f.", oursCalls,
                  preparedCalls, peerCalls);
    report.AddNote(line);
    report.AddNote("Per draw the device sets no program, zero texture stages, blend, depth, the world matrix, then "
                   "draws a mesh buffer (buffers, attributes, fixed-function key and cached program, built-in "
                   "values, MVP: a uniform on the 2.0 device, the uniform block's buffer on the 3.0 device); the raw "
                   "loop binds the two buffers, points two attributes, sends the MVP it computes and draws. Both on "
                   "the no-op GL table (the programs were linked on Mesa llvmpipe first), then both on Mesa "
                   "llvmpipe into a 64 x 64 target with glFinish after each frame of 64 draws. The prepared list "
                   "is the renderer's 64 records (one state block, each object's mesh and world matrix) handed "
                   "to DrawPrepared in one call: the first record sets the block and prepares the program, the "
                   "others move the world matrix and draw their mesh.");
    const int status = report.Run();
    // The device's objects belong to the Mesa context; delete them there.
    SetGlesMode(GlesMode::Real);
    for (VBO* vbo : s_Scene.vbos)
        s_Scene.device->DeleteVBO(vbo);
    s_Scene.device->DeleteTextureCombiners(s_Scene.combiners);
    KELTO_DELETE(s_Scene.device, kMemGfxDevice);
    GlesContext::SetCurrent(nullptr);
    return status;
}
