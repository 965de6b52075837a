#pragma once
// Rotation quaternions as float4 (x, y, z, w; w the real part): Hamilton
// product, conjugate, normalisation by the refined reciprocal square root,
// sign alignment, fractions of a rotation, vector rotation and the shortest
// arc between two directions.

#include "Runtime/Animation/Vorlix/Math/float4.h"

#include <cfloat>

namespace vorlix
{
inline float4 QuatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }

// a ⊗ b: x = aw·bx + ax·bw + ay·bz − az·by, and so on (b is applied first).
inline float4 QuatMul(float4 a, float4 b)
{
    const float4 signW(1.0f, 1.0f, 1.0f, -1.0f);
    float4 r = Swizzle<3, 3, 3, 3>(a) * b;
    r = r + Swizzle<0, 1, 2, 0>(a) * Swizzle<3, 3, 3, 0>(b) * signW;
    r = r + Swizzle<1, 2, 0, 1>(a) * Swizzle<2, 0, 1, 1>(b) * signW;
    return r - Swizzle<2, 0, 1, 2>(a) * Swizzle<1, 2, 0, 2>(b);
}

// (−x, −y, −z, w).
inline float4 QuatConj(float4 q) { return q * float4(-1.0f, -1.0f, -1.0f, 1.0f); }

// q times the refined reciprocal square root of its squared length. A
// quaternion whose squared length is zero (or below the smallest normal
// float, where the estimate gives no usable value) normalises to the
// identity.
inline float4 QuatNormalize(float4 q)
{
    const float4 lengthSquared = Dot4(q, q);
    const float4 tiny(_mm_cmplt_ps(lengthSquared.v, _mm_set1_ps(FLT_MIN)));
    return Select(tiny, QuatIdentity(), q * RsqrtRefined(lengthSquared));
}

// q when dot(q, reference) ≥ 0, else −q.
inline float4 QuatAlign(float4 q, float4 reference)
{
    const __m128 negative = _mm_cmplt_ps(Dot4(q, reference).v, _mm_setzero_ps());
    return float4(_mm_xor_ps(q.v, _mm_and_ps(negative, _mm_set1_ps(-0.0f))));
}

// A fraction k of the rotation q: normalise(k·x, k·y, k·z, w).
inline float4 QuatWeight(float4 q, float k) { return QuatNormalize(q * float4(k, k, k, 1.0f)); }

// v rotated by the unit quaternion q (q ⊗ v ⊗ q*), evaluated as
// −v + (2v·w + u × 2v)·w + u·(u · 2v) with u = q.xyz. The fourth lane of the
// result is −v.w + 2v.w·w².
inline float4 QuatRotate(float4 q, float4 v)
{
    const float4 u = q * float4(1.0f, 1.0f, 1.0f, 0.0f);
    const float4 w = Swizzle<3, 3, 3, 3>(q);
    const float4 v2 = v + v;
    return (-v + (v2 * w + Cross(u, v2)) * w) + u * Dot4(u, v2);
}

// The shortest rotation taking direction u to direction v:
// normalise(u × v, u·v + √(|u|²·|v|²)); a zero product under the root gives 0.
inline float4 QuatArc(float4 u, float4 v)
{
    const float root = std::sqrt(Dot3(u, u) * Dot3(v, v));
    const float4 axis = Cross(u, v);
    return QuatNormalize(float4(axis.x(), axis.y(), axis.z(), Dot3(u, v) + root));
}
} // namespace vorlix
