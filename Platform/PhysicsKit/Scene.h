#pragma once
// Scene: a world of actors stepped as one, with its own materials, filter
// tables, reports and queries.
//
// Stepping: simulate(dt) advances by exactly dt in one step on the calling
// thread (no substeps); simulate(0) moves nothing but runs collision
// detection, so overlaps made since the last step are found. Reports are
// delivered inside the fetchResults that follows, on the calling thread, in
// a fixed order: the same scene built by the same calls gives the same
// results, bit for bit.
//
// Reports: after each step the touching shape pairs are compared with the
// previous step's. A pair of actors (at least one with a dynamic, non-
// kinematic body) reports start (new), touch (still touching) and end (no
// longer touching) as far as the pair flags of the two actors' groups ask.
// A trigger shape reports enter, stay and leave per overlapping shape, as
// far as its own trigger flags ask (pairs need at least one actor with a
// body). Pairs whose actors all sleep or are static report nothing until one
// wakes. Reports come in the creation order of the pairs' shapes; a released
// actor or shape reports nothing more.
//
// Queries: candidates come from the bounds of the scene's objects; each
// candidate shape is filtered (the query's group mask against the shape's
// group, the shapes type, kDisableRaycasting for rays) and then tested
// exactly. Results come in shape creation order where a query returns
// several. A maximum distance may be +infinity or the largest float.
//
// Thread: one thread at a time per scene; scenes are independent. While
// nothing changes a scene, overlapAABBShapes and Shape::raycast may run on
// several threads at once; the other queries one at a time.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

namespace PhysicsKit
{
struct ActorDesc;
struct MaterialDesc;
struct JointDesc;
class Joint;
class UserNotify;
class Cloth;
struct ClothDesc;

struct SceneDesc
{
    Vec3 gravity{0, -9.81f, 0};
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;      // facing the ray
    uint32_t faceID = 0;   // triangle meshes: the triangle's index; convex: the hull triangle; else 0
    float distance = 0;
    float u = 0, v = 0;    // barycentric coordinates in the triangle (impact = (1-u-v)·p0 + u·p1 + v·p2)
    uint16_t materialIndex = 0;
};

class UserTriggerReport
{
public:
    virtual ~UserTriggerReport() = default;
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, TriggerStatus status) = 0;
};

struct ContactPoint
{
    Vec3 point;
    Vec3 normal;       // unit; from shapes[1] towards shapes[0]
    float separation;  // negative when sinking in
};

struct ContactShapePair
{
    Shape* shapes[2];  // shapes[0] belongs to the pair's actors[0]
    const ContactPoint* points;
    uint32_t pointCount;
};

struct ContactPair
{
    Actor* actors[2];
    Vec3 sumNormalForce;    // on actors[0] during the step; zero for a zero step
    Vec3 sumFrictionForce;
    const ContactShapePair* shapePairs;  // none when touching ended
    uint32_t shapePairCount;
};

class UserContactReport
{
public:
    virtual ~UserContactReport() = default;
    // events: ContactPairFlag bits (start, end, touch).
    virtual void onContactNotify(const ContactPair& pair, uint32_t events) = 0;
};

class UserRaycastReport
{
public:
    virtual ~UserRaycastReport() = default;
    // False stops the query.
    virtual bool onHit(const RaycastHit& hit) = 0;
};

class UserShapeReport
{
public:
    virtual ~UserShapeReport() = default;
    // Called with the shapes found, in batches; false stops the query.
    virtual bool onEvent(uint32_t count, Shape* const* shapes) = 0;
};

class Scene
{
public:
    virtual Sdk& getSdk() const = 0;

    virtual void setGravity(const Vec3& gravity) = 0;  // does not wake sleeping bodies
    virtual Vec3 getGravity() const = 0;

    // dt finite and at least 0; refused (kit error) while a step waits for
    // its fetchResults.
    virtual void simulate(float dt) = 0;
    // Delivers the reports of the pending step; false when none is pending.
    virtual bool fetchResults() = 0;
    // Calls act at once: nothing is buffered, so these two do nothing.
    virtual void flushStream() = 0;
    virtual void flushCaches() = 0;

