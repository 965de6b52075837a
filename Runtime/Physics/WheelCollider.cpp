/*
 * Turns a set of stored fields into a wheel shape on the physics body above it, and keeps the two
 * in step. Create builds the shape from the fields and needs a body. Without one it logs an error
 * and no shape exists. The setters store their value first, then pass it to the shape if there is
 * one and wake the body, so they work in either state. Lengths go through the Y of the lossy scale
 * on their way to the kit, while the fields keep the unscaled numbers.
 */
#include "Runtime/Physics/WheelCollider.h"

#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/PrimitiveColliders_Local.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Shape.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lower limit for radius, travel and mass. It keeps the inverse mass finite, at 1 / 0.00001 =
// 100000 at most.
constexpr float kSmallest = 0.00001f;
// One unit below 0.4 in single precision.
constexpr float kWakeCounter = 0.39999998f;
// Both wheel flags the wheel is made with.
constexpr uint32_t kWheelFlags = 6;
// The second extra material the physics manager makes with its scene.
constexpr uint16_t kWheelMaterialIndex = 2;
// Force rises to 20000 at slip 1 and falls to 10000 at slip 2, with stiffness 1. The values are
// positional and must follow the order of the struct's fields.
constexpr WheelFrictionCurve kResetCurve{1, 20000, 2, 10000, 1};

PhysicsKit::TireFunctionDesc ToTire(const WheelFrictionCurve& curve)
{
    return PhysicsKit::TireFunctionDesc{curve.extremumSlip, curve.extremumValue, curve.asymptoteSlip,
                                        curve.asymptoteValue, curve.stiffnessFactor};
}

PhysicsKit::SpringDesc ToSpring(const JointSpring& spring)
{
    return PhysicsKit::SpringDesc{spring.spring, spring.damper, spring.targetPosition};
}
} // namespace

KELTO_IMPLEMENT_OBJECT(WheelCollider)

WheelCollider::WheelCollider(MemLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
WheelCollider::~WheelCollider() = default;

void WheelCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged,
                           &MemberMessageHandler<&Collider::OnTransformChangedMessage>, kMessageParameterInt);
}

// The order of these calls is the stored order. Values go straight into the fields, past the
// clamps of the setters, so the code that uses them has to cope with a mass of 0.
template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // No material and no trigger flag: the Collider part is not used.
    Component::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kMetaPhysicsEditable);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kMetaPhysicsEditable);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kMetaPhysicsEditable);
    transfer.Transfer(m_Mass, "m_Mass", kMetaPhysicsEditable);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaPhysicsEnabled);
    transfer.Align();
}

// Writes the fields alone. An existing shape is not touched until the setters or Create run.
void WheelCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_SuspensionSpring = JointSpring{1, 0, 0};
    m_ForwardFriction = kResetCurve;
    m_SidewaysFriction = kResetCurve;
    m_Radius = 1;
    m_SuspensionDistance = 0.1f;
    m_Mass = 1;
}

void WheelCollider::ResetFromContext()
{
    // Used as they are if LocalBoundsOf leaves them alone, giving a radius of 1. Bounds 0.7 high
    // give extents.y = 0.35, so radius 0.35 and travel 0.035.
    Vector3f center(0, 0, 0), extents(0, 1, 0);
    LocalBoundsOf(*this, center, extents);
    SetCenter(center);
    SetRadius(extents.y);
    SetSuspensionDistance(extents.y * 0.1f);
    SetForwardFriction(kResetCurve);
    SetSidewaysFriction(kResetCurve);
}

void WheelCollider::AwakeAfterLoad(AwakeMode mode)
{
    // Loading may have changed the fields behind an existing shape, so each is sent through its
    // setter again. Without a shape there is nothing to update, as Create reads the same fields.
    if (m_Shape)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Super::AwakeAfterLoad(mode);
}

