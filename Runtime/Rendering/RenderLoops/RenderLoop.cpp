/*
 * Draws one camera's frame from its cull results. Each material slot of a visible node becomes an
 * entry in the opaque or transparent list. Opaque objects go through the chosen render path, then
 * come the skybox, the after-opaque image filters and the transparent objects. The lists and
 * cached view values live in a RenderLoop that the camera keeps between frames; they are refilled
 * each frame and point into the cull results, which must outlive the drawing. A second route
 * redraws nodes or list entries with a replacement shader, which is how the depth textures are
 * filled. PreparedPassRun gathers plain mesh draws into lists for the device while keeping their
 * order against the batch collector.
 */
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Rendering/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop_Local.h"
#include "Runtime/Rendering/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Renderable.h"

#include "Runtime/Renderers/BatchCollector.h"
#include "Runtime/Renderers/BatchMeshRenderers.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/PPtr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The split is written twice, as first transparent and last opaque queue, so the two must move
// together: a material with queue 2500 lands in the opaque list, one with 2501 in the transparent
// list.
constexpr int kTransparentQueueStart = 2501;
constexpr int kQueueEnd = 5000;
constexpr int kOpaqueQueueLast = 2500;

// The camera holds its loop as a void pointer, so this cast must match the type
// GetCameraRenderLoop stores there.
void DestroyCameraRenderLoop(void* loop) { DeleteRenderLoop(static_cast<RenderLoop*>(loop)); }

// The subshader of the replacement shader for a material's shader S, or -1
// when the slot is left out. An empty tag takes subshader 0.
int FindReplacementSubShader(const Shader& replacement, const Shader* materialShader, int tagID, bool tagSet)
{
    if (!tagSet)
        return 0;
    const Shadewright::RuntimeShader* own = materialShader ? materialShader->GetRuntimeShader() : nullptr;
    const Shadewright::RuntimeShader* other = replacement.GetRuntimeShader();
    if (!own || !other)
        return -1;
    // The tag is read from the subshader the material's own shader has active. A shader without
    // the tag stops here, so -1 is not compared with the replacement's tags.
    const int value = own->GetTag(tagID, Shadewright::RuntimeShader::kGetTagFromActiveSubShader);
    if (value == -1)
        return -1;
    // The first match wins: if subshaders 1 and 3 of the replacement both carry the value, 1 is
    // used.
    for (int i = 0; i < other->GetSubShaderCount(); ++i)
    {
        if (FindTag(other->GetSubShader(i).GetTags(), tagID) == value)
            return i;
    }
    return -1;
}

Kelto::Material* ResolveSlot(const BaseRenderer& renderer, int slot)
{
    Kelto::Material* material = renderer.GetMaterial(slot).Dereference();
    return material ? material : Kelto::Material::GetShaderlessMaterial();
}

// With the error shader standing in, a material without a shader is still matched against
// replacement tags and still gets a render queue.
Shader* ShaderOf(Kelto::Material& material)
{
    Shader* shader = material.GetShader();
    return shader ? shader : Shader::GetErrorShader();
}

// One material slot of one node, to be drawn with the replacement shader. The node and material
// are borrowed, so requests must not outlive the node array they were built from.
struct ReplacementRequest
{
    // Larger is nearer: both callers pass view-space z or a negated squared distance, so objects
    // in front of the camera have negative values.
    float distance;
    int32_t subShaderIndex;
    Kelto::Material* material;
    const VisibleNode* node;
    // The material slot, not the mesh subset; it is turned into a subset index when drawn.
    int32_t sourceMaterialIndex;
    int16_t sortingLayer;
    int16_t sortingOrder;
    uint16_t distanceSortOrder;
};

