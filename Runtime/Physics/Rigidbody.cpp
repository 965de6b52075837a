/*
 * Ties a game object to one kit actor and keeps settings and poses in step between them.
 * AwakeAfterLoad calls Create to put the actor in the right scene, then pushes the stored fields
 * through the setters. Most setters write both the field and the actor, so the fields are enough
 * to build a body when no actor exists yet. Pose changes come in through transform messages, the
 * placement methods or animator movement, and drop the cached interpolation pose on the way. Until
 * Create succeeds m_Actor is null, so methods test it before use; ApplyPose leaves that test to
 * its caller.
 */
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Physics_Local.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Memory/Memory.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kDefaultBodyFlags = 0x900;
constexpr float kWakeCounter = 0.4f;

// The number is passed on as it is, so mode must already follow the kit's numbering.
PhysicsKit::ForceMode KitMode(int32_t mode) { return static_cast<PhysicsKit::ForceMode>(mode); }

// Closest point to p of the world box from min to max, clamped per axis to
// the corners as the kit gives them (ClosestPointOnAABB goes through a centre
// and half extents, whose rounding moves the result by an ulp or so).
Vector3f ClosestOnBox(const Vector3f& p, const Vector3f& min, const Vector3f& max)
{
    return Vector3f(std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z));
}

// Closest point of the body to p (shapes' world boxes, else the centre of
// mass) and its squared distance.
Vector3f ClosestPointOfBody(const PhysicsKit::Actor& actor, const Vector3f& p, float& squaredDistance)
{
    const uint32_t count = actor.getNbShapes();
    if (count == 0)
    {
        const Vector3f c = FromKit(actor.getCMassGlobalPosition());
        squaredDistance = SqrMagnitude(c - p);
        return c;
    }
    Vector3f best = p;
    squaredDistance = FLT_MAX;
    for (uint32_t i = 0; i < count; ++i)
    {
        const PhysicsKit::Bounds3 bounds = actor.getShapes()[i]->getWorldBounds();
        // For a box from -1 to 1 on each axis, p = (5, 0, 0) gives (1, 0, 0) and a squared
        // distance of 16. A point inside the box gives itself and 0.
        const Vector3f c = ClosestOnBox(p, FromKit(bounds.min), FromKit(bounds.max));
        const float d = SqrMagnitude(c - p);
        // The comparison is strict, so of two equally near boxes the earlier shape wins.
        if (d < squaredDistance)
        {
            squaredDistance = d;
            best = c;
        }
    }
    return best;
}
} // namespace

KELTO_IMPLEMENT_OBJECT(Rigidbody)

Rigidbody::Rigidbody(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

Rigidbody::~Rigidbody()
{
    // The colliders are cleaned up but not created again, since the body they would have to avoid
    // is going away.
    ReleaseActor(false);
    depthLink.Unlink();
    FreeInterpolationInfo();
}

void Rigidbody::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged,
                           &MemberMessageHandler<&Rigidbody::OnTransformChangedMessage>, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnAnimatorMoveBuiltin, &MemberMessageHandler<&Rigidbody::OnAnimatorMoveMessage>,
                           kMessageParameterRootMotion);
}

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kMetaPhysicsEditable);
    transfer.Transfer(m_Drag, "m_Drag", kMetaPhysicsEditable);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaPhysicsEditable);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaPhysicsEditable);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The three small fields before this are padded out, so m_Constraints starts aligned. The
    // order of these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", kMetaPhysicsConstraints);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored mass of 0 or below becomes 1e-7, so the kit is not handed a massless body from
    // loaded data.
    m_Mass = std::max(m_Mass, 1e-7f);
}

