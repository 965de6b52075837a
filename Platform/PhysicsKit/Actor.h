#pragma once
// Actor: a set of shapes that moves as one. Without a body it is static
// (placed by its pose, never pushed); with a body it is dynamic: simulated
// with mass, velocities, damping, gravity, forces and sleep, or kinematic
// (kKinematic: moved only by moveGlobal*, to its target over the next step).
//
// The actor's frame is its global pose; the body's centre of mass and
// principal inertia axes sit at the mass local pose inside it. Body calls on
// a static actor, and velocity or force calls on a kinematic one, are
// refused with a kit error and change nothing (getters give zero).
//
// A body sleeps once it has moved slower than the sleep speeds for its wake
// counter (0.4 s after it last moved faster or was woken); a sleeping body is
// not simulated until something touches it or wakeUp is called.
//
// Thread: the thread that owns the scene.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

#include <vector>

namespace PhysicsKit
{
struct ShapeDesc;

struct BodyDesc
{
    Pose massLocalPose;     // centre of mass and principal axes in the actor's frame
    Vec3 massSpaceInertia;  // all zero: computed from the shapes (scaled to mass)
    float mass = 0;         // 0: computed from the shapes' densities
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float wakeUpCounter = 0.4f;
    float linearDamping = 0;    // v shrinks by the factor max(0, 1 - damping × dt) each step
    float angularDamping = 0.05f;
    uint32_t flags = 0;         // BodyFlag bits
    uint32_t solverIterationCount = 4;  // the scene solves with the largest of its bodies' counts
    bool sleeping = false;

    // Finite values, damping at least 0, mass and inertia at least 0,
    // solver iteration count 1..255.
    bool isValid() const;
};

struct ActorDesc
{
    Pose globalPose;
    const BodyDesc* body = nullptr;           // null: a static actor
    std::vector<const ShapeDesc*> shapes;     // created in this order
    float density = 0;                        // above 0: overrides the shapes' densities for the mass
    uint32_t flags = 0;                       // ActorFlag bits
    uint16_t group = 0;                       // actor group of contact reports
    void* userData = nullptr;

    // Every shape valid; a dynamic actor ends up with a positive mass.
    bool isValid() const;
};

class Actor
{
public:
    virtual Scene& getScene() const = 0;
    virtual bool isDynamic() const = 0;  // has a body (kinematic or not)
    // Grows with every actor created: of two actors the earlier-created has
    // the smaller value.
    virtual uint64_t getCreationSerial() const = 0;

    // Shapes in creation order.
    virtual uint32_t getNbShapes() const = 0;
    virtual Shape* const* getShapes() const = 0;
    // Null for an invalid descriptor (kit error). Mass is not updated.
    virtual Shape* createShape(const ShapeDesc& desc) = 0;
    virtual void releaseShape(Shape& shape) = 0;

    // Teleports (a kinematic actor too, with no velocity); does not wake.
    virtual void setGlobalPose(const Pose& pose) = 0;
    virtual void setGlobalPosition(const Vec3& position) = 0;
    virtual void setGlobalOrientation(const Mat33& rotation) = 0;
    virtual void setGlobalOrientationQuat(const Quat& rotation) = 0;
    virtual Pose getGlobalPose() const = 0;
    virtual Vec3 getGlobalPosition() const = 0;
    virtual Mat33 getGlobalOrientation() const = 0;
    virtual Quat getGlobalOrientationQuat() const = 0;
    // Kinematic actors only: the target the actor reaches over the next
    // step, pushing dynamic bodies with the velocity that takes.
    virtual void moveGlobalPose(const Pose& pose) = 0;
    virtual void moveGlobalPosition(const Vec3& position) = 0;
    virtual void moveGlobalOrientation(const Mat33& rotation) = 0;
    virtual void moveGlobalOrientationQuat(const Quat& rotation) = 0;

    virtual void setGroup(uint16_t group) = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void raiseActorFlag(ActorFlag flag) = 0;
    virtual void clearActorFlag(ActorFlag flag) = 0;
    virtual bool readActorFlag(ActorFlag flag) const = 0;

    // --- Body.
    virtual void setMass(float mass) = 0;  // above 0; keeps the inertia
    virtual float getMass() const = 0;
    virtual void setMassSpaceInertiaTensor(const Vec3& inertia) = 0;
    virtual Vec3 getMassSpaceInertiaTensor() const = 0;
    virtual void setCMassOffsetLocalPosition(const Vec3& position) = 0;  // keeps the actor's pose
    virtual Vec3 getCMassLocalPosition() const = 0;
    virtual Vec3 getCMassGlobalPosition() const = 0;
    // Mass, centre of mass and inertia from the solid non-mesh shapes:
    // each weighs its mass, or density (this one when above 0, else its
    // own) × volume; totalMass above 0 scales the sum to it. False, with
    // nothing changed, when no shape has mass.
    virtual bool updateMassFromShapes(float density, float totalMass) = 0;

    virtual void setLinearVelocity(const Vec3& velocity) = 0;
    virtual Vec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const Vec3& velocity) = 0;
    virtual Vec3 getAngularVelocity() const = 0;
    virtual void setLinearDamping(float damping) = 0;  // at least 0
    virtual float getLinearDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    virtual void setSolverIterationCount(uint32_t count) = 0;  // 1..255
    virtual uint32_t getSolverIterationCount() const = 0;

    virtual void raiseBodyFlag(BodyFlag flag) = 0;  // flag may hold several bits
    virtual void clearBodyFlag(BodyFlag flag) = 0;
    virtual bool readBodyFlag(BodyFlag flag) const = 0;  // true when any of its bits is set

    // Forces act on the centre of mass; torques about it. wakeUp wakes a
    // sleeping body first.
    virtual void addForce(const Vec3& force, ForceMode mode, bool wakeUp) = 0;
    virtual void addLocalForce(const Vec3& force, ForceMode mode, bool wakeUp) = 0;
    virtual void addTorque(const Vec3& torque, ForceMode mode, bool wakeUp) = 0;
    virtual void addLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp) = 0;
    virtual void addForceAtPos(const Vec3& force, const Vec3& position, ForceMode mode, bool wakeUp) = 0;

    // Stays awake for at least counter seconds.
    virtual void wakeUp(float counter) = 0;
    virtual void putToSleep() = 0;
    virtual bool isSleeping() const = 0;

    // The body's state as a descriptor that recreates it (in this or another
    // scene).
    virtual bool saveBodyToDesc(BodyDesc& desc) const = 0;

    void* userData = nullptr;

protected:
    virtual ~Actor() = default;
};
} // namespace PhysicsKit
