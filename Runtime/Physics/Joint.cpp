/*
 * Turns a joint component's settings into one kit joint and carries the kit's breaks back to the
 * component. For a build, SetupDescriptorCommon readies the bodies, limits and frames, and
 * LoadOrCreate then updates the live joint or makes a new one. Smaller edits read the live
 * description back, change part of it and load it again. The descriptor's userData leads from a
 * kit joint to its component, which lets onJointBreak record the break by instance ID.
 * DeliverJointBreaks later sends the messages and destroys the joints only after all of them have
 * gone out.
 */
#include "Runtime/Physics/Joint.h"

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Renderers/LocalBounds.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rotations.h"

#include "Platform/PhysicsKit/Joint.h"
#include "Platform/PhysicsKit/Scene.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace Kelto
{
KELTO_IMPLEMENT_OBJECT(Joint)

namespace
{
// A break force of +infinity reaches the kit as the largest float.
float KitLimit(float value) { return std::isinf(value) && value > 0 ? 3.4028235e38f : value; }
} // namespace

Joint::Joint(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

// Releasing here keeps a kit joint in the scene from holding a userData pointer to a destroyed
// component.
Joint::~Joint() { ReleaseJoint(); }

// The abstract base stores the full head and the tail; the kinds call the
// parts themselves after the Component part.
template<class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true);
    TransferTail(transfer);
}

bool Joint::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActiveInHierarchy();
}

Transform* Joint::GetOwnTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

void Joint::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (IsActive())
        Create();
    else
        ReleaseJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && m_ConnectedBody.GetInstanceID() != 0)
    {
        Rigidbody* own = gameObject->QueryComponent<Rigidbody>();
        // A joint cannot tie a body to itself, so such a reference is cleared, which leaves the
        // joint tied to the world.
        if (own && own->GetInstanceID() == m_ConnectedBody.GetInstanceID())
            m_ConnectedBody = nullptr;
    }
}

void Joint::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Anchor = Vector3f(0, 0, 0);
    AABB bounds;
    // The default anchor sits at the top centre of the object's local bounds in height: a centre y
    // of 0.5 with an extent y of 1 gives (0, 1.5, 0). Without bounds it stays at the origin.
    if (GameObject* gameObject = GetGameObjectPtr(); gameObject && CalculateLocalAABB(*gameObject, bounds))
        m_Anchor = Vector3f(0, bounds.m_Center.y + bounds.m_Extent.y, 0);
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::Deactivate(int32_t deactivateMode)
{
    ReleaseJoint();
    Super::Deactivate(deactivateMode);
}

