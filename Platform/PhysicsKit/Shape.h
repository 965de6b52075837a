#pragma once
// Shapes: the collision geometry of an actor, each with its own pose in the
// actor's frame, collision group (0..31), flags, material index and user
// data. Filtering acts per shape: two shapes interact only when the scene's
// group table lets their groups collide, the pair is not ignored and neither
// actor has collisions off. A trigger shape (any kTriggerEnable bit) never
// pushes: it reports overlaps to the scene's trigger report.
//
// Kinds: box (half extents), sphere, capsule (along the local Y axis; height
// between the two cap centres), convex (a cooked convex mesh) and triangle
// mesh (a cooked triangle mesh; it pushes only as part of a static or
// kinematic actor and adds no mass) and wheel (a ray-cast wheel on a dynamic
// actor: no collision geometry and no mass of its own; see WheelShape).
//
// Thread: the thread that owns the scene.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

namespace PhysicsKit
{
struct RaycastHit;
class BoxShape;
class SphereShape;
class CapsuleShape;
class ConvexShape;
class TriangleMeshShape;
class WheelShape;

// A small closed triangle hull for continuous collision (CCD skeleton), in
// the shape's frame. A dynamic actor with skeletons on its solid shapes is
// swept between steps with a sphere as large as the smallest skeleton's
// inner radius, so it cannot tunnel through thin shapes at speed.
struct SimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;  // three 32-bit indices
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

class CCDSkeleton
{
public:
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual Vec3 getVertex(uint32_t index) const = 0;
    // The distance from the vertices' centre to the nearest triangle plane.
    virtual float getInnerRadius() const = 0;

protected:
    virtual ~CCDSkeleton() = default;
};

struct ShapeDesc
{
    Pose localPose;           // in the actor's frame
    uint32_t shapeFlags = 0;  // ShapeFlag bits
    uint16_t group = 0;       // 0..31
    uint16_t materialIndex = 0;
    float density = 1;        // for Actor::updateMassFromShapes
    float mass = -1;          // when above 0, used instead of density × volume
    void* userData = nullptr;
    CCDSkeleton* ccdSkeleton = nullptr;  // may be null; stays the caller's

    ShapeType getType() const { return m_Type; }
    // Finite pose with a rotation matrix, group below 32, density above 0,
    // and the kind's own dimensions.
    virtual bool isValid() const;
    virtual ~ShapeDesc() = default;

protected:
    explicit ShapeDesc(ShapeType type) : m_Type(type) {}
    ShapeDesc(const ShapeDesc&) = default;
    ShapeDesc& operator=(const ShapeDesc&) = default;

private:
    ShapeType m_Type;
};

struct BoxShapeDesc : ShapeDesc
{
    BoxShapeDesc() : ShapeDesc(ShapeType::kBox) {}
    Vec3 dimensions{1, 1, 1};  // half extents, each finite and above 0
    bool isValid() const override;
};

struct SphereShapeDesc : ShapeDesc
{
    SphereShapeDesc() : ShapeDesc(ShapeType::kSphere) {}
    float radius = 1;  // above 0
    bool isValid() const override;
};

struct CapsuleShapeDesc : ShapeDesc
{
    CapsuleShapeDesc() : ShapeDesc(ShapeType::kCapsule) {}
    float radius = 1;    // above 0
    float height = 1;    // 0 or more
    uint32_t flags = 0;  // stored
    bool isValid() const override;
};

struct ConvexShapeDesc : ShapeDesc
{
    ConvexShapeDesc() : ShapeDesc(ShapeType::kConvex) {}
    ConvexMesh* meshData = nullptr;  // required; the shape keeps it alive
    uint32_t meshFlags = 0;          // stored
    bool isValid() const override;
};

struct TriangleMeshShapeDesc : ShapeDesc
{
    TriangleMeshShapeDesc() : ShapeDesc(ShapeType::kTriangleMesh) {}
    TriangleMesh* meshData = nullptr;  // required; the shape keeps it alive
    uint32_t meshFlags = 0;            // stored
    bool isValid() const override;
};

// A tire's friction force against its slip: rising along a parabola from 0
// (steepest there) to the extremum, moving along a cubic to the asymptote,
// flat after it;
// the value times the stiffness factor is the most force the tire grips
// with (newtons).
struct TireFunctionDesc
{
    float extremumSlip = 1;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000;

    // 0 < extremum slip < asymptote slip, both values above 0, stiffness
    // factor 0 or more, all finite.
    bool isValid() const;
    float hermiteEval(float slip) const;
};

// Wheel flags (WheelShapeDesc::wheelFlags): stored and read back.
enum WheelShapeFlag : uint32_t
{
    kWheelAxleSpeedOverride = 0x2,
    kWheelInputLongitudinalSlipVelocity = 0x4,
    kWheelInputLateralSlipVelocity = 0x8,
};

// A wheel hangs from its shape's pose and travels down the shape's -Y axis:
// at full extension its centre is suspensionTravel below the pose, fully
// compressed at the pose. Each step it casts a ray of suspensionTravel +
// radius down from the pose against the shapes of other actors that its
// group collides with (not triggers, not shapes closed to ray casts). On a
// hit the suspension pushes along the shape's +Y with spring × (compression
// − targetValue × travel) + damper × compression speed (never pulling), a
// fully compressed wheel stops like a rigid contact, and the tire grips
// along the rolling direction (+Z turned by the steer angle about +Y) and
// across it, each impulse bounded by its tire function at the current slip.
// The wheel spins with motor torque, brake torque and the road's grip; its
// inertia is that of a disc of 1 / inverseWheelMass.
struct WheelShapeDesc : ShapeDesc
{
    WheelShapeDesc() : ShapeDesc(ShapeType::kWheel) {}
    float radius = 1;             // above 0
    float suspensionTravel = 1;   // 0 or more
    SpringDesc suspension;
    TireFunctionDesc longitudalTireForceFunction;
    TireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1;   // above 0
    uint32_t wheelFlags = 0;
    float motorTorque = 0;
    float brakeTorque = 0;        // 0 or more
    float steerAngle = 0;         // radians
    bool isValid() const override;
};

// The wheel's contact of the last step.
struct WheelContactData
{
    Vec3 contactPoint;
    Vec3 contactNormal;
    Vec3 longitudalDirection;
    Vec3 lateralDirection;
    float contactForce = 0;       // the suspension's push (newtons)
    float longitudalSlip = 0;
    float lateralSlip = 0;
    float longitudalImpulse = 0;
    float lateralImpulse = 0;
    uint16_t otherShapeMaterialIndex = 0;
    float contactPosition = 0;    // distance of the wheel's centre below the pose
};

class Shape
{
public:
    virtual ShapeType getType() const = 0;
    virtual Actor& getActor() const = 0;