// Queues the slot unless no subshader of the replacement matches its material; such slots are
// dropped silently, which is how a tag filters the scene.
void AddReplacementRequest(std::vector<ReplacementRequest>& out, const VisibleNode& node, int slot, float distance,
                           const Shader& replacement, int tagID, bool tagSet)
{
    BaseRenderer& renderer = *node.renderer;
    Kelto::Material* material = ResolveSlot(renderer, slot);
    const int subShader = FindReplacementSubShader(replacement, ShaderOf(*material), tagID, tagSet);
    if (subShader < 0)
        return;
    // The sorting key packs the layer in its low 16 bits and the order in its high 16, both
    // signed: 0xFFFF0002 gives layer 2, order -1.
    out.push_back({distance, subShader, material, &node, slot, int16_t(renderer.m_SortingKey & 0xffff),
                   int16_t(renderer.m_SortingKey >> 16), uint16_t(renderer.GetDistanceSortingOrder())});
}

// Sorts the caller's requests in place, then draws every pass of each one's subshader. Expects the
// camera being rendered to be the render manager's current one, as its view matrix is used.
void DrawReplacementRequests(std::vector<ReplacementRequest>& requests, Shader& replacement)
{
    // Subshader comes before distance, so objects are front to back only within one subshader:
    // distance -2 draws before -10. std::sort is not stable, so requests equal in every key have
    // no fixed order.
    std::sort(requests.begin(), requests.end(), [](const ReplacementRequest& a, const ReplacementRequest& b) {
        if (a.sortingLayer != b.sortingLayer)
            return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        if (a.subShaderIndex != b.subShaderIndex)
            return a.subShaderIndex < b.subShaderIndex;
        if (a.distance != b.distance)
            return a.distance > b.distance;
        return a.distanceSortOrder > b.distanceSortOrder;
    });
    GfxDevice& device = GetGfxDevice();
    if (Camera* camera = GetRenderManager().GetCurrentCamera())
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    Shadewright::RuntimeShader* runtime = replacement.GetRuntimeShader();
    // Without a tag, requests take subshader 0 before anyone looks at the runtime shader, so a
    // replacement that has none is caught here.
    if (!runtime)
        return;
    for (const ReplacementRequest& request : requests)
    {
        device.SetInverseScale(1.0f);
        BaseRenderer& renderer = *request.node->renderer;
        ApplyCustomPropertiesToMaterial(renderer, *request.material, &replacement, request.subShaderIndex);
        const int passes = runtime->GetSubShader(request.subShaderIndex).GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
        {
            const ChannelBindings* channels =
                request.material->SetPassWithShader(pass, &replacement, request.subShaderIndex);
            // A pass that yields no channels is skipped for this object; its later passes still
            // run.
            if (!channels)
                continue;
            SetObjectMatrix(request.node->transformInfo.worldMatrix, request.node->transformInfo.transformType);
            renderer.Render(renderer.GetSubsetIndex(request.sourceMaterialIndex), *channels);
        }
    }
}

// The light pre-pass path's opaque part; objects it leaves over draw forward.
void DoPrePassThenForward(RenderLoop& loop, const ActiveLights& lights, bool linear, PrePassOutputs& out)
{
    // Fills out, which the caller keeps: the depth targets are needed again once the transparent
    // objects are drawn.
    DoPrePassRenderLoop(loop, loop.opaqueObjects, out, lights, linear);
    if (out.leftOvers.empty())
        return;
    // The leftovers receive the screen-space shadows the pre-pass produced, which may be null. The
    // call after this one skips the depth texture and adds these objects to the depth-normals
    // texture alone.
    DoForwardShaderRenderLoop(loop, out.leftOvers, true, true, out.screenShadow, lights, linear, false);
    RenderForwardObjectsIntoDepthTextures(*loop.camera, out.depthTarget, out.depthNormals, out.leftOvers,
                                          out.depthTargetOwnsDepth, true, true);
}

// Must run before BuildRenderObjectLists, which reads the view matrix, camera position and sort
// mode set here and appends to the lists without clearing them.
void PrepareFrame(RenderLoop& loop, bool skipRenderables, bool hasReplacement)
{
    Camera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    loop.cameraRect = camera.GetCurrentTargetRect();
    loop.cameraPosition = camera.GetPosition();
    loop.sortByViewDepth = camera.GetOrthographic();
    loop.skipRenderables = skipRenderables;
    loop.hasReplacementShader = hasReplacement;
    loop.opaqueObjects.clear();
    loop.transparentObjects.clear();
}
} // namespace

