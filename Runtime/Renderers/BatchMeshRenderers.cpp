/*
 * Walks a run of mesh draws from front to back and, at each head item, looks for the longest
 * stretch of following items that can share its batch. Items with a static batch ID try a static
 * batch and the others a dynamic one; whatever cannot be batched is drawn singly. The search
 * functions only measure a stretch, and the draw functions then fetch the meshes again and submit
 * them. A stretch ends at the first item that does not fit, so items are never reordered. The
 * inverse scale is saved at the start because a dynamic batch overwrites it and later single draws
 * need it back.
 */
#include "Runtime/Renderers/BatchMeshRenderers.h"

#include "Runtime/Renderers/BatchInstanceData.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/Rendering/DrawUtil.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <algorithm>
#include <bit>

namespace
{
const uint32_t kStaticBatchMaxIndices = 0xc000;
const uint32_t kDynamicBatchMaxIndices = 32000;
// A topology dynamic batching never takes (line strips cannot be indexed).
const int32_t kTopologyNeverDynamic = kPrimitiveLineStrip;
// Negative means no override; 0 and positive values force batching off and on.
int s_DynamicBatchingOverride = -1;

struct BatchItemView
{
    MeshRenderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    const SubMesh* subMesh = nullptr;
};

// The cast is unchecked, so it holds only while every item is a mesh renderer.
MeshRenderer* ItemRenderer(const BatchInstanceData& item)
{
    return static_cast<MeshRenderer*>(static_cast<Renderer*>(item.renderer));
}

// The sub-mesh of the subset index, clamped to the last one; null without sub-meshes.
const SubMesh* ClampedSubMesh(const Mesh& mesh, int32_t subset)
{
    const int count = int(mesh.GetSubMeshCount());
    if (count == 0)
        return nullptr;
    // With 2 sub-meshes, subset 5 selects sub-mesh 1 and a negative subset selects 0.
    return &mesh.GetSubMesh(uint32_t(std::clamp(subset, 0, count - 1)));
}

// The mesh may be null, and the sub-mesh is null too when there is no mesh or it has no
// sub-meshes; callers test before use.
BatchItemView ViewItem(const BatchInstanceData& item)
{
    BatchItemView view;
    view.renderer = ItemRenderer(item);
    view.mesh = view.renderer->GetMeshUsedForRendering();
    if (view.mesh)
        view.subMesh = ClampedSubMesh(*view.mesh, item.subsetIndex);
    return view;
}

// The sub-mesh item would add to a run that head started: null when its
// transform type or topology differs or it has nothing to draw.
const SubMesh* RunCandidate(const BatchInstanceData& head, const BatchInstanceData& item, int32_t topology,
                            Mesh*& mesh)
{
    // Returning here leaves mesh untouched, so callers may use it only when the result is not
    // null.
    if (item.transformType != head.transformType)
        return nullptr;
    mesh = ItemRenderer(item)->GetMeshUsedForRendering();
    const SubMesh* subMesh = mesh ? ClampedSubMesh(*mesh, item.subsetIndex) : nullptr;
    return subMesh && subMesh->topology == topology ? subMesh : nullptr;
}

// Reserves room for the indices that stitching strips can add. The head needs 1, for the repeat
// after an odd count; each later piece needs 3, for two joining indices and that repeat. It is an
// upper bound, as an even piece needs no repeat.
uint32_t StripExtra(int32_t topology, uint32_t extra)
{
    return topology == kPrimitiveTriangleStrip ? extra : 0;
}

void DrawSingle(const BatchInstanceData& item, const ChannelBindings& channels, const CustomPropertyBlock* block,
                float savedInverseScale)
{
    MeshRenderer* renderer = ItemRenderer(item);
    Mesh* mesh = renderer->GetMeshUsedForRendering();
    if (!mesh || !mesh->GetSharedVBO(channels.sourceMask))
        return;
    GfxDevice& device = GetGfxDevice();
    if (block)
        device.SetMaterialProperties(block->GetView());
    // An earlier dynamic batch in the same call may have left the inverse scale at 1.
    device.SetInverseScale(savedInverseScale);
    SetObjectMatrix(item.worldMatrix, item.transformType);
    DrawMeshSubset(*mesh, channels, item.subsetIndex);
}

// The static run starting at first (count of items in it).
size_t FindStaticRun(BatchInstanceData* items, size_t first, size_t count, const ChannelBindings& channels,
                     const BatchItemView& head, VBO* vbo, uint32_t headChannels, int staticID)
{
    const int32_t topology = head.subMesh->topology;
    // Strips of 100 and 50 indices count as 101 and then 154.
    uint32_t indices = head.subMesh->indexCount + StripExtra(topology, 1);
    size_t end = first + 1;
    for (; end < count; ++end)
    {
        const BatchInstanceData& item = items[end];
        if (ItemRenderer(item)->GetStaticBatchMeshID() != staticID)
            break;
        Mesh* mesh = nullptr;
        const SubMesh* subMesh = RunCandidate(items[first], item, topology, mesh);
        if (!subMesh)
            break;
        // The batch is drawn from one vertex buffer with one channel set, so a different buffer or
        // a different set of available channels ends the run.
        if (mesh->GetSharedVBO(channels.sourceMask) != vbo ||
            (mesh->GetAvailableChannels() & channels.sourceMask) != headChannels)
            break;
        const uint32_t added = subMesh->indexCount + StripExtra(topology, 3);
        // The limit itself is allowed: triangle lists of 30000 and 19152 indices add up to exactly
        // 49152 and still share a batch. The head is not tested, but an oversized head lets no
        // non-empty item join.
        if (indices + added > kStaticBatchMaxIndices)
            break;
        indices += added;
    }
    return end - first;
}

void DrawStaticRun(BatchInstanceData* items, size_t first, size_t runLength, const ChannelBindings& channels,
                   const BatchItemView& head, VBO& vbo)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginStaticBatching(channels, GfxPrimitiveType(head.subMesh->topology));
    for (size_t i = first; i < first + runLength; ++i)
    {
        const BatchItemView view = ViewItem(items[i]);
        IndexBufferData itemIndices;
        view.mesh->GetIndexBufferData(itemIndices);
        // Only the sub-mesh's ranges and the mesh's indices are passed; the vertices stay in the
        // shared buffer.
        device.StaticBatchMesh(view.subMesh->firstVertex, view.subMesh->vertexCount, itemIndices,
                               view.subMesh->firstByte, view.subMesh->indexCount);
    }
    // One matrix serves the whole run, since no vertices are transformed here. The items must
    // therefore agree on their transform; the search has compared only their transform types.
    device.EndStaticBatching(vbo, items[first].worldMatrix, items[first].transformType,
                             int(head.mesh->GetAvailableChannels()));
    // The fence is inserted after the batch has ended and then recorded on the head's mesh.
    head.mesh->SetPendingFence(device.InsertCPUFence());
}

