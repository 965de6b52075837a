// Culling one camera: the culling parameters, the order of the culling steps
// and of the messages scripts get during culling ("OnPreCull", became
// visible, "OnWillRenderObject"), and the visible nodes with their lights.
#include "Runtime/Rendering/Camera.h"

#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/LODGroupTable.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingServices.h"
#include "Runtime/Rendering/Shadows/SceneCulling.h"
#include "Runtime/Rendering/Shadows/ShadowCasters.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Log/Log.h"

#include <vector>

namespace
{
// "OnPreCull" may cull the same camera once more (a script's own render of
// it); a cull that would be the third nesting is refused, so a script that
// culls without a guard of its own stops instead of exhausting the stack.
constexpr int kMaxPreCullNesting = 2;

// A material of the drawable renders without a light pre-pass subshader.
bool NeedsForwardLights(const BaseRenderer& renderer)
{
    // Null materials, materials without a shader and shaders without subshaders are passed over,
    // so a drawable that has only those yields false and gets no light list on the pre-pass path.
    // One material lacking the pre-pass flag is enough for true.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Kelto::Material* material = renderer.GetMaterial(i);
        Shader* shader = material ? material->GetShader() : nullptr;
        Shadewright::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        if (runtime && runtime->GetSubShaderCount() > 0 &&
            !(runtime->GetActiveSubShader().GetPathFlags() & Shadewright::kPathPrePass))
            return true;
    }
    return false;
}

// Runs twice in a cull with lights: before the per-object light lists, which read the node bounds,
// and again after the "OnWillRenderObject" messages. Clearing both dirty flags means the second
// pass recomputes only what changed in between, but still copies the info into each node.
void FillVisibleNodes(CullResults& results)
{
    for (VisibleNode& node : results.nodes)
    {
        BaseRenderer& renderer = *node.renderer;
        if (renderer.m_TransformDirty || renderer.m_BoundsDirty)
        {
            renderer.UpdateTransformInfo();
            renderer.m_TransformDirty = false;
            renderer.m_BoundsDirty = false;
        }
        node.transformInfo = renderer.m_TransformInfo;
    }
}

// CullResults keeps the shadow data as a void pointer, so the delete has to go through this cast
// back to the type that Cull allocated.
void DestroyShadowCullData(void* data) { delete static_cast<ShadowCullData*>(data); }

bool IsBoxInShadowCullRange(const void* data, const AABB& bounds)
{
    return IsInShadowCullRange(*static_cast<const ShadowCullData*>(data), bounds);
}

// The shadow data may be null; the sphere and the range callback then keep their default values.
// The result stores the pointer itself, so the shadow data must outlive the light culling that
// uses it.
LightCullingCamera MakeLightCullingCamera(Camera& camera, const ShadowCullData* shadows)
{
    LightCullingCamera out;
    out.position = camera.GetPosition();
    out.forward = camera.GetViewDirection();
    out.nearPlane = camera.GetNear();
    out.farPlane = camera.GetFar();
    out.worldToClip = camera.GetWorldToClipMatrix();
    out.shadowDistance = GetQualityShadowDistance();
    if (shadows)
    {
        if (shadows->useSphereCulling)
        {
            out.shadowSphereCenter = shadows->shadowCullCenter;
            out.shadowSphereRadius = shadows->shadowCullRadius;
        }
        out.isInShadowCullRange = &IsBoxInShadowCullRange;
        out.shadowCullData = shadows;
    }
    return out;
}

