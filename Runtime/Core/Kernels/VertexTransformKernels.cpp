/*
 * Transforms vertex arrays by one matrix and writes them out tightly packed, in two families:
 * general vertices with an optional normal, extra bytes and tangent, and textured quads whose
 * normal and tangent come from the matrix itself. The layout is fixed by template parameters, so
 * offsets and copy sizes are compile-time constants. Each family has a scalar loop and, where
 * available, an SSE loop that must write the same fields at the same offsets. Tables list the
 * instantiations, and GetVertexTransformKernel turns a group and extra size into an index.
 */
#include "Runtime/Core/Kernels/VertexTransformKernels.h"

#include "Runtime/Core/Kernels/KernelMath_Local.h"

namespace
{
using namespace KernelMath;

// Output bytes of the position, normal and tangent channels of a group.
template <int Group>
constexpr int kNormalBytes = Group >= 1 ? 12 : 0;
template <int Group>
constexpr int kTangentBytes = Group >= 2 ? 16 : 0;

// Scalar form, which moves dst on field by field. Source, extra and tangent are separate cursors
// sharing one stride, so they can point at different offsets inside the same interleaved vertices.
template <int Group, int ExtraBytes>
void TransformVerticesReference(const void* source, const void* sourceEnd, const void* extraSource,
                                const Matrix4x4f& matrix, void* destination, int32_t sourceStride,
                                const void* tangentSource)
{
    const float* m = matrix.m_Data;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);
    const uint8_t* tangent = static_cast<const uint8_t*>(tangentSource);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    // Only sourceStride moves src towards end, so it must be greater than zero.
    for (; src < end; src += sourceStride)
    {
        float in[6], out[3];
        // Reads 12 or 24 bytes and no more, as the last vertex may end right there. The normal
        // must directly follow the position.
        ReadFloats(src, in, Group >= 1 ? 6 : 3);
        TransformPointScalar(m, in, out);
        std::memcpy(dst, out, 12);
        dst += 12;
        if constexpr (Group >= 1)
        {
            TransformDirectionScalar(m, in + 3, out);
            std::memcpy(dst, out, 12);
            dst += 12;
        }
        // The cursor is advanced only inside this branch, so a null extraSource is never read or
        // offset when there are no extra bytes.
        if constexpr (ExtraBytes > 0)
        {
            std::memcpy(dst, extra, ExtraBytes);
            extra += sourceStride;
            dst += ExtraBytes;
        }
        if constexpr (Group >= 2)
        {
            // The tangent goes after the extra bytes: with 8 of them it starts at byte 32 and the
            // vertex ends at 48.
            float t[4];
            ReadFloats(tangent, t, 4);
            TransformDirectionScalar(m, t, out);
            std::memcpy(dst, out, 12);
            std::memcpy(dst + 12, &t[3], 4);
            tangent += sourceStride;
            dst += 16;
        }
    }
}

template <int Channels>
void TransformPositionUVReference(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                                  void* destination, Color32 color)
{
    const float* m = matrix.m_Data;
    // These equal the matrix applied as a direction to (0, 0, −1) and (1, 0, 0). They depend on
    // the matrix alone, so they are computed once before the loop; any scale in the matrix stays
    // in them.
    const float normal[3] = {-m[8], -m[9], -m[10]};
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    for (; src < end; src += kPositionUVSourceStride)
    {
        float in[5], out[3];
        ReadFloats(src, in, 5);
        TransformPointScalar(m, in, out);
        std::memcpy(dst, out, 12);
        dst += 12;
        if constexpr (Channels >= 1)
        {
            std::memcpy(dst, normal, 12);
            dst += 12;
        }
        // Colour and texture coordinate form one 12-byte block; the coordinate is in[3] and in[4],
        // copied unchanged.
        std::memcpy(dst, &color, 4);
        std::memcpy(dst + 4, in + 3, 8);
        dst += 12;
        if constexpr (Channels >= 2)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
    }
}

#if KELTO_KERNELS_SSE
template <int Group, int ExtraBytes>
void TransformVerticesSSE(const void* source, const void* sourceEnd, const void* extraSource,
                          const Matrix4x4f& matrix, void* destination, int32_t sourceStride,
                          const void* tangentSource)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);
    const uint8_t* tangent = static_cast<const uint8_t*>(tangentSource);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    // Must equal the sum of the dst steps in the scalar form: group 1 with 4 extra bytes gives 12
    // + 12 + 4 = 28.
    constexpr int kOutputBytes = 12 + kNormalBytes<Group> + ExtraBytes + kTangentBytes<Group>;
    for (; src < end; src += sourceStride, dst += kOutputBytes)
    {
        const float* p = reinterpret_cast<const float*>(src);
        Store3(dst, TransformPoint(m, p));
        if constexpr (Group >= 1)
            Store3(dst + 12, TransformDirection(m, p + 3));
        if constexpr (ExtraBytes > 0)
        {
            std::memcpy(dst + 12 + kNormalBytes<Group>, extra, ExtraBytes);
            extra += sourceStride;
        }
        if constexpr (Group >= 2)
        {
            // The constant 24 is position plus normal, valid because this group always has both.
            uint8_t* out = dst + 24 + ExtraBytes;
            Store3(out, TransformDirection(m, reinterpret_cast<const float*>(tangent)));
            std::memcpy(out + 12, tangent + 12, 4);
            tangent += sourceStride;
        }
    }
}

