#pragma once
// Shapes as the kit holds them. Every kit shape owns one Bullet shape (its
// user pointer is the ShapeImpl), so filters and reports can name it. Solid
// shapes are children of their actor's collision object; a trigger shape has
// a collision object of its own that follows the actor and never responds.
// Kit-internal.

#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include <LinearMath/btTransform.h>

#include <memory>

class btCollisionObject;
class btCollisionShape;
class btRigidBody;

namespace PhysicsKit
{
class ActorImpl;
class ConvexMeshImpl;
class TriangleMeshImpl;

// The owner of a Bullet collision object (its user pointer): an actor's own
// object (trigger null), or a trigger shape's.
struct ObjectLink
{
    ActorImpl* actor = nullptr;
    class ShapeImpl* trigger = nullptr;
    // The kit shape of a point's child index on this object.
    ShapeImpl* ShapeAt(int slot) const;
};

// The link of a Bullet object (null for objects that are not ours).
const ObjectLink* LinkOf(const btCollisionObject* object);

// A hit in the shape's own frame.
struct LocalHit
{
    float distance = 0;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    uint32_t faceID = 0;
    float u = 0, v = 0;
};

class ShapeImpl
{
public:
    ShapeImpl(ActorImpl& actor, const ShapeDesc& desc, uint64_t serial);
    virtual ~ShapeImpl();
    ShapeImpl(const ShapeImpl&) = delete;
    ShapeImpl& operator=(const ShapeImpl&) = delete;

    virtual Shape& Face() = 0;
    virtual ShapeType Type() const = 0;
    // --- Geometry in the shape's frame.
    // A new Bullet shape of the current dimensions (user pointer set).
    virtual std::unique_ptr<btCollisionShape> MakeBulletShape() = 0;
    // 0: adds no mass.
    virtual float Volume() const = 0;
    virtual btVector3 LocalCenter() const { return btVector3(0, 0, 0); }
    // Inertia about LocalCenter for the given mass.
    virtual btMatrix3x3 LocalInertia(float mass) const = 0;
    virtual bool RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                              LocalHit& hit) const = 0;
    // Distance from a point to the shape (0 inside); a triangle mesh may
    // answer anything above limit for points farther than limit.
    virtual float DistanceLocal(const btVector3& point, float limit) const = 0;

    // --- State.
    ActorImpl& Owner() const { return m_Actor; }
    uint64_t Serial() const { return m_Serial; }
    bool IsTrigger() const { return (m_Flags & kTriggerEnable) != 0; }
    // Wheels cast rays: neither solid nor trigger.
    bool IsWheel() const { return Type() == ShapeType::kWheel; }
    uint32_t Flags() const { return m_Flags; }
    uint16_t Group() const { return m_Group; }
    uint16_t MaterialIndex() const { return m_Material; }
    float Density() const { return m_Density; }
    float GivenMass() const { return m_Mass; }
    const btTransform& LocalPose() const { return m_LocalPose; }
    btTransform WorldPose() const;
    btCollisionShape& Bullet() const { return *m_BulletShape; }
    int Slot() const { return m_Slot; }
    void SetSlot(int slot) { m_Slot = slot; }
    // Once, right after construction.
    void InitBulletShape();

    // Trigger shapes: their own object (created on demand).
    btCollisionObject* TriggerObject() const { return m_TriggerObject.get(); }
    btCollisionObject& EnsureTriggerObject();
    void DropTriggerObject();

