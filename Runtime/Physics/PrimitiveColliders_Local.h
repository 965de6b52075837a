#pragma once
// Helpers the primitive colliders share. Physics area only.

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

class Collider;
namespace PhysicsKit
{
class CCDSkeleton;
}

// The collider's transform's lossy world scale; (1, 1, 1) when detached.
Vector3f LossyScaleOf(Collider& collider);
// The world point of a local point of the collider's transform.
Vector3f WorldPointOf(Collider& collider, const Vector3f& local);
// The world rotation of the collider's transform.
Quaternionf WorldRotationOf(Collider& collider);
// A skeleton from points and index triples through the SDK (null without it).
PhysicsKit::CCDSkeleton* MakeCCDSkeleton(const Vector3f* vertices, uint32_t vertexCount, const uint32_t* indices,
                                         uint32_t triangleCount);
// The game object's bounds in its own space (its renderer's, else its mesh
// filter's mesh's); false without either.
bool LocalBoundsOf(Collider& collider, Vector3f& center, Vector3f& extents);
// The capsule's extra rotation for its direction: a quarter turn about Z
// (0), about X (2), else a half turn about X.
Quaternionf CapsuleAxisRotation(int32_t direction);