// The order matters: CullLights fills activeLights, FillVisibleNodes brings the node bounds up to
// date, and the per-object step combines the two.
void CullLightsAndObjectLights(Camera& camera, CullingParameters& parameters, CullResults& results)
{
    CullLights(parameters, MakeLightCullingCamera(camera, static_cast<const ShadowCullData*>(results.shadowCullData)),
               results.activeLights);
    FillVisibleNodes(results);
    if (parameters.cullPerObjectLights)
    {
        const size_t count = results.nodes.size();
        results.lightIndices.clear();
        results.lightIndices.reserve(count * 3);
        // One more entry than nodes, so the lights of node i are the indices from lightOffsets[i]
        // up to, but not including, lightOffsets[i + 1]. Nodes with 2, 0 and 1 lights give the
        // offsets 0, 2, 2, 3.
        results.lightOffsets.assign(count + 1, 0);
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        const bool dual = lightmaps && lightmaps->GetLightmapsMode() == kDualLightmapsMode;
        const bool probes = lightmaps && lightmaps->GetLightProbesPtr();
        for (size_t i = 0; i < count; ++i)
        {
            // Written before the pre-pass skip below, so a skipped node still has a valid, empty
            // range.
            results.lightOffsets[i] = int32_t(results.lightIndices.size());
            const VisibleNode& node = results.nodes[i];
            BaseRenderer& renderer = *node.renderer;
            if (parameters.renderPath == kRenderPathPrePass && !renderer.m_NeedsForwardLights)
                continue;
            bool lightmapped = renderer.IsLightmapped();
            // A renderer that uses light probes is passed on as lightmapped, but only without dual
            // lightmaps, with probes present and off the vertex-lit path. The intermediate type is
            // ruled out first because the cast to Renderer is not valid for it.
            if (!lightmapped && !dual && probes && parameters.renderPath != kRenderPathVertexLit &&
                renderer.GetRendererType() != kRendererIntermediate)
                lightmapped = static_cast<Renderer&>(renderer).GetUseLightProbes();
            // Masking the layer with 31 keeps the shift below the width of the integer; a shift by
            // 32 or more would be undefined.
            CullPerObjectLights(results.activeLights, node.transformInfo.worldAABB, node.transformInfo.localAABB,
                                node.transformInfo.worldMatrix, renderer.GetRendererType(),
                                1u << (renderer.GetLayer() & 31), lightmapped, dual, node.transformInfo.invScale,
                                results.lightIndices);
        }
        results.lightOffsets[count] = int32_t(results.lightIndices.size());
    }
    if (GetQualityShadows() != 0)
    {
        // Reserved up front: each light links to its entry by address.
        results.shadowedLights.reserve(results.activeLights.lights.size());
        // shadowedLights holds indices into activeLights.lights, and shadowInfo points back at the
        // entry. The reservation counts only the lights of this cull, so the pointers rely on the
        // list being empty at the start.
        for (size_t i = 0; i < results.activeLights.lights.size(); ++i)
        {
            ActiveLight& entry = results.activeLights.lights[i];
            if (entry.mayCastShadows && entry.light->HasShadows())
            {
                results.shadowedLights.push_back(int32_t(i));
                entry.shadowInfo = &results.shadowedLights.back();
            }
        }
    }
}

