// The forward loop's CPU work for 2,000 objects lit by 8 lights (one
// directional main light, seven point lights of which the quality level's
// four become additive pixel lights, the rest vertex lights and SH), beside a
// loop issuing the same draws and light values directly; and for 2,000
// unlit objects under one fixed-function pass (one run of prepared draws)
// beside the pass applied once and a world matrix and draw per object. Each
// loop also with its prepared draws off (every draw per object), the path
// frames took before. All on the null device (no call formatted or logged);
// ratios read ours / peer.
#include "Runtime/Rendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingServices.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// This is also the item count of one iteration, so the reported rates are objects per second. With
// the 50 columns of ForwardObjectMatrix it makes a grid of 40 rows.
constexpr int kForwardObjects = 2000;
// Light 0 is the directional one. ForwardDirect reads up to lights[5], so at least six are needed.
constexpr int kForwardLights = 8;
// This count is used twice: the pixel-light service returns it to the loop, and ForwardDirect
// issues this many additive draws. Both sides must keep sharing it for the ratio to compare equal
// work.
constexpr int kForwardPixelLights = 4;

// The scene is built once, before any benchmark runs, and is then shared by all of them. The loops
// hold the addresses of the two CullResults, and the visible nodes point at renderers owned by the
// two IntermediateRenderers, so the struct must not be moved or copied once it is filled.
struct ForwardScene
{
    std::unique_ptr<RecordingNullGfxDevice> device;
    Mesh* mesh = nullptr;
    Kelto::Material* material = nullptr;
    Camera* camera = nullptr;
    IntermediateRenderers objects;
    CullResults results;
    RenderLoop* loop = nullptr;
    // These are in the same order as the active lights of results, so an index means the same
    // light in both lists.
    std::vector<Light*> lights;
    // The unlit scene: its own material, objects and loop, the same camera.
    Kelto::Material* unlitMaterial = nullptr;
    // The unlit objects need a list of their own, because AddForwardObjects looks up scene nodes
    // from index 0 and would find the lit objects in a shared one.
    IntermediateRenderers unlitObjects;
    // No active light is ever added here, and every entry of its light offsets is 0.
    CullResults unlitResults;
    RenderLoop* unlitLoop = nullptr;
};

ForwardScene* s_Forward = nullptr;

// Builds a registered shader from source text and a material that uses it. Defaults are set first
// on both objects, so the script and the shader assignment are the last values written.
Kelto::Material* NewForwardMaterial(const char* script)
{
    Shader* shader = KELTO_NEW(Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    Object::AssignRuntimeInstanceID(shader);
    shader->ResetToDefaults();
    shader->SetScript(script);
    Kelto::Material* material = KELTO_NEW(Kelto::Material, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(material);
    material->ResetToDefaults();
    material->SetShader(shader);
    return material;
}

Matrix4x4f ForwardObjectMatrix(int i)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(float(i % 50) * 0.2f - 5, float(i / 50) * 0.2f - 4, 10), Quaternionf(0, 0, 0, 1),
                  Vector3f(1, 1, 1));
    return matrix;
}

// Makes a loop that can be run again and again over a fixed set of culling results. The camera
// must exist and results must already be filled; the loop keeps a pointer to results, which
// therefore has to outlive it.
RenderLoop* MakeForwardLoop(CullResults& results)
{
    RenderLoop* loop = CreateRenderLoop(*s_Forward->camera);
    loop->cullResults = &results;
    loop->worldToCamera = s_Forward->camera->GetWorldToCameraMatrix();
    loop->queueFirst = 0;
    loop->queueEnd = 2501;
    loop->skipRenderables = true;
    // The lists are built here once, outside the timed loops, so the benchmarks measure neither
    // culling nor list building.
    BuildRenderObjectLists(*loop, results);
    return loop;
}

