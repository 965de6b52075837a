// Joints: descriptors, the Bullet constraints behind them, breaking.
#include "Platform/PhysicsKit/Joint_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
// A maxForce or maxTorque of this value, the descriptors' default, means unbreakable: CheckBreak
// only compares limits below it.
constexpr float kLargest = 3.4028235e38f;

// Tests the squared length, so lengths from about 0.9995 to 1.0005 pass without a square root.
bool IsUnit(const Vec3& v) { return std::fabs(v.x * v.x + v.y * v.y + v.z * v.z - 1) < 1e-3f; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool FiniteLimit(const JointLimitSoftDesc& l)
{
    return IsFinite(l.value) && IsFinite(l.restitution) && IsFinite(l.spring) && IsFinite(l.damping);
}

// The force limit may be infinite, so only NaN and negative values are refused; SetDrive caps it
// before Bullet sees it. NaN needs its own test because a comparison with it is false.
bool ValidDrive(const JointDriveDesc& d)
{
    return IsFinite(d.spring) && IsFinite(d.damping) && d.spring >= 0 && d.damping >= 0 && d.forceLimit >= 0 &&
           !std::isnan(d.forceLimit);
}

// Copies the whole derived descriptor, chosen by its type tag, since copying through the base
// would lose the fields of the kind. An unknown tag gives null.
std::unique_ptr<JointDesc> CopyOf(const JointDesc& desc)
{
    switch (desc.getType())
    {
    case JointType::kRevolute:
        return std::make_unique<RevoluteJointDesc>(static_cast<const RevoluteJointDesc&>(desc));
    case JointType::kDistance:
        return std::make_unique<DistanceJointDesc>(static_cast<const DistanceJointDesc&>(desc));
    case JointType::kD6:
        return std::make_unique<D6JointDesc>(static_cast<const D6JointDesc&>(desc));
    }
    return nullptr;
}

// Both descriptors must be of the same kind, because the casts follow the tag of the source alone;
// saveToDesc and loadFromDesc compare the types first. Every field is copied, the actors and
// userData included.
void Assign(JointDesc& to, const JointDesc& from)
{
    switch (from.getType())
    {
    case JointType::kRevolute:
        static_cast<RevoluteJointDesc&>(to) = static_cast<const RevoluteJointDesc&>(from);
        break;
    case JointType::kDistance:
        static_cast<DistanceJointDesc&>(to) = static_cast<const DistanceJointDesc&>(from);
        break;
    case JointType::kD6:
        static_cast<D6JointDesc&>(to) = static_cast<const D6JointDesc&>(from);
        break;
    }
}

// No actor, or an actor without a body, is represented by Bullet's shared fixed body. That side's
// frame must then be in world coordinates, which FrameInBody provides.
btRigidBody& BodyOf(Actor* actor)
{
    ActorImpl* impl = actor ? &ToImpl(*actor) : nullptr;
    return impl && impl->Body() ? *impl->Body() : btTypedConstraint::getFixedBody();
}

// Keeps the anchors of its two bodies within [min, max] (one solver row while
// outside), breaking like any constraint.
class DistanceConstraint final : public btTypedConstraint
{
public:
    DistanceConstraint(btRigidBody& a, btRigidBody& b) : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b) {}

    btTransform frameA, frameB;  // anchors in the bodies' frames (origins used)
    float minDistance = 0, maxDistance = 0;
    bool minOn = false, maxOn = false;

    // The row count depends on the enabled ends alone, not on the current distance, so getInfo2
    // must fill exactly one row for each of them. Measuring here gives getInfo2 its anchors,
    // distance and direction.
    void getInfo1(btConstraintInfo1* info) override
    {
        Measure();
        info->m_numConstraintRows = (maxOn ? 1 : 0) + (minOn ? 1 : 0);
        info->nub = 6 - info->m_numConstraintRows;
    }

    // Each enforced end is a row the solver only pushes with when the bodies
    // would pass it within the step (speculative), so fast approaches stop at
    // the limit instead of inside it.
    void getInfo2(btConstraintInfo2* info) override
    {
        // The lever arms run from each centre of mass to its anchor. With the signs below, a row's
        // velocity is the rate at which the distance grows: positive while the anchors separate.
        const btVector3 ra = m_PointA - m_rbA.getCenterOfMassPosition();
        const btVector3 rb = m_PointB - m_rbB.getCenterOfMassPosition();
        const btVector3 n = m_Normal;
        const btVector3 ca = ra.cross(n), cb = rb.cross(n);
        int row = 0;
        for (int end = 0; end < 2; ++end)
        {
            const bool isMax = end == 0;
            if (isMax ? !maxOn : !minOn)
                continue;
            // Rows lie rowskip values apart in the solver's arrays. The counter advances only for
            // enabled ends, so a minimum without a maximum still lands in row 0.
            const int o = row * info->rowskip;
            for (int i = 0; i < 3; ++i)
            {
                info->m_J1linearAxis[o + i] = -n[i];
                info->m_J1angularAxis[o + i] = -ca[i];
                info->m_J2linearAxis[o + i] = n[i];
                info->m_J2angularAxis[o + i] = cb[i];
            }
            // The gap is the change of distance that reaches the limit. With a maximum of 2 and a
            // distance of 1.5 it is +0.5, not violated, and the row allows the full 0.5 within one
            // step; at 2.2 it is -0.2 and only the erp share is corrected per step.
            const float gap = isMax ? maxDistance - m_Distance : minDistance - m_Distance;
            const bool violated = isMax ? gap < 0 : gap > 0;
            // Every per-row value is strided like the Jacobians.
            info->m_constraintError[o] = gap * info->fps * (violated ? info->erp : 1.0f);
            // The impulse limits make each row one-sided: the maximum can only pull the anchors
            // together, the minimum can only push them apart.
            info->m_lowerLimit[o] = isMax ? -SIMD_INFINITY : 0;
            info->m_upperLimit[o] = isMax ? 0 : SIMD_INFINITY;
            ++row;
        }
    }

    // Bullet's base class requires both parameter methods; this constraint keeps no per-axis
    // parameters, so writes are ignored and reads give 0.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    // World anchors, their distance and the unit direction from A to B.
    void Measure()
    {
        m_PointA = m_rbA.getCenterOfMassTransform() * frameA.getOrigin();
        m_PointB = m_rbB.getCenterOfMassTransform() * frameB.getOrigin();
        const btVector3 d = m_PointB - m_PointA;
        m_Distance = d.length();
        // Coinciding anchors have no direction, so a fixed one stands in and the division by a
        // near-zero distance is avoided.
        m_Normal = m_Distance > 1e-6f ? d / m_Distance : btVector3(0, 1, 0);
    }
    const btVector3& PointA() const { return m_PointA; }
    const btVector3& PointB() const { return m_PointB; }
    const btVector3& Normal() const { return m_Normal; }
    float Distance() const { return m_Distance; }

private:
    btVector3 m_PointA{0, 0, 0}, m_PointB{0, 0, 0}, m_Normal{0, 1, 0};
    float m_Distance = 0;
};

