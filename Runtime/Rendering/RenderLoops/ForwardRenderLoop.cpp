/*
 * Draws a list of objects with forward lighting in three steps: build light blocks and sorted pass
 * entries, render the shadow maps those objects need, then walk the entries and draw. The steps
 * share one ForwardFrame that lives for a single call. The low 32 bits of a pass entry index both
 * the object list and the frame's objectData, so the two must stay parallel. Shadow rendering
 * takes over the device's target and matrices, so the camera is set up again before drawing. Base
 * passes with equal state are collected into batches, while additive passes flush the batch and
 * draw once per light.
 */
#include "Runtime/Rendering/RenderLoops/ForwardRenderLoop.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop_Local.h"
#include "Runtime/Rendering/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/Rendering/Shadows/ShadowCasters.h"
#include "Runtime/Rendering/Shadows/ShadowKeywords.h"
#include "Runtime/Rendering/RenderLoops/ShadowMaps.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/ForwardLightsBlock.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightShaderSetup.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Renderers/BatchCollector.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Geometry/RectInt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Indices given to RuntimeShader::GetPathSubShader. The forward path is tried first, and one of
// the two vertex-lit paths is the fallback.
constexpr int kForwardVertexLitPath = 0;
constexpr int kForwardVertexLitLightmapPath = 1;
constexpr int kForwardPath = 2;
// Initial room in lightBlocks per object. It is a reservation to cut down on regrowth, not a limit
// on a block's size.
constexpr size_t kForwardLightBlockReserve = 160;

// A true result also means the light pointer is set, which PrepareForwardFrame relies on when it
// goes on to read the light's type and range.
bool ActiveLightCastsShadows(const ActiveLight& active)
{
    return active.mayCastShadows && active.light && active.light->HasShadows();
}