// The 2,000 objects of material, each seeing the first lights of the results.
void AddForwardObjects(Kelto::Material* material, IntermediateRenderers& objects, CullResults& results, int lights)
{
    // Stands in for culling by filling the nodes and light lists by hand. Objects must start
    // empty, since node i is taken to be the one just added.
    for (int i = 0; i < kForwardObjects; ++i)
    {
        AddMeshIntermediateRenderer(ForwardObjectMatrix(i), s_Forward->mesh, PPtr<Kelto::Material>(material), 0,
                                    false, false, 0, &objects);
        BaseRenderer& renderer = *objects.GetSceneNodes()[i].renderer;
        // The transform info has to be brought up to date before it is stored in the node below,
        // which is where the direct loops read the world matrix.
        renderer.UpdateTransformInfo();
        VisibleNode node;
        node.renderer = &renderer;
        node.transformInfo = renderer.m_TransformInfo;
        results.nodes.push_back(node);
        // Each node records where its lights start, and the next entry marks where they end. With
        // 8 lights, node 3 starts at 24 and ends at 32; with 0 lights, every offset is 0.
        results.lightOffsets.push_back(int32_t(results.lightIndices.size()));
        for (int l = 0; l < lights; ++l)
            results.lightIndices.push_back(l);
    }
    // The closing entry gives the last node an end as well: 2,001 offsets for 2,000 nodes, the
    // last being 16,000 in the lit scene.
    results.lightOffsets.push_back(int32_t(results.lightIndices.size()));
}

// Reuses the camera and mesh of the lit scene, so it must run after both are set.
void StartUnlitScene()
{
    s_Forward->unlitMaterial = NewForwardMaterial("Shader \"U\" { SubShader { Pass { } } }");
    AddForwardObjects(s_Forward->unlitMaterial, s_Forward->unlitObjects, s_Forward->unlitResults, 0);
    s_Forward->unlitLoop = MakeForwardLoop(s_Forward->unlitResults);
}

// The order matters: the engine and the services come first, then the device is made current
// before the shader runtime starts and any material is created. The objects are added once the
// mesh and lights exist, and the loop is made from the filled results.
void StartForwardScene()
{
    InitGraphicsCaps();
    InstallTextureShaderServices();
    InstallShaderAssetServices();
    StartRenderingEngine([] {
        RegisterTextureClasses();
        RegisterShaderClasses();
    });
    // The whole service table is read, one entry replaced and the table set again, which keeps the
    // other services as they were.
    RenderingServices services = GetRenderingServices();
    services.getPixelLightCount = [] { return kForwardPixelLights; };
    SetRenderingServices(services);
    s_Forward = new ForwardScene();
    s_Forward->device = std::make_unique<RecordingNullGfxDevice>();
    s_Forward->device->SetRenderer(kGfxRendererNull);
    s_Forward->device->SetRecording(false); // a null device: nothing formatted or logged
    // The scene keeps ownership of the device; main clears this pointer before it returns.
    SetGfxDevice(s_Forward->device.get());
    InitializeShadewright();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));

    // The pass order is relied on by ForwardDirect, which applies the base pass as 0 and the
    // additive pass as 1.
    Kelto::Material* material =
        NewForwardMaterial("Shader \"F\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } } "
                           "Pass { Tags { \"LIGHTMODE\" = \"ForwardAdd\" } } } }");
    s_Forward->material = material;
    Mesh* mesh = NewTestTriangleMesh(0.1f);
    s_Forward->mesh = mesh;

    std::string error;
    Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
    s_Forward->camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
    s_Forward->camera->SetClearFlags(kClearNothing);
    CullResults& results = s_Forward->results;
    for (int i = 0; i < kForwardLights; ++i)
    {
        Kelto::GameObject* lightObject = Kelto::CreateGameObjectWithName("light");
        Light& light = *static_cast<Light*>(Kelto::AddComponent(*lightObject, Light::kClassID, &error));
        light.SetType(i == 0 ? kLightDirectional : kLightPoint);
        light.SetRange(20);
        // The lights stand in a row at x = i - 4. The longest distance from a point light to an
        // object is about 9.6 (light 7 at (3, 1, 8) to object 0), well inside the range of 20, so
        // listing every light for every object matches their reach.
        lightObject->GetTransform()->SetPosition(Vector3f(float(i) - 4, 1, 8));
        s_Forward->lights.push_back(&light);
        // Entries are filled by hand as culling would leave them for a light that reaches
        // everything: all layers in the mask and the full screen rectangle.
        ActiveLight active;
        active.light = &light;
        active.lightType = light.GetType();
        active.cullingMask = 0xFFFFFFFFu;
        active.isVisibleInPrepass = true;
        active.screenRect = Rectf(0, 0, 1, 1);
        results.activeLights.lights.push_back(active);
    }
    results.activeLights.hasMainLight = true;
    AddForwardObjects(material, s_Forward->objects, results, kForwardLights);
    s_Forward->loop = MakeForwardLoop(results);
    StartUnlitScene();
}

