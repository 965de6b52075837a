/*
 * Skins packed vertex arrays with 1, 2 or 4 bones per vertex and with position, position and
 * normal, or position, normal and tangent. Bone count and channel set are template parameters, so
 * each of the nine combinations is its own loop without per-vertex branching on the layout. In
 * each loop a matrix is built from the influence record, then applied to the vertex fields at
 * fixed offsets. The SSE and scalar loops fill two tables of equal order; GetSkinKernel picks from
 * the fast one, while BlendSkinMatrix exposes the scalar matrix step by itself.
 */
#include "Runtime/Core/Kernels/SkinKernels.h"

#include "Runtime/Core/Kernels/KernelMath_Local.h"

namespace
{
using namespace KernelMath;

// Gives 12, 24 or 40 bytes, used as the step of both source and destination; GetSkinVertexSize has
// to return the same numbers.
template <int Channels>
constexpr int kVertexBytes = 12 + (Channels >= 1 ? 12 : 0) + (Channels >= 2 ? 16 : 0);

// These must equal the record sizes: one int32 for 1 bone, sizeof(BoneInfluence2) and
// sizeof(BoneInfluence4) for the others.
template <int Bones>
constexpr int kInfluenceBytes = Bones == 1 ? 4 : (Bones == 2 ? 16 : 32);

// Reads the record and returns the skin matrix, summed element by element in
// bone order.
template <int Bones>
const float* SkinMatrixReference(const Matrix4x4f* bones, const uint8_t* influence, float* storage)
{
    // With one bone the result points straight into bones and storage stays untouched, so it is
    // valid only as long as the bone array.
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, sizeof index);
        return bones[index].m_Data;
    }
    else
    {
        float weight[Bones];
        int32_t index[Bones];
        // Weights come first, indices right after: at byte 8 for 2 bones, at byte 16 for 4.
        // Copying them out avoids any alignment demand on the record.
        std::memcpy(weight, influence, sizeof weight);
        std::memcpy(index, influence + sizeof weight, sizeof index);
        const float* b0 = bones[index[0]].m_Data;
        const float* b1 = bones[index[1]].m_Data;
        if constexpr (Bones == 2)
        {
            // With weights 0.75 and 0.25, elements 4 and 8 blend to 3 + 2 = 5.
            for (int k = 0; k < 16; ++k)
                storage[k] = b0[k] * weight[0] + b1[k] * weight[1];
        }
        else
        {
            // A slot with weight 0 still has its matrix read, so unused slots need a valid index
            // too.
            const float* b2 = bones[index[2]].m_Data;
            const float* b3 = bones[index[3]].m_Data;
            for (int k = 0; k < 16; ++k)
                storage[k] = b0[k] * weight[0] + b1[k] * weight[1] + b2[k] * weight[2] + b3[k] * weight[3];
        }
        return storage;
    }
}

template <int Bones, int Channels>
void SkinReference(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences,
                   void* destination)
{
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    for (; src < end; src += kVertexBytes<Channels>, dst += kVertexBytes<Channels>, influence += kInfluenceBytes<Bones>)
    {
        float storage[16];
        const float* m = SkinMatrixReference<Bones>(bones, influence, storage);
        float in[10], out[3];
        // Loads the whole vertex, 3, 6 or 10 floats, before anything is written. The normal then
        // starts at in[3], the tangent at in[6], and in[9] is the handedness at byte 36.
        ReadFloats(src, in, kVertexBytes<Channels> / 4);
        TransformPointScalar(m, in, out);
        std::memcpy(dst, out, 12);
        if constexpr (Channels >= 1)
        {
            TransformDirectionScalar(m, in + 3, out);
            std::memcpy(dst + 12, out, 12);
        }
        if constexpr (Channels >= 2)
        {
            TransformDirectionScalar(m, in + 6, out);
            std::memcpy(dst + 24, out, 12);
            std::memcpy(dst + 36, &in[9], 4);
        }
    }
}

