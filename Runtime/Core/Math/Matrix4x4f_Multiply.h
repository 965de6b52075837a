#pragma once
// The column-major 4×4 product kernel behind Matrix4x4f's products, inline
// for callers that form one product per draw and cannot afford the call.

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The 4×4 product column by column. The SSE path does the same per-lane
// multiplications and additions in the same order as the scalar one, so both
// give identical bits.
[[gnu::always_inline]] inline void MultiplyColumns4x4(const float* a, const float* b, float* out)
{
#if defined(__SSE2__)
    // Everything is loaded before the first store, so out may alias a or b.
    const __m128 c0 = _mm_loadu_ps(a + 0);
    const __m128 c1 = _mm_loadu_ps(a + 4);
    const __m128 c2 = _mm_loadu_ps(a + 8);
    const __m128 c3 = _mm_loadu_ps(a + 12);
    const __m128 b0 = _mm_loadu_ps(b + 0);
    const __m128 b1 = _mm_loadu_ps(b + 4);
    const __m128 b2 = _mm_loadu_ps(b + 8);
    const __m128 b3 = _mm_loadu_ps(b + 12);
    // A lambda here is not always inlined once the product itself is.
#define KELTO_PRODUCT_COLUMN(bc)                                                                                \
    _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_shuffle_ps(bc, bc, _MM_SHUFFLE(0, 0, 0, 0))),         \
                                     _mm_mul_ps(c1, _mm_shuffle_ps(bc, bc, _MM_SHUFFLE(1, 1, 1, 1)))),        \
                          _mm_mul_ps(c2, _mm_shuffle_ps(bc, bc, _MM_SHUFFLE(2, 2, 2, 2)))),                   \
               _mm_mul_ps(c3, _mm_shuffle_ps(bc, bc, _MM_SHUFFLE(3, 3, 3, 3))))
    _mm_storeu_ps(out + 0, KELTO_PRODUCT_COLUMN(b0));
    _mm_storeu_ps(out + 4, KELTO_PRODUCT_COLUMN(b1));
    _mm_storeu_ps(out + 8, KELTO_PRODUCT_COLUMN(b2));
    _mm_storeu_ps(out + 12, KELTO_PRODUCT_COLUMN(b3));
#undef KELTO_PRODUCT_COLUMN
#else
    float result[16];
    for (int j = 0; j < 4; ++j)
    {
        const float* bc = b + j * 4;
        for (int r = 0; r < 4; ++r)
            result[j * 4 + r] = a[r] * bc[0] + a[4 + r] * bc[1] + a[8 + r] * bc[2] + a[12 + r] * bc[3];
    }
    std::memcpy(out, result, sizeof result);
#endif
}