// prepared false: the loop with its prepared draws off, every draw per
// object; reuse false: every frame sorts its entries afresh. Both off: the
// loop as frames ran it before either.
void RunForwardLoop(benchmark::State& state, RenderLoop& loop, const ActiveLights& lights, bool prepared,
                    bool reuse = true)
{
    // Both switches are set outside the timed loop. They are put back to true afterwards because
    // several benchmarks share the same loop object.
    loop.usePreparedDraws = prepared;
    loop.reuseEntryOrder = reuse;
    for (auto _ : state)
        DoForwardShaderRenderLoop(loop, loop.opaqueObjects, true, false, nullptr, lights, false, false);
    loop.usePreparedDraws = true;
    loop.reuseEntryOrder = true;
    // Items are objects, not draws: 10 iterations count as 20,000 items, although a lit object
    // takes five draws.
    state.SetItemsProcessed(state.iterations() * kForwardObjects);
}

void ForwardLoop(benchmark::State& state)
{
    RunForwardLoop(state, *s_Forward->loop, s_Forward->results.activeLights, true);
}

// Order reuse stays on by default, so the difference from ForwardLoop is the prepared draws alone.
void ForwardLoopPerObject(benchmark::State& state)
{
    RunForwardLoop(state, *s_Forward->loop, s_Forward->results.activeLights, false);
}

void ForwardLoopBefore(benchmark::State& state)
{
    RunForwardLoop(state, *s_Forward->loop, s_Forward->results.activeLights, false, false);
}

void UnlitLoopBefore(benchmark::State& state)
{
    RunForwardLoop(state, *s_Forward->unlitLoop, s_Forward->unlitResults.activeLights, false, false);
}

void UnlitLoop(benchmark::State& state)
{
    RunForwardLoop(state, *s_Forward->unlitLoop, s_Forward->unlitResults.activeLights, true);
}

void UnlitLoopPerObject(benchmark::State& state)
{
    RunForwardLoop(state, *s_Forward->unlitLoop, s_Forward->unlitResults.activeLights, false);
}

