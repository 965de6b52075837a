// Actors: construction, shapes, the Bullet objects that carry them, poses.
#include "Platform/PhysicsKit/Actor_Local.h"

#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
// Tells whether a shape can be given to a body directly, without a compound to hold its offset.
// The origin is compared by squared length, so 1e-12 stands for a distance of 1e-6, in line with
// the tolerance on the matrix elements.
bool NearIdentity(const btTransform& t)
{
    const btMatrix3x3& basis = t.getBasis();
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            if (std::fabs(basis[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-6f)
                return false;
        }
    }
    return t.getOrigin().length2() < 1e-12f;
}
} // namespace

bool BodyDesc::isValid() const
{
    // Zero mass and zero inertia are both accepted: they ask the actor's constructor to work the
    // values out from the shapes.
    return IsValidPose(massLocalPose) && IsFinite(massSpaceInertia) && massSpaceInertia.x >= 0 &&
           massSpaceInertia.y >= 0 && massSpaceInertia.z >= 0 && IsFinite(mass) && mass >= 0 &&
           IsFinite(linearVelocity) && IsFinite(angularVelocity) && IsFinite(wakeUpCounter) && wakeUpCounter >= 0 &&
           IsFinite(linearDamping) && linearDamping >= 0 && IsFinite(angularDamping) && angularDamping >= 0 &&
           solverIterationCount >= 1 && solverIterationCount <= 255;
}

bool ActorDesc::isValid() const
{
    // A null body is valid and makes the actor static. An empty shape list is valid too.
    if (!IsValidPose(globalPose) || !IsFinite(density) || density < 0 || (body && !body->isValid()))
        return false;
    for (const ShapeDesc* shape : shapes)
    {
        // A wheel needs a body to push.
        if (!shape || !shape->isValid() || (!body && shape->getType() == ShapeType::kWheel))
            return false;
    }
    return true;
}

ActorImpl::ActorImpl(SceneImpl& scene, const ActorDesc& desc, uint64_t serial)
    : m_Scene(scene), m_Serial(serial), m_Group(desc.group), m_ActorFlags(desc.flags)
{
    // The descriptor is taken as already checked: its shape pointers are dereferenced without a
    // test. The shapes are made before the Bullet object, because RebuildObjects and the mass
    // computation work from them.
    userData = desc.userData;
    m_Link.actor = this;
    for (const ShapeDesc* shapeDesc : desc.shapes)
    {
        m_Shapes.push_back(MakeShape(*this, *shapeDesc, scene.NextSerial()));
        // m_Faces mirrors m_Shapes entry by entry, so shapes have to be added to and removed from
        // both together.
        m_Faces.push_back(&m_Shapes.back()->Face());
    }
    if (!desc.body)
    {
        m_StaticPose = ToBt(desc.globalPose);
        m_StaticObject = std::make_unique<btCollisionObject>();
        // The link leads from a Bullet object back to its actor. It is a member, so its address
        // holds as long as the actor does.
        m_StaticObject->setUserPointer(&m_Link);
        m_StaticObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                          btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // This puts the object into the world only if there is a solid shape. A static actor made
        // of triggers alone keeps its main object out.
        RebuildObjects();
        return;
    }
    const BodyDesc& body = *desc.body;
    m_ComLocal = ToBt(body.massLocalPose);
    m_Mass = body.mass;
    m_Inertia = ToBt(body.massSpaceInertia);
    m_LinearDamping = body.linearDamping;
    m_AngularDamping = body.angularDamping;
    m_BodyFlags = body.flags;
    m_SolverIterations = body.solverIterationCount;

    // The body starts with no mass and no shape; ApplyMassToBody and RebuildObjects supply them
    // below.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    m_Body = std::make_unique<btRigidBody>(info);
    m_Body->setUserPointer(&m_Link);
    m_Body->setDamping(0, 0); // the kit damps (PreTick)
    // The pose first: mass from shapes keeps the actor where it is.
    m_Body->setWorldTransform(ToBt(desc.globalPose) * m_ComLocal);
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    // One positive component is enough to count as given. A mass of 10 with zero inertia still
    // goes through updateMassFromShapes, which receives that mass along with the density.
    const bool inertiaGiven = m_Inertia.x() > 0 || m_Inertia.y() > 0 || m_Inertia.z() > 0;
    if (m_Mass <= 0 || !inertiaGiven)
        updateMassFromShapes(desc.density, m_Mass);
    ApplyMassToBody();
    ApplyFactors();
    ApplySleepThresholds();
    RebuildObjects();
    // Follows RebuildObjects because adding a body to a Bullet dynamics world can set the world's
    // gravity on it.
    ApplyGravity();
    if (!IsKinematic())
    {
        m_Body->setLinearVelocity(ToBt(body.linearVelocity));
        m_Body->setAngularVelocity(ToBt(body.angularVelocity));
    }
    // Comes last, so that the sleep state is applied to a body that already has its mass, shape
    // and velocities.
    if (body.sleeping)
        putToSleep();
    else
        wakeUp(body.wakeUpCounter);
}

