#pragma once
// Helpers shared by the vertex and skinning kernels: exact-size loads and
// stores, and point and direction transforms whose scalar and SSE forms add
// the same terms in the same order (m0·x + m4·y + m8·z + m12, left to right),
// so both produce identical bits under -ffp-contract=off.

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KELTO_KERNELS_SSE 1
#endif

namespace KernelMath
{
// --- Scalar reference forms.

inline void ReadFloats(const void* source, float* out, int count) { std::memcpy(out, source, count * sizeof(float)); }

inline void TransformPointScalar(const float* m, const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

inline void TransformDirectionScalar(const float* m, const float* v, float* out)
{
    const float x = v[0], y = v[1], z = v[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}

#if KELTO_KERNELS_SSE
// --- SSE forms. Matrices are held as their four columns.

struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    return {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// Four bytes, broadcast to every lane; reads nothing beyond them and needs no
// alignment.
inline __m128 Broadcast(const float* p)
{
    float value;
    std::memcpy(&value, p, sizeof value);
    return _mm_set1_ps(value);
}

inline __m128 TransformPoint(const Columns& m, const float* p)
{
    __m128 r = _mm_mul_ps(m.c0, Broadcast(p));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, Broadcast(p + 1)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, Broadcast(p + 2)));
    return _mm_add_ps(r, m.c3);
}

inline __m128 TransformDirection(const Columns& m, const float* v)
{
    __m128 r = _mm_mul_ps(m.c0, Broadcast(v));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, Broadcast(v + 1)));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, Broadcast(v + 2)));
}

// Lanes 0 to 2 only: exactly 12 bytes, so the next output field (or the
// memory after the last vertex) is never touched.
inline void Store3(void* destination, __m128 v)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
    const float z = _mm_cvtss_f32(_mm_movehl_ps(v, v));
    std::memcpy(out + 8, &z, sizeof z);
}
#endif
} // namespace KernelMath