// The record storage belongs to the caller and is emptied here, so one vector can serve many runs
// and keep its capacity.
PreparedPassRun::PreparedPassRun(GfxDevice& device, std::vector<GfxPreparedDraw>& records, bool enabled)
    : m_Device(device), m_Records(records), m_Enabled(enabled)
{
    m_Records.clear();
}

// Call after the pass has been applied. It finds a state block that can stand for that pass, or
// leaves the block null, and then Draw hands everything to the collector. Each early return is a
// pass that a block cannot describe.
void PreparedPassRun::BeginPass(Kelto::Material& material, const Shader* shader, int subShader, int pass,
                                const ChannelBindings* channels, bool lightmapped)
{
    m_Block = nullptr;
    // A display list records the pass's values unresolved: no block can
    // stand for them.
    if (!m_Enabled || !channels || !shader || lightmapped || m_Device.IsRecording())
        return;
    const Shadewright::RuntimeShader* runtime = shader->GetRuntimeShader();
    if (!runtime || subShader < 0 || subShader >= runtime->GetSubShaderCount())
        return;
    const Shadewright::SubShader& sub = runtime->GetSubShader(subShader);
    if (pass < 0 || pass >= sub.GetTotalPassCount())
        return;
    const Shadewright::Pass& applied = *sub.GetPass(pass);
    if (applied.GetKind() != Shadewright::Pass::kKindNormal || channels != &applied.GetChannels())
        return;
    const Shadewright::PassState& state = applied.GetState();
    // A block carries blend, depth, alpha reference and channels but no programs, so a pass with a
    // program in any stage is left to the collector.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (state.GetProgram(stage))
            return;
    }
    // The states the pass just applied: those of the material's state key.
    if (state.ReadsUndeclaredProperties())
        return;
    // The states are looked up by the material's state hash; if they are not found, or blend or
    // depth is absent, the pass stays on the ordinary path.
    const Shadewright::PassState::DeviceStates* states = state.FindDeviceStates(material.GetStateHash());
    if (!states || !states->blend || !states->depth)
        return;
    // The reference may come from a material property, so two materials using the same pass can
    // need different blocks. The reuse test below compares its bits: a NaN matches itself, while 0
    // and -0 differ.
    const float alphaRef = state.alphaTestRef.Resolve(material.GetPropertiesIfBuilt());
    // The same pass set up again (an object of several passes sets it up
    // for each object) has the same block.
    if (m_LastBlock && &applied == m_LastPass && states->blend == m_LastBlock->desc.blend &&
        states->depth == m_LastBlock->desc.depth && channels == m_LastChannels &&
        std::memcmp(&alphaRef, &m_LastAlphaRef, sizeof(float)) == 0)
    {
        m_Block = m_LastBlock;
        return;
    }
    GfxDrawStateDesc desc;
    desc.blend = states->blend;
    desc.alphaRef = alphaRef;
    desc.depth = states->depth;
    desc.channels = *channels; // no combiners: the pass's stay bound
    // One block is remembered, so passes A, B, A ask the device three times, while A, A, A asks
    // once. A null result acts like an unsuitable pass.
    m_Block = m_LastBlock = m_Device.CreateDrawStateBlock(desc);
    m_LastPass = &applied;
    m_LastChannels = channels;
    m_LastAlphaRef = alphaRef;
}

// Call before the device receives the next object's values. Pending at-once records rely on the
// values current when they are sent, so a change sends them first: after records with inverse
// scale 1, an object with 0.5 flushes and another with 1 joins the run.
void PreparedPassRun::BeforeObjectValues(float lodFade, float inverseScale)
{
    if (m_AtOnce && !m_Records.empty() && (lodFade != m_LodFade || inverseScale != m_InverseScale))
        Flush();
}

