/*
 * Deforms mesh vertices on the CPU in up to two stages, blend shapes and then bones.
 * DeformSkinnedMesh chooses the stages: blended vertices go to a scratch copy that stands in as
 * the source for skinning, where the vectorised path is tried first and the scalar one runs if it
 * declines. Matrices and weights share one block that belongs to the SkinMeshInfo; the job only
 * reads it, and the release function frees it. InstallSkinMeshJobServices gives the device both
 * functions.
 */
#include "Runtime/Meshes/SkinMesh.h"

#include "Runtime/Meshes/MeshTypes.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"

#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cstring>

namespace
{
// The limit applies to a channel's weight and again to each frame's share, so a channel exactly on
// a frame's full weight costs one pass instead of two.
const float kBlendShapeEpsilon = 1e-4f;

// Copying through memcpy means the vertex bytes need no float alignment.
void AddScaled(uint8_t* vertex, int offset, const Vector3f& delta, float weight)
{
    float value[3];
    std::memcpy(value, vertex + offset, sizeof value);
    value[0] += weight * delta.x;
    value[1] += weight * delta.y;
    value[2] += weight * delta.z;
    std::memcpy(vertex + offset, value, sizeof value);
}

// The matrix is stored by columns, with the translation in elements 12 to 14; only points receive
// it. Directions use the same 3x3 part and are not normalised afterwards. The input is copied out
// first, so source and destination may be the same address.
void TransformInto(const float* m, const uint8_t* source, uint8_t* destination, bool point)
{
    float in[3], out[3];
    std::memcpy(in, source, sizeof in);
    out[0] = m[0] * in[0] + m[4] * in[1] + m[8] * in[2];
    out[1] = m[1] * in[0] + m[5] * in[1] + m[9] * in[2];
    out[2] = m[2] * in[0] + m[6] * in[1] + m[10] * in[2];
    if (point)
    {
        out[0] += m[12];
        out[1] += m[13];
        out[2] += m[14];
    }
    std::memcpy(destination, out, sizeof out);
}

// Channels is 0 for positions, 1 to add normals and 2 to add tangents as well. Both parameters are
// fixed at compile time, which keeps these choices out of the vertex loop.
template<int Bones, int Channels>
void SkinVerticesScalar(const SkinMeshInfo& info)
{
    // Bytes of influence data per vertex; a wrong step would pair vertices with the bones of
    // others.
    constexpr size_t kInfluenceBytes = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;
    const uint8_t* source = static_cast<const uint8_t*>(info.source);
    const uint8_t* influence = static_cast<const uint8_t*>(info.boneInfluences);
    uint8_t* destination = static_cast<uint8_t*>(info.destination);
    for (int32_t v = 0; v < info.vertexCount; ++v)
    {
        float storage[16];
        const float* m = BlendSkinMatrix(Bones, info.skinMatrices, influence, storage);
        TransformInto(m, source, destination, true);
        if constexpr (Channels >= 1)
            TransformInto(m, source + info.normalOffset, destination + info.normalOffset, false);
        if constexpr (Channels >= 2)
        {
            TransformInto(m, source + info.tangentOffset, destination + info.tangentOffset, false);
            // The fourth float of the tangent is not part of the direction, so it is carried over
            // unchanged.
            std::memcpy(destination + info.tangentOffset + 12, source + info.tangentOffset + 12, 4);
        }
        source += info.sourceStride;
        destination += info.destinationStride;
        influence += kInfluenceBytes;
    }
}

// Tangents without normals fall through to the position-only version and are not written.
template<int Bones>
void SkinVerticesForBones(const SkinMeshInfo& info)
{
    if (info.skinNormals && info.skinTangents)
        SkinVerticesScalar<Bones, 2>(info);
    else if (info.skinNormals)
        SkinVerticesScalar<Bones, 1>(info);
    else
        SkinVerticesScalar<Bones, 0>(info);
}

SkinChannels ChannelsOf(const SkinMeshInfo& info)
{
    if (info.skinNormals && info.skinTangents)
        return SkinChannels::PositionNormalTangent;
    return info.skinNormals ? SkinChannels::PositionNormal : SkinChannels::Position;
}

// The test avoids a memcpy of a buffer onto itself, which the standard does not allow.
void CopyVertices(const SkinMeshInfo& info, const void* source)
{
    if (info.destination != source)
        std::memcpy(info.destination, source, size_t(info.sourceStride) * size_t(info.vertexCount));
}

// Frees the buffers only; the info itself stays with the caller.
void ReleaseSkinJob(SkinMeshInfo* info)
{
    if (info)
        FreeSkinMeshBuffers(*info);
}

void RunSkinJob(SkinMeshInfo* info)
{
    if (info)
        SkinMeshJob(info);
}
} // namespace

