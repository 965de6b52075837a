// Scenes: the Bullet world, stepping, actors and the pair filter.
#include "Platform/PhysicsKit/Scene_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/Cloth_Local.h"
#include "Platform/PhysicsKit/Joint_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
// Shapes of an object that take part in pairs.
template<class Visit>
bool AnyShapeOf(const ObjectLink& link, Visit&& visit)
{
    // A link with a trigger stands for that one shape; any other link stands for the actor's solid
    // shapes together. An actor with no solid shapes answers false, so its object forms no pairs.
    if (link.trigger)
        return visit(*link.trigger);
    for (ShapeImpl* shape : link.actor->SolidShapes())
    {
        if (visit(*shape))
            return true;
    }
    return false;
}

// Broad phase: a pair of objects is kept when some shape of one may touch
// some shape of the other.
class PairFilter final : public btOverlapFilterCallback
{
public:
    explicit PairFilter(const SceneImpl& scene) : m_Scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const ObjectLink* a = LinkOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const ObjectLink* b = LinkOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        // Objects without a kit link never pair here. The same-actor test also keeps an actor's
        // own trigger objects from pairing with its body.
        if (!a || !b || a->actor == b->actor || a->actor->CollisionsOff() || b->actor->CollisionsOff())
            return false;
        if (!a->actor->isDynamic() && !b->actor->isDynamic())
            return false;
        // Stops at the first shape pair that may interact: 3 shapes against 4 cost at most 12
        // tests. One match admits the whole object pair, so ChildPairFilter must still sort out
        // the children.
        return AnyShapeOf(*a, [&](const ShapeImpl& sa) {
            return AnyShapeOf(*b, [&](const ShapeImpl& sb) { return m_Scene.ShapesInteract(sa, sb); });
        });
    }

private:
    const SceneImpl& m_Scene;
};

// Narrow phase, between children of compounds: the same test per shape pair.
bool ChildPairFilter(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const ShapeImpl* a = FromBullet(shape0);
    const ShapeImpl* b = FromBullet(shape1);
    // The hook serves the whole process, so shapes the kit does not know are let through rather
    // than blocked.
    if (!a || !b)
        return true;
    return a->Owner().OwnerScene().ShapesInteract(*a, *b);
}

// The kit shape behind one side of a new contact point.
ShapeImpl* ContactShape(const btCollisionObjectWrapper* wrapper)
{
    // Bullet may report a nested shape, such as one triangle of a mesh, that has no kit shape of
    // its own. Climbing the parents finds the innermost wrapper that has one; failing that, the
    // object's link is asked without a child index.
    for (const btCollisionObjectWrapper* w = wrapper; w; w = w->m_parent)
    {
        if (ShapeImpl* shape = FromBullet(w->getCollisionShape()))
            return shape;
    }
    const ObjectLink* link = LinkOf(wrapper->getCollisionObject());
    return link ? link->ShapeAt(-1) : nullptr;
}

// Each new contact point: which kit shapes touch (child indices become the
// shapes' slots) and their materials' friction and bounce.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                  const btCollisionObjectWrapper* wrapper1, int, int)
{
    ShapeImpl* a = ContactShape(wrapper0);
    ShapeImpl* b = ContactShape(wrapper1);
    // Nothing has been written yet, so a point without a kit shape on both sides keeps Bullet's
    // own indices, friction and bounce.
    if (!a || !b)
        return false;
    point.m_index0 = a->Slot();
    point.m_index1 = b->Slot();
    // Material indices mean something only within a scene. Touching shapes share one, so either
    // owner will do.
    const SceneImpl& scene = a->Owner().OwnerScene();
    float friction, restitution;
    CombineMaterials(scene.MaterialOf(a->MaterialIndex()), scene.MaterialOf(b->MaterialIndex()), friction, restitution);
    point.m_combinedFriction = friction;
    point.m_combinedRestitution = restitution;
    return true;
}

void PreTickCallback(btDynamicsWorld* world, btScalar dt)
{
    // The user info is the scene pointer given to setInternalTickCallback in the constructor.
    static_cast<SceneImpl*>(world->getWorldUserInfo())->PreTickFromWorld(dt);
}