    // Null for an invalid descriptor (kit error).
    virtual Actor* createActor(const ActorDesc& desc) = 0;
    // Refused while reports are being delivered.
    virtual void releaseActor(Actor& actor) = 0;
    // Actors in creation order.
    virtual uint32_t getNbActors() const = 0;
    virtual Actor* const* getActors() const = 0;
    virtual uint32_t getNbStaticShapes() const = 0;
    virtual uint32_t getNbDynamicShapes() const = 0;

    // The lowest free index; null for an invalid descriptor.
    virtual Material* createMaterial(const MaterialDesc& desc) = 0;
    virtual void releaseMaterial(Material& material) = 0;  // index 0 is refused
    // Index 0 always answers; a free index gives null.
    virtual Material* getMaterialFromIndex(uint16_t index) const = 0;
    virtual uint32_t getNbMaterials() const = 0;

    // Whether shapes of groups g1 and g2 (0..31) interact; all pairs do at
    // first. Symmetric.
    virtual void setGroupCollisionFlag(uint16_t g1, uint16_t g2, bool collide) = 0;
    virtual bool getGroupCollisionFlag(uint16_t g1, uint16_t g2) const = 0;
    // Contact reports wanted for actors of groups g1 and g2 (ContactPairFlag
    // bits); 0 for every pair at first. Symmetric.
    virtual void setActorGroupPairFlags(uint16_t g1, uint16_t g2, uint32_t flags) = 0;
    virtual uint32_t getActorGroupPairFlags(uint16_t g1, uint16_t g2) const = 0;
    // kIgnorePair or 0 for two shapes; forgotten when either is released.
    virtual void setShapePairFlags(Shape& a, Shape& b, uint32_t flags) = 0;
    virtual uint32_t getShapePairFlags(Shape& a, Shape& b) const = 0;

    // Null: no reports of that kind. The report objects stay the caller's.
    // While neither is set, nothing is tracked: pairs touching when one is
    // set report their start.
    virtual void setUserTriggerReport(UserTriggerReport* report) = 0;
    virtual UserTriggerReport* getUserTriggerReport() const = 0;
    virtual void setUserContactReport(UserContactReport* report) = 0;
    virtual UserContactReport* getUserContactReport() const = 0;

    // groups: bit g admits shapes of group g. The nearest hit (ties: the
    // earlier shape), or null.
    virtual Shape* raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groups,
                                       float maxDistance) const = 0;
    virtual bool raycastAnyShape(const Ray& ray, ShapesType type, uint32_t groups, float maxDistance) const = 0;
    // Every hit shape once (its nearest point), in shape creation order;
    // returns the number reported.
    virtual uint32_t raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groups,
                                      float maxDistance) const = 0;
    // Shapes whose world bounds touch the sphere's bounds; with accurate,
    // only those the sphere itself touches. The first maxShapes go to shapes
    // (may be null), every one to report (may be null). Returns the number
    // written to shapes, or without shapes the number reported.
    virtual uint32_t overlapSphereShapes(const Sphere& sphere, ShapesType type, uint32_t maxShapes, Shape** shapes,
                                         UserShapeReport* report, uint32_t groups, bool accurate) const = 0;
    // Shapes whose world bounds touch the box; as above.
    virtual uint32_t overlapAABBShapes(const Bounds3& bounds, ShapesType type, uint32_t maxShapes, Shape** shapes,
                                       UserShapeReport* report, uint32_t groups) const = 0;

    // Joints (Joint.h). Null for an invalid descriptor (kit error).
    virtual Joint* createJoint(const JointDesc& desc) = 0;
    virtual void releaseJoint(Joint& joint) = 0;
    virtual uint32_t getNbJoints() const = 0;
    // Broken joints are told to it; null: nobody. Stays the caller's.
    virtual void setUserNotify(UserNotify* notify) = 0;
    virtual UserNotify* getUserNotify() const = 0;

    // Cloths (Cloth.h), stepped after the bodies in each simulate. Null for
    // an invalid descriptor (kit error). Releasing does not release the
    // cloth mesh.
    virtual Cloth* createCloth(const ClothDesc& desc) = 0;
    virtual void releaseCloth(Cloth& cloth) = 0;
    // Cloths in creation order.
    virtual uint32_t getNbCloths() const = 0;
    virtual Cloth* const* getCloths() const = 0;

protected:
    virtual ~Scene() = default;
};
} // namespace PhysicsKit