void Joint::ReleaseJoint()
{
    if (!m_Joint)
        return;
    // Without a main scene there is nothing to release the joint from, but the pointer is still
    // dropped so that it cannot be used afterwards.
    if (PhysicsKit::Scene* scene = GetMainScene())
        scene->releaseJoint(*m_Joint);
    m_Joint = nullptr;
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplyFrames(kAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplyFrames(kAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    ApplyFrames(kAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool on)
{
    m_AutoConfigureConnectedAnchor = on;
    // Auto-configuration decides how the connected anchor is derived, so the frames are requested
    // again in full.
    ApplyFrames(kAxes | kAnchors);
}

void Joint::SetEnableCollision(bool on) { m_EnableCollision = on; }

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The break limits enter the kit through the descriptor, so a live joint is built again. With
    // no kit joint the value is only stored.
    if (IsActive() && m_Joint)
        Create();
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (IsActive() && m_Joint)
        Create();
}

void Joint::SetConnectedBody(int32_t instanceID)
{
    if (m_ConnectedBody.GetInstanceID() != instanceID)
        m_ConnectedBody.SetInstanceID(instanceID);
    // Unlike the break limits, this does not require an existing kit joint, so setting a body can
    // also bring a joint into being.
    if (IsActive())
        Create();
}

Rigidbody* Joint::GetConnectedBody() const { return m_ConnectedBody; }

void Joint::CalculateWorldJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // An axis whose squared length is below 1e-5, about 0.003 long, has no usable direction and is
    // replaced by x.
    Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    // The cross product gives a first normal at right angles to the axis: axis (1, 0, 0) and
    // anchor (0, 1, 0) give (0, 0, 1). An anchor that is zero or parallel to the axis gives a zero
    // vector, and the normal is then up to OrthoNormalize.
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalize(a, n);
    // The transform is used without a test, so callers must make sure that the joint has a game
    // object.
    Transform& t = *GetOwnTransform();
    anchor = t.TransformPoint(m_Anchor);
    axis = t.TransformDirection(a);
    normal = t.TransformDirection(n);
}

Vector3f Joint::CalculateWorldConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = GetConnectedBody();
    Transform* c = connected && connected->GetGameObjectPtr() ? connected->GetGameObjectPtr()->GetTransform() : nullptr;
    if (autoConfigure)
    {
        const Vector3f world = GetOwnTransform()->TransformPoint(m_Anchor);
        if (c)
        {
            // The stored anchor is overwritten, not just computed. For unrotated, unscaled
            // objects, an anchor at world (0, 3, 0) and a connected body at (1, 3, 0) store (-1,
            // 0, 0). Without a connected body the world point itself is stored.
            m_ConnectedAnchor = c->InverseTransformPoint(world);
            return c->TransformPoint(m_ConnectedAnchor);
        }
        m_ConnectedAnchor = world;
        return world;
    }
    return c ? c->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::ComputeLocalFrames(PhysicsKit::JointDesc& desc, int32_t mask)
{
    Vector3f anchor, axis, normal;
    CalculateWorldJointFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = CalculateWorldConnectedAnchor(m_AutoConfigureConnectedAnchor);
    Transform& t = *GetOwnTransform();
    Rigidbody* connected = GetConnectedBody();
    Transform* c = connected && connected->GetGameObjectPtr() ? connected->GetGameObjectPtr()->GetTransform() : nullptr;
    if (mask & kAnchors)
    {
        // The kit gets the offset from the object's position, turned into the object's directions.
        // This is a different conversion from the InverseTransformPoint that produces
        // m_ConnectedAnchor.
        desc.localAnchor[0] = ToKit(t.InverseTransformDirection(anchor - t.GetPosition()));
        desc.localAnchor[1] = ToKit(c ? c->InverseTransformDirection(connectedAnchor - c->GetPosition()) : connectedAnchor);
    }
    if (mask & kAxes)
    {
        desc.localNormal[0] = ToKit(t.InverseTransformDirection(normal));
        desc.localAxis[0] = ToKit(t.InverseTransformDirection(axis));
        // Both sides are given the same world axis and normal, each in its own directions, so the
        // pose the bodies have at this moment becomes the joint's rest pose.
        desc.localAxis[1] = ToKit(c ? c->InverseTransformDirection(axis) : axis);
        desc.localNormal[1] = ToKit(c ? c->InverseTransformDirection(normal) : normal);
    }
}

bool Joint::SetupDescriptorCommon(PhysicsKit::JointDesc& desc, int32_t slot)
{
    GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* own = gameObject ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (!own)
    {
        ErrorStringObject(std::string("The joint ") + GetClassName() + " on '" + GetName() +
                              "' needs a Rigidbody on its game object; no joint is created.",
                          GetInstanceID());
        // A joint left from a time when the Rigidbody existed must not outlive it.
        ReleaseJoint();
        return false;
    }
    desc.maxForce = KitLimit(m_BreakForce);
    desc.maxTorque = KitLimit(m_BreakTorque);
    desc.userData = this;
    desc.jointFlags = (desc.jointFlags & ~uint32_t(PhysicsKit::kJointCollisionEnabled)) |
                      (m_EnableCollision ? PhysicsKit::kJointCollisionEnabled : 0u);
    // The actor must exist and stand where the transform is before the frames are computed, since
    // those are taken from the transforms.
    own->Create(true);
    own->SetPoseFromTransform();
    PhysicsKit::Actor* ownActor = own->GetActor();
    PhysicsKit::Actor* otherActor = nullptr;
    Rigidbody* connected = GetConnectedBody();
    // A connected body on an inactive object counts as absent, and its actor entry stays null.
    if (connected && connected->GetGameObjectPtr() && connected->GetGameObjectPtr()->IsActiveInHierarchy())
    {
        connected->Create(true);
        connected->SetPoseFromTransform();
        otherActor = connected->GetActor();
    }
    // The own actor goes into entry slot, which must be 0 or 1, and the other actor into the
    // remaining entry. When either differs, the old joint is released, so that LoadOrCreate makes
    // a new one for the new pair.
    const bool changed = desc.actor[slot] != ownActor || desc.actor[1 - slot] != otherActor;
    desc.actor[slot] = ownActor;
    desc.actor[1 - slot] = otherActor;
    if (changed)
        ReleaseJoint();
    // An existing joint keeps the frames already in the descriptor. Computing them again after the
    // bodies have moved would turn their current pose into the rest pose.
    if (!m_Joint || !m_FramesComputed)
    {
        ComputeLocalFrames(desc, kAxes | kAnchors);
        m_FramesComputed = true;
    }
    return true;
}

bool Joint::ReadBack(PhysicsKit::JointDesc& desc) const
{
    return m_Joint && m_Joint->getState() == PhysicsKit::JointState::kSimulating && m_Joint->saveToDesc(desc);
}

void Joint::LoadOrCreate(PhysicsKit::JointDesc& desc)
{
    PhysicsKit::Scene* scene = GetMainScene();
    if (!scene)
        return;
    if (m_Joint)
    {
        m_Joint->loadFromDesc(desc);
        if (m_Joint->getState() != PhysicsKit::JointState::kBroken)
            return;
        // Loading did not revive the joint, so it is released and the same descriptor is used to
        // create a fresh one.
        ReleaseJoint();
    }
    m_Joint = scene->createJoint(desc);
}

void Joint::ApplyFramesTo(PhysicsKit::JointDesc& desc, int32_t mask)
{
    if (!IsActive() || !m_Joint || !ReadBack(desc))
        return;
    ComputeLocalFrames(desc, mask);
    m_Joint->loadFromDesc(desc);
}

void Joint::ApplyEnableCollisionTo(PhysicsKit::JointDesc& desc, bool on)
{
    if (m_Joint && ReadBack(desc))
    {
        desc.jointFlags = on ? (desc.jointFlags | PhysicsKit::kJointCollisionEnabled)
                             : (desc.jointFlags & ~uint32_t(PhysicsKit::kJointCollisionEnabled));
        m_Joint->loadFromDesc(desc);
    }
    // Stored even when there is no live joint, so that the next SetupDescriptorCommon picks it up.
    m_EnableCollision = on;
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Joint)
} // namespace Kelto

