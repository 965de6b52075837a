#pragma once
// Conversions between the kit's value types and Bullet's, and the pose
// arithmetic the kit needs. Kit-internal.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

#include <LinearMath/btTransform.h>

#include <cmath>

namespace PhysicsKit
{
inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3{v.x(), v.y(), v.z()}; }

inline btMatrix3x3 ToBt(const Mat33& r)
{
    // Column-major in, row-wise constructor.
    return btMatrix3x3(r.m[0], r.m[3], r.m[6], r.m[1], r.m[4], r.m[7], r.m[2], r.m[5], r.m[8]);
}

inline Mat33 FromBt(const btMatrix3x3& r)
{
    Mat33 out;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            out.m[3 * c + row] = r[row][c];
    return out;
}

inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}; }

inline btTransform ToBt(const Pose& pose) { return btTransform(ToBt(pose.rotation), ToBt(pose.position)); }
inline Pose FromBt(const btTransform& t) { return Pose{FromBt(t.getBasis()), FromBt(t.getOrigin())}; }

inline bool IsFinite(float value) { return std::isfinite(value); }
inline bool IsFinite(const Vec3& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
inline bool IsFinite(const Quat& q) { return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w); }

// Finite, orthonormal within a loose tolerance, not a mirror.
bool IsRotation(const Mat33& rotation);
// A unit quaternion within a loose tolerance.
bool IsUnitQuaternion(const Quat& rotation);
inline bool IsValidPose(const Pose& pose) { return IsFinite(pose.position) && IsRotation(pose.rotation); }

// Rotation matrix of a unit quaternion, exactly as Bullet makes it.
inline Mat33 ToMatrix(const Quat& q) { return FromBt(btMatrix3x3(ToBt(q))); }
} // namespace PhysicsKit