#if KELTO_KERNELS_SSE
// SSE counterpart of SkinMatrixReference; it returns the four columns by value, so no storage is
// needed.
template <int Bones>
Columns SkinMatrix(const Matrix4x4f* bones, const uint8_t* influence)
{
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, sizeof index);
        return LoadColumns(bones[index].m_Data);
    }
    else
    {
        int32_t index[Bones];
        std::memcpy(index, influence + Bones * sizeof(float), sizeof index);
        const float* weights = reinterpret_cast<const float*>(influence);
        const __m128 w0 = Broadcast(weights), w1 = Broadcast(weights + 1);
        const Columns b0 = LoadColumns(bones[index[0]].m_Data);
        const Columns b1 = LoadColumns(bones[index[1]].m_Data);
        Columns m = {_mm_add_ps(_mm_mul_ps(b0.c0, w0), _mm_mul_ps(b1.c0, w1)),
                     _mm_add_ps(_mm_mul_ps(b0.c1, w0), _mm_mul_ps(b1.c1, w1)),
                     _mm_add_ps(_mm_mul_ps(b0.c2, w0), _mm_mul_ps(b1.c2, w1)),
                     _mm_add_ps(_mm_mul_ps(b0.c3, w0), _mm_mul_ps(b1.c3, w1))};
        if constexpr (Bones == 4)
        {
            const __m128 w2 = Broadcast(weights + 2), w3 = Broadcast(weights + 3);
            const Columns b2 = LoadColumns(bones[index[2]].m_Data);
            const Columns b3 = LoadColumns(bones[index[3]].m_Data);
            // The third and fourth terms are added one after the other to the running sum. Adding
            // them to each other first would round differently from the scalar expression.
            m.c0 = _mm_add_ps(_mm_add_ps(m.c0, _mm_mul_ps(b2.c0, w2)), _mm_mul_ps(b3.c0, w3));
            m.c1 = _mm_add_ps(_mm_add_ps(m.c1, _mm_mul_ps(b2.c1, w2)), _mm_mul_ps(b3.c1, w3));
            m.c2 = _mm_add_ps(_mm_add_ps(m.c2, _mm_mul_ps(b2.c2, w2)), _mm_mul_ps(b3.c2, w3));
            m.c3 = _mm_add_ps(_mm_add_ps(m.c3, _mm_mul_ps(b2.c3, w2)), _mm_mul_ps(b3.c3, w3));
        }
        return m;
    }
}

template <int Bones, int Channels>
void SkinSSE(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences,
             void* destination)
{
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    for (; src < end; src += kVertexBytes<Channels>, dst += kVertexBytes<Channels>, influence += kInfluenceBytes<Bones>)
    {
        const Columns m = SkinMatrix<Bones>(bones, influence);
        const float* p = reinterpret_cast<const float*>(src);
        // Lane 3 of the transformed vector is dropped by Store3, so the 12 bytes at each offset
        // are all that is written, even for the last vertex.
        Store3(dst, TransformPoint(m, p));
        if constexpr (Channels >= 1)
            Store3(dst + 12, TransformDirection(m, p + 3));
        if constexpr (Channels >= 2)
        {
            Store3(dst + 24, TransformDirection(m, p + 6));
            std::memcpy(dst + 36, src + 36, 4);
        }
    }
}
#define KELTO_FAST_SKIN SkinSSE
#else
#define KELTO_FAST_SKIN SkinReference
#endif

// Expands to the three channel variants of one bone count, in SkinChannels order, which the lookup
// by 3 · row + channel depends on.
#define KELTO_SKIN_ROW(impl, bones) impl<bones, 0>, impl<bones, 1>, impl<bones, 2>
} // namespace

// Rows are 1, 2 and 4 bones; GetSkinKernel hard-codes their starts as 0, 3 and 6, so the order
// here must not change alone.
const SkinKernel SkinKernelTable[kSkinKernelCount] = {
    KELTO_SKIN_ROW(KELTO_FAST_SKIN, 1),
    KELTO_SKIN_ROW(KELTO_FAST_SKIN, 2),
    KELTO_SKIN_ROW(KELTO_FAST_SKIN, 4),
};

const SkinKernel SkinKernelTableReference[kSkinKernelCount] = {
    KELTO_SKIN_ROW(SkinReference, 1),
    KELTO_SKIN_ROW(SkinReference, 2),
    KELTO_SKIN_ROW(SkinReference, 4),
};

SkinKernel GetSkinKernel(int bonesPerVertex, SkinChannels channels)
{
    const int c = static_cast<int>(channels);
    // An enum class can hold any int through a cast, so the range is tested before it becomes an
    // index.
    if (c < 0 || c > 2)
        return nullptr;
    switch (bonesPerVertex)
    {
    case 1: return SkinKernelTable[c];
    // For example, 2 bones with normals and tangents is 3 + 2 = entry 5.
    case 2: return SkinKernelTable[3 + c];
    case 4: return SkinKernelTable[6 + c];
    default: return nullptr;
    }
}

int GetSkinVertexSize(SkinChannels channels)
{
    switch (channels)
    {
    case SkinChannels::Position: return 12;
    case SkinChannels::PositionNormal: return 24;
    case SkinChannels::PositionNormalTangent: return 40;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

const float* BlendSkinMatrix(int bonesPerVertex, const Matrix4x4f* boneMatrices, const void* influence,
                             float* storage)
{
    const uint8_t* record = static_cast<const uint8_t*>(influence);
    switch (bonesPerVertex)
    {
    case 1:
        return SkinMatrixReference<1>(boneMatrices, record, storage);
    case 2:
        return SkinMatrixReference<2>(boneMatrices, record, storage);
    default:
        return SkinMatrixReference<4>(boneMatrices, record, storage);
    }
}
