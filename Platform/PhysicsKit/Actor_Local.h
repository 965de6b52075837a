#pragma once
// Actors as the kit holds them. A static actor is a Bullet collision object;
// a dynamic one a Bullet rigid body whose frame is the centre of mass (the
// actor's pose times the mass local pose). The object's collision shape is
// the one solid shape itself when that needs no offset, else a compound of
// the solid shapes in creation order (child index = slot), or an empty shape
// for a body with none. Kit-internal.

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Shape_Local.h"

#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btRigidBody;

namespace PhysicsKit
{
class SceneImpl;

class ActorImpl final : public Actor
{
public:
    ActorImpl(SceneImpl& scene, const ActorDesc& desc, uint64_t serial);
    ~ActorImpl() override;

    // --- Actor.
    Scene& getScene() const override;
    bool isDynamic() const override { return m_Body != nullptr; }
    uint32_t getNbShapes() const override { return uint32_t(m_Faces.size()); }
    Shape* const* getShapes() const override { return m_Faces.data(); }
    Shape* createShape(const ShapeDesc& desc) override;
    void releaseShape(Shape& shape) override;
    void setGlobalPose(const Pose& pose) override;
    void setGlobalPosition(const Vec3& position) override;
    void setGlobalOrientation(const Mat33& rotation) override;
    void setGlobalOrientationQuat(const Quat& rotation) override;
    Pose getGlobalPose() const override;
    Vec3 getGlobalPosition() const override;
    Mat33 getGlobalOrientation() const override;
    Quat getGlobalOrientationQuat() const override;
    void moveGlobalPose(const Pose& pose) override;
    void moveGlobalPosition(const Vec3& position) override;
    void moveGlobalOrientation(const Mat33& rotation) override;
    void moveGlobalOrientationQuat(const Quat& rotation) override;
    void setGroup(uint16_t group) override { m_Group = group; }
    uint16_t getGroup() const override { return m_Group; }
    void raiseActorFlag(ActorFlag flag) override;
    void clearActorFlag(ActorFlag flag) override;
    bool readActorFlag(ActorFlag flag) const override { return (m_ActorFlags & flag) != 0; }
    void setMass(float mass) override;
    float getMass() const override;
    void setMassSpaceInertiaTensor(const Vec3& inertia) override;
    Vec3 getMassSpaceInertiaTensor() const override;
    void setCMassOffsetLocalPosition(const Vec3& position) override;
    Vec3 getCMassLocalPosition() const override;
    Vec3 getCMassGlobalPosition() const override;
    bool updateMassFromShapes(float density, float totalMass) override;
    void setLinearVelocity(const Vec3& velocity) override;
    Vec3 getLinearVelocity() const override;
    void setAngularVelocity(const Vec3& velocity) override;
    Vec3 getAngularVelocity() const override;
    void setLinearDamping(float damping) override;
    float getLinearDamping() const override;
    void setAngularDamping(float damping) override;
    float getAngularDamping() const override;
    void setSolverIterationCount(uint32_t count) override;
    uint32_t getSolverIterationCount() const override;
    void raiseBodyFlag(BodyFlag flag) override;
    void clearBodyFlag(BodyFlag flag) override;
    bool readBodyFlag(BodyFlag flag) const override;
    void addForce(const Vec3& force, ForceMode mode, bool wakeUp) override;
    void addLocalForce(const Vec3& force, ForceMode mode, bool wakeUp) override;
    void addTorque(const Vec3& torque, ForceMode mode, bool wakeUp) override;
    void addLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp) override;
    void addForceAtPos(const Vec3& force, const Vec3& position, ForceMode mode, bool wakeUp) override;
    void wakeUp(float counter) override;
    void putToSleep() override;
    bool isSleeping() const override;
    bool saveBodyToDesc(BodyDesc& desc) const override;

