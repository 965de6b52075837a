#pragma once
// ConstantForce (class 75): a behaviour that pushes the rigid body of its
// game object in every fixed step with a world force, a force in the body's
// local space, a world torque and a local torque (mode 0, each waking the
// body; a kinematic body takes none). Without a rigid body each fixed step
// logs "ConstantForce requires a Rigidbody component, but non is present.".
//
// Stored after the Behaviour part: "m_Force", "m_RelativeForce", "m_Torque",
// "m_RelativeTorque".
//
// Thread: main thread only.

#include "Runtime/Objects/BaseBehaviourManager.h"
#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Core/Math/Vector3f.h"

class ConstantForce : public Behaviour
{
    KELTO_DECLARE_OBJECT(ConstantForce, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    ConstantForce(MemLabel label, ObjectCreationMode mode);
    ~ConstantForce() override;

    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& value) { m_Force = value; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector3f& value) { m_RelativeForce = value; }
    const Vector3f& GetTorque() const { return m_Torque; }
    void SetTorque(const Vector3f& value) { m_Torque = value; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(const Vector3f& value) { m_RelativeTorque = value; }

private:
    Vector3f m_Force{0, 0, 0};
    Vector3f m_RelativeForce{0, 0, 0};
    Vector3f m_Torque{0, 0, 0};
    Vector3f m_RelativeTorque{0, 0, 0};
    BehaviourListNode m_FixedUpdateNode{this};
};