// Matrices come first and so get the 64-byte alignment; the weights follow directly. With 64-byte
// matrices, 2 bones and 3 channels take 128 + 12 = 140 bytes. Negative counts are treated as 0.
// The info must not already own a block, because its pointer is overwritten, and the caller has to
// fill the contents.
void AllocateSkinMeshBuffers(SkinMeshInfo& info)
{
    const size_t matrixBytes = size_t(std::max(info.boneCount, 0)) * sizeof(Matrix4x4f);
    const size_t weightBytes = size_t(std::max(info.blendShapeChannelCount, 0)) * sizeof(float);
    if (matrixBytes + weightBytes == 0)
        return;
    uint8_t* block = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kMemSkinning, matrixBytes + weightBytes, 64));
    info.bufferBlock = block;
    if (matrixBytes)
        info.skinMatrices = reinterpret_cast<Matrix4x4f*>(block);
    if (weightBytes)
        info.blendShapeWeights = reinterpret_cast<float*>(block + matrixBytes);
}

// Both arrays lie inside the one block, so a single free covers them. Clearing the pointers lets a
// second call do nothing.
void FreeSkinMeshBuffers(SkinMeshInfo& info)
{
    if (info.bufferBlock)
        KELTO_FREE(kMemSkinning, info.bufferBlock);
    info.bufferBlock = nullptr;
    info.skinMatrices = nullptr;
    info.blendShapeWeights = nullptr;
}

void ApplyBlendShape(const MeshBlendShape& frame, float weight, const SkinMeshInfo& info, void* destination)
{
    // Written as a negated test so that a NaN weight is rejected too.
    if (!(weight > kBlendShapeEpsilon))
        return;
    weight = std::min(weight, 1.0f);
    const BlendShapeData& data = *info.blendShapes;
    const bool withNormals = info.skinNormals && frame.hasNormals;
    // Tangent deltas apply only together with normal deltas.
    const bool withTangents = withNormals && info.skinTangents && frame.hasTangents;
    uint8_t* vertices = static_cast<uint8_t*>(destination);
    // A frame that claims more deltas than the list holds stops at the end of the list.
    const size_t end = std::min<size_t>(size_t(frame.firstVertex) + frame.vertexCount, data.vertices.size());
    for (size_t i = frame.firstVertex; i < end; ++i)
    {
        const BlendShapeVertex& delta = data.vertices[i];
        // Deltas are sparse and each names the vertex it moves; an index outside the mesh would
        // write past the destination.
        if (delta.index >= uint32_t(info.vertexCount))
            continue;
        uint8_t* vertex = vertices + size_t(delta.index) * size_t(info.sourceStride);
        AddScaled(vertex, 0, delta.vertex, weight);
        if (withNormals)
            AddScaled(vertex, info.normalOffset, delta.normal, weight);
        if (withTangents)
            AddScaled(vertex, info.tangentOffset, delta.tangent, weight);
    }
}