void PostTickCallback(btDynamicsWorld* world, btScalar)
{
    static_cast<SceneImpl*>(world->getWorldUserInfo())->PostTickFromWorld();
}
} // namespace

namespace
{
// Bullet's pools of contact manifolds and pair algorithms start at 4096 of
// each, every one written at construction (about 4 ms of a player's start for
// a scene that holds a few dozen pairs); past its pool Bullet allocates from
// the heap, so a smaller start changes nothing but where the rest live.
btDefaultCollisionConstructionInfo CollisionPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}
} // namespace

// The world takes pointers to the dispatcher, broad phase, solver and configuration. Members are
// built in the order of declaration, so these must stay declared ahead of m_World, which also
// makes them outlive it.
SceneImpl::SceneImpl(SdkImpl& sdk, const SceneDesc& desc)
    : m_Sdk(sdk), m_Configuration(CollisionPools()), m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
{
    // Process-wide Bullet hooks; they only act on objects of kit scenes.
    gContactAddedCallback = &ContactAdded;
    // Each scene writes the same function pointers, so a further scene changes nothing for the
    // earlier ones. The functions find their scene through the shape's owner.
    gCompoundChildShapePairCallback = &ChildPairFilter;
    gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
    m_Filter = std::make_unique<PairFilter>(*this);
    // The cache keeps only the raw pointer; m_Filter owns the callback.
    m_Broadphase.getOverlappingPairCache()->setOverlapFilterCallback(m_Filter.get());
    // The last argument chooses the slot: true runs before the tick, false after it. Both calls
    // store this as the world's user info.
    m_World.setInternalTickCallback(&PreTickCallback, this, true);
    m_World.setInternalTickCallback(&PostTickCallback, this, false);
    m_World.setGravity(ToBt(desc.gravity));
    // Row g holds one bit for each of the 32 groups; all bits set means that every group meets
    // every other.
    std::fill(std::begin(m_GroupCollides), std::end(m_GroupCollides), 0xFFFFFFFFu);
    // Index 0 must be the default material, so it is pushed before a caller can create others.
    m_Materials.push_back(std::make_unique<MaterialImpl>(*this, 0, MaterialDesc{}));
    ApplyParameters();
}

SceneImpl::~SceneImpl()
{
    // Cloths, report states and joints go while the actors still exist, because states hold raw
    // pointers to actors and shapes and joints are tied to actors.
    ReleaseAllCloths();
    m_Contacts.clear();
    m_Triggers.clear();
    m_Breaks.clear();
    m_Joints.clear();
    // Reverse order keeps Bullet's object arrays short to search.
    while (!m_Actors.empty())
    {
        // The world keeps raw pointers to its objects, so an actor leaves it before it is
        // destroyed.
        m_Actors.back()->DetachFromWorld();
        m_Actors.pop_back();
    }
}

Sdk& SceneImpl::getSdk() const { return m_Sdk; }
ErrorOutput* SceneImpl::Output() const { return m_Sdk.getErrorOutput(); }

void SceneImpl::ApplyParameters()
{
    btContactSolverInfo& info = m_World.getSolverInfo();
    // Bullet lets contacts sink by the slop before it corrects; a little
    // below the skin, so that resting shapes stay within it.
    info.m_linearSlop = 0.8f * std::max(m_Sdk.getParameter(kSkinWidth), 0.0f);
    // The parameter is a negative speed while Bullet wants a positive one: -2 becomes 2, and a
    // mistaken +1 becomes -1 and is clamped to 0.
    info.m_restitutionVelocityThreshold = std::max(-m_Sdk.getParameter(kBounceThreshold), 0.0f);
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
        actor->ApplySleepThresholds();
}

void SceneImpl::setGravity(const Vec3& gravity)
{
    if (!IsFinite(gravity))
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "Scene::setGravity: not finite");
        return;
    }
    // Bullet passes new world gravity only to bodies that are awake, and each body stores its own
    // value, so the loop below goes through the actors as well.
    m_World.setGravity(ToBt(gravity));
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
        actor->ApplyGravity();
}

