/*
 * Multiplies arrays of 4×4 matrices as base · a[i] · b[i], each matrix being 16 floats stored
 * column by column. The reference path goes through MultiplyReference with scalar loops;
 * ComposeMatrixArray works on whole columns with SSE where that is compiled in and otherwise
 * forwards to the reference. Both form base · a[i] first, then multiply by b[i], and add the
 * column terms left to right; changing either order in one path would change its rounding and
 * break the bit-for-bit match.
 */
#include "Runtime/Core/Kernels/MatrixKernels.h"

#include "Runtime/Core/Kernels/KernelMath_Local.h"

namespace
{
// out = a·b, column j of out = a.c0·b[j][0] + a.c1·b[j][1] + a.c2·b[j][2] + a.c3·b[j][3].
void MultiplyReference(const float* a, const float* b, float* out)
{
    // For j = 1, r = 2 this gives out[6] = a[2]·b[4] + a[6]·b[5] + a[10]·b[6] + a[14]·b[7]. Since
    // out is written while a and b are still being read, it must not overlap either.
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
            out[j * 4 + r] = a[r] * b[j * 4] + a[4 + r] * b[j * 4 + 1] + a[8 + r] * b[j * 4 + 2] + a[12 + r] * b[j * 4 + 3];
}

#if KELTO_KERNELS_SSE
using KernelMath::Broadcast;
using KernelMath::Columns;

inline __m128 CombineColumns(const Columns& a, const float* column)
{
    __m128 r = _mm_mul_ps(a.c0, Broadcast(column));
    r = _mm_add_ps(r, _mm_mul_ps(a.c1, Broadcast(column + 1)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, Broadcast(column + 2)));
    return _mm_add_ps(r, _mm_mul_ps(a.c3, Broadcast(column + 3)));
}

// Takes a column already held in a register: each shuffle copies one lane to all four, so (2, 2,
// 2, 2) spreads lane 2 to scale a.c2.
inline __m128 CombineColumns(const Columns& a, __m128 column)
{
    __m128 r = _mm_mul_ps(a.c0, _mm_shuffle_ps(column, column, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c1, _mm_shuffle_ps(column, column, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, _mm_shuffle_ps(column, column, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(r, _mm_mul_ps(a.c3, _mm_shuffle_ps(column, column, _MM_SHUFFLE(3, 3, 3, 3))));
}
#endif
} // namespace

void ComposeMatrixArrayReference(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Both products are completed in locals before out[i] is written, so out may be a or b
        // here as well.
        float product[16], result[16];
        MultiplyReference(base.m_Data, a[i].m_Data, product);
        MultiplyReference(product, b[i].m_Data, result);
        std::memcpy(out[i].m_Data, result, sizeof result);
    }
}

void ComposeMatrixArray(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                        int count)
{
#if KELTO_KERNELS_SSE
    const Columns m = KernelMath::LoadColumns(base.m_Data);
    for (int i = 0; i < count; ++i)
    {
        // Everything of a[i] and b[i] is read before out[i] is written, so out
        // may alias either of them.
        const float* ai = a[i].m_Data;
        const Columns product = {CombineColumns(m, ai), CombineColumns(m, ai + 4), CombineColumns(m, ai + 8),
                                 CombineColumns(m, ai + 12)};
        const Columns bi = KernelMath::LoadColumns(b[i].m_Data);
        const __m128 r0 = CombineColumns(product, bi.c0);
        const __m128 r1 = CombineColumns(product, bi.c1);
        const __m128 r2 = CombineColumns(product, bi.c2);
        const __m128 r3 = CombineColumns(product, bi.c3);
        float* o = out[i].m_Data;
        _mm_storeu_ps(o, r0);
        _mm_storeu_ps(o + 4, r1);
        _mm_storeu_ps(o + 8, r2);
        _mm_storeu_ps(o + 12, r3);
    }
#else
    ComposeMatrixArrayReference(base, a, b, out, count);
#endif
}
