// The hinge, fixed and spring joints.
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/PhysicsKit/Joint.h"

#include <algorithm>

namespace Kelto
{
// Turns the stored settings of three joint components into physics kit descriptors: a revolute
// joint for the hinge, a six-axis joint with all motion locked for the fixed joint, and a distance
// joint for the spring. Each Create reads back into a local descriptor, fills in its settings and
// hands it to LoadOrCreate if the common setup succeeds. The hinge's setters store a value and
// rerun Create through Refresh, while the spring's setters patch the live joint through
// UpdateLive. Frame and collision changes go to shared helpers, which need a descriptor of the
// matching type.
KELTO_IMPLEMENT_OBJECT(HingeJoint)
KELTO_IMPLEMENT_OBJECT(FixedJoint)
KELTO_IMPLEMENT_OBJECT(SpringJoint)

// --- HingeJoint.
HingeJoint::HingeJoint(MemLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
HingeJoint::~HingeJoint() = default;

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    // Calls Component's Transfer, not Joint's, because the shared joint fields are split into a
    // head and a tail with the hinge's own fields between them. The order of the calls is the
    // order of the data.
    Component::Transfer(transfer);
    TransferHead(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // Pads after the single bool so that the structure behind it starts aligned; the other two
    // flags need the same.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}

namespace
{
// The kit takes hinge limits within -360..360 degrees.
float CheckedHingeLimit(float degrees)
{
    // An out-of-range limit is logged and clamped, so the joint is still built: 400 becomes 360,
    // while exactly 360 passes unchanged.
    if (degrees < -360 || degrees > 360)
    {
        ErrorString("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.");
        return degrees < -360 ? -360.0f : 360.0f;
    }
    return degrees;
}
} // namespace

// Serves both the first creation and later changes, since Refresh calls it on a joint that already
// exists.
void HingeJoint::Create()
{
    PhysicsKit::RevoluteJointDesc desc;
    // Must come before the assignments below, so that the component's settings win over what is
    // read back.
    ReadBack(desc);
    desc.motor.velTarget = JointRadians(m_Motor.targetVelocity);
    desc.motor.maxForce = m_Motor.force;
    desc.motor.freeSpin = m_Motor.freeSpin;
    // Limits are checked and written even when m_UseLimits is off; only the flag further down
    // decides whether they act.
    const float low = JointRadians(CheckedHingeLimit(m_Limits.min));
    const float high = JointRadians(CheckedHingeLimit(m_Limits.max));
    PhysicsKit::JointLimitDesc lowLimit{low, m_Limits.minBounce, m_Limits.minHardness};
    PhysicsKit::JointLimitDesc highLimit{high, m_Limits.maxBounce, m_Limits.maxHardness};
    // Swaps whole limits, so bounce and hardness stay with their angle: min 90 and max -45 give a
    // low limit of -45 that carries maxBounce and maxHardness. m_Limits itself keeps the order it
    // was given.
    if (low > high)
        std::swap(lowLimit, highLimit);
    desc.limit.low = lowLimit;
    desc.limit.high = highLimit;
    desc.spring.spring = m_Spring.spring;
    desc.spring.damper = m_Spring.damper;
    desc.spring.targetValue = JointRadians(m_Spring.targetPosition);
    // Assigned, not or-ed in, so switching a feature off also clears a flag that was read back.
    desc.flags = (m_UseLimits ? PhysicsKit::kRevoluteLimitEnabled : 0u) |
                 (m_UseMotor ? PhysicsKit::kRevoluteMotorEnabled : 0u) |
                 (m_UseSpring ? PhysicsKit::kRevoluteSpringEnabled : 0u);
    if (SetupDescriptorCommon(desc, 0))
        LoadOrCreate(desc);
}

void HingeJoint::ApplyFrames(int32_t mask)
{
    PhysicsKit::RevoluteJointDesc desc;
    ApplyFramesTo(desc, mask);
}

void HingeJoint::SetEnableCollision(bool on)
{
    PhysicsKit::RevoluteJointDesc desc;
    ApplyEnableCollisionTo(desc, on);
}

// Without an active component and a live joint the setters only store; the next Create picks the
// value up from the members.
void HingeJoint::Refresh()
{
    if (IsActive() && m_Joint)
        Create();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    // Stored first, because Refresh takes no argument and Create reads the member.
    m_Limits = limits;
    Refresh();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    Refresh();
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    Refresh();
}

void HingeJoint::SetUseLimits(bool on)
{
    m_UseLimits = on;
    Refresh();
}

void HingeJoint::SetUseMotor(bool on)
{
    m_UseMotor = on;
    Refresh();
}

void HingeJoint::SetUseSpring(bool on)
{
    m_UseSpring = on;
    Refresh();
}

// --- FixedJoint.
FixedJoint::FixedJoint(MemLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
FixedJoint::~FixedJoint() = default;

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // There is no TransferHead here: the connected body is the only field between the component's
    // data and the tail.
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaPhysicsEditable);
    TransferTail(transfer);
}

namespace
{
// Locks three linear and three angular axes, leaving the two bodies no relative motion.
void LockAll(PhysicsKit::D6JointDesc& desc)
{
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::D6Motion::kLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::D6Motion::kLocked;
}
} // namespace

void FixedJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    LockAll(desc);
    ReadBack(desc);
    if (SetupDescriptorCommon(desc, 0))
        LoadOrCreate(desc);
}

void FixedJoint::ApplyFrames(int32_t mask)
{
    PhysicsKit::D6JointDesc desc;
    ApplyFramesTo(desc, mask);
}

void FixedJoint::SetEnableCollision(bool on)
{
    PhysicsKit::D6JointDesc desc;
    ApplyEnableCollisionTo(desc, on);
}

// --- SpringJoint.
SpringJoint::SpringJoint(MemLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
SpringJoint::~SpringJoint() = default;

void SpringJoint::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_MinDistance = 0;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    TransferHead(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring", kMetaPhysicsEditable);
    transfer.Transfer(m_Damper, "m_Damper", kMetaPhysicsEditable);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kMetaPhysicsEditable);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kMetaPhysicsEditable);
    TransferTail(transfer);
}

