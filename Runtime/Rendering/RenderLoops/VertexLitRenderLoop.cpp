/*
 * Draws a list of objects in three stages: gather, sort and draw. Gathering picks a subshader and
 * lights for each object with a usable shader and packs one 64-bit entry per accepted pass, object
 * index in the low 32 bits and pass above it. Sorting moves only these entries, so the indexes
 * stay valid. Drawing walks them and sets up a pass when the draw state changes or a higher queue
 * begins; other draws join the current run. The gathered lights must not grow once drawing starts,
 * because draw states point into them.
 */
#include "Runtime/Rendering/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop_Local.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/ForwardLightsBlock.h"
#include "Runtime/Rendering/LightShaderSetup.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Renderable.h"

#include "Runtime/Renderers/BatchCollector.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kVertexLitPathBit = 0;
constexpr int kVertexLitLightmapPathBit = 1;

// Gathered values of one object, held at the same index as the object itself. Skipped objects keep
// subShader -1 and get no entry, so the draw stage never reads them.
struct VertexLitObject
{
    float inverseScale;
    float lodFade;
    int32_t lightOffset; // into the light entries
    int32_t lightCount;
    int32_t subShader;
    bool lightmapped;
};

// What decides whether two consecutive draws may share one pass set-up.
struct VertexLitDrawState
{
    int rendererKind = -1;
    int transformType = 0;
    float inverseScale = 0;
    float lodFade = 0;
    const Kelto::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int pass = -1;
    const VertexLightEntry* lights = nullptr;
    // A count of -1 can't match a gathered count, so the first entry always starts a new pass.
    int lightCount = -1;
    int lightmapIndex = -1;
    Vector4f lightmapST = Vector4f(0, 0, 0, 0);
    uint32_t propertyBlockHash = 0;
};

bool VertexLitPassStatesEqual(const VertexLitDrawState& a, const VertexLitDrawState& b)
{
    if (a.rendererKind != b.rendererKind || a.transformType != b.transformType || a.material != b.material ||
        a.shader != b.shader)
        return false;
    // Equal counts are settled before the loop, so the index stays inside both light lists. The
    // same lights in another order count as different.
    if (!a.lights != !b.lights || a.lightCount != b.lightCount)
        return false;
    for (int i = 0; i < a.lightCount; ++i)
    {
        if (a.lights[i].light != b.lights[i].light)
            return false;
    }
    // Scale and fade need only be close to those of the run's first draw. With a run begun at fade
    // 0.50, a draw at 0.55 joins (0.05 is under 0.0625), while one at 0.60 starts a new run
    // although it is just 0.05 from its neighbour.
    return a.subShader == b.subShader && a.pass == b.pass && std::fabs(a.inverseScale - b.inverseScale) < 0.000001f &&
           std::fabs(a.lodFade - b.lodFade) < 0.0625f && a.lightmapIndex == b.lightmapIndex &&
           a.lightmapST == b.lightmapST && a.propertyBlockHash == b.propertyBlockHash;
}

// Orders entries by layer, sorting order and queue before anything else. Transparent lists then go
// by distance, which blending depends on, while opaque lists group by state first and use distance
// only among draws that match. It keeps a reference to the objects, so they must outlive the sort.
class VertexLitSorter
{
public:
    VertexLitSorter(const std::vector<RenderObjectData>& objects, bool opaque) : m_Objects(objects), m_Opaque(opaque) {}

    bool operator()(uint64_t a, uint64_t b) const
    {
        const RenderObjectData& x = m_Objects[uint32_t(a)];
        const RenderObjectData& y = m_Objects[uint32_t(b)];
        if (x.sortingLayer != y.sortingLayer)
            return x.sortingLayer < y.sortingLayer;
        if (x.sortingOrder != y.sortingOrder)
            return x.sortingOrder < y.sortingOrder;
        if (x.queueIndex != y.queueIndex)
            return x.queueIndex < y.queueIndex;
        if (!m_Opaque)
        {
            if (x.distance != y.distance)
                return x.distance < y.distance;
            if (x.distanceSortOrder != y.distanceSortOrder)
                return x.distanceSortOrder < y.distanceSortOrder;
        }
        // First passes go ahead of later ones. In an opaque list this puts the first passes of a
        // queue before its second passes, within one layer and order; in a transparent list it
        // decides only between equal distances.
        const bool firstA = (a & kVertexLitFirstPassBit) != 0, firstB = (b & kVertexLitFirstPassBit) != 0;
        if (firstA != firstB)
            return firstA;
        if (x.lightmapIndex != y.lightmapIndex)
            return x.lightmapIndex < y.lightmapIndex;
        if (x.staticBatchIndex != y.staticBatchIndex)
            return x.staticBatchIndex < y.staticBatchIndex;
        if (x.staticBatchIndex == 0 && x.sourceMaterialIndex != y.sourceMaterialIndex)
            return x.sourceMaterialIndex < y.sourceMaterialIndex;
        const int32_t materialA = x.material->GetInstanceID(), materialB = y.material->GetInstanceID();
        if (materialA != materialB)
            return materialA < materialB;
        const uint32_t passA = uint32_t(a >> 32) & 0xff, passB = uint32_t(b >> 32) & 0xff;
        if (passA != passB)
            return passA < passB;
        if (m_Opaque)
        {
            // Runs the other way from the transparent case: of distances 2 and 7, 7 comes first
            // here and 2 comes first there.
            if (x.distance != y.distance)
                return x.distance > y.distance;
            if (x.distanceSortOrder != y.distanceSortOrder)
                return x.distanceSortOrder > y.distanceSortOrder;
        }
        // The object index as last key gives distinct entries a strict order, because two entries
        // of one object already differ in pass.
        return uint32_t(a) < uint32_t(b);
    }

private:
    const std::vector<RenderObjectData>& m_Objects;
    bool m_Opaque;
};
} // namespace

