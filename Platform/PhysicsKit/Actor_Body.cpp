// Actors: the body - mass, velocities, damping, flags, forces and sleep.
#include "Platform/PhysicsKit/Actor_Local.h"

#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
// Guard for calls that a kinematic actor may also make: it asks only whether a body exists. The
// text in what is the whole error message, so callers pass both the method's name and the reason,
// then return without touching state.
bool ActorImpl::NeedsBody(const char* what) const
{
    if (m_Body)
        return true;
    KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidOperation, what);
    return false;
}

// Stricter guard for velocities, forces and torques, which mean nothing to a body that is placed
// rather than simulated.
bool ActorImpl::NeedsSimulatedBody(const char* what) const
{
    if (IsSimulatedBody())
        return true;
    KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidOperation, what);
    return false;
}

// Pushes m_Mass and m_Inertia into Bullet and must run after either of them or the kinematic flag
// changes. A kinematic body gets zero mass in Bullet only; the members keep the real values, so
// clearing kKinematic restores them by calling this again.
void ActorImpl::ApplyMassToBody()
{
    if (!m_Body)
        return;
    // The flags are gathered first but written only after setMassProps, because Bullet marks a
    // body static when its mass is set to zero and the later write has to remove that mark.
    int flags = m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (IsKinematic())
    {
        m_Body->setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    else
    {
        m_Body->setMassProps(m_Mass, m_Inertia);
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    // A massless body counts as static to Bullet; ours never is.
    m_Body->setCollisionFlags(flags & ~btCollisionObject::CF_STATIC_OBJECT);
    // setMassProps changes only the local inverse inertia; the world-space tensor that torques use
    // is recomputed here from the body's current rotation.
    m_Body->updateInertiaTensor();
}

// A factor of 0 cancels what forces and impulses would add along or about that world axis, and 1
// leaves it alone. With only kFrozenPositionY set, the linear factor is (1, 0, 1).
void ActorImpl::ApplyFactors()
{
    if (!m_Body)
        return;
    const auto factor = [&](uint32_t bit) { return (m_BodyFlags & bit) ? 0.0f : 1.0f; };
    m_Body->setLinearFactor(btVector3(factor(kFrozenPositionX), factor(kFrozenPositionY), factor(kFrozenPositionZ)));
    m_Body->setAngularFactor(btVector3(factor(kFrozenRotationX), factor(kFrozenRotationY), factor(kFrozenRotationZ)));
}

void ActorImpl::ApplyGravity()
{
    if (!m_Body)
        return;
    // Bullet's world gravity reaches only awake bodies without this flag;
    // the kit sets every body's own.
    const bool off = (m_BodyFlags & kDisableGravity) != 0;
    m_Body->setFlags(off ? (m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY) : (m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    m_Body->setGravity(off ? btVector3(0, 0, 0) : ToBt(m_Scene.getGravity()));
}

// The SDK parameters are squared speeds while Bullet takes plain ones, so 0.0225 becomes 0.15. A
// negative parameter counts as 0, which keeps the square root from giving NaN.
void ActorImpl::ApplySleepThresholds()
{
    if (!m_Body)
        return;
    const Sdk& sdk = m_Scene.getSdk();
    m_Body->setSleepingThresholds(std::sqrt(std::max(sdk.getParameter(kSleepLinearVelocitySquared), 0.0f)),
                                  std::sqrt(std::max(sdk.getParameter(kSleepAngularVelocitySquared), 0.0f)));
}

// Moves the centre of mass and principal axes inside the actor without moving the actor. The
// body's world transform is pose × m_ComLocal, so with the actor at x = 10 a centre going from x =
// 1 to x = 3 takes the body from 11 to 13. The body is used unchecked: callers must have made sure
// there is one.
void ActorImpl::SetComLocal(const btTransform& comLocal)
{
    // Read before m_ComLocal is overwritten, so that the pose still belongs to the old centre of
    // mass.
    const btTransform pose = PoseBt();
    m_ComLocal = comLocal;
    const btTransform world = pose * m_ComLocal;
    m_Body->setWorldTransform(world);
    // Bullet derives kinematic velocity from the gap between this transform and the world one, so
    // both move together and the shift does not count as motion.
    m_Body->setInterpolationWorldTransform(world);
    if (m_InWorld)
        RebuildObjects(); // children sit relative to the centre of mass
    m_Scene.ActorFrameChanged(*this);
}

void ActorImpl::setMass(float mass)
{
    if (!NeedsBody("Actor::setMass: static actor"))
        return;
    if (!IsFinite(mass) || !(mass > 0))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::setMass: mass must be above 0");
        return;
    }
    m_Mass = mass;
    ApplyMassToBody();
}

// Gives the stored mass for a kinematic actor too, not the zero that Bullet holds.
float ActorImpl::getMass() const { return m_Body ? m_Mass : 0.0f; }

void ActorImpl::setMassSpaceInertiaTensor(const Vec3& inertia)
{
    if (!NeedsBody("Actor::setMassSpaceInertiaTensor: static actor"))
        return;
    if (!IsFinite(inertia) || inertia.x < 0 || inertia.y < 0 || inertia.z < 0)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::setMassSpaceInertiaTensor: invalid");
        return;
    }
    m_Inertia = ToBt(inertia);
    ApplyMassToBody();
}

Vec3 ActorImpl::getMassSpaceInertiaTensor() const { return m_Body ? FromBt(m_Inertia) : Vec3{}; }

void ActorImpl::setCMassOffsetLocalPosition(const Vec3& position)
{
    if (!NeedsBody("Actor::setCMassOffsetLocalPosition: static actor"))
        return;
    if (!IsFinite(position))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::setCMassOffsetLocalPosition: invalid");
        return;
    }
    // Only the origin is replaced. The principal axes stay, so the world inertia tensor remains
    // valid and ApplyMassToBody is not needed.
    btTransform comLocal = m_ComLocal;
    comLocal.setOrigin(ToBt(position));
    SetComLocal(comLocal);
}

Vec3 ActorImpl::getCMassLocalPosition() const { return m_Body ? FromBt(m_ComLocal.getOrigin()) : Vec3{}; }
Vec3 ActorImpl::getCMassGlobalPosition() const
{
    return m_Body ? FromBt(m_Body->getWorldTransform().getOrigin()) : Vec3{};
}

// Works in three passes: collect the parts and their total mass, find the common centre, then sum
// the inertias about it and diagonalize. Members are written only after the last possible failure,
// so a false return leaves the body as it was.
bool ActorImpl::updateMassFromShapes(float density, float totalMass)
{
    if (!NeedsBody("Actor::updateMassFromShapes: static actor"))
        return false;
    // Each solid shape's mass, centre and inertia in the actor's frame.
    struct Part
    {
        float mass;
        btVector3 center;
        btMatrix3x3 inertia;
    };
    std::vector<Part> parts;
    float sum = 0;
    for (const std::unique_ptr<ShapeImpl>& shape : m_Shapes)
    {
        const float volume = shape->Volume();
        // Triggers and shapes without volume are skipped even when they have a mass of their own.
        if (shape->IsTrigger() || volume <= 0)
            continue;
        // A shape's own mass wins over any density. With volume 3 and a density argument of 2 the
        // shape weighs 6, but a given mass of 5 makes it 5.
        const float mass = shape->GivenMass() > 0 ? shape->GivenMass() : (density > 0 ? density : shape->Density()) * volume;
        if (!(mass > 0))
            continue;
        // The shape's inertia is turned from its own axes into the actor's (R × I × transposed R),
        // since tensors can be added only when they share axes.
        const btMatrix3x3& rotation = shape->LocalPose().getBasis();
        parts.push_back(Part{mass, shape->LocalPose()(shape->LocalCenter()),
                             rotation * shape->LocalInertia(mass) * rotation.transpose()});
        sum += mass;
    }
    if (parts.empty() || !(sum > 0))
        return false;
    // Scaling the masses evenly leaves the centre and principal axes unchanged, so the factor is
    // applied just once, to the final mass and inertia.
    const float scale = totalMass > 0 ? totalMass / sum : 1.0f;
    btVector3 center(0, 0, 0);
    for (const Part& part : parts)
        center += part.center * part.mass;
    center /= sum;
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        // Parallel axes to the common centre.
        const btVector3 d = part.center - center;
        const float m = part.mass;
        const btMatrix3x3 shift(m * (d.y() * d.y() + d.z() * d.z()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                                -m * d.x() * d.y(), m * (d.x() * d.x() + d.z() * d.z()), -m * d.y() * d.z(),
                                -m * d.x() * d.z(), -m * d.y() * d.z(), m * (d.x() * d.x() + d.y() * d.y()));
        inertia = inertia + part.inertia + shift;
    }
    btMatrix3x3 principal = inertia;
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    // Leaves the principal moments on the diagonal of principal and the matching axes in the
    // columns of axes.
    principal.diagonalize(axes, 1e-5f, 20);
    // A negative determinant means a mirrored frame, which is no rotation and cannot serve as a
    // body's basis. Negating the third column makes it right-handed, and the moment about that
    // axis stays the same.
    if (axes.determinant() < 0)
        axes.setValue(axes[0][0], axes[0][1], -axes[0][2], axes[1][0], axes[1][1], -axes[1][2], axes[2][0], axes[2][1],
                      -axes[2][2]);
    m_Mass = sum * scale;
    m_Inertia = btVector3(principal[0][0], principal[1][1], principal[2][2]) * scale;
    // Has to come before ApplyMassToBody, which builds the world inertia tensor from the body's
    // rotation and so needs the new principal axes in place.
    SetComLocal(btTransform(axes, center));
    ApplyMassToBody();
    return true;
}

// A non-finite velocity is ignored without an error report. Setting a velocity does not wake a
// sleeping body.
void ActorImpl::setLinearVelocity(const Vec3& velocity)
{
    if (!NeedsSimulatedBody("Actor::setLinearVelocity: not a simulated body") || !IsFinite(velocity))
        return;
    m_Body->setLinearVelocity(ToBt(velocity));
}

Vec3 ActorImpl::getLinearVelocity() const { return m_Body ? FromBt(m_Body->getLinearVelocity()) : Vec3{}; }

void ActorImpl::setAngularVelocity(const Vec3& velocity)
{
    if (!NeedsSimulatedBody("Actor::setAngularVelocity: not a simulated body") || !IsFinite(velocity))
        return;
    m_Body->setAngularVelocity(ToBt(velocity));
}

Vec3 ActorImpl::getAngularVelocity() const { return m_Body ? FromBt(m_Body->getAngularVelocity()) : Vec3{}; }

void ActorImpl::setLinearDamping(float damping)
{
    if (!NeedsBody("Actor::setLinearDamping: static actor"))
        return;
    if (!IsFinite(damping) || damping < 0)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::setLinearDamping: negative damping");
        return;
    }
    // Kept in the actor and applied by PreTick, so a new value takes effect from the next tick.
    m_LinearDamping = damping;
}

