#pragma once
// Muscle space: a node's local rotation described by up to three muscle
// values (lane x twist, lanes y and z the two swings) through the node's
// Axes (pre- and post-rotation into a canonical frame, a sign and rotation
// limits per lane, a parametrisation type), and the limb operations of the
// IK built on it.
//
// Muscle values are float4 (the fourth lane 0 on output, ignored on input).
// Axes space of a node: qa = normalise(conj(PreQ) ⊗ q ⊗ PostQ), and back
// q = normalise(PreQ ⊗ qa ⊗ conj(PostQ)).

#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

namespace vorlix
{
// The limit mapping of one lane, muscle to angle: below 0 the muscle scales
// "m_Min" (m · −Min when Min < 0, m itself when Min > 0, 0 when Min is 0);
// from 0 on it scales "m_Max" likewise.
float MuscleToAngle(float muscle, float min, float max);
// The inverse (division by the limit through the refined reciprocal).
float AngleToMuscle(float angle, float min, float max);

// Writes node's local rotation from the muscle value m. A node without axes
// gets normalise(m.x, m.y, m.z, 1); type 3 reads m as Euler angles in
// radians (x, then y, then z; limits and signs unused); the other types map
// each lane through the limits to an angle and use tangents of the half
// angles (type 1 swing then twist, type 2 twist then swing, others plain).
// Translation and scale are not touched.
void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& local, float4 muscle, int32_t node);
// The node's muscle value from its local rotation: the inverse of
// SkeletonSetDoF except for type 3, which returns its Euler angles through
// the limit mapping (so for type 3 the two are not inverse).
float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// Turns rotation so that the node's bone axis (x axis of rotation ⊗ PostQ)
// is the one of reference; only the twist about that axis is kept. A node
// without axes leaves rotation unchanged.
void SkeletonKeepBoneAxis(const Skeleton& skeleton, float4 reference, float4& rotation, int32_t node);

// For a target beyond stretch of the limb's reach (top, middle, end nodes;
// global pose valid for them), lengthens the local translations of middle
// and end by 1 + stretch·x² with x = clamp((r − (1 − stretch)) / (2·stretch),
// 0, 1), r = distance to target / limb length. Decided on the first lane.
void SkeletonLimbReach(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 target,
                       float4 stretch, SkeletonPose& local, const SkeletonPose& global);

// Two-bone solve of the limb onto target with weight (global pose valid for
// top, middle and end on entry). On return local holds the result; the
// caller recomputes global from it. A fully straight middle joint bends about
// its z (stretch) muscle's axis; a zero-length bone bends nothing.
void SkeletonSolveLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 target,
                       SkeletonPose& local, SkeletonPose& global, float weight);
} // namespace vorlix