void GrowBounds(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

MinMaxAABB WidenedBounds(const MinMaxAABB& bounds)
{
    MinMaxAABB out = bounds;
    out.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    out.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    return out;
}

// The return value counts only when decided is true, that is, when exactly one of the two entries
// carries the first-pass bit. That entry then sorts ahead.
bool ForwardFirstPassFirst(uint64_t a, uint64_t b, bool& decided)
{
    const bool firstA = (a & kForwardFirstPassBit) != 0, firstB = (b & kForwardFirstPassBit) != 0;
    decided = firstA != firstB;
    return firstA;
}

// Lightmap, static batch, source slot, shader, material and pass: the
// middle keys both orders share. Returns 0 when equal, else -1 / 1.
int CompareForwardStateKeys(const RenderObjectData& x, const RenderObjectData& y, uint64_t a, uint64_t b)
{
    if (x.lightmapIndex != y.lightmapIndex)
        return x.lightmapIndex < y.lightmapIndex ? -1 : 1;
    // Higher batch indices come first, which places statically batched objects ahead of those with
    // index 0.
    if (x.staticBatchIndex != y.staticBatchIndex)
        return x.staticBatchIndex > y.staticBatchIndex ? -1 : 1;
    // Both batch indices are equal by now, so testing x alone covers y. Objects inside a static
    // batch ignore the source slot and can sit together across slots.
    if (x.staticBatchIndex == 0 && x.sourceMaterialIndex != y.sourceMaterialIndex)
        return x.sourceMaterialIndex < y.sourceMaterialIndex ? -1 : 1;
    // Instance IDs merely bring equal shaders next to each other, and their order has no further
    // meaning. A missing shader counts as 0, but the material below must exist.
    const int32_t shaderA = x.shader ? x.shader->GetInstanceID() : 0, shaderB = y.shader ? y.shader->GetInstanceID() : 0;
    if (shaderA != shaderB)
        return shaderA < shaderB ? -1 : 1;
    const int32_t materialA = x.material->GetInstanceID(), materialB = y.material->GetInstanceID();
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    const int passA = GetForwardEntryPass(a), passB = GetForwardEntryPass(b);
    if (passA != passB)
        return passA < passB ? -1 : 1;
    return 0;
}

// Orders pass entries by sorting layer, sorting order and queue first. Opaque lists then group by
// render state to get long batches and use distance as a late key. Other lists put distance ahead
// of state, because blending depends on draw order.
class ForwardEntrySorter
{
public:
    ForwardEntrySorter(const RenderObjectList& objects, bool opaque) : m_Objects(objects), m_Opaque(opaque) {}

    bool operator()(uint64_t a, uint64_t b) const
    {
        // The cast keeps the low 32 bits, the object index, and drops the pass, light mode and
        // flag bits above them.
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
        bool decided;
        const bool first = ForwardFirstPassFirst(a, b, decided);
        if (decided)
            return first;
        if (const int order = CompareForwardStateKeys(x, y, a, b))
            return order < 0;
        if (m_Opaque)
        {
            // Distance runs in the opposite direction to the one used for non-opaque lists.
            if (x.distance != y.distance)
                return x.distance > y.distance;
            if (x.distanceSortOrder != y.distanceSortOrder)
                return x.distanceSortOrder > y.distanceSortOrder;
        }
        // The object index settles remaining ties, so the order does not depend on the sort
        // algorithm. Two entries of one object have already been separated by their pass number.
        return uint32_t(a) < uint32_t(b);
    }

private:
    const RenderObjectList& m_Objects;
    bool m_Opaque;
};

// Returns null when the light has no record. The pointer refers into the vector, so it must not be
// kept across an insertion.
ShadowedLightRecord* FindShadowedLight(std::vector<ShadowedLightRecord>& records, const ActiveLight* light)
{
    for (ShadowedLightRecord& record : records)
    {
        if (record.light == light)
            return &record;
    }
    return nullptr;
}

// The light's rectangle is given as fractions of the camera rectangle. Edges are rounded, not
// sizes: with a camera 800 wide at x = 0, a light at 0.25 with width 0.5 gets left 200, right 600
// and so a width of 400.
void SetForwardLightScissor(GfxDevice& device, const Rectf& screenRect, const Rectf& cameraRect)
{
    const float x = screenRect.x * cameraRect.width + cameraRect.x;
    const float y = screenRect.y * cameraRect.height + cameraRect.y;
    const int left = int(std::lround(x)), bottom = int(std::lround(y));
    const int right = int(std::lround(x + screenRect.width * cameraRect.width));
    const int top = int(std::lround(y + screenRect.height * cameraRect.height));
    device.SetScissorRect(left, bottom, right - left, top - bottom);
}

void RestoreForwardScissor(GfxDevice& device, bool enabled, const RectInt& rect)
{
    if (enabled)
        device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
    else
        device.DisableScissor();
}

// Hands the result of the shadow step to the draw loop. shadowWork tells whether at least one map
// exists, and mainMatrix stays identity when a ready screen-space texture is used in place of a
// rendered map.
struct ForwardShadowState
{
    bool shadowWork = false;
    bool softAllowed = false;
    RenderTexture* mainShadowMap = nullptr;
    Matrix4x4f mainMatrix = Matrix4x4f::Identity();
};

void RenderForwardLightShadowMap(RenderLoop& loop, ShadowedLightRecord& record, ShadowCullData& cull, bool softAllowed)
{
    const Light& light = *record.light->light;
    SetShadowsKeywords(light.GetType(), light.GetShadowSettings().m_Type, false, softAllowed);
    // An earlier shadow map may have left another view on the device, so the camera's view is set
    // again for each light.
    GetGfxDevice().SetViewMatrix(loop.worldToCamera);
    Matrix4x4f matrices[4];
    record.shadowMap = RenderShadowMap(cull, *record.light, record.receiverBounds, matrices);
    // Of the four matrices handed to RenderShadowMap, the first is the one kept for drawing
    // receivers.
    record.worldToShadow = matrices[0];
    // Screen-space collection needs a device with screen-space shadows in
    // the forward path; none here has them.
    SetNoShadowsKeywords();
}

// Renders the main light's map first and then one map for each recorded additive light. It edits
// the frame as it goes, so it must run after PrepareForwardFrame and before the draw loop reads
// the shadow records.
ForwardShadowState RenderForwardShadowMaps(RenderLoop& loop, ForwardFrame& frame, RenderTexture* screenShadowTexture)
{
    ForwardShadowState state;
    if (!frame.shadowsOn)
        return state;
    SetNoShadowsKeywords();
    state.softAllowed = AreSoftShadowsEnabled();
    // A local copy, since the render calls take it by non-const reference and the loop's own cull
    // data should stay as it was. The pointer cannot be null here, because shadowsOn requires it.
    ShadowCullData cull = *static_cast<const ShadowCullData*>(loop.shadowCullData);
    if (g_GraphicsCaps.hasScreenSpaceShadows && screenShadowTexture)
        state.mainShadowMap = screenShadowTexture;
    else if (frame.mainShadowLight)
    {
        ShadowedLightRecord main;
        main.light = frame.mainShadowLight;
        main.receiverBounds = WidenedBounds(frame.mainShadowBounds);
        RenderForwardLightShadowMap(loop, main, cull, state.softAllowed);
        state.mainShadowMap = main.shadowMap;
        state.mainMatrix = main.worldToShadow;
        // With no map for the main light, clearing the pointer makes the draw loop skip main-light
        // shadows and stop breaking batches for casters.
        if (!main.shadowMap)
            frame.mainShadowLight = nullptr;
    }
    for (ShadowedLightRecord& record : frame.shadowedLights)
    {
        record.receiverBounds = WidenedBounds(record.receiverBounds);
        RenderForwardLightShadowMap(loop, record, cull, state.softAllowed);
        // A record whose map could not be made stays in the list with a null map, so the draw loop
        // has to test the map as well as the record.
        state.shadowWork = state.shadowWork || record.shadowMap;
    }
    state.shadowWork = state.shadowWork || state.mainShadowMap;
    if (frame.mainShadowLight || !frame.shadowedLights.empty())
    {
        // Shadow maps were drawn into their own targets with their own views. This binds the
        // camera's target again and restores its viewport, matrices and built-in values.
        loop.camera->SetupRender(kRenderFlagSetTargets);
        SetNoShadowsKeywords();
    }
    return state;
}

// The block stores additive lights first and vertex lights after them, so one index covers both.
// When their sum exceeds kMaxVertexLitLights, those at the end of the block are dropped.
void SetupForwardVertexLights(const ForwardLightsBlock& block)
{
    VertexLightEntry entries[kMaxVertexLitLights];
    const int count = std::min(block.addLightCount + block.vertexLightCount, kMaxVertexLitLights);
    for (int i = 0; i < count; ++i)
        entries[i] = {block.GetLights()[i]->light, block.GetLights()[i]->visibilityFade};
    SetupVertexLights(count, entries);
}
} // namespace