float ActorImpl::getLinearDamping() const { return m_Body ? m_LinearDamping : 0.0f; }

void ActorImpl::setAngularDamping(float damping)
{
    if (!NeedsBody("Actor::setAngularDamping: static actor"))
        return;
    if (!IsFinite(damping) || damping < 0)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::setAngularDamping: negative damping");
        return;
    }
    m_AngularDamping = damping;
}

float ActorImpl::getAngularDamping() const { return m_Body ? m_AngularDamping : 0.0f; }

void ActorImpl::setSolverIterationCount(uint32_t count)
{
    if (!NeedsBody("Actor::setSolverIterationCount: static actor"))
        return;
    // Out-of-range counts are clamped without an error: 0 becomes 1 and 1000 becomes 255.
    m_SolverIterations = std::clamp(count, 1u, 255u);
}

uint32_t ActorImpl::getSolverIterationCount() const { return m_Body ? m_SolverIterations : 0; }

// The flag word is updated first because the Apply methods read it. Comparing with the earlier
// bits keeps a repeated kKinematic from zeroing the velocity of an actor that is already being
// moved.
void ActorImpl::raiseBodyFlag(BodyFlag flag)
{
    if (!NeedsBody("Actor::raiseBodyFlag: static actor"))
        return;
    const uint32_t before = m_BodyFlags;
    m_BodyFlags |= flag;
    if ((flag & kDisableGravity) && !(before & kDisableGravity))
        ApplyGravity();
    if ((flag & kKinematic) && !(before & kKinematic))
    {
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
        // Bullet measures a kinematic body's velocity from this transform to the world one, so
        // they start equal and the switch itself gives no velocity.
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
        ApplyMassToBody();
    }
    ApplyFactors();
}