void Rigidbody::ResetToDefaults()
{
    Super::ResetToDefaults();
    // With an actor the defaults have to reach the kit as well as the fields; without one the
    // fields are enough, because Create reads them.
    if (m_Actor)
    {
        SetMass(1.0f);
        m_AngularDrag = 0.05f;
        m_Actor->setAngularDamping(0.05f);
        m_Drag = 0;
        m_Actor->setLinearDamping(0);
        SetConstraints(0);
        m_Actor->clearBodyFlag(PhysicsKit::kKinematic);
        m_IsKinematic = false;
        UpdateInterpolationNode();
        m_TransformDrivenKinematic = false;
        m_Actor->clearBodyFlag(PhysicsKit::kDisableGravity);
        m_Actor->wakeUp(kWakeCounter);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_Drag = 0;
        m_AngularDrag = 0.05f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        m_TransformDrivenKinematic = false;
    }
    m_Interpolate = 0;
}

void Rigidbody::Create(bool active)
{
    PhysicsKit::Scene* scene = active ? GetMainScene() : GetInactiveScene();
    if (!scene)
        return;
    // An actor already in the wanted scene is kept untouched, which makes repeated calls cheap. It
    // also means that changed fields do not reach it from here.
    if (m_Actor && &m_Actor->getScene() == scene)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsKit::BodyDesc body;
    body.wakeUpCounter = kWakeCounter;
    body.angularDamping = 0.05f;
    body.flags = kDefaultBodyFlags;
    // A manager value of 0 becomes 1 and 300 becomes 255; without a manager the count is 6.
    body.solverIterationCount = uint32_t(std::clamp(manager ? manager->GetSolverIterationCount() : 6, 1, 255));
    PhysicsKit::ActorDesc desc;
    if (m_Actor)
    {
        // The pose moves with the body state, so a body waiting in the
        // inactive scene still answers where it is.
        desc.globalPose = m_Actor->getGlobalPose();
        // Pose and body state must be read before ReleaseActor, which destroys the actor and sets
        // m_Actor to null.
        m_Actor->saveBodyToDesc(body);
        ReleaseActor(true);
    }
    else
    {
        body.massSpaceInertia = PhysicsKit::Vec3{1, 1, 1};
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // The freeze bits in m_Constraints have the same values as the kit's body flags, so they
        // are merged without translation. SetConstraints and SetFreezeRotation rely on the same
        // match.
        body.flags = uint32_t(kDefaultBodyFlags) | (m_UseGravity ? 0u : uint32_t(PhysicsKit::kDisableGravity)) |
                     (m_IsKinematic ? uint32_t(PhysicsKit::kKinematic) : 0u) | uint32_t(m_Constraints & kFreezeAll);
    }
    desc.body = &body;
    desc.userData = this;
    m_Actor = scene->createActor(desc);
    m_InActiveScene = active;
    // A new actor does not know which messages its game object handles, so its report group is set
    // again here.
    if (m_Actor && active)
        if (Kelto::GameObject* gameObject = GetGameObjectPtr())
            SupportedMessagesDidChange(gameObject->GetSupportedMessages());
    // ReleaseActor has freed the interpolation record and m_InActiveScene may have changed, so the
    // need for a record is decided anew.
    UpdateInterpolationNode();
}