// The pass applied once, then a world matrix and a draw per object.
void UnlitDirect(benchmark::State& state)
{
    GfxDevice& device = *s_Forward->device;
    for (auto _ : state)
    {
        // Applied once per iteration, inside the timed part, and its channel bindings serve all
        // 2,000 draws.
        const ChannelBindings* channels = s_Forward->unlitMaterial->SetPass(0);
        for (const VisibleNode& node : s_Forward->unlitResults.nodes)
        {
            device.SetWorldMatrix(node.transformInfo.worldMatrix);
            DrawMeshSubset(*s_Forward->mesh, *channels, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kForwardObjects);
}

// Per object: the base pass with the main light, four vertex lights and SH
// written, one draw; then one additive draw per pixel light with its values.
void ForwardDirect(benchmark::State& state)
{
    GfxDevice& device = *s_Forward->device;
    Kelto::Material& material = *s_Forward->material;
    const std::vector<Light*>& lights = s_Forward->lights;
    for (auto _ : state)
    {
        // Points straight into the device's built-in vectors, so the light values below are plain
        // memory writes.
        Vector4f* v = device.GetBuiltinParamValues().vectors;
        for (const VisibleNode& node : s_Forward->results.nodes)
        {
            device.SetWorldMatrix(Matrix4x4f::Identity());
            // Seven consecutive vectors hold the SH terms. Constants are written, so this side
            // pays for storing them but not for computing them.
            for (int i = 0; i < 7; ++i)
                v[kShaderVecSHAr + i] = Vector4f(0.1f, 0.1f, 0.1f, 0.1f);
            for (int j = 0; j < 4; ++j)
                v[kShaderVecLightColor0 + j] = Vector4f(lights[5]->GetColor().r, 1, 1, 1);
            // The direction is negated to point towards the light, and w = 0 marks it as a
            // direction; the point lights below use a position with w = 1.
            v[kShaderVecWorldSpaceLightPos0] = Vector4f(-lights[0]->GetDirection(), 0);
            v[kShaderVecMainLightColor] = Vector4f(1, 1, 1, 1);
            const ChannelBindings* base = material.SetPass(0);
            SetObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            DrawMeshSubset(*s_Forward->mesh, *base, 0);
            // Starts at 1 to skip the main light and ends at 4, giving five draws per object and
            // 10,000 per iteration.
            for (int l = 1; l <= kForwardPixelLights; ++l)
            {
                // Overwrites the slots the main light used, so the base draw must come first; the
                // next object writes the main light again. The pass is applied again for each
                // light after its values are in place.
                v[kShaderVecWorldSpaceLightPos0] = Vector4f(lights[size_t(l)]->GetWorldPosition(), 1);
                v[kShaderVecMainLightColor] = Vector4f(1, 1, 1, 1);
                const ChannelBindings* add = material.SetPass(1);
                SetObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
                DrawMeshSubset(*s_Forward->mesh, *add, 0);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kForwardObjects);
}
} // namespace

// The scene must be ready before the report runs, as every benchmark reads it through s_Forward.
// The comparisons find their rows by the registered names, so a renamed benchmark must be renamed
// there too.
int main(int argc, char** argv)
{
    StartForwardScene();
    benchmark::RegisterBenchmark("Forward/Kelto", ForwardLoop);
    benchmark::RegisterBenchmark("Forward/Direct", ForwardDirect);
    benchmark::RegisterBenchmark("Forward/KeltoPerObject", ForwardLoopPerObject);
    benchmark::RegisterBenchmark("Unlit/Kelto", UnlitLoop);
    benchmark::RegisterBenchmark("Unlit/KeltoPerObject", UnlitLoopPerObject);
    benchmark::RegisterBenchmark("Unlit/Direct", UnlitDirect);
    benchmark::RegisterBenchmark("Forward/KeltoBefore", ForwardLoopBefore);
    benchmark::RegisterBenchmark("Unlit/KeltoBefore", UnlitLoopBefore);
    BenchmarkReport report("kelto_bench_forward_loop",
                           "the forward loop over 2,000 objects and 8 lights against direct draws");
    if (!report.Initialize(&argc, argv))
        return 1;
    // The first name is ours and the second the peer, so a ratio above 1 means ours took longer.
    report.AddComparison("Forward loop, 2,000 objects x 8 lights / the same draws and light values issued directly",
                         "Forward/Kelto", "Forward/Direct");
    report.AddComparison("Forward loop, prepared draws on / off (the per-object path frames took before)",
                         "Forward/Kelto", "Forward/KeltoPerObject");
    report.AddComparison("Forward loop, 2,000 unlit objects under one fixed-function pass / the pass applied once "
                         "and a world matrix and draw per object",
                         "Unlit/Kelto", "Unlit/Direct");
    report.AddComparison("Forward loop, 2,000 unlit objects, prepared draws on / off", "Unlit/Kelto",
                         "Unlit/KeltoPerObject");
    report.AddComparison("Forward loop, 2,000 unlit objects, prepared draws off / direct draws",
                         "Unlit/KeltoPerObject", "Unlit/Direct");
    report.AddComparison("Forward loop, 2,000 objects x 8 lights, now / before (prepared draws and order reuse off)",
                         "Forward/Kelto", "Forward/KeltoBefore");
    report.AddComparison("Forward loop, 2,000 unlit objects, now / before", "Unlit/Kelto", "Unlit/KeltoBefore");
    report.AddComparison("Forward loop, 2,000 unlit objects, before / direct draws", "Unlit/KeltoBefore",
                         "Unlit/Direct");
    // The notes spell out the draw and object counts as text, so they need editing when the
    // constants at the top change.
    report.AddNote("Both on the null device (the recording device with its call log off: no call is formatted), "
                   "every iteration timed whole on both sides. Ours: the "
                   "forward loop's per-object light blocks (importance sort, SH), pass entries and their sort, "
                   "state comparison, base-pass light set-up and one base draw plus four additive draws per "
                   "object. Peer: the same five draws per object with the light values written directly.");
    report.AddNote("Prepared draws: a run of plain draws under one fixed-function pass goes to the device as one "
                   "DrawPrepared list (the null device has the generic list: per record a world matrix and the "
                   "mesh's draw). Lit objects here break the run at every object (each has a base and additive "
                   "passes), so each list holds one record; the unlit objects make one list of 2,000. "
                   "KeltoPerObject: the same loop with its prepared draws off. KeltoBefore: also sorting its "
                   "pass entries every frame (a steady frame otherwise reuses the last frame's order).");
    // The result is kept so that the device can be detached before main returns it.
    const int result = report.Run();
    SetGfxDevice(nullptr);
    return result;
}