const ForwardLightsBlock* ForwardFrame::GetLightBlock(uint32_t object) const
{
    // A negative offset marks an object without a block. Offsets are stored instead of pointers
    // because lightBlocks may move as it grows, so a returned pointer holds good only until the
    // next block is added.
    const int32_t offset = objectData[object].lightBlockOffset;
    return offset < 0 ? nullptr : reinterpret_cast<const ForwardLightsBlock*>(lightBlocks.data() + offset);
}

// Decides whether one pass is drawn for an object. A vertex-lit sub-shader is judged by the
// vertex-lit rules. Otherwise the quality options must be met, and the light mode in the upper 16
// bits of the word picks the case.
bool ShouldUseForwardPass(int availableOptions, uint32_t lightModeWord, bool lightmapped, bool rgbmLightmaps,
                          bool vertexLitSubShader, bool hasAdditiveLights)
{
    if (vertexLitSubShader)
        return ShouldUseVertexLitPass(availableOptions, lightModeWord, lightmapped, rgbmLightmaps);
    if (!ArePassOptionsSatisfied(lightModeWord, availableOptions))
        return false;
    switch (int(lightModeWord >> 16))
    {
    case Shadewright::kLightModeAlways:
    case Shadewright::kLightModeForwardBase:
        return true;
    case Shadewright::kLightModeForwardAdd:
        // An additive pass draws once per additive light, so without such lights it would add no
        // draws and gets no entry.
        return hasAdditiveLights;
    default:
        return false;
    }
}

void SortForwardPassEntries(std::vector<uint64_t>& entries, const RenderObjectList& objects, bool opaque,
                            RenderLoop::EntryOrder* last)
{
    SortEntriesReusingOrder(entries, last, ForwardEntrySorter(objects, opaque));
}

