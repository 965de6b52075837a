/*
 * Gives the primitive colliders their transform values, local bounds, capsule orientation and
 * collision skeletons. The transform helpers share one lookup and fall back to neutral values when
 * there is no game object, so their callers need no null check.
 */
#include "Runtime/Physics/PrimitiveColliders_Local.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Renderers/LocalBounds.h"

#include "Runtime/Core/Math/AABB.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Shape.h"

namespace
{
Transform* TransformOf(Collider& collider)
{
    Kelto::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject ? gameObject->GetTransform() : nullptr;
}
} // namespace

Vector3f LossyScaleOf(Collider& collider)
{
    Transform* transform = TransformOf(collider);
    return transform ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
}

Vector3f WorldPointOf(Collider& collider, const Vector3f& local)
{
    Transform* transform = TransformOf(collider);
    return transform ? transform->TransformPoint(local) : local;
}

Quaternionf WorldRotationOf(Collider& collider)
{
    Transform* transform = TransformOf(collider);
    return transform ? transform->GetRotation() : Quaternionf(0, 0, 0, 1);
}

PhysicsKit::CCDSkeleton* MakeCCDSkeleton(const Vector3f* vertices, uint32_t vertexCount, const uint32_t* indices,
                                         uint32_t triangleCount)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (!sdk)
        return nullptr;
    PhysicsKit::SimpleTriangleMesh mesh;
    mesh.numVertices = vertexCount;
    mesh.numTriangles = triangleCount;
    // Twelve bytes are three 4-byte values, so the points must be tightly packed float triples and
    // the indices 32-bit triples. The descriptor only borrows the caller's arrays.
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = vertices;
    mesh.triangles = indices;
    mesh.flags = 0;
    return sdk->createCCDSkeleton(mesh);
}

bool LocalBoundsOf(Collider& collider, Vector3f& center, Vector3f& extents)
{
    Kelto::GameObject* gameObject = collider.GetGameObjectPtr();
    AABB bounds;
    // On failure center and extents are left as the caller set them.
    if (!gameObject || !CalculateLocalAABB(*gameObject, bounds))
        return false;
    center = bounds.m_Center;
    extents = bounds.m_Extent;
    return true;
}

Quaternionf CapsuleAxisRotation(int32_t direction)
{
    // Sine and cosine of 45 degrees, half of a quarter turn. Direction 0 takes the Y axis to -X,
    // and 2 takes it to Z; the half turn keeps it on the Y line.
    const float c = 0.70710677f;
    if (direction == 0)
        return Quaternionf(0, 0, c, c);
    if (direction == 2)
        return Quaternionf(c, 0, 0, c);
    return Quaternionf(1, 0, 0, 0);
}