void ActorImpl::clearBodyFlag(BodyFlag flag)
{
    if (!NeedsBody("Actor::clearBodyFlag: static actor"))
        return;
    const uint32_t before = m_BodyFlags;
    m_BodyFlags &= ~uint32_t(flag);
    if ((flag & kKinematic) && (before & kKinematic))
    {
        // A pending move target is dropped; otherwise BeginStep would teleport the body, now
        // simulated, to it.
        m_HasTarget = false;
        ApplyMassToBody();
    }
    ApplyGravity();
    ApplyFactors();
}

bool ActorImpl::readBodyFlag(BodyFlag flag) const { return m_Body && (m_BodyFlags & flag) != 0; }

// Multiplies by the world inertia tensor without building it: into the principal axes, scale by
// each moment, and back. With inertia (1, 2, 4) and the body turned 90° about z, world (1, 0, 0)
// lies along the local y axis and comes back as (2, 0, 0).
btVector3 ActorImpl::WorldInertiaTimes(const btVector3& vector) const
{
    const btMatrix3x3& basis = m_Body->getWorldTransform().getBasis();
    return basis * (m_Inertia * (basis.transpose() * vector));
}

// Forces gather in Bullet and act over the step, impulses change the velocity at once, and the
// smooth modes wait in m_SmoothForce for BeginStep. The acceleration and velocity modes are
// multiplied by mass because Bullet divides by it: a velocity change of 6 on mass 2 is an impulse
// of 12.
void ActorImpl::addForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    if (!NeedsSimulatedBody("Actor::addForce: not a simulated body") || !IsFinite(force))
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case ForceMode::kForce:
        m_Body->applyCentralForce(f);
        break;
    case ForceMode::kAcceleration:
        m_Body->applyCentralForce(f * m_Mass);
        break;
    case ForceMode::kImpulse:
        m_Body->applyCentralImpulse(f);
        break;
    case ForceMode::kVelocityChange:
        m_Body->applyCentralImpulse(f * m_Mass);
        break;
    case ForceMode::kSmoothImpulse:
        m_SmoothForce += f;
        break;
    case ForceMode::kSmoothVelocityChange:
        m_SmoothForce += f * m_Mass;
        break;
    }
    // The parameter hides the method of the same name, hence this->.
    if (wakeUp)
        this->wakeUp(kDefaultWakeUpCounter);
}

