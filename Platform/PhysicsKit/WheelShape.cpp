// The ray-cast wheel: suspension, tire grip and axle spin, applied to its
// body inside each step before Bullet's solver runs.
#include "Platform/PhysicsKit/Shape_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
// Below this forward speed slips are measured against it, so a wheel at
// rest does not divide by nothing.
constexpr float kSlipSpeedFloor = 1.0f;

// A cubic from (x0, y0) to (x1, y1) flat at both ends.
float SmoothStep(float x, float x0, float y0, float x1, float y1)
{
    // Needs x1 above x0, which a valid tire function ensures. From 20000 at slip 1 to 10000 at
    // slip 2, slip 1.25 gives t = 0.25, a weight of 0.15625 and so 18437.5.
    const float t = (x - x0) / (x1 - x0);
    return y0 + (y1 - y0) * t * t * (3 - 2 * t);
}

// The impulse denominator of a body at a point along a direction (0 for
// no body, which then takes nothing).
float Denominator(const btRigidBody* body, const btVector3& point, const btVector3& direction)
{
    // An immovable body adds 0 to a sum of two denominators, so the movable one alone decides the
    // impulse.
    if (!body || body->getInvMass() == 0)
        return 0;
    // The speed the point gains along the direction per unit of impulse, turning included.
    // Dividing a speed by it gives the impulse that cancels that speed.
    return body->computeImpulseDenominator(point, direction);
}

void ApplyImpulse(btRigidBody* body, const btVector3& impulse, const btVector3& point)
{
    // Bullet takes the offset from the centre of mass, not a world point.
    if (body && body->getInvMass() != 0)
        body->applyImpulse(impulse, point - body->getCenterOfMassPosition());
}

// Null stands for a body that impulses don't move, and the helpers above and RelativeVelocity()
// all accept it.
btRigidBody* SimulatedBody(ActorImpl& actor) { return actor.IsSimulatedBody() ? actor.Body() : nullptr; }
} // namespace

bool TireFunctionDesc::isValid() const
{
    // Infinity would pass the comparisons, hence the finite checks. An extremum slip above 0 and
    // an asymptote slip above that keep the two divisions in hermiteEval() from dividing by 0.
    return IsFinite(extremumSlip) && IsFinite(extremumValue) && IsFinite(asymptoteSlip) && IsFinite(asymptoteValue) &&
           IsFinite(stiffnessFactor) && extremumSlip > 0 && asymptoteSlip > extremumSlip && extremumValue > 0 &&
           asymptoteValue > 0 && stiffnessFactor >= 0;
}