// Turns the draw into a record when a block exists and the mesh is plain, else passes it to the
// collector. Each route flushes the other first, so at most one of the two holds pending draws and
// submission order is kept. The world matrix is kept by address and must stay valid until the next
// Flush.
void PreparedPassRun::Draw(BatchCollector& batch, BaseRenderer& renderer, int subsetIndex,
                           const ChannelBindings& channels, const Matrix4x4f& world, int transformType,
                           bool staticBatched, float lodFade, float inverseScale)
{
    // The collector makes a draw at once unless it is a mesh renderer's with positions.
    const bool atOnce = renderer.GetRendererType() != kRendererMesh || (channels.sourceMask & 1u) == 0;
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    // Static batches and renderers with custom properties get no mesh here, and so fall through to
    // the collector.
    if (m_Block && !staticBatched && !renderer.m_CustomProperties)
        mesh = renderer.GetPlainDrawMesh(subsetIndex, subMeshIndex);
    const SubMesh* subMesh = nullptr;
    VBO* vbo = nullptr;
    if (mesh && mesh->GetSubMeshCount() != 0)
    {
        // An index past the end draws the last submesh: index 5 of a mesh with 2 submeshes becomes
        // 1. The count test above keeps the upper bound from becoming -1.
        subMesh = &mesh->GetSubMesh(uint32_t(std::clamp(subMeshIndex, 0, int(mesh->GetSubMeshCount()) - 1)));
        vbo = mesh->GetSharedVBO(channels.sourceMask);
    }
    // A record draws from vertex 0; and what the collector would batch
    // dynamically stays with it.
    if (!vbo || subMesh->firstVertex != 0 ||
        (!atOnce && IsDynamicBatchingEnabled() && CanDynamicBatch(*mesh, channels.sourceMask, subMesh->vertexCount)))
    {
        // Earlier records must reach the device before this draw enters the collector.
        Flush();
        batch.Add(renderer, subsetIndex, channels, world, transformType);
        return;
    }
    // A run shares one transform type, since Flush sets normalization and backface once for the
    // whole list. Bits 0-1 are the normalization mode and bit 2 the backface flag: type 5 is mode
    // 1 with backface set.
    if (!m_Records.empty() && (atOnce != m_AtOnce || transformType != m_TransformType))
        Flush();
    // The collector's pending draws came earlier, so they go out before this record is queued.
    batch.Flush();
    m_AtOnce = atOnce;
    m_TransformType = transformType;
    m_LodFade = lodFade;
    m_InverseScale = inverseScale;
    GfxPreparedDraw& record = m_Records.emplace_back();
    record.state = m_Block;
    record.vbo = vbo;
    record.world = &world;
    record.firstIndexByte = subMesh->firstByte;
    record.indexCount = subMesh->indexCount;
    record.vertexCount = subMesh->vertexCount;
    record.topology = GfxPrimitiveType(subMesh->topology);
}

// Sends the pending records in order and empties the list. The single-record branch applies no
// state block, so it relies on that record's pass still being bound on the device.
void PreparedPassRun::Flush()
{
    if (m_Records.empty())
        return;
    if (m_Records.size() == 1)
    {
        // A list pays from its second record: one draw goes as the
        // per-object path would send it, under the pass it just applied.
        const GfxPreparedDraw& draw = m_Records[0];
        m_Device.SetWorldMatrixAndType(*draw.world, m_TransformType);
        draw.vbo->Draw(draw.state->desc.channels, draw.firstIndexByte, draw.indexCount, draw.topology, 0,
                       draw.vertexCount);
        m_Records.clear();
        return;
    }
    // What SetObjectMatrix sets besides the matrix, equal for the whole run.
    m_Device.SetNormalizationBackface(NormalizationMode(m_TransformType & 3), ((m_TransformType >> 2) & 1) != 0);
    m_Device.DrawPrepared(m_Records.data(), m_Records.size());
    // Counts records sent as lists; a lone record drawn above is not included.
    m_Sent += m_Records.size();
    m_Records.clear();
}

void PreparedPassRun::FlushAll(BatchCollector& batch)
{
    Flush();
    batch.Flush();
}

