/*
 * Checks shape descriptions, builds the matching shape objects and keeps each one in step with its
 * actor and with Bullet. MakeShape constructs the concrete shape and then has it build its Bullet
 * shape, which bounds need from then on. Later changes of pose, geometry or trigger state go
 * through the actor, which rebuilds its collision objects. Queries work in the shape's own space:
 * world input is carried in through the inverse of the world pose and results are carried back
 * out. ObjectLink leads from a Bullet object to the shapes behind it.
 */
#include "Platform/PhysicsKit/Shape_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/Meshes_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace PhysicsKit
{
// Groups stop at 31 because they serve as bit positions in 32-bit masks. Density must be positive,
// while mass need only be finite.
bool ShapeDesc::isValid() const
{
    return IsValidPose(localPose) && group < 32 && IsFinite(density) && density > 0 && IsFinite(mass);
}

bool BoxShapeDesc::isValid() const
{
    return ShapeDesc::isValid() && IsFinite(dimensions) && dimensions.x > 0 && dimensions.y > 0 && dimensions.z > 0;
}

bool SphereShapeDesc::isValid() const { return ShapeDesc::isValid() && IsFinite(radius) && radius > 0; }

// A height of 0 is accepted, unlike a radius of 0.
bool CapsuleShapeDesc::isValid() const
{
    return ShapeDesc::isValid() && IsFinite(radius) && radius > 0 && IsFinite(height) && height >= 0;
}

bool ConvexShapeDesc::isValid() const { return ShapeDesc::isValid() && meshData != nullptr; }
bool TriangleMeshShapeDesc::isValid() const { return ShapeDesc::isValid() && meshData != nullptr; }

// Relies on every non-null user pointer of a collision object being an ObjectLink; anything else
// stored there would be misread.
const ObjectLink* LinkOf(const btCollisionObject* object)
{
    return object ? static_cast<const ObjectLink*>(object->getUserPointer()) : nullptr;
}

// A trigger's object holds a single shape, so the slot is ignored; for an actor's object it
// selects one of the solids.
ShapeImpl* ObjectLink::ShapeAt(int slot) const
{
    if (trigger)
        return trigger;
    return actor ? actor->SolidAt(slot) : nullptr;
}

// Leaves m_BulletShape empty: InitBulletShape fills it once the whole derived object exists. The
// trigger link stores this, so the shape must stay at its address.
ShapeImpl::ShapeImpl(ActorImpl& actor, const ShapeDesc& desc, uint64_t serial)
    : m_Actor(actor), m_Serial(serial), m_LocalPose(ToBt(desc.localPose)), m_Flags(desc.shapeFlags),
      m_Group(desc.group), m_Material(desc.materialIndex), m_Density(desc.density), m_Mass(desc.mass),
      m_Skeleton(desc.ccdSkeleton)
{
    m_TriggerLink.actor = &actor;
    m_TriggerLink.trigger = this;
}

// If the trigger object is still in the scene this reaches through the actor to remove it, so
// actor and scene must outlive the shape.
ShapeImpl::~ShapeImpl() { DropTriggerObject(); }

void ShapeImpl::InitBulletShape() { m_BulletShape = MakeBulletShape(); }

void ShapeImpl::SetSkeleton(CCDSkeleton* skeleton)
{
    m_Skeleton = skeleton;
    m_Actor.UpdateSweep();
}

// The local pose applies first, then the actor's; swapping the factors would turn the offset
// wrongly.
btTransform ShapeImpl::WorldPose() const { return m_Actor.PoseBt() * m_LocalPose; }

// Creates the object on first use and returns the same one afterwards. It isn't added to the scene
// here, and the kinematic or static flag is chosen only at creation.
btCollisionObject& ShapeImpl::EnsureTriggerObject()
{
    if (!m_TriggerObject)
    {
        m_TriggerObject = std::make_unique<btCollisionObject>();
        m_TriggerObject->setUserPointer(&m_TriggerLink);
        // Kinematic or static: it joins no island and is never pushed.
        m_TriggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                           (m_Actor.isDynamic() ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                                : btCollisionObject::CF_STATIC_OBJECT));
        // Bullet skips pairs in which both objects are inactive; staying active keeps a trigger's
        // contact with a sleeping body alive.
        m_TriggerObject->setActivationState(DISABLE_DEACTIVATION);
    }
    return *m_TriggerObject;
}

