#pragma once
// Joint (class 57, abstract): ties the Rigidbody of its game object to a
// connected body, or to the world without one, through one kit joint in the
// main scene. The base keeps what every kind shares (connected body, anchor
// and connected anchor with auto-configuration, axis, break force and
// torque, the collision switch), computes the joint's frames and the common
// descriptor part, and decides when the kit joint is created, updated or
// released: created while the game object is active, released when it is
// deactivated or destroyed. Settings changed meanwhile are only stored.
//
// A joint whose game object has no Rigidbody logs an error naming it and
// creates no kit joint.
//
// Breaking: the kit reports the joint; after the step the game object gets
// "OnJointBreak" (the force, when it is active) and the joint is destroyed.
//
// Stored after the Component part: the head ("m_ConnectedBody", "m_Anchor",
// "m_Axis", "m_AutoConfigureConnectedAnchor", align, "m_ConnectedAnchor";
// kinds store less), the kind's fields, then the tail ("m_BreakForce",
// "m_BreakTorque", "m_EnableCollision").
//
// Thread: main thread only.

#include "Runtime/Physics/Physics_Local.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <limits>

class Rigidbody;
class Transform;
namespace PhysicsKit
{
class Joint;
struct JointDesc;
}

namespace Kelto
{
class Joint : public Component
{
    KELTO_DECLARE_OBJECT(Joint, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // ApplyFrames masks.
    static constexpr int32_t kAxes = 1;
    static constexpr int32_t kAnchors = 2;

    Joint(MemLabel label, ObjectCreationMode mode);
    ~Joint() override;

    void AwakeAfterLoad(AwakeMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Deactivate(int32_t deactivateMode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Joint's own virtual operations.
    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool on);
    virtual void SetEnableCollision(bool on);
    // World anchor, axis and normal (unit, perpendicular) in the own transform.
    virtual void CalculateWorldJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    virtual void Create() = 0;
    virtual void ApplyFrames(int32_t mask) = 0;

    // --- Settings.
    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    // Stores the body when it differs; re-creates the joint when active.
    void SetConnectedBody(int32_t instanceID);
    Rigidbody* GetConnectedBody() const;
    PPtr<Rigidbody> GetConnectedBodyPPtr() const { return m_ConnectedBody; }

    PhysicsKit::Joint* GetKitJoint() const { return m_Joint; }
    // The kit broke the joint: it is the kit's now.
    void ForgetBrokenKitJoint() { m_Joint = nullptr; }
    void ReleaseJoint();

    // --- For the kinds.
    // The connected anchor in the world; with autoConfigure it is first
    // rewritten to coincide with the anchor.
    Vector3f CalculateWorldConnectedAnchor(bool autoConfigure);
    void ComputeLocalFrames(PhysicsKit::JointDesc& desc, int32_t mask);
    // False (with an error naming the joint) when the game object has no
    // Rigidbody: no kit joint then.
    bool SetupDescriptorCommon(PhysicsKit::JointDesc& desc, int32_t slot);
    // The live joint's description, when it simulates.
    bool ReadBack(PhysicsKit::JointDesc& desc) const;
    // Loads into the live joint, or creates one; a live joint that stays
    // broken is replaced.
    void LoadOrCreate(PhysicsKit::JointDesc& desc);
    // The ApplyFrames pattern: read back, frames of mask, load.
    void ApplyFramesTo(PhysicsKit::JointDesc& desc, int32_t mask);
    // The SetEnableCollision pattern on a live joint.
    void ApplyEnableCollisionTo(PhysicsKit::JointDesc& desc, bool on);
    bool IsActive() const;
    Transform* GetOwnTransform() const;

protected:
    PhysicsKit::Joint* m_Joint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor{0, 0, 0};
    Vector3f m_ConnectedAnchor{0, 0, 0};
    Vector3f m_Axis{1, 0, 0};
    bool m_FramesComputed = false;
    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    bool m_EnableCollision = false;
    PPtr<Rigidbody> m_ConnectedBody;

    // The parts of the stored form, for the kinds' Transfer routines.
    template<class TransferFunction>
    void TransferHead(TransferFunction& transfer, bool withAxis);
    template<class TransferFunction>
    void TransferTail(TransferFunction& transfer);
};

// The parts' definitions, for the kinds' files (which include the visitors).
template<class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, bool withAxis)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaPhysicsEditable);
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaPhysicsEditable);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", kMetaPhysicsEditable);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaPhysicsEditable);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaPhysicsEditable);
}

template<class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
}
} // namespace Kelto

// After each step: breaks the kit reported, as "OnJointBreak" and the
// joints' destruction (PhysicsManager::ProcessReports).
void InstallJointBreakReport();
void DeliverJointBreaks();
