/*
 * Builds and places the thin capsule that stands for a ray. GetShapePose works out the world pose
 * from the centre, the length and the transform, and both GetRelativePose and SetPoseFromTransform
 * take it from there. Create makes the shape; later changes go through SetLength, SetCenter and
 * TransformChanged, which alter the existing shape instead of building a new one. Without a shape
 * the setters just store their values, and Create picks them up.
 */
#include "Runtime/Physics/RaycastCollider.h"

#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/PrimitiveColliders_Local.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Shape.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kCapsuleSweptShape = 0x1;
}

KELTO_IMPLEMENT_OBJECT(RaycastCollider)

RaycastCollider::RaycastCollider(MemLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
RaycastCollider::~RaycastCollider() = default;

void RaycastCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged,
                           &MemberMessageHandler<&Collider::OnTransformChangedMessage>, kMessageParameterInt);
}

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", kMetaPhysicsEditable);
    transfer.Transfer(m_Length, "m_Length", kMetaPhysicsEditable);
}

void RaycastCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_Length = 1.0f;
}

void RaycastCollider::ResetFromContext()
{
    Vector3f center(0, 0, 0), extents(0, 1, 0);
    LocalBoundsOf(*this, center, extents);
    // Length goes before centre, because the pose that SetCenter refreshes depends on m_Length
    // too.
    SetLength(extents.y);
    SetCenter(center);
}

void RaycastCollider::AwakeAfterLoad(AwakeMode mode)
{
    // Loaded values bypass the setters, so an existing shape gets them here.
    if (m_Shape)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(mode);
}

float RaycastCollider::GetScaledLength()
{
    // A length of 2 under a Y scale of -3 gives 6; a zero length or scale gives 0.00001, so the
    // capsule height stays positive.
    return std::max(std::fabs(m_Length * LossyScaleOf(*this).y), 0.00001f);
}

Matrix4x4f RaycastCollider::GetShapePose()
{
    Matrix4x4f pose;
    // This is the capsule's middle: centre y 2 and length 1 give 1.5, so the ray spans local y 2
    // to 1.
    const Vector3f start(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z);
    pose.SetTR(WorldPointOf(*this, start), WorldRotationOf(*this) * CapsuleAxisRotation(1));
    return pose;
}

void RaycastCollider::Create(Rigidbody* ignore)
{
    if (m_Shape)
        Cleanup();
    PhysicsKit::CapsuleShapeDesc desc;
    desc.radius = m_IsTrigger ? 0.05f : 0.00001f;
    desc.height = GetScaledLength();
    desc.flags = kCapsuleSweptShape;
    FinalizeCreate(desc, true, ignore);
}

void RaycastCollider::ScaleChanged()
{
    if (m_Shape && m_Shape->isCapsule())
        m_Shape->isCapsule()->setHeight(GetScaledLength());
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    ScaleChanged();
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(0x3);
}

bool RaycastCollider::GetRelativePose(Transform&, Transform& bodyTransform, Matrix4x4f& out)
{
    // The body's scale is left out because the shape pose is already in world units. The result is
    // false when the pose is not finite.
    out = bodyTransform.GetWorldToLocalMatrixNoScale() * GetShapePose();
    return CheckFinitePose(out);
}

void RaycastCollider::SetPoseFromTransform()
{
    if (!m_Shape)
        return;
    const Matrix4x4f pose = GetShapePose();
    // This moves the whole actor, not the shape within it.
    PhysicsKit::Actor& actor = m_Shape->getActor();
    actor.setGlobalPosition(ToKit(pose.GetPosition()));
    actor.setGlobalOrientationQuat(ToKit(WorldRotationOf(*this) * CapsuleAxisRotation(1)));
}

void RaycastCollider::TransformChanged(int32_t mask)
{
    // No re-attachment and no mass update: only the pose and the length.
    if (!m_Shape)
        return;
    PlaceShape();
    if (mask & 0x8)
        ScaleChanged();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(RaycastCollider)