void ShapeImpl::DropTriggerObject()
{
    if (!m_TriggerObject)
        return;
    // A broad-phase handle means the scene still refers to the object, so it has to be removed
    // before it is freed.
    if (m_TriggerObject->getBroadphaseHandle())
        m_Actor.OwnerScene().RemoveObject(*m_TriggerObject);
    m_TriggerObject.reset();
}

void ShapeImpl::SetGroup(uint16_t group)
{
    if (group >= 32)
    {
        KELTO_KIT_ERROR(m_Actor.OwnerScene().Output(), ErrorCode::kInvalidParameter, "Shape::setGroup: group above 31");
        return;
    }
    m_Group = group;
    // Pairs that already exist were filtered by the old group.
    m_Actor.RefilterPairs();
}

void ShapeImpl::SetFlag(uint32_t flag, bool value)
{
    const bool wasTrigger = IsTrigger();
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
    // Only a change between solid and trigger alters which collision object holds the shape; other
    // flags need no rebuild.
    if (wasTrigger != IsTrigger())
        m_Actor.RebuildObjects();
}

void ShapeImpl::SetLocalPose(const Pose& pose)
{
    if (!IsValidPose(pose))
    {
        KELTO_KIT_ERROR(m_Actor.OwnerScene().Output(), ErrorCode::kInvalidParameter, "Shape::setLocalPose: invalid pose");
        return;
    }
    m_LocalPose = ToBt(pose);
    // A wheel is in none of the actor's objects; its pose is read each step.
    if (!IsWheel())
        m_Actor.RebuildObjects();
}

void ShapeImpl::SetGlobalPose(const Pose& pose)
{
    if (!IsValidPose(pose))
    {
        KELTO_KIT_ERROR(m_Actor.OwnerScene().Output(), ErrorCode::kInvalidParameter, "Shape::setGlobalPose: invalid pose");
        return;
    }
    // Solves actor pose * local pose = pose. Without rotation, an actor at x = 10 and a wanted x
    // of 12 give a local x of 2.
    m_LocalPose = m_Actor.PoseBt().inverse() * ToBt(pose);
    if (!IsWheel())
        m_Actor.RebuildObjects();
}

Bounds3 ShapeImpl::WorldBounds() const
{
    btVector3 low, high;
    m_BulletShape->getAabb(WorldPose(), low, high);
    return Bounds3{FromBt(low), FromBt(high)};
}

// The origin is transformed as a point, the direction only rotated. Poses have no scale, so local
// distances hold in the world unchanged. On a miss hit isn't written.
bool ShapeImpl::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    const btTransform world = WorldPose();
    const btTransform toLocal = world.inverse();
    LocalHit local;
    if (!RaycastLocal(toLocal(ToBt(ray.origin)), toLocal.getBasis() * ToBt(ray.direction), maxDistance, local))
        return false;
    hit.shape = &const_cast<ShapeImpl*>(this)->Face();
    hit.worldImpact = FromBt(world(local.point));
    hit.worldNormal = FromBt(world.getBasis() * local.normal);
    hit.faceID = local.faceID;
    hit.distance = local.distance;
    hit.u = local.u;
    hit.v = local.v;
    hit.materialIndex = m_Material;
    return true;
}

// Moves the centre into the shape's space and compares distances there; a sphere that just touches
// counts.
bool ShapeImpl::OverlapsSphere(const Sphere& sphere) const
{
    const btVector3 center = WorldPose().invXform(ToBt(sphere.center));
    return DistanceLocal(center, sphere.radius) <= sphere.radius;
}