// Turns the visible indices into nodes, then lights, then script messages. Messages come late so
// that scripts run only once the node list and the light lists are built.
void CullScene(Camera& camera, CullingParameters& parameters, CullResults& results)
{
    // The occlusion flag says that data exists and was asked for, but the query object is fetched
    // separately and can still be null; plain frustum culling is the fallback.
    if (parameters.useOcclusionCulling && parameters.occlusionQuery)
        OcclusionCullScene(parameters, results.output);
    else
        FrustumCullScene(parameters, results.output);

    std::vector<BaseRenderer*> callbacks;
    for (int l = 0; l < kCullingNodeListCount; ++l)
    {
        const CullingNodeList& list = parameters.nodeLists[l];
        // Each index counts within its own list l, so it must be looked up in the node list of the
        // same number. Nodes are appended list by list, which keeps results.nodes grouped in that
        // order.
        for (int32_t index : results.output.visible[l])
        {
            const SceneNode& node = list.nodes[index];
            if (node.needsCullCallback)
                callbacks.push_back(node.renderer);
            VisibleNode visible;
            visible.renderer = node.renderer;
            results.nodes.push_back(visible);
        }
    }
    if (parameters.cullLights)
        CullLightsAndObjectLights(camera, parameters, results);

    RendererScene& scene = GetRendererScene();
    const VisibleIndexList& statics = results.output.visible[kStaticRenderers];
    const VisibleIndexList& dynamics = results.output.visible[kDynamicRenderers];
    // Only static and dynamic renderers are reported to the scene; the intermediate and terrain
    // lists are left out.
    scene.MarkVisible(statics.indices.data(), size_t(statics.size), dynamics.indices.data(), size_t(dynamics.size));

    // Scripts run between the two Lock calls. The loop leaves an entry only by continue, so the
    // unlock is reached; an early return here would leave the scene locked.
    scene.Lock(true);
    for (BaseRenderer* renderer : callbacks)
    {
        if (renderer->GetRendererType() == kRendererIntermediate)
            continue;
        Kelto::GameObject* go = static_cast<Renderer*>(renderer)->GetGameObjectPtr();
        if (!go)
            continue;
        MessageData data;
        go->SendMessageAny(kOnWillRenderObject, data);
    }
    scene.Lock(false);
    // Picks up renderers that scripts have just moved, and is the only fill when lights are not
    // culled. The light lists are not rebuilt, so they still reflect the bounds from before the
    // messages.
    FillVisibleNodes(results);
}

void PrepareSceneCullingParameters(Camera& camera, const CameraCullRequest& request, int renderPath,
                                   CullResults& results)
{
    RendererScene& scene = GetRendererScene();
    CullingParameters& parameters = results.parameters;
    // Occlusion needs both the request flag and baked data in the scene. This one value drives the
    // three occlusion switches below and decides whether occlusionData is null.
    const bool useOcclusion = (request.flags & kCullFlagOcclusionCull) && scene.GetOcclusionData();

    parameters.nodeLists[kStaticRenderers] = {scene.GetBounds(), scene.GetNodes(), scene.GetStaticNodeCount()};
    parameters.nodeLists[kDynamicRenderers] = {scene.GetDynamicBounds(), scene.GetDynamicNodes(),
                                               scene.GetDynamicNodeCount()};
    IntermediateRenderers& global = scene.GetGlobalIntermediateRenderers();
    parameters.nodeLists[kSceneIntermediate] = {global.GetBoundingBoxes(), global.GetSceneNodes(),
                                                int(global.GetRendererCount())};
    IntermediateRenderers& own = camera.GetIntermediateRenderers();
    parameters.nodeLists[kCameraIntermediate] = {own.GetBoundingBoxes(), own.GetSceneNodes(),
                                                 int(own.GetRendererCount())};
    // Points into the vectors of the results, so the terrains must have been added before this and
    // the vectors must not grow until the cull is done.
    parameters.nodeLists[kTerrainPatches] = {results.terrainBounds.data(), results.terrainNodes.data(),
                                             int(results.terrainNodes.size())};

    // Must come before the LOD evaluation below, which reads the position, field of view and
    // orthographic values it fills in.
    camera.CalculateCullingParameters(parameters);
    parameters.useOcclusionCulling = useOcclusion;
    parameters.useShadowCasterCulling = useOcclusion;
    parameters.useLightOcclusionCulling = useOcclusion;
    parameters.results = &results;
    parameters.occlusionQuerySettings = request.occlusionQuerySettings;
    parameters.occlusionQueryFlags = request.occlusionQueryFlags;
    parameters.occlusionData = useOcclusion ? scene.GetOcclusionData() : nullptr;
    parameters.occlusionQuery = scene.GetOcclusionQuery();
    parameters.cullLights = (request.flags & kCullFlagNeedsLighting) != 0;

    if (renderPath == kRenderPathForward)
    {
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        // Without lightmap settings this is true: lightmapped casters are kept only when the
        // settings exist and use dual lightmaps in forward.
        parameters.excludeLightmappedShadowCasters = !(lightmaps && lightmaps->UseDualLightmapsInForward());
        parameters.cullPerObjectLights = true;
    }
    else if (renderPath == kRenderPathPrePass)
    {
        parameters.excludeLightmappedShadowCasters = false;
        bool any = false;
        // Nothing has been culled yet, so this visits all candidates, not just visible ones. The
        // answer is stored on each renderer for the per-object light step, which is switched off
        // entirely when no renderer needs it.
        for (int l = 0; l < kCullingNodeListCount; ++l)
        {
            const CullingNodeList& list = parameters.nodeLists[l];
            for (int i = 0; i < list.count; ++i)
            {
                if (BaseRenderer* renderer = list.nodes[i].renderer)
                {
                    renderer->m_NeedsForwardLights = NeedsForwardLights(*renderer);
                    any = any || renderer->m_NeedsForwardLights;
                }
            }
        }
        parameters.cullPerObjectLights = any;
    }
    else
        parameters.cullPerObjectLights = true;
    parameters.renderPath = renderPath;

    if (LODGroupTable* lods = GetLODGroupTablePtr())
    {
        LODParameters lod;
        lod.isOrthographic = parameters.isOrthographic;
        lod.cameraPosition = parameters.lodPosition;
        lod.fieldOfView = parameters.fieldOfView;
        lod.orthographicSize = parameters.orthographicSize;
        lods->Evaluate(lod, results.lodMasks, results.lodFades);
    }
    // Taken after Evaluate, which receives the vector and may resize it; a pointer fetched earlier
    // could dangle.
    parameters.lodMasks = results.lodMasks.data();
    parameters.lodMaskCount = int(results.lodMasks.size());
}
} // namespace

