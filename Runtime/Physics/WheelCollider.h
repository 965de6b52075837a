#pragma once
// WheelCollider (class 146): a kit ray-cast wheel on the actor of the nearest
// Rigidbody of its game object or an ancestor, hanging from "m_Center" and
// travelling down the local Y axis. Without such a body it makes no shape
// and says so. Unlike other colliders it stores no material and no trigger
// flag, is never a trigger, leaves its body's mass alone when moved, keeps
// the actor it was made on when re-parented, and wakes its body after every
// change. Radius and travel scale with |lossy scale y| only.
//
// Stored (version 1) after the Component part: "m_Center", "m_Radius",
// "m_SuspensionDistance", "m_SuspensionSpring", "m_Mass",
// "m_ForwardFriction", "m_SidewaysFriction", "m_Enabled", align.
//
// Thread: main thread only.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/JointValueTypes.h"

namespace PhysicsKit
{
class WheelShape;
struct TireFunctionDesc;
}

// A tire's friction against its slip (see the kit's tire function).
struct WheelFrictionCurve
{
    float extremumSlip = 1;
    float extremumValue = 20000;
    float asymptoteSlip = 2;
    float asymptoteValue = 10000;
    float stiffnessFactor = 1;

    static constexpr const char* kTypeName = "WheelFrictionCurve";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", kMetaPhysicsEditable);
        transfer.Transfer(extremumValue, "extremumValue", kMetaPhysicsEditable);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", kMetaPhysicsEditable);
        transfer.Transfer(asymptoteValue, "asymptoteValue", kMetaPhysicsEditable);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", kMetaPhysicsEditable);
    }
};

class WheelCollider : public Collider
{
    KELTO_DECLARE_OBJECT(WheelCollider, Collider)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    WheelCollider(MemLabel label, ObjectCreationMode mode);
    ~WheelCollider() override;

    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    // Fits the wheel to the game object's bounds (radius e.y, travel a
    // tenth of it; the defaults without bounds), both curves reset.
    void ResetFromContext() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativePose(Transform& colliderTransform, Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(int32_t mask) override;
    void SetPoseFromTransform() override;

    // Each stores the value and, on a live wheel, updates it and wakes the body.
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    // Stores max(mass, 0.00001).
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }

    float GetScaledRadius();
    float GetScaledSuspensionDistance();
    PhysicsKit::WheelShape* GetWheelShape() const;

private:
    void WakeBody();

    Vector3f m_Center{0, 0, 0};
    JointSpring m_SuspensionSpring{1, 0, 0};
    // Until the reset runs: the kit's own tire defaults.
    WheelFrictionCurve m_ForwardFriction{1, 0.02f, 2, 0.01f, 1000000};
    WheelFrictionCurve m_SidewaysFriction{1, 0.02f, 2, 0.01f, 1000000};
    float m_Radius = 1;
    float m_SuspensionDistance = 0.1f;
    float m_Mass = 1;
};