ActorImpl::~ActorImpl()
{
    // The world keeps raw pointers to the objects and their shapes, so they must leave it before
    // the shapes are destroyed.
    DetachFromWorld();
    m_Shapes.clear();
}

void ActorImpl::DetachFromWorld()
{
    for (const std::unique_ptr<ShapeImpl>& shape : m_Shapes)
        shape->DropTriggerObject();
    // The flag makes a second call harmless and covers static actors that were never added.
    if (m_InWorld)
    {
        if (m_Body)
            m_Scene.World().removeRigidBody(m_Body.get());
        else
            m_Scene.RemoveObject(*m_StaticObject);
        m_InWorld = false;
    }
}

Scene& ActorImpl::getScene() const { return m_Scene; }

btCollisionObject* ActorImpl::Object() const
{
    if (m_Body)
        return m_Body.get();
    // A static actor's object is reported only while it is in the world, so callers must expect
    // null. A body is returned either way.
    return m_InWorld ? m_StaticObject.get() : nullptr;
}

ShapeImpl* ActorImpl::SolidAt(int slot) const
{
    if (m_Solid.empty())
        return nullptr;
    // Points on a lone direct shape carry no child index.
    if (slot < 0 || size_t(slot) >= m_Solid.size())
        return m_Solid.size() == 1 ? m_Solid[0] : nullptr;
    return m_Solid[size_t(slot)];
}

btTransform ActorImpl::PoseBt() const
{
    // Takes the mass frame off again: the body's transform is pose * m_ComLocal, so multiplying by
    // the inverse gives back the pose.
    if (m_Body)
        return m_Body->getWorldTransform() * m_ComLocal.inverse();
    return m_StaticPose;
}

btTransform ActorImpl::ChildTransform(const ShapeImpl& shape) const
{
    // A body's children are placed relative to its centre of mass. Body transform times this
    // result equals the actor's pose times the shape's local pose, the same place a static actor
    // gets directly.
    return m_Body ? m_ComLocal.inverse() * shape.LocalPose() : shape.LocalPose();
}

bool ActorImpl::IsAwake() const
{
    // A static actor is never awake. A body that is merely about to fall asleep still counts as
    // awake.
    return m_Body && m_Body->getActivationState() != ISLAND_SLEEPING;
}

void ActorImpl::UpdateSweep()
{
    if (!m_Body)
        return;
    // Finds the smallest positive inner radius among the solid shapes with a skeleton: 0.5, 0.2
    // and 0 give 0.2. Zero doubles as "none found", and a threshold of zero leaves Bullet's
    // continuous motion test off.
    float radius = 0;
    for (ShapeImpl* solid : m_Solid)
        if (CCDSkeleton* skeleton = solid->Skeleton())
        {
            const float inner = skeleton->getInnerRadius();
            if (inner > 0 && (radius == 0 || inner < radius))
                radius = inner;
        }
    // Bullet sweeps a sphere when the body moves farther than the threshold
    // in one step.
    m_Body->setCcdMotionThreshold(radius);
    m_Body->setCcdSweptSphereRadius(radius);
}

