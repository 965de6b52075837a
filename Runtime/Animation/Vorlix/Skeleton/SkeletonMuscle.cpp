/*
 * Converts a node's local rotation to and from three muscle values, and poses two-bone limbs on
 * top of that. Both directions pass through the node's Axes: the rotation moves into the axes
 * frame, is expressed as half-angle tangents or Euler angles, and is scaled by the limits. The
 * limb solver rewrites the middle joint in muscle form, bends it until the limb's span matches the
 * distance to the target, then swings the top joint to aim it. It switches between local and
 * global poses as it goes, so global must match local on entry.
 */
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"

#include "Runtime/Core/Math/MathUtility.h"

#include <cmath>

namespace vorlix
{
namespace
{
constexpr float kHalfAngleMin = -1.5707954f;
constexpr float kHalfAngleMax = 1.5707973f;
constexpr float kNearPole = 0.49999899f;

float Reciprocal(float x) { return RcpRefined(float4(x)).x(); }

// Works on the sign bit and never returns 0: a lane sign of 0 counts as +1 and -0 as -1, so it can
// flip a lane but not switch it off.
float Sign(float x) { return std::signbit(x) ? -1.0f : 1.0f; }

// A rational approximation of tan(h), for |h| up to just below π/2.
float TanHalf(float h)
{
    const float h2 = h * h;
    // For h = 0.5 this is 0.48803 / 0.89333 = 0.5463. The denominator nears 0 towards a quarter
    // turn, hence the clamp of h in SkeletonSetDoF.
    return (h - 0.0957823f * h2 * h) / (1.0f - 0.42911619f * h2 + 0.0097099366f * h2 * h2);
}

const Axes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    const int32_t index = skeleton.m_Node[node].m_AxesId;
    return index == -1 ? nullptr : skeleton.m_AxesArray.Get() + index;
}

float4 ToAxesSpace(const Axes& axes, float4 q)
{
    return QuatNormalize(QuatMul(QuatMul(QuatConj(axes.m_PreQ), q), axes.m_PostQ));
}

float4 FromAxesSpace(const Axes& axes, float4 qa)
{
    return QuatNormalize(QuatMul(QuatMul(axes.m_PreQ, qa), QuatConj(axes.m_PostQ)));
}

// w, or 0.000001 when it is 0: the divisor of the tangent forms.
float SafeW(float w) { return w == 0.0f ? 0.000001f : w; }

float4 EulerToAxesQuaternion(float4 m)
{
    const float hx = m.x() * 0.5f, hy = m.y() * 0.5f, hz = m.z() * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return float4(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                  cx * cy * cz + sx * sy * sz);
}

float4 AxesQuaternionToEuler(float4 qa)
{
    const float x = qa.x(), y = qa.y(), z = qa.z(), w = qa.w();
    const float k = x * z - w * y;
    // k is minus half the sine of the y angle. Near ±90 degrees only the sum or difference of the
    // x and z angles is defined, so x takes all of it and z is 0.
    if (k >= kNearPole)
        return float4(std::atan2(x * w - y * z, -x * z - y * w), -kPI / 2.0f, 0.0f, 0.0f);
    if (k <= -kNearPole)
        return float4(std::atan2(x * y - z * w, x * z + y * w), kPI / 2.0f, 0.0f, 0.0f);
    return float4(std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)),
                  static_cast<float>(-std::asin(2.0 * static_cast<double>(k))),
                  std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)), 0.0f);
}

// A unit vector perpendicular to the unit direction d.
float4 AnyPerpendicular(float4 d)
{
    // Choosing the axis by d.x keeps the cross product at least about 0.43 long, so the division
    // below stays well away from 0.
    const float4 other = std::fabs(d.x()) < 0.9f ? float4(1.0f, 0.0f, 0.0f, 0.0f) : float4(0.0f, 1.0f, 0.0f, 0.0f);
    const float4 c = Cross(d, other);
    return c * (1.0f / Length3(c));
}

// The bend axis of a straight middle joint: the node's z muscle axis in
// global space, made perpendicular to the bone.
float4 StraightBendAxis(const Skeleton& skeleton, const SkeletonPose& global, int32_t middle, float4 bone)
{
    const int32_t parent = skeleton.m_Node[middle].m_ParentId;
    const Axes* axes = NodeAxes(skeleton, middle);
    float4 axis(0.0f, 0.0f, 1.0f, 0.0f);
    if (axes != nullptr)
        axis = QuatRotate(axes->m_PreQ, axis);
    if (parent != -1)
        axis = QuatRotate(global.m_X[parent].q, axis);
    const float boneLength = Length3(bone);
    const float4 direction = bone * (1.0f / boneLength);
    // Only the part of the axis across the bone can bend it. When the axis runs along the bone
    // almost nothing is left, and any perpendicular serves instead.
    const float4 across = axis - direction * Dot3(axis, direction);
    const float acrossLength = Length3(across);
    return acrossLength > 1e-4f ? across * (1.0f / acrossLength) : AnyPerpendicular(direction);
}