Vec3 SceneImpl::getGravity() const { return FromBt(m_World.getGravity()); }

void SceneImpl::simulate(float dt)
{
    if (!IsFinite(dt) || dt < 0)
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "Scene::simulate: dt must be finite and at least 0");
        return;
    }
    // fetchResults clears m_StepPending before it delivers, so the second flag is needed to refuse
    // a step during report delivery.
    if (m_StepPending || m_Delivering)
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidOperation, "Scene::simulate: the last step was not fetched");
        return;
    }
    // A zero step is pending too and needs its fetchResults before the next simulate.
    m_StepPending = true;
    m_StepTime = dt;
    if (dt == 0)
    {
        // Collision detection only: overlaps made since the last step are
        // found, nothing moves, forces wait for a real step.
        for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
            actor->SyncTriggers();
        // Runs no tick callbacks, so joints, wheels and break checks are left out; the return
        // below skips the cloths as well.
        m_World.performDiscreteCollisionDetection();
        return;
    }
    // Bullet has a single iteration count for the whole world, so the most demanding simulated
    // body sets it: bodies asking for 4 and 8 are both solved with 8. It never falls below 1.
    uint32_t iterations = 1;
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
    {
        actor->BeginStep(dt);
        if (actor->IsSimulatedBody())
            iterations = std::max(iterations, actor->getSolverIterationCount());
    }
    m_World.getSolverInfo().m_numIterations = int(iterations);
    // One step of exactly dt: no fixed-step accumulator, no substeps. A
    // scene of cloths alone (cloth scenes on workers) leaves Bullet alone.
    if (!m_Actors.empty())
        m_World.stepSimulation(dt, 0, dt);
    // Comes after the bodies' step so that cloths meet bodies where this step has put them.
    StepCloths(dt);
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
    {
        // The step moves only actors with a body, so only their triggers have to follow.
        if (actor->isDynamic())
            actor->SyncTriggers();
    }
}

// Runs inside stepSimulation, before Bullet predicts motion and solves contacts. Actors come
// first, then joints, then wheels, each in creation order; a changed order could change the
// results.
void SceneImpl::PreTickFromWorld(float dt)
{
    const float maxAngularSpeed = m_Sdk.getParameter(kMaxAngularVelocity);
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
        actor->PreTick(dt, maxAngularSpeed);
    for (const std::unique_ptr<JointImpl>& joint : m_Joints)
        joint->PreTick(dt);
    if (m_Wheels.empty())
        return;
    // Each phase finishes for all wheels before the next begins, so no grip is solved while
    // another wheel is still unprepared.
    for (WheelShapeImpl* wheel : m_Wheels)
        wheel->BeginTick(dt);
    // The wheels are solved in turn, round after round, so that a later round can answer what
    // other wheels changed. Four wheels make 32 SolveGrip calls a tick.
    constexpr int kGripRounds = 8;
    for (int round = 0; round < kGripRounds; ++round)
        for (WheelShapeImpl* wheel : m_Wheels)
            wheel->SolveGrip();
    for (WheelShapeImpl* wheel : m_Wheels)
        wheel->EndTick();
}

void SceneImpl::PostTickFromWorld()
{
    // Read and applied again after the solver, which may have added spin since PreTickFromWorld
    // used the same limit.
    const float maxAngularSpeed = m_Sdk.getParameter(kMaxAngularVelocity);
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
        actor->ClampSpin(maxAngularSpeed);
    for (const std::unique_ptr<JointImpl>& joint : m_Joints)
    {
        float force = 0;
        // A break is only queued here, because Bullet is still inside its step and a handler might
        // release joints. DeliverBreaks sends the queue from fetchResults.
        if (joint->CheckBreak(force))
            m_Breaks.emplace_back(joint.get(), force);
    }
}

bool SceneImpl::fetchResults()
{
    if (!m_StepPending)
        return false;
    // Cleared before any handler runs, so a nested fetchResults returns false instead of
    // delivering the same step again.
    m_StepPending = false;
    DeliverBreaks();
    ComputeAndDeliverReports();
    return true;
}