    // --- Shape operations common to every kind.
    void SetGroup(uint16_t group);
    void SetFlag(uint32_t flag, bool value);
    void SetMaterial(uint16_t index) { m_Material = index; }
    CCDSkeleton* Skeleton() const { return m_Skeleton; }
    // The actor's sweep follows.
    void SetSkeleton(CCDSkeleton* skeleton);
    void SetLocalPose(const Pose& pose);
    void SetGlobalPose(const Pose& pose);
    Bounds3 WorldBounds() const;
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;
    bool OverlapsSphere(const Sphere& sphere) const;

protected:
    // After a dimension change: a new Bullet shape, the actor rebuilt.
    void GeometryChanged();

private:
    ActorImpl& m_Actor;
    uint64_t m_Serial;
    btTransform m_LocalPose;
    uint32_t m_Flags;
    uint16_t m_Group;
    uint16_t m_Material;
    float m_Density;
    float m_Mass;
    int m_Slot = -1;
    CCDSkeleton* m_Skeleton = nullptr;
    std::unique_ptr<btCollisionShape> m_BulletShape;
    std::unique_ptr<btCollisionObject> m_TriggerObject;
    ObjectLink m_TriggerLink;

    friend class ActorImpl;
};

// The common half of every kind's public face.
template<class Interface>
class ShapeFacade : public Interface, public ShapeImpl
{
public:
    ShapeFacade(ActorImpl& actor, const ShapeDesc& desc, uint64_t serial) : ShapeImpl(actor, desc, serial)
    {
        this->userData = desc.userData;
    }
    Shape& Face() override { return *this; }
    ShapeType getType() const override { return Type(); }
    PhysicsKit::Actor& getActor() const override;
    void setGroup(uint16_t group) override { SetGroup(group); }
    uint16_t getGroup() const override { return Group(); }
    void setFlag(ShapeFlag flag, bool value) override { SetFlag(flag, value); }
    bool getFlag(ShapeFlag flag) const override { return (Flags() & flag) != 0; }
    uint32_t getFlags() const override { return Flags(); }
    void setMaterial(uint16_t index) override { SetMaterial(index); }
    uint16_t getMaterial() const override { return MaterialIndex(); }
    void setLocalPose(const Pose& pose) override { SetLocalPose(pose); }
    Pose getLocalPose() const override;
    void setGlobalPose(const Pose& pose) override { SetGlobalPose(pose); }
    Pose getGlobalPose() const override;
    Bounds3 getWorldBounds() const override { return WorldBounds(); }
    bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override
    {
        return Raycast(ray, maxDistance, hit);
    }
    bool checkOverlapSphere(const Sphere& sphere) const override { return OverlapsSphere(sphere); }
    void setCCDSkeleton(CCDSkeleton* skeleton) override { SetSkeleton(skeleton); }
    CCDSkeleton* getCCDSkeleton() const override { return Skeleton(); }
};

class BoxShapeImpl final : public ShapeFacade<BoxShape>
{
public:
    BoxShapeImpl(ActorImpl& actor, const BoxShapeDesc& desc, uint64_t serial);
    ShapeType Type() const override { return ShapeType::kBox; }
    BoxShape* isBox() override { return this; }
    void setDimensions(const Vec3& halfExtents) override;
    Vec3 getDimensions() const override { return m_HalfExtents; }

    std::unique_ptr<btCollisionShape> MakeBulletShape() override;
    float Volume() const override;
    btMatrix3x3 LocalInertia(float mass) const override;
    bool RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                      LocalHit& hit) const override;
    float DistanceLocal(const btVector3& point, float limit) const override;

private:
    Vec3 m_HalfExtents;
};

class SphereShapeImpl final : public ShapeFacade<SphereShape>
{
public:
    SphereShapeImpl(ActorImpl& actor, const SphereShapeDesc& desc, uint64_t serial);
    ShapeType Type() const override { return ShapeType::kSphere; }
    SphereShape* isSphere() override { return this; }
    void setRadius(float radius) override;
    float getRadius() const override { return m_Radius; }

    std::unique_ptr<btCollisionShape> MakeBulletShape() override;
    float Volume() const override;
    btMatrix3x3 LocalInertia(float mass) const override;
    bool RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                      LocalHit& hit) const override;
    float DistanceLocal(const btVector3& point, float limit) const override;

private:
    float m_Radius;
};

