#pragma once
// Vertex transform helpers for batching: mesh channels (each a pointer and a
// stride) transformed by one matrix into a tightly packed destination, and
// sprite quads (position and uv records) expanded to drawable vertices.
// Stateless; any thread, on the caller's buffers.

#include "Runtime/Core/Math/Color32.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// One source channel: the first element and the bytes between vertices;
// data null when the channel is not wanted.
struct TransformSource
{
    const void* data = nullptr;
    size_t stride = 0;
};

struct TransformVertexSources
{
    TransformSource position; // required
    TransformSource normal;
    TransformSource color;
    TransformSource uv0;
    TransformSource uv1;
    TransformSource tangent;
};

// Bytes one output vertex takes for these sources.
size_t GetTransformedVertexSize(const TransformVertexSources& sources);

// Writes count vertices, each: position transformed as a point (3 floats);
// the normal by the upper 3x3 times 1 / |first column| (1 when that length is
// not above 1e-6), not renormalised (3 floats); the colour (4 bytes), uv0 and
// uv1 (8 bytes each) copied; the tangent's xyz like the normal, its w copied
// (4 floats). Absent sources are left out. The vectorised kernels serve the
// common layouts with the same output; forceGeneral takes the per-vertex loop.
void TransformVertices(const TransformVertexSources& sources, void* destination, const Matrix4x4f& matrix,
                       uint32_t count, bool forceGeneral = false);

// source: byteCount bytes of 20-byte records (position xyz, uv xy). Each
// output record: the transformed position, with normal the negated third
// matrix column, the colour, the uv, with normal and tangent the first matrix
// column with w = -1. Without the normal: position, colour, uv.
void TransformSpriteVertices(const void* source, size_t byteCount, void* destination, const Matrix4x4f& matrix,
                             Color32 color, bool withNormal, bool withTangent);