void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor)
    {
        // The colliders are copied out first, so that the Cleanup loop does not walk the actor's
        // shape array while shapes are leaving it.
        std::vector<Collider*> colliders;
        colliders.reserve(m_Actor->getNbShapes());
        for (uint32_t i = 0, count = m_Actor->getNbShapes(); i < count; ++i)
            if (auto* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
                colliders.push_back(collider);
        for (Collider* collider : colliders)
            collider->Cleanup();
        m_Actor->getScene().releaseActor(*m_Actor);
        m_Actor = nullptr;
        // This waits until m_Actor is null, and passes this body so that the colliders look past
        // it for a new place to attach.
        if (recreateColliders)
            for (Collider* collider : colliders)
                collider->CreateIgnoringRigidbody(this);
        FreeInterpolationInfo();
        // With the old shapes gone, no earlier mode is left to replace. A later
        // SetCollisionDetectionMode call with the stored mode then returns at once.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    depthLink.Unlink();
}

void Rigidbody::FreeInterpolationInfo()
{
    if (!m_InterpolationInfo)
        return;
    KELTO_DELETE(m_InterpolationInfo, kMemPhysics);
    m_InterpolationInfo = nullptr;
}

void Rigidbody::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject && gameObject->IsActiveInHierarchy();
    // This comes first: the setters and the depth order below need the actor and m_InActiveScene
    // that it sets up.
    Create(active);
    // When fields are loaded over a live body, Create returns early, so the setters have to carry
    // the new values to the actor.
    if (mode != kAwakeLoadedOnDemand && m_Actor)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    if (active)
        SetPoseFromTransform();
    // SetPoseFromTransform raises this mark for kinematic bodies, and a dynamic body must not keep
    // it from an earlier state.
    if (m_Actor && !m_Actor->readBodyFlag(PhysicsKit::kKinematic))
        m_TransformDrivenKinematic = false;
    // Moving the actor between scenes sent its colliders elsewhere through ReleaseActor(true). The
    // broadcast goes down the hierarchy so that they can be rebuilt against the body now that it
    // is active.
    if (mode == kAwakeActivated && gameObject)
    {
        MessageData none;
        gameObject->GetTransform()->BroadcastMessageToHierarchy(kForceRecreateCollider, none);
    }
    UpdateDepthOrder();
}

void Rigidbody::Deactivate(int32_t deactivateMode)
{
    // Except in mode 3, the actor is moved to the inactive scene rather than dropped.
    if (deactivateMode != 3)
        Create(false);
    // Mode 3 skips Create, and Create can return before releasing anything, so the depth link is
    // removed here in every case.
    depthLink.Unlink();
    Super::Deactivate(deactivateMode);
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor)
        m_Actor->setGroup(ReportGroupFor(mask));
}

void Rigidbody::PoseChanged()
{
    // The record itself stays linked; just its current pose is marked as out of date.
    if (m_InterpolationInfo)
        m_InterpolationInfo->currentValid = false;
}

void Rigidbody::SetPoseFromTransform()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!m_Actor || !gameObject)
        return;
    PoseChanged();
    Vector3f position;
    Quaternionf rotation;
    gameObject->GetTransform()->GetPositionAndRotation(position, rotation);
    const PhysicsKit::Pose pose = KitPose(position, rotation);
    m_Actor->setGlobalPose(pose);
    if (m_Actor->readBodyFlag(PhysicsKit::kKinematic))
    {
        // The move target is set to the same pose, so that no earlier target pulls the kinematic
        // body away in the next step.
        m_Actor->moveGlobalPose(pose);
        m_TransformDrivenKinematic = true;
    }
}

void Rigidbody::UpdateDepthOrder()
{
    // Unlinking comes first, so a body that no longer qualifies drops out of the order and one
    // that does is never listed twice. A body with two parents above it is filed under depth 2.
    depthLink.Unlink();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (manager && gameObject && m_Actor && m_InActiveScene)
        manager->SetRigidbodyDepth(gameObject->GetTransform()->CountParents(), depthLink);
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A record exists just for a body that asks for interpolation and has an actor in the active
    // scene. The call can be repeated freely: an existing record and an existing link are kept.
    if (m_Interpolate != 0 && m_Actor && m_InActiveScene && manager)
    {
        if (!m_InterpolationInfo)
            m_InterpolationInfo = KELTO_NEW(RigidbodyInterpolationInfo, kMemPhysics)(this);
        if (!m_InterpolationInfo->node.IsLinked())
            manager->GetInterpolationList().PushFront(m_InterpolationInfo->node);
    }
    else
        FreeInterpolationInfo();
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationNode();
}

// The answer comes from the actor, so without one it is 0 even though m_Mass holds a value.
float Rigidbody::GetMass() const { return m_Actor ? m_Actor->getMass() : 0.0f; }

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (!m_Actor)
        return;
    // In the active scene the mass is spread over the shapes; in the inactive scene the plain
    // number is enough, and AwakeAfterLoad calls SetMass again on activation.
    if (m_InActiveScene)
        UpdateMassFromShapes();
    else
        m_Actor->setMass(mass);
}

