#pragma once
// The vertex side of dynamic batching: a mesh's vertices, in whatever stream
// layout it has, transformed into the batch's interleaved layout (the channels
// of the batch's mask in channel order, each with its default size).

#include <cstdint>

class Matrix4x4f;
struct VertexBufferData;

// Whether every channel of channelMask that the data has can be read for
// vertices [firstVertex, firstVertex + vertexCount) within the data's bytes;
// logs an error and answers false otherwise.
bool CanReadBatchVertices(const VertexBufferData& data, uint32_t firstVertex, uint32_t vertexCount,
                          uint32_t channelMask);

// Writes the vertices to destination: positions as points, normals and
// tangent directions by the matrix's upper 3x3 (not renormalised; tangent w
// copied), other channels copied. A channel of the mask that the data lacks is
// written as zeros; a channel stored smaller than its default size is padded
// with zeros.
void TransformBatchVertices(const Matrix4x4f& matrix, const VertexBufferData& data, uint32_t firstVertex,
                            uint32_t vertexCount, uint32_t channelMask, uint8_t* destination);
