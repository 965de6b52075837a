#pragma once
// CharacterJoint (class 144): the ragdoll joint. A six-degree-of-freedom kit
// joint with the linear motion locked, a twist range about the axis (low and
// high, -180..180 degrees) and two swing cones (0..180), framed by the axis
// and m_SwingAxis, with a slerp drive steering towards a target rotation.
// The drive's spring, damper and maximum force (50, 5, 20) are not stored;
// a joint read from a file has them too.
// Stored: the full head, "m_SwingAxis", "m_LowTwistLimit",
// "m_HighTwistLimit", "m_Swing1Limit", "m_Swing2Limit", the tail.
//
// Thread: main thread only.

#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/JointValueTypes.h"

#include "Runtime/Core/Math/Quaternionf.h"

namespace Kelto
{
class CharacterJoint : public Joint
{
    KELTO_DECLARE_OBJECT(CharacterJoint, Joint)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    CharacterJoint(MemLabel label, ObjectCreationMode mode);
    ~CharacterJoint() override;

    void ResetToDefaults() override;
    // Limits out of range are clamped silently (also after loading, which
    // does not run the consistency check).
    void CheckConsistency() override;
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CalculateWorldJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void ApplyFrames(int32_t mask) override;
    void SetEnableCollision(bool on) override;
    void SetSwingAxis(const Vector3f& axis);

    // Only with a kit joint: the drive's target (normalised; identity when
    // too short), sent to the kit.
    void SetTargetRotation(const Quaternionf& rotation);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    const Quaternionf& GetFrameRotation() const { return m_FrameRotation; }

private:
    void ApplyTargetRotation();
    void ClampLimits();
    void Refresh();

    uint8_t m_RotationDriveType = 0;
    Quaternionf m_TargetRotation{0, 0, 0, 1};
    Vector3f m_TargetAngularVelocity{0, 0, 0};
    Quaternionf m_FrameRotation{0, 0, 0, 1};
    Vector3f m_SwingAxis{0, 1, 0};
    float m_RotationDriveSpring = 50;
    float m_RotationDriveDamper = 5;
    float m_RotationDriveMaximumForce = 20;
    SoftJointLimit m_LowTwistLimit{-20, 0, 0, 0};
    SoftJointLimit m_HighTwistLimit{70, 0, 0, 0};
    SoftJointLimit m_Swing1Limit{40, 0, 0, 0};
    SoftJointLimit m_Swing2Limit{0, 0, 0, 0};
};
} // namespace Kelto
using Kelto::CharacterJoint;
