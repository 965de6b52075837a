#pragma once
// A transform: translation "t" (the fourth lane carried, no meaning),
// rotation quaternion "q" and scale "s" (the fourth lane carried). Default
// construction gives the identity: t (0, 0, 0, 0), q (0, 0, 0, 1),
// s (1, 1, 1, 1).

#include "Runtime/Animation/Vorlix/Math/Quaternion.h"

namespace vorlix
{
struct xform
{
    float4 t;
    float4 q;
    float4 s;

    xform() : t(Zero4()), q(QuatIdentity()), s(float4(1.0f)) {}
    xform(float4 inT, float4 inQ, float4 inS) : t(inT), q(inQ), s(inS) {}
};

static_assert(sizeof(xform) == 48 && alignof(xform) == 16);

// A child's global transform from its parent's global p and its local l:
// t = p.t + rotate(p.q, p.s ⊙ l.t); q = normalise(p.q ⊗ l.q); s = p.s ⊙ l.s.
inline xform XformMul(const xform& p, const xform& l)
{
    return xform(p.t + QuatRotate(p.q, p.s * l.t), QuatNormalize(QuatMul(p.q, l.q)), p.s * l.s);
}

// The inverse of XformMul: the local transform of global g under parent p.
// t = rotate(p.q*, g.t − p.t) ⊙ r, q = normalise(p.q* ⊗ g.q), s = g.s ⊙ r with
// r the refined reciprocal of p.s (a zero scale lane gives a huge finite r).
inline xform XformInvMul(const xform& p, const xform& g)
{
    const float4 r = RcpRefined(p.s);
    const float4 inverse = QuatConj(p.q);
    return xform(QuatRotate(inverse, g.t - p.t) * r, QuatNormalize(QuatMul(inverse, g.q)), g.s * r);
}

// a⁻¹·b for a unit-scale a: translation rotate(a.q*, b.t − a.t), rotation
// a.q* ⊗ b.q, scale b.s. No reciprocal of the scale, so unit-scale chains
// keep their bits.
inline xform XformInvMulUnitScale(const xform& a, const xform& b)
{
    const float4 inverse = QuatConj(a.q);
    return xform(QuatRotate(inverse, b.t - a.t), QuatMul(inverse, b.q), b.s);
}

// The inverse of a unit-scale transform: (rotate(x.q*, −x.t), x.q*, 1).
inline xform XformInverseUnitScale(const xform& x)
{
    const float4 inverse = QuatConj(x.q);
    return xform(QuatRotate(inverse, -x.t), inverse, float4(1.0f));
}

// a + b·c, lane by lane.
inline float4 MulAdd(float4 a, float4 b, float4 c) { return a + b * c; }
// a + (b − c)·d, lane by lane.
inline float4 AddWeightedDifference(float4 a, float4 b, float4 c, float4 d) { return a + (b - c) * d; }

// t = x.t·w lane by lane; q = x.q weighted by w's third lane; s = (1, 1, 1, 1).
inline xform XformWeight(const xform& x, float4 w) { return xform(x.t * w, QuatWeight(x.q, w.z()), float4(1.0f)); }

// t and s by lerp; q = normalise(a.q + w·(b.q aligned to a.q − a.q)).
inline xform XformBlend(const xform& a, const xform& b, float4 w)
{
    return xform(Lerp(a.t, b.t, w), QuatNormalize(a.q + w * (QuatAlign(b.q, a.q) - a.q)), Lerp(a.s, b.s, w));
}
} // namespace vorlix
