#pragma once
// Conversions between the engine's math types and the kit's, and the meta
// flags the physics classes' type trees carry, and the actors' report group.
// Physics area only.

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Math/Vector3f.h"

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

#include <cstdint>
#include <cstring>

// Type-tree meta flags of the physics fields (editable in the inspector,
// hidden-in-debug and the like); carried into the type tree unchanged.
inline constexpr uint32_t kMetaPhysicsEditable = 0x800;
inline constexpr uint32_t kMetaPhysicsEnabled = 0x101;
inline constexpr uint32_t kMetaPhysicsConstraints = 0x400001;

// The report group of an actor from its game object's supported messages: 2
// when it handles "OnCollisionStay", else 1 when it handles "OnCollisionEnter"
// or "OnCollisionExit", else 0.
inline constexpr uint32_t kSupportsCollisionStay = 0x1;
inline constexpr uint32_t kSupportsCollisionEnterExit = 0x2;
inline uint16_t ReportGroupFor(uint32_t mask)
{
    return (mask & kSupportsCollisionStay) ? 2 : (mask & kSupportsCollisionEnterExit) ? 1 : 0;
}

inline PhysicsKit::Vec3 ToKit(const Vector3f& v) { return PhysicsKit::Vec3{v.x, v.y, v.z}; }
inline Vector3f FromKit(const PhysicsKit::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline PhysicsKit::Quat ToKit(const Quaternionf& q) { return PhysicsKit::Quat{q.x, q.y, q.z, q.w}; }
inline Quaternionf FromKit(const PhysicsKit::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

inline PhysicsKit::Mat33 ToKit(const Matrix3x3f& m)
{
    PhysicsKit::Mat33 out;
    std::memcpy(out.m, m.m_Data, sizeof(out.m));
    return out;
}

inline PhysicsKit::Mat33 KitRotation(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return ToKit(m);
}

inline PhysicsKit::Pose KitPose(const Vector3f& position, const Quaternionf& rotation)
{
    PhysicsKit::Pose pose;
    pose.rotation = KitRotation(rotation);
    pose.position = ToKit(position);
    return pose;
}

// The rotation and translation of an affine matrix (no scale).
inline PhysicsKit::Pose KitPose(const Matrix4x4f& m)
{
    PhysicsKit::Pose pose;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            pose.rotation.m[column * 3 + row] = m.Get(row, column);
    pose.position = PhysicsKit::Vec3{m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)};
    return pose;
}