// Runs the renderables whose queue falls in the range and leaves next at the first one beyond it,
// so successive calls walk the container once. This needs keys in ascending order. With last 2500,
// an inclusive call runs queue 2500, while an exclusive one leaves it for the next call.
void RunLoopRenderables(RenderManager::Renderables::const_iterator& next,
                        const RenderManager::Renderables::const_iterator end, int first, int last, bool inclusive,
                        const CullResults& results)
{
    for (; next != end; ++next)
    {
        if (inclusive ? next->first > last : next->first >= last)
            break;
        // Entries below the range are stepped over and, as next has moved on, are not offered to
        // later calls.
        if (next->first >= first)
            next->second->RenderRenderable(results);
    }
}

// The caller owns the result and frees it with DeleteRenderLoop. The camera is borrowed.
RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = new RenderLoop();
    loop->camera = &camera;
    return loop;
}

void DeleteRenderLoop(RenderLoop* loop) { delete loop; }

// Creates the loop on first use. The deleter is stored beside it so that the camera can destroy it
// without knowing its type.
RenderLoop& GetCameraRenderLoop(Camera& camera)
{
    if (!camera.m_RenderLoop)
    {
        camera.m_RenderLoop = CreateRenderLoop(camera);
        camera.m_DestroyRenderLoop = &DestroyCameraRenderLoop;
    }
    return *static_cast<RenderLoop*>(camera.m_RenderLoop);
}

// Adds one entry per material slot, so a renderer with three materials can appear three times,
// even in both lists. Each entry keeps a pointer to its node in results.
void BuildRenderObjectLists(RenderLoop& loop, CullResults& results)
{
    Shader* replacement = results.replacementShader;
    const int tagID = results.replacementTagID;
    const bool tagSet = results.replacementTagSet;
    for (const VisibleNode& node : results.nodes)
    {
        if (!std::isfinite(node.transformInfo.invScale) || !node.renderer) // a node scaled to zero
            continue;
        BaseRenderer& renderer = *node.renderer;
        const Vector3f center = node.transformInfo.worldAABB.m_Center;
        const float viewZ = loop.worldToCamera.MultiplyPoint3(center).z;
        // Larger means nearer in both modes: an object 3 units away gets -9 by squared distance.
        // The bias is subtracted unscaled, so a bias of 1 makes that -10 and sorts it as farther.
        float distance = loop.sortByViewDepth ? viewZ : -SqrMagnitude(center - loop.cameraPosition);
        distance -= renderer.GetSortingDistanceBias();
        const int count = renderer.GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
        {
            Kelto::Material* material = ResolveSlot(renderer, slot);
            Shader* shader = ShaderOf(*material);
            int subShader = -1;
            if (replacement)
            {
                subShader = FindReplacementSubShader(*replacement, shader, tagID, tagSet);
                if (subShader < 0)
                    continue;
            }
            // A non-negative queue on the material wins. Otherwise the replacement's matched
            // subshader decides, then the material's own shader, then 2000, which is opaque.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
            {
                if (replacement && replacement->GetRuntimeShader())
                    queue = replacement->GetRuntimeShader()->GetSubShaderRenderQueue(subShader);
                else
                    queue = shader && shader->GetRuntimeShader() ? shader->GetRuntimeShader()->GetRenderQueue() : 2000;
            }
            RenderObjectData data;
            data.material = material;
            data.queueIndex = int16_t(queue);
            data.subsetIndex = uint16_t(renderer.GetSubsetIndex(slot));
            // Stays -1 when no replacement shader is in use.
            data.subShaderIndex = int16_t(subShader);
            data.sourceMaterialIndex = uint16_t(slot);
            data.lightmapIndex = renderer.m_LightmapIndex;
            data.distanceSortOrder = uint16_t(renderer.GetDistanceSortingOrder());
            data.staticBatchIndex = renderer.GetStaticBatchMeshID();
            data.distance = distance;
            // Positive in front of the camera, and free of both the sort mode and the bias.
            data.viewDepth = -viewZ;
            data.visibleNode = &node;
            data.shader = replacement ? replacement : shader;
            data.sortingLayer = int16_t(renderer.m_SortingKey & 0xffff);
            data.sortingOrder = int16_t(renderer.m_SortingKey >> 16);
            (queue > kOpaqueQueueLast ? loop.transparentObjects : loop.opaqueObjects).push_back(data);
        }
    }
}