void ActorImpl::RebuildObjects()
{
    // Brings the Bullet objects in line with the current shape list; it runs at construction and
    // after a shape is added or released. First come the solid shapes and their slots, then the
    // one object that carries them, then a separate object for each trigger.
    m_Solid.clear();
    for (const std::unique_ptr<ShapeImpl>& shape : m_Shapes)
    {
        const bool solid = !shape->IsTrigger() && !shape->IsWheel();
        // Slots are handed out in the order the compound receives its children, which SolidAt
        // relies on. Triggers and wheels get -1.
        shape->SetSlot(solid ? int(m_Solid.size()) : -1);
        if (solid)
            m_Solid.push_back(shape.get());
    }

    // The solid shapes' Bullet shape: itself, a compound, or nothing.
    std::unique_ptr<btCollisionShape> owned;
    btCollisionShape* shape = nullptr;
    bool direct = false;
    if (m_Solid.empty())
    {
        // A body stays in the world without solid shapes, so it needs an empty shape. A static
        // actor in that state is taken out instead.
        if (m_Body)
        {
            owned = std::make_unique<btEmptyShape>();
            shape = owned.get();
        }
    }
    else if (m_Solid.size() == 1 && (!m_Body || NearIdentity(ChildTransform(*m_Solid[0]))))
    {
        // The shape is used as it is, without a wrapper. A static object can take the shape's
        // offset into its own transform, but a body's transform is tied to its centre of mass, so
        // there the offset has to be practically zero.
        shape = &m_Solid[0]->Bullet();
        direct = true;
    }
    else
    {
        // The first argument turns on Bullet's tree over the children, here from nine shapes on.
        // The second reserves room for them.
        auto compound = std::make_unique<btCompoundShape>(m_Solid.size() > 8, int(m_Solid.size()));
        for (ShapeImpl* solid : m_Solid)
            compound->addChildShape(ChildTransform(*solid), &solid->Bullet());
        shape = compound.get();
        owned = std::move(compound);
    }

    if (m_Body)
    {
        // Set before the body is added, since Bullet adds a rigid body to the world only if it has
        // a shape.
        m_Body->setCollisionShape(shape);
        if (!m_InWorld)
        {
            m_Scene.World().addRigidBody(m_Body.get());
            m_InWorld = true;
            ApplyMassToBody(); // adding may mark a massless body static
        }
        else
            m_Scene.RefilterObject(*m_Body);
    }
    else if (shape)
    {
        m_StaticObject->setCollisionShape(shape);
        // With a direct shape its local pose goes into the object's transform; with a compound the
        // children hold their own. SetPoseNow has to make the same distinction.
        m_StaticObject->setWorldTransform(direct ? m_StaticPose * m_Solid[0]->LocalPose() : m_StaticPose);
        if (!m_InWorld)
        {
            m_Scene.AddObject(*m_StaticObject);
            m_InWorld = true;
        }
        else
            m_Scene.RefilterObject(*m_StaticObject);
    }
    else if (m_InWorld)
    {
        m_Scene.RemoveObject(*m_StaticObject);
        m_StaticObject->setCollisionShape(nullptr);
        m_InWorld = false;
    }
    m_ObjectShape = std::move(owned); // the old one goes after its pairs did
    UpdateSweep();

    for (const std::unique_ptr<ShapeImpl>& each : m_Shapes)
    {
        if (!each->IsTrigger() || each->IsWheel())
        {
            each->DropTriggerObject();
            continue;
        }
        // Must be worked out before EnsureTriggerObject, after which the object exists in either
        // case. A trigger object without a broadphase handle is not in the world yet and has to be
        // added.
        const bool fresh = each->TriggerObject() == nullptr || !each->TriggerObject()->getBroadphaseHandle();
        btCollisionObject& object = each->EnsureTriggerObject();
        object.setCollisionShape(&each->Bullet());
        object.setWorldTransform(each->WorldPose());
        if (fresh)
            m_Scene.AddObject(object);
        else
            m_Scene.RefilterObject(object);
    }
}