// Fills the frame in one walk over the objects: sub-shader, light block, shadow receivers and
// lights, then one entry per pass to draw. Objects without a runtime shader or a usable sub-shader
// get no entries and so are not drawn.
void PrepareForwardFrame(RenderLoop& loop, const RenderObjectList& objects, bool opaque,
                         const ActiveLights& activeLights, bool linearColorSpace, ForwardFrame& frame)
{
    CullResults& results = *loop.cullResults;
    const ShadowCullData* cull = static_cast<const ShadowCullData*>(loop.shadowCullData);
    // Non-opaque lists neither render nor receive shadows here. The shadow pointer must also be
    // set, which is what lets later code dereference it whenever shadowsOn holds.
    frame.shadowsOn = opaque && cull && AreShadowsSupported() && GetQualityShadows() != 0 &&
                      GetQualityShadowDistance() > 0;
    const bool localShadows = frame.shadowsOn;
    const bool rgbm = g_GraphicsCaps.maxTexUnits >= 3 && g_GraphicsCaps.hasRGBMVertexLightmaps;
    const int options = GetQualityPassOptions();
    ForwardLightsSettings settings;
    settings.pixelLightLimit = GetQualityPixelLightCount();
    settings.dualLightmaps = GetCurrentLightmapTable().mode == 1;
    if (const RenderSettings* renderSettings = GetRenderSettingsPtr())
    {
        settings.ambient = renderSettings->GetAmbientLight();
        if (linearColorSpace)
            settings.ambient = GammaToLinearSpace(settings.ambient);
    }
    const size_t count = objects.size();
    frame.objectData.reserve(count);
    frame.lightBlocks.reserve(count * kForwardLightBlockReserve);
    // Starts the box out empty, so the first receiver defines it rather than being merged with
    // stale corners.
    frame.mainShadowBounds.Init();
    const VisibleNode* firstNode = results.nodes.data();

    for (size_t k = 0; k < count; ++k)
    {
        const RenderObjectData& object = objects[k];
        // Added before any of the skips below, so that objectData[k] belongs to objects[k] even
        // for an object that is not drawn.
        ForwardObjectData& data = frame.objectData.emplace_back();
        const VisibleNode& node = *object.visibleNode;
        const bool lightmapped = object.lightmapIndex < kReservedLightmapIndex;
        Shadewright::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
        if (!runtime)
            continue;
        int subShader = object.subShaderIndex;
        bool vertexLit = false;
        // An index of -1 means the object brings no choice of its own. The forward path is tried
        // first, and vertexLit becomes true only when the fallback path supplied the sub-shader.
        if (subShader == -1)
            subShader = runtime->GetPathSubShader(kForwardPath);
        if (subShader == -1)
        {
            subShader = runtime->GetPathSubShader(lightmapped ? kForwardVertexLitLightmapPath : kForwardVertexLitPath);
            vertexLit = subShader != -1;
        }
        if (subShader == -1)
            continue;
        const Shadewright::SubShader& sub = runtime->GetSubShader(subShader);
        data.subShaderIndex = subShader;

        // The position in results.nodes is what the light lists are keyed by. A node from
        // elsewhere falls outside the range and is treated as having no lights.
        const int nodeIndex = int(&node - firstNode);
        const int lightCount = nodeIndex >= 0 && size_t(nodeIndex) < results.nodes.size()
                                   ? results.GetLightCount(nodeIndex)
                                   : 0;
        settings.lightmapped = lightmapped;
        settings.vertexLitSelection = vertexLit;
        // A forward sub-shader with no additive pass could not draw additional lights, so the
        // block builder is told to leave them out. Vertex-lit sub-shaders are exempt, as they take
        // their lights in one pass.
        settings.noAdditionalLights = !vertexLit && !sub.HasForwardAddPass();
        data.lightBlockOffset = int32_t(BuildForwardLightsBlock(
            frame.lightBlocks, lightCount > 0 ? results.GetLights(nodeIndex) : nullptr, lightCount, activeLights, node,
            settings));
        const ForwardLightsBlock& block = *frame.GetLightBlock(uint32_t(k));

        BaseRenderer& renderer = *node.renderer;
        if (frame.shadowsOn && IsInShadowCullRange(*cull, node.transformInfo.worldAABB))
        {
            frame.receivers.push_back(int32_t(k));
            if (renderer.m_ReceiveShadows)
            {
                if (block.mainLight && ActiveLightCastsShadows(*block.mainLight))
                {
                    // The first shadowed main light found becomes the only one for the frame.
                    // Objects whose main light is a different one do not widen its bounds and
                    // later get no main-light shadow.
                    if (!frame.mainShadowLight)
                        frame.mainShadowLight = block.mainLight;
                    if (block.mainLight == frame.mainShadowLight)
                        GrowBounds(frame.mainShadowBounds, node.transformInfo.worldAABB);
                }
                if (localShadows && sub.HasForwardAddShadows())
                {
                    for (int i = 0; i < block.addLightCount; ++i)
                    {
                        const ActiveLight* light = block.GetLights()[i];
                        if (!ActiveLightCastsShadows(*light))
                            continue;
                        if (ShadowedLightRecord* record = FindShadowedLight(frame.shadowedLights, light))
                        {
                            GrowBounds(record->receiverBounds, node.transformInfo.worldAABB);
                            // A light already on record just has its receiver box widened. The
                            // distance test below is needed only before a new record is made.
                            continue;
                        }
                        if (light->light->GetType() != kLightDirectional)
                        {
                            // View space looks down -z, so the negated z is the distance ahead of
                            // the camera. A light 60 ahead with range 10 reaches no nearer than
                            // 50, and with a shadow distance of 40 it gets no record. Directional
                            // lights have no such position and skip the test.
                            const float depth = -loop.worldToCamera.MultiplyPoint3(light->light->GetWorldPosition()).z;
                            if (depth - light->light->GetRange() > cull->shadowDistance)
                                continue;
                        }
                        ShadowedLightRecord& record = frame.shadowedLights.emplace_back();
                        record.light = light;
                        record.receiverBounds.Init();
                        GrowBounds(record.receiverBounds, node.transformInfo.worldAABB);
                    }
                }
            }
        }
        data.inverseScale = node.transformInfo.invScale;
        data.lodFade = node.lodFade;

        const bool additive = block.addLightCount > 0;
        int drawn = 0;
        // The count stops at 2, since all that matters is whether the object has more than one
        // pass.
        for (int pass = 0; pass < sub.GetPassCount() && drawn < 2; ++pass)
        {
            if (ShouldUseForwardPass(options, sub.GetPass(pass)->GetLightModeWord(), lightmapped, rgbm, vertexLit,
                                     additive))
                ++drawn;
        }
        bool first = true;
        for (int pass = 0; pass < sub.GetPassCount(); ++pass)
        {
            const uint32_t word = sub.GetPass(pass)->GetLightModeWord();
            if (!ShouldUseForwardPass(options, word, lightmapped, rgbm, vertexLit, additive))
                continue;
            // Bits 0 to 31 hold the object index, 32 to 39 the pass and 40 to 47 the light mode.
            // Object 5 with pass 2 and light mode 1 gives 0x10200000005 before the flags are
            // added.
            uint64_t entry = uint64_t(k) | (uint64_t(uint32_t(pass) & 0xff) << 32) |
                             (uint64_t((word >> 16) & 0xff) << 40);
            // Marks the first pass that is really drawn, which need not be pass 0. The sorter uses
            // the bit to put first passes ahead of the rest.
            if (first)
                entry |= kForwardFirstPassBit;
            if (drawn == 2)
                entry |= kForwardMultiPassBit;
            first = false;
            frame.passes.push_back(entry);
        }
    }
    SortForwardPassEntries(frame.passes, objects, opaque, GetEntryOrder(loop, opaque));
}

