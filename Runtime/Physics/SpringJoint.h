#pragma once
// SpringJoint (class 145): a distance kit joint keeping the anchors between
// the smaller and the larger of "m_MinDistance" and "m_MaxDistance", with a
// spring and damper. Stored: the Component part, "m_ConnectedBody",
// "m_Anchor", "m_AutoConfigureConnectedAnchor", align, "m_ConnectedAnchor",
// "m_Spring", "m_Damper", "m_MinDistance", "m_MaxDistance", the tail.
//
// Thread: main thread only.

#include "Runtime/Physics/Joint.h"

namespace Kelto
{
class SpringJoint : public Joint
{
    KELTO_DECLARE_OBJECT(SpringJoint, Joint)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    SpringJoint(MemLabel label, ObjectCreationMode mode);
    ~SpringJoint() override;

    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Create() override;
    void ApplyFrames(int32_t mask) override;
    void SetEnableCollision(bool on) override;

    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    // Each changes only its own field(s) of a live kit joint; never creates one.
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMaxDistance(float distance);
    void SetMinDistance(float distance);

private:
    // A live joint's description, changed by change and loaded again.
    template<class Change>
    void UpdateLive(Change change);

    float m_MinDistance = 0;
    float m_MaxDistance = 0;
    float m_Spring = 0;
    float m_Damper = 0;
};
} // namespace Kelto
using Kelto::SpringJoint;