// The old Bullet shape is held until the actor has rebuilt its objects, which may still point to
// it; it is freed on return.
void ShapeImpl::GeometryChanged()
{
    std::unique_ptr<btCollisionShape> old = std::move(m_BulletShape);
    m_BulletShape = MakeBulletShape();
    m_Actor.RebuildObjects();
}

template<class Interface>
Actor& ShapeFacade<Interface>::getActor() const
{
    return ShapeImpl::Owner();
}

template<class Interface>
Pose ShapeFacade<Interface>::getLocalPose() const
{
    return FromBt(LocalPose());
}

template<class Interface>
Pose ShapeFacade<Interface>::getGlobalPose() const
{
    return FromBt(WorldPose());
}

// The member templates are defined in this source file, so each interface has to be instantiated
// here; a new kind of shape needs its own line.
template class ShapeFacade<BoxShape>;
template class ShapeFacade<SphereShape>;
template class ShapeFacade<CapsuleShape>;
template class ShapeFacade<ConvexShape>;
template class ShapeFacade<TriangleMeshShape>;
template class ShapeFacade<WheelShape>;

// Casts by reported type, through the concrete class. A new kind needs its own case, since the
// default treats it as a triangle mesh.
ShapeImpl& ToImpl(Shape& shape)
{
    switch (shape.getType())
    {
    case ShapeType::kBox:
        return static_cast<BoxShapeImpl&>(shape);
    case ShapeType::kSphere:
        return static_cast<SphereShapeImpl&>(shape);
    case ShapeType::kCapsule:
        return static_cast<CapsuleShapeImpl&>(shape);
    case ShapeType::kConvex:
        return static_cast<ConvexShapeImpl&>(shape);
    case ShapeType::kWheel:
        return static_cast<WheelShapeImpl&>(shape);
    case ShapeType::kTriangleMesh:
    default:
        return static_cast<TriangleMeshShapeImpl&>(shape);
    }
}

const ShapeImpl& ToImpl(const Shape& shape) { return ToImpl(const_cast<Shape&>(shape)); }

// The description must really be of the class its getType names, as the casts are unchecked. Each
// kind needs a case, because the result is used right after the switch.
std::unique_ptr<ShapeImpl> MakeShape(ActorImpl& actor, const ShapeDesc& desc, uint64_t serial)
{
    std::unique_ptr<ShapeImpl> shape;
    switch (desc.getType())
    {
    case ShapeType::kBox:
        shape = std::make_unique<BoxShapeImpl>(actor, static_cast<const BoxShapeDesc&>(desc), serial);
        break;
    case ShapeType::kSphere:
        shape = std::make_unique<SphereShapeImpl>(actor, static_cast<const SphereShapeDesc&>(desc), serial);
        break;
    case ShapeType::kCapsule:
        shape = std::make_unique<CapsuleShapeImpl>(actor, static_cast<const CapsuleShapeDesc&>(desc), serial);
        break;
    case ShapeType::kConvex:
        shape = std::make_unique<ConvexShapeImpl>(actor, static_cast<const ConvexShapeDesc&>(desc), serial);
        break;
    case ShapeType::kTriangleMesh:
        shape = std::make_unique<TriangleMeshShapeImpl>(actor, static_cast<const TriangleMeshShapeDesc&>(desc), serial);
        break;
    case ShapeType::kWheel:
        shape = std::make_unique<WheelShapeImpl>(actor, static_cast<const WheelShapeDesc&>(desc), serial);
        break;
    }
    // Runs after construction, when the concrete shape's own data is in place.
    shape->InitBulletShape();
    return shape;
}

// Relies on the Bullet shape's user pointer being a ShapeImpl pointer or null.
ShapeImpl* FromBullet(const btCollisionShape* shape)
{
    return shape ? static_cast<ShapeImpl*>(shape->getUserPointer()) : nullptr;
}
} // namespace PhysicsKit