// Law of cosines for the angle between sides a and b, neither of which may be 0. With a = b = 1, c
// = 1 gives 0.5 (60 degrees), and c = 3 gives -3.5, clamped to -1: a straight limb.
float CosineOfAngle(float a, float b, float c) { return Clamp((a * a + b * b - c * c) / (2.0f * a * b), -1.0f, 1.0f); }
} // namespace

float MuscleToAngle(float muscle, float min, float max)
{
    // With limits -0.5 and 0.8, muscle -1 gives -0.5 and muscle 1 gives 0.8. Muscles beyond ±1 are
    // not clamped here and go past the limits.
    if (muscle < 0.0f)
        return min < 0.0f ? -muscle * min : (min > 0.0f ? muscle : 0.0f);
    return max > 0.0f ? muscle * max : (max < 0.0f ? muscle : 0.0f);
}

float AngleToMuscle(float angle, float min, float max)
{
    // A limit of 0 gives 0 whatever the angle, so rotation in such a lane is lost in a round trip.
    if (angle < 0.0f)
        return min < 0.0f ? -angle * Reciprocal(min) : (min > 0.0f ? angle : 0.0f);
    return max > 0.0f ? angle * Reciprocal(max) : (max < 0.0f ? angle : 0.0f);
}

void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& local, float4 muscle, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        local.m_X[node].q = QuatNormalize(float4(muscle.x(), muscle.y(), muscle.z(), 1.0f));
        return;
    }
    float4 qa;
    if (axes->m_Type == 3)
        qa = EulerToAxesQuaternion(muscle);
    else
    {
        float t[3];
        for (int lane = 0; lane < 3; ++lane)
        {
            const float angle = MuscleToAngle(muscle[lane], axes->m_Limit.m_Min[lane], axes->m_Limit.m_Max[lane]);
            const float h = Clamp(angle * 0.5f, kHalfAngleMin, kHalfAngleMax);
            t[lane] = TanHalf(h) * Sign(axes->m_Sgn[lane]);
        }
        const float tx = t[0], ty = t[1], tz = t[2];
        // Both coupled forms are quaternion products written out with w = 1: type 1 is (0, ty, tz,
        // 1) ⊗ (tx, 0, 0, 1), type 2 the same factors swapped, which flips the cross terms.
        if (axes->m_Type == 1)
            qa = QuatNormalize(float4(tx, ty + tx * tz, tz - tx * ty, 1.0f));
        else if (axes->m_Type == 2)
            qa = QuatNormalize(float4(tx, ty - tx * tz, tz + tx * ty, 1.0f));
        else
            qa = QuatNormalize(float4(tx, ty, tz, 1.0f));
    }
    local.m_X[node].q = FromAxesSpace(*axes, qa);
}

float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const float4 q = local.m_X[node].q;
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        const float w = SafeW(q.w());
        return float4(q.x() / w, q.y() / w, q.z() / w, 0.0f);
    }
    const float4 qa = ToAxesSpace(*axes, q);
    float angles[3];
    if (axes->m_Type == 3)
    {
        const float4 euler = AxesQuaternionToEuler(qa);
        angles[0] = euler.x(), angles[1] = euler.y(), angles[2] = euler.z();
    }
    else
    {
        const float w = SafeW(qa.w());
        const float X = qa.x() / w, Y = qa.y() / w, Z = qa.z() / w;
        float t[3] = {X, Y, Z};
        if (axes->m_Type == 1 || axes->m_Type == 2)
        {
            const float s = axes->m_Type == 1 ? 1.0f : -1.0f;
            // Solves the cross terms of SkeletonSetDoF for ty and tz. For type 1, tangents (1,
            // 0.5, 0) arrive as X = 1, Y = 0.5, Z = -0.5, giving (0.5 + 0.5) / 2 = 0.5 and (-0.5 +
            // 0.5) / 2 = 0.
            const float d = 1.0f + X * X;
            t[1] = (Y - s * X * Z) / d;
            t[2] = (Z + s * X * Y) / d;
        }
        for (int lane = 0; lane < 3; ++lane)
            angles[lane] = 2.0f * std::atan(t[lane] * Sign(axes->m_Sgn[lane]));
    }
    float m[3];
    for (int lane = 0; lane < 3; ++lane)
        m[lane] = AngleToMuscle(angles[lane], axes->m_Limit.m_Min[lane], axes->m_Limit.m_Max[lane]);
    return float4(m[0], m[1], m[2], 0.0f);
}