bool ShouldUseVertexLitPass(int availableOptions, uint32_t lightModeWord, bool lightmapped, bool rgbmLightmaps)
{
    if (!ArePassOptionsSatisfied(lightModeWord, availableOptions))
        return false;
    // The light mode sits in the upper 16 bits: a word of 0x00030005 gives mode 3.
    switch (int(lightModeWord >> 16))
    {
    case Shadewright::kLightModeAlways:
        return true;
    case Shadewright::kLightModeVertex:
        return !lightmapped;
    case Shadewright::kLightModeVertexLM:
        return lightmapped && !rgbmLightmaps;
    case Shadewright::kLightModeVertexLMRGBM:
        return lightmapped && rgbmLightmaps;
    default:
        return false;
    }
}

void DoVertexLitRenderLoop(RenderLoop& loop, const std::vector<RenderObjectData>& objects, bool opaque,
                           const ActiveLights& activeLights, bool linearColorSpace, bool firstOpaqueLoop)
{
    CullResults& results = *loop.cullResults;
    const size_t count = objects.size();
    std::vector<VertexLitObject> objectData;
    std::vector<uint64_t> entries;
    std::vector<VertexLightEntry> lights;
    std::vector<uint8_t> lightBlocks;
    objectData.reserve(count);
    entries.reserve(count);
    const int availableOptions = GetQualityPassOptions();
    const bool rgbm = g_GraphicsCaps.maxTexUnits >= 3 && g_GraphicsCaps.hasRGBMVertexLightmaps;
    const LightmapTable lightmaps = GetCurrentLightmapTable();
    const VisibleNode* firstNode = results.nodes.data();

    for (size_t k = 0; k < count; ++k)
    {
        const RenderObjectData& object = objects[k];
        const VisibleNode& node = *object.visibleNode;
        VertexLitObject& data = objectData.emplace_back();
        data.subShader = -1;
        // The table holds three texture IDs per lightmap and the first one decides: index 5 looks
        // at ID 15. An index past the table, or a table without IDs, means no lightmap.
        data.lightmapped = object.lightmapIndex < lightmaps.count && lightmaps.textureIDs &&
                           lightmaps.textureIDs[object.lightmapIndex * 3].IsValid();
        Shadewright::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
        if (!runtime)
            continue;
        int subShader = object.subShaderIndex;
        if (subShader == -1)
            subShader = runtime->GetPathSubShader(data.lightmapped ? kVertexLitLightmapPathBit : kVertexLitPathBit);
        if (subShader == -1)
            continue;
        data.subShader = subShader;
        data.lightOffset = int32_t(lights.size());
        // Pointer distance gives the node's index, which works only while visibleNode points into
        // results.nodes.
        const int nodeIndex = int(&node - firstNode);
        const int lightCount = results.GetLightCount(nodeIndex);
        const size_t blockOffset = BuildVertexLightsBlock(
            lightBlocks, lightCount > 0 ? results.GetLights(nodeIndex) : nullptr, lightCount, activeLights, node);
        // The block is found by offset after the call, since the buffer may move when it grows.
        // Its lights are copied out at once, so nothing keeps a pointer into it.
        const VertexLightsBlock& block = *reinterpret_cast<const VertexLightsBlock*>(lightBlocks.data() + blockOffset);
        for (int i = 0; i < block.lightCount; ++i)
        {
            const ActiveLight* active = block.GetLights()[i];
            lights.push_back({active->light, active->visibilityFade});
        }
        data.lightCount = int32_t(lights.size()) - data.lightOffset;
        data.inverseScale = node.transformInfo.invScale;
        data.lodFade = node.lodFade;

        const Shadewright::SubShader& sub = runtime->GetSubShader(subShader);
        int accepted[2] = {-1, -1};
        int acceptedCount = 0;
        // Two accepted passes are enough to know the first and whether there are more. With passes
        // 0, 2 and 3 accepted the search stops at 2; the next loop then makes three entries, all
        // marked multi-pass and only pass 0 marked first.
        for (int pass = 0; pass < sub.GetPassCount() && acceptedCount < 2; ++pass)
        {
            if (ShouldUseVertexLitPass(availableOptions, sub.GetPass(pass)->GetLightModeWord(), data.lightmapped, rgbm))
                accepted[acceptedCount++] = pass;
        }
        for (int pass = 0; pass < sub.GetPassCount(); ++pass)
        {
            if (!ShouldUseVertexLitPass(availableOptions, sub.GetPass(pass)->GetLightModeWord(), data.lightmapped, rgbm))
                continue;
            // The pass gets eight bits, so indexes must stay below 256. Object 5 with pass 2
            // becomes 0x0000000200000005 before the flags.
            uint64_t entry = uint64_t(k) | (uint64_t(uint32_t(pass) & 0xff) << 32);
            if (pass == accepted[0])
                entry |= kVertexLitFirstPassBit;
            if (acceptedCount == 2)
                entry |= kVertexLitMultiPassBit;
            entries.push_back(entry);
        }
    }
    SortEntriesReusingOrder(entries, GetEntryOrder(loop, opaque), VertexLitSorter(objects, opaque));

    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    const bool srgbWrite = linearColorSpace && camera.m_CurrentTargetTexture == 0;
    RenderManager& manager = GetRenderManager();
    const RenderManager::Renderables& renderables = manager.GetRenderables();
    RenderManager::Renderables::const_iterator nextRenderable = renderables.begin();
    int lastQueue = loop.queueFirst;
    device.SetViewMatrix(loop.worldToCamera);
    device.SetSRGBWrite(srgbWrite);
    if (firstOpaqueLoop)
        ClearCamera(camera);

    const RenderSettings* settings = GetRenderSettingsPtr();
    BatchCollector batch;
    PreparedPassRun prepared(device, loop.preparedDraws, loop.usePreparedDraws);
    VertexLitDrawState previous;
    int batchCount = 0;
    const ChannelBindings* channels = nullptr;
    for (uint64_t entry : entries)
    {
        const uint32_t index = uint32_t(entry);
        const RenderObjectData& object = objects[index];
        const VertexLitObject& data = objectData[index];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const int pass = int(uint32_t(entry >> 32) & 0xff);
        // Layer and order outrank the queue in the sort, so the queue may drop again; only a new
        // highest value counts. Queues 2, 5, 3 from a start of 0 trigger this at 2 and 5.
        if (object.queueIndex > lastQueue)
        {
            prepared.FlushAll(batch);
            if (!loop.skipRenderables)
                RunLoopRenderables(nextRenderable, renderables.end(), loop.queueFirst, object.queueIndex, true, results);
            prepared.EndPass();
            // Renderables may change device state, so the next draw sets its pass up again even if
            // its state equals the previous one.
            batchCount = 0;
            lastQueue = object.queueIndex;
        }
        VertexLitDrawState state;
        state.rendererKind = renderer.GetRendererType();
        state.transformType = node.transformInfo.transformType;
        state.inverseScale = data.inverseScale;
        state.lodFade = data.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShader = data.subShader;
        state.pass = pass;
        state.lights = lights.data() + data.lightOffset;
        state.lightCount = data.lightCount;
        state.lightmapIndex = object.lightmapIndex;
        // Static batches use scale 1 and offset 0, so differing tilings of their members don't
        // split a run.
        state.lightmapST = object.staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0) : renderer.m_LightmapTilingOffset;
        state.propertyBlockHash = renderer.m_CustomPropertiesHash;
        // An object outside static batches with several passes never joins a run. The previous
        // state changes only here, so later draws are compared with the run's first draw.
        if ((object.staticBatchIndex == 0 && (entry & kVertexLitMultiPassBit)) ||
            !VertexLitPassStatesEqual(state, previous))
        {
            prepared.FlushAll(batch);
            previous = state;
            batchCount = 0;
        }
        prepared.BeforeObjectValues(data.lodFade, data.inverseScale);
        device.SetWorldMatrix(Matrix4x4f::Identity());
        if (settings)
            settings->SetupAmbient();
        SetupLODFadeAndInverseScale(device, data.lodFade, data.inverseScale);
        ApplyCustomPropertiesToMaterial(renderer, *object.material, object.shader, data.subShader);
        // Zero after a state change or a queue change. If the pass gives null channels, the whole
        // run stays undrawn, because channels keeps that value until the next set-up.
        if (batchCount == 0)
        {
            SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, true);
            SetupVertexLights(data.lightCount, lights.data() + data.lightOffset);
            channels = object.material->SetPassWithShader(pass, object.shader, data.subShader);
            prepared.BeginPass(*object.material, object.shader, data.subShader, pass, channels,
                               object.lightmapIndex < kReservedLightmapIndex);
        }
        ++batchCount;
        // A plain draw under a fixed-function pass becomes a prepared record;
        // every other draw goes per object through the collector.
        if (channels)
            prepared.Draw(batch, renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                          node.transformInfo.transformType, object.staticBatchIndex != 0, data.lodFade,
                          data.inverseScale);
    }
    // The last run may still be waiting. It must go out while sRGB writing is as the loop set it,
    // and before the prepared count is read.
    prepared.FlushAll(batch);
    loop.preparedDrawCount += prepared.GetPreparedDrawCount();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.worldToCamera);
    if (!loop.skipRenderables)
        RunLoopRenderables(nextRenderable, renderables.end(), loop.queueFirst, loop.queueEnd, false, results);
}
