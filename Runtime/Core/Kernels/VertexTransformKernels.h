#pragma once
// Whole-array vertex transforms for batching and sprite quads, four-lane SSE
// on x86-64 with scalar reference versions of identical results.
//
// Shared contract of every kernel here:
// - a point is transformed as M·(x, y, z, 1), a direction (normal, tangent
//   xyz) as the upper 3×3 block of M times (x, y, z); nothing is normalised;
//   a tangent's fourth float (handedness) is copied, never transformed;
// - outputs are written tightly packed, each vertex with exactly its own size:
//   no byte past the last output vertex is written, and no byte past the last
//   source vertex is read;
// - source runs from source up to sourceEnd; an empty range writes nothing.
//   sourceEnd - source should be a whole number of strides (a partial last
//   vertex is not processed);
// - nothing is allocated; any thread may call them on its own buffers. Source
//   and destination must not overlap.

#include "Runtime/Core/Math/Color32.h"

#include <cstdint>

class Matrix4x4f;

// Each source vertex starts with its position (3 floats), followed directly
// by its normal (3 floats) in the groups that have one. extraSource (extra
// bytes copied unchanged: colours, texture coordinates) and tangentSource (4
// floats) advance by the same sourceStride (bytes); tangentSource may be null
// outside the tangent group, extraSource when the extra size is 0.
using VertexTransformKernel = void (*)(const void* source, const void* sourceEnd, const void* extraSource,
                                       const Matrix4x4f& matrix, void* destination, int32_t sourceStride,
                                       const void* tangentSource);

// Output vertex of each group, in order:
//   position:                 position, extra bytes                (12 + extra)
//   position and normal:      position, normal, extra bytes        (24 + extra)
//   position, normal, tangent: position, normal, extra, tangent    (40 + extra)
enum class VertexTransformGroup : int
{
    Position = 0,
    PositionNormal = 1,
    PositionNormalTangent = 2,
};

inline constexpr int kVertexTransformExtraSizeCount = 6; // 0, 4, 8, 12, 16, 20 extra bytes
inline constexpr int kVertexTransformKernelCount = 3 * kVertexTransformExtraSizeCount;

// The 18 kernels: group by group, each for 0, 4, 8, 12, 16 and 20 extra bytes
// (index = group · 6 + extra / 4).
extern const VertexTransformKernel VertexTransformKernelTable[kVertexTransformKernelCount];
// The scalar versions, same order and results bit for bit.
extern const VertexTransformKernel VertexTransformKernelTableReference[kVertexTransformKernelCount];

// The kernel for a group and extra size; null when extraBytes is not one of
// 0, 4, …, 20.
VertexTransformKernel GetVertexTransformKernel(VertexTransformGroup group, int extraBytes);

// Sprite quads. Source vertices are 20 bytes: position (3 floats) and one
// texture coordinate (2 floats). The colour is written to every vertex; the
// normal is the negated third column of the matrix and the tangent its first
// column with handedness −1, the same for every vertex. Output, in order:
//   plain:                   position, colour, uv                   (24)
//   with normal:             position, normal, colour, uv           (36)
//   with normal and tangent: position, normal, colour, uv, tangent  (52)
using PositionUVTransformKernel = void (*)(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                                           void* destination, Color32 color);

enum class PositionUVChannels : int
{
    Plain = 0,
    Normal = 1,
    NormalTangent = 2,
};

inline constexpr int kPositionUVSourceStride = 20;
inline constexpr int kPositionUVTransformKernelCount = 3;

// Indexed by PositionUVChannels.
extern const PositionUVTransformKernel PositionUVTransformKernelTable[kPositionUVTransformKernelCount];
extern const PositionUVTransformKernel PositionUVTransformKernelTableReference[kPositionUVTransformKernelCount];