void Rigidbody::UpdateMassFromShapes()
{
    if (!m_Actor || !m_InActiveScene)
        return;
    bool solid = false;
    // One solid shape settles the question, so the loop stops there. A body with just a trigger
    // and a ray-cast collider ends with solid false.
    for (uint32_t i = 0, count = m_Actor->getNbShapes(); i < count && !solid; ++i)
    {
        const PhysicsKit::Shape* shape = m_Actor->getShapes()[i];
        const auto* collider = static_cast<const Collider*>(shape->userData);
        solid = !shape->getFlag(PhysicsKit::kTriggerEnable) &&
                !(collider && collider->GetClassID() == ClassID::RaycastCollider);
    }
    if (solid && m_Actor->updateMassFromShapes(0, m_Mass))
        return;
    // Reached without a solid shape or when the kit reports failure. Centre of mass and inertia
    // are reset too, or values from shapes that have since gone would remain.
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(PhysicsKit::Vec3{0, 0, 0});
    m_Actor->setMassSpaceInertiaTensor(PhysicsKit::Vec3{1, 1, 1});
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetIsKinematic(bool on)
{
    if (m_Actor)
    {
        if (on)
            m_Actor->raiseBodyFlag(PhysicsKit::kKinematic);
        else
            m_Actor->clearBodyFlag(PhysicsKit::kKinematic);
    }
    m_IsKinematic = on;
    UpdateInterpolationNode();
    // The mark is cleared on each change of mode and comes back when the transform next places a
    // kinematic body.
    m_TransformDrivenKinematic = false;
}

void Rigidbody::SetUseGravity(bool on)
{
    if (m_Actor)
    {
        if (on)
        {
            m_Actor->clearBodyFlag(PhysicsKit::kDisableGravity);
            // A sleeping body would not start to fall by itself, so turning gravity on wakes it.
            // Turning it off does not.
            m_Actor->wakeUp(kWakeCounter);
        }
        else
            m_Actor->raiseBodyFlag(PhysicsKit::kDisableGravity);
    }
    m_UseGravity = on;
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (m_Actor)
    {
        // The test finds bits that are set now and absent from the new value. Going from 0x70 to
        // 0x10 leaves 0x60 and wakes the body; going from 0x10 to 0x70 leaves 0 and does not.
        if (m_Constraints & ~constraints & kFreezeAll)
            m_Actor->wakeUp(kWakeCounter);
        // Raising flags cannot remove old ones, so the frozen bits are cleared before the new set
        // goes in.
        m_Actor->clearBodyFlag(PhysicsKit::kFrozen);
        m_Actor->raiseBodyFlag(static_cast<PhysicsKit::BodyFlag>(constraints & kFreezeAll));
    }
    m_Constraints = constraints & kFreezeAll;
}

void Rigidbody::SetFreezeRotation(bool on)
{
    int32_t bits = m_Constraints;
    if (m_Actor)
    {
        // With an actor its own flags are the starting point, not the field. The loop visits 2, 4,
        // 8, 16, 32 and 64, which together make up kFreezeAll.
        bits = 0;
        for (int32_t bit = 2; bit <= 64; bit <<= 1)
            if (m_Actor->readBodyFlag(static_cast<PhysicsKit::BodyFlag>(bit)))
                bits |= bit;
    }
    // Position bits survive either way: 0x12 becomes 0x72 when switched on and 0x02 when switched
    // off.
    SetConstraints(on ? (bits | kFreezeRotation) : (bits & ~kFreezeRotation));
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    // The comparison uses the applied mode, because loading writes m_CollisionDetection directly.
    // Comparing with that field would make AwakeAfterLoad's call do nothing.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (!m_Actor)
        return;
    // ReCreate replaces shapes on this actor, so the colliders are gathered before the first one
    // is rebuilt.
    std::vector<Collider*> colliders;
    for (uint32_t i = 0, count = m_Actor->getNbShapes(); i < count; ++i)
        if (auto* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetDetectCollisions(bool on)
{
    // No field records this setting, so without an actor the call has no effect.
    if (!m_Actor)
        return;
    if (on)
        m_Actor->clearActorFlag(PhysicsKit::kDisableCollision);
    else
        m_Actor->raiseActorFlag(PhysicsKit::kDisableCollision);
}

Vector3f Rigidbody::GetVelocity() const { return m_Actor ? FromKit(m_Actor->getLinearVelocity()) : Vector3f(0, 0, 0); }
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor)
        m_Actor->setLinearVelocity(ToKit(velocity));
}
Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0, 0, 0);
}
void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor)
        m_Actor->setAngularVelocity(ToKit(velocity));
}
Vector3f Rigidbody::GetPosition() const { return m_Actor ? FromKit(m_Actor->getGlobalPosition()) : Vector3f(0, 0, 0); }
Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor ? FromKit(m_Actor->getGlobalOrientationQuat()) : Quaternionf(0, 0, 0, 1);
}

