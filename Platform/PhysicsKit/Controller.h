#pragma once
// Character controllers: upright capsules moved by sweep-and-slide rather
// than simulated. A controller owns a kinematic actor with one capsule shape
// in its scene, so bodies collide with it; its position (the capsule's
// centre) is kept in double precision.
//
// A move is three passes of capsule sweeps against the scene's solid shapes
// (not triggers, not the controller's own, only shapes of the active groups,
// none of actors with collisions off): up by the step offset (when there is
// sideways motion) plus any upward motion, sideways with sliding along what
// is hit, then down by the step offset plus any downward motion. Surfaces
// whose normal's up component is below the slope limit (a cosine) are walls
// to the sideways pass; a move whose down pass ends on such a surface after
// stepping up is made again without the step. The capsule keeps the skin
// width from what it touches. Each shape touched is reported once per move
// to the hit callback, in the order touched; the move's flags say which
// passes touched anything (kCollisionSides for walls met sideways,
// kCollisionUp, kCollisionDown).
//
// Thread: the thread that owns the scene.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

#include <cstdint>

namespace PhysicsKit
{
class Controller;

struct ExtendedVec3
{
    double x = 0, y = 0, z = 0;
};

enum ControllerFlag : uint32_t
{
    kCollisionSides = 0x1,
    kCollisionUp = 0x2,
    kCollisionDown = 0x4,
};

enum class ControllerAction : uint32_t
{
    kNone = 0,
    kPush = 1,
};

struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    ExtendedVec3 worldPos;  // the contact point
    Vec3 worldNormal;       // facing the controller
    Vec3 dir;               // unit direction of the pass that touched
    float length = 0;       // length of that pass
};

struct ControllersHit
{
    Controller* controller = nullptr;
    Controller* other = nullptr;
};

class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual ControllerAction onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual ControllerAction onControllerHit(const ControllersHit& hit) = 0;
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;
    Vec3 upDirection{0, 1, 0};  // Y only
    float slopeLimit = 0.707f;  // cosine of the steepest walkable slope, 0..1
    float skinWidth = 0.1f;     // at least 0
    float stepOffset = 0.5f;    // at least 0
    UserControllerHitReport* callback = nullptr;
    uint32_t interactionFlag = 0;  // stored
    void* userData = nullptr;
    float radius = 0.5f;  // above 0
    float height = 1;     // of the cylinder part; above 0
    uint32_t climbingMode = 0;  // stored
    uint16_t group = 0;

    bool isValid() const;
};

class Controller
{
public:
    // Moves by displacement, returning ControllerFlag bits in
    // collisionFlags. A pass shorter than minDistance is not carried out.
    virtual void move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags,
                      float sharpness = 1) = 0;
    // Teleports; false for a position that is not finite.
    virtual bool setPosition(const ExtendedVec3& position) = 0;
    virtual const ExtendedVec3& getPosition() const = 0;
    // Nothing is cached between moves: kept for callers that expect it.
    virtual void reportSceneChanged() = 0;
    virtual Actor* getActor() const = 0;
    virtual void setStepOffset(float offset) = 0;
    virtual float getStepOffset() const = 0;
    // Off: bodies pass through the controller's actor.
    virtual void setCollision(bool enabled) = 0;
    virtual bool setRadius(float radius) = 0;  // above 0
    virtual float getRadius() const = 0;
    virtual bool setHeight(float height) = 0;  // above 0
    virtual float getHeight() const = 0;

    void* userData = nullptr;

protected:
    virtual ~Controller() = default;
};

// Owns the controllers it creates.
class ControllerManager
{
public:
    virtual ~ControllerManager() = default;
    // Null for an invalid descriptor (kit error) or an actor the scene refuses.
    virtual Controller* createController(Scene& scene, const CapsuleControllerDesc& desc) = 0;
    virtual void releaseController(Controller& controller) = 0;
    virtual uint32_t getNbControllers() const = 0;
    virtual void purgeControllers() = 0;
};

ControllerManager* CreateControllerManager(ErrorOutput* output);
void ReleaseControllerManager(ControllerManager* manager);
} // namespace PhysicsKit