float TireFunctionDesc::hermiteEval(float slip) const
{
    // The curve is the same for both directions and gives a magnitude. The sign and the stiffness
    // factor are left to the caller.
    const float x = std::fabs(slip);
    if (x >= asymptoteSlip)
        return asymptoteValue;
    if (x >= extremumSlip)
        return SmoothStep(x, extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
    // Steepest at no slip, so that a small slip already grips.
    const float t = x / extremumSlip;
    // Rises from 0 to the extremum and arrives flat, so it joins the falling cubic without a kink.
    // Halfway, t = 0.5 gives 0.75 of the extremum value.
    return extremumValue * t * (2 - t);
}

bool WheelShapeDesc::isValid() const
{
    // The radius and the inverse mass must be above 0 because BeginTick() divides by the radius
    // squared and by the inverse inertia made from both. A motor torque may be negative, to drive
    // backwards, but a brake torque has no direction.
    return ShapeDesc::isValid() && IsFinite(radius) && radius > 0 && IsFinite(suspensionTravel) &&
           suspensionTravel >= 0 && IsFinite(suspension.spring) && IsFinite(suspension.damper) &&
           IsFinite(suspension.targetValue) && longitudalTireForceFunction.isValid() &&
           lateralTireForceFunction.isValid() && IsFinite(inverseWheelMass) && inverseWheelMass > 0 &&
           IsFinite(motorTorque) && IsFinite(brakeTorque) && brakeTorque >= 0 && IsFinite(steerAngle);
}

WheelShapeImpl::WheelShapeImpl(ActorImpl& actor, const WheelShapeDesc& desc, uint64_t serial)
    : ShapeFacade<WheelShape>(actor, desc, serial), m_Radius(desc.radius), m_Travel(desc.suspensionTravel),
      m_Suspension(desc.suspension), m_Longitudal(desc.longitudalTireForceFunction),
      m_Lateral(desc.lateralTireForceFunction), m_InverseMass(desc.inverseWheelMass), m_WheelFlags(desc.wheelFlags),
      m_MotorTorque(desc.motorTorque), m_BrakeTorque(desc.brakeTorque), m_SteerAngle(desc.steerAngle)
{
    // Paired with RemoveWheel() in the destructor, so the scene is told of a wheel for exactly as
    // long as it exists.
    actor.OwnerScene().AddWheel(*this);
}

WheelShapeImpl::~WheelShapeImpl() { Owner().OwnerScene().RemoveWheel(*this); }

std::unique_ptr<btCollisionShape> WheelShapeImpl::MakeBulletShape()
{
    auto shape = std::make_unique<btSphereShape>(m_Radius);
    // Cast to ShapeImpl before it becomes a void pointer: whoever reads it back must cast to that
    // same type, and the base's address may differ from the wheel's.
    shape->setUserPointer(static_cast<ShapeImpl*>(this));
    return shape;
}

// Reports the error and hands the condition back, so a setter can test and report in one
// expression and keep its old value on a refusal.
bool WheelShapeImpl::Refuse(bool bad, const char* what) const
{
    if (bad)
        KELTO_KIT_ERROR(Owner().OwnerScene().Output(), ErrorCode::kInvalidParameter, what);
    return bad;
}

void WheelShapeImpl::setRadius(float radius)
{
    if (Refuse(!IsFinite(radius) || radius <= 0, "WheelShape::setRadius: radius must be above 0"))
        return;
    // Set before the shape is rebuilt, since MakeBulletShape() sizes the sphere from it.
    m_Radius = radius;
    // The wheel's sphere only gives bounds: the actor's objects stay as they are.
    InitBulletShape();
}

void WheelShapeImpl::setSuspensionTravel(float travel)
{
    if (!Refuse(!IsFinite(travel) || travel < 0, "WheelShape::setSuspensionTravel: travel must be 0 or more"))
        m_Travel = travel;
}

void WheelShapeImpl::setSuspension(const SpringDesc& spring)
{
    // The same rule as in the descriptor: finite values, with no limit on their sign.
    if (!Refuse(!IsFinite(spring.spring) || !IsFinite(spring.damper) || !IsFinite(spring.targetValue),
                "WheelShape::setSuspension: values must be finite"))
        m_Suspension = spring;
}

void WheelShapeImpl::setLongitudalTireForceFunction(const TireFunctionDesc& function)
{
    if (!Refuse(!function.isValid(), "WheelShape::setLongitudalTireForceFunction: invalid tire function"))
        m_Longitudal = function;
}

void WheelShapeImpl::setLateralTireForceFunction(const TireFunctionDesc& function)
{
    if (!Refuse(!function.isValid(), "WheelShape::setLateralTireForceFunction: invalid tire function"))
        m_Lateral = function;
}

void WheelShapeImpl::setInverseWheelMass(float inverseMass)
{
    if (!Refuse(!IsFinite(inverseMass) || inverseMass <= 0, "WheelShape::setInverseWheelMass: must be above 0"))
        m_InverseMass = inverseMass;
}

void WheelShapeImpl::setMotorTorque(float torque)
{
    if (!Refuse(!IsFinite(torque), "WheelShape::setMotorTorque: torque must be finite"))
        m_MotorTorque = torque;
}

void WheelShapeImpl::setBrakeTorque(float torque)
{
    if (!Refuse(!IsFinite(torque) || torque < 0, "WheelShape::setBrakeTorque: torque must be 0 or more"))
        m_BrakeTorque = torque;
}

void WheelShapeImpl::setSteerAngle(float angle)
{
    if (!Refuse(!IsFinite(angle), "WheelShape::setSteerAngle: angle must be finite"))
        m_SteerAngle = angle;
}

void WheelShapeImpl::setAxleSpeed(float speed)
{
    // In radians per second, as it is multiplied by the radius to get the tread's speed. Positive
    // rolls the wheel forward.
    if (!Refuse(!IsFinite(speed), "WheelShape::setAxleSpeed: speed must be finite"))
        m_AxleSpeed = speed;
}

Shape* WheelShapeImpl::getContact(WheelContactData& contact) const
{
    // Filled in even when null is returned. BeginTick() and Forget() reset the data together with
    // m_Touched, so the caller then gets no leftovers of an earlier contact.
    contact = m_Contact;
    return m_Touched ? &m_Touched->Face() : nullptr;
}

void WheelShapeImpl::Forget(const ShapeImpl& shape)
{
    // Clears the contact if this is the shape it points to, so that getContact() doesn't follow a
    // pointer to a shape that has gone.
    if (m_Touched == &shape)
    {
        m_Touched = nullptr;
        m_Contact = WheelContactData();
    }
}

void WheelShapeImpl::Brake(float inverseInertia, float dt)
{
    // Stops the spin, never reverses it.
    const float braking = m_BrakeTorque * inverseInertia * dt;
    // With a brake torque of 5, an inverse inertia of 22.2 and a step of 0.02 s the brake takes
    // 2.2 rad/s: a spin of 10 drops to 7.8, a spin of 1 to 0. A wheel at rest takes the second
    // branch and stays at 0.
    m_AxleSpeed = m_AxleSpeed > 0 ? std::max(0.0f, m_AxleSpeed - braking) : std::min(0.0f, m_AxleSpeed + braking);
}

btVector3 WheelShapeImpl::RelativeVelocity() const
{
    // The speed of the contact point as part of each body, turning included. Ground without a
    // simulated body counts as standing still. Read it afresh after each Push(), which changes
    // these speeds.
    auto velocityAt = [&](const btRigidBody* b) {
        return b ? b->getVelocityInLocalPoint(m_Grip.point - b->getCenterOfMassPosition()) : btVector3(0, 0, 0);
    };
    return velocityAt(m_Grip.body) - velocityAt(m_Grip.ground);
}

// Prepares one step: spins the wheel by its motor, finds the ground, applies the suspension and
// works out the grip limits. SolveGrip() and EndTick() rely on the m_Grip it leaves, so it has to
// run before them in each step.
void WheelShapeImpl::BeginTick(float dt)
{
    // Starts the step with no accumulated impulses. The early returns below leave it like this,
    // and SolveGrip() and EndTick() then do nothing for the wheel.
    m_Grip = Grip();
    btRigidBody* body = SimulatedBody(Owner());
    // A sleeping body keeps its last contact.
    if (!body || !body->isActive() || !(dt > 0))
        return;
    m_Touched = nullptr;
    m_Contact = WheelContactData();
    // A disc's inertia about its axle: m r² / 2.
    const float inverseInertia = 2 * m_InverseMass / (m_Radius * m_Radius);
    // Before the ray cast, so that a wheel in the air spins up too. A torque of 40 on a 1 kg wheel
    // of radius 0.3 adds 40 * 22.2 * 0.02, about 17.8 rad/s a step.
    m_AxleSpeed += m_MotorTorque * inverseInertia * dt;

    const btTransform pose = WorldPose();
    const btVector3 up = pose.getBasis().getColumn(1).normalized();
    RaycastHit hit;
    const Ray ray{FromBt(pose.getOrigin()), FromBt(-up)};
    // The lowest point of the tire at full extension is travel plus radius below the pose, so
    // ground beyond that is out of reach.
    if (!Owner().OwnerScene().CastWheelRay(*this, ray, m_Travel + m_Radius, hit))
    {
        // In the air the brake has only the wheel's spin to work against.
        Brake(inverseInertia, dt);
        return;
    }
    ShapeImpl& other = ToImpl(*hit.shape);
    // The bodies and the point must be set before the first RelativeVelocity() or Push(), as both
    // read them from here.
    m_Grip.body = body;
    m_Grip.ground = SimulatedBody(other.Owner());
    m_Grip.point = ToBt(hit.worldImpact);
    const btVector3 normal = ToBt(hit.worldNormal);

    // Suspension: compression 0 at full extension, the travel when the
    // wheel's centre reaches the pose.
    const float below = hit.distance - m_Radius;
    const float compression = m_Travel - std::clamp(below, 0.0f, m_Travel);
    // Positive while the body and the ground approach each other, so the damper then adds to the
    // push and takes from it on the rebound.
    const float closing = -RelativeVelocity().dot(up);
    // The target is a fraction of the travel: at 0.5 the spring gives no force until half the
    // travel is compressed.
    float push = m_Suspension.spring * (compression - m_Suspension.targetValue * m_Travel) + m_Suspension.damper * closing;
    // The ground can push the wheel but not pull it, even when the damper asks for that on a fast
    // rebound.
    push = std::max(push, 0.0f);
    Push(up * (push * dt));
    if (below < 0 && closing > 0)
    {
        // Bottomed out: the rest of the closing speed stops as on a rigid contact.
        const float denominator = Denominator(body, m_Grip.point, up) + Denominator(m_Grip.ground, m_Grip.point, up);
        const float stop = denominator > 0 ? closing / denominator : 0;
        Push(up * stop);
        // An impulse over the step's time is a force, which keeps push in the unit reported as
        // contactForce.
        push += stop / dt;
    }

    // Rolling and side directions in the road's plane.
    const btVector3 steered = btMatrix3x3(btQuaternion(up, m_SteerAngle)) * pose.getBasis().getColumn(2);
    btVector3 forward = steered - normal * steered.dot(normal);
    // Nothing is left of the direction when it points straight along the normal, and normalizing
    // that would divide by 0.
    if (forward.length2() < 1e-12f)
        forward = steered;
    m_Grip.forward = forward.normalized();
    // On flat ground Y cross Z gives +X as the side.
    m_Grip.side = normal.cross(m_Grip.forward).normalized();
    m_Grip.sideDenominator = Denominator(body, m_Grip.point, m_Grip.side) +
                             Denominator(m_Grip.ground, m_Grip.point, m_Grip.side);
    m_Grip.forwardDenominator = Denominator(body, m_Grip.point, m_Grip.forward) +
                                Denominator(m_Grip.ground, m_Grip.point, m_Grip.forward);

    // How hard each way the tire grips this step, from the slips before it.
    const btVector3 moving = RelativeVelocity();
    const float forwardSpeed = moving.dot(m_Grip.forward);
    // Slip is a speed difference over this base. A tread at 12 m/s on a road passing at 10 slips
    // by 0.2; at a forward speed of 0.2 the base is 1, not 0.2.
    m_Grip.slipBase = std::max(std::fabs(forwardSpeed), kSlipSpeedFloor);
    // Force times dt, as the solver compares impulses: 20000 N over 0.02 s allows 400.
    m_Grip.lateralLimit =
        m_Lateral.hermiteEval(moving.dot(m_Grip.side) / m_Grip.slipBase) * m_Lateral.stiffnessFactor * dt;
    // Takes the axle speed as an argument because the limit is needed for a locked wheel as well
    // as for one at its real spin.
    auto longitudalLimit = [&](float axleSpeed) {
        return m_Longitudal.hermiteEval((axleSpeed * m_Radius - forwardSpeed) / m_Grip.slipBase) *
               m_Longitudal.stiffnessFactor * dt;
    };
    // A brake strong enough to hold the wheel against its spin and the
    // road's pull locks it for the step; else it slows the spin, and the
    // wheel's spin takes its share of each impulse along.
    const float lockedLimit = longitudalLimit(0);
    // The impulse that would stop the forward motion at the contact, or as much of it as a locked
    // tire can pass on.
    const float lockedPull = m_Grip.forwardDenominator > 0
                                 ? std::min(std::fabs(forwardSpeed) / m_Grip.forwardDenominator, lockedLimit)
                                 : 0.0f;
    // Compares angular impulses over the step. A brake of 1000 gives 20. A spin of 10 rad/s needs
    // 10 / 22.2 = 0.45, and a road pull of 10 at radius 0.3 another 3, so the wheel locks. The
    // test for a torque above 0 keeps an unbraked wheel at rest from locking on 0 <= 0.
    if (m_BrakeTorque > 0 && std::fabs(m_AxleSpeed) / inverseInertia + lockedPull * m_Radius <= m_BrakeTorque * dt)
    {
        // The inverse inertia is left as Grip() set it and is filled in for turning wheels alone,
        // so a locked wheel takes no spin from the road.
        m_AxleSpeed = 0;
        m_Grip.longitudalLimit = lockedLimit;
    }
    else
    {
        Brake(inverseInertia, dt);
        m_Grip.wheelInverseInertia = inverseInertia;
        // After Brake(), so that the slip is that of the spin the solver starts with.
        m_Grip.longitudalLimit = longitudalLimit(m_AxleSpeed);
    }
    m_Grip.touching = true;

    m_Touched = &other;
    m_Contact.contactPoint = hit.worldImpact;
    m_Contact.contactNormal = hit.worldNormal;
    m_Contact.longitudalDirection = FromBt(m_Grip.forward);
    m_Contact.lateralDirection = FromBt(m_Grip.side);
    m_Contact.contactForce = push;
    m_Contact.otherShapeMaterialIndex = hit.materialIndex;
    m_Contact.contactPosition = std::clamp(below, 0.0f, m_Travel);
}

// Meant for repeated calls between BeginTick() and EndTick(). Each call corrects the speed that is
// still wrong and adds to the totals kept in m_Grip.
void WheelShapeImpl::SolveGrip()
{
    if (!m_Grip.touching)
        return;
    // Accumulated impulses, each kept within its limit, so that wheels
    // solved one after another settle on the same answer in any order.
    const btVector3 moving = RelativeVelocity();
    if (m_Grip.sideDenominator > 0)
    {
        // The total is clamped, not the correction, so a later call can take back what an earlier
        // one gave. With a limit of 5 and a total of 4, a wish for 3 more adds 1; a later wish for
        // -2 brings the total down to 3.
        const float total = std::clamp(m_Grip.lateral - moving.dot(m_Grip.side) / m_Grip.sideDenominator,
                                       -m_Grip.lateralLimit, m_Grip.lateralLimit);
        Push(m_Grip.side * (total - m_Grip.lateral));
        m_Grip.lateral = total;
    }
    // Read again after the side push, which can also change the forward speed. Positive when the
    // road passes faster than the tread turns.
    const float slipSpeed = RelativeVelocity().dot(m_Grip.forward) - m_AxleSpeed * m_Radius;
    // An impulse changes the body's speed and the tread's, so both count. A 1 kg wheel adds 0.09 *
    // 22.2 = 2, as a mass of 0.5 kg would.
    const float denominator = m_Grip.forwardDenominator + m_Radius * m_Radius * m_Grip.wheelInverseInertia;
    if (denominator > 0)
    {
        const float total = std::clamp(m_Grip.longitudal - slipSpeed / denominator, -m_Grip.longitudalLimit,
                                       m_Grip.longitudalLimit);
        const float change = total - m_Grip.longitudal;
        Push(m_Grip.forward * change);
        // The reaction on the wheel: pushing the body forward slows the spin, and being dragged
        // along speeds it up. Without it a free wheel would never start to roll.
        m_AxleSpeed -= change * m_Radius * m_Grip.wheelInverseInertia;
        m_Grip.longitudal = total;
    }
}

void WheelShapeImpl::EndTick()
{
    if (!m_Grip.touching)
        return;
    // Slips are taken after the solving, so they show what the grip could not remove. The base is
    // still BeginTick()'s, to match the slips the limits came from.
    const btVector3 moving = RelativeVelocity();
    const float forwardSpeed = moving.dot(m_Grip.forward);
    m_Contact.longitudalSlip = (m_AxleSpeed * m_Radius - forwardSpeed) / m_Grip.slipBase;
    m_Contact.lateralSlip = moving.dot(m_Grip.side) / m_Grip.slipBase;
    m_Contact.longitudalImpulse = m_Grip.longitudal;
    m_Contact.lateralImpulse = m_Grip.lateral;
}

void WheelShapeImpl::Push(const btVector3& impulse)
{
    // Equal and opposite at the same point, so a movable ground feels the wheel. Bodies that can't
    // move are skipped by ApplyImpulse().
    ApplyImpulse(m_Grip.body, impulse, m_Grip.point);
    ApplyImpulse(m_Grip.ground, -impulse, m_Grip.point);
}
} // namespace PhysicsKit