void ActorImpl::addLocalForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    if (!NeedsSimulatedBody("Actor::addLocalForce: not a simulated body"))
        return;
    // Turned by the actor's frame, not by the body's, whose axes are the principal ones. addForce
    // does the finite check.
    addForce(FromBt(PoseBt().getBasis() * ToBt(force)), mode, wakeUp);
}

// Mirrors addForce, with the world inertia tensor in place of the mass for the modes that ask for
// a change of spin whatever the body's inertia.
void ActorImpl::addTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    if (!NeedsSimulatedBody("Actor::addTorque: not a simulated body") || !IsFinite(torque))
        return;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case ForceMode::kForce:
        m_Body->applyTorque(t);
        break;
    case ForceMode::kAcceleration:
        m_Body->applyTorque(WorldInertiaTimes(t));
        break;
    case ForceMode::kImpulse:
        m_Body->applyTorqueImpulse(t);
        break;
    case ForceMode::kVelocityChange:
        m_Body->applyTorqueImpulse(WorldInertiaTimes(t));
        break;
    case ForceMode::kSmoothImpulse:
        m_SmoothTorque += t;
        break;
    case ForceMode::kSmoothVelocityChange:
        m_SmoothTorque += WorldInertiaTimes(t);
        break;
    }
    if (wakeUp)
        this->wakeUp(kDefaultWakeUpCounter);
}

void ActorImpl::addLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    if (!NeedsSimulatedBody("Actor::addLocalTorque: not a simulated body"))
        return;
    addTorque(FromBt(PoseBt().getBasis() * ToBt(torque)), mode, wakeUp);
}

// Splits the push into a force through the centre of mass and the torque of its arm about that
// centre. Both parts are added without waking, and the body is then woken once at the end.
void ActorImpl::addForceAtPos(const Vec3& force, const Vec3& position, ForceMode mode, bool wakeUp)
{
    if (!NeedsSimulatedBody("Actor::addForceAtPos: not a simulated body") || !IsFinite(force) || !IsFinite(position))
        return;
    const btVector3 arm = ToBt(position) - m_Body->getWorldTransform().getOrigin();
    const btVector3 f = ToBt(force);
    addForce(force, mode, false);
    // For mass 2, arm (1, 0, 0) and a velocity change of (0, 3, 0), the torque is (0, 0, 6) and
    // goes on as kImpulse. Passed on as kVelocityChange, it would be multiplied by the inertia as
    // well.
    const btVector3 torque = arm.cross(mode == ForceMode::kAcceleration || mode == ForceMode::kVelocityChange ||
                                               mode == ForceMode::kSmoothVelocityChange
                                           ? f * m_Mass
                                           : f);
    // The torque of a mass-scaled push is already a torque: kForce keeps its timing, the rest their own.
    const ForceMode torqueMode = mode == ForceMode::kAcceleration           ? ForceMode::kForce
                                 : mode == ForceMode::kVelocityChange       ? ForceMode::kImpulse
                                 : mode == ForceMode::kSmoothVelocityChange ? ForceMode::kSmoothImpulse
                                                                            : mode;
    addTorque(FromBt(torque), torqueMode, false);
    if (wakeUp)
        this->wakeUp(kDefaultWakeUpCounter);
}