Actor* SceneImpl::createActor(const ActorDesc& desc)
{
    if (!desc.isValid())
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "createActor: invalid descriptor");
        return nullptr;
    }
    auto actor = std::make_unique<ActorImpl>(*this, desc, NextSerial());
    // Mass is known only once the actor is built, which may already have put objects into the
    // world; hence the detach before it is dropped. The negated test also refuses a NaN mass.
    if (actor->isDynamic() && !(actor->getMass() > 0))
    {
        actor->DetachFromWorld();
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "createActor: a body needs a mass or shapes with mass");
        return nullptr;
    }
    m_Actors.push_back(std::move(actor));
    // Kept parallel to m_Actors because getActors() returns a plain array of Actor pointers.
    // Adding an actor may move that array, so callers should not hold on to it.
    m_ActorFaces.push_back(m_Actors.back().get());
    return m_ActorFaces.back();
}

void SceneImpl::releaseActor(Actor& actor)
{
    if (m_Delivering)
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidOperation, "releaseActor: reports are being delivered");
        return;
    }
    ActorImpl& impl = ToImpl(actor);
    // Looks for the address among the owned actors, so an actor of another scene is refused before
    // anything is changed.
    const auto found = std::find_if(m_Actors.begin(), m_Actors.end(),
                                    [&](const std::unique_ptr<ActorImpl>& a) { return a.get() == &impl; });
    if (found == m_Actors.end())
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "releaseActor: not an actor of this scene");
        return;
    }
    // Needs the shapes alive, since their serials find the entries to drop.
    ForgetActor(impl);
    for (const std::unique_ptr<JointImpl>& joint : m_Joints)
    {
        // The joint is detached but stays in m_Joints; the caller still releases it with
        // releaseJoint.
        if (joint->Uses(impl))
            joint->Detach();
    }
    impl.DetachFromWorld();
    // Must come before the erase below, which destroys the actor. The iterator found stays valid
    // because m_Actors has not been touched in between.
    m_ActorFaces.erase(std::find(m_ActorFaces.begin(), m_ActorFaces.end(), &actor));
    m_Actors.erase(found);
}

uint32_t SceneImpl::getNbStaticShapes() const
{
    uint32_t count = 0;
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
        count += actor->isDynamic() ? 0 : actor->getNbShapes();
    return count;
}

uint32_t SceneImpl::getNbDynamicShapes() const
{
    uint32_t count = 0;
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
        count += actor->isDynamic() ? actor->getNbShapes() : 0;
    return count;
}

// Bullet's default group and mask apply no filtering here, as the pair cache asks PairFilter
// instead.
void SceneImpl::AddObject(btCollisionObject& object) { m_World.addCollisionObject(&object); }

void SceneImpl::RemoveObject(btCollisionObject& object) { m_World.removeCollisionObject(&object); }

// An object without a broad phase handle is not in the world and needs nothing: it is filtered
// when it is added.
void SceneImpl::RefilterObject(btCollisionObject& object)
{
    // A new proxy drops the object's pairs and asks the filter again.
    if (object.getBroadphaseHandle())
        m_World.refreshBroadphaseProxy(&object);
}

// Both the broad and the narrow phase rely on this answer. The broad phase keeps its pairs, so
// whoever changes an input must refilter the affected actors afterwards.
bool SceneImpl::ShapesInteract(const ShapeImpl& a, const ShapeImpl& b) const
{
    if (&a.Owner() == &b.Owner() || a.Owner().CollisionsOff() || b.Owner().CollisionsOff())
        return false;
    // For groups 3 and 5 this reads bit 5 of row 3. Only a's row is read, which works because the
    // setter keeps the table symmetric.
    if (!((m_GroupCollides[a.Group()] >> b.Group()) & 1))
        return false;
    if (!m_ShapePairFlags.empty())
    {
        // Sorted so that either order finds the same entry: serials 9 and 4 give (4, 9). The type
        // is spelled out because std::minmax returns references, which auto could keep beyond the
        // life of their temporaries.
        const SerialPair key = std::minmax(a.Serial(), b.Serial());
        const auto found = m_ShapePairFlags.find(key);
        if (found != m_ShapePairFlags.end() && (found->second & kIgnorePair))
            return false;
    }
    return true;
}