// Returns from the method that uses it, so it fits void methods alone. It reads the actor's flag
// rather than m_IsKinematic, and also covers the missing actor.
#define KELTO_UNLESS_KINEMATIC()                                                                                     \
    if (!m_Actor || m_Actor->readBodyFlag(PhysicsKit::kKinematic))                                                    \
    return

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    KELTO_UNLESS_KINEMATIC();
    m_Actor->addForce(ToKit(force), KitMode(mode), true);
}
void Rigidbody::AddRelativeForce(const Vector3f& force, int32_t mode)
{
    KELTO_UNLESS_KINEMATIC();
    m_Actor->addLocalForce(ToKit(force), KitMode(mode), true);
}
void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    KELTO_UNLESS_KINEMATIC();
    m_Actor->addTorque(ToKit(torque), KitMode(mode), true);
}
void Rigidbody::AddRelativeTorque(const Vector3f& torque, int32_t mode)
{
    KELTO_UNLESS_KINEMATIC();
    m_Actor->addLocalTorque(ToKit(torque), KitMode(mode), true);
}
void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode)
{
    KELTO_UNLESS_KINEMATIC();
    m_Actor->addForceAtPos(ToKit(force), ToKit(position), KitMode(mode), true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier,
                                  int32_t mode)
{
    KELTO_UNLESS_KINEMATIC();
    float squaredDistance = 0;
    // This first distance sets the strength, and it is measured from the real position even when
    // the push comes from a lowered point.
    Vector3f closest = ClosestPointOfBody(*m_Actor, position, squaredDistance);
    Vector3f from = position;
    if (upwardsModifier != 0)
    {
        from = position - Vector3f(0, upwardsModifier, 0);
        float unused = 0;
        // The point is searched again from the lowered centre, as another spot or shape may now be
        // nearest. This distance is dropped, so upwardsModifier changes the direction and not the
        // strength.
        closest = ClosestPointOfBody(*m_Actor, from, unused);
    }
    float scale = 1;
    // Radius 10, distance 4 and force 100 give a scale of 0.6 and a push of 60. Beyond the radius
    // the clamp gives 0, and a radius near 0 skips the division.
    if (radius > 1e-5f)
        scale = 1 - std::clamp(std::sqrt(squaredDistance) / radius, 0.0f, 1.0f);
    scale *= force;
    const Vector3f delta = closest - from;
    const float length = Magnitude(delta);
    // When the centre lies inside a shape's box the two points coincide and there is no direction
    // to normalise, so the push goes straight up.
    const Vector3f direction = length > 1e-5f ? delta / length : Vector3f(0, 1, 0);
    m_Actor->addForceAtPos(ToKit(direction * scale), ToKit(closest), KitMode(mode), true);
}

#undef KELTO_UNLESS_KINEMATIC

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (!m_Actor)
        return;
    PoseChanged();
    if (m_Actor->readBodyFlag(PhysicsKit::kKinematic))
    {
        // This sets a target for the next step and leaves the present pose alone. The mark is
        // cleared because the caller, not the transform, now drives the body.
        m_Actor->moveGlobalPosition(ToKit(position));
        m_TransformDrivenKinematic = false;
    }
    else
    {
        // A sleeping body's pose never reaches its transform: a move asks
        // for motion, so it wakes the body as a force would.
        m_Actor->setGlobalPosition(ToKit(position));
        m_Actor->wakeUp(kWakeCounter);
    }
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!m_Actor)
        return;
    PoseChanged();
    if (m_Actor->readBodyFlag(PhysicsKit::kKinematic))
    {
        m_Actor->moveGlobalOrientation(KitRotation(rotation));
        m_TransformDrivenKinematic = false;
    }
    else
    {
        // A sleeping body's pose never reaches its transform: a move asks
        // for motion, so it wakes the body as a force would.
        m_Actor->setGlobalOrientation(KitRotation(rotation));
        m_Actor->wakeUp(kWakeCounter);
    }
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (!m_Actor)
        return;
    PoseChanged();
    if (m_Actor->readBodyFlag(PhysicsKit::kKinematic))
    {
        m_Actor->setGlobalPosition(ToKit(position));
        // Pose and target are both set: the first places the body at once, and the second replaces
        // a target left by an earlier move.
        m_Actor->moveGlobalPosition(ToKit(position));
        m_TransformDrivenKinematic = false;
        return;
    }
    // The mark tells the interpolation that this was a jump, so it should not blend from the old
    // place. Unlike MovePosition, this path makes no wakeUp call.
    if (m_InterpolationInfo)
        m_InterpolationInfo->teleported = 1;
    m_Actor->setGlobalPosition(ToKit(position));
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!m_Actor)
        return;
    PoseChanged();
    if (m_Actor->readBodyFlag(PhysicsKit::kKinematic))
    {
        m_Actor->setGlobalOrientationQuat(ToKit(rotation));
        m_Actor->moveGlobalOrientationQuat(ToKit(rotation));
        m_TransformDrivenKinematic = false;
        return;
    }
    // As in SetPosition, a rotation set on a dynamic body counts as a jump.
    if (m_InterpolationInfo)
        m_InterpolationInfo->teleported = 1;
    m_Actor->setGlobalOrientationQuat(ToKit(rotation));
}