// Bullet measures the angles the other way round: angular limits, targets
// and speeds change sign on the way in.
float Angular(int index) { return index >= 3 ? -1.0f : 1.0f; }

// Indices 0 to 2 are linear, 3 to 5 angular. Negating an angular range also swaps its ends: low
// -0.5 and high 1.0 become -1.0 to 0.5. Equal ends lock an axis, and a low end above the high one
// frees it in Bullet, so limited ranges are sorted first lest a reversed pair free the axis.
void SetMotion(btGeneric6DofSpring2Constraint& c, int index, D6Motion motion, float low, float high)
{
    if (motion == D6Motion::kLocked)
        c.setLimit(index, 0, 0);
    else if (motion == D6Motion::kLimited && index >= 3)
        c.setLimit(index, -std::max(low, high), -std::min(low, high));
    else if (motion == D6Motion::kLimited)
        c.setLimit(index, std::min(low, high), std::max(low, high));
    else
        c.setLimit(index, 1, -1);  // free
}

// Sets the position spring and the velocity motor of one axis independently, so a drive may use
// either, both or neither. Each is also switched off explicitly, because Configure runs again on a
// live constraint that may still have them on.
void SetDrive(btGeneric6DofSpring2Constraint& c, int index, const JointDriveDesc& drive, float target, float velocity)
{
    const bool position = (drive.driveType & kDrivePosition) != 0 && drive.spring > 0;
    c.enableSpring(index, position);
    if (position)
    {
        c.setStiffness(index, drive.spring);
        c.setDamping(index, drive.damping);
        c.setEquilibriumPoint(index, Angular(index) * target);
    }
    const bool speed = (drive.driveType & kDriveVelocity) != 0;
    c.enableMotor(index, speed);
    if (speed)
    {
        c.setTargetVelocity(index, Angular(index) * velocity);
        // The cap keeps an infinite limit, or the default near the top of the float range, from
        // overflowing in the solver's arithmetic.
        c.setMaxMotorForce(index, std::min(drive.forceLimit, 1e30f));
    }
}

