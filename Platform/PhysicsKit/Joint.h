#pragma once
// Joints: a scene-owned link between two actors, or between an actor and the
// world. Each side has a frame in its actor's frame (anchor, axis, normal);
// without an actor the frame is in the world. The joint holds the two frames
// together as its kind says:
//   revolute: the anchors coincide and the axes stay aligned; the angle about
//     the axis may be limited (kRevoluteLimitEnabled), driven towards a
//     speed (kRevoluteMotorEnabled) or sprung towards a target angle
//     (kRevoluteSpringEnabled);
//   six degrees of freedom: three linear motions along (axis, normal,
//     binormal) and the twist about the axis and two swings, each locked,
//     limited or free;
//   distance: the anchors stay between a minimum and a maximum distance, with
//     an optional spring and damper pulling towards the spring's target.
// A joint whose force or torque after a step exceeds its maximum breaks: it
// stops acting, its state becomes kBroken and the scene's notify report gets
// (the force, the joint) inside the next fetchResults. A broken joint is
// still the caller's to release.
//
// Descriptors are read back from a live joint (saveToDesc) and loaded into
// it again (loadFromDesc): frames, limits and settings change in place, new
// actors move the joint to them.
//
// Thread: the thread that owns the scene.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

namespace PhysicsKit
{
enum class JointType : uint32_t
{
    kRevolute = 1,
    kDistance = 6,
    kD6 = 9,
};

enum class JointState : uint32_t
{
    kUnbound = 0,
    kSimulating = 1,
    kBroken = 2,
};

// Joint flags.
enum JointFlag : uint32_t
{
    kJointCollisionEnabled = 0x1,  // the two actors collide with each other
};

enum RevoluteFlag : uint32_t
{
    kRevoluteLimitEnabled = 0x1,
    kRevoluteMotorEnabled = 0x2,
    kRevoluteSpringEnabled = 0x4,
};

enum DistanceFlag : uint32_t
{
    kDistanceMaxEnforced = 0x1,
    kDistanceMinEnforced = 0x2,
    kDistanceSpringEnabled = 0x4,
};

enum class D6Motion : uint32_t
{
    kLocked = 0,
    kLimited = 1,
    kFree = 2,
};

enum D6Flag : uint32_t
{
    kD6SlerpDrive = 0x1,
};

// Drive type bits.
enum D6DriveType : uint32_t
{
    kDrivePosition = 0x1,
    kDriveVelocity = 0x2,
};

// A soft angular limit: the angle (radians), its bounce and hardness.
struct JointLimitDesc
{
    float value = 0;
    float restitution = 0;
    float hardness = 1;
};

struct JointLimitPairDesc
{
    JointLimitDesc low, high;
};

struct MotorDesc
{
    float velTarget = 3.4028235e38f;  // radians per second
    float maxForce = 0;
    int32_t freeSpin = 0;
};

struct JointLimitSoftDesc
{
    float value = 0;
    float restitution = 0;
    float spring = 0;
    float damping = 0;
};

struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low, high;
};

struct JointDriveDesc
{
    uint32_t driveType = 0;
    float spring = 0;
    float damping = 0;
    float forceLimit = 3.4028235e38f;
};

struct JointDesc
{
    Actor* actor[2] = {nullptr, nullptr};
    Vec3 localNormal[2] = {{0, 1, 0}, {0, 1, 0}};
    Vec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    Vec3 localAnchor[2];
    float maxForce = 3.4028235e38f;
    float maxTorque = 3.4028235e38f;
    void* userData = nullptr;
    uint32_t jointFlags = 0;  // JointFlag bits

    JointType getType() const { return m_Type; }
    // Finite values, unit axes with normals perpendicular to them, the two
    // actors different and not both none, forces at least 0.
    virtual bool isValid() const;
    virtual ~JointDesc() = default;

protected:
    explicit JointDesc(JointType type) : m_Type(type) {}
    JointDesc(const JointDesc&) = default;
    JointDesc& operator=(const JointDesc&) = default;

private:
    JointType m_Type;
};

struct RevoluteJointDesc : JointDesc
{
    RevoluteJointDesc() : JointDesc(JointType::kRevolute) {}
    JointLimitPairDesc limit;
    MotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1;
    float projectionAngle = 0.0872f;
    uint32_t flags = 0;  // RevoluteFlag bits
    uint32_t projectionMode = 0;
    bool isValid() const override;
};

struct DistanceJointDesc : JointDesc
{
    DistanceJointDesc() : JointDesc(JointType::kDistance) {}
    float maxDistance = 0;
    float minDistance = 0;
    SpringDesc spring;
    uint32_t flags = 0;  // DistanceFlag bits
    bool isValid() const override;
};

struct D6JointDesc : JointDesc
{
    D6JointDesc() : JointDesc(JointType::kD6) {}
    D6Motion xMotion = D6Motion::kFree, yMotion = D6Motion::kFree, zMotion = D6Motion::kFree;
    D6Motion swing1Motion = D6Motion::kFree, swing2Motion = D6Motion::kFree, twistMotion = D6Motion::kFree;
    JointLimitSoftDesc linearLimit;
    JointLimitSoftDesc swing1Limit;
    JointLimitSoftDesc swing2Limit;
    JointLimitSoftPairDesc twistLimit;
    JointDriveDesc xDrive, yDrive, zDrive;
    JointDriveDesc swingDrive, twistDrive, slerpDrive;
    Vec3 drivePosition;
    Quat driveOrientation;
    Vec3 driveLinearVelocity;
    Vec3 driveAngularVelocity;
    uint32_t projectionMode = 0;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872f;
    float gearRatio = 1;
    uint32_t flags = 0;  // D6Flag bits
    bool isValid() const override;
};

class Joint
{
public:
    virtual JointType getType() const = 0;
    virtual Scene& getScene() const = 0;
    virtual JointState getState() const = 0;
    virtual void getActors(Actor** actor0, Actor** actor1) const = 0;

    // The description of the joint's kind; false (nothing written) for a
    // descriptor of another kind.
    virtual bool saveToDesc(JointDesc& desc) const = 0;
    // An invalid descriptor or one of another kind is refused (kit error).
    // A broken joint stays broken.
    virtual bool loadFromDesc(const JointDesc& desc) = 0;

    // Six degrees of freedom: the orientation the drives steer towards.
    virtual void setDriveOrientation(const Quat& orientation) = 0;

    void* userData = nullptr;

protected:
    virtual ~Joint() = default;
};

// Told about broken joints inside fetchResults, in the order they broke.
class UserNotify
{
public:
    virtual ~UserNotify() = default;
    virtual void onJointBreak(float breakingImpulse, Joint& brokenJoint) = 0;
};
} // namespace PhysicsKit