// The dynamic run starting at first; its vertex and index totals.
size_t FindDynamicRun(BatchInstanceData* items, size_t first, size_t count, const ChannelBindings& channels,
                      const BatchItemView& head, uint32_t headChannels, uint32_t& vertices, uint32_t& indices)
{
    const int32_t topology = head.subMesh->topology;
    vertices = head.subMesh->vertexCount;
    indices = head.subMesh->indexCount + StripExtra(topology, 1);
    size_t end = first + 1;
    for (; end < count; ++end)
    {
        const BatchInstanceData& item = items[end];
        if (item.transformType != items[first].transformType)
            break;
        // A renderer with a subset index list is kept out of dynamic batches.
        if (!ItemRenderer(item)->GetSubsetIndices().empty())
            break;
        Mesh* mesh = nullptr;
        const SubMesh* subMesh = RunCandidate(items[first], item, topology, mesh);
        if (!subMesh)
            break;
        if (!CanDynamicBatch(*mesh, channels.sourceMask, subMesh->vertexCount))
            break;
        const uint32_t newVertices = vertices + subMesh->vertexCount;
        const uint32_t newIndices = indices + subMesh->indexCount + StripExtra(topology, 3);
        // Vertices must stay below 65536, while 32000 indices are still allowed. For list meshes
        // of 24 vertices and 36 indices the index limit comes first: 888 of them need 31968
        // indices, and one more would need 32004.
        if (newVertices >= kBatchMaxVertices || newIndices > kDynamicBatchMaxIndices)
            break;
        // The batch has one vertex layout, taken from the head, so every mesh must offer exactly
        // the same wanted channels.
        if (!mesh->GetSharedVBO(channels.sourceMask) ||
            (mesh->GetAvailableChannels() & channels.sourceMask) != headChannels)
            break;
        vertices = newVertices;
        indices = newIndices;
    }
    return end - first;
}