void Camera::CalculateCullingParameters(CullingParameters& out)
{
    out.lodPosition = GetPosition();
    out.position = out.lodPosition;
    out.fieldOfView = m_FieldOfView;
    out.orthographicSize = m_OrthographicSize;
    // The fraction is cut off, so a height of 719.6 becomes 719.
    out.viewportHeight = int32_t(GetScreenViewportRect().height);
    out.isOrthographic = m_Orthographic;
    out.cullingMask = m_CullingMask;
    out.worldToClipMatrix = GetWorldToClipMatrix();

    ExtractProjectionPlanes(out.worldToClipMatrix, out.cullingPlanes);
    out.cullingPlaneCount = 6;
    float offset;
    // With a derived view matrix, planes 4 and 5 are rebuilt from the clip distances. For a camera
    // at z = 10 looking along +z with near 0.3 and far 1000, along is 10 and the plane distances
    // are -10.3 and 1010, which are zero at z = 10.3 and z = 1010.
    if (m_ImplicitWorldToCamera)
    {
        const Vector3f view = GetViewDirection();
        const float along = Dot(view, out.position);
        out.cullingPlanes[4] = Plane(view, -along - m_NearClip);
        out.cullingPlanes[5] = Plane(-view, along + m_FarClip);
        offset = along;
    }
    else
        offset = out.cullingPlanes[5].m_Distance - m_FarClip;

    if (m_LayerCullSpherical)
    {
        // Spherical distances are copied as they are, so a 0 stays 0 and must be read as "no own
        // distance" by the culling code.
        std::copy(m_LayerCullDistances, m_LayerCullDistances + kCameraLayerCount, out.layerFarCullDistances);
        out.layerCull = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < kCameraLayerCount; ++i)
            out.layerFarCullDistances[i] = offset + (m_LayerCullDistances[i] != 0 ? m_LayerCullDistances[i] : m_FarClip);
        out.layerCull = kLayerCullPlanar;
    }
}