// Bullet limits its middle rotation to a quarter turn.
float SwingBound(float value) { return std::min(std::fabs(value), float(SIMD_HALF_PI) - 0.01f); }
} // namespace

// The axis and normal must be unit and perpendicular because FrameInBody builds a rotation from
// them and their cross product without normalising.
bool JointDesc::isValid() const
{
    for (int i = 0; i < 2; ++i)
    {
        if (!IsFinite(localAnchor[i]) || !IsFinite(localAxis[i]) || !IsFinite(localNormal[i]))
            return false;
        if (!IsUnit(localAxis[i]) || !IsUnit(localNormal[i]) || std::fabs(Dot(localAxis[i], localNormal[i])) > 1e-3f)
            return false;
    }
    // Equal pointers cover two cases at once: the same actor on both sides and no actor on either.
    if (actor[0] == actor[1])
        return false;
    if (std::isnan(maxForce) || std::isnan(maxTorque) || maxForce < 0 || maxTorque < 0)
        return false;
    return true;
}

// The limits need to be in order only while the limit flag is set. The motor's target speed may be
// infinite, since Configure clamps it; only NaN is refused.
bool RevoluteJointDesc::isValid() const
{
    if (!JointDesc::isValid())
        return false;
    const float values[] = {limit.low.value, limit.high.value, limit.low.restitution, limit.high.restitution,
                            limit.low.hardness, limit.high.hardness, spring.spring, spring.damper,
                            spring.targetValue, motor.maxForce};
    for (float v : values)
        if (!IsFinite(v))
            return false;
    if ((flags & kRevoluteLimitEnabled) && limit.low.value > limit.high.value)
        return false;
    return motor.maxForce >= 0 && spring.spring >= 0 && spring.damper >= 0 && !std::isnan(motor.velTarget);
}

bool DistanceJointDesc::isValid() const
{
    if (!JointDesc::isValid())
        return false;
    if (!IsFinite(minDistance) || !IsFinite(maxDistance) || minDistance < 0 || maxDistance < 0)
        return false;
    // A minimum above the maximum is contradictory only when both ends are enforced; with one flag
    // off the unused value may be anything finite and non-negative.
    if ((flags & kDistanceMaxEnforced) && (flags & kDistanceMinEnforced) && minDistance > maxDistance)
        return false;
    return IsFinite(spring.spring) && IsFinite(spring.damper) && spring.spring >= 0 && spring.damper >= 0;
}

