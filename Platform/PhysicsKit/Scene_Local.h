#pragma once
// The scene as the kit holds it: a Bullet discrete dynamics world with the
// kit's pair filter, materials, filter tables, report state and queries.
// Kit-internal.

#include "Platform/PhysicsKit/Material.h"
#include "Platform/PhysicsKit/Scene.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <map>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

namespace PhysicsKit
{
class ActorImpl;
class ClothImpl;
class JointImpl;
class SceneImpl;
class SdkImpl;
class ShapeImpl;
class WheelShapeImpl;
struct RaycastHit;

class MaterialImpl final : public Material
{
public:
    MaterialImpl(SceneImpl& scene, uint16_t index, const MaterialDesc& desc);
    uint16_t getMaterialIndex() const override { return m_Index; }
    void loadFromDesc(const MaterialDesc& desc) override;
    void saveToDesc(MaterialDesc& desc) const override { desc = m_Desc; }
    void setDirOfAnisotropy(const Vec3& direction) override { m_Desc.dirOfAnisotropy = direction; }
    Vec3 getDirOfAnisotropy() const override { return m_Desc.dirOfAnisotropy; }
    void setFlags(uint32_t flags) override { m_Desc.flags = flags; }
    uint32_t getFlags() const override { return m_Desc.flags; }
    PhysicsKit::Scene& getScene() const override;

    const MaterialDesc& Desc() const { return m_Desc; }

private:
    SceneImpl& m_Scene;
    uint16_t m_Index;
    MaterialDesc m_Desc;
};

// The friction and bounce of a contact between two materials.
void CombineMaterials(const MaterialDesc& a, const MaterialDesc& b, float& friction, float& restitution);

using SerialPair = std::pair<uint64_t, uint64_t>;
struct SerialPairHash
{
    size_t operator()(const SerialPair& pair) const
    {
        return std::hash<uint64_t>()(pair.first * 0x9E3779B97F4A7C15ull ^ pair.second);
    }
};
struct ReportScratch;
struct ReportScratchDeleter
{
    void operator()(ReportScratch* scratch) const;
};

class SceneImpl final : public Scene
{
public:
    SceneImpl(SdkImpl& sdk, const SceneDesc& desc);
    ~SceneImpl() override;

    // --- Scene.
    Sdk& getSdk() const override;
    void setGravity(const Vec3& gravity) override;
    Vec3 getGravity() const override;
    void simulate(float dt) override;
    bool fetchResults() override;
    void flushStream() override {}
    void flushCaches() override {}
    Actor* createActor(const ActorDesc& desc) override;
    void releaseActor(Actor& actor) override;
    uint32_t getNbActors() const override { return uint32_t(m_ActorFaces.size()); }
    Actor* const* getActors() const override { return m_ActorFaces.data(); }
    uint32_t getNbStaticShapes() const override;
    uint32_t getNbDynamicShapes() const override;
    Material* createMaterial(const MaterialDesc& desc) override;
    void releaseMaterial(Material& material) override;
    Material* getMaterialFromIndex(uint16_t index) const override;
    uint32_t getNbMaterials() const override;
    void setGroupCollisionFlag(uint16_t g1, uint16_t g2, bool collide) override;
    bool getGroupCollisionFlag(uint16_t g1, uint16_t g2) const override;
    void setActorGroupPairFlags(uint16_t g1, uint16_t g2, uint32_t flags) override;
    uint32_t getActorGroupPairFlags(uint16_t g1, uint16_t g2) const override;
    void setShapePairFlags(Shape& a, Shape& b, uint32_t flags) override;
    uint32_t getShapePairFlags(Shape& a, Shape& b) const override;
    void setUserTriggerReport(UserTriggerReport* report) override { m_TriggerReport = report; }
    UserTriggerReport* getUserTriggerReport() const override { return m_TriggerReport; }
    void setUserContactReport(UserContactReport* report) override { m_ContactReport = report; }
    UserContactReport* getUserContactReport() const override { return m_ContactReport; }
    Shape* raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groups,
                               float maxDistance) const override;
    bool raycastAnyShape(const Ray& ray, ShapesType type, uint32_t groups, float maxDistance) const override;
    uint32_t raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groups,
                              float maxDistance) const override;
    uint32_t overlapSphereShapes(const Sphere& sphere, ShapesType type, uint32_t maxShapes, Shape** shapes,
                                 UserShapeReport* report, uint32_t groups, bool accurate) const override;
    uint32_t overlapAABBShapes(const Bounds3& bounds, ShapesType type, uint32_t maxShapes, Shape** shapes,
                               UserShapeReport* report, uint32_t groups) const override;
    Joint* createJoint(const JointDesc& desc) override;
    void releaseJoint(Joint& joint) override;
    uint32_t getNbJoints() const override { return uint32_t(m_Joints.size()); }
    void setUserNotify(UserNotify* notify) override { m_Notify = notify; }
    UserNotify* getUserNotify() const override { return m_Notify; }
    Cloth* createCloth(const ClothDesc& desc) override;
    void releaseCloth(Cloth& cloth) override;
    uint32_t getNbCloths() const override { return uint32_t(m_ClothFaces.size()); }
    Cloth* const* getCloths() const override { return m_ClothFaces.data(); }

    // --- Kit side.
    SdkImpl& OwnerSdk() const { return m_Sdk; }
    ErrorOutput* Output() const;
    btDiscreteDynamicsWorld& World() { return m_World; }
    uint64_t NextSerial() { return ++m_LastSerial; }
    // Whether two shapes of different actors may touch (group table,
    // ignored pairs, collisions off).
    bool ShapesInteract(const ShapeImpl& a, const ShapeImpl& b) const;
    const MaterialDesc& MaterialOf(uint16_t index) const;
    // Adds, or takes back, an object under the kit's filter.
    void AddObject(btCollisionObject& object);
    void RemoveObject(btCollisionObject& object);
    // Re-filters the pairs of an object already in the world.
    void RefilterObject(btCollisionObject& object);
    // A shape or actor is going: it reports nothing more.
    void ForgetShape(const ShapeImpl& shape);
    void ForgetActor(const ActorImpl& actor);
    bool IsDelivering() const { return m_Delivering; }
    // Bullet's tick callbacks.
    void PreTickFromWorld(float dt);
    void PostTickFromWorld();
    // SDK parameters changed.
    void ApplyParameters();
    // The cloths' step (Cloth.cpp); a going shape leaves their attachments.
    void StepCloths(float dt);
    void ForgetShapeInCloths(const ShapeImpl& shape);
    void ReleaseAllCloths();
    // An actor's mass frame moved: its joints follow.
    void ActorFrameChanged(const ActorImpl& actor);
    // Wheels, in creation order, ticked inside each step.
    void AddWheel(WheelShapeImpl& wheel) { m_Wheels.push_back(&wheel); }
    void RemoveWheel(const WheelShapeImpl& wheel);
    // The nearest shape of another actor that the wheel's group collides
    // with and that is neither a trigger nor closed to ray casts.
    bool CastWheelRay(const ShapeImpl& wheel, const Ray& ray, float length, RaycastHit& hit) const;