void SkeletonKeepBoneAxis(const Skeleton& skeleton, float4 reference, float4& rotation, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const float4 xAxis(1.0f, 0.0f, 0.0f, 0.0f);
    const float4 u = QuatRotate(QuatNormalize(QuatMul(rotation, axes->m_PostQ)), xAxis);
    const float4 v = QuatRotate(QuatNormalize(QuatMul(reference, axes->m_PostQ)), xAxis);
    rotation = QuatNormalize(QuatMul(QuatArc(u, v), rotation));
}

void SkeletonLimbReach(const Skeleton&, int32_t top, int32_t middle, int32_t end, float4 target, float4 stretch,
                       SkeletonPose& local, const SkeletonPose& global)
{
    const xform* g = global.m_X.Get();
    const float length = Length4(g[middle].t - g[top].t) + Length4(g[end].t - g[middle].t);
    const float4 r(Length4(target - g[top].t) / length);
    const float4 one(1.0f);
    // Written as a negation so that a NaN ratio also leaves the pose alone.
    if (!(r.x() > (one - stretch).x()))
        return;
    const float4 x = Min(Max((r - (one - stretch)) / (float4(2.0f) * stretch), Zero4()), one);
    // With stretch 0.1 the effect starts at r = 0.9; r = 1 gives x = 0.5 and k = 1.025, and from r
    // = 1.1 on k stays 1.1. Only local changes, so global no longer matches it.
    const float4 k = one + stretch * x * x;
    local.m_X[middle].t = local.m_X[middle].t * k;
    local.m_X[end].t = local.m_X[end].t * k;
}

void SkeletonSolveLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 target,
                       SkeletonPose& local, SkeletonPose& global, float weight)
{
    xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    const float4 topRotation = l[top].q;
    const float4 middleRotation = l[middle].q;

    const float4 muscle = SkeletonGetDoF(skeleton, local, middle);
    // The solve starts with the y swing removed and z drawn a tenth towards 0. The global chain is
    // redone at once because C and the bend plane are measured from it.
    SkeletonSetDoF(skeleton, local, float4(muscle.x(), 0.0f, 0.9f * muscle.z(), 0.0f), middle);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, middle);

    const float4 u = g[middle].t - g[top].t;
    const float4 v = g[end].t - g[middle].t;
    const float4 h = target - g[top].t;
    const float A = Length4(u), B = Length4(v), C = Length4(g[end].t - g[top].t), D = Length4(h);
    if (A > 0.0f && B > 0.0f)
    {
        const float current = std::acos(CosineOfAngle(A, B, C));
        const float wanted = std::acos(CosineOfAngle(A, B, D));
        float4 axis = Cross(u, v);
        const float axisLength = Length3(axis);
        // Relative to the bones: a joint this close to straight has no bend plane of its own.
        if (axisLength <= 1e-6f * A * B)
            axis = StraightBendAxis(skeleton, global, middle, u);
        else
            axis = axis * (1.0f / axisLength);
        // Turning about u × v closes the joint. With A = B = 1, C = 1.732 and D = 1 the angle goes
        // from 120 to 60 degrees, so half is 30 degrees and s is 0.5.
        const float half = (current - wanted) * 0.5f;
        const float s = std::sin(half);
        const float4 bend(axis.x() * s, axis.y() * s, axis.z() * s, std::cos(half));
        g[middle].q = QuatNormalize(QuatMul(bend, g[middle].q));
    }
    SkeletonPoseComputeLocalChain(skeleton, global, local, middle, middle);
    // Blends from the rotation saved on entry, not the adjusted one, so weight 0 gives the
    // original joint back.
    l[middle].q = QuatNormalize(middleRotation + float4(weight) * (QuatAlign(l[middle].q, middleRotation) - middleRotation));
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, middle);

    const float4 reach = g[end].t - g[top].t;
    // Aiming comes after the middle joint's blend, because that blend moves the end node and so
    // changes reach.
    g[top].q = QuatNormalize(QuatMul(QuatArc(reach, h), g[top].q));
    SkeletonPoseComputeLocalChain(skeleton, global, local, top, top);
    // The share of the old top rotation falls with the fourth power: weight 0 keeps all of it, 0.5
    // only 0.0625, 1 none.
    const float k = (1.0f - weight) * (1.0f - weight) * (1.0f - weight) * (1.0f - weight);
    l[top].q = QuatNormalize(l[top].q + float4(k) * (QuatAlign(topRotation, l[top].q) - l[top].q));
}
} // namespace vorlix
