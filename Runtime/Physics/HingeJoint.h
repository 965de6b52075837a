#pragma once
// HingeJoint (class 59): a revolute kit joint about the joint axis with
// optional limits (degrees, each clamped to -360..360 for the kit with an
// error), a spring towards a target angle and a motor towards a speed.
// Stored: the full head, "m_UseSpring", align, "m_Spring", "m_UseMotor",
// align, "m_Motor", "m_UseLimits", align, "m_Limits", the tail.
//
// Thread: main thread only.

#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/JointValueTypes.h"

namespace Kelto
{
class HingeJoint : public Joint
{
    KELTO_DECLARE_OBJECT(HingeJoint, Joint)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    HingeJoint(MemLabel label, ObjectCreationMode mode);
    ~HingeJoint() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Create() override;
    void ApplyFrames(int32_t mask) override;
    void SetEnableCollision(bool on) override;

    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    const JointMotor& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool on);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool on);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool on);

private:
    void Refresh();

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};
} // namespace Kelto
using Kelto::HingeJoint;