bool D6JointDesc::isValid() const
{
    if (!JointDesc::isValid())
        return false;
    for (const JointLimitSoftDesc* l : {&linearLimit, &swing1Limit, &swing2Limit, &twistLimit.low, &twistLimit.high})
        if (!FiniteLimit(*l))
            return false;
    for (const JointDriveDesc* d : {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive})
        if (!ValidDrive(*d))
            return false;
    // The motions are enums that a caller could fill with any integer; values beyond kFree are
    // refused.
    for (D6Motion m : {xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion})
        if (uint32_t(m) > 2)
            return false;
    return linearLimit.value >= 0 && IsFinite(drivePosition) && IsFinite(driveOrientation) &&
           IsFinite(driveLinearVelocity) && IsFinite(driveAngularVelocity) && IsFinite(projectionDistance) &&
           IsFinite(projectionAngle);
}

// The joint keeps its own copy of the descriptor, so the caller's may go away afterwards. Build
// puts the constraint into the scene's world at once, so a constructed joint already acts.
JointImpl::JointImpl(SceneImpl& scene, const JointDesc& desc) : m_Scene(scene), m_Desc(CopyOf(desc))
{
    userData = desc.userData;
    Build();
}

JointImpl::~JointImpl() { RemoveConstraint(); }

Scene& JointImpl::getScene() const { return m_Scene; }

// Either output pointer may be null when the caller wants just one side. An actor is null for the
// world, and both are null after Detach.
void JointImpl::getActors(Actor** actor0, Actor** actor1) const
{
    if (actor0)
        *actor0 = m_Desc->actor[0];
    if (actor1)
        *actor1 = m_Desc->actor[1];
}

bool JointImpl::Uses(const ActorImpl& actor) const
{
    return m_Desc->actor[0] == &actor || m_Desc->actor[1] == &actor;
}

bool JointImpl::saveToDesc(JointDesc& desc) const
{
    if (desc.getType() != m_Desc->getType())
        return false;
    Assign(desc, *m_Desc);
    // The public userData field may have changed since the descriptor was stored, so the live
    // value replaces the copied one.
    desc.userData = userData;
    return true;
}

bool JointImpl::loadFromDesc(const JointDesc& desc)
{
    if (desc.getType() != m_Desc->getType() || !desc.isValid() || (!desc.actor[0] && !desc.actor[1]))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Joint::loadFromDesc: invalid descriptor");
        return false;
    }
    const bool sameActors = desc.actor[0] == m_Desc->actor[0] && desc.actor[1] == m_Desc->actor[1];
    Assign(*m_Desc, desc);
    userData = desc.userData;
    // The new settings are stored and can be read back, but no constraint is built or configured,
    // so loading cannot revive a broken joint.
    if (m_State == JointState::kBroken)
        return true;
    // A Bullet constraint is tied to its two bodies for life, so different actors need a new one;
    // otherwise the existing one is adjusted in place.
    if (!sameActors || !m_Constraint)
        Build();
    else
        Configure();
    return true;
}

// Other joint kinds and non-finite orientations are ignored without an error. The stored
// descriptor changes first because Configure reads the drive target from it.
void JointImpl::setDriveOrientation(const Quat& orientation)
{
    if (m_Desc->getType() != JointType::kD6 || !IsFinite(orientation))
        return;
    static_cast<D6JointDesc&>(*m_Desc).driveOrientation = orientation;
    if (m_Constraint)
        Configure();
}

