/*
 * Serialises batched draws and skinning jobs as an opcode, a fixed-size record and then the arrays
 * that the record describes. The record goes first because the reader sizes the arrays from its
 * fields. Array order is part of the format: vertices come before indices, and skin source
 * vertices before bone influences. A null array contributes no bytes, whatever count came with it.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands.h"

#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands_Local.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"

#include "Runtime/GraphicsDevice/SkinMeshInfo.h"

#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstring>

namespace
{
uint32_t BatchIndexBytes(const uint16_t* indices, uint32_t count)
{
    // Indices are 16 bits wide, so 300 of them take 600 bytes.
    return indices ? count * 2u : 0u;
}
} // namespace

void WriteStaticBatchMesh(GfxCommandWriter& writer, uint32_t firstVertex, uint32_t vertexCount,
                          const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    const StaticBatchMeshCommand record = {firstVertex, vertexCount, indices, firstIndexByte, indexCount};
    writer.WriteCommand(kGfxCmdStaticBatchMesh);
    writer.WriteValue(&record, sizeof(record), 8);
    // The size comes from indices.count, the whole array, and not from indexCount, so the record's
    // firstIndexByte needs no adjustment for the copy.
    writer.WriteBufferData(indices.indices, BatchIndexBytes(indices.indices, indices.count));
}

void WriteDynamicBatchMesh(GfxCommandWriter& writer, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                           uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                           uint32_t firstIndexByte, uint32_t indexCount)
{
    DynamicBatchMeshCommand record;
    std::memcpy(record.matrix, &matrix, sizeof(record.matrix));
    record.vertices = vertices;
    // A null buffer with a leftover size would make the reader wait for bytes that never come. The
    // size is cleared in the record, and that same field sizes the payload below.
    if (!record.vertices.buffer)
        record.vertices.bufferSize = 0;
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    record.indices = indices;
    record.firstIndex = firstIndexByte;
    record.indexCount = indexCount;
    writer.WriteCommand(kGfxCmdDynamicBatchMesh);
    writer.WriteValue(&record, sizeof(record), 8);
    writer.WriteBufferData(vertices.buffer, record.vertices.bufferSize);
    writer.WriteBufferData(indices.indices, BatchIndexBytes(indices.indices, indices.count));
}

void WriteDynamicBatchVertices(GfxCommandWriter& writer, const Matrix4x4f& matrix, const void* vertices,
                               uint32_t vertexBytes, uint32_t vertexCount, const uint16_t* indices,
                               uint32_t indexCount, int transformArgument)
{
    DynamicBatchVerticesCommand record;
    std::memcpy(record.matrix, &matrix, sizeof(record.matrix));
    record.vertices = vertices;
    record.vertexCount = vertexCount;
    // The record and the payload both take this adjusted size, so they cannot disagree when
    // vertices is null.
    record.vertexBytes = vertices ? vertexBytes : 0;
    record.indices = indices;
    record.indexCount = indexCount;
    record.transformArgument = transformArgument;
    writer.WriteCommand(kGfxCmdDynamicBatchVertices);
    writer.WriteValue(&record, sizeof(record), 8);
    writer.WriteBufferData(vertices, record.vertexBytes);
    writer.WriteBufferData(indices, BatchIndexBytes(indices, indexCount));
}

uint32_t GetSkinMeshSourceBytes(const SkinMeshInfo& skin)
{
    // The signed fields are checked before the casts below, since a negative value would turn into
    // a huge unsigned size. A stride of 32 with 100 vertices gives 3200 bytes.
    if (!skin.source || skin.sourceStride <= 0 || skin.vertexCount <= 0)
        return 0;
    return uint32_t(skin.sourceStride) * uint32_t(skin.vertexCount);
}

uint32_t GetSkinMeshInfluenceBytes(const SkinMeshInfo& skin)
{
    if (!skin.boneInfluences || skin.vertexCount <= 0)
        return 0;
    // Only 4 and 2 select the influence structs. Any other value, 1 included, means one int32 per
    // vertex, so 100 vertices take 400 bytes.
    const uint32_t perVertex = skin.bonesPerVertex == 4   ? sizeof(BoneInfluence4)
                               : skin.bonesPerVertex == 2 ? sizeof(BoneInfluence2)
                                                          : sizeof(int32_t);
    return perVertex * uint32_t(skin.vertexCount);
}

void WriteSkinMesh(GfxCommandWriter& writer, const SkinMeshInfo& skin, void** vboCell)
{
    // The address is widened to 64 bits so that it fills the eight bytes written below whatever
    // the pointer size.
    const uint64_t cell = reinterpret_cast<uintptr_t>(vboCell);
    writer.WriteCommand(kGfxCmdSkinMesh);
    writer.WriteValue(&skin, sizeof(skin), 8);
    writer.WriteValue(&cell, 8, 8);
    writer.WriteBufferData(skin.source, GetSkinMeshSourceBytes(skin));
    writer.WriteBufferData(skin.boneInfluences, GetSkinMeshInfluenceBytes(skin));
    writer.Submit();
}