void Rigidbody::ApplyPose(const Vector3f& position, const Quaternionf& rotation, int32_t mask)
{
    // The caller must have checked m_Actor. Bit 1 asks for position and bit 2 for rotation, while
    // bit 8 counts as both.
    PoseChanged();
    const bool kinematic = m_Actor->readBodyFlag(PhysicsKit::kKinematic);
    const bool both = ((mask & 1) && (mask & 2)) || (mask & 8);
    if (both)
    {
        const PhysicsKit::Pose pose = KitPose(position, rotation);
        if (kinematic)
        {
            // Bit 16 leaves a kinematic body where it is and gives it a target alone. Mask 0x13
            // therefore calls moveGlobalPose without setGlobalPose, while 0x3 calls both.
            if (!(mask & 16))
                m_Actor->setGlobalPose(pose);
            m_Actor->moveGlobalPose(pose);
            m_TransformDrivenKinematic = true;
        }
        else
            m_Actor->setGlobalPose(pose);
    }
    else if (mask & 2)
    {
        if (kinematic)
        {
            if (!(mask & 16))
                m_Actor->setGlobalOrientationQuat(ToKit(rotation));
            m_Actor->moveGlobalOrientationQuat(ToKit(rotation));
            m_TransformDrivenKinematic = true;
        }
        else
            m_Actor->setGlobalOrientationQuat(ToKit(rotation));
    }
    else if (mask & 1)
    {
        if (kinematic)
        {
            if (!(mask & 16))
                m_Actor->setGlobalPosition(ToKit(position));
            m_Actor->moveGlobalPosition(ToKit(position));
            m_TransformDrivenKinematic = true;
        }
        else
            m_Actor->setGlobalPosition(ToKit(position));
    }
    else
        return;
    // Kinematic bodies are left out. A mask with none of the bits 1, 2 and 8 has already returned,
    // so a mere change of parent does not count as a jump.
    if (!kinematic && m_InterpolationInfo)
        m_InterpolationInfo->teleported = 1;
}