private:
    // A touching actor pair as last reported.
    struct ContactState
    {
        ActorImpl* actors[2] = {};
        SerialPair orderKey;                // its first shape pair's serials
        std::vector<SerialPair> shapePairs; // shape pairs that touched
        uint64_t step = 0;                  // the last step it touched in
    };
    struct TriggerState
    {
        ShapeImpl* trigger = nullptr;
        ShapeImpl* other = nullptr;
        uint64_t step = 0;
    };
    void ComputeAndDeliverReports();
    void CollectCandidates(const btVector3& from, const btVector3& to, std::vector<ShapeImpl*>& shapes) const;
    void CollectInBounds(const btVector3& min, const btVector3& max, ShapesType type, uint32_t groups,
                         std::vector<ShapeImpl*>& shapes) const;
    bool Admits(const ShapeImpl& shape, ShapesType type, uint32_t groups) const;
    float ClampRayLength(const Ray& ray, float maxDistance) const;
    template<class Visit>
    void ForEachRayHit(const Ray& ray, ShapesType type, uint32_t groups, float maxDistance, Visit&& visit) const;
    void RefilterGroups(uint16_t g1, uint16_t g2);

    SdkImpl& m_Sdk;
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::unique_ptr<btOverlapFilterCallback> m_Filter;

    std::vector<std::unique_ptr<ActorImpl>> m_Actors;
    std::vector<Actor*> m_ActorFaces;
    uint64_t m_LastSerial = 0;
    std::vector<std::unique_ptr<MaterialImpl>> m_Materials;  // by index; null: free
    uint32_t m_GroupCollides[32];
    std::map<std::pair<uint16_t, uint16_t>, uint32_t> m_ActorGroupPairFlags;
    std::map<SerialPair, uint32_t> m_ShapePairFlags;
    UserTriggerReport* m_TriggerReport = nullptr;
    UserContactReport* m_ContactReport = nullptr;

    bool m_StepPending = false;
    bool m_Delivering = false;
    float m_StepTime = 0;
    std::unordered_map<SerialPair, ContactState, SerialPairHash> m_Contacts;  // by actor serials, lower first
    std::unordered_map<SerialPair, TriggerState, SerialPairHash> m_Triggers;  // by (trigger, other shape) serials
    uint64_t m_ReportStep = 0;
    std::unique_ptr<ReportScratch, ReportScratchDeleter> m_Scratch;  // reused from step to step

    // Joints in creation order; breaks of the pending step, in order.
    std::vector<std::unique_ptr<JointImpl>> m_Joints;
    std::vector<std::pair<JointImpl*, float>> m_Breaks;
    UserNotify* m_Notify = nullptr;
    void DeliverBreaks();

    std::vector<std::unique_ptr<ClothImpl>> m_Cloths;  // creation order
    std::vector<Cloth*> m_ClothFaces;
    std::vector<WheelShapeImpl*> m_Wheels;
};

inline SceneImpl& ToImpl(Scene& scene) { return static_cast<SceneImpl&>(scene); }
inline const SceneImpl& ToImpl(const Scene& scene) { return static_cast<const SceneImpl&>(scene); }
} // namespace PhysicsKit
