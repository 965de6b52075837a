#pragma once
// The runtime's four-lane float vector, one SSE register, 16-byte aligned.
// Translations, scales, quaternions (x, y, z, w; w the real part) and muscle
// values are all float4. Arithmetic is lane by lane in plain single
// precision (no contraction, see the build flags), so four lanes give the
// bits of four scalar evaluations in the same order.
//
// Reciprocals and reciprocal square roots are the processor's estimates
// refined by two Newton-Raphson steps: close to, but not always the same bits
// as, a correctly rounded division (and not the same bits on every processor
// family).

#if !defined(__SSE2__)
#error "The animation runtime's float4 is written for SSE2 (x86-64); another target needs its own form here."
#endif

#include <emmintrin.h>

#include <cmath>

namespace vorlix
{
struct alignas(16) float4
{
    __m128 v;

    float4() = default;
    explicit float4(__m128 value) : v(value) {}
    float4(float x, float y, float z, float w) : v(_mm_setr_ps(x, y, z, w)) {}
    // Every lane the same value.
    explicit float4(float value) : v(_mm_set1_ps(value)) {}

    float x() const { return _mm_cvtss_f32(v); }
    float y() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))); }
    float z() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2))); }
    float w() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))); }
    float operator[](int lane) const
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, v);
        return lanes[lane & 3];
    }
};

static_assert(sizeof(float4) == 16 && alignof(float4) == 16);

inline float4 operator+(float4 a, float4 b) { return float4(_mm_add_ps(a.v, b.v)); }
inline float4 operator-(float4 a, float4 b) { return float4(_mm_sub_ps(a.v, b.v)); }
inline float4 operator*(float4 a, float4 b) { return float4(_mm_mul_ps(a.v, b.v)); }
inline float4 operator*(float4 a, float s) { return float4(_mm_mul_ps(a.v, _mm_set1_ps(s))); }
inline float4 operator*(float s, float4 a) { return float4(_mm_mul_ps(_mm_set1_ps(s), a.v)); }
inline float4 operator/(float4 a, float4 b) { return float4(_mm_div_ps(a.v, b.v)); }
inline float4 operator-(float4 a) { return float4(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))); }
inline float4& operator+=(float4& a, float4 b) { return a = a + b; }
inline float4& operator-=(float4& a, float4 b) { return a = a - b; }
inline float4& operator*=(float4& a, float4 b) { return a = a * b; }

// Lanes picked from a: result lane i = a[Ii].
template<int I0, int I1, int I2, int I3>
inline float4 Swizzle(float4 a)
{
    return float4(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(I3, I2, I1, I0)));
}

inline float4 Zero4() { return float4(_mm_setzero_ps()); }
inline float4 Min(float4 a, float4 b) { return float4(_mm_min_ps(a.v, b.v)); }
inline float4 Max(float4 a, float4 b) { return float4(_mm_max_ps(a.v, b.v)); }
inline float4 Abs(float4 a) { return float4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
// Lane-wise: the lane of a where mask is set (all ones), else the lane of b.
inline float4 Select(float4 mask, float4 a, float4 b)
{
    return float4(_mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v)));
}
// −1 where the lane's sign bit is set (including −0), else +1.
inline float4 SignOf(float4 a)
{
    return float4(_mm_or_ps(_mm_and_ps(a.v, _mm_set1_ps(-0.0f)), _mm_set1_ps(1.0f)));
}

// Sum of the four lane products, (x + y) + (z + w), in every lane.
inline float4 Dot4(float4 a, float4 b)
{
    const float4 p = a * b;
    const float4 s = p + Swizzle<1, 0, 3, 2>(p);
    return s + Swizzle<2, 3, 0, 1>(s);
}
inline float Dot(float4 a, float4 b) { return Dot4(a, b).x(); }
// The x, y, z lanes only: (x + y) + (z + 0).
inline float Dot3(float4 a, float4 b)
{
    const float4 xyz(_mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    return Dot4(Select(xyz, a, Zero4()), b).x();
}
// (a.yzx × b.zxy − a.zxy × b.yzx); the fourth lane is 0.
inline float4 Cross(float4 a, float4 b)
{
    const float4 r = Swizzle<1, 2, 0, 3>(a) * Swizzle<2, 0, 1, 3>(b) - Swizzle<2, 0, 1, 3>(a) * Swizzle<1, 2, 0, 3>(b);
    return float4(r.x(), r.y(), r.z(), 0.0f);
}

// 1/√x per lane: estimate, then two steps y := y·(1.5 − 0.5·x·y²). A zero
// lane gives +∞ (and then NaN), as the estimate does.
inline float4 RsqrtRefined(float4 x)
{
    const float4 half(0.5f), threeHalves(1.5f);
    float4 y(_mm_rsqrt_ps(x.v));
    y = y * (threeHalves - half * x * y * y);
    y = y * (threeHalves - half * x * y * y);
    return y;
}

// 1/x per lane: estimate, then two steps y := y·(2 − x·y), each result
// clamped to ±3.4028235e38, so a zero lane gives a huge finite value instead
// of ∞.
inline float4 RcpRefined(float4 x)
{
    const float4 two(2.0f), lo(-3.4028235e38f), hi(3.4028235e38f);
    float4 y = Min(Max(float4(_mm_rcp_ps(x.v)), lo), hi);
    y = Min(Max(y * (two - x * y), lo), hi);
    y = Min(Max(y * (two - x * y), lo), hi);
    return y;
}

// Squared length over the four lanes and the length (0 for a zero vector).
inline float LengthSquared4(float4 a) { return Dot(a, a); }
inline float Length4(float4 a) { return std::sqrt(Dot(a, a)); }
// Over x, y, z only.
inline float Length3(float4 a) { return std::sqrt(Dot3(a, a)); }

inline float4 Lerp(float4 a, float4 b, float4 t) { return a + t * (b - a); }
inline float4 Lerp(float4 a, float4 b, float t) { return a + float4(t) * (b - a); }
} // namespace vorlix