void SceneImpl::RefilterGroups(uint16_t g1, uint16_t g2)
{
    for (const std::unique_ptr<ActorImpl>& actor : m_Actors)
    {
        for (const std::unique_ptr<ShapeImpl>& shape : actor->AllShapes())
        {
            if (shape->Group() == g1 || shape->Group() == g2)
            {
                // Refilters the whole actor, so one matching shape is enough.
                actor->RefilterPairs();
                break;
            }
        }
    }
}

void SceneImpl::setGroupCollisionFlag(uint16_t g1, uint16_t g2, bool collide)
{
    if (g1 >= 32 || g2 >= 32)
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "setGroupCollisionFlag: group above 31");
        return;
    }
    // Refiltering rebuilds broad phase proxies, so a call that changes nothing stops here.
    if (getGroupCollisionFlag(g1, g2) == collide)
        return;
    if (collide)
    {
        // Writes both rows to keep the table symmetric; for equal groups the two lines set the
        // same bit.
        m_GroupCollides[g1] |= 1u << g2;
        m_GroupCollides[g2] |= 1u << g1;
    }
    else
    {
        m_GroupCollides[g1] &= ~(1u << g2);
        m_GroupCollides[g2] &= ~(1u << g1);
    }
    // Has to follow the table change, because the new proxies ask the filter straight away.
    RefilterGroups(g1, g2);
}

bool SceneImpl::getGroupCollisionFlag(uint16_t g1, uint16_t g2) const
{
    return g1 < 32 && g2 < 32 && ((m_GroupCollides[g1] >> g2) & 1) != 0;
}

void SceneImpl::setActorGroupPairFlags(uint16_t g1, uint16_t g2, uint32_t flags)
{
    // These flags choose reports, not collisions, so no pairs are refiltered.
    m_ActorGroupPairFlags[std::minmax(g1, g2)] = flags;
}

uint32_t SceneImpl::getActorGroupPairFlags(uint16_t g1, uint16_t g2) const
{
    const auto found = m_ActorGroupPairFlags.find(std::minmax(g1, g2));
    return found == m_ActorGroupPairFlags.end() ? 0 : found->second;
}

void SceneImpl::setShapePairFlags(Shape& a, Shape& b, uint32_t flags)
{
    ShapeImpl& sa = ToImpl(a);
    ShapeImpl& sb = ToImpl(b);
    const SerialPair key = std::minmax(sa.Serial(), sb.Serial());
    // Zero removes the entry, which reads back as 0 anyway and lets ShapesInteract skip the lookup
    // once the table is empty.
    if (flags)
        m_ShapePairFlags[key] = flags;
    else
        m_ShapePairFlags.erase(key);
    // One side is enough: renewing its proxies drops and retests its pairs, including those with
    // the other shape's actor.
    sa.Owner().RefilterPairs();
}

uint32_t SceneImpl::getShapePairFlags(Shape& a, Shape& b) const
{
    const auto found = m_ShapePairFlags.find(std::minmax(ToImpl(a).Serial(), ToImpl(b).Serial()));
    return found == m_ShapePairFlags.end() ? 0 : found->second;
}

// Clears the scene's tables of a shape that is going away and must still be alive, since its
// serial is the search key. Trigger states hold raw shape pointers that would otherwise dangle.
void SceneImpl::ForgetShape(const ShapeImpl& shape)
{
    ForgetShapeInCloths(shape);
    for (WheelShapeImpl* wheel : m_Wheels)
        wheel->Forget(shape);
    const uint64_t serial = shape.Serial();
    for (auto it = m_ShapePairFlags.begin(); it != m_ShapePairFlags.end();)
        it = (it->first.first == serial || it->first.second == serial) ? m_ShapePairFlags.erase(it) : std::next(it);
    for (auto it = m_Triggers.begin(); it != m_Triggers.end();)
        it = (it->first.first == serial || it->first.second == serial) ? m_Triggers.erase(it) : std::next(it);
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        // A pair that touched through this shape ends without a report.
        std::vector<SerialPair>& pairs = it->second.shapePairs;
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [&](const SerialPair& p) { return p.first == serial || p.second == serial; }),
                    pairs.end());
        // An actor pair touching through (4, 9) and (5, 9) survives the loss of shape 5, but
        // losing shape 9 empties the list and drops the state.
        it = pairs.empty() ? m_Contacts.erase(it) : std::next(it);
    }
}