    // --- Kit side.
    SceneImpl& OwnerScene() const { return m_Scene; }
    uint64_t Serial() const { return m_Serial; }
    uint64_t getCreationSerial() const override { return m_Serial; }
    btRigidBody* Body() const { return m_Body.get(); }
    bool IsKinematic() const { return m_Body && (m_BodyFlags & kKinematic) != 0; }
    // Simulated and not kinematic.
    bool IsSimulatedBody() const { return m_Body && (m_BodyFlags & kKinematic) == 0; }
    // Has a body that is not asleep.
    bool IsAwake() const;
    bool CollisionsOff() const { return (m_ActorFlags & kDisableCollision) != 0; }
    btTransform PoseBt() const;
    // The body's frame (centre of mass, principal axes) in the actor's.
    const btTransform& ComLocal() const { return m_ComLocal; }
    // The solid shape of a child index of the actor's object.
    ShapeImpl* SolidAt(int slot) const;
    const std::vector<ShapeImpl*>& SolidShapes() const { return m_Solid; }
    const std::vector<std::unique_ptr<ShapeImpl>>& AllShapes() const { return m_Shapes; }
    // The collision object of the solid shapes (null for a static actor
    // with none).
    btCollisionObject* Object() const;
    // Rebuilds the object's shape and the trigger objects after shapes were
    // added, removed, resized, moved or switched to or from trigger, and
    // re-filters their pairs.
    void RebuildObjects();
    // The body's continuous-collision sweep from its solid shapes' skeletons.
    void UpdateSweep();
    // Re-filters every pair of the actor's objects.
    void RefilterPairs();
    // Before a step: kinematic target, smooth forces (dt above 0).
    void BeginStep(float dt);
    // Inside a step, before and after Bullet's: damping and the spin limit.
    void PreTick(float dt, float maxAngularSpeed);
    void ClampSpin(float maxAngularSpeed);
    // After a step or a pose change: trigger objects follow.
    void SyncTriggers();
    // The body's gravity: the scene's, or none with kDisableGravity.
    void ApplyGravity();
    // Sleep thresholds from the SDK's parameters.
    void ApplySleepThresholds();
    void DetachFromWorld();

private:
    void SetPoseNow(const btTransform& pose);
    void SetMoveTarget(const btTransform& pose);
    // Where the next move starts from: the pending target, else the pose.
    btTransform MoveBase() const;
    bool NeedsBody(const char* what) const;
    bool NeedsSimulatedBody(const char* what) const;
    void ApplyMassToBody();
    void SetComLocal(const btTransform& comLocal);
    btTransform ChildTransform(const ShapeImpl& shape) const;
    void ApplyFactors();
    btVector3 WorldInertiaTimes(const btVector3& vector) const;

    SceneImpl& m_Scene;
    uint64_t m_Serial;
    uint16_t m_Group;
    uint32_t m_ActorFlags;
    // Static actors: their pose. Dynamic: unused (the body holds it).
    btTransform m_StaticPose = btTransform::getIdentity();
    std::unique_ptr<btRigidBody> m_Body;
    std::unique_ptr<btCollisionObject> m_StaticObject;
    std::unique_ptr<btCollisionShape> m_ObjectShape;  // compound or empty shape, when the object has one
    ObjectLink m_Link;
    bool m_InWorld = false;

    std::vector<std::unique_ptr<ShapeImpl>> m_Shapes;
    std::vector<Shape*> m_Faces;
    std::vector<ShapeImpl*> m_Solid;

    // Body state kept beside Bullet's.
    btTransform m_ComLocal = btTransform::getIdentity();
    float m_Mass = 0;
    btVector3 m_Inertia{1, 1, 1};
    float m_LinearDamping = 0;
    float m_AngularDamping = 0;
    uint32_t m_BodyFlags = 0;
    uint32_t m_SolverIterations = 4;
    bool m_HasTarget = false;
    btTransform m_Target = btTransform::getIdentity();
    btVector3 m_SmoothForce{0, 0, 0};
    btVector3 m_SmoothTorque{0, 0, 0};

    friend class SceneImpl;
};

inline ActorImpl& ToImpl(Actor& actor) { return static_cast<ActorImpl&>(actor); }
inline const ActorImpl& ToImpl(const Actor& actor) { return static_cast<const ActorImpl&>(actor); }
} // namespace PhysicsKit