template <int Channels>
void TransformPositionUVSSE(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                            void* destination, Color32 color)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const float* md = matrix.m_Data;
    // Same constants as in the scalar form, taken from the float array because they are copied as
    // bytes rather than used in registers.
    const float normal[3] = {-md[8], -md[9], -md[10]};
    const float tangent[4] = {md[0], md[1], md[2], -1.0f};
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    constexpr int kNormal = Channels >= 1 ? 12 : 0;
    // 24 is position, colour and texture coordinate, giving 24, 36 or 52 bytes. With a normal,
    // colour moves from byte 12 to 24 and the coordinate from 16 to 28.
    constexpr int kOutputBytes = 24 + kNormal + (Channels >= 2 ? 16 : 0);
    for (; src < end; src += kPositionUVSourceStride, dst += kOutputBytes)
    {
        Store3(dst, TransformPoint(m, reinterpret_cast<const float*>(src)));
        if constexpr (Channels >= 1)
            std::memcpy(dst + 12, normal, 12);
        std::memcpy(dst + 12 + kNormal, &color, 4);
        std::memcpy(dst + 16 + kNormal, src + 12, 8);
        if constexpr (Channels >= 2)
            std::memcpy(dst + 24 + kNormal, tangent, 16);
    }
}
// Pastes the suffix onto the template name, so both forms of a kernel must keep the same base name
// and parameters.
#define KELTO_FAST_KERNEL(name) name##SSE
#else
#define KELTO_FAST_KERNEL(name) name##Reference
#endif

// Lists one group's six extra sizes in rising steps of 4, so that extraBytes / 4 is the position
// within the group.
#define KELTO_VERTEX_GROUP(impl, group) impl<group, 0>, impl<group, 4>, impl<group, 8>, impl<group, 12>, \
                                        impl<group, 16>, impl<group, 20>
} // namespace

// Groups must stay in enumerator order, six entries each, to match the index computed in
// GetVertexTransformKernel.
const VertexTransformKernel VertexTransformKernelTable[kVertexTransformKernelCount] = {
    KELTO_VERTEX_GROUP(KELTO_FAST_KERNEL(TransformVertices), 0),
    KELTO_VERTEX_GROUP(KELTO_FAST_KERNEL(TransformVertices), 1),
    KELTO_VERTEX_GROUP(KELTO_FAST_KERNEL(TransformVertices), 2),
};

const VertexTransformKernel VertexTransformKernelTableReference[kVertexTransformKernelCount] = {
    KELTO_VERTEX_GROUP(TransformVerticesReference, 0),
    KELTO_VERTEX_GROUP(TransformVerticesReference, 1),
    KELTO_VERTEX_GROUP(TransformVerticesReference, 2),
};

// Entries follow PositionUVChannels; there is no lookup function here, so callers index the table
// directly.
const PositionUVTransformKernel PositionUVTransformKernelTable[kPositionUVTransformKernelCount] = {
    KELTO_FAST_KERNEL(TransformPositionUV)<0>,
    KELTO_FAST_KERNEL(TransformPositionUV)<1>,
    KELTO_FAST_KERNEL(TransformPositionUV)<2>,
};

const PositionUVTransformKernel PositionUVTransformKernelTableReference[kPositionUVTransformKernelCount] = {
    TransformPositionUVReference<0>,
    TransformPositionUVReference<1>,
    TransformPositionUVReference<2>,
};

VertexTransformKernel GetVertexTransformKernel(VertexTransformGroup group, int extraBytes)
{
    const int g = static_cast<int>(group);
    // The sign needs its own test: −4 % 4 is 0, so the remainder alone would let negative sizes
    // through. The group is checked as well and also yields null.
    if (g < 0 || g > 2 || extraBytes < 0 || extraBytes > 20 || extraBytes % 4 != 0)
        return nullptr;
    // Group 2 with 8 extra bytes gives 2 · 6 + 2 = entry 14.
    return VertexTransformKernelTable[g * kVertexTransformExtraSizeCount + extraBytes / 4];
}