void ActorImpl::wakeUp(float counter)
{
    if (!NeedsBody("Actor::wakeUp: static actor"))
        return;
    // Must precede setDeactivationTime, because activate resets that timer to zero. Forcing it
    // matters for kinematic bodies, which Bullet otherwise leaves as they are.
    m_Body->activate(true);
    // Bullet counts slow time up to the wake counter; start it so that the
    // body has counter seconds left.
    m_Body->setDeactivationTime(kDefaultWakeUpCounter - std::max(counter, 0.0f));
}

void ActorImpl::putToSleep()
{
    if (!NeedsBody("Actor::putToSleep: static actor"))
        return;
    // Cleared so that the body does not resume its old motion when something wakes it.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setActivationState(ISLAND_SLEEPING);
}

// A body that Bullet has only marked as ready to sleep still counts as awake.
bool ActorImpl::isSleeping() const { return m_Body && m_Body->getActivationState() == ISLAND_SLEEPING; }

bool ActorImpl::saveBodyToDesc(BodyDesc& desc) const
{
    if (!m_Body)
        return false;
    desc.massLocalPose = FromBt(m_ComLocal);
    desc.massSpaceInertia = FromBt(m_Inertia);
    desc.mass = m_Mass;
    desc.linearVelocity = FromBt(m_Body->getLinearVelocity());
    desc.angularVelocity = FromBt(m_Body->getAngularVelocity());
    // The reverse of the sum in wakeUp: with a default of 0.4, a timer at 0.3 saves as 0.1 and one
    // at -0.6 as 1.0.
    desc.wakeUpCounter = std::max(kDefaultWakeUpCounter - m_Body->getDeactivationTime(), 0.0f);
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.flags = m_BodyFlags;
    desc.solverIterationCount = m_SolverIterations;
    desc.sleeping = isSleeping();
    return true;
}

// Hands over what was queued since the last step: the kinematic target and the smooth forces. With
// dt at or below zero both stay queued, which also avoids the division by dt.
void ActorImpl::BeginStep(float dt)
{
    if (!m_Body || dt <= 0)
        return;
    if (m_HasTarget)
    {
        // Bullet takes the kinematic velocity from the last pose to this one.
        m_Body->setWorldTransform(m_Target * m_ComLocal);
        // Forced, since a plain activate does nothing for kinematic objects.
        m_Body->activate(true);
        m_HasTarget = false;
    }
    if (!m_SmoothForce.isZero() || !m_SmoothTorque.isZero())
    {
        // Dividing by dt turns the stored impulse into a force that delivers it over the step: 6
        // over 0.02 s is a force of 300. This holds only if dt is the whole time for which the
        // force acts.
        m_Body->applyCentralForce(m_SmoothForce / dt);
        m_Body->applyTorque(m_SmoothTorque / dt);
        m_SmoothForce.setZero();
        m_SmoothTorque.setZero();
    }
}

// Damps first and limits the spin last, so the limit applies to the damped value. Sleeping and
// kinematic bodies are left alone.
void ActorImpl::PreTick(float dt, float maxAngularSpeed)
{
    if (!IsSimulatedBody() || !m_Body->isActive())
        return;
    // Damping 0.5 with dt 0.02 keeps 0.99 of the velocity. At damping 100 the factor would be -1,
    // and the floor of 0 stops the body instead of reversing it.
    if (m_LinearDamping > 0)
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() * std::max(0.0f, 1.0f - dt * m_LinearDamping));
    if (m_AngularDamping > 0)
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() * std::max(0.0f, 1.0f - dt * m_AngularDamping));
    ClampSpin(maxAngularSpeed);
}

// Shortens the spin to the limit and keeps its axis: a speed of 30 under a limit of 20 is scaled
// by 2/3. A limit of zero or less means no limit.
void ActorImpl::ClampSpin(float maxAngularSpeed)
{
    if (!IsSimulatedBody() || !(maxAngularSpeed > 0))
        return;
    const btVector3 spin = m_Body->getAngularVelocity();
    const float speed = spin.length();
    if (speed > maxAngularSpeed)
        m_Body->setAngularVelocity(spin * (maxAngularSpeed / speed));
}
} // namespace PhysicsKit
