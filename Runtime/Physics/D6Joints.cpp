// The character and configurable joints, both on the kit's
// six-degree-of-freedom joint.
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Rotations.h"

#include "Platform/PhysicsKit/Joint.h"

#include <algorithm>
#include <utility>

namespace Kelto
{
KELTO_IMPLEMENT_OBJECT(CharacterJoint)
KELTO_IMPLEMENT_OBJECT(ConfigurableJoint)

namespace
{
// Only the limit itself is an angle, so bounciness, spring and damper pass unchanged in both
// cases.
PhysicsKit::JointLimitSoftDesc SoftLimit(const SoftJointLimit& limit, bool angular)
{
    return {angular ? JointRadians(limit.limit) : limit.limit, limit.bounciness, limit.spring, limit.damper};
}

// The twist pair, exchanged when low is above high.
PhysicsKit::JointLimitSoftPairDesc TwistPair(const SoftJointLimit& low, const SoftJointLimit& high)
{
    PhysicsKit::JointLimitSoftPairDesc pair{SoftLimit(low, true), SoftLimit(high, true)};
    // Whole entries are exchanged, so each limit keeps its own bounciness, spring and damper: a
    // low of 30 and a high of -10 become low -10 and high 30.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

PhysicsKit::JointDriveDesc Drive(const JointDrive& drive)
{
    return {uint32_t(drive.mode), drive.positionSpring, drive.positionDamper, drive.maximumForce};
}

// Each CharacterJoint path that loads a descriptor calls this first, so the three angular motions
// are limited whatever was read back from the kit.
void SetAngularMotionsLimited(PhysicsKit::D6JointDesc& desc)
{
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::D6Motion::kLimited;
}

// Actors and their local frames must move together, since each anchor, axis and normal is
// expressed in the space of the actor in its slot. The exchange is its own inverse, which lets the
// same routine serve reading and loading.
void ExchangeSlots(PhysicsKit::JointDesc& desc)
{
    std::swap(desc.actor[0], desc.actor[1]);
    std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    std::swap(desc.localAxis[0], desc.localAxis[1]);
    std::swap(desc.localNormal[0], desc.localNormal[1]);
}
} // namespace

// --- CharacterJoint.
CharacterJoint::CharacterJoint(MemLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
CharacterJoint::~CharacterJoint() = default;

void CharacterJoint::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_RotationDriveSpring = 50;
    m_RotationDriveDamper = 5;
    m_RotationDriveMaximumForce = 20;
    m_LowTwistLimit = SoftJointLimit{-20, 0, 0, 0};
    m_HighTwistLimit = SoftJointLimit{70, 0, 0, 0};
    m_Swing1Limit = SoftJointLimit{40, 0, 0, 0};
    m_Swing2Limit = SoftJointLimit{0, 0, 0, 0};
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    ClampLimits();
}

// The limits are clamped before the base class runs, so whatever it does on awakening sees values
// in range.
void CharacterJoint::AwakeAfterLoad(AwakeMode mode)
{
    ClampLimits();
    Super::AwakeAfterLoad(mode);
}

// Twist may go either way, while a swing limit is a size and cannot be negative: a twist of 200
// becomes 180, a swing of -30 becomes 0.
void CharacterJoint::ClampLimits()
{
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

// Calls Component directly instead of Super because the joint's shared fields are split into a
// head and a tail around the fields of this class. The order of the calls is the stored layout.
template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    TransferHead(transfer, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferTail(transfer);
}

// Besides returning the world frame, this updates m_FrameRotation, which ApplyTargetRotation uses
// to express the target in joint space. A call therefore has a lasting effect on the joint's drive
// computations.
void CharacterJoint::CalculateWorldJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // An axis shorter than about 0.003 (squared length below 1e-5) has no usable direction, so X
    // replaces it before the pair is made orthonormal.
    Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    Vector3f n = m_SwingAxis;
    OrthoNormalize(a, n);
    Transform& t = *GetOwnTransform();
    anchor = t.TransformPoint(m_Anchor);
    axis = t.TransformDirection(a);
    normal = t.TransformDirection(n);
    // Rows X, N and X × N.
    const Vector3f b = Cross(axis, normal);
    Matrix3x3f m;
    for (int c = 0; c < 3; ++c)
    {
        m.Get(0, c) = (&axis.x)[c];
        m.Get(1, c) = (&normal.x)[c];
        m.Get(2, c) = (&b.x)[c];
    }
    Quaternionf q;
    Matrix3x3ToQuaternion(m, q);
    // The matrix with the frame's axes as rows takes world directions into the joint frame;
    // removing the transform's own rotation leaves the part due to the chosen axes. For an
    // unrotated transform with axis X and swing axis Y the result is the identity.
    m_FrameRotation = q * Conjugate(t.GetRotation());
}

void CharacterJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    // The result is not checked: Create also serves the first creation, when the default
    // descriptor is the starting point. For a live joint, fields not set below carry over from the
    // kit.
    ReadBack(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::D6Motion::kLocked;
    desc.twistLimit = TwistPair(m_LowTwistLimit, m_HighTwistLimit);
    desc.swing1Limit = SoftLimit(m_Swing1Limit, true);
    desc.swing2Limit = SoftLimit(m_Swing2Limit, true);
    SetAngularMotionsLimited(desc);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    desc.flags = PhysicsKit::kD6SlerpDrive;
    const PhysicsKit::JointDriveDesc drive{m_RotationDriveType, m_RotationDriveSpring, m_RotationDriveDamper,
                                           m_RotationDriveMaximumForce};
    // The three angular drives get the same values, although the flag above selects the slerp
    // drive.
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = drive;
    if (!SetupDescriptorCommon(desc, 0))
        return;
    LoadOrCreate(desc);
    // This must follow LoadOrCreate, because SetTargetRotation does nothing without a joint. The
    // current rotation becomes the target, so each Create, including one caused by a limit change,
    // makes the drive hold the pose of that moment.
    if (Transform* t = GetOwnTransform())
        SetTargetRotation(t->GetRotation());
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    // The target is stored only while a joint exists. A quaternion of nearly zero length cannot be
    // normalized and becomes the identity.
    if (m_Joint)
        m_TargetRotation = Magnitude(rotation) < 1e-5f ? Quaternionf(0, 0, 0, 1) : Normalize(rotation);
    ApplyTargetRotation();
}

void CharacterJoint::ApplyTargetRotation()
{
    if (!m_Joint)
        return;
    const Quaternionf& f = m_FrameRotation;
    // Conjugating by the frame rotation changes the basis of the inverted target from the body's
    // axes to the joint's. With an identity frame only the inversion remains: a target of 90
    // degrees about Y drives to -90 degrees about Y.
    m_Joint->setDriveOrientation(ToKit(f * Conjugate(m_TargetRotation) * Conjugate(f)));
}

// Edits the live joint instead of building it anew: limits and drives stay as read back, and only
// the frame parts chosen by the mask are recomputed.
void CharacterJoint::ApplyFrames(int32_t mask)
{
    PhysicsKit::D6JointDesc desc;
    if (!IsActive() || !m_Joint || !ReadBack(desc))
        return;
    SetAngularMotionsLimited(desc);
    ComputeLocalFrames(desc, mask);
    m_Joint->loadFromDesc(desc);
}

void CharacterJoint::SetEnableCollision(bool on)
{
    PhysicsKit::D6JointDesc desc;
    if (m_Joint && ReadBack(desc))
    {
        SetAngularMotionsLimited(desc);
        // Only the collision bit changes; the other joint flags keep the values read back.
        desc.jointFlags = on ? (desc.jointFlags | PhysicsKit::kJointCollisionEnabled)
                             : (desc.jointFlags & ~uint32_t(PhysicsKit::kJointCollisionEnabled));
        m_Joint->loadFromDesc(desc);
    }
    // The setting is kept even without a joint to apply it to.
    m_EnableCollision = on;
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    // An axis change needs only new frames, so it avoids the full Create that the limit setters go
    // through.
    ApplyFrames(kAxes);
}

// Without a live joint nothing happens here; the changed member simply waits for the next Create.
// Setters must store their value before calling this, since Create reads the members.
void CharacterJoint::Refresh()
{
    if (IsActive() && m_Joint)
        Create();
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    Refresh();
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    Refresh();
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    Refresh();
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    Refresh();
}

// --- ConfigurableJoint.
ConfigurableJoint::ConfigurableJoint(MemLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
ConfigurableJoint::~ConfigurableJoint() = default;

void ConfigurableJoint::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit{};
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive{};
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

// The field order is the stored layout and differs from the declaration order: the angular X
// drive, for example, precedes the YZ drive. The two bools at the end are padded by Align before
// the joint's tail follows.
template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    TransferHead(transfer, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    transfer.Align();
    TransferTail(transfer);
}

void ConfigurableJoint::CalculateWorldJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    Vector3f n = m_SecondaryAxis;
    OrthoNormalize(a, n);
    Transform& t = *GetOwnTransform();
    anchor = t.TransformPoint(m_Anchor);
    // The world-space option concerns the axes alone: the anchor is still given in the transform's
    // space. With it set, an axis of (1, 0, 0) stays world X however the object is turned.
    axis = m_ConfiguredInWorldSpace ? a : t.TransformDirection(a);
    normal = m_ConfiguredInWorldSpace ? n : t.TransformDirection(n);
}

// Maps the component's axes to the kit's terms: angular X is the twist, Y the first swing and Z
// the second. The motions are cast directly, so the stored numbers must match the kit's enum
// values. Angles are converted, while the linear limit stays a distance.
void ConfigurableJoint::CopySettingsToDescriptor(PhysicsKit::D6JointDesc& desc) const
{
    desc.xMotion = PhysicsKit::D6Motion(m_XMotion);
    desc.yMotion = PhysicsKit::D6Motion(m_YMotion);
    desc.zMotion = PhysicsKit::D6Motion(m_ZMotion);
    desc.swing1Motion = PhysicsKit::D6Motion(m_AngularYMotion);
    desc.swing2Motion = PhysicsKit::D6Motion(m_AngularZMotion);
    desc.twistMotion = PhysicsKit::D6Motion(m_AngularXMotion);
    desc.linearLimit = SoftLimit(m_LinearLimit, false);
    desc.swing1Limit = SoftLimit(m_AngularYLimit, true);
    desc.swing2Limit = SoftLimit(m_AngularZLimit, true);
    desc.twistLimit = TwistPair(m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = Drive(m_XDrive);
    desc.yDrive = Drive(m_YDrive);
    desc.zDrive = Drive(m_ZDrive);
    // One drive covers both swing axes, which is why Y and Z share a setting.
    desc.swingDrive = Drive(m_AngularYZDrive);
    desc.twistDrive = Drive(m_AngularXDrive);
    desc.slerpDrive = Drive(m_SlerpDrive);
    desc.drivePosition = ToKit(m_TargetPosition);
    desc.driveOrientation = ToKit(m_TargetRotation);
    desc.driveLinearVelocity = ToKit(m_TargetVelocity);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    desc.projectionMode = uint32_t(m_ProjectionMode);
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = JointRadians(m_ProjectionAngle);
    // Any mode other than 0 selects the slerp drive; with 0 the swing and twist drives apply.
    desc.flags = m_RotationDriveMode != 0 ? PhysicsKit::kD6SlerpDrive : 0u;
}

// Gives a descriptor with the own body in the first slot whatever the swap setting. It pairs with
// LoadSwapped: using one without the other would exchange the bodies on an update.
bool ConfigurableJoint::ReadBackUnswapped(PhysicsKit::D6JointDesc& desc) const
{
    if (!ReadBack(desc))
        return false;
    if (m_SwapBodies)
        ExchangeSlots(desc);
    return true;
}

// Exchanges the caller's descriptor in place, so afterwards it is in kit order and must not be
// loaded through here again.
void ConfigurableJoint::LoadSwapped(PhysicsKit::D6JointDesc& desc)
{
    if (m_SwapBodies)
        ExchangeSlots(desc);
    LoadOrCreate(desc);
}

void ConfigurableJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    // As on first creation there may be nothing to read, the result is ignored; the settings are
    // then written over the descriptor in either case.
    ReadBackUnswapped(desc);
    CopySettingsToDescriptor(desc);
    if (SetupDescriptorCommon(desc, 0))
        LoadSwapped(desc);
}

void ConfigurableJoint::ApplyFrames(int32_t mask)
{
    PhysicsKit::D6JointDesc desc;
    if (!IsActive() || !m_Joint || !ReadBackUnswapped(desc))
        return;
    // The frames are computed while the own body is still in the first slot, and LoadSwapped makes
    // the exchange only afterwards.
    ComputeLocalFrames(desc, mask);
    LoadSwapped(desc);
}

void ConfigurableJoint::SetEnableCollision(bool on)
{
    PhysicsKit::D6JointDesc desc;
    // The local descriptor only supplies storage of this joint's kit type for the shared routine.
    ApplyEnableCollisionTo(desc, on);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    ApplyFrames(kAxes);
}

// Code that writes the public settings must call this for a live joint to take them over; several
// changes can share one call.
void ConfigurableJoint::Refresh()
{
    if (IsActive() && m_Joint)
        Create();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(CharacterJoint)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ConfigurableJoint)
} // namespace Kelto
