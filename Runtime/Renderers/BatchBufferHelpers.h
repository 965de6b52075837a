#pragma once
// Appending one mesh's indices and transformed vertices to a batch's buffers
// (static and dynamic batching). 16-bit indices; callers size the
// destinations (a strip piece of n indices needs up to n + 3).
// Stateless; any thread, on the caller's buffers.

#include "Runtime/Core/Math/Color32.h"

#include <cstdint>

class Matrix4x4f;
struct VertexBufferData;

// Appends n source indices to destination, which holds count indices
// (count is advanced). Strips are stitched: when destination is not empty
// its last index and the first source index go first (two degenerate
// triangles), and after an odd piece its last index is repeated so the next
// piece keeps its winding.
void AppendStripIndices(uint16_t* destination, uint32_t& count, const uint16_t* source, uint32_t n, bool isStrip);

// Writes the n indices at byte offset sourceByteOffset of source, each plus
// (batchVertexBase - firstVertex) modulo 2^16. A strip piece after the first
// (batchVertexBase not 0) starts with the index just before destination and
// its first index; an odd strip piece repeats its last. Returns the count
// written.
uint32_t AppendOffsetIndices(uint16_t* destination, const uint16_t* source, uint32_t sourceByteOffset, uint32_t n,
                             uint32_t firstVertex, uint32_t batchVertexBase, bool isStrip);

// The vertices [firstVertex, firstVertex + vertexCount) of the channels in
// channelMask that data has, transformed by matrix into destination (see
// TransformVertices). Returns vertexCount.
uint32_t AppendTransformedVertices(void* destination, const Matrix4x4f& matrix, const VertexBufferData& data,
                                   uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);

// Sprite vertices (20-byte records) with one colour into vertexDestination,
// then the indices into indexDestination, each plus batchVertexBase when it
// is not 0 (16-bit arithmetic).
void AppendTransformedSpriteVertices(void* vertexDestination, uint16_t* indexDestination, uint32_t channelMask,
                                     const Matrix4x4f& matrix, const void* source, uint32_t vertexCount,
                                     const uint16_t* sourceIndices, uint32_t indexCount, Color32 color,
                                     uint32_t batchVertexBase);