class CapsuleShapeImpl final : public ShapeFacade<CapsuleShape>
{
public:
    CapsuleShapeImpl(ActorImpl& actor, const CapsuleShapeDesc& desc, uint64_t serial);
    ShapeType Type() const override { return ShapeType::kCapsule; }
    CapsuleShape* isCapsule() override { return this; }
    void setRadius(float radius) override;
    float getRadius() const override { return m_Radius; }
    void setHeight(float height) override;
    float getHeight() const override { return m_Height; }
    uint32_t getCapsuleFlags() const override { return m_CapsuleFlags; }

    std::unique_ptr<btCollisionShape> MakeBulletShape() override;
    float Volume() const override;
    btMatrix3x3 LocalInertia(float mass) const override;
    bool RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                      LocalHit& hit) const override;
    float DistanceLocal(const btVector3& point, float limit) const override;

private:
    float m_Radius;
    float m_Height;
    uint32_t m_CapsuleFlags;
};

class ConvexShapeImpl final : public ShapeFacade<ConvexShape>
{
public:
    ConvexShapeImpl(ActorImpl& actor, const ConvexShapeDesc& desc, uint64_t serial);
    ~ConvexShapeImpl() override;
    ShapeType Type() const override { return ShapeType::kConvex; }
    ConvexShape* isConvexMesh() override { return this; }
    ConvexMesh& getConvexMesh() const override;
    uint32_t getMeshFlags() const override { return m_MeshFlags; }

    std::unique_ptr<btCollisionShape> MakeBulletShape() override;
    float Volume() const override;
    btVector3 LocalCenter() const override;
    btMatrix3x3 LocalInertia(float mass) const override;
    bool RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                      LocalHit& hit) const override;
    float DistanceLocal(const btVector3& point, float limit) const override;

private:
    ConvexMeshImpl& m_Mesh;
    uint32_t m_MeshFlags;
};

class TriangleMeshShapeImpl final : public ShapeFacade<TriangleMeshShape>
{
public:
    TriangleMeshShapeImpl(ActorImpl& actor, const TriangleMeshShapeDesc& desc, uint64_t serial);
    ~TriangleMeshShapeImpl() override;
    ShapeType Type() const override { return ShapeType::kTriangleMesh; }
    TriangleMeshShape* isTriangleMesh() override { return this; }
    TriangleMesh& getTriangleMesh() const override;
    uint32_t getMeshFlags() const override { return m_MeshFlags; }

    std::unique_ptr<btCollisionShape> MakeBulletShape() override;
    float Volume() const override { return 0; }
    btMatrix3x3 LocalInertia(float) const override { return btMatrix3x3::getIdentity(); }
    bool RaycastLocal(const btVector3& origin, const btVector3& direction, float maxDistance,
                      LocalHit& hit) const override;
    float DistanceLocal(const btVector3& point, float limit) const override;

private:
    TriangleMeshImpl& m_Mesh;
    uint32_t m_MeshFlags;
};

class WheelShapeImpl final : public ShapeFacade<WheelShape>
{
public:
    WheelShapeImpl(ActorImpl& actor, const WheelShapeDesc& desc, uint64_t serial);
    ~WheelShapeImpl() override;
    ShapeType Type() const override { return ShapeType::kWheel; }
    WheelShape* isWheel() override { return this; }