// Draws the whole frame in a fixed order: opaque, skybox, after-opaque filters, transparent, depth
// textures. The results are borrowed for the duration of the call.
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& results, bool skipRenderables)
{
    GfxDevice& device = GetGfxDevice();
    // Saved so that the last line can restore it, whatever the steps between do to the device.
    const bool wireframe = device.GetWireframe();
    loop.cullResults = &results;
    loop.shadowCullData = results.shadowCullData;
    PrepareFrame(loop, skipRenderables, results.replacementShader != nullptr);
    BuildRenderObjectLists(loop, results);
    const bool linear = GetShaderActiveColorSpace() == 1;

    loop.queueFirst = 0;
    loop.queueEnd = kTransparentQueueStart;
    // Declared outside the branch because the final depth step reads it. On the other paths its
    // depth target stays null, and that step returns at once.
    PrePassOutputs prePass;
    if (renderPath == kRenderPathCodePrePass)
        DoPrePassThenForward(loop, results.activeLights, linear, prePass);
    else if (renderPath == kRenderPathCodeForward)
        DoForwardShaderRenderLoop(loop, loop.opaqueObjects, true, false, nullptr, results.activeLights, linear, true);
    else
        DoVertexLitRenderLoop(loop, loop.opaqueObjects, true, results.activeLights, linear, true);

    if (linear)
        device.SetSRGBWrite(true);
    // In linear color space, sRGB writing is switched on for the skybox alone and off again before
    // the filters.
    RenderCameraSkybox(*loop.camera);
    if (linear)
        device.SetSRGBWrite(false);
    // Runs before any transparent object is drawn, so these filters work on an image of opaque
    // objects and sky.
    RunImageFilters(loop, loop.camera->GetTargetTexture().instanceID, true);

    loop.queueFirst = kTransparentQueueStart;
    loop.queueEnd = kQueueEnd;
    // Only the vertex-lit path keeps its own loop here; the pre-pass path draws its transparent
    // objects with the forward loop.
    if (renderPath == kRenderPathCodeVertexLit)
        DoVertexLitRenderLoop(loop, loop.transparentObjects, false, results.activeLights, linear, false);
    else
        DoForwardShaderRenderLoop(loop, loop.transparentObjects, false, false, nullptr, results.activeLights, linear,
                                  false);

    RenderForwardObjectsIntoDepthTextures(*loop.camera, prePass.depthTarget, prePass.depthNormals,
                                          loop.transparentObjects, prePass.depthTargetOwnsDepth, false, false);
    // Both pointers refer to data of the caller's cull results, so they are dropped before
    // returning.
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    device.SetWireframe(wireframe);
}

// Targets are remembered by ID, so one destroyed before the release resolves to null and is
// skipped.
void AddTemporaryTarget(RenderLoop& loop, int32_t renderTextureID) { loop.temporaryTargets.push_back(renderTextureID); }

void ReleaseTemporaryTargets(RenderLoop& loop)
{
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    for (int32_t id : loop.temporaryTargets)
    {
        if (services.releaseTemporaryRenderTexture)
        {
            if (Texture* texture = PPtr<Texture>(id).Dereference())
                services.releaseTemporaryRenderTexture(texture);
        }
    }
    // The list is emptied even when no release service is set, so IDs do not carry over to the
    // next release.
    loop.temporaryTargets.clear();
    Shadewright::ReleaseGrabTextures();
}

