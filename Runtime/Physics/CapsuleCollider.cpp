/*
 * Maps a stored radius, height, axis and center to a kit capsule whose own axis is local Y.
 * GetScaledDimensions gives the size and GetShapePose the placement; creation, bounds, pose
 * updates and the CCD skeleton draw on these two, so they must agree with each other. Radius and
 * height edits go through PushDimensions and then refresh mass and skeleton. Direction and center
 * edits change only the pose, through TransformChanged.
 */
#include "Runtime/Physics/CapsuleCollider.h"

#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/PrimitiveColliders_Local.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Shape.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(CapsuleCollider)

CapsuleCollider::CapsuleCollider(MemLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
CapsuleCollider::~CapsuleCollider() = default;

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaPhysicsEditable);
    transfer.Transfer(m_Height, "m_Height", kMetaPhysicsEditable);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

void CapsuleCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::ResetFromContext()
{
    // The bounds are fitted as if the capsule stood along Y: the wider of x and z gives the
    // radius, y the height. The preset extents give radius 0.5 and height 1 when there are no
    // bounds.
    Vector3f center(0, 0, 0), extents(0.5f, 0.5f, 0.5f);
    LocalBoundsOf(*this, center, extents);
    SetRadius(std::max(extents.x, extents.z));
    SetHeight(extents.y * 2.0f);
    SetCenter(center);
}

void CapsuleCollider::AwakeAfterLoad(AwakeMode mode)
{
    // All fields are already loaded here, so each setter works with the final values of the others
    // and their order does not matter.
    if (m_Shape)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        // A changed direction reaches the local pose and the body's mass.
        TransformChanged(kCenterChanged);
    }
    Super::AwakeAfterLoad(mode);
}

void CapsuleCollider::GetScaledDimensions(float& radius, float& height)
{
    const Vector3f s = LossyScaleOf(*this);
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float h = std::max(std::fabs(m_Height * s.y), 0.00001f);
    // The two caps are taken off with the unclamped radius, and the floor keeps the cylinder above
    // zero. At scale 1, radius 0.5 and height 2 leave a cylinder of 1; radius 0.5 and height 1
    // leave 0, raised to 0.00001, which is practically a sphere.
    height = std::max(h - 2 * r, 0.00001f);
    radius = std::max(r, 0.00001f);
}

Matrix4x4f CapsuleCollider::GetShapePose()
{
    Matrix4x4f pose;
    // The axis rotation is applied first, in local space, to turn the kit's Y axis onto
    // m_Direction; the world rotation follows. Swapping the factors would turn the capsule about
    // world axes.
    pose.SetTR(WorldPointOf(*this, m_Center), WorldRotationOf(*this) * CapsuleAxisRotation(m_Direction));
    return pose;
}

AABB CapsuleCollider::GetBounds()
{
    if (!m_Shape)
        return Collider::GetBounds();
    float radius = 0, height = 0;
    GetScaledDimensions(radius, height);
    const Matrix4x4f pose = GetShapePose();
    // The box around the two cap centers, grown by the radius, encloses the capsule at any
    // rotation. Upright at the origin with radius 0.5 and cylinder 1, the centers are at y -0.5
    // and 0.5 and the box reaches from -1 to 1.
    const Vector3f a = pose.MultiplyPoint3(Vector3f(0, -height * 0.5f, 0));
    const Vector3f b = pose.MultiplyPoint3(Vector3f(0, height * 0.5f, 0));
    const Vector3f min(std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::min(a.z, b.z) - radius);
    const Vector3f max(std::max(a.x, b.x) + radius, std::max(a.y, b.y) + radius, std::max(a.z, b.z) + radius);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void CapsuleCollider::Create(Rigidbody* ignore)
{
    if (m_Shape)
        Cleanup();
    PhysicsKit::CapsuleShapeDesc desc;
    GetScaledDimensions(desc.radius, desc.height);
    desc.flags = 0;
    FinalizeCreate(desc, true, ignore);
}

// Writes both values even if only one field changed, because the cylinder height depends on the
// radius: at height 2, a radius going from 0.5 to 0.75 shrinks the cylinder from 1 to 0.5.
void CapsuleCollider::PushDimensions()
{
    if (!m_Shape || !m_Shape->isCapsule())
        return;
    float radius = 0, height = 0;
    GetScaledDimensions(radius, height);
    m_Shape->isCapsule()->setRadius(radius);
    m_Shape->isCapsule()->setHeight(height);
}

void CapsuleCollider::ScaleChanged()
{
    PushDimensions();
    RefreshCCDSkeleton();
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (!m_Shape)
        return;
    PushDimensions();
    UpdateRigidbodyMass();
    RefreshCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (!m_Shape)
        return;
    PushDimensions();
    UpdateRigidbodyMass();
    RefreshCCDSkeleton();
}

void CapsuleCollider::SetDirection(int32_t direction)
{
    // The direction enters neither the scaled dimensions nor the skeleton, so only the pose is
    // derived again.
    m_Direction = direction;
    if (m_Shape)
        TransformChanged(kCenterChanged);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(0x3 | kCenterChanged);
}

bool CapsuleCollider::GetRelativePose(Transform&, Transform& bodyTransform, Matrix4x4f& out)
{
    // The world pose is brought into the body's space without scale, since the dimensions already
    // carry the scale.
    out = bodyTransform.GetWorldToLocalMatrixNoScale() * GetShapePose();
    return CheckFinitePose(out);
}

void CapsuleCollider::SetPoseFromTransform()
{
    if (!m_Shape)
        return;
    const Matrix4x4f pose = GetShapePose();
    PhysicsKit::Actor& actor = m_Shape->getActor();
    actor.setGlobalPosition(ToKit(pose.GetPosition()));
    actor.setGlobalOrientationQuat(ToKit(WorldRotationOf(*this) * CapsuleAxisRotation(m_Direction)));
}

void CapsuleCollider::TransformChanged(int32_t mask)
{
    Collider::TransformChanged(mask);
    UpdatePoseAfterTransformChange(mask);
}

PhysicsKit::CCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    float radius = 0, height = 0;
    GetScaledDimensions(radius, height);
    const float a = radius * scale, b = height * scale;
    // Vertex 0 is the lower tip, 1 to 4 the lower ring, 5 to 8 the upper ring and 9 the upper tip;
    // an upper ring vertex is its lower partner plus 4. The triangles are 4 for the lower cap, 8
    // for the side and 4 for the upper cap. The axis stays Y whatever m_Direction is.
    const Vector3f vertices[10] = {{0, -a - b, 0}, {-a, -b, 0}, {0, -b, -a}, {a, -b, 0}, {0, -b, a},
                                   {-a, b, 0},     {0, b, -a},  {a, b, 0},   {0, b, a},  {0, a + b, 0}};
    static const uint32_t kTriangles[48] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                            3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return MakeCCDSkeleton(vertices, 10, kTriangles, 16);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(CapsuleCollider)
