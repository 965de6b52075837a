/*
 * Applies a matrix to vertex channels that may lie in separate or shared buffers and writes them
 * tightly packed as position, normal, colour, uv0, uv1, tangent, skipping absent ones.
 * TransformVertices derives a scale for directions from the matrix, then either gives the whole
 * batch to a kernel found by PickKernel or runs its own loop over the vertices. Sprites take a
 * separate path with fixed source records and a table of kernels. Callers provide the output
 * memory, which GetTransformedVertexSize lets them size.
 */
#include "Runtime/Meshes/TransformVertices.h"

#include "Runtime/Core/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cmath>
#include <cstring>

namespace
{
// Widens the index before multiplying, so a large vertex number does not wrap at 32 bits where
// size_t is wider.
const uint8_t* At(const TransformSource& source, uint32_t vertex)
{
    return static_cast<const uint8_t*>(source.data) + size_t(vertex) * source.stride;
}

// The matrix is column-major with the translation in m[12] to m[14]. The bottom row is ignored and
// there is no divide by w. out must not overlap p, which is still read after out[0] is written.
void TransformPoint(const float* m, const float* p, float* out)
{
    out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
}

// Leaves out the translation, as a direction has no place.
void TransformDirection(const float* m, const float* v, float* out)
{
    out[0] = m[0] * v[0] + m[4] * v[1] + m[8] * v[2];
    out[1] = m[1] * v[0] + m[5] * v[1] + m[9] * v[2];
    out[2] = m[2] * v[0] + m[6] * v[1] + m[10] * v[2];
}

// The kernel for these sources, or null when their layout does not fit one:
// every channel one stride, the normal right after the position, at most one
// copied attribute, a tangent only with a normal.
VertexTransformKernel PickKernel(const TransformVertexSources& s, const void*& extra)
{
    const size_t stride = s.position.stride;
    const TransformSource* copied[3] = {&s.color, &s.uv0, &s.uv1};
    const int copiedSizes[3] = {4, 8, 8};
    int extraBytes = 0;
    extra = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        if (!copied[i]->data)
            continue;
        // A non-null extra means an attribute was already taken, so a second one, such as uv1
        // after uv0, ends the search. extra may then stay set, but the caller reads it only when
        // it gets a kernel.
        if (extra || copied[i]->stride != stride)
            return nullptr;
        extra = copied[i]->data;
        extraBytes = copiedSizes[i];
    }
    if (s.normal.data && (s.normal.stride != stride ||
                          static_cast<const uint8_t*>(s.normal.data) != At(s.position, 0) + 12))
        return nullptr;
    if (s.tangent.data && (!s.normal.data || s.tangent.stride != stride))
        return nullptr;
    // The kernels take the stride as an int32_t.
    if (stride > size_t(INT32_MAX))
        return nullptr;
    // A tangent without a normal has been refused above, so the first case implies both.
    const VertexTransformGroup group = s.tangent.data  ? VertexTransformGroup::PositionNormalTangent
                                       : s.normal.data ? VertexTransformGroup::PositionNormal
                                                       : VertexTransformGroup::Position;
    return GetVertexTransformKernel(group, extraBytes);
}
} // namespace

// Has to match, channel by channel, what the loop in TransformVertices writes; all six channels
// give 60 bytes. Position is counted in any case.
size_t GetTransformedVertexSize(const TransformVertexSources& s)
{
    return 12 + (s.normal.data ? 12 : 0) + (s.color.data ? 4 : 0) + (s.uv0.data ? 8 : 0) + (s.uv1.data ? 8 : 0) +
           (s.tangent.data ? 16 : 0);
}