// Tells whether a draw can go on under the pass set up for the previous one. Cheap fields are
// compared before light lists and spherical harmonics, so most mismatches can end early.
bool ForwardPassStatesEqual(const ForwardDrawState& a, const ForwardDrawState& b)
{
    if (a.rendererKind != b.rendererKind || a.transformType != b.transformType || a.material != b.material ||
        a.shader != b.shader)
        return false;
    // A state without lights matches nothing, not even another such state. Resetting the previous
    // state to its default therefore forces a fresh set-up.
    if (!a.lights || !b.lights)
        return false;
    const ForwardLightsBlock& x = *a.lights;
    const ForwardLightsBlock& y = *b.lights;
    if (x.mainLight != y.mainLight || x.vertexLightCount != y.vertexLightCount || x.addLightCount != y.addLightCount)
        return false;
    // The counts were found equal just above, so both lists have the same length and the
    // comparison stays within each block.
    if (!std::equal(x.GetLights(), x.GetLights() + x.addLightCount + x.vertexLightCount, y.GetLights()))
        return false;
    if (std::memcmp(x.sh, y.sh, sizeof(x.sh)) != 0)
        return false;
    if (std::fabs(x.lastAddLightBlend - y.lastAddLightBlend) >= 0.000001f ||
        std::fabs(x.lastVertexLightBlend - y.lastVertexLightBlend) >= 0.000001f)
        return false;
    // Inverse scale must match almost exactly, while LOD fade may differ by less than 1/16: 0.50
    // and 0.55 still match, 0.50 and 0.60 do not.
    return a.subShader == b.subShader && a.lightMode == b.lightMode && a.pass == b.pass &&
           std::fabs(a.inverseScale - b.inverseScale) < 0.000001f && std::fabs(a.lodFade - b.lodFade) < 0.0625f &&
           a.shadowed == b.shadowed && a.lightmapIndex == b.lightmapIndex && a.lightmapST == b.lightmapST &&
           a.propertyBlockHash == b.propertyBlockHash;
}

