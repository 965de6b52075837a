#pragma once
// ConfigurableJoint (class 153): the kit's six-degree-of-freedom joint
// almost field for field: each linear and angular motion locked (0),
// limited (1) or free (2), soft limits, position and velocity drives per
// axis, a slerp drive, targets, projection, world-space axes and the option
// to swap the two bodies. With swapped bodies the frames are kept for the
// own body in the first slot and exchanged on every load into the kit (and
// back when read back), so every update sees consistent frames.
// Stored: the full head, "m_SecondaryAxis", the six motions, the five
// limits, "m_TargetPosition", "m_TargetVelocity", the three linear drives,
// "m_TargetRotation", "m_TargetAngularVelocity", "m_RotationDriveMode", the
// angular X, YZ and slerp drives, "m_ProjectionMode",
// "m_ProjectionDistance", "m_ProjectionAngle", "m_ConfiguredInWorldSpace",
// "m_SwapBodies", align, the tail.
//
// Thread: main thread only.

#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/JointValueTypes.h"

#include "Runtime/Core/Math/Quaternionf.h"

namespace PhysicsKit
{
struct D6JointDesc;
}

namespace Kelto
{
class ConfigurableJoint : public Joint
{
    KELTO_DECLARE_OBJECT(ConfigurableJoint, Joint)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    ConfigurableJoint(MemLabel label, ObjectCreationMode mode);
    ~ConfigurableJoint() override;

    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CalculateWorldJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void ApplyFrames(int32_t mask) override;
    void SetEnableCollision(bool on) override;
    void SetSecondaryAxis(const Vector3f& axis);

    void CopySettingsToDescriptor(PhysicsKit::D6JointDesc& desc) const;
    // Re-creates a live joint after a settings change.
    void Refresh();

    // Plain settings: set them, then Refresh.
    int32_t m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;
    int32_t m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_AngularXDrive;
    JointDrive m_SlerpDrive;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 5;
    int32_t m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition{0, 0, 0};
    Quaternionf m_TargetRotation{0, 0, 0, 1};
    Vector3f m_TargetVelocity{0, 0, 0};
    Vector3f m_TargetAngularVelocity{0, 0, 0};
    Vector3f m_SecondaryAxis{0, 1, 0};

    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

private:
    bool ReadBackUnswapped(PhysicsKit::D6JointDesc& desc) const;
    void LoadSwapped(PhysicsKit::D6JointDesc& desc);
};
} // namespace Kelto
using Kelto::ConfigurableJoint;
