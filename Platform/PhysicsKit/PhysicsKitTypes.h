#pragma once
// Value types, flag values and the error output of the physics kit: the
// narrow rigid-body layer the engine's 3D physics is written against (scenes,
// actors, shapes, materials, reports, ray casts, cooked meshes). Its back end
// is Bullet; no Bullet type appears in the kit's headers.
//
// Units: metres, seconds, kilograms, radians. Vectors are three floats; a
// rotation matrix is column-major (element (row r, column c) at m[3c + r]);
// a quaternion is (x, y, z, w).

#include <cstdint>

namespace PhysicsKit
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};

struct Mat33
{
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// A rigid transform: rotation, then translation.
struct Pose
{
    Mat33 rotation;
    Vec3 position;
};

struct Bounds3
{
    Vec3 min, max;
};

// direction is a unit vector.
struct Ray
{
    Vec3 origin;
    Vec3 direction;
};

// A spring towards a target (joints' springs, wheels' suspension).
struct SpringDesc
{
    float spring = 0;
    float damper = 0;
    float targetValue = 0;
};

struct Sphere
{
    Vec3 center;
    float radius = 0;
};

class Sdk;
class Scene;
class Actor;
class Shape;
class Material;
class TriangleMesh;
class ConvexMesh;
class Stream;
class CCDSkeleton;

// SDK parameters (Sdk::setParameter). Unlisted numbers are refused.
enum Parameter : uint32_t
{
    kSkinWidth = 1,                    // contact skin: resting shapes sink into each other by up to this (default 0.025)
    kSleepLinearVelocitySquared = 2,   // a body slower than this (squared) may fall asleep (default 0.0225)
    kSleepAngularVelocitySquared = 3,  // the same for its angular speed (default 0.0196)
    kBounceThreshold = 4,              // negative: closing speeds below its magnitude do not bounce (default -2)
    kMaxAngularVelocity = 7,           // bodies spin no faster (default 7)
    kContinuousCollision = 8,          // stored (default 0)
    kCcdEpsilon = 73,                  // stored (default 0.01)
    kParameter98 = 98,                 // stored, read back, acts on nothing (default 0)
};

// Shape flags (Shape::setFlag; ShapeDesc::shapeFlags). Other bits are kept.
enum ShapeFlag : uint32_t
{
    kTriggerOnEnter = 0x1,
    kTriggerOnLeave = 0x2,
    kTriggerOnStay = 0x4,
    kTriggerEnable = 0x7,       // any of the three makes the shape a trigger: it reports, it never pushes
    kDisableRaycasting = 0x40,  // ray casts pass through the shape
    kDynamicDynamicCCD = 0x2000,  // stored: continuous collision against dynamic shapes too
};

// Actor flags.
enum ActorFlag : uint32_t
{
    kDisableCollision = 0x1,  // the actor's shapes touch nothing and report nothing
};

// Body flags (dynamic actors). Other bits are kept.
enum BodyFlag : uint32_t
{
    kDisableGravity = 0x1,
    kFrozenPositionX = 0x2,
    kFrozenPositionY = 0x4,
    kFrozenPositionZ = 0x8,
    kFrozenRotationX = 0x10,
    kFrozenRotationY = 0x20,
    kFrozenRotationZ = 0x40,
    kFrozen = 0x7E,
    kKinematic = 0x80,  // moved only by moveGlobal*; pushes bodies, is not pushed
};

// Actor-group pair flags (Scene::setActorGroupPairFlags) and the contact
// report's event bits.
enum ContactPairFlag : uint32_t
{
    kNotifyOnStartTouch = 0x2,
    kNotifyOnEndTouch = 0x4,
    kNotifyOnTouch = 0x8,  // every further step of touching
};

// Shape-pair flag (Scene::setShapePairFlags).
enum ShapePairFlag : uint32_t
{
    kIgnorePair = 0x1,
};

// Trigger report status.
enum TriggerStatus : uint32_t
{
    kTriggerEnter = 0x1,
    kTriggerLeave = 0x2,
    kTriggerStay = 0x4,
};

// Which shapes a query considers: those of actors without a body, those of
// actors with one (dynamic or kinematic), or both.
enum ShapesType : uint32_t
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
};

enum class ForceMode : uint32_t
{
    kForce = 0,                // applied over the next step
    kImpulse = 1,              // applied now
    kVelocityChange = 2,       // impulse regardless of mass
    kSmoothImpulse = 3,        // an impulse spread over the next step
    kSmoothVelocityChange = 4, // a velocity change spread over the next step
    kAcceleration = 5,         // a force regardless of mass
};

enum class ShapeType : uint32_t
{
    kBox,
    kSphere,
    kCapsule,
    kConvex,
    kTriangleMesh,
    kWheel,
};

// How two materials' values combine; of two different modes the higher wins.
enum class CombineMode : uint32_t
{
    kAverage = 0,
    kMin = 1,
    kMultiply = 2,
    kMax = 3,
};

// Material flags. Other bits are kept.
enum MaterialFlag : uint32_t
{
    kAnisotropic = 0x1,      // stored with the anisotropy direction; friction stays isotropic
    kDisableFriction = 0x10, // contacts with this material have no friction
};

enum class ErrorCode : uint32_t
{
    kInvalidParameter,  // a bad argument or descriptor; nothing changed
    kInvalidOperation,  // a call that does not apply to the object's state
    kBadStream,         // cooked data that is not ours, truncated or corrupt
    kCookingFailed,     // the cooker could not build the mesh
};

// Where the kit reports misuse and bad data. Called on the thread that made
// the failing call; must not call back into the kit.
class ErrorOutput
{
public:
    virtual ~ErrorOutput() = default;
    virtual void reportError(ErrorCode code, const char* message, const char* file, int line) = 0;
};
} // namespace PhysicsKit