void ApplyBlendShapes(const SkinMeshInfo& info, const void* source, void* destination)
{
    // Deltas are added on top of this copy, so it has to come first. The two buffers must not
    // overlap.
    std::memcpy(destination, source, size_t(info.sourceStride) * size_t(info.vertexCount));
    const BlendShapeData* data = info.blendShapes;
    if (!data)
        return;
    const int channelCount = std::min<int>(info.blendShapeChannelCount, int(data->channels.size()));
    for (int i = 0; i < channelCount; ++i)
    {
        const float w = info.blendShapeWeights[i];
        if (!(w > kBlendShapeEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data->channels[size_t(i)];
        const int f = channel.frameIndex;
        const int c = channel.frameCount;
        // A channel whose frames do not lie fully within both the shapes and the full weights is
        // skipped.
        if (c <= 0 || f < 0 || size_t(f) + size_t(c) > data->shapes.size() || size_t(f) + size_t(c) > data->fullWeights.size())
            continue;
        const float first = data->fullWeights[size_t(f)];
        // Below its full weight the first frame fades in from nothing: at full weight 100, a
        // weight of 30 applies it at 0.3. A single frame also takes this path above its full
        // weight, where ApplyBlendShape clamps to 1.
        if (w < first || c == 1)
        {
            ApplyBlendShape(data->shapes[size_t(f)], w / first, info, destination);
            continue;
        }
        // Finds the pair of frames around w, stopping at the last pair. For full weights 50, 100,
        // 200 and w = 150, k becomes 1 and t is 0.5, so the second and third frames each apply by
        // half.
        int k = 0;
        while (k < c - 2 && data->fullWeights[size_t(f + k + 1)] < w)
            ++k;
        const size_t lower = size_t(f + k), upper = size_t(f + k + 1);
        // Above the last full weight t exceeds 1: the upper frame is clamped to 1, and the lower
        // one gets a negative weight and is dropped.
        const float t = (w - data->fullWeights[lower]) / (data->fullWeights[upper] - data->fullWeights[lower]);
        ApplyBlendShape(data->shapes[lower], 1.0f - t, info, destination);
        ApplyBlendShape(data->shapes[upper], t, info, destination);
    }
}

// Bone counts other than 1, 2 and 4 leave the destination untouched.
void SkinVertices(const SkinMeshInfo& info)
{
    switch (info.bonesPerVertex)
    {
    case 1:
        SkinVerticesForBones<1>(info);
        break;
    case 2:
        SkinVerticesForBones<2>(info);
        break;
    case 4:
        SkinVerticesForBones<4>(info);
        break;
    default:
        break;
    }
}

bool SkinVerticesOptimized(const SkinMeshInfo& info)
{
    if (info.skinTangents && !info.skinNormals)
        return false;
    const SkinChannels channels = ChannelsOf(info);
    const int packed = GetSkinVertexSize(channels);
    // The vectorised routines step by the packed size: any other layout
    // would make them read and write past the buffers.
    if (info.sourceStride != packed || info.destinationStride != packed)
        return false;
    if (info.skinNormals && info.normalOffset != 12)
        return false;
    if (info.skinTangents && info.tangentOffset != 24)
        return false;
    const SkinKernel kernel = GetSkinKernel(info.bonesPerVertex, channels);
    if (!kernel)
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(info.source);
    // The kernel takes the source as a begin and end pointer instead of a vertex count.
    kernel(info.skinMatrices, source, source + size_t(packed) * size_t(info.vertexCount), info.boneInfluences,
           info.destination);
    return true;
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.vertexCount <= 0 || !info.source || !info.destination)
        return;
    const bool blend = info.blendShapeChannelCount > 0 && info.blendShapes && info.blendShapeWeights;
    if (!blend && info.boneCount == 0)
    {
        CopyVertices(info, info.source);
        return;
    }
    void* blended = nullptr;
    const void* original = info.source;
    if (blend)
    {
        // The source may be mesh data that other jobs are reading, so blending works on a scratch
        // copy with the same layout.
        blended = KELTO_MALLOC_ALIGNED(kMemSkinning, size_t(info.sourceStride) * size_t(info.vertexCount), 16);
        ApplyBlendShapes(info, info.source, blended);
        if (info.boneCount == 0)
        {
            CopyVertices(info, blended);
            KELTO_FREE(kMemSkinning, blended);
            return;
        }
        info.source = blended;
    }
    // With bones but no matrices or influences, the destination keeps its contents.
    if (info.skinMatrices && info.boneInfluences && !SkinVerticesOptimized(info))
        SkinVertices(info);
    // The scratch copy is about to be freed, so the info must stop pointing at it.
    info.source = original;
    if (blended)
        KELTO_FREE(kMemSkinning, blended);
}

int SkinMeshJob(SkinMeshInfo* info)
{
    DeformSkinnedMesh(*info);
    return 0;
}

void InstallSkinMeshJobServices()
{
    // Starting from the current services keeps the entries that are not replaced here.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.skinMeshJob = &RunSkinJob;
    services.releaseSkinJob = &ReleaseSkinJob;
    SetGfxDeviceServices(services);
}