void ActorImpl::RefilterPairs()
{
    // Triggers have Bullet objects of their own, so refiltering the main object alone would miss
    // their pairs.
    if (btCollisionObject* object = Object())
        m_Scene.RefilterObject(*object);
    for (const std::unique_ptr<ShapeImpl>& shape : m_Shapes)
    {
        if (btCollisionObject* trigger = shape->TriggerObject())
            m_Scene.RefilterObject(*trigger);
    }
}

Shape* ActorImpl::createShape(const ShapeDesc& desc)
{
    if (!desc.isValid())
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::createShape: invalid descriptor");
        return nullptr;
    }
    if (desc.getType() == ShapeType::kWheel && !m_Body)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidOperation, "Actor::createShape: a wheel needs a body");
        return nullptr;
    }
    m_Shapes.push_back(MakeShape(*this, desc, m_Scene.NextSerial()));
    m_Faces.push_back(&m_Shapes.back()->Face());
    // Needed so that the new shape gets a slot and enters the world, either in the body's shape or
    // as a trigger.
    RebuildObjects();
    return m_Faces.back();
}

void ActorImpl::releaseShape(Shape& shape)
{
    if (m_Scene.IsDelivering())
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidOperation, "Actor::releaseShape: reports are being delivered");
        return;
    }
    ShapeImpl& impl = ToImpl(shape);
    // Looked up by address, so a shape belonging to another actor is reported and left alone.
    const auto found = std::find_if(m_Shapes.begin(), m_Shapes.end(),
                                    [&](const std::unique_ptr<ShapeImpl>& s) { return s.get() == &impl; });
    if (found == m_Shapes.end())
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::releaseShape: not this actor's shape");
        return;
    }
    m_Scene.ForgetShape(impl);
    // Keeps the shape alive until the function ends. Bullet may still point at it until
    // RebuildObjects has installed another shape, so destroying it at the erase would leave a
    // dangling pointer.
    std::unique_ptr<ShapeImpl> owned = std::move(*found);
    m_Shapes.erase(found);
    m_Faces.erase(std::find(m_Faces.begin(), m_Faces.end(), &shape));
    owned->DropTriggerObject();
    RebuildObjects();
}

void ActorImpl::SetPoseNow(const btTransform& pose)
{
    if (m_Body)
    {
        // The same conversion to the mass frame as in the constructor.
        const btTransform world = pose * m_ComLocal;
        m_Body->setWorldTransform(world);
        m_Body->setInterpolationWorldTransform(world);
        // Refreshes the bounds in the broadphase at once, so the new place counts before the next
        // step.
        if (m_InWorld)
            m_Scene.World().updateSingleAabb(m_Body.get());
    }
    else
    {
        m_StaticPose = pose;
        if (m_InWorld)
        {
            // m_ObjectShape owns the compound, if there is one, and is null when a lone shape is
            // used directly, so a difference means direct. A static object is in the world only
            // with a solid shape, which makes m_Solid[0] valid here.
            const bool direct = m_StaticObject->getCollisionShape() != m_ObjectShape.get();
            m_StaticObject->setWorldTransform(direct ? pose * m_Solid[0]->LocalPose() : pose);
            m_Scene.World().updateSingleAabb(m_StaticObject.get());
        }
    }
    SyncTriggers();
}