void SceneImpl::RemoveWheel(const WheelShapeImpl& wheel)
{
    // std::remove keeps the remaining wheels in creation order, the order in which they are
    // ticked.
    m_Wheels.erase(std::remove(m_Wheels.begin(), m_Wheels.end(), &wheel), m_Wheels.end());
}

void SceneImpl::ForgetActor(const ActorImpl& actor)
{
    for (const std::unique_ptr<ShapeImpl>& shape : actor.AllShapes())
        ForgetShape(*shape);
    // The shape pass searches by serial; this one drops any state that still names the actor by
    // pointer.
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        const bool involved = it->second.actors[0] == &actor || it->second.actors[1] == &actor;
        it = involved ? m_Contacts.erase(it) : std::next(it);
    }
}
} // namespace PhysicsKit

namespace PhysicsKit
{
Joint* SceneImpl::createJoint(const JointDesc& desc)
{
    // One side may be null, but not both, and each given actor must belong to this scene. At least
    // one must be dynamic: a body with null passes, two static actors do not.
    bool actorsOk = desc.actor[0] || desc.actor[1];
    bool anyBody = false;
    for (Actor* actor : desc.actor)
    {
        if (!actor)
            continue;
        const auto found = std::find(m_ActorFaces.begin(), m_ActorFaces.end(), actor);
        actorsOk = actorsOk && found != m_ActorFaces.end();
        anyBody = anyBody || actor->isDynamic();
    }
    if (!desc.isValid() || !actorsOk || !anyBody)
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "createJoint: invalid descriptor");
        return nullptr;
    }
    m_Joints.push_back(std::make_unique<JointImpl>(*this, desc));
    return m_Joints.back().get();
}

void SceneImpl::releaseJoint(Joint& joint)
{
    const auto found = std::find_if(m_Joints.begin(), m_Joints.end(),
                                    [&](const std::unique_ptr<JointImpl>& j) { return j.get() == &joint; });
    if (found == m_Joints.end())
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "releaseJoint: not a joint of this scene");
        return;
    }
    // The joint may have broken in a step not yet fetched; a queued entry would leave
    // DeliverBreaks with a pointer to a destroyed joint.
    std::erase_if(m_Breaks, [&](const std::pair<JointImpl*, float>& b) { return b.first == &joint; });
    m_Joints.erase(found);
}

void SceneImpl::ActorFrameChanged(const ActorImpl& actor)
{
    for (const std::unique_ptr<JointImpl>& joint : m_Joints)
    {
        if (joint->Uses(actor))
            joint->RefreshFrames();
    }
}

void SceneImpl::DeliverBreaks()
{
    // A handler may release joints: take the list first.
    std::vector<std::pair<JointImpl*, float>> breaks;
    // From here on releaseJoint can only clean the emptied m_Breaks, so the local list needs its
    // own check after each handler.
    breaks.swap(m_Breaks);
    // m_Notify is tested in each round because a handler may clear it. Breaks not delivered by
    // then are dropped, not kept for later.
    for (size_t i = 0; i < breaks.size() && m_Notify; ++i)
    {
        if (!breaks[i].first)
            continue;
        m_Notify->onJointBreak(breaks[i].second, *breaks[i].first);
        // Joints the handler released report nothing more.
        for (size_t j = i + 1; j < breaks.size(); ++j)
        {
            // Compares addresses without touching the joint, which may be gone. If the handler for
            // the first break releases the second joint, that entry becomes null and is skipped.
            const bool alive = std::any_of(m_Joints.begin(), m_Joints.end(),
                                           [&](const std::unique_ptr<JointImpl>& k) { return k.get() == breaks[j].first; });
            if (!alive)
                breaks[j].first = nullptr;
        }
    }
}
} // namespace PhysicsKit