// The basis columns are axis, normal and their cross product, so Bullet's X is the joint axis and
// index 3 is the rotation about it. The matrix constructor takes rows, hence the interleaved
// arguments.
btTransform JointImpl::FrameInBody(int side) const
{
    const Vec3& x = m_Desc->localAxis[side];
    const Vec3& y = m_Desc->localNormal[side];
    const btVector3 ax = ToBt(x), ny = ToBt(y), bz = ax.cross(ny);
    btMatrix3x3 basis(ax.x(), ny.x(), bz.x(), ax.y(), ny.y(), bz.y(), ax.z(), ny.z(), bz.z());
    const btTransform frame(basis, ToBt(m_Desc->localAnchor[side]));
    Actor* actor = m_Desc->actor[side];
    if (!actor)
        return frame;  // the world
    const ActorImpl& impl = ToImpl(*actor);
    if (!impl.Body())
        return impl.PoseBt() * frame;  // a static actor: fixed in the world where it stands
    // The anchor is given in the actor's frame, but Bullet wants it relative to the centre of
    // mass. With the centre at (0, 1, 0) and no rotation, an anchor at (0, 3, 0) becomes (0, 2,
    // 0).
    return impl.ComLocal().inverse() * frame;
}

// The world holds only a raw pointer, so the constraint leaves it before being destroyed. The flag
// prevents a second removal after CheckBreak has already taken it out.
void JointImpl::RemoveConstraint()
{
    if (m_Constraint && m_InWorld)
        m_Scene.World().removeConstraint(m_Constraint.get());
    m_InWorld = false;
    m_Constraint.reset();
}

// Replaces any earlier constraint, configures the new one before the world sees it, then adds it.
// The bodies' order must match the frames': side 1 is A, side 0 is B.
void JointImpl::Build()
{
    RemoveConstraint();
    // Bullet's A is actor 1, B actor 0.
    btRigidBody& a = BodyOf(m_Desc->actor[1]);
    btRigidBody& b = BodyOf(m_Desc->actor[0]);
    if (m_Desc->getType() == JointType::kDistance)
        m_Constraint = std::make_unique<DistanceConstraint>(a, b);
    else
        m_Constraint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, FrameInBody(1), FrameInBody(0), RO_XYZ);
    // Cleared so that CheckBreak cannot judge the new constraint by the old one's forces. Bullet
    // keeps the address of this member, so it must outlive the constraint.
    m_Feedback = btJointFeedback();
    m_Constraint->setJointFeedback(&m_Feedback);
    Configure();
    const bool collide = (m_Desc->jointFlags & kJointCollisionEnabled) != 0;
    m_Scene.World().addConstraint(m_Constraint.get(), !collide);
    m_InWorld = true;
    // Bullet does not simulate sleeping bodies, so without waking them a new joint might not act
    // until something else disturbed them.
    a.activate(true);
    b.activate(true);
}

// Does nothing once Detach has dropped the constraint. The casts rely on Build having chosen the
// class by the same descriptor type.
void JointImpl::RefreshFrames()
{
    if (!m_Constraint)
        return;
    if (m_Desc->getType() == JointType::kDistance)
    {
        auto& c = static_cast<DistanceConstraint&>(*m_Constraint);
        c.frameA = FrameInBody(1);
        c.frameB = FrameInBody(0);
    }
    else
    {
        static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint).setFrames(FrameInBody(1), FrameInBody(0));
    }
}