// Leaves out the force flag, so Cull gives no result for an inactive or disabled camera.
void Camera::StandardCull(CullResults& results)
{
    CameraCullRequest request;
    request.camera = this;
    request.flags = kCullFlagNeedsLighting | (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    Cull(request, results);
}

void Camera::CustomCull(Shader* replacement, const std::string& tag, CullResults& results)
{
    CameraCullRequest request;
    request.camera = this;
    request.flags = kCullFlagNeedsLighting | kCullFlagForceEvenIfCameraIsNotActive |
                    (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    // The tag counts only together with a shader. With a null shader the request stays empty and
    // Cull falls back to the camera's own replacement shader and tag.
    if (replacement)
    {
        request.replacementShader = replacement;
        request.replacementTagID = GetTagID(tag.c_str());
        request.replacementTagSet = !tag.empty();
    }
    Cull(request, results);
}

void Camera::Cull(const CameraCullRequest& request, CullResults& results)
{
    // Two guards: m_IsCulling stops a cull started from within the culling steps, such as by
    // "OnWillRenderObject", and the depth limits nesting through "OnPreCull". The outer cull
    // enters at depth 0, a nested one at 1, and a third sees 2 and is refused.
    if (m_IsCulling || m_PreCullDepth >= kMaxPreCullNesting)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    // This and the other early returns do not set results.isValid, which is how a caller can tell
    // that no cull took place.
    if (!IsValidToRender())
        return;

    Kelto::GameObject* go = GetGameObjectPtr();
    if (go)
    {
        ++m_PreCullDepth;
        MessageData data;
        go->SendMessageAny(kOnPreCull, data);
        --m_PreCullDepth;
        // The message may have destroyed the game object.
        go = GetGameObjectPtr();
    }
    // Tested after the message, so a script can disable the camera in "OnPreCull" and stop this
    // cull. The force flag lets the cull go on even without a game object.
    if (!(request.flags & kCullFlagForceEvenIfCameraIsNotActive) &&
        (!go || !go->IsActiveInHierarchy() || !GetEnabled()))
        return;
    RendererScene* scene = GetRendererScenePtr();
    if (!scene)
        return;

    // Set only after "OnPreCull", which is what lets that message cull the same camera. There is
    // no return from here to the reset at the end; one added in between would block all later
    // culls of this camera.
    m_IsCulling = true;
    const RenderingServices& services = GetRenderingServices();
    // Terrains and dirty nodes come before the parameters are prepared, because that step takes
    // the bounds, nodes and counts of each list as they are at that moment.
    if (m_CullingMask != 0 && services.cullTerrains)
        services.cullTerrains(*this, m_CullingMask, results);
    scene->UpdateDirtyNodes();

    PrepareSceneCullingParameters(*this, request, CalculateRenderingPath(), results);
    // A shader in the request wins over the camera's own. The choice is written before the shadow
    // setup, which takes the shader and tag from the results.
    if (request.replacementShader)
    {
        results.replacementShader = request.replacementShader;
        results.replacementTagID = request.replacementTagID;
        results.replacementTagSet = request.replacementTagSet;
    }
    else if (Shader* replacement = m_ReplacementShader)
    {
        results.replacementShader = replacement;
        results.replacementTagID = GetTagID(m_ReplacementTag.c_str());
        results.replacementTagSet = !m_ReplacementTag.empty();
    }
    if (results.parameters.cullLights)
    {
        ShadowCullData* shadows = new ShadowCullData();
        SetupShadowCullData(*this, GetPosition(), results.replacementShader, results.replacementTagID,
                            results.replacementTagSet, results.parameters, *shadows);
        // Ownership passes to the results here, together with the function that can free the data.
        results.shadowCullData = shadows;
        results.destroyShadowCullData = &DestroyShadowCullData;
    }
    CullScene(*this, results.parameters, results);
    results.isValid = true;
    m_IsCulling = false;
}

// Results that never got shadow data, for example after a refused cull, have nothing to free. The
// stored function does the delete because the type is not known from the pointer.
CullResults::~CullResults()
{
    if (shadowCullData && destroyShadowCullData)
        destroyShadowCullData(shadowCullData);
}
