/*
 * Keeps a kit sphere in step with a radius and centre given in local space. Create, SetRadius and
 * ScaleChanged take their size from GetScaledRadius, while the centre reaches the kit through the
 * pose functions, so it is absent from the shape description. The setters store their value first
 * and touch the kit just when a shape exists, which lets them run before Create.
 */
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/PrimitiveColliders_Local.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Platform/PhysicsKit/Shape.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(SphereCollider)

SphereCollider::SphereCollider(MemLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
SphereCollider::~SphereCollider() = default;

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaPhysicsEditable);
    transfer.Transfer(m_Center, "m_Center");
}

void SphereCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::ResetFromContext()
{
    Vector3f center(0, 0, 0), extents(0.5f, 0.5f, 0.5f);
    LocalBoundsOf(*this, center, extents);
    // The largest half extent reaches every face of the bounds but not the corners: extents of 1,
    // 2 and 0.5 give a radius of 2.
    SetRadius(std::max({extents.x, extents.y, extents.z}));
    SetCenter(center);
}

void SphereCollider::AwakeAfterLoad(AwakeMode mode)
{
    // An existing shape still has the size and pose from before the load, so the loaded values go
    // through the setters. Without one, Create will read them.
    if (m_Shape)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(mode);
}

float SphereCollider::GetScaledRadius()
{
    const Vector3f s = LossyScaleOf(*this);
    // A sphere cannot be stretched, so one axis decides. Scale (-2, 1, 0.5) with radius 0.5 gives
    // 1; a zero scale ends at the lower limit.
    const float largest = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return std::max(std::fabs(m_Radius * largest), 0.00001f);
}

Vector3f SphereCollider::GetWorldCenter() { return WorldPointOf(*this, m_Center); }

AABB SphereCollider::GetBounds()
{
    if (!m_Shape)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    return AABB(GetWorldCenter(), Vector3f(r, r, r));
}

void SphereCollider::Create(Rigidbody* ignore)
{
    if (m_Shape)
        Cleanup();
    PhysicsKit::SphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, true, ignore);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape && m_Shape->isSphere())
        m_Shape->isSphere()->setRadius(GetScaledRadius());
    RefreshCCDSkeleton();
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (!m_Shape || !m_Shape->isSphere())
        return;
    m_Shape->isSphere()->setRadius(GetScaledRadius());
    UpdateRigidbodyMass();
    RefreshCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // Moving the centre shifts the shape relative to its transform, so it takes the same path as a
    // transform change.
    if (m_Shape)
        TransformChanged(0x3 | kCenterChanged);
}

bool SphereCollider::GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out)
{
    return ComputeRelativePoseWithCenter(colliderTransform, bodyTransform, m_Center, out);
}

void SphereCollider::SetPoseFromTransform() { SetShapeGlobalPoseWithCenter(m_Center); }

void SphereCollider::TransformChanged(int32_t mask)
{
    Collider::TransformChanged(mask);
    UpdatePoseAfterTransformChange(mask);
}

PhysicsKit::CCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    const float r = GetScaledRadius() * scale;
    // An octahedron stands in for the sphere: vertex 0 at the bottom, 1 to 4 around the middle, 5
    // on top. The triangles are wound so that their normals point outward, an order to keep when
    // editing the indices.
    const Vector3f vertices[6] = {{0, -r, 0}, {-r, 0, 0}, {0, 0, -r}, {r, 0, 0}, {0, 0, r}, {0, r, 0}};
    static const uint32_t kTriangles[24] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1,
                                            5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return MakeCCDSkeleton(vertices, 6, kTriangles, 8);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(SphereCollider)