void JointImpl::Configure()
{
    // The distance constraint is constructed without frames, so this call also gives it its first
    // ones.
    RefreshFrames();
    const bool collide = (m_Desc->jointFlags & kJointCollisionEnabled) != 0;
    // The collision switch lives in the bodies' constraint references.
    if (m_InWorld && collide != !m_Constraint->getRigidBodyA().checkCollideWith(&m_Constraint->getRigidBodyB()))
    {
        m_Scene.World().removeConstraint(m_Constraint.get());
        m_Scene.World().addConstraint(m_Constraint.get(), !collide);
    }
    switch (m_Desc->getType())
    {
    case JointType::kDistance:
    {
        const auto& d = static_cast<const DistanceJointDesc&>(*m_Desc);
        auto& c = static_cast<DistanceConstraint&>(*m_Constraint);
        // Only the limits go into the constraint; the spring is applied as a force by PreTick.
        c.minDistance = d.minDistance;
        c.maxDistance = d.maxDistance;
        c.minOn = (d.flags & kDistanceMinEnforced) != 0;
        c.maxOn = (d.flags & kDistanceMaxEnforced) != 0;
        break;
    }
    case JointType::kRevolute:
    {
        const auto& d = static_cast<const RevoluteJointDesc&>(*m_Desc);
        auto& c = static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint);
        // A hinge is made by locking the three translations and the rotations 4 and 5, which
        // leaves index 3, the angle about the axis.
        for (int i = 0; i < 3; ++i)
            c.setLimit(i, 0, 0);
        c.setLimit(4, 0, 0);
        c.setLimit(5, 0, 0);
        SetMotion(c, 3, (d.flags & kRevoluteLimitEnabled) ? D6Motion::kLimited : D6Motion::kFree, d.limit.low.value,
                  d.limit.high.value);
        // Bullet has one bounce per axis, not one per end, so the larger of the two applies at
        // both: 0.2 and 0.5 give 0.5.
        c.setBounce(3, std::max(d.limit.low.restitution, d.limit.high.restitution));
        const bool motor = (d.flags & kRevoluteMotorEnabled) != 0;
        c.enableMotor(3, motor);
        if (motor)
        {
            // The default target is near the largest float, so it is clamped to a million radians
            // per second. The sign flips as for any angle passed to Bullet.
            c.setTargetVelocity(3, -std::clamp(d.motor.velTarget, -1e6f, 1e6f));
            c.setMaxMotorForce(3, std::min(d.motor.maxForce, 1e30f));
        }
        const bool spring = (d.flags & kRevoluteSpringEnabled) != 0;
        c.enableSpring(3, spring);
        if (spring)
        {
            c.setStiffness(3, d.spring.spring);
            c.setDamping(3, d.spring.damper);
            c.setEquilibriumPoint(3, -d.spring.targetValue);
        }
        break;
    }
    case JointType::kD6:
    {
        const auto& d = static_cast<const D6JointDesc&>(*m_Desc);
        auto& c = static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint);
        // One radius serves the three linear axes, each limited separately, so the reachable
        // region is a box: with 0.5 on all three, a corner lies about 0.87 from the centre.
        const float r = d.linearLimit.value;
        SetMotion(c, 0, d.xMotion, -r, r);
        SetMotion(c, 1, d.yMotion, -r, r);
        SetMotion(c, 2, d.zMotion, -r, r);
        SetMotion(c, 3, d.twistMotion, d.twistLimit.low.value, d.twistLimit.high.value);
        // Index 4 is the middle rotation of the XYZ order, so this swing alone is bounded: 2.0
        // radians becomes about 1.56 either way.
        SetMotion(c, 4, d.swing1Motion, -SwingBound(d.swing1Limit.value), SwingBound(d.swing1Limit.value));
        SetMotion(c, 5, d.swing2Motion, -d.swing2Limit.value, d.swing2Limit.value);
        c.setBounce(0, d.linearLimit.restitution);
        c.setBounce(3, std::max(d.twistLimit.low.restitution, d.twistLimit.high.restitution));
        c.setBounce(4, d.swing1Limit.restitution);
        c.setBounce(5, d.swing2Limit.restitution);
        const Vec3& p = d.drivePosition;
        const Vec3& v = d.driveLinearVelocity;
        SetDrive(c, 0, d.xDrive, p.x, v.x);
        SetDrive(c, 1, d.yDrive, p.y, v.y);
        SetDrive(c, 2, d.zDrive, p.z, v.z);
        btScalar yaw, pitch, roll;
        // Splits the target orientation into one angle per axis: roll about X goes to index 3,
        // pitch about Y to 4 and yaw about Z to 5. SetDrive flips their signs.
        btMatrix3x3(ToBt(d.driveOrientation)).getEulerZYX(yaw, pitch, roll);
        const Vec3& w = d.driveAngularVelocity;
        // With the slerp flag one drive steers all three rotations; otherwise twist has its own
        // and the two swings share one.
        const bool slerp = (d.flags & kD6SlerpDrive) != 0;
        SetDrive(c, 3, slerp ? d.slerpDrive : d.twistDrive, roll, w.x);
        SetDrive(c, 4, slerp ? d.slerpDrive : d.swingDrive, pitch, w.y);
        SetDrive(c, 5, slerp ? d.slerpDrive : d.swingDrive, yaw, w.z);
        break;
    }
    }
}