void ActorImpl::SyncTriggers()
{
    for (const std::unique_ptr<ShapeImpl>& shape : m_Shapes)
    {
        if (btCollisionObject* trigger = shape->TriggerObject())
        {
            // Triggers do not follow the main object by themselves. Their transform is set in any
            // case, but bounds exist only for those in the broadphase.
            trigger->setWorldTransform(shape->WorldPose());
            if (trigger->getBroadphaseHandle())
                m_Scene.World().updateSingleAabb(trigger);
        }
    }
}

void ActorImpl::setGlobalPose(const PhysicsKit::Pose& pose)
{
    if (!IsValidPose(pose))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::setGlobalPose: invalid pose");
        return;
    }
    SetPoseNow(ToBt(pose));
}

void ActorImpl::setGlobalPosition(const Vec3& position)
{
    btTransform pose = PoseBt();
    pose.setOrigin(ToBt(position));
    // Goes through setGlobalPose so that a non-finite position is caught by the same check.
    setGlobalPose(FromBt(pose));
}

void ActorImpl::setGlobalOrientation(const Mat33& rotation)
{
    btTransform pose = PoseBt();
    setGlobalPose(PhysicsKit::Pose{rotation, FromBt(pose.getOrigin())});
}

void ActorImpl::setGlobalOrientationQuat(const Quat& rotation)
{
    // Checked before the conversion, because a quaternion of another length does not describe a
    // pure rotation.
    if (!IsUnitQuaternion(rotation))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::setGlobalOrientationQuat: not a unit quaternion");
        return;
    }
    setGlobalOrientation(ToMatrix(rotation));
}

PhysicsKit::Pose ActorImpl::getGlobalPose() const { return FromBt(PoseBt()); }
Vec3 ActorImpl::getGlobalPosition() const { return FromBt(PoseBt().getOrigin()); }
Mat33 ActorImpl::getGlobalOrientation() const { return FromBt(PoseBt().getBasis()); }
Quat ActorImpl::getGlobalOrientationQuat() const { return FromBt(PoseBt().getRotation()); }

void ActorImpl::SetMoveTarget(const btTransform& pose)
{
    if (!IsKinematic())
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidOperation, "Actor::moveGlobal*: the actor is not kinematic");
        return;
    }
    // Only records the target; the body is not moved here. A later call replaces an earlier
    // target.
    m_Target = pose;
    m_HasTarget = true;
}

// Partial moves build on a pending target, if there is one. Moving the position to (1, 0, 0) and
// then setting an orientation thus keeps both; starting from the current pose would lose the
// first.
btTransform ActorImpl::MoveBase() const { return m_HasTarget ? m_Target : PoseBt(); }

void ActorImpl::moveGlobalPose(const PhysicsKit::Pose& pose)
{
    if (!IsValidPose(pose))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::moveGlobalPose: invalid pose");
        return;
    }
    SetMoveTarget(ToBt(pose));
}

void ActorImpl::moveGlobalPosition(const Vec3& position)
{
    btTransform pose = MoveBase();
    pose.setOrigin(ToBt(position));
    moveGlobalPose(FromBt(pose));
}

void ActorImpl::moveGlobalOrientation(const Mat33& rotation)
{
    moveGlobalPose(PhysicsKit::Pose{rotation, FromBt(MoveBase().getOrigin())});
}

void ActorImpl::moveGlobalOrientationQuat(const Quat& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Actor::moveGlobalOrientationQuat: not a unit quaternion");
        return;
    }
    moveGlobalOrientation(ToMatrix(rotation));
}

void ActorImpl::raiseActorFlag(ActorFlag flag)
{
    m_ActorFlags |= flag;
    // Pairs that already exist were filtered under the old flags, so they are filtered again after
    // the change, even if the flag was already set.
    RefilterPairs();
}

void ActorImpl::clearActorFlag(ActorFlag flag)
{
    // Inverting the flag as an unsigned value leaves the other flags as they were.
    m_ActorFlags &= ~uint32_t(flag);
    RefilterPairs();
}
} // namespace PhysicsKit