void Rigidbody::TransformChanged(int32_t mask)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!m_Actor || !gameObject)
        return;
    // A new parent puts the body at another depth of the write-back order.
    if (mask & 0x20)
        UpdateDepthOrder();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // While transform messages are off, an awake dynamic body keeps its simulated pose. Kinematic
    // and sleeping bodies still follow the transform, and the depth update above has already
    // happened.
    if (manager && !manager->IsTransformMessagesEnabled() && !m_Actor->readBodyFlag(PhysicsKit::kKinematic) &&
        !m_Actor->isSleeping())
        return;
    Vector3f position;
    Quaternionf rotation;
    gameObject->GetTransform()->GetPositionAndRotation(position, rotation);
    ApplyPose(position, rotation, mask);
}

void Rigidbody::OnTransformChangedMessage(MessageData& data)
{
    // The interpolated poses the manager writes are for display only.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager && !manager->IsRigidbodyTransformMessagesEnabled())
        return;
    TransformChanged(int32_t(data.data));
}

void Rigidbody::OnAnimatorMoveMessage(MessageData& data)
{
    auto* record = reinterpret_cast<AnimatorMoveData*>(data.data);
    // Returning without an actor leaves the record unconsumed, so the movement is not marked as
    // done when nothing was moved.
    if (!record || !m_Actor || record->consumed)
        return;
    if (m_Actor->readBodyFlag(PhysicsKit::kKinematic))
    {
        // The position is a step added to where the actor is now, while the rotation is absolute.
        SetPosition(FromKit(m_Actor->getGlobalPosition()) + record->deltaPosition);
        SetRotation(record->rotation);
    }
    else
    {
        const float w = record->gravityWeight;
        if (!m_Actor->readBodyFlag(PhysicsKit::kDisableGravity))
        {
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            const Vector3f gravity = manager ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
            m_Actor->addForce(ToKit(gravity * -(1 - w)), PhysicsKit::ForceMode::kForce, true);
        }
        const TimeManager* time = GetTimeManager();
        const float inverseDelta = time ? InverseDeltaOrOne(time->GetDeltaTime()) : 1.0f;
        // The step becomes a velocity: 0.1 units in 0.02 seconds give 5 units per second. Without
        // a time manager the factor is 1.
        const Vector3f animated = record->deltaPosition * inverseDelta;
        const Quaternionf orientation = FromKit(m_Actor->getGlobalOrientationQuat());
        const Quaternionf inverse = Conjugate(orientation);
        const Vector3f localAnimated = inverse * animated;
        const Vector3f localCurrent = inverse * FromKit(m_Actor->getLinearVelocity());
        // Sideways and forward speed come wholly from the animation, while the body's own up axis
        // is blended. With w = 0.25, a current speed of -4 and an animated speed of 2 give -1 +
        // 1.5 = 0.5.
        const Vector3f local(localAnimated.x, w * localCurrent.y + (1 - w) * localAnimated.y, localAnimated.z);
        // The orientation read above turns the result back to world space, so this stays
        // consistent only if the rotation changes afterwards.
        m_Actor->setLinearVelocity(ToKit(orientation * local));
        MoveRotation(record->rotation);
    }
    // A second delivery of the same record then returns early, so the step is not added twice.
    record->consumed = true;
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Rigidbody)