// --- Breaks.
namespace
{
// Holds an ID rather than a pointer, because the component may be destroyed between the break and
// its delivery.
struct JointBreakRecord
{
    float force;
    int32_t jointInstanceID;
};
std::vector<JointBreakRecord> s_Breaks;

class BrokenJointNotify final : public PhysicsKit::UserNotify
{
public:
    void onJointBreak(float impulse, PhysicsKit::Joint& joint) override
    {
        // The cast relies on SetupDescriptorCommon having stored a Kelto::Joint pointer in
        // userData.
        auto* component = static_cast<Kelto::Joint*>(joint.userData);
        // A component that has moved on to another kit joint is left alone. Otherwise it forgets
        // this one before the release below, so that it cannot release it a second time.
        if (component && component->GetKitJoint() == &joint)
        {
            component->ForgetBrokenKitJoint();
            s_Breaks.push_back({impulse, component->GetInstanceID()});
        }
        joint.getScene().releaseJoint(joint);
    }
};
// The scene is given this object's address, so it has static lifetime.
BrokenJointNotify s_Notify;
} // namespace

void InstallJointBreakReport()
{
    if (PhysicsKit::Scene* scene = GetMainScene())
        scene->setUserNotify(&s_Notify);
}

void DeliverJointBreaks()
{
    std::vector<JointBreakRecord> breaks;
    // Swapping empties the shared list first, so a break reported while messages run waits for the
    // next delivery and does not disturb this loop.
    breaks.swap(s_Breaks);
    std::vector<int32_t> broken;
    const bool wasForbidden = IsImmediateDestroyForbidden();
    // Message handlers must not destroy objects immediately while this loop still uses them. The
    // earlier setting is restored afterwards.
    SetImmediateDestroyForbidden(true);
    for (const JointBreakRecord& record : breaks)
    {
        auto* joint = dynamic_cast<Kelto::Joint*>(Object::FindByInstanceID(record.jointInstanceID));
        if (!joint)
            continue;
        Kelto::GameObject* gameObject = joint->GetGameObjectPtr();
        if (gameObject && gameObject->IsActiveInHierarchy())
        {
            MessageData data = MessageData::Float(record.force);
            gameObject->SendMessageAny(kOnJointBreak, data);
        }
        // An inactive object gets no message, but its broken joint is still queued for
        // destruction.
        broken.push_back(record.jointInstanceID);
    }
    SetImmediateDestroyForbidden(wasForbidden);
    for (int32_t instanceID : broken)
    {
        // The ID is looked up again because a joint may have gone since it was queued.
        if (Object* joint = Object::FindByInstanceID(instanceID))
            Kelto::DestroyObjectChecked(joint, true);
    }
}