float WheelCollider::GetScaledRadius()
{
    // A mirrored or negative size counts as positive, and 0 becomes kSmallest. For example, -2 at
    // scale 1 gives 2.
    return std::max(std::fabs(m_Radius * LossyScaleOf(*this).y), kSmallest);
}

float WheelCollider::GetScaledSuspensionDistance()
{
    return std::max(std::fabs(m_SuspensionDistance * LossyScaleOf(*this).y), kSmallest);
}

PhysicsKit::WheelShape* WheelCollider::GetWheelShape() const { return m_Shape ? m_Shape->isWheel() : nullptr; }

void WheelCollider::WakeBody()
{
    if (m_Shape)
        m_Shape->getActor().wakeUp(kWakeCounter);
}

void WheelCollider::Create(Rigidbody* ignore)
{
    // The old shape goes first, so a failure further down leaves the collider with none and not
    // with an outdated one.
    if (m_Shape)
        Cleanup();
    PhysicsKit::WheelShapeDesc desc;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = ToSpring(m_SuspensionSpring);
    desc.longitudalTireForceFunction = ToTire(m_ForwardFriction);
    desc.lateralTireForceFunction = ToTire(m_SidewaysFriction);
    // Guards against a mass loaded as 0, which never passed through SetMass.
    desc.inverseWheelMass = m_Mass < kSmallest ? 1 / kSmallest : 1 / m_Mass;
    desc.wheelFlags = kWheelFlags;
    desc.materialIndex = kWheelMaterialIndex;
    m_IsTrigger = false;
    if (FindNewAttachedRigidbody(ignore))
        FinalizeCreate(desc, false, ignore);
    else
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
}

void WheelCollider::ScaleChanged()
{
    if (PhysicsKit::WheelShape* wheel = GetWheelShape())
    {
        wheel->setRadius(GetScaledRadius());
        wheel->setSuspensionTravel(GetScaledSuspensionDistance());
    }
    WakeBody();
}

bool WheelCollider::GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out)
{
    return ComputeRelativePoseWithCenter(colliderTransform, bodyTransform, m_Center, out);
}

void WheelCollider::SetPoseFromTransform() { SetShapeGlobalPoseWithCenter(m_Center); }

void WheelCollider::TransformChanged(int32_t mask)
{
    // No re-attachment and no mass update: the wheel stays on its actor.
    if (!m_Shape)
        return;
    // Placed even if only the scale changed, because the hub's offset and the centre may depend on
    // it.
    PlaceShape();
    // Bit 0x8 marks a change of scale. Radius and travel are worked out again only then.
    if (mask & 0x8)
        ScaleChanged();
    WakeBody();
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The mask leaves out 0x8, so the wheel is moved and woken but keeps its size.
    if (m_Shape)
        TransformChanged(0x3);
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (PhysicsKit::WheelShape* wheel = GetWheelShape())
    {
        // The kit gets the scaled radius while m_Radius stays raw, so a later change of scale
        // starts from the right number.
        wheel->setRadius(GetScaledRadius());
        WakeBody();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (PhysicsKit::WheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspensionTravel(GetScaledSuspensionDistance());
        WakeBody();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (PhysicsKit::WheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspension(ToSpring(spring));
        WakeBody();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_ForwardFriction = curve;
    if (PhysicsKit::WheelShape* wheel = GetWheelShape())
    {
        wheel->setLongitudalTireForceFunction(ToTire(curve));
        WakeBody();
    }
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    if (PhysicsKit::WheelShape* wheel = GetWheelShape())
    {
        wheel->setLateralTireForceFunction(ToTire(curve));
        WakeBody();
    }
}

void WheelCollider::SetMass(float mass)
{
    // Clamped before it is stored, so 0 or a negative mass reads back as 0.00001 and the division
    // below is sound.
    m_Mass = std::max(mass, kSmallest);
    if (PhysicsKit::WheelShape* wheel = GetWheelShape())
    {
        wheel->setInverseWheelMass(1 / m_Mass);
        WakeBody();
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(WheelCollider)