// The constraint goes first, while the bodies it refers to still exist. Clearing both actors
// leaves no dangling pointer, and Uses no longer matches either of them.
void JointImpl::Detach()
{
    RemoveConstraint();
    m_State = JointState::kBroken;
    m_Desc->actor[0] = nullptr;
    m_Desc->actor[1] = nullptr;
}

void JointImpl::PreTick(float)
{
    if (!m_Constraint || m_Desc->getType() != JointType::kDistance)
        return;
    const auto& d = static_cast<const DistanceJointDesc&>(*m_Desc);
    if (!(d.flags & kDistanceSpringEnabled) || (d.spring.spring <= 0 && d.spring.damper <= 0))
        return;
    auto& c = static_cast<DistanceConstraint&>(*m_Constraint);
    // The bodies may have moved since the solver last measured, so the anchors and direction are
    // taken afresh.
    c.Measure();
    btRigidBody& a = c.getRigidBodyA();
    btRigidBody& b = c.getRigidBodyB();
    const btVector3 ra = c.PointA() - a.getCenterOfMassPosition();
    const btVector3 rb = c.PointB() - b.getCenterOfMassPosition();
    const btVector3& n = c.Normal();
    // Positive while the anchors move apart, so the damper term below opposes the motion either
    // way.
    const float speed = n.dot(b.getVelocityInLocalPoint(rb) - a.getVelocityInLocalPoint(ra));
    // Towards the spring's target distance, kept within the limits.
    float target = d.spring.targetValue;
    if (d.flags & kDistanceMaxEnforced)
        target = std::min(target, d.maxDistance);
    if (d.flags & kDistanceMinEnforced)
        target = std::max(target, d.minDistance);
    // Negative pulls the anchors together. With spring 100, distance 3, target 2 and no relative
    // speed it is -100, which draws B towards A and, with the opposite sign, A towards B.
    const float magnitude = -d.spring.spring * (c.Distance() - target) - d.spring.damper * speed;
    const btVector3 force = n * magnitude;
    // Bodies of infinite mass, such as the shared fixed body, cannot be moved and get no force.
    if (b.getInvMass() > 0)
        b.applyForce(force, rb);
    if (a.getInvMass() > 0)
        a.applyForce(-force, ra);
}

// Judges the forces the solver wrote into the feedback, taking the larger of the two sides. The
// state change makes a break count once: the next call returns false.
bool JointImpl::CheckBreak(float& breakForce)
{
    if (!m_Constraint || m_State != JointState::kSimulating || !m_InWorld)
        return false;
    const float force = std::max(m_Feedback.m_appliedForceBodyA.length(), m_Feedback.m_appliedForceBodyB.length());
    const float torque = std::max(m_Feedback.m_appliedTorqueBodyA.length(), m_Feedback.m_appliedTorqueBodyB.length());
    const bool forceOver = m_Desc->maxForce < kLargest && force > m_Desc->maxForce;
    const bool torqueOver = m_Desc->maxTorque < kLargest && torque > m_Desc->maxTorque;
    if (!forceOver && !torqueOver)
        return false;
    // The force takes precedence when both limits are exceeded; the torque is given only when it
    // alone is over. With maxForce 500, a force of 620 gives 620.
    breakForce = forceOver ? force : torque;
    m_State = JointState::kBroken;
    // The constraint leaves the world but is kept, so m_InWorld must go false to stop
    // RemoveConstraint from removing it again.
    m_Scene.World().removeConstraint(m_Constraint.get());
    m_InWorld = false;
    return true;
}
} // namespace PhysicsKit