// False when the device has no room for the batch: the caller draws the run
// one by one.
bool DrawDynamicRun(BatchInstanceData* items, size_t first, size_t runLength, const ChannelBindings& channels,
                    uint32_t batchChannels, uint32_t vertices, uint32_t indices, int32_t topology)
{
    GfxDevice& device = GetGfxDevice();
    // Taken before the batch so that each mesh can be marked inside the loop; the fence itself is
    // inserted only after the batch has ended.
    const uint32_t fence = device.GetNextCPUFence();
    // Failing here leaves the meshes unmarked and the inverse scale unchanged, so the caller can
    // still draw the same items singly.
    if (!device.BeginDynamicBatching(channels, batchChannels, vertices, indices, GfxPrimitiveType(topology)))
        return false;
    int transformType = -1;
    for (size_t i = first; i < first + runLength; ++i)
    {
        const BatchItemView view = ViewItem(items[i]);
        if (!view.mesh || !view.subMesh)
            continue;
        VertexBufferData vertexData;
        // Only the channels the whole run has in common are requested, matching the layout given
        // to BeginDynamicBatching.
        view.mesh->GetVertexBufferData(vertexData, batchChannels);
        IndexBufferData indexData;
        view.mesh->GetIndexBufferData(indexData);
        view.mesh->SetPendingFence(fence);
        device.DynamicBatchMesh(items[i].worldMatrix, vertexData, view.subMesh->firstVertex,
                                view.subMesh->vertexCount, indexData, view.subMesh->firstByte,
                                view.subMesh->indexCount);
        // The run search admits only items with the head's transform type, so the last value
        // written stands for all of them.
        transformType = items[i].transformType;
    }
    // Vertices are transformed on the CPU, so a uniform scale is no longer
    // undone by the inverse scale: normals need full normalisation.
    if (transformType & kUniformScaleTransform)
        transformType = (transformType & ~(kUniformScaleTransform | kNonUniformScaleTransform)) |
                        kNonUniformScaleTransform;
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(transformType);
    device.InsertCPUFence();
    return true;
}
} // namespace

bool IsDynamicBatchingEnabled()
{
    if (s_DynamicBatchingOverride >= 0)
        return s_DynamicBatchingOverride != 0;
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Batching is on when no build settings are loaded.
    return !settings || settings->enableDynamicBatching;
}

void SetDynamicBatchingOverrideForTests(int enabled)
{
    s_DynamicBatchingOverride = enabled;
}

bool CanDynamicBatch(const Mesh& mesh, uint32_t wantedChannels, uint32_t vertexCount)
{
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() ||
        vertexCount > kDynamicBatchMaxMeshVertices)
        return false;
    // Counts the channels the pass wants, even those the mesh lacks. With 3 channels the limit of
    // 300 vertices gives exactly 900 attributes; with 5 channels only 180 vertices are allowed.
    // The vertex test above keeps the product small enough not to overflow.
    return uint32_t(std::popcount(wantedChannels)) * vertexCount <= kDynamicBatchMaxMeshAttributes;
}

void BatchMeshRenderers(BatchInstanceData* items, size_t count, const ChannelBindings& channels)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const float savedInverseScale = device.GetBuiltinParamValues().instanceVectors[kShaderInstanceVecScale].w;
    // The block comes from the first item alone and is set before any batch, because the batch
    // functions set none themselves.
    const CustomPropertyBlock* block = items[0].renderer->m_CustomProperties;
    if (block)
        device.SetMaterialProperties(block->GetView());
    const uint32_t wanted = channels.sourceMask;
    const bool dynamicEnabled = IsDynamicBatchingEnabled();

    size_t it = 0;
    while (it < count)
    {
        const BatchItemView head = ViewItem(items[it]);
        VBO* vbo = head.mesh ? head.mesh->GetSharedVBO(wanted) : nullptr;
        // An item without a mesh, vertex buffer or sub-mesh is passed over and draws nothing.
        if (!head.mesh || !vbo || !head.subMesh)
        {
            ++it;
            continue;
        }
        const uint32_t headChannels = head.mesh->GetAvailableChannels() & wanted;
        const int staticID = head.renderer->GetStaticBatchMeshID();
        size_t runLength = 1;
        // An item with a static batch ID is never tried for a dynamic batch, even when its static
        // run has length 1.
        if (staticID != 0)
        {
            runLength = FindStaticRun(items, it, count, channels, head, vbo, headChannels, staticID);
            IndexBufferData indexData;
            head.mesh->GetIndexBufferData(indexData);
            // Without CPU indices there is nothing to copy into the batch's index stream, so the
            // run falls through to single draws.
            if (runLength >= 2 && indexData.indices)
            {
                DrawStaticRun(items, it, runLength, channels, head, *vbo);
                it += runLength;
                continue;
            }
        }
        else if (dynamicEnabled)
        {
            const uint32_t headIndices = head.subMesh->indexCount + StripExtra(head.subMesh->topology, 1);
            // The head is tested here because FindDynamicRun checks only the items after it.
            if (CanDynamicBatch(*head.mesh, wanted, head.subMesh->vertexCount) && headIndices < kDynamicBatchMaxIndices &&
                head.subMesh->topology != kTopologyNeverDynamic)
            {
                uint32_t vertices = 0, indices = 0;
                runLength = FindDynamicRun(items, it, count, channels, head, headChannels, vertices, indices);
                if (runLength >= 2 &&
                    (vertices == 0 || indices == 0 ||
                     DrawDynamicRun(items, it, runLength, channels, headChannels, vertices, indices,
                                    head.subMesh->topology)))
                {
                    it += runLength;
                    continue;
                }
            }
        }
        for (size_t i = it; i < it + runLength; ++i)
            DrawSingle(items[i], channels, block, savedInverseScale);
        // runLength is at least 1, so the walk always moves on.
        it += runLength;
    }
}
