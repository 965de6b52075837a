#pragma once
// Writers of the batching commands whose records name caller memory (index
// and vertex sources). The caller moves on as soon as the call returns, so
// the bytes are copied into the stream behind the record as bulk data, and
// the worker points its copy of the record at them:
//   StaticBatchMesh      [A8 32] D(index count x 2)
//   DynamicBatchMesh     [A8 184] D(vertex buffer size) D(index count x 2)
//   DynamicBatchVertices [A8 96] D(vertex bytes, carried in the record's pad
//                        at 76) D(index count x 2)
//   SkinMesh             [A8 120] [A8 real-VBO cell] D(source vertices)
//                        D(bone influences); the skin matrices and blend
//                        weights live in the job's own block, which the job
//                        frees, and the blend shapes stay the mesh's
// A null source travels as a null pointer and no bytes.

#include <cstdint>

class GfxCommandWriter;
class Matrix4x4f;
struct IndexBufferData;
struct SkinMeshInfo;
struct VertexBufferData;

void WriteStaticBatchMesh(GfxCommandWriter& writer, uint32_t firstVertex, uint32_t vertexCount,
                          const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount);
void WriteDynamicBatchMesh(GfxCommandWriter& writer, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                           uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                           uint32_t firstIndexByte, uint32_t indexCount);
// vertexBytes: the bytes at vertices (vertex count times the batch's stride).
void WriteDynamicBatchVertices(GfxCommandWriter& writer, const Matrix4x4f& matrix, const void* vertices,
                               uint32_t vertexBytes, uint32_t vertexCount, const uint16_t* indices,
                               uint32_t indexCount, int transformArgument);

// The bytes SkinMesh copies behind its record; both sides size them from the
// record itself.
uint32_t GetSkinMeshSourceBytes(const SkinMeshInfo& skin);
uint32_t GetSkinMeshInfluenceBytes(const SkinMeshInfo& skin);
// SkinMesh [A8 120] [A8 real-VBO cell] [source bytes] [influence bytes].
// vboCell: the real-VBO cell of the destination buffer (null: the job writes
// to the record\'s own destination).
void WriteSkinMesh(GfxCommandWriter& writer, const SkinMeshInfo& skin, void** vboCell);