void RunImageFilters(RenderLoop& loop, int32_t targetTextureID, bool afterOpaqueOnly)
{
    Camera* camera = loop.camera;
    if (!camera)
        return;
    const bool intermediate = camera->NeedsIntermediateTarget();
    // Direct output is requested only if there are filters to run; DoRender itself is called
    // either way.
    const bool direct = loop.imageFilters.HasFilters() && camera->RendersDirectlyToBackBuffer(intermediate);
    loop.imageFilters.DoRender(PPtr<RenderTexture>(targetTextureID).Dereference(), intermediate, afterOpaqueOnly,
                               direct, camera->GetUsingHDR());
}

// Adds objects to the camera's depth texture (mode bit 1) and depth-normals texture (bit 2) with
// replacement shaders. Mode 3 with skipDepthTexture set fills just the second. A null depthTexture
// stops both, even when depthNormals is given.
void RenderForwardObjectsIntoDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormals,
                                           const RenderObjectList& objects, bool useOwnDepth, bool skipDepthTexture,
                                           bool plainSetup)
{
    if (!depthTexture || objects.empty())
        return;
    const int setupFlags = plainSetup ? kRenderFlagSetTargets : kRenderFlagSetTargets | kRenderFlagSecondFilterTarget;
    const RenderSurfaceHandle cameraDepth = GetCameraTargetDepthSurface(camera);
    if (g_GraphicsCaps.hasDepthStencilRenderTexture && !skipDepthTexture && (camera.GetDepthTextureMode() & 1))
    {
        Shader* shader = FindHiddenShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader");
        if (shader && shader->IsSupported())
        {
            // Tests against the texture's own depth surface if it has one in use, else against the
            // camera's. The depth-normals branch takes the camera's in either case.
            SetColorWithDepthActive(depthTexture, useOwnDepth ? depthTexture->GetDepthSurface() : cameraDepth, 0);
            RenderQueueShaderReplacement(objects, *shader, "RenderType");
            // The replacement pass drew into another target, so the camera is set up again before
            // anything else draws.
            camera.SetupRender(setupFlags);
        }
    }
    if (depthNormals && (camera.GetDepthTextureMode() & 2))
    {
        Shader* shader = FindHiddenShader("Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader");
        if (shader && shader->IsSupported())
        {
            SetColorWithDepthActive(depthNormals, cameraDepth, 0);
            RenderQueueShaderReplacement(objects, *shader, "RenderType");
            camera.SetupRender(setupFlags);
        }
    }
}

// Draws every slot of the given nodes, with no split by render queue. A null or empty tag means no
// filtering: each slot uses subshader 0.
void RenderSceneShaderReplacement(const std::vector<VisibleNode>& nodes, Shader& shader, const char* tag)
{
    const bool tagSet = tag && tag[0] != 0;
    const int tagID = tagSet ? GetTagID(tag) : 0;
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    const Matrix4x4f view = camera ? const_cast<Camera*>(camera)->GetWorldToCameraMatrix() : Matrix4x4f::Identity();
    std::vector<ReplacementRequest> requests;
    requests.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        if (!node.renderer)
            continue;
        // Plain view-space z without the renderer's sorting bias, unlike the distances in the
        // object lists.
        const float distance = view.MultiplyPoint3(node.transformInfo.worldAABB.m_Center).z;
        for (int slot = 0, count = node.renderer->GetMaterialCount(); slot < count; ++slot)
            AddReplacementRequest(requests, node, slot, distance, shader, tagID, tagSet);
    }
    DrawReplacementRequests(requests, shader);
}

// The same drawing for entries already in a list, reusing their stored distance, bias included.
// The nodes those entries point to must still be alive.
void RenderQueueShaderReplacement(const RenderObjectList& objects, Shader& shader, const char* tag)
{
    const bool tagSet = tag && tag[0] != 0;
    const int tagID = tagSet ? GetTagID(tag) : 0;
    std::vector<ReplacementRequest> requests;
    requests.reserve(objects.size() / 4);
    for (const RenderObjectData& object : objects)
        AddReplacementRequest(requests, *object.visibleNode, object.sourceMaterialIndex, object.distance, shader,
                              tagID, tagSet);
    DrawReplacementRequests(requests, shader);
}