namespace
{
// Sorts the pair, so the kit gets a valid range whichever way round the fields are: 3 and 1 become
// 1 to 3.
void SetDistances(PhysicsKit::DistanceJointDesc& desc, float a, float b)
{
    desc.minDistance = std::min(a, b);
    desc.maxDistance = std::max(a, b);
}
} // namespace

void SpringJoint::Create()
{
    PhysicsKit::DistanceJointDesc desc;
    ReadBack(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    SetDistances(desc, m_MinDistance, m_MaxDistance);
    // Or-ed in, so other flags that were read back survive. Both bounds and the spring are on for
    // every spring joint; no setting turns them off.
    desc.flags |= PhysicsKit::kDistanceMaxEnforced | PhysicsKit::kDistanceMinEnforced |
                  PhysicsKit::kDistanceSpringEnabled;
    if (SetupDescriptorCommon(desc, 0))
        LoadOrCreate(desc);
}

void SpringJoint::ApplyFrames(int32_t mask)
{
    PhysicsKit::DistanceJointDesc desc;
    ApplyFramesTo(desc, mask);
}

void SpringJoint::SetEnableCollision(bool on)
{
    PhysicsKit::DistanceJointDesc desc;
    ApplyEnableCollisionTo(desc, on);
}

// Changes one part of a live joint: reads its descriptor, lets the callback edit it and loads it
// back, without the common setup that Create runs.
template<class Change>
void SpringJoint::UpdateLive(Change change)
{
    PhysicsKit::DistanceJointDesc desc;
    // With nothing to read back, the value stays in the member for a later Create, and m_Joint is
    // not touched.
    if (!ReadBack(desc))
        return;
    change(desc);
    m_Joint->loadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    UpdateLive([&](PhysicsKit::DistanceJointDesc& desc) { desc.spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    UpdateLive([&](PhysicsKit::DistanceJointDesc& desc) { desc.spring.damper = damper; });
}

void SpringJoint::SetMaxDistance(float distance)
{
    // Must precede UpdateLive, whose callback reads both members. Both distances are rewritten
    // because the new one may change their order: with a minimum of 1, a maximum of 0.4 gives the
    // range 0.4 to 1.
    m_MaxDistance = distance;
    UpdateLive([&](PhysicsKit::DistanceJointDesc& desc) { SetDistances(desc, m_MinDistance, m_MaxDistance); });
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    UpdateLive([&](PhysicsKit::DistanceJointDesc& desc) { SetDistances(desc, m_MinDistance, m_MaxDistance); });
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(HingeJoint)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(FixedJoint)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(SpringJoint)
} // namespace Kelto