// Writes count times GetTransformedVertexSize bytes, or nothing at all for a zero count or a
// missing position. forceGeneral skips the kernels, which lets both paths be compared.
void TransformVertices(const TransformVertexSources& sources, void* destination, const Matrix4x4f& matrix,
                       uint32_t count, bool forceGeneral)
{
    if (count == 0 || !sources.position.data)
        return;
    const float* m = matrix.GetPtr();
    // The first column alone stands for the scale of the matrix, so one factor serves all axes: a
    // uniform scale of 2 gives 0.5.
    const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // A column of almost no length keeps factor 1 instead of dividing by nearly zero, and so may
    // still go to a kernel.
    const float scale = columnLength > 1e-6f ? 1.0f / columnLength : 1.0f;

    // The kernels do not scale directions: they serve matrices whose first
    // column is of unit length, where both agree bit for bit.
    const void* extra = nullptr;
    const VertexTransformKernel kernel = forceGeneral || scale != 1.0f ? nullptr : PickKernel(sources, extra);
    if (kernel)
    {
        const uint8_t* begin = At(sources.position, 0);
        kernel(begin, begin + size_t(count) * sources.position.stride, extra, matrix, destination,
               int32_t(sources.position.stride), sources.tangent.data);
        return;
    }

    // The upper 3x3 scaled for directions (column-major like the matrix).
    float scaled[16] = {};
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            scaled[column * 4 + row] = m[column * 4 + row] * scale;
    }

    // The copied channels, gathered once: small batches call this per mesh.
    struct CopiedChannel
    {
        const uint8_t* data;
        size_t stride;
        bool eightBytes;
    };
    CopiedChannel copied[3];
    int copiedCount = 0;
    const TransformSource* copySources[3] = {&sources.color, &sources.uv0, &sources.uv1};
    for (int i = 0; i < 3; ++i)
    {
        // The order of copySources sets the output order. Only index 0, the colour, is 4 bytes
        // long; both uvs are 8.
        if (copySources[i]->data)
            copied[copiedCount++] = {static_cast<const uint8_t*>(copySources[i]->data), copySources[i]->stride, i != 0};
    }
    const uint8_t* position = static_cast<const uint8_t*>(sources.position.data);
    const uint8_t* normal = static_cast<const uint8_t*>(sources.normal.data);
    const uint8_t* tangent = static_cast<const uint8_t*>(sources.tangent.data);

    // A local copy: writes through the byte pointer below could otherwise
    // alias the caller's matrix and force it to be reloaded every vertex.
    float point[16];
    std::memcpy(point, m, sizeof(point));
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t v = 0; v < count; ++v)
    {
        float values[4];
        // memcpy reads the floats without requiring that the source address or stride be aligned
        // for them.
        std::memcpy(values, position + size_t(v) * sources.position.stride, 12);
        float result[3];
        TransformPoint(point, values, result);
        std::memcpy(out, result, 12);
        out += 12;
        if (normal)
        {
            std::memcpy(values, normal + size_t(v) * sources.normal.stride, 12);
            TransformDirection(scaled, values, result);
            std::memcpy(out, result, 12);
            out += 12;
        }
        for (int i = 0; i < copiedCount; ++i)
        {
            const uint8_t* from = copied[i].data + size_t(v) * copied[i].stride;
            if (copied[i].eightBytes)
            {
                std::memcpy(out, from, 8);
                out += 8;
            }
            else
            {
                std::memcpy(out, from, 4);
                out += 4;
            }
        }
        if (tangent)
        {
            std::memcpy(values, tangent + size_t(v) * sources.tangent.stride, 16);
            TransformDirection(scaled, values, result);
            std::memcpy(out, result, 12);
            // The tangent's w is not part of the direction, so it is taken from the source values
            // unchanged.
            std::memcpy(out + 12, values + 3, 4);
            out += 16;
        }
    }
}

void TransformSpriteVertices(const void* source, size_t byteCount, void* destination, const Matrix4x4f& matrix,
                             Color32 color, bool withNormal, bool withTangent)
{
    // withTangent counts only together with withNormal; alone it gives the plain form.
    const PositionUVChannels channels = !withNormal ? PositionUVChannels::Plain
                                        : withTangent ? PositionUVChannels::NormalTangent
                                                      : PositionUVChannels::Normal;
    const uint8_t* begin = static_cast<const uint8_t*>(source);
    // Rounds down to whole records: with 20-byte records, 47 bytes become 40. Less than one record
    // makes begin and end equal.
    const size_t whole = byteCount - byteCount % kPositionUVSourceStride;
    // The enum value is the table index, so the table must keep the order of PositionUVChannels.
    PositionUVTransformKernelTable[int(channels)](begin, begin + whole, matrix, destination, color);
}