    virtual void setGroup(uint16_t group) = 0;  // 0..31; else refused (kit error)
    virtual uint16_t getGroup() const = 0;
    virtual void setFlag(ShapeFlag flag, bool value) = 0;  // flag may hold several bits
    virtual bool getFlag(ShapeFlag flag) const = 0;        // true when any of its bits is set
    virtual uint32_t getFlags() const = 0;
    virtual void setMaterial(uint16_t materialIndex) = 0;
    virtual uint16_t getMaterial() const = 0;

    virtual void setLocalPose(const Pose& pose) = 0;
    virtual Pose getLocalPose() const = 0;
    // Places the shape in the world by changing its local pose; the actor
    // stays where it is.
    virtual void setGlobalPose(const Pose& pose) = 0;
    virtual Pose getGlobalPose() const = 0;
    // The world box around the shape as it stands now.
    virtual Bounds3 getWorldBounds() const = 0;

    // This shape alone, whatever its flags and filters: the first point
    // where the ray enters it within maxDistance (a ray starting inside a
    // solid primitive hits at distance 0). hit.shape is this shape.
    virtual bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    // Whether the sphere touches the shape itself (not only its bounds).
    virtual bool checkOverlapSphere(const Sphere& sphere) const = 0;

    // Null: none. The skeleton stays the caller's (released through the SDK).
    virtual void setCCDSkeleton(CCDSkeleton* skeleton) = 0;
    virtual CCDSkeleton* getCCDSkeleton() const = 0;

    virtual BoxShape* isBox() { return nullptr; }
    virtual SphereShape* isSphere() { return nullptr; }
    virtual CapsuleShape* isCapsule() { return nullptr; }
    virtual ConvexShape* isConvexMesh() { return nullptr; }
    virtual TriangleMeshShape* isTriangleMesh() { return nullptr; }
    virtual WheelShape* isWheel() { return nullptr; }

    void* userData = nullptr;

protected:
    virtual ~Shape() = default;
};

class BoxShape : public Shape
{
public:
    virtual void setDimensions(const Vec3& halfExtents) = 0;  // each above 0, else refused
    virtual Vec3 getDimensions() const = 0;
};

class SphereShape : public Shape
{
public:
    virtual void setRadius(float radius) = 0;  // above 0, else refused
    virtual float getRadius() const = 0;
};

class CapsuleShape : public Shape
{
public:
    virtual void setRadius(float radius) = 0;  // above 0, else refused
    virtual float getRadius() const = 0;
    virtual void setHeight(float height) = 0;  // 0 or more, else refused
    virtual float getHeight() const = 0;
    virtual uint32_t getCapsuleFlags() const = 0;
};

class ConvexShape : public Shape
{
public:
    virtual ConvexMesh& getConvexMesh() const = 0;
    virtual uint32_t getMeshFlags() const = 0;
};

class TriangleMeshShape : public Shape
{
public:
    virtual TriangleMesh& getTriangleMesh() const = 0;
    virtual uint32_t getMeshFlags() const = 0;
};

class WheelShape : public Shape
{
public:
    // Each refuses (kit error, nothing changed) what its descriptor field
    // would refuse.
    virtual void setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual void setSuspensionTravel(float travel) = 0;
    virtual float getSuspensionTravel() const = 0;
    virtual void setSuspension(const SpringDesc& spring) = 0;
    virtual SpringDesc getSuspension() const = 0;
    virtual void setLongitudalTireForceFunction(const TireFunctionDesc& function) = 0;
    virtual TireFunctionDesc getLongitudalTireForceFunction() const = 0;
    virtual void setLateralTireForceFunction(const TireFunctionDesc& function) = 0;
    virtual TireFunctionDesc getLateralTireForceFunction() const = 0;
    virtual void setInverseWheelMass(float inverseMass) = 0;
    virtual float getInverseWheelMass() const = 0;
    virtual void setWheelFlags(uint32_t flags) = 0;
    virtual uint32_t getWheelFlags() const = 0;
    virtual void setMotorTorque(float torque) = 0;
    virtual float getMotorTorque() const = 0;
    virtual void setBrakeTorque(float torque) = 0;
    virtual float getBrakeTorque() const = 0;
    virtual void setSteerAngle(float angle) = 0;
    virtual float getSteerAngle() const = 0;
    // Spin about the axle (radians per second).
    virtual void setAxleSpeed(float speed) = 0;
    virtual float getAxleSpeed() const = 0;
    // The other shape touched in the last step (null: the wheel hangs free).
    virtual Shape* getContact(WheelContactData& contact) const = 0;
};
} // namespace PhysicsKit