    void setRadius(float radius) override;
    float getRadius() const override { return m_Radius; }
    void setSuspensionTravel(float travel) override;
    float getSuspensionTravel() const override { return m_Travel; }
    void setSuspension(const SpringDesc& spring) override;
    SpringDesc getSuspension() const override { return m_Suspension; }
    void setLongitudalTireForceFunction(const TireFunctionDesc& function) override;
    TireFunctionDesc getLongitudalTireForceFunction() const override { return m_Longitudal; }
    void setLateralTireForceFunction(const TireFunctionDesc& function) override;
    TireFunctionDesc getLateralTireForceFunction() const override { return m_Lateral; }
    void setInverseWheelMass(float inverseMass) override;
    float getInverseWheelMass() const override { return m_InverseMass; }
    void setWheelFlags(uint32_t flags) override { m_WheelFlags = flags; }
    uint32_t getWheelFlags() const override { return m_WheelFlags; }
    void setMotorTorque(float torque) override;
    float getMotorTorque() const override { return m_MotorTorque; }
    void setBrakeTorque(float torque) override;
    float getBrakeTorque() const override { return m_BrakeTorque; }
    void setSteerAngle(float angle) override;
    float getSteerAngle() const override { return m_SteerAngle; }
    void setAxleSpeed(float speed) override;
    float getAxleSpeed() const override { return m_AxleSpeed; }
    Shape* getContact(WheelContactData& contact) const override;

    // A small sphere at the pose stands in for bounds; it joins no object.
    std::unique_ptr<btCollisionShape> MakeBulletShape() override;
    float Volume() const override { return 0; }
    btMatrix3x3 LocalInertia(float) const override { return btMatrix3x3::getIdentity(); }
    bool RaycastLocal(const btVector3&, const btVector3&, float, LocalHit&) const override { return false; }
    float DistanceLocal(const btVector3&, float limit) const override { return limit + 1; }

    // Inside a step, on a simulated awake body: the ray, suspension, spin
    // and the grip's limits; then the grip solved over every wheel in
    // rounds; then the contact's figures.
    void BeginTick(float dt);
    void SolveGrip();
    void EndTick();
    // The touched shape is going away.
    void Forget(const ShapeImpl& shape);

private:
    bool Refuse(bool bad, const char* what) const;
    void Brake(float inverseInertia, float dt);
    // At the contact point: the impulse on the body, its opposite on a
    // simulated ground.
    void Push(const btVector3& impulse);
    btVector3 RelativeVelocity() const;

    // The step's contact as the grip solver sees it.
    struct Grip
    {
        bool touching = false;
        btRigidBody* body = nullptr;
        btRigidBody* ground = nullptr;  // null: static or kinematic
        btVector3 point{0, 0, 0};
        btVector3 forward{0, 0, 1};
        btVector3 side{1, 0, 0};
        float sideDenominator = 0;
        float forwardDenominator = 0;
        float wheelInverseInertia = 0;  // 0: locked by the brake
        float slipBase = 1;
        float lateralLimit = 0;
        float longitudalLimit = 0;
        float lateral = 0;     // accumulated impulses
        float longitudal = 0;
    };

    float m_Radius;
    float m_Travel;
    SpringDesc m_Suspension;
    TireFunctionDesc m_Longitudal;
    TireFunctionDesc m_Lateral;
    float m_InverseMass;
    uint32_t m_WheelFlags;
    float m_MotorTorque;
    float m_BrakeTorque;
    float m_SteerAngle;
    float m_AxleSpeed = 0;
    ShapeImpl* m_Touched = nullptr;
    WheelContactData m_Contact;
    Grip m_Grip;
};

// The implementation behind a kit shape.
ShapeImpl& ToImpl(Shape& shape);
const ShapeImpl& ToImpl(const Shape& shape);
// Creates the shape of desc's kind on the actor; the caller has checked desc.
std::unique_ptr<ShapeImpl> MakeShape(ActorImpl& actor, const ShapeDesc& desc, uint64_t serial);
// The kit shape owning a Bullet shape (null for shapes that are not ours).
ShapeImpl* FromBullet(const btCollisionShape* shape);
} // namespace PhysicsKit

namespace PhysicsKit
{
extern template class ShapeFacade<BoxShape>;
extern template class ShapeFacade<SphereShape>;
extern template class ShapeFacade<CapsuleShape>;
extern template class ShapeFacade<ConvexShape>;
extern template class ShapeFacade<TriangleMeshShape>;
extern template class ShapeFacade<WheelShape>;
} // namespace PhysicsKit