// Writes the matrix, texture, fade and offset values a receiver's shader reads. This must happen
// before the pass is set. The keywords are left to the caller, which sets them right after this
// call.
void SetupShadowReceiverForLight(Camera& camera, const Light& light, RenderTexture* shadowMap,
                                 const Matrix4x4f& worldToShadow, bool zeroFade)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.matrices[kShaderMatWorld2Shadow] = worldToShadow;
    SetShadowMapTexture(shadowMap);
    // Only point lights need their position and inverse range here; a range of 10 is stored as 0.1
    // in w.
    if (light.GetType() == kLightPoint)
        values.vectors[kShaderVecLightPositionRange] = Vector4f(light.GetWorldPosition(), 1.0f / light.GetRange());
    Vector4f shadowData, fadeCenter;
    ComputeShadowFadeParams(camera, light.GetShadowSettings().m_Strength, shadowData, fadeCenter);
    if (zeroFade)
        shadowData.z = shadowData.w = 0;
    values.vectors[kShaderVecLightmapFade] = shadowData;
    values.vectors[kShaderVecLightShadowData] = shadowData;
    values.vectors[kShaderVecShadowFadeCenterAndType] = fadeCenter;
    SetShadowMapOffsets(shadowMap);
}

// Prepares the frame, renders shadows, draws the sorted entries and then cleans up. Renderables
// are run between queues as the entries move up, and the rest follow after the last entry.
void DoForwardShaderRenderLoop(RenderLoop& loop, const RenderObjectList& objects, bool opaque, bool afterPrePass,
                               RenderTexture* screenShadowTexture, const ActiveLights& activeLights,
                               bool linearColorSpace, bool firstOpaqueLoop)
{
    CullResults& results = *loop.cullResults;
    ForwardFrame frame;
    PrepareForwardFrame(loop, objects, opaque, activeLights, linearColorSpace, frame);

    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    // Taken before the shadow maps and the per-light rectangles change the scissor, so the
    // caller's setting can be restored.
    const bool scissorEnabled = device.IsScissorEnabled();
    RectInt scissor;
    device.GetScissorRect(scissor);
    const ForwardShadowState shadows = RenderForwardShadowMaps(loop, frame, screenShadowTexture);
    const ShadowCullData* cull = static_cast<const ShadowCullData*>(loop.shadowCullData);

    RenderManager& manager = GetRenderManager();
    const RenderManager::Renderables& renderables = manager.GetRenderables();
    RenderManager::Renderables::const_iterator nextRenderable = renderables.begin();
    int lastQueue = loop.queueFirst;
    device.SetViewMatrix(loop.worldToCamera);
    // sRGB conversion on write is wanted only in linear colour space when the recorded target is
    // 0, the value SetupRender leaves for a camera without a target texture.
    device.SetSRGBWrite(linearColorSpace && camera.m_CurrentTargetTexture == 0);
    // Later loops draw on top of earlier ones, so a second clear would wipe out their output.
    if (firstOpaqueLoop)
        ClearCamera(camera);
    else
        device.ClearActiveSurfacesResolveFlag();

    const RenderSettings* settings = GetRenderSettingsPtr();
    const LightmapTable lightmaps = GetCurrentLightmapTable();
    BatchCollector batch;
    PreparedPassRun prepared(device, loop.preparedDraws, loop.usePreparedDraws);
    ForwardDrawState previous;
    const ChannelBindings* channels = nullptr;
    // Nine coefficients for each of three colour channels, all zero, for passes that take no
    // ambient light from probes.
    static const float kZeroSH[27] = {};
    for (uint64_t entry : frame.passes)
    {
        const uint32_t index = uint32_t(entry);
        const RenderObjectData& object = objects[index];
        const ForwardObjectData& data = frame.objectData[index];
        // Entries are made only after an object's block has been built, so this pointer cannot be
        // null for an index found in passes.
        const ForwardLightsBlock& block = *frame.GetLightBlock(index);
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const int pass = GetForwardEntryPass(entry);
        const int lightMode = GetForwardEntryLightMode(entry);
        // Collected draws must go out before the renderables of the lower queues run, or they
        // would land on the wrong side of them. Sorting layers come ahead of queues in the sort,
        // so the queue index can also fall; lastQueue reacts to a rise alone.
        if (object.queueIndex > lastQueue)
        {
            prepared.FlushAll(batch);
            if (!loop.skipRenderables)
                RunLoopRenderables(nextRenderable, renderables.end(), loop.queueFirst, object.queueIndex, true,
                                   results);
            // Renderables can set passes of their own, so the current pass is closed here.
            prepared.EndPass();
            lastQueue = object.queueIndex;
        }
        const bool shadowed = shadows.shadowWork && renderer.m_ReceiveShadows &&
                              IsInShadowCullRange(*cull, node.transformInfo.worldAABB);
        ForwardDrawState state;
        state.rendererKind = renderer.GetRendererType();
        state.transformType = node.transformInfo.transformType;
        state.inverseScale = data.inverseScale;
        state.lodFade = data.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShader = data.subShaderIndex;
        state.lightMode = lightMode;
        state.pass = pass;
        state.lights = &block;
        state.shadowed = shadowed;
        state.lightmapIndex = object.lightmapIndex;
        // Statically batched objects share the neutral tiling (1, 1, 0, 0), so a difference in
        // their own tiling does not split the batch.
        state.lightmapST = object.staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0) : renderer.m_LightmapTilingOffset;
        state.propertyBlockHash = renderer.m_CustomPropertiesHash;
        const bool notStatic = object.staticBatchIndex == 0;
        // These draws must not merge with their neighbours even when the state is equal, so the
        // batch is flushed before them. Static batches are exempt.
        const bool mustBreak = notStatic && ((entry & kForwardMultiPassBit) || afterPrePass);
        const bool casterBreak = notStatic && frame.mainShadowLight && renderer.m_CastShadows;

        bool setupAnew = true;
        if (lightMode != Shadewright::kLightModeForwardAdd)
        {
            if (ForwardPassStatesEqual(state, previous))
            {
                // The flush splits the batch but keeps the pass, so channels from the earlier
                // set-up remains in use.
                if (mustBreak || casterBreak)
                    prepared.FlushAll(batch);
                setupAnew = false;
            }
            else
            {
                // Draws collected so far belong to the old pass and have to leave before the new
                // state replaces it.
                prepared.FlushAll(batch);
                previous = state;
            }
        }
        prepared.BeforeObjectValues(data.lodFade, data.inverseScale);
        if (settings)
            settings->SetupAmbient();
        SetupLODFadeAndInverseScale(device, data.lodFade, data.inverseScale);
        // Applied per object. The property hash is part of the compared state, so objects with
        // different hashes do not share a pass.
        ApplyCustomPropertiesToMaterial(renderer, *object.material, object.shader, data.subShaderIndex);

        if (lightMode == Shadewright::kLightModeForwardAdd)
        {
            // Collected draws go out under their own pass before this one
            // replaces it, and the next base pass sets its pass up again.
            prepared.FlushAll(batch);
            prepared.EndPass();
            previous = ForwardDrawState();
            for (int i = 0; i < block.addLightCount; ++i)
            {
                const ActiveLight& active = *block.GetLights()[i];
                const Light& light = *active.light;
                // Only the last additive light is faded by the block's blend value. With three
                // lights and a blend of 0.4 the weights are 1, 1 and 0.4.
                SetupForwardAddLight(light, i == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f);
                const bool directional = light.GetType() == kLightDirectional;
                // A directional light covers the whole view, while other lights are limited to the
                // screen area they reach.
                if (!directional)
                    SetForwardLightScissor(device, active.screenRect, loop.cameraRect);
                const ShadowedLightRecord* record =
                    shadowed && ActiveLightCastsShadows(active) ? FindShadowedLight(frame.shadowedLights, &active)
                                                                : nullptr;
                // The record may be absent, for example for a light beyond the shadow distance, or
                // may hold no map. The light is then drawn without shadows.
                const bool lightShadowed = record && record->shadowMap;
                if (lightShadowed)
                {
                    SetupShadowReceiverForLight(camera, light, record->shadowMap, record->worldToShadow, false);
                    SetShadowsKeywords(light.GetType(), light.GetShadowSettings().m_Type, directional,
                                       shadows.softAllowed);
                }
                if (const ChannelBindings* add = object.material->SetPassWithShader(pass, object.shader,
                                                                                   data.subShaderIndex))
                {
                    SetObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
                    renderer.Render(object.subsetIndex, *add);
                }
                // Switched off again so that the next light does not select a shadowed shader
                // variant by accident.
                if (lightShadowed)
                    SetNoShadowsKeywords();
                if (!directional)
                    RestoreForwardScissor(device, scissorEnabled, scissor);
            }
            continue;
        }
        if (setupAnew)
        {
            switch (lightMode)
            {
            case Shadewright::kLightModeVertex:
            case Shadewright::kLightModeVertexLM:
            case Shadewright::kLightModeVertexLMRGBM:
                device.SetWorldMatrix(Matrix4x4f::Identity());
                SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, true);
                SetupForwardVertexLights(block);
                break;
            case Shadewright::kLightModeForwardBase:
                device.SetWorldMatrix(Matrix4x4f::Identity());
                SetupForwardBaseLights(block);
                SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, false);
                // Both the main shadow light and its equality with this object's main light are
                // needed: the former is null after a failed map, and the latter fails for objects
                // lit by another main light.
                if (shadowed && frame.mainShadowLight && frame.mainShadowLight == block.mainLight)
                {
                    const Light& light = *block.mainLight->light;
                    SetupShadowReceiverForLight(camera, light, shadows.mainShadowMap, shadows.mainMatrix, false);
                    SetShadowsKeywords(light.GetType(), light.GetShadowSettings().m_Type, true, shadows.softAllowed);
                }
                break;
            default:
                // Passes outside the vertex and base modes get no lights and zero harmonics, so
                // nothing remains from the object drawn before.
                device.DisableLights(0);
                SetSHConstants(kZeroSH);
                SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, false);
                break;
            }
            // The pass is set after lights, lightmaps and shadow keywords, since those decide what
            // it uses. If it returns null, this entry and those that reuse its state draw nothing.
            channels = object.material->SetPassWithShader(pass, object.shader, data.subShaderIndex);
            prepared.BeginPass(*object.material, object.shader, data.subShaderIndex, pass, channels,
                               object.lightmapIndex < kReservedLightmapIndex);
        }
        // A plain draw under a fixed-function pass becomes a prepared record;
        // every other draw goes per object through the collector.
        if (channels)
            prepared.Draw(batch, renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                          node.transformInfo.transformType, object.staticBatchIndex != 0, data.lodFade,
                          data.inverseScale);
        if (lightMode == Shadewright::kLightModeForwardBase)
            SetNoShadowsKeywords();
    }
    // The last collected draws may still sample the shadow maps, so they are flushed before the
    // maps are released.
    prepared.FlushAll(batch);
    loop.preparedDrawCount += prepared.GetPreparedDrawCount();
    SetNoShadowsKeywords();
    RestoreForwardScissor(device, scissorEnabled, scissor);

    // A screen-space texture passed in belongs to the caller and is not released here; a map
    // rendered for the main light is.
    if (shadows.mainShadowMap != screenShadowTexture)
        ReleaseShadowMap(shadows.mainShadowMap);
    for (ShadowedLightRecord& record : frame.shadowedLights)
        ReleaseShadowMap(record.shadowMap);
    // Runs the renderables not reached between queues, up to the end of this loop's queue range.
    // This also covers a list that produced no entries.
    if (!loop.skipRenderables)
        RunLoopRenderables(nextRenderable, renderables.end(), loop.queueFirst, loop.queueEnd, false, results);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.worldToCamera);
}
